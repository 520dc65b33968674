/*
 * Connects expat's C callbacks to an XmlHandler and turns expat's faults into messages for the
 * user. feed() hands bytes to XML_Parse, which calls the static functions here; each finds the
 * context through the user data and calls the handler inside ParseContext::run. A failure there is
 * kept until XML_Parse has returned and is then rethrown by feed(). After a false result,
 * error_text() describes the fault from the parser's own state.
 */
#include "readers/xml/expat_parser.hpp"

#include "error.hpp"
#include "readers/xml/attribute_limit.hpp"

namespace kestrune {

// One pass: elements are many and their names short.
std::string_view local_part(const char* name) {
    // Ends up just past the last colon: for "x:row" that is offset 2, leaving three characters.
    // The result points into `name`, so it lives no longer than expat's string.
    const char* local = name;
    const char* c = name;
    for (; *c; ++c)
        if (*c == ':') local = c + 1;
    return {local, static_cast<std::size_t>(c - local)};
}

// XML_FALSE makes the stop final: the parser cannot be resumed, and XML_Parse reports an error.
void ExpatParser::stop(XML_Parser parser) { XML_StopParser(parser, XML_FALSE); }

namespace {

using ParseContext = ExpatParser::Context;

void XMLCALL start_element(void* user, const XML_Char* name, const XML_Char** attrs) {
    ParseContext::run(user, [&](XmlHandler& h) {
        std::size_t count = 0;
        // `attrs` alternates names and values up to a null, hence the step of two. Unlike a count
        // over raw bytes, this one includes attributes that expat fills in from defaults in a DTD.
        for (const XML_Char** a = attrs; *a; a += 2)
            if (++count > MAX_ELEMENT_ATTRIBUTES) throw Error(too_many_attributes_message());
        h.on_start(local_part(name), attrs);
    });
}

void XMLCALL end_element(void* user, const XML_Char* name) {
    ParseContext::run(user, [&](XmlHandler& h) { h.on_end(local_part(name)); });
}

void XMLCALL character_data(void* user, const XML_Char* text, int length) {
    ParseContext::run(user, [&](XmlHandler& h) {
        // The text is not null-terminated, so its length must go along. Expat may deliver one run
        // of text in several calls, so a handler has to join the pieces.
        if (h.wants_text()) h.on_text({text, static_cast<std::size_t>(length)});
    });
}

}  // namespace

// The parser must be created first, as the context takes its pointer; a null one is caught before
// any use. Expat keeps the address of context_, so the object must stay where it was built.
ExpatParser::ExpatParser(XmlHandler& handler, const char* encoding)
    : parser_(XML_ParserCreate(encoding), &XML_ParserFree), context_{handler, parser_.get(), {}} {
    if (!parser_) throw Error("Out of memory while reading the workbook.");
    XML_SetUserData(parser_.get(), &context_);
    XML_SetElementHandler(parser_.get(), start_element, end_element);
    XML_SetCharacterDataHandler(parser_.get(), character_data);
}

bool ExpatParser::feed(std::string_view data, bool last) {
    const XML_Status status = XML_Parse(parser_.get(), data.data(), static_cast<int>(data.size()),
                                        last ? XML_TRUE : XML_FALSE);
    // This must come before the status is used: a stopped parse also yields XML_STATUS_ERROR, and
    // a handler's exception would otherwise pass for malformed XML.
    context_.rethrow_failure();
    return status != XML_STATUS_ERROR;
}

namespace {

// What expat found, in our words: its own texts are for programmers.
std::string fault_words(XML_Error code) {
    // The phrases have no capital or full stop because error_text() puts the position in front of
    // them. Codes without a case of their own get the general wording.
    switch (code) {
        case XML_ERROR_NO_MEMORY:
            return "there was not enough memory to read it";
        case XML_ERROR_NO_ELEMENTS:
            return "it holds no element";
        case XML_ERROR_INVALID_TOKEN:
        case XML_ERROR_BAD_CHAR_REF:
            return "a character XML does not allow";
        case XML_ERROR_UNCLOSED_TOKEN:
        case XML_ERROR_UNCLOSED_CDATA_SECTION:
            return "markup that ends before it is closed";
        case XML_ERROR_PARTIAL_CHAR:
            return "a character cut short";
        case XML_ERROR_TAG_MISMATCH:
            return "an end tag that does not match its start tag";
        case XML_ERROR_DUPLICATE_ATTRIBUTE:
            return "an attribute given twice";
        case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
            return "more after the end of the document";
        case XML_ERROR_UNDEFINED_ENTITY:
        case XML_ERROR_PARAM_ENTITY_REF:
            return "a reference to an entity it does not define";
        case XML_ERROR_RECURSIVE_ENTITY_REF:
            return "an entity defined by itself";
        case XML_ERROR_UNKNOWN_ENCODING:
        case XML_ERROR_INCORRECT_ENCODING:
            return "text that is not in the encoding it declares";
        case XML_ERROR_MISPLACED_XML_PI:
        case XML_ERROR_XML_DECL:
            return "an XML declaration out of place";
        case XML_ERROR_UNBOUND_PREFIX:
            return "a prefix that no namespace declares";
        case XML_ERROR_AMPLIFICATION_LIMIT_BREACH:
            return "entities that expand far beyond the file's size (an entity bomb)";
        default:
            return "markup that breaks the rules of XML";
    }
}

}  // namespace

std::string ExpatParser::error_text() const {
    // Expat counts lines from 1 but columns from 0, so only the column is raised: its column 6 is
    // shown as 7.
    return "line " + std::to_string(XML_GetCurrentLineNumber(parser_.get())) + ", column " +
           std::to_string(XML_GetCurrentColumnNumber(parser_.get()) + 1) + ": " +
           fault_words(XML_GetErrorCode(parser_.get()));
}

}  // namespace kestrune
