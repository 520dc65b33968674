#pragma once
// How many attributes one element may carry. Writers put a handful on an
// element (a spreadsheet's root, with its namespace declarations, a few
// dozen); a file with thousands on one element is damaged or made to stall
// a reader, since parsers compare each attribute's name with the others.
#include <cstddef>
#include <string>
#include <string_view>

namespace kestrune {

inline constexpr std::size_t MAX_ELEMENT_ATTRIBUTES = 256;

// The refusal of an element with more than MAX_ELEMENT_ATTRIBUTES.
std::string too_many_attributes_message();

// Counts the attributes of each tag as the bytes stream past, so that a tag
// with too many is refused before a parser spends minutes on it: libxml2's
// HTML parser compares every attribute's name with all before it, and
// expat reads a tag that arrives in many pieces again from its start with
// each piece. It knows just enough markup to count where those parsers
// would: tags, quoted (and in HTML unquoted) values, comments, CDATA,
// declarations, and in HTML the bodies of script and style, which hold no
// tags.
class AttributeCounter {
  public:
    enum class Markup { xml, html };
    explicit AttributeCounter(Markup markup) : html_(markup == Markup::html) {}

    // Throws kestrune::Error (too_many_attributes_message) as soon as one
    // tag passes MAX_ELEMENT_ATTRIBUTES.
    void feed(std::string_view bytes);

  private:
    enum class State {
        text,
        tag_open,  // after '<'
        tag_name,
        in_tag,  // between attributes
        attribute_name,
        before_value,
        quoted_value,
        unquoted_value,
        bang,         // after "<!"
        comment,      // "<!--" up to "-->"
        cdata,        // "<![CDATA[" up to "]]>" (XML)
        declaration,  // "<!...>", "<?...>", "</...>"
        raw_text,     // the body of script or style, up to its end tag
    };
    void end_tag();
    void count_attribute();

    bool html_;
    State state_ = State::text;
    std::size_t attributes_ = 0;
    std::string name_;  // the tag's name, lower case, cut short
    char quote_ = 0;
    int dashes_ = 0;       // of a comment's end, or right after "<!"; "]" of CDATA's
    std::string raw_end_;  // "</script" or "</style" while in raw text
    std::size_t raw_matched_ = 0;
};

}  // namespace kestrune
