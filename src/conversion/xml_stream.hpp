#pragma once
// Streams one XML part of a zip package through expat. Elements and
// attributes are matched by local name, so prefixes and the transitional or
// strict OOXML namespaces make no difference.
#include <string>
#include <string_view>

#include "conversion/zip_archive.hpp"

namespace kestrune {

// Expat's attribute list: name, value, name, value, ..., null. Namespaced
// names read "namespace-uri|local".
using XmlAttributes = const char**;

// The value of the attribute without a namespace whose name is `local`, or null.
const char* plain_attribute(XmlAttributes attrs, std::string_view local);
// The value of the namespaced attribute whose local name is `local`, or null.
const char* namespaced_attribute(XmlAttributes attrs, std::string_view local);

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

// Parses entry `name` of `archive`; throws kestrune::Error when it is not
// well-formed XML.
void parse_xml_entry(ZipArchive& archive, const std::string& name, XmlHandler& handler);

}  // namespace kestrune
