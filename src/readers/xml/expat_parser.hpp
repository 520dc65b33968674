#pragma once
// One expat parser driving one XmlHandler, for the whole-part and the
// fragment parses alike.
#include <expat.h>

#include <memory>
#include <string>
#include <string_view>

#include "readers/xml/guarded_callbacks.hpp"
#include "readers/xml/xml_stream.hpp"

namespace kestrune {

// The local part of an element name: "row" for "x:row" and for "row".
std::string_view local_part(const char* name);

class ExpatParser {
  public:
    // `encoding` overrides the document's own; null keeps it.
    ExpatParser(XmlHandler& handler, const char* encoding);

    // False when the XML is not well-formed; a handler's exception is rethrown.
    bool feed(std::string_view data, bool last);

    // Where and why the XML is not well-formed, in our words: "line 3, column
    // 7: an end tag that does not match its start tag".
    std::string error_text() const;

    // The user data of the parser's callbacks: the handler they drive, and
    // the first failure, upon which `stop` halts the parser.
    static void stop(XML_Parser parser);
    using Context = GuardedCallbacks<XmlHandler, XML_Parser, stop>;

  private:
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser_;
    Context context_;
};

}  // namespace kestrune
