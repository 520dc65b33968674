// The fast XML scanner reads what it accepts exactly as expat does, and
// gives up on everything it does not know.
#include <gtest/gtest.h>

#include <string>

#include "error.hpp"
#include "readers/xml/attribute_limit.hpp"
#include "xml_events.hpp"

namespace kestrune {
namespace {

// `<c a0="0" a1="1" ...>` with `count` attributes, the last named `last` when given.
std::string element_with_attributes(std::size_t count, std::string last = "") {
    std::string tag = "<c";
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = i + 1 == count && !last.empty() ? last : "a" + std::to_string(i);
        tag += " " + name + "=\"" + std::to_string(i) + "\"";
    }
    return tag + "/>";
}

// Longer than the scanner takes in at once, and of no length it could align to.
const std::string RUN = "abcdefghijklmnopqrstu";

struct ScanCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores only.
    const char* name;
    // A std::string, not a char pointer, so that a case can hold a zero byte. Such a case must
    // give its length, as nul_byte does with 10.
    std::string content;
    bool fast;  // whether the scanner reads it itself
};

class FastScannerTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(FastScannerTest, AgreesWithExpatOrGivesUp) {
    const ScanCase& c = GetParam();
    const testing::BothParses both = testing::parse_both_ways(c.content);
    // Fails in both directions: when the scanner accepts what it should leave alone, and when it
    // gives up on something it ought to read.
    EXPECT_EQ(both.fast_accepted, c.fast);
    // The logs are compared only for input the scanner took. Where it gives up, nothing is
    // asserted about expat's own verdict.
    if (both.fast_accepted) {
        EXPECT_TRUE(both.expat_accepted);
        EXPECT_EQ(both.fast_log, both.expat_log);
    }
}

