#!/usr/bin/python3
"""Writes the .xls fixtures of this folder (see README.md).

usage: make_xls.py OUT_DIR [source|libreoffice|handmade]   (default: all three)
source:      openpyxl writes the workbooks LibreOffice converts (lo_*.xlsx, lo_*.ods);
libreoffice: soffice (Debian's libreoffice-calc-nogui) converts them to .xls, BIFF8 and
             "MS Excel 95" (BIFF5);
handmade:    BIFF records assembled here: what LibreOffice does not write (BIFF2-4
             worksheets, RC4 CryptoAPI and other passwords, shared texts split
             across CONTINUE records, phonetic runs, damaged workbooks).
"""
import datetime, glob, hashlib, os, re, shutil, struct, subprocess, sys, tempfile, zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import cfb  # noqa: E402

OUT = sys.argv[1] if len(sys.argv) > 1 else "."
STEPS = sys.argv[2:] or ["source", "libreoffice", "handmade"]


def path(name):
    return os.path.join(OUT, name)


# ---- workbooks for LibreOffice ------------------------------------------------

def source_workbooks():
    from openpyxl import Workbook
    from openpyxl.chart import BarChart, Reference

    # Windows-1252 letters, the euro sign, formulas of each result kind.
    wb = Workbook()
    ws = wb.active
    ws.title = "Register"
    ws.append(["Plant", "Description", "Cost", "Installed", "Running"])
    ws.append(["Ærøskøbing", "Überprüfung der Pumpe", 1234.5, datetime.date(2024, 1, 5), True])
    ws.append(["Straße 7", "€ 5 – «Ventil»", -2, datetime.datetime(1999, 12, 31, 23, 59, 59),
               False])
    ws["C4"] = "=C2*2"
    ws["D4"] = '=CONCATENATE("x";"y")'.replace(";", ",")
    ws["E4"] = "=1/0"
    ws.column_dimensions["B"].width = 30
    ws["D2"].number_format = "yyyy-mm-dd"
    ws["D3"].number_format = "yyyy-mm-dd hh:mm:ss"
    wb.save(path("lo_codepage.xlsx"))

    # A chart inside the worksheet (its records nest in the sheet's), merged
    # cells and the 1904 date system. (LibreOffice writes a chart sheet as a
    # worksheet holding a chart, so records.xls has the chart sheet.)
    wb = Workbook()
    ws = wb.active
    ws.title = "Data"
    ws.append(["Month", "Pumps", "Notes"])
    for month, pumps in [(1, 10), (2, 12), (3, 14), (4, 9)]:
        ws.append([month, pumps, "merged note" if month == 1 else None])
    ws.append([datetime.date(2024, 1, 5), 0.25, "after the chart"])
    ws["A6"].number_format = "yyyy-mm-dd"
    ws.merge_cells("C2:C3")
    chart = BarChart()
    chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=5), titles_from_data=True)
    ws.add_chart(chart, "E2")
    wb.epoch = datetime.datetime(1904, 1, 1)
    wb.save(path("lo_charts.xlsx"))

    wb = Workbook()
    ws = wb.active
    ws.title = "Register"
    ws.append(["Plant", "Serial", "Installed"])
    for i in range(80):
        ws.append([f"P{i:03d}", f"SN-{i * 7919 % 100000:05d}", datetime.date(2020, 1, 1 + i % 28)])
        ws.cell(row=i + 2, column=3).number_format = "yyyy-mm-dd"
    wb.save(path("lo_protected.xlsx"))

    # Elapsed-time formats, which show the whole duration (255:10:10), not
    # the time of day (15:10:10); and a plain time for contrast.
    wb = Workbook()
    ws = wb.active
    ws.title = "Durations"
    ws.append(["Format", "Value"])
    for code in ["[hh]:mm:ss", "[h]:mm", "[mm]:ss", "[ss]", "[h]:mm:ss.00", "hh:mm:ss"]:
        ws.append([code, 10.632060185185185])
        ws.cell(row=ws.max_row, column=2).number_format = code
    wb.save(path("lo_elapsed.xlsx"))


def protect_structure(ods):
    """LibreOffice encrypts an .xls under Excel's built-in password when the
    workbook's structure is protected without a password of its own."""
    src = zipfile.ZipFile(ods)
    parts = [(i, src.read(i.filename)) for i in src.infolist()]
    src.close()
    with zipfile.ZipFile(ods, "w") as out:
        for info, data in parts:
            if info.filename == "content.xml":
                data = re.sub(rb"<office:spreadsheet>",
                              b'<office:spreadsheet table:structure-protected="true">', data, 1)
            out.writestr(info, data, compress_type=zipfile.ZIP_STORED
                         if info.filename == "mimetype" else zipfile.ZIP_DEFLATED)


def soffice(target, source, workdir):
    subprocess.run(["soffice", "--headless", "--convert-to", target, "--outdir", workdir, source],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def libreoffice():
    work = tempfile.mkdtemp()
    try:
        soffice("xls", path("lo_charts.xlsx"), work)
        shutil.move(os.path.join(work, "lo_charts.xls"), path("lo_charts.xls"))
        soffice("xls", path("lo_codepage.xlsx"), work)
        shutil.move(os.path.join(work, "lo_codepage.xls"), path("lo_codepage.xls"))
        soffice("ods", path("lo_protected.xlsx"), work)
        ods = os.path.join(work, "lo_protected.ods")
        protect_structure(ods)
        soffice("xls", ods, work)
        shutil.move(os.path.join(work, "lo_protected.xls"), path("lo_default_password.xls"))
        for target in ("xls", "ods"):
            soffice(target, path("lo_elapsed.xlsx"), work)
            shutil.move(os.path.join(work, "lo_elapsed." + target), path("lo_elapsed." + target))
    finally:
        shutil.rmtree(work)


# ---- BIFF records -------------------------------------------------------------

def rec(kind, data=b""):
    return struct.pack("<HH", kind, len(data)) + data


def text8(s):
    """A BIFF8 text: count, flags, Latin-1 bytes or UTF-16."""
    if all(ord(c) < 256 for c in s):
        return struct.pack("<HB", len(s), 0) + s.encode("latin-1")
    units = s.encode("utf-16-le")
    return struct.pack("<HB", len(units) // 2, 1) + units


def bof8(kind):
    return rec(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0x000100C1, 0x0406))


def bof5(kind):
    return rec(0x0809, struct.pack("<HHHH", 0x0500, kind, 0x0DBB, 0x07CC))


def xf8(number_format):
    return rec(0x00E0, struct.pack("<HH", 0, number_format) + bytes(16))


def cell(row, col, xf=0):
    return struct.pack("<HHH", row, col, xf)


def number(row, col, value, xf=0):
    return rec(0x0203, cell(row, col, xf) + struct.pack("<d", value))


def rk_int(value, x100=False):
    return (value << 2 | 2 | (1 if x100 else 0)) & 0xFFFFFFFF


def rk_double(value):
    return struct.unpack("<Q", struct.pack("<d", value))[0] >> 32


def rk(row, col, value, xf=0):
    return rec(0x027E, cell(row, col, xf) + struct.pack("<I", value))


def mulrk(row, first, values, xf=0):
    body = struct.pack("<HH", row, first)
    for v in values:
        body += struct.pack("<HI", xf, v)
    return rec(0x00BD, body + struct.pack("<H", first + len(values) - 1))


def label8(row, col, s):
    return rec(0x0204, cell(row, col) + text8(s))


def labelsst(row, col, index):
    return rec(0x00FD, cell(row, col) + struct.pack("<I", index))


def boolerr(row, col, value, is_error, record=0x0205):
    return rec(record, cell(row, col) + struct.pack("<BB", value, is_error))


def formula(row, col, result, xf=0, record=0x0006):
    """`result`: a number, or ("text"|"bool"|"error"|"empty", value)."""
    if isinstance(result, tuple):
        kind, value = result
        code = {"text": 0, "bool": 1, "error": 2, "empty": 3}[kind]
        raw = struct.pack("<BBBBHH", code, 0, value if kind in ("bool", "error") else 0, 0, 0,
                          0xFFFF)
    else:
        raw = struct.pack("<d", result)
    tokens = b"\x1e\x01\x00"  # the number 1: any formula will do
    # BIFF5 and later keep four more bytes before the formula's length.
    extra = struct.pack("<HI", 0, 0) if record == 0x0006 else struct.pack("<H", 0)
    return rec(record, cell(row, col, xf) + raw + extra + struct.pack("<H", len(tokens)) + tokens)


def string8(s):
    return rec(0x0207, text8(s))


def workbook8(globals_records, sheets, encrypt=None, biff5=False):
    """`sheets`: (type, name, the sheet's records). The sheet list is written
    with the streams' offsets; `encrypt` gets the whole stream."""
    def boundsheet(offset, kind, name):
        # BIFF8 names carry a flags byte after their length.
        name_field = bytes([len(name)]) + (b"" if biff5 else b"\0") + name.encode("latin-1")
        return rec(0x0085, struct.pack("<IBB", offset, 0, kind) + name_field)

    head = (bof5 if biff5 else bof8)(0x0005) + b"".join(globals_records)
    sheet_list_bytes = sum(len(boundsheet(0, k, n)) for k, n, _ in sheets)
    offset = len(head) + sheet_list_bytes + 4
    offsets, bodies = [], []
    for kind, _, body in sheets:
        offsets.append(offset)
        bodies.append(body)
        offset += len(body)
    stream = head + b"".join(boundsheet(o, k, n) for o, (k, n, _) in zip(offsets, sheets))
    stream += rec(0x000A) + b"".join(bodies)
    return encrypt(stream) if encrypt else stream


def worksheet(cells, bof=bof8):
    rows = max((struct.unpack_from("<H", c, 4)[0] for c in cells if len(c) >= 8), default=0)
    dimensions = rec(0x0200, struct.pack("<IIHHH", 0, rows + 1, 0, 16, 0))
    return bof(0x0010) + dimensions + b"".join(cells) + rec(0x000A)


def chart(cells=()):
    return bof8(0x0020) + b"".join(cells) + rec(0x000A)


def ole(stream, name="Workbook"):
    return cfb.build([(name, stream)])


# ---- encryption under a password ------------------------------------------------

def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out, i, j = bytearray(), 0, 0
    for b in data:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


SALT = bytes(range(0x10, 0x20))
VERIFIER = bytes(range(0xA0, 0xB0))
UNENCRYPTED = {0x0809, 0x002F, 0x0194, 0x0195, 0x00E1, 0x0196, 0x0138}


class Rc4Standard:
    """RC4 with MD5 (Excel 97/2000): FILEPASS version 1.1."""

    def __init__(self, password):
        h0 = hashlib.md5(password.encode("utf-16-le")).digest()[:5]
        self.h1 = hashlib.md5((h0 + SALT) * 16).digest()[:5]

    def key(self, block):
        return hashlib.md5(self.h1 + struct.pack("<I", block)).digest()

    def filepass(self):
        sealed = rc4(self.key(0), VERIFIER + hashlib.md5(VERIFIER).digest())
        return struct.pack("<HHH", 1, 1, 1) + SALT + sealed


class Rc4CryptoApi:
    """RC4 with SHA-1 (Excel 2002-2003): FILEPASS version 4.2."""

    def __init__(self, password, key_bits):
        self.h0 = hashlib.sha1(SALT + password.encode("utf-16-le")).digest()
        self.key_bits = key_bits

    def key(self, block):
        digest = hashlib.sha1(self.h0 + struct.pack("<I", block)).digest()
        key = digest[:self.key_bits // 8]
        return key + bytes(16 - len(key)) if self.key_bits == 40 else key

    def filepass(self):
        provider = "Microsoft Enhanced Cryptographic Provider v1.0\0".encode("utf-16-le")
        header = struct.pack("<IIIIIIII", 0x04, 0, 0x6801, 0x8004, self.key_bits, 1, 0, 0)
        header += provider
        sealed = rc4(self.key(0), VERIFIER + hashlib.sha1(VERIFIER).digest())
        verifier = struct.pack("<I", 16) + SALT + sealed[:16] + struct.pack("<I", 20) + sealed[16:]
        return struct.pack("<HHHII", 1, 4, 2, 0x04, len(header)) + header + verifier


def encrypted(scheme):
    """Inserts FILEPASS after the BOF and encrypts what follows, 1024 bytes per key."""
    def encrypt(stream):
        bof_end = 4 + struct.unpack_from("<H", stream, 2)[0]
        filepass = rec(0x002F, scheme.filepass())
        shift = len(filepass)
        stream = bytearray(stream[:bof_end] + filepass + stream[bof_end:])
        # The sheet list's offsets move by the FILEPASS record.
        at = bof_end + shift
        while at < len(stream):
            kind, size = struct.unpack_from("<HH", stream, at)
            if kind == 0x0085:
                struct.pack_into("<I", stream, at + 4, struct.unpack_from("<I", stream, at + 4)[0]
                                 + shift)
            at += 4 + size
        keystream = b"".join(rc4(scheme.key(b), bytes(1024))
                             for b in range((len(stream) + 1023) // 1024))
        at = bof_end + shift
        while at < len(stream):
            kind, size = struct.unpack_from("<HH", stream, at)
            start = at + 4 + (4 if kind == 0x0085 else 0)
            if kind not in UNENCRYPTED:
                for i in range(start, at + 4 + size):
                    stream[i] ^= keystream[i]
            at += 4 + size
        return bytes(stream)
    return encrypt


# ---- the hand-made workbooks ------------------------------------------------------

# Shared texts split across CONTINUE records as Excel splits them: a text's
# characters go on in the next record after a byte that says how they are
# stored, here switching from one byte to two; formatting runs go on without one.
SST_TEXTS = ["Plant", "Serial", "Tag", "Pump-Nr\u21925x", "Valve", "Ende"]


def shared_strings():
    first = struct.pack("<II", 12, len(SST_TEXTS))
    first += text8("Plant")
    first += struct.pack("<HBH", 6, 0x08, 2) + b"Serial" + struct.pack("<HHHH", 0, 1, 3, 2)
    phonetic = struct.pack("<HH", 1, 8) + bytes(8)  # an ExtRst of 12 bytes
    first += struct.pack("<HBi", 3, 0x04, len(phonetic)) + b"Tag" + phonetic
    first += struct.pack("<HB", 10, 0) + b"Pump"
    second = b"\x01" + "-Nr\u21925x".encode("utf-16-le")
    second += struct.pack("<HBH", 5, 0x08, 1) + b"Valve" + struct.pack("<H", 0)
    third = struct.pack("<H", 1) + text8("Ende")
    return rec(0x00FC, first) + rec(0x003C, second) + rec(0x003C, third)


CUSTOM_DATE_TIME = 164


def styles8():
    # XF 0 general, 1 a custom date-time, 2 built-in 14 (a date), 3 built-in 21 (a time).
    return [rec(0x041E, struct.pack("<H", CUSTOM_DATE_TIME) + text8("yyyy-mm-dd hh:mm")),
            xf8(0), xf8(CUSTOM_DATE_TIME), xf8(14), xf8(21)]


def records_workbook():
    cells = [
        labelsst(0, 0, 0), labelsst(0, 1, 1), labelsst(0, 2, 2), label8(0, 3, "Count"),
        label8(0, 4, "Ratio"), label8(0, 5, "Flag"), label8(0, 6, "Result"), label8(0, 7, "When"),
        labelsst(1, 0, 3), rk(1, 1, rk_int(42)), rk(1, 2, rk_int(150, x100=True)),
        mulrk(1, 3, [rk_int(-7), rk_double(0.5)]), boolerr(1, 5, 1, 0),
        formula(1, 6, ("text", 0)), string8("done"), number(1, 7, 45296.5, xf=1),
        labelsst(2, 0, 4), boolerr(2, 1, 0x2A, 1), formula(2, 2, ("bool", 0)),
        formula(2, 3, ("error", 0x07)), formula(2, 4, ("empty", 0)), number(2, 5, 45296, xf=2),
        formula(2, 6, 3.25), number(2, 7, 0.75, xf=3),
        # A chart inside the sheet: its records are not the sheet's cells.
        chart([label8(3, 1, "chart text"), number(4, 4, 99)]),
        labelsst(3, 0, 5), label8(3, 1, "\u03a9mega \U0001F527"),
        rec(0x0201, cell(3, 7, 1)),  # a styled empty cell
    ]
    return workbook8(styles8() + [shared_strings()],
                     [(2, "Overview", chart([number(0, 0, 1)])), (0, "Data", worksheet(cells))])


def register_workbook(encrypt=None):
    """Enough rows that the stream spans several 1024-byte blocks."""
    texts = ["Plant", "Serial"] + [f"P{i:03d}" for i in range(60)]
    sst = struct.pack("<II", len(texts), len(texts)) + b"".join(text8(t) for t in texts)
    cells = [labelsst(0, 0, 0), labelsst(0, 1, 1)]
    for i in range(60):
        cells += [labelsst(i + 1, 0, i + 2), number(i + 1, 1, 1000.5 + i)]
    return workbook8(styles8() + [rec(0x00FC, sst)], [(0, "Register", worksheet(cells))],
                     encrypt)


def register_table_rows():
    return [[f"P{i:03d}", repr(1000.5 + i)] for i in range(60)]


# BIFF2-4: one worksheet, its number formats listed in order (there are no ids).
def biff2():
    def attrs(format_index):
        return bytes([0, format_index & 0x3F, 0])

    def cell2(row, col, format_index=0):
        return struct.pack("<HH", row, col) + attrs(format_index)

    formats = [rec(0x001E, bytes([len(f)]) + f.encode()) for f in ["General", "0.00", "dd/mm/yyyy"]]
    cells = [
        rec(0x0004, cell2(0, 0) + bytes([5]) + "Größe".encode("cp1252")),
        rec(0x0004, cell2(0, 1) + bytes([3]) + b"Qty"),
        rec(0x0004, cell2(0, 2) + bytes([4]) + b"Date"),
        rec(0x0004, cell2(0, 3) + bytes([4]) + b"Flag"),
        rec(0x0004, cell2(0, 4) + bytes([6]) + b"Result"),
        rec(0x0004, cell2(1, 0) + bytes([2]) + b"M8"),
        rec(0x0002, cell2(1, 1) + struct.pack("<H", 12)),
        rec(0x0003, cell2(1, 2, 2) + struct.pack("<d", 45296)),
        rec(0x0005, cell2(1, 3) + bytes([1, 0])),
        rec(0x0006, cell2(1, 4) + struct.pack("<BBBBHH", 0, 0, 0, 0, 0, 0xFFFF) + b"\0\x03\x1e\x01\x00"),
        rec(0x0007, bytes([4]) + b"ok \xe9"),
        rec(0x0003, cell2(2, 1, 1) + struct.pack("<d", 2.5)),
        rec(0x0005, cell2(2, 3) + bytes([0x24, 1])),
    ]
    return (rec(0x0009, struct.pack("<HH", 0x0002, 0x0010)) + rec(0x0042, struct.pack("<H", 1252))
            + b"".join(formats) + b"".join(cells) + rec(0x000A))


def biff34(version):
    bof = 0x0209 if version == 3 else 0x0409
    formula_record = 0x0206 if version == 3 else 0x0406

    def fmt(code):
        prefix = b"" if version == 3 else b"\0\0"
        record = 0x001E if version == 3 else 0x041E
        return rec(record, prefix + bytes([len(code)]) + code.encode())

    def xf(format_index):
        record = 0x0243 if version == 3 else 0x0443
        return rec(record, bytes([0, format_index]) + bytes(10))

    def label(row, col, s):
        raw = s.encode("cp1252")
        return rec(0x0204, cell(row, col) + struct.pack("<H", len(raw)) + raw)

    cells = [
        label(0, 0, "Plant"), label(0, 1, "Installed"), label(0, 2, "Flag"),
        label(0, 3, "Result"), label(1, 0, "Kühler"),
        number(1, 1, 45296 if version == 3 else 45296 - 1462, xf=1),
        boolerr(1, 2, 0, 0), formula(1, 3, ("text", 0), record=formula_record),
        rec(0x0207, struct.pack("<H", 4) + b"fine"), label(2, 0, "P2"),
        rk(2, 1, rk_int(7300), xf=1), boolerr(2, 2, 0x17, 1),
        formula(2, 3, 12.5, record=formula_record),
    ]
    # BIFF4 in the 1904 date system: serial 0 is 1904-01-01.
    datemode = rec(0x0022, struct.pack("<H", 1 if version == 4 else 0))
    return (rec(bof, struct.pack("<HHH", 0, 0x0010, 0)) + datemode
            + fmt("General") + fmt("yyyy-mm-dd") + xf(0) + xf(1) + b"".join(cells)
            + rec(0x000A))


# Excel 5/95 keeps texts in the workbook's code page: Windows-1251 here.
def biff5():
    def text5(s, width):
        raw = s.encode("cp1251")
        return struct.pack("<" + width, len(raw)) + raw

    def label5(row, col, s, record=0x0204):
        return rec(record, cell(row, col) + text5(s, "H"))

    styles = [rec(0x0042, struct.pack("<H", 1251)),
              rec(0x041E, struct.pack("<H", CUSTOM_DATE_TIME) + text5("dd.mm.yyyy", "B"))]
    styles += [rec(0x00E0, struct.pack("<HH", 0, f) + bytes(12)) for f in (0, CUSTOM_DATE_TIME)]
    cells = [
        label5(0, 0, "Установка"), label5(0, 1, "Номер"), label5(0, 2, "Дата"),
        label5(0, 3, "Итог"),
        label5(1, 0, "Насос №1"), mulrk(1, 1, [rk_int(17)]), rk(1, 2, rk_int(45296), xf=1),
        formula(1, 3, ("text", 0)), rec(0x0207, text5("готово", "H")),
        # RSTRING: a label with formatting runs after its text.
        rec(0x00D6, cell(2, 0) + text5("Клапан", "H") + bytes([1, 0, 1])),
        number(2, 1, 2.5), boolerr(2, 3, 1, 0),
    ]
    return workbook8(styles, [(0, "Лист1".encode("cp1251").decode("latin-1"),
                               worksheet(cells, bof=bof5))], biff5=True)


def handmade():
    def write(name, data):
        with open(path(name), "wb") as f:
            f.write(data)

    write("records.xls", ole(records_workbook(), name="WORKBOOK"))
    write("rc4_cryptoapi.xls",
          ole(register_workbook(encrypted(Rc4CryptoApi("VelvetSweatshop", 128)))))
    write("rc4_cryptoapi_40bit.xls",
          ole(register_workbook(encrypted(Rc4CryptoApi("VelvetSweatshop", 40)))))
    write("rc4_other_password.xls", ole(register_workbook(encrypted(Rc4Standard("secret")))))
    write("cryptoapi_other_password.xls",
          ole(register_workbook(encrypted(Rc4CryptoApi("secret", 128)))))
    xor = rec(0x002F, struct.pack("<HHH", 0, 0x1234, 0x5678))
    write("xor_obfuscated.xls", ole(bof8(0x0005) + xor + rec(0x000A)))
    biff5_bof = rec(0x0809, struct.pack("<HHHH", 0x0500, 0x0005, 0x0DBB, 0x07CC))
    write("biff5_password.xls", ole(biff5_bof + xor + rec(0x000A), name="Book"))
    write("biff5.xls", ole(biff5(), name="Book"))
    write("biff2.xls", biff2())
    write("biff3.xls", biff34(3))
    write("biff4.xls", biff34(4))
    write("biff4_workbook.xls", rec(0x0409, struct.pack("<HHH", 0, 0x0100, 0)) + rec(0x000A))
    write("charts_only.xls",
          ole(workbook8(styles8(), [(2, "Overview", chart([number(0, 0, 1)]))])))
    write("bad_shared_index.xls",
          ole(workbook8(styles8() + [rec(0x00FC, struct.pack("<II", 1, 1) + text8("Plant"))],
                        [(0, "Data", worksheet([labelsst(0, 0, 0), labelsst(1, 0, 7)]))])))
    write("unknown_error_code.xls",
          ole(workbook8(styles8(), [(0, "Data", worksheet([label8(0, 0, "Plant"),
                                                            boolerr(1, 0, 0x63, 1)]))])))


if __name__ == "__main__":
    if "source" in STEPS:
        source_workbooks()
    if "libreoffice" in STEPS:
        libreoffice()
    if "handmade" in STEPS:
        handmade()
