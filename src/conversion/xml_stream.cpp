#include "conversion/xml_stream.hpp"

#include <expat.h>

#include <cstring>
#include <exception>
#include <functional>
#include <memory>

#include "conversion/source_file.hpp"
#include "error.hpp"

namespace kestrune {
namespace {

constexpr char NS_SEPARATOR = '|';

std::string_view local_part(const char* name) {
    const char* sep = std::strrchr(name, NS_SEPARATOR);
    return sep ? std::string_view(sep + 1) : std::string_view(name);
}

// Exceptions must not unwind through expat's C frames: a handler's failure
// stops the parser and is rethrown once XML_Parse has returned.
struct ParseContext {
    XmlHandler& handler;
    XML_Parser parser;
    std::exception_ptr failure;
};

template <typename Call>
void guarded(void* user, Call&& call) {
    auto* context = static_cast<ParseContext*>(user);
    if (context->failure) return;
    try {
        call(context->handler);
    } catch (...) {
        context->failure = std::current_exception();
        XML_StopParser(context->parser, XML_FALSE);
    }
}

void XMLCALL start_element(void* user, const XML_Char* name, const XML_Char** attrs) {
    guarded(user, [&](XmlHandler& h) { h.on_start(local_part(name), attrs); });
}

void XMLCALL end_element(void* user, const XML_Char* name) {
    guarded(user, [&](XmlHandler& h) { h.on_end(local_part(name)); });
}

void XMLCALL character_data(void* user, const XML_Char* text, int length) {
    guarded(user, [&](XmlHandler& h) {
        if (h.wants_text()) h.on_text({text, static_cast<std::size_t>(length)});
    });
}

}  // namespace

const char* plain_attribute(XmlAttributes attrs, std::string_view local) {
    for (; *attrs; attrs += 2)
        if (local == attrs[0]) return attrs[1];
    return nullptr;
}

const char* qualified_attribute(XmlAttributes attrs, std::string_view ns_uri,
                                std::string_view local) {
    for (; *attrs; attrs += 2) {
        std::string_view name = attrs[0];
        if (name.size() == ns_uri.size() + 1 + local.size() && name.starts_with(ns_uri) &&
            name[ns_uri.size()] == NS_SEPARATOR && name.ends_with(local))
            return attrs[1];
    }
    return nullptr;
}

const char* namespaced_attribute(XmlAttributes attrs, std::string_view local) {
    for (; *attrs; attrs += 2) {
        const char* sep = std::strrchr(attrs[0], NS_SEPARATOR);
        if (sep && local == sep + 1) return attrs[1];
    }
    return nullptr;
}

namespace {

// `subject` names what is parsed in the damage message: "its part
// xl/worksheets/sheet1.xml", "the file".
void parse_xml(const std::function<void(const std::function<void(const char*, std::size_t)>&)>&
                   produce_chunks,
               const std::string& subject, XmlHandler& handler) {
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS(nullptr, NS_SEPARATOR), &XML_ParserFree);
    if (!parser) throw Error("Out of memory while reading the workbook.");
    ParseContext context{handler, parser.get(), nullptr};
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), start_element, end_element);
    XML_SetCharacterDataHandler(parser.get(), character_data);

    auto parse = [&](const char* data, std::size_t size, bool last) {
        const XML_Status status =
            XML_Parse(parser.get(), data, static_cast<int>(size), last ? XML_TRUE : XML_FALSE);
        if (context.failure) std::rethrow_exception(context.failure);
        if (status == XML_STATUS_ERROR) {
            throw Error("The workbook is damaged: " + subject + " is not well-formed XML (line " +
                        std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
                        XML_ErrorString(XML_GetErrorCode(parser.get())) + ").");
        }
    };
    produce_chunks([&](const char* data, std::size_t size) { parse(data, size, false); });
    parse(nullptr, 0, true);
}

}  // namespace

void parse_xml_entry(ZipArchive& archive, const std::string& name, XmlHandler& handler) {
    parse_xml([&](const auto& on_chunk) { archive.stream_entry(name, on_chunk); },
              "its part " + name, handler);
}

void parse_xml_file(const std::string& path, XmlHandler& handler) {
    parse_xml([&](const auto& on_chunk) { stream_file_bytes(path, on_chunk); }, "the file",
              handler);
}

}  // namespace kestrune