const ScanCase CASES[] = {
    // Read by the scanner.
    {"sheet_rows",
     R"(<row r="1" spans="1:3" x14ac:dyDescent="0.25"><c r="A1" t="s"><v>0</v></c>)"
     R"(<c r="B1" s="2"><v>3.5</v></c><c r="C1" t="inlineStr"><is><t xml:space="preserve"> a </t></is></c></row>)",
     true},
    {"empty_elements_and_spaces", "<row r='2' ><c r = \"A2\"\n/><c/></row >\n\t", true},
    {"predefined_entities", R"(<t a="&lt;&amp;&gt;&quot;&apos;">x &amp; y &lt;z&gt; "q" 'a'</t>)",
     true},
    {"character_references", "<t v=\"&#10;&#x9;\">&#65;&#x42;&#x1F600;&#xe9; &#13;</t>", true},
    {"utf8_text", "<t>W\xc3\xa4rme \xe2\x9c\x93 \xf0\x9f\x98\x80</t>", true},
    {"utf8_values", "<c a=\"W\xc3\xa4rme\" b = '\xe2\x9c\x93 \xf0\x9f\x98\x80'/>", true},
    {"quotes_inside_values", R"(<c a="it's" b='say "hi"'/>)", true},
    {"references_in_several_values",
     R"(<c a="&lt;x&gt;" b="y" c='&#x1F600;&amp;' d="&#233;&#9;"><v x="&quot;"/></c>)", true},
    {"text_only", "plain text > and ] and ]]", true},
    {"empty", "", true},
    {"prefixed_names", R"(<x:row r="1"><x:c r="A1"><x:v>1</x:v></x:c></x:row>)", true},
    // Left to expat: well-formed, but not the scanner's.
    {"comment", "<row><!-- c --></row>", false},
    {"cdata", "<t><![CDATA[x]]></t>", false},
    {"processing_instruction", "<?pi x?><row/>", false},
    {"line_ends", "<row\r\n r=\"1\"\r>\r\n<t>a\r\nb\rc\r</t>&#13;\r</row>", true},
    {"carriage_return_in_value", "<c a=\"x\ry\"/>", false},
    {"line_break_in_value", "<c a=\"x\ny\"/>", false},
    {"tab_in_value", "<c a=\"x\ty\"/>", false},
    {"non_ascii_name", "<r\xc3\xa4/>", false},
    {"long_character_reference", "<t>&#x000000041;</t>", false},
    // Left to expat, which refuses them.
    {"undefined_entity", "<t>&nbsp;</t>", false},
    {"bare_ampersand", "<t>a & b</t>", false},
    {"reference_to_nul", "<t>&#0;</t>", false},
    {"reference_past_unicode", "<t>&#x110000;</t>", false},
    {"control_character", std::string("<t>a\x01</t>"), false},
    {"nul_byte", std::string("<t>a\0b</t>", 10), false},
    {"invalid_utf8", "<t>\xc3</t>", false},
    {"encoded_surrogate", "<t>\xed\xa0\x80</t>", false},
    {"noncharacter_fffe", "<t>\xef\xbf\xbe</t>", false},
    {"cdata_end_in_text", "<t>a]]>b</t>", false},
    {"mismatched_tags", "<a><b></a></b>", false},
    {"unclosed", "<row><c>", false},
    {"stray_end_tag", "</row>", false},
    {"duplicate_attribute", R"(<c r="A1" r="B1"/>)", false},
    // Past the first few, names are checked in a hash set: still every pair.
    {"many_attributes", element_with_attributes(MAX_ELEMENT_ATTRIBUTES), true},
    {"duplicate_among_many", element_with_attributes(200, "a3"), false},
    {"duplicate_among_many_late", element_with_attributes(200, "a150"), false},
    {"attributes_run_together", R"(<c r="A1"t="s"/>)", false},
    {"unquoted_value", "<c r=A1/>", false},
    {"lt_in_value", R"(<c r="<"/>)", false},
    {"no_name", "< row/>", false},
    {"cut_short", "<row r=\"1", false},
    // Long runs, where the scanner looks at many bytes at once: what stops
    // it must be found wherever it stands in the run.
    {"long_text_with_references_and_line_breaks",
     "<t>" + RUN + "&amp;" + RUN + "\t\n" + RUN + "&#x1F600;" + RUN + "</t>", true},
    {"long_text_utf8", "<t>" + RUN + "\xc3\xa4" + RUN + "\xe2\x9c\x93" + RUN + "</t>", true},
    {"long_text_carriage_return", "<t>" + RUN + "\r\n" + RUN + "</t>", true},
    {"long_value_with_quotes_and_references",
     "<c a=\"" + RUN + "'" + RUN + "&quot;" + RUN + "\xc3\xa4\" b='" + RUN + "\"'/>", true},
    {"long_text_control_character", "<t>" + RUN + RUN + "\x1f" + RUN + "</t>", false},
    {"long_text_nul", "<t>" + RUN + std::string(1, '\0') + RUN + "</t>", false},
    {"long_text_invalid_utf8", "<t>" + RUN + "\xc3" + RUN + "</t>", false},
    {"long_text_cdata_end", "<t>" + RUN + "]]>" + RUN + "</t>", false},
    {"long_value_with_tab", "<c a=\"" + RUN + "\t" + RUN + "\"/>", false},
    {"long_value_with_nul", "<c a=\"" + RUN + std::string(1, '\0') + RUN + "\"/>", false},
    {"long_value_with_lt", "<c a=\"" + RUN + "<" + RUN + "\"/>", false},
    {"long_value_unclosed", "<c a=\"" + RUN + RUN, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, FastScannerTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// More attributes on one element than any writer writes: refused by the
// scanner and by expat alike, in our words, however the rest reads.
TEST(FastScanner, RefusesAnElementWithMoreAttributesThanAnyWriterWrites) {
    const std::string flood = "<row>" + element_with_attributes(MAX_ELEMENT_ATTRIBUTES + 1);
    testing::EventLog fast;
    try {
        scan_plain_xml(flood, "f", fast);
        ADD_FAILURE() << "the scanner read the flood";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), too_many_attributes_message());
    }
    testing::EventLog full;
    ExpatParser parser(full, "UTF-8");
    try {
        parser.feed("<f>" + flood + "</row></f>", true);
        ADD_FAILURE() << "expat read the flood";
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), too_many_attributes_message());
    }
}

// A handler's refusal passes through the scanner as through expat.
TEST(FastScanner, PassesTheHandlersException) {
    struct Refusing : testing::EventLog {
        void on_start(std::string_view name, XmlAttributes) override {
            // Lets the outer row pass and throws at the nested c, so the exception leaves the
            // scanner while an element is still open.
            if (name == "c") throw std::runtime_error("refused");
        }
    } handler;
    // Fails if the scanner swallows the exception and merely reports that it gave up.
    EXPECT_THROW(scan_plain_xml("<row><c/></row>", "f", handler), std::runtime_error);
}

}  // namespace
}  // namespace kestrune
