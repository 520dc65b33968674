#include "workbook/problems_csv.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>

#include "error.hpp"
#include "text/byte_order_mark.hpp"
#include "workbook/atomic_save.hpp"

namespace kestrune {

namespace {

// RFC 4180: a field with a comma, a quote or a line break is quoted, its
// quotes doubled.
void append_field(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string problems_csv(const std::vector<Problem>& problems) {
    std::string out(text::UTF8_BOM);
    out += "Kind,Row,Asset,Field,Value\r\n";
    for (const Problem& p : problems) {
        out += problem_kind_name(p.kind);
        out += ',';
        out += std::to_string(p.source_row);
        out += ',';
        append_field(out, p.asset);
        out += ',';
        append_field(out, p.field);
        out += ',';
        append_field(out, p.value);
        out += "\r\n";
    }
    return out;
}

void save_problems_csv(const std::string& path, const std::vector<Problem>& problems,
                       const std::string& keep_intact) {
    const std::string text = problems_csv(problems);
    save_atomically(path, keep_intact, [&](int fd) {
        // The stream gets a descriptor of its own: closing it must not close
        // the one the save still needs.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(::fdopen(::dup(fd), "wb"),
                                                             &std::fclose);
        if (!file || std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() ||
            std::fclose(file.release()) != 0)
            throw Error("The file could not be written: " + failure_reason(errno));
    });
}

}  // namespace kestrune
