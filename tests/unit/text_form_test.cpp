/*
 * Pins down how JSON values turn into text: bare table cells, quoted text nested in lists and
 * maps, indented JSON, and text with its control characters made visible. Numbers have one layout
 * shared by cells and JSON, apart from the non-finite ones. The forms differ mainly in quoting,
 * escaping and the treatment of bytes that are not valid UTF-8, so a change to one should be
 * checked against the others.
 */
#include "text_form.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "json_value/whole_number.h"

namespace tf = zelto::text_form;
using Json = nlohmann::ordered_json;

namespace {

struct NumberCase {
    double value;
    const char* text;
};

// Plain digits are used from 0.0001 up to just below 1e16, with .0 added to whole values; outside
// that range the exponent has a sign and at least two digits, so 0.00001 gives 1e-05. The digits
// are the fewest that read back to the same double, which is why 0.1 + 0.2 needs seventeen.
// Negative zero keeps its sign.
TEST(NumberForm, ShortestDigitsLaidOutByExponent) {
    const double inf = std::numeric_limits<double>::infinity();
    const NumberCase cases[] = {
        {1e16, "1e+16"},
        {1e15, "1000000000000000.0"},
        {9999999999999998.0, "9999999999999998.0"},
        {1.2345678901234568e16, "1.2345678901234568e+16"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {0.00001, "1e-05"},
        {1.5e-05, "1.5e-05"},
        {0.5, "0.5"},
        {100.0, "100.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-1.5, "-1.5"},
        {123456789.125, "123456789.125"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e100, "1e+100"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {-2.5e-7, "-2.5e-07"},
        {inf, "inf"},
        {-inf, "-inf"},
        {std::nan(""), "nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(tf::number_form(c.value), c.text) << c.text;
}

struct TextCase {
    Json value;
    std::string text;
};

// A string that is the whole cell stays bare, while one inside a list or map is quoted: US against
// ['US']. Map keys keep their insertion order. The limits of 64-bit integers must come out digit
// for digit, which a detour through double would spoil. Some literals are split after a hex escape
// because a following b would be read as another hex digit.
TEST(CellText, EveryValueKind) {
    const TextCase cases[] = {
        {"plain text", "plain text"},
        {"tab\there\nnewline", "tab\there\nnewline"},  // unchanged, no quotes
        {"", ""},
        {"Café ☕", "Café ☕"},
        {-42, "-42"},
        {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {2.0, "2.0"},
        {1e16, "1e+16"},
        {true, "True"},
        {false, "False"},
        {nullptr, "None"},
        {Json::array(), "[]"},
        {Json::object(), "{}"},
        {Json::array({"US", "CA"}), "['US', 'CA']"},
        {Json::parse(R"({"countries": ["US", "CA"], "age_min": 18})"),
         "{'countries': ['US', 'CA'], 'age_min': 18}"},
        {Json::parse(R"([1, 2.5, true, null, [], {}, {"a": [{"b": false}]}])"),
         "[1, 2.5, True, None, [], {}, {'a': [{'b': False}]}]"},
        // Bad bytes become U+FFFD one by one, whatever else the text holds.
        {std::string("a\xff"
                     "b\xe2\x82"),
         "a\uFFFDb\uFFFD\uFFFD"},
        {std::string("\xed\xa0\x80"), "\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
        {std::string("\xc0\xaf"), "\uFFFD\uFFFD"},            // overlong slash
        // Integers beyond 64 bits as the platform wrote them.
        {json_value::whole_number("18446744073709551616"), "18446744073709551616"},
        {Json::array({json_value::whole_number("-18446744073709551617"), 1}),
         "[-18446744073709551617, 1]"},
    };
    for (const auto& c : cases) EXPECT_EQ(tf::cell_text(c.value), c.text) << c.value.dump();
}

struct QuoteCase {
    std::string input;
    std::string nested;
};

TEST(NestedText, QuotingAndEscapes) {
    const QuoteCase cases[] = {
        {"US", "'US'"},
        {"", "''"},
        {"it's", "\"it's\""},
        {"say \"hi\"", "'say \"hi\"'"},
        {"it's \"both\"", "'it\\'s \"both\"'"},
        {"back\\slash", "'back\\\\slash'"},
        {"t\tn\nr\r", "'t\\tn\\nr\\r'"},
        {std::string("nul\0x", 5), "'nul\\x00x'"},
        {"\x1b[0m", "'\\x1b[0m'"},
        {"del\x7f", "'del\\x7f'"},
        {"a b", "'a b'"},                           // the ordinary blank stays
        {"\u00a0", "'\\xa0'"},                      // no-break space (Zs)
        {"\xc2\x85", "'\\x85'"},                    // C1 control
        {"zero\u200bwidth", "'zero\\u200bwidth'"},  // format character
        {"\u2028\u2029", "'\\u2028\\u2029'"},       // line and paragraph separators
        {"\u3000", "'\\u3000'"},                    // ideographic space
        {"\ue000", "'\\ue000'"},                    // private use
        {"\U0010fffd", "'\\U0010fffd'"},            // private use above U+FFFF
        {"\u0378", "'\\u0378'"},                    // unassigned
        {"\U000e0001", "'\\U000e0001'"},            // format character above U+FFFF
        {"Café", "'Café'"},
        {"日本", "'日本'"},
        {"😀", "'😀'"},
        {"a\xff"
         "b",
         "'a\\xffb'"},  // a bad byte shows as its value
        {"\xe2\x82", "'\\xe2\\x82'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tf::nested_text(Json(c.input)), c.nested) << c.input;
        // Inside a list the same form appears; keys of maps too.
        EXPECT_EQ(tf::cell_text(Json::array({c.input})), "[" + c.nested + "]") << c.input;
        Json map = Json::object();
        map[c.input] = 1;
        EXPECT_EQ(tf::cell_text(map), "{" + c.nested + ": 1}") << c.input;
    }
}

TEST(JsonForm, Layout) {
    const TextCase cases[] = {
        {Json::array(), "[]"},
        {Json::object(), "{}"},
        {Json::array({Json::object()}), "[\n  {}\n]"},
        {Json::parse(R"({"id": "1", "name": "Café"})"),
         "{\n  \"id\": \"1\",\n  \"name\": \"Caf\\u00e9\"\n}"},
        {Json::parse(R"({"z": 1, "a": {"list": [1, [], {}], "m": {}}, "b": []})"),
         "{\n"
         "  \"z\": 1,\n"
         "  \"a\": {\n"
         "    \"list\": [\n"
         "      1,\n"
         "      [],\n"
         "      {}\n"
         "    ],\n"
         "    \"m\": {}\n"
         "  },\n"
         "  \"b\": []\n"
         "}"},
        {Json::parse(R"([true, false, null, -7, 18446744073709551615, 0.5, 1e16, 100.0])"),
         "[\n  true,\n  false,\n  null,\n  -7,\n  18446744073709551615,\n  0.5,\n  1e+16,\n  "
         "100.0\n]"},
        {Json::array({std::nan(""), std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity(), -0.0}),
         "[\n  NaN,\n  Infinity,\n  -Infinity,\n  -0.0\n]"},
        {Json("q\" b\\ s/ \b\f\n\r\t"), "\"q\\\" b\\\\ s/ \\b\\f\\n\\r\\t\""},
        {Json(std::string("\x01\x1f\x7f", 3)), "\"\\u0001\\u001f\\u007f\""},
        {Json("é€😀"), "\"\\u00e9\\u20ac\\ud83d\\ude00\""},
        {Json("\U0010ffff"), "\"\\udbff\\udfff\""},
        {Json("ok\xff"), "\"ok\\ufffd\""},
        {Json::parse(R"({"clé": "v"})"), "{\n  \"cl\\u00e9\": \"v\"\n}"},
        {Json::array({json_value::whole_number("18446744073709551616")}),
         "[\n  18446744073709551616\n]"},
    };
    for (const auto& c : cases) EXPECT_EQ(tf::json_form(c.value), c.text) << c.value.dump();
}

// Records are laid out like elements of a JSON array, with no newline after the closing bracket.
TEST(JsonForm, ListOfRecords) {
    EXPECT_EQ(tf::json_array_form({}), "[]");
    EXPECT_EQ(tf::json_array_form(
                  {Json::parse(R"({"id": "1", "tags": ["a"]})"), Json::parse(R"({"id": "2"})")}),
              "[\n  {\n    \"id\": \"1\",\n    \"tags\": [\n      \"a\"\n    ]\n  },\n"
              "  {\n    \"id\": \"2\"\n  }\n]");
}

// One call frame per level would mean 200000 frames. Lists holding a single list need no
// separators, so the text is exactly two characters per level, and the four around the middle are
// the last two openings and first two closings.
TEST(TextForms, DeepNestingDoesNotExhaustTheStack) {
    const std::size_t depth = 200000;
    Json deep = Json::parse(std::string(depth, '[') + std::string(depth, ']'));
    std::string nested = tf::cell_text(deep);
    EXPECT_EQ(nested.size(), 2 * depth);
    EXPECT_EQ(nested.substr(depth - 2, 4), "[[]]");
}

// Each bad byte counts as one, so a, ff, e2, 82 makes four. Upper-casing can lengthen a text:
// straße has six code points, STRASSE seven.
TEST(TextForms, CodePointsAndUpperCase) {
    const std::pair<std::string, std::size_t> lengths[] = {
        {"", 0}, {"name", 4}, {"Café", 4}, {"日本語", 3}, {"😀x", 2}, {"a\xff\xe2\x82", 4},
    };
    for (const auto& [text, n] : lengths) EXPECT_EQ(tf::code_points(text), n) << text;

    const std::pair<std::string, std::string> upper[] = {
        {"name", "NAME"},   {"daily_budget", "DAILY_BUDGET"},
        {"café", "CAFÉ"},   {"straße", "STRASSE"},
        {"ωμέγα", "ΩΜΈΓΑ"},
    };
    for (const auto& [text, up] : upper) EXPECT_EQ(tf::upper_text(text), up) << text;
}

// Kept names the characters left as they are; a return is still escaped under LinesAndTabs. Byte
// 82 inside the euro sign stays although it lies in the C1 range, so valid sequences must be
// decoded before testing, while a lone 9b is escaped and a lone ff passes through.
TEST(TextForm, ControlCharactersBecomeVisible) {
    struct Case {
        std::string text;
        tf::Kept kept;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"plain text", tf::Kept::Nothing, "plain text"},
        {"a\x1b[2Jb", tf::Kept::Nothing, "a\\x1b[2Jb"},
        {"bell\x07 nul", tf::Kept::Nothing, "bell\\x07 nul"},
        {std::string("nul\0x", 5), tf::Kept::Nothing, "nul\\x00x"},
        {"del\x7f", tf::Kept::Nothing, "del\\x7f"},
        {"t\tn\nr\r", tf::Kept::Nothing, "t\\tn\\nr\\r"},
        {"t\tn\nr\r", tf::Kept::LinesAndTabs, "t\tn\nr\\r"},
        {"t\tn\nr\r\x1b", tf::Kept::LinesTabsAndReturns, "t\tn\nr\r\\x1b"},
        {"csi \xc2\x9b"
         "31m",
         tf::Kept::Nothing, "csi \\x9b31m"},  // C1 control U+009B
        {"nel \xc2\x85", tf::Kept::LinesAndTabs, "nel \\x85"},
        {"lone \x9b byte", tf::Kept::Nothing, "lone \\x9b byte"},
        {"kept \xc3\xa9 \xe2\x82\xac \xff", tf::Kept::Nothing, "kept \xc3\xa9 \xe2\x82\xac \xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tf::visible_controls(c.text, c.kept), c.shown);
    }
}

}  // namespace
