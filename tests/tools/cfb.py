"""Writes a Compound File Binary (OLE2) container: the outer format of legacy
.xls workbooks and of password-protected Office files.

Version 3 (512-byte sectors); streams under 4096 bytes go to the mini stream,
as the format requires. Enough for fixtures: one storage level, a handful of
streams, files up to a few megabytes.
"""
import struct

SECTOR = 512
MINI = 64
CUTOFF = 4096
FREE, END, FATSECT = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD
NOSTREAM = 0xFFFFFFFF


def _sectors(n, size):
    return (n + size - 1) // size


def _chain(fat, start, count):
    for i in range(count):
        fat[start + i] = start + i + 1 if i + 1 < count else END


def _dir_entry(name, kind, start, size, child=NOSTREAM, right=NOSTREAM):
    encoded = (name + "\0").encode("utf-16-le")
    return (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1) +
            struct.pack("<III", NOSTREAM, right, child) + b"\0" * 16 + b"\0" * 4 +
            b"\0" * 16 + struct.pack("<IQ", start, size))


def build(streams):
    """`streams`: list of (name, bytes) under the root storage. Returns the file bytes."""
    # Siblings ordered as the format compares names: by length, then upper-cased.
    streams = sorted(streams, key=lambda s: (len(s[0]), s[0].upper()))
    small = [(n, d) for n, d in streams if len(d) < CUTOFF]
    big = [(n, d) for n, d in streams if len(d) >= CUTOFF]

    mini_stream, mini_fat, mini_start = b"", [], {}
    for name, data in small:
        count = _sectors(len(data), MINI)
        mini_start[name] = len(mini_fat) if count else END
        mini_fat.extend([0] * count)
        _chain(mini_fat, mini_start[name], count)
        mini_stream += data.ljust(count * MINI, b"\0")

    n_dir = _sectors((len(streams) + 1) * 128, SECTOR)
    n_minifat = _sectors(len(mini_fat) * 4, SECTOR)
    n_ministream = _sectors(len(mini_stream), SECTOR)
    n_big = sum(_sectors(len(d), SECTOR) for _, d in big)
    n_fat = 1
    while n_fat * (SECTOR // 4) < n_fat + n_dir + n_minifat + n_ministream + n_big:
        n_fat += 1
    assert n_fat <= 109, "fixture too large for a header-only DIFAT"

    fat = [FREE] * (n_fat * SECTOR // 4)
    for i in range(n_fat):
        fat[i] = FATSECT
    at = n_fat
    dir_start = at
    _chain(fat, at, n_dir)
    at += n_dir
    minifat_start = at if n_minifat else END
    _chain(fat, at, n_minifat)
    at += n_minifat
    ministream_start = at if n_ministream else END
    _chain(fat, at, n_ministream)
    at += n_ministream
    big_start = {}
    for name, data in big:
        count = _sectors(len(data), SECTOR)
        big_start[name] = at
        _chain(fat, at, count)
        at += count

    entries = [_dir_entry("Root Entry", 5, ministream_start, len(mini_stream),
                          child=1 if streams else NOSTREAM)]
    for i, (name, data) in enumerate(streams):
        start = mini_start[name] if len(data) < CUTOFF else big_start[name]
        right = i + 2 if i + 1 < len(streams) else NOSTREAM
        entries.append(_dir_entry(name, 2, start, len(data), right=right))
    directory = b"".join(entries).ljust(n_dir * SECTOR, b"\0")

    difat = list(range(n_fat)) + [FREE] * (109 - n_fat)
    header = (bytes.fromhex("D0CF11E0A1B11AE1") + b"\0" * 16 +
              struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6 +
              struct.pack("<IIIIIIII", 0, n_fat, dir_start, 0, CUTOFF, minifat_start,
                          n_minifat, END) + struct.pack("<I", 0) +
              struct.pack("<109I", *difat))
    assert len(header) == SECTOR

    body = struct.pack(f"<{len(fat)}I", *fat)
    body += directory
    body += struct.pack(f"<{len(mini_fat)}I", *mini_fat).ljust(n_minifat * SECTOR,
                                                               b"\xff") if n_minifat else b""
    body += mini_stream.ljust(n_ministream * SECTOR, b"\0")
    for _, data in big:
        body += data.ljust(_sectors(len(data), SECTOR) * SECTOR, b"\0")
    return header + body
