#pragma once
// Big parts of a zip package parsed in fragments on several threads, and the
// one place that falls back to a single pass when a part cannot be cut.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "readers/io/zip_archive.hpp"
#include "readers/xml/xml_stream.hpp"

namespace kestrune {

// Thrown by a handler of parse_xml_fragments when its fragment alone cannot
// tell what it means (a row without its number, say).
struct FragmentNeedsContext {};

// Where a part may be cut: the children of its one `container` element are
// `unit` elements ("sheetData"/"row", "sst"/"si").
struct XmlSplit {
    std::string_view container;
    std::string_view unit;
};

// Parses the content of `split.container` in fragments cut after `</unit>`
// tags, on several threads, giving each fragment a handler from
// `make_handler` (which must be safe to call from any thread) and passing
// the handlers to `consume` on the calling thread, in document order, as each
// is done. A big sheet parses in a fraction of the time of one pass.
// Returns false whenever cutting could misread the part (comments, CDATA,
// declarations, a non-UTF-8 encoding), when a fragment is not well-formed or
// when a handler throws FragmentNeedsContext: the caller then drops what it
// consumed and parses the part whole, which also gives the exact message for
// damaged XML. A kestrune::Error from a handler is rethrown, the earliest
// fragment's first.
bool parse_xml_fragments(ZipArchive& archive, const std::string& name, XmlSplit split,
                         const std::function<std::unique_ptr<XmlHandler>()>& make_handler,
                         const std::function<void(XmlHandler&)>& consume);

// Parses part `name` in fragments where it can be cut safely, else in one
// pass, with the same result either way. In fragments, each fragment's
// handler comes from `make_handler(true)` (on any thread) and goes to
// `consume` in document order. When the part cannot be cut, `restart` drops
// what was consumed, and the handler from `make_handler(false)` parses the
// whole part and then goes to `consume`. Throws kestrune::Error as
// parse_xml_entry does.
void parse_xml_part(
    ZipArchive& archive, const std::string& name, XmlSplit split,
    const std::function<std::unique_ptr<XmlHandler>(bool in_fragment)>& make_handler,
    const std::function<void(XmlHandler&)>& consume, const std::function<void()>& restart);

}  // namespace kestrune
