#pragma once
// Streams XML through expat: parts of a zip package, or a whole file.
// Elements and attributes are matched by local name (the part after any
// prefix), so prefixes and the transitional or strict OOXML namespaces make
// no difference.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "readers/io/zip_archive.hpp"

namespace kestrune {

// Expat's attribute list: name, value, name, value, ..., null.
using XmlAttributes = const char**;

// The value of the unprefixed attribute `local`, or null.
const char* plain_attribute(XmlAttributes attrs, const char* local);
// The value of the attribute `prefix:local` for any prefix, or null.
const char* prefixed_attribute(XmlAttributes attrs, const char* local);

class XmlHandler {
  public:
    virtual ~XmlHandler() = default;
    virtual void on_start(std::string_view local_name, XmlAttributes attrs) = 0;
    virtual void on_end(std::string_view local_name) = 0;
    // Character data, in pieces; only called while wants_text() is true.
    virtual void on_text(std::string_view text) = 0;
    bool wants_text() const { return wants_text_; }

  protected:
    bool wants_text_ = false;
};

// Parses entry `name` of `archive` from start to end; throws kestrune::Error
// when it is not well-formed XML.
void parse_xml_entry(ZipArchive& archive, const std::string& name, XmlHandler& handler);

// Parses the file at `path` from start to end; throws kestrune::Error when
// it is not well-formed XML.
void parse_xml_file(const std::string& path, XmlHandler& handler);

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

}  // namespace kestrune
