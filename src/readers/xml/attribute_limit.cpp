/*
 * Follows markup through a state machine and throws once a start tag holds more than
 * MAX_ELEMENT_ATTRIBUTES attributes. The position is kept in the object between calls to feed(),
 * so a tag, comment or end marker split between two pieces is still followed. A letter after '<'
 * zeroes the count, the first character of an attribute name raises it, and end_tag() picks the
 * state after the closing '>'. Nothing resets the state, so each document needs its own counter,
 * fed in document order.
 */
#include "readers/xml/attribute_limit.hpp"

#include "error.hpp"

namespace kestrune {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Setting bit 0x20 turns an ASCII capital into its small letter: 'S' is 0x53 and becomes 0x73.
// Other bytes pass unchanged, whatever the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

}  // namespace

std::string too_many_attributes_message() {
    return "The file has an element with more than " + std::to_string(MAX_ELEMENT_ATTRIBUTES) +
           " attributes, far more than any program writes: it is damaged or was made to stall "
           "the programs that read it.";
}

void AttributeCounter::count_attribute() {
    // The count rises before the test, so the 256th attribute passes and the 257th throws.
    if (++attributes_ > MAX_ELEMENT_ATTRIBUTES) throw Error(too_many_attributes_message());
}

void AttributeCounter::end_tag() {
    state_ = State::text;
    if (html_ && (name_ == "script" || name_ == "style")) {
        raw_end_ = "</" + name_;
        raw_matched_ = 0;
        state_ = State::raw_text;
    }
}

void AttributeCounter::feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\0') continue;  // so that markup in UTF-16 is counted alike
        switch (state_) {
            case State::text: {
                const std::size_t lt = bytes.find('<', i);
                // With no '<' left the rest of the piece is skipped, and the next call resumes in
                // text. Otherwise the loop's own increment steps past the '<'.
                if (lt == std::string_view::npos) return;
                i = lt;
                state_ = State::tag_open;
                break;
            }
            case State::tag_open:
                if (is_letter(c)) {
                    state_ = State::tag_name;
                    name_.assign(1, lower(c));
                    attributes_ = 0;
                } else if (c == '!') {
                    state_ = State::bang;
                    dashes_ = 0;
                } else if (c == '/' || c == '?') {
                    state_ = State::declaration;
                } else if (c != '<') {
                    // A '<' before a space, as in "a < b", is plain text. A second '<' stays in
                    // this state, since it may open a tag itself.
                    state_ = State::text;
                }
                break;
            case State::tag_name:
                if (c == '>') {
                    end_tag();
                } else if (is_space(c) || c == '/') {
                    state_ = State::in_tag;
                } else if (name_.size() < 8) {
                    // Eight characters are enough to tell "script" and "style" from longer names:
                    // "scripting" is kept as "scriptin" and equals neither. The cap also bounds
                    // the memory a huge name can take.
                    name_ += lower(c);
                }
                break;
            case State::in_tag:
                if (c == '>') {
                    end_tag();
                } else if (c == '=') {
                    // In "a = 1" the space after the name has already led back to this state, so
                    // the '=' continues that attribute and is not counted as a new one.
                    state_ = State::before_value;
                } else if (!is_space(c) && c != '/') {
                    count_attribute();
                    state_ = State::attribute_name;
                }
                break;
            case State::attribute_name:
                if (c == '>') {
                    end_tag();
                } else if (c == '=') {
                    state_ = State::before_value;
                } else if (c == '/') {
                    state_ = State::in_tag;
                } else if (is_space(c)) {
                    // After a name and a space, as within the tag: an '=' or the next name.
                    state_ = State::in_tag;
                }
                break;
            case State::before_value:
                if (c == '"' || c == '\'') {
                    quote_ = c;
                    state_ = State::quoted_value;
                } else if (c == '>') {
                    end_tag();
                } else if (!is_space(c)) {
                    state_ = State::unquoted_value;
                }
                break;
            case State::quoted_value:
                // Only the quote that opened the value closes it; a '>', an '=' or the other quote
                // inside is data.
                if (c == quote_) state_ = State::in_tag;
                break;
            case State::unquoted_value:
                if (c == '>')
                    end_tag();
                else if (is_space(c))
                    state_ = State::in_tag;
                break;
            case State::bang:
                if (c == '[' && !html_ && dashes_ == 0) {
                    state_ = State::cdata;
                } else if (c == '-' && ++dashes_ == 2) {
                    state_ = State::comment;
                    // The count starts afresh, so the opening dashes are not taken for part of the
                    // closing ones.
                    dashes_ = 0;
                } else if (c == '>') {
                    state_ = State::text;
                } else if (c != '-') {
                    state_ = State::declaration;
                }
                break;
            case State::comment:
                // The test comes before the update, so dashes_ is the run just before the '>':
                // "--->" closes the comment, while in "-- >" the space has reset the run.
                if (c == '>' && dashes_ >= 2) state_ = State::text;
                dashes_ = c == '-' ? dashes_ + 1 : 0;
                break;
            case State::cdata:
                if (c == '>' && dashes_ >= 2) state_ = State::text;
                dashes_ = c == ']' ? dashes_ + 1 : 0;
                break;
            case State::declaration:
                if (c == '>') state_ = State::text;
                break;
            case State::raw_text:
                if (lower(c) == raw_end_[raw_matched_]) {
                    if (++raw_matched_ == raw_end_.size()) {
                        state_ = State::declaration;  // the rest of the end tag
                        name_.clear();
                    }
                } else {
                    // As '<' occurs only at the start of raw_end_, falling back to 1 or 0 misses
                    // no match: in "<</script" the second '<' fails against '/' but counts as a
                    // new start.
                    raw_matched_ = c == '<' ? 1 : 0;
                }
                break;
        }
    }
}

}  // namespace kestrune
