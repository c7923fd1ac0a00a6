/*
 * Checks rendered tables, plain lines and JSON, message lines and field-list parsing by comparing
 * whole output strings. The fixture points the module's Io at string streams, so a case runs from
 * JSON text through Record and a format name to the expected bytes. Rendered records belong on
 * standard output; messages, including the one for an empty list, go to standard error.
 */
#include "output.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "facility/facility.h"

namespace {

using zelto::Record;
using Columns = std::optional<std::vector<std::string>>;

// Captures what the module writes on the two streams.
class Output : public ::testing::Test {
protected:
    void SetUp() override { capture(false); }
    // The installed Io points at streams owned by this fixture, so the earlier one must return
    // before they are destroyed.
    void TearDown() override { zelto::set_io(saved_); }

    // Empties both buffers as well as setting the terminal flags, so a test can call it again
    // midway and compare the new output alone.
    void capture(bool tty) {
        out_.str("");
        err_.str("");
        zelto::set_io(zelto::Io{&out_, &err_, &in_, tty, tty, 80});
    }
    std::string out() const { return out_.str(); }
    std::string err() const { return err_.str(); }

    static std::vector<Record> records(const char* json) {
        std::vector<Record> list;
        for (auto& r : Record::parse(json)) list.push_back(r);
        return list;
    }

private:
    // Read while the fixture is constructed, before SetUp swaps the Io; any later and it would
    // hold the fixture's own streams.
    zelto::Io saved_ = zelto::io();
    std::ostringstream out_, err_;
    std::istringstream in_;
};

// One call passes a column list and the other none, so a requested column must not bring out a
// header either.
TEST_F(Output, EmptyListSaysNoResultsOnStandardErrorInEveryFormat) {
    for (const char* format : {"table", "json", "plain", "xml"}) {
        capture(false);
        zelto::render({}, zelto::output_format_named(format), std::vector<std::string>{"id"});
        EXPECT_EQ(out(), "") << format;
        EXPECT_EQ(err(), "No results.\n") << format;
        capture(true);  // no colour even on a terminal
        zelto::render({}, zelto::output_format_named(format));
        EXPECT_EQ(err(), "No results.\n") << format;
    }
}

// Absent and empty column lists differ: for {"a": 1} the first prints A, - and 1, the second three
// empty lines for header, rule and row.
struct RenderCase {
    const char* name;
    const char* data;
    std::string format;
    Columns columns;
    std::string out;
};

// Trailing blanks count. With a longest name of 11 characters, the row for id 22 ends in x and ten
// blanks. A null prints None but an absent field prints nothing, so the plain row with just id 2
// still carries two tabs and keeps its column positions.
TEST_F(Output, Forms) {
    const RenderCase cases[] = {
        {"widths from the longest cell; every cell padded", R"([{"name": "A"}, {"name": "Bob"}])",
         "table", std::nullopt, "NAME\n----\nA   \nBob \n"},
        {"last column padded, two blanks between columns",
         R"([{"id": "1", "name": "Longer name"}, {"id": "22", "name": "x"}])", "table",
         std::nullopt, "ID  NAME       \n--  -----------\n1   Longer name\n22  x          \n"},
        {"widths count code points", R"([{"n": "Café"}, {"n": "日本"}])", "table", std::nullopt,
         "N   \n----\nCafé\n日本  \n"},
        {"non-ASCII header upper-cased", R"([{"clé": 1}])", "table", std::nullopt,
         "CLÉ\n---\n1  \n"},
        {"column list: absent and repeated fields",
         R"([{"id": "7", "status": "ACTIVE"}, {"id": "8"}])", "table",
         std::vector<std::string>{"id", "missing", "id", "status"},
         "ID  MISSING  ID  STATUS\n--  -------  --  ------\n7            7   ACTIVE\n8            "
         "8         \n"},
        {"columns of the first record only", R"([{"a": 1}, {"a": 2, "b": 3}, {"b": 4}])", "table",
         std::nullopt, "A\n-\n1\n2\n \n"},
        {"values of every kind", R"([{"b": true, "f": false, "n": null, "x": 1.0, "l": ["US"]}])",
         "table", std::nullopt,
         "B     F      N     X    L     \n----  -----  ----  ---  ------\nTrue  False  None  1.0  "
         "['US']\n"},
        {"empty record, table", R"([{}])", "table", std::nullopt, "\n\n\n"},
        {"empty record, plain", R"([{}])", "plain", std::nullopt, "\n"},
        {"empty record, json", R"([{}])", "json", std::nullopt, "[\n  {}\n]\n"},
        {"empty column list", R"([{"a": 1}])", "table", std::vector<std::string>{}, "\n\n\n"},
        {"plain joins by tabs, no header, no padding",
         R"([{"id": "1", "name": "A b", "s": null}, {"id": "2"}])", "plain", std::nullopt,
         "1\tA b\tNone\n2\t\t\n"},
        {"plain keeps tabs and line breaks of texts", R"([{"a": "x\ty", "b": "l1\nl2"}])", "plain",
         std::nullopt, "x\ty\tl1\nl2\n"},
        {"json ignores the column list and keeps order",
         R"([{"z": "1", "a": {"k": [true]}}, {"only": null}])", "json",
         std::vector<std::string>{"a"},
         "[\n  {\n    \"z\": \"1\",\n    \"a\": {\n      \"k\": [\n        true\n      ]\n    }\n"
         "  },\n  {\n    \"only\": null\n  }\n]\n"},
        {"format names are exact: Json", R"([{"a": 1}])", "Json", std::nullopt, "A\n-\n1\n"},
        {"format names are exact: TABLE", R"([{"a": 1}])", "TABLE", std::nullopt, "A\n-\n1\n"},
        {"format names are exact: PLAIN", R"([{"a": 1}])", "PLAIN", std::nullopt, "A\n-\n1\n"},
        {"unknown format gives the table", R"([{"a": 1}])", "xml", std::nullopt, "A\n-\n1\n"},
        {"a record that is no object has no fields", R"([{"a": 1}, 5])", "plain", std::nullopt,
         "1\n\n"},
    };
    for (const auto& c : cases) {
        capture(false);
        zelto::render(records(c.data), zelto::output_format_named(c.format), c.columns);
        EXPECT_EQ(out(), c.out) << c.name;
        // Falling back to the table for an unknown format name must be silent too.
        EXPECT_EQ(err(), "") << c.name;
    }
}

// A message with a line break gets its prefix once, and the colour runs across both lines, with
// the reset before the final newline. ANSI code 31 is red, 32 green.
TEST_F(Output, MessageLines) {
    const std::string missing =
        "No ad account configured.\nUse --ad-account-id or set the AD_ACCOUNT_ID environment "
        "variable.";
    zelto::echo_error(missing);
    zelto::echo_success("Created campaign 'X' (ID: 1)");
    EXPECT_EQ(out(), "");
    EXPECT_EQ(err(), "Error: " + missing + "\nCreated campaign 'X' (ID: 1)\n");

    capture(true);  // on a terminal each line is one coloured span
    zelto::echo_error(missing);
    zelto::echo_success("Deleted ad 'a' (1).");
    EXPECT_EQ(out(), "");
    EXPECT_EQ(err(), "\x1b[31mError: " + missing + "\x1b[0m\n\x1b[32mDeleted ad 'a' (1).\x1b[0m\n");
    EXPECT_TRUE(zelto::io().out_tty);
}

// When trimming and dropping leave nothing, the result is nullopt and not an empty list, which
// render would print as blank lines. Repeats survive, and so does the blank inside "a b".
TEST(ParseFields, SplitsTrimsAndDrops) {
    using List = std::vector<std::string>;
    const std::pair<std::optional<std::string>, std::optional<List>> cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {",", std::nullopt},
        {"   ", std::nullopt},
        {" ,\t, \n", std::nullopt},
        {" name , status ,,", List{"name", "status"}},
        {"id,id", List{"id", "id"}},
        {"a b", List{"a b"}},
        {"\u00a0name\u3000,\u2028status", List{"name", "status"}},  // Unicode white space
        {"\u200bname", List{"\u200bname"}},  // a format character is no white space
        {"name,\xff", List{"name", "\xff"}},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(zelto::parse_fields(input), expected) << input.value_or("<none>");
    }
}

}  // namespace
