/*
 * Numbers the combinations of cell attributes and turns them into xl/styles.xml. xf appends a new
 * combination to records_ and returns its position; styles_xml walks the same list in order, so
 * that position is also the record's place in cellXfs. Both hold mutex_. Once styles_xml has run,
 * xf still finds old records but refuses new ones, so styles_xml must come after the last new
 * style.
 */
#include "workbook/styles.hpp"

#include <algorithm>
#include <stdexcept>

#include "workbook/xml_text.hpp"

namespace kestrune::workbook_detail {

namespace {

void append_colour(std::string& out, Colour colour) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    out += "FF";  // opaque
    // Six hex digits, highest first: 0x0D2B4E becomes FF0D2B4E with the opaque prefix.
    for (int shift = 20; shift >= 0; shift -= 4) out += HEX[(colour >> shift) & 0xF];
}

void append_font(std::string& out, const Font& font) {
    out += "<font>";
    if (font.bold) out += "<b/>";
    if (font.italic) out += "<i/>";
    out += "<sz val=\"";
    append_number(out, font.size);
    out += "\"/>";
    if (font.colour) {
        out += "<color rgb=\"";
        append_colour(out, *font.colour);
        out += "\"/>";
    }
    out += "<name val=\"Arial\"/><family val=\"2\"/></font>";
}

void append_fill(std::string& out, const Fill& fill) {
    // A solid pattern is painted in its foreground colour, so the fill's colour goes into fgColor.
    out += "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"";
    append_colour(out, fill.colour);
    out += "\"/><bgColor indexed=\"64\"/></patternFill></fill>";
}

void append_border(std::string& out, const Border& border) {
    out += "<border>";
    // The schema fixes this order of the edges, with the diagonal last.
    for (const char* edge : {"left", "right", "top", "bottom"}) {
        out.append("<").append(edge).append(" style=\"thin\"><color rgb=\"");
        append_colour(out, border.colour);
        out.append("\"/></").append(edge).append(">");
    }
    out += "<diagonal/></border>";
}

void append_alignment(std::string& out, const Align& align) {
    out += "<alignment horizontal=\"";
    out += align.horizontal == Horizontal::center ? "center" : "left";
    out += '"';
    if (align.vertical) out += " vertical=\"center\"";
    if (align.wrap) out += " wrapText=\"1\"";
    out += "/>";
}

// The position of `item` in `items`, added at the end when new.
template <typename T>
std::size_t index_of(std::vector<const T*>& items, const T* item) {
    // Compares addresses, not contents, as Style does: two equal fonts at different addresses get
    // two entries.
    auto it = std::find(items.begin(), items.end(), item);
    if (it != items.end()) return static_cast<std::size_t>(it - items.begin());
    items.push_back(item);
    return items.size() - 1;
}

// <fonts>, <fills> or <borders>: the defaults every reader expects first,
// then ours.
template <typename T, typename Append>
void append_list(std::string& out, const char* tag, std::string_view defaults,
                 std::size_t default_count, const std::vector<const T*>& items, Append append) {
    out.append("<").append(tag).append(" count=\"");
    // The count takes in the defaults: two default fills and three of ours give 5.
    append_number(out, default_count + items.size());
    out.append("\">").append(defaults);
    for (const T* item : items) append(out, *item);
    out.append("</").append(tag).append(">");
}

}  // namespace

std::size_t StyleBook::xf(const Style& style) {
    std::lock_guard lock(mutex_);
    // Searching and adding under one lock gives two threads that ask for the same new style a
    // single record. Record 0 is an empty Style, so a request without attributes finds it here.
    auto it = std::find(records_.begin(), records_.end(), style);
    if (it != records_.end()) return static_cast<std::size_t>(it - records_.begin());
    if (written_)
        throw std::logic_error("a cell style was first used after xl/styles.xml was written");
    records_.push_back(style);
    return records_.size() - 1;
}

std::string StyleBook::styles_xml() {
    std::lock_guard lock(mutex_);
    // Set under the lock that also covers the reading of records_, so no record can slip in
    // between and be missing from the XML.
    written_ = true;
    // Font 0, fill 0 and 1 and border 0 are the defaults; ours follow.
    std::vector<const Font*> fonts;
    std::vector<const Fill*> fills;
    std::vector<const Border*> borders;
    struct Ids {
        std::size_t font = 0, fill = 0, border = 0;
    };
    std::vector<Ids> ids(records_.size());
    for (std::size_t i = 1; i < records_.size(); ++i) {
        const Style& s = records_[i];
        // The offsets skip the defaults: the first font gets 1 and the first fill 2. A null
        // attribute keeps 0, the default, as record 0 does throughout.
        if (s.font) ids[i].font = 1 + index_of(fonts, s.font);
        if (s.fill) ids[i].fill = 2 + index_of(fills, s.fill);
        if (s.border) ids[i].border = 1 + index_of(borders, s.border);
    }

    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // The lists are complete only after the loop above, and their order must match the ids given
    // out there.
    append_list(out, "fonts",
                "<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>", 1, fonts,
                append_font);
    append_list(out, "fills",
                "<fill><patternFill patternType=\"none\"/></fill>"
                "<fill><patternFill patternType=\"gray125\"/></fill>",
                2, fills, append_fill);
    append_list(out, "borders", "<border><left/><right/><top/><bottom/><diagonal/></border>", 1,
                borders, append_border);
    out +=
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"";
    append_number(out, records_.size());
    out += "\">";
    // Written in the order of records_, because cells refer to a record by its position.
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const Style& s = records_[i];
        out += "<xf numFmtId=\"0\" fontId=\"";
        append_number(out, ids[i].font);
        out += "\" fillId=\"";
        append_number(out, ids[i].fill);
        out += "\" borderId=\"";
        append_number(out, ids[i].border);
        out += "\" xfId=\"0\"";
        if (s.font) out += " applyFont=\"1\"";
        if (s.fill) out += " applyFill=\"1\"";
        if (s.border) out += " applyBorder=\"1\"";
        // Alignment has no table of its own: it sits inside the record, whose element stays open
        // for it.
        if (s.align) {
            out += " applyAlignment=\"1\">";
            append_alignment(out, *s.align);
            out += "</xf>";
        } else {
            out += "/>";
        }
    }
    out +=
        "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
        "builtinId=\"0\"/></cellStyles><dxfs count=\"0\"/><tableStyles count=\"0\"/>"
        "</styleSheet>";
    return out;
}

}  // namespace kestrune::workbook_detail
