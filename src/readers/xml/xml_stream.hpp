#pragma once
// Streams XML through expat: parts of a zip package, or a whole file.
// Elements and attributes are matched by local name (the part after any
// prefix), so prefixes and the transitional or strict OOXML namespaces make
// no difference.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "readers/io/zip_archive.hpp"
#include "readers/xml/guarded_callbacks.hpp"

namespace kestrune {

class WorkProgress;

// Expat's attribute list: name, value, name, value, ..., null.
using XmlAttributes = const char**;

// The value of the unprefixed attribute `local`, or null.
const char* plain_attribute(XmlAttributes attrs, const char* local);
// The value of the attribute `prefix:local` for any prefix, or null.
const char* prefixed_attribute(XmlAttributes attrs, const char* local);
// The whole number in the attribute `prefix:local`, or `fallback` when the
// attribute is absent or holds anything else.
std::uint64_t count_attribute(XmlAttributes attrs, const char* local, std::uint64_t fallback);

class XmlHandler {
  public:
    virtual ~XmlHandler() = default;
    virtual void on_start(std::string_view local_name, XmlAttributes attrs) = 0;
    virtual void on_end(std::string_view local_name) = 0;
    // Character data, in pieces; only called while wants_text() is true.
    virtual void on_text(std::string_view text) = 0;
    bool wants_text() const { return wants_text_; }
    // Reads `content` with the fast scanner (scan_plain_xml). A handler of
    // millions of elements overrides it to be called directly, not through
    // this interface.
    virtual bool scan_plain(std::string_view content, std::string_view root);

  protected:
    bool wants_text_ = false;
};

// Parses entry `name` of `archive` from start to end, or until the handler
// throws StopParsing; throws kestrune::Error when it is not well-formed XML.
void parse_xml_entry(ZipArchive& archive, const std::string& name, XmlHandler& handler);

// Parses the file at `path` as parse_xml_entry parses an entry, checking
// `progress` (when given) for Cancel between pieces.
void parse_xml_file(const std::string& path, XmlHandler& handler,
                    const WorkProgress* progress = nullptr);

}  // namespace kestrune
