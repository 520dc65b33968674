#pragma once
// A scanner for the plain XML that fills a sheet's rows and a workbook's
// shared texts, several times faster than expat, driving the same
// XmlHandler with the same calls.
//
// It knows start, end and empty-element tags with ASCII names, attributes in
// either quote, character data, the five predefined entities and character
// references. Anything else gives up the whole fragment (returns false):
// markup other than tags ("<!", "<?"), a tab or line end inside an
// attribute value, other entity references, non-ASCII
// names, invalid UTF-8 or characters XML forbids, "]]>" in text, duplicate
// attributes, tags that do not match, and all that is not well-formed.
// The caller then parses the fragment with expat, which also words the
// error, so what the scanner accepts it reads exactly as expat does. An
// element with more than MAX_ELEMENT_ATTRIBUTES is refused outright
// (kestrune::Error), as expat's reader refuses it too.
#include <string_view>

#include "readers/xml/xml_stream.hpp"

namespace kestrune {

// Parses `content` as the content of an element named `root`, calling
// `handler` as ExpatParser would for "<root>content</root>". False as soon
// as the content holds anything the scanner does not know; the handler has
// then seen part of it and must be dropped. A handler's exception passes.
bool scan_plain_xml(std::string_view content, std::string_view root, XmlHandler& handler);

}  // namespace kestrune
