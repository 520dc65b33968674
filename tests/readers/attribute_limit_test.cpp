// The attribute counter in front of expat and libxml2's HTML parser counts
// each tag's attributes where those parsers would, however the bytes are
// cut, and refuses a tag past the limit before the parser sees it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "error.hpp"
#include "readers/xml/attribute_limit.hpp"

namespace kestrune {
namespace {

using Markup = AttributeCounter::Markup;

// `count` attributes as `pattern` writes one, `%` standing for its number.
std::string attributes(std::size_t count, const std::string& pattern) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        std::string one = pattern;
        one.replace(one.find('%'), 1, std::to_string(i));
        out += one;
    }
    return out;
}

const std::size_t LIMIT = MAX_ELEMENT_ATTRIBUTES;

struct CountCase {
    const char* name;
    Markup markup;
    std::string bytes;
    bool refused;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class AttributeCounterTest : public ::testing::TestWithParam<CountCase> {};

// Fed whole, and fed a byte at a time: the same outcome.
TEST_P(AttributeCounterTest, RefusesOnlyATagPastTheLimit) {
    const CountCase& c = GetParam();
    for (const bool bytewise : {false, true}) {
        AttributeCounter counter(c.markup);
        bool refused = false;
        try {
            if (bytewise)
                for (char b : c.bytes) counter.feed({&b, 1});
            else
                counter.feed(c.bytes);
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), too_many_attributes_message());
            refused = true;
        }
        EXPECT_EQ(refused, c.refused) << (bytewise ? "byte by byte" : "whole");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AttributeCounterTest,
    ::testing::Values(
        CountCase{"xml_at_the_limit", Markup::xml, "<c" + attributes(LIMIT, " a%=\"1\"") + "/>",
                  false},
        CountCase{"xml_past_the_limit", Markup::xml,
                  "<c" + attributes(LIMIT + 1, " a%=\"1\"") + "/>", true},
        // Many tags of many attributes each: the count starts afresh per tag.
        CountCase{"xml_many_tags_at_the_limit", Markup::xml,
                  attributes(50, "<c" + attributes(LIMIT, " x%=\"1\"") + "/><r%/>"), false},
        // '>' inside a quoted value ends no tag.
        CountCase{"xml_gt_in_values", Markup::xml,
                  "<c" + attributes(LIMIT + 1, " a%=\">'\"") + "/>", true},
        CountCase{"xml_utf16_markup", Markup::xml,
                  [] {
                      std::string ascii = "<c" + attributes(LIMIT + 1, " a%='1'") + "/>";
                      std::string utf16;
                      for (char c : ascii) utf16 += std::string{c, '\0'};
                      return utf16;
                  }(),
                  true},
        // What holds no tags is not counted: comments, CDATA, declarations, text.
        CountCase{"xml_comment", Markup::xml, "<!-- <c" + attributes(LIMIT + 1, " a%=1") + "> -->",
                  false},
        CountCase{"xml_cdata", Markup::xml,
                  "<t><![CDATA[<c" + attributes(LIMIT + 1, " a%=1") + "]]></t>", false},
        CountCase{"xml_text", Markup::xml, "<t>" + attributes(LIMIT + 1, " a%=1 >") + "</t>",
                  false},
        CountCase{"xml_processing_instruction", Markup::xml,
                  "<?pi " + attributes(LIMIT + 1, " a%=\"1\"") + "?>", false},
        // HTML: unquoted values and names without a value count too.
        CountCase{"html_unquoted", Markup::html, "<td" + attributes(LIMIT + 1, " a%=1") + ">x</td>",
                  true},
        CountCase{"html_without_values", Markup::html,
                  "<td" + attributes(LIMIT + 1, " nowrap%") + ">x</td>", true},
        CountCase{"html_upper_case_at_the_limit", Markup::html,
                  "<TD" + attributes(LIMIT, " A%='1'") + ">x</TD>", false},
        CountCase{"html_script_body", Markup::html,
                  "<SCRIPT>if (a<b" + attributes(LIMIT + 1, " x%=1") + ") {}</script><p a=1>",
                  false},
        CountCase{"html_after_script", Markup::html,
                  "<script>x</script><td" + attributes(LIMIT + 1, " a%") + ">", true},
        CountCase{"html_style_body", Markup::html,
                  "<style>a<b" + attributes(LIMIT + 1, " c%=1") + "</style>", false},
        CountCase{"html_comment", Markup::html,
                  "<!-- <td" + attributes(LIMIT + 1, " a%=1") + "> --->", false},
        CountCase{"html_doctype", Markup::html, "<!DOCTYPE html><td a=1 b=2>", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrune
