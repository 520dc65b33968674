/*
 * Feeds a zip entry piece by piece to an expat parser and passes its events on to an XmlHandler
 * under local names. The C callbacks all go through one guard, which stores the first exception
 * and stops the parser. The parse step rethrows that exception after expat has returned, or
 * reports malformed XML as an Error.
 */
#include "conversion/xml_stream.hpp"

#include <expat.h>

#include <cstring>
#include <exception>
#include <memory>

#include "error.hpp"

namespace kestrune {
namespace {

constexpr char NS_SEPARATOR = '|';

// The last separator is the one expat put before the local name, even if the namespace itself
// contains a '|'.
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
    // Expat may still deliver some events after XML_StopParser; the handler must not see them once
    // it has failed.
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

// Compares the whole name, so a namespaced "uri|id" does not match "id".
const char* plain_attribute(XmlAttributes attrs, std::string_view local) {
    for (; *attrs; attrs += 2)
        if (local == attrs[0]) return attrs[1];
    return nullptr;
}

const char* namespaced_attribute(XmlAttributes attrs, std::string_view local) {
    for (; *attrs; attrs += 2) {
        const char* sep = std::strrchr(attrs[0], NS_SEPARATOR);
        if (sep && local == sep + 1) return attrs[1];
    }
    return nullptr;
}

void parse_xml_entry(ZipArchive& archive, const std::string& name, XmlHandler& handler) {
    // The deleter frees the parser on every way out, including the exceptions thrown while
    // parsing.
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
        // Checked before the status: a parser stopped by a handler also returns XML_STATUS_ERROR,
        // and the handler's own error would be reported as malformed XML.
        if (context.failure) std::rethrow_exception(context.failure);
        if (status == XML_STATUS_ERROR) {
            throw Error("The workbook is damaged: its part " + name +
                        " is not well-formed XML (line " +
                        std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
                        XML_ErrorString(XML_GetErrorCode(parser.get())) + ").");
        }
    };
    archive.stream_entry(name,
                         [&](const char* data, std::size_t size) { parse(data, size, false); });
    // The empty last piece tells expat that the document is complete; only then does it report
    // elements left open by a truncated part.
    parse(nullptr, 0, true);
}

}  // namespace kestrune
