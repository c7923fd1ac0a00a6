// `zelto ads study list` against the fake Velquor server.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/helpers.h"

namespace {

using e2e::Args;
using e2e::concat;
using e2e::Env;
using e2e::Result;
using e2e::with_account;
using fake_velquor::Json;
using fake_velquor::Pairs;

// Starts at `ads`, so tests put global options such as `--output` before it and the command's own
// options after it.
const Args LIST = {"ads", "study", "list"};
// Serves both as the expected `fields` parameter and as the column order of the plain output, so a
// change here also changes the rows expected in DefaultFieldsAreTheColumns.
const std::string DEFAULT_FIELDS = "id,name,type,start_time,end_time";
// Pasted into the expected error texts below, so the order of the names and the commas without
// blanks matter, not just which names are present.
const std::string STUDY_TYPES =
    "BACKEND_AB_TESTING,CONTINUOUS_LIFT_CONFIG,GEO_LIFT,LIFT,SPLIT_TEST,SPLIT_TEST_V2";
// Unlike the study types this list is not alphabetical; the error text must give the names in
// exactly this order.
const std::string OBJECTIVE_TYPES =
    "SALES,NONSALES,MAE,TELCO,FTL,MAI,PARTNER,BRANDLIFT,BRAND,MPC_CONVERSION,CONVERSIONS";

// Fixture for all the suites here: account act_1 with three linked studies. Tests that need more
// studies or another account add them to the running server themselves.
class Study : public e2e::E2E {
protected:
    void SetUp() override {
        // Has to come first: nothing in this class assigns `server`, and the seeding below
        // dereferences it.
        E2E::SetUp();
        // The differences between the records matter. Only 901 has times, so 902 and 903 show how
        // missing fields print, and its cooldown time is outside the default fields, so it must
        // not turn up in default output. The edge list fixes the order in which the studies are
        // expected back.
        server->seed(Json::parse(R"({
            "objects": {
                "act_1": {"id": "act_1"},
                "901": {"id": "901", "name": "Q3 lift", "type": "LIFT",
                        "start_time": "2025-07-01T00:00:00+0000", "end_time": "2025-09-30T00:00:00+0000",
                        "cooldown_start_time": "2025-10-01T00:00:00+0000"},
                "902": {"id": "902", "name": "Split A/B", "type": "SPLIT_TEST"},
                "903": {"id": "903", "name": "Geo", "type": "GEO_LIFT"}
            },
            "edges": {"act_1/impacting_ad_studies": ["901", "902", "903"]}
        })"));
    }

    // Runs `study list` with `args` and returns the parameters of its one
    // request.
    Pairs one_query(const Args& args, const Env& env = with_account()) {
        // The checks in this helper are EXPECT, not ASSERT, because gtest allows ASSERT only in
        // functions returning void. A failed run therefore continues to the lines below.
        Result r = zelto(concat(LIST, args), env);
        EXPECT_EQ(r.status, 0) << r.err;
        auto log = requests();
        // Counts everything in the server's log, so a test calling this twice must clear the log
        // in between. The limit must also let the three seeded studies fit on one page, or
        // following pages would add requests.
        EXPECT_EQ(log.size(), 1u);
        // Guards the log[0] accesses after a run that sent nothing; the empty list returned then
        // fails the caller's comparison as well.
        if (log.empty()) return {};
        EXPECT_EQ(log[0].method, "GET");
        EXPECT_EQ(log[0].path, "/act_1/impacting_ad_studies");
        return log[0].query;
    }
};

// ---------------------------------------------------------------------------
// The filters and their order

struct FilterCase {
    // Identifies the case in failure messages, through PrintTo.
    const char* label;
    Args args;    // after `study list`
    Pairs query;  // every parameter after "fields", in order
};
// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failure would show the parameter as raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.label; }

// Inherits the seeded server and one_query from Study and adds the table row, so each row runs
// against a freshly set up fixture.
class StudyFilters : public Study, public ::testing::WithParamInterface<FilterCase> {};

// Compares the whole parameter list, so a filter that is missing, extra or out of place fails, as
// does one sent with an empty value.
TEST_P(StudyFilters, SendsTheFiltersInTheirOrder) {
    const auto& c = GetParam();
    // `fields` is expected first in every row, which is why the table leaves it out.
    Pairs expected = {{"fields", DEFAULT_FIELDS}};
    expected.insert(expected.end(), c.query.begin(), c.query.end());
    EXPECT_EQ(one_query(c.args), expected);
}

// Type and objective lists are split at commas, trimmed and upper-cased; empty pieces vanish but
// repeats stay, so " LIFT , lift,," becomes ["LIFT","LIFT"]. A list with nothing left is not sent
// at all. The name query is passed on untouched, blanks included, unless it is empty. A limit or
// time of 0 is a real value and must be sent. The last row gives the flags in reverse to show that
// the request order does not follow the command line.
INSTANTIATE_TEST_SUITE_P(
    Cases, StudyFilters,
    ::testing::Values(
        FilterCase{"Defaults", {}, {{"limit", "25"}}},
        FilterCase{"LimitZero", {"-l", "0"}, {{"limit", "0"}}},
        FilterCase{"TypesUpperCased",
                   {"--study-types", "lift,Geo_Lift"},
                   {{"limit", "25"}, {"study_types", R"(["LIFT","GEO_LIFT"])"}}},
        FilterCase{"TypesTrimmedRepeatsKept",
                   {"--study-types", " LIFT , lift,,"},
                   {{"limit", "25"}, {"study_types", R"(["LIFT","LIFT"])"}}},
        FilterCase{"EmptyTypesNotSent", {"--study-types", ""}, {{"limit", "25"}}},
        FilterCase{"LoneCommaTypesNotSent", {"--study-types", " , "}, {{"limit", "25"}}},
        FilterCase{
            "Status", {"--study-status", "ACTIVE"}, {{"limit", "25"}, {"study_status", "ACTIVE"}}},
        FilterCase{"NameQueryUntrimmed",
                   {"--name-query", " Q3 "},
                   {{"limit", "25"}, {"study_name_query_string", " Q3 "}}},
        FilterCase{"EmptyNameQueryNotSent", {"--name-query", ""}, {{"limit", "25"}}},
        FilterCase{"ObjectivesUpperCased",
                   {"--objective-types", "brandlift,Conversions"},
                   {{"limit", "25"}, {"objective_types", R"(["BRANDLIFT","CONVERSIONS"])"}}},
        FilterCase{"EpochIsSentAsZero",
                   {"--min-cooldown-start-time", "1970-01-01"},
                   {{"limit", "25"}, {"min_cooldown_start_time", "0"}}},
        FilterCase{"OrderFixedWhateverTheCommandLine",
                   {"--max-observation-end-time", "2025-01-15", "--min-cooldown-start-time",
                    "2025-01-15T12:00:00", "--max-creation-time", "2025-01-15 12:00:01",
                    "--objective-types", "sales", "--name-query", "Q3", "--study-status", "ON",
                    "--study-types", "split_test_v2", "--limit", "3"},
                   {{"limit", "3"},
                    {"study_types", R"(["SPLIT_TEST_V2"])"},
                    {"study_status", "ON"},
                    {"study_name_query_string", "Q3"},
                    {"objective_types", R"(["SALES"])"},
                    {"max_creation_time", "1736942401"},
                    {"min_cooldown_start_time", "1736942400"},
                    {"max_observation_end_time", "1736899200"}}}),
    e2e::by_label);

// ---------------------------------------------------------------------------
// Time bounds: UTC whatever the machine's zone, sent as Unix seconds

struct TimeCase {
    // Names the case in failure messages, as in FilterCase.
    const char* label;
    // Passed to `--max-creation-time` exactly as written.
    std::string value;
    // Text rather than a number, because it is compared with the query parameter as sent.
    std::string seconds;
};
// Same purpose as the overload for FilterCase: a readable label in place of a byte dump.
void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.label; }

// Each row is run under several time zones by the one test of this suite.
class StudyTimes : public Study, public ::testing::WithParamInterface<TimeCase> {};

// A conversion that used local time would pass under UTC0 but not under the others: fourteen hours
// east, 2025-01-15 would give 1736899200 - 50400 = 1736848800.
TEST_P(StudyTimes, AreUnixSecondsOfTheUtcInstant) {
    const auto& c = GetParam();
    // POSIX zone texts need no zone database: fourteen hours east, eleven west.
    for (const char* zone : {"<+14>-14", "<-11>11", "UTC0"}) {
        // Built anew for each zone, so that only TZ differs between the runs. The sign in a POSIX
        // zone text is reversed: it is what must be added to local time to reach UTC, hence -14
        // for a zone ahead of UTC.
        Env env = with_account();
        env.vars["TZ"] = zone;
        // one_query expects exactly one logged request, so the entry of the previous zone has to
        // go.
        server->clear_log();
        // The zone is appended to the failure message because all three runs share one test case.
        EXPECT_EQ(
            one_query({"--max-creation-time", c.value}, env),
            (Pairs{{"fields", DEFAULT_FIELDS}, {"limit", "25"}, {"max_creation_time", c.seconds}}))
            << zone;
    }
}

// Month, day and time fields may have one digit: 2025-1-5T7:8:9 is 1736035200 for midnight plus
// 25689 seconds, 1736060889. Times before 1970 are negative, and -1 must count as a valid second
// although C's mktime uses that value to report failure. The century rows check the Gregorian
// rule: 1600 and 2000 have a 29 February, 1900 does not. The last two rows are the first and last
// years that four digits can express.
INSTANTIATE_TEST_SUITE_P(
    Cases, StudyTimes,
    ::testing::Values(TimeCase{"Date", "2025-01-15", "1736899200"},
                      TimeCase{"DateAndTimeWithT", "2025-01-15T12:00:00", "1736942400"},
                      TimeCase{"DateAndTimeWithBlank", "2025-01-15 12:00:00", "1736942400"},
                      TimeCase{"OneDigitFields", "2025-1-5T7:8:9", "1736060889"},
                      TimeCase{"Epoch", "1970-01-01T00:00:00", "0"},
                      TimeCase{"LastSecondBefore1970", "1969-12-31 23:59:59", "-1"},
                      TimeCase{"LeapDay", "2024-02-29", "1709164800"},
                      TimeCase{"LeapDayOfACentury", "2000-02-29T23:59:59", "951868799"},
                      TimeCase{"LeapDayOf1600", "1600-02-29", "-11670998400"},
                      TimeCase{"CenturyWithoutLeapDay", "1900-03-01", "-2203891200"},
                      TimeCase{"EndOfAMonth", "2023-04-30 23:59:59", "1682899199"},
                      TimeCase{"EndOfAYear", "2023-12-31T23:59:59", "1704067199"},
                      TimeCase{"FirstYear", "0001-01-01", "-62135596800"},
                      TimeCase{"LastYear", "9999-12-31 23:59:59", "253402300799"}),
    e2e::by_label);

// Covers the one bound that the other tests send only in the combined ordering row; it also shows
// that a negative time gets through under this key.
TEST_F(Study, EachTimeBoundHasItsOwnKey) {
    EXPECT_EQ(
        one_query({"--max-observation-end-time", "1969-12-31T23:59:59"}),
        (Pairs{{"fields", DEFAULT_FIELDS}, {"limit", "25"}, {"max_observation_end_time", "-1"}}));
}

// Values that are no date-time of the three forms are usage errors.
class StudyBadTimes : public Study, public ::testing::WithParamInterface<std::string> {};

// Each value is refused while the arguments are parsed, although the account is valid, so the bad
// time alone causes the status.
TEST_P(StudyBadTimes, AreRefusedBeforeAnyRequest) {
    Result r = zelto(concat(LIST, {"--max-creation-time", GetParam()}), with_account());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Searched for rather than compared whole, so other text may surround the message. The value
    // has to be echoed as typed, including leading and trailing blanks.
    EXPECT_NE(r.err.find("Error: Invalid value for '--max-creation-time': '" + GetParam() +
                         "' does not match the formats '%Y-%m-%d', '%Y-%m-%dT%H:%M:%S', "
                         "'%Y-%m-%d %H:%M:%S'."),
              std::string::npos)
        << r.err;
    // An empty log proves that the value was judged locally and not by the server.
    EXPECT_TRUE(requests().empty());
}

// The values cover impossible dates, such as 29 February in 2023 and 1900, out-of-range clock
// fields, zone suffixes, fractions, missing seconds, stray blanks and wrong digit counts. The year
// needs exactly four digits, so 25-01-15 and 02025-01-15 both fail. No name generator is given, so
// gtest numbers the cases by position; hyphens and blanks could not appear in test names anyway.
INSTANTIATE_TEST_SUITE_P(
    Values, StudyBadTimes,
    ::testing::Values("2023-02-29", "1900-02-29", "2025-04-31", "2025-13-01", "2025-00-10",
                      "2025-01-00", "2025-01-15T24:00:00", "2025-01-15T12:60:00",
                      "2025-01-15T12:00:60", "2025-01-15T12:00:00Z", "2025-01-15T12:00",
                      "2025-01-15T12:00:00.5", "2025-01-15 extra", "2025-01-15T12:00:00+00:00",
                      "25-01-15", "02025-01-15", "2025-001-15", "2025- 1-15", "2025-01-1512:00:00",
                      "2025-01-15  12:00:00", " 2025-01-15", "2025-01-15 ", "yesterday", ""));

// ---------------------------------------------------------------------------
// Checks of the command, in order, before any request

using e2e::CheckCase;

// Takes its rows from the shared CheckCase type, so this suite needs no struct or PrintTo of its
// own.
class StudyChecks : public Study, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(StudyChecks, StopWithStatusTwoAndNoRequest) { e2e::expect_check_stops(*server, GetParam()); }

// Rows with two mistakes fix the order of the checks: a missing account is reported before bad
// types, and bad types before bad objectives even when the objectives come first on the command
// line. An empty `--ad-account-id` overrides the configured act_1 and counts as no account. Only
// the invalid names are listed, trimmed but in their original case and with repeats, so
// "lift,foo,bar" reports foo,bar. Statuses, unlike types, are not upper-cased: `active` is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, StudyChecks,
    ::testing::Values(
        CheckCase{"NoAccount", {"study", "list"}, std::nullopt, e2e::NO_AD_ACCOUNT},
        CheckCase{
            "EmptyAccount", {"--ad-account-id", "", "study", "list"}, "act_1", e2e::NO_AD_ACCOUNT},
        CheckCase{"NoAccountBeforeBadTypes",
                  {"study", "list", "--study-types", "foo"},
                  std::nullopt,
                  e2e::NO_AD_ACCOUNT},
        CheckCase{"BadTypes",
                  {"study", "list", "--study-types", "lift,foo,bar"},
                  "act_1",
                  "Error: Invalid --study-types value(s): foo,bar. Valid: " + STUDY_TYPES + ".\n"},
        CheckCase{
            "BadTypesKeepTheirFormAndRepeats",
            {"study", "list", "--study-types", " Foo ,x,Foo"},
            "act_1",
            "Error: Invalid --study-types value(s): Foo,x,Foo. Valid: " + STUDY_TYPES + ".\n"},
        CheckCase{
            "BadObjective",
            {"study", "list", "--objective-types", "x"},
            "act_1",
            "Error: Invalid --objective-types value(s): x. Valid: " + OBJECTIVE_TYPES + ".\n"},
        CheckCase{"TypesCheckedBeforeObjectives",
                  {"study", "list", "--objective-types", "x", "--study-types", "y"},
                  "act_1",
                  "Error: Invalid --study-types value(s): y. Valid: " + STUDY_TYPES + ".\n"},
        CheckCase{
            "StatusIsCaseSensitive", {"study", "list", "--study-status", "active"}, "act_1", ""},
        CheckCase{"LimitNotInteger", {"study", "list", "--limit", "many"}, "act_1", ""},
        CheckCase{"PositionalArgument", {"study", "list", "901"}, "act_1", ""}),
    e2e::by_label);

// ---------------------------------------------------------------------------
// Fields and columns, pages, empty lists and refusals

TEST_F(Study, DefaultFieldsAreTheColumns) {
    // `--output` is a global option, hence its place before the command.
    Result r = zelto(concat({"--output", "plain"}, LIST), with_account());
    EXPECT_EQ(r.status, 0) << r.err;
    // Fields that a record lacks still take up their column, so 902 and 903 end in two tabs with
    // nothing after them.
    EXPECT_EQ(r.out,
              "901\tQ3 lift\tLIFT\t2025-07-01T00:00:00+0000\t2025-09-30T00:00:00+0000\n"
              "902\tSplit A/B\tSPLIT_TEST\t\t\n"
              "903\tGeo\tGEO_LIFT\t\t\n");
    // An explicitly empty `--fields` falls back to the defaults, unlike the list of blanks in
    // FieldsOfBlanksGiveNoColumns.
    r = zelto(concat(LIST, {"--fields", ""}), with_account());
    // The header line must begin with ID; checking just its start leaves the column widths of the
    // table free.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')).find("ID"), 0u) << r.out;
    EXPECT_NE(r.out.find("START_TIME"), std::string::npos);
    // Looks at the last request, since the log also holds the one from the plain run above.
    EXPECT_EQ(requests().back().param("fields"), DEFAULT_FIELDS);
}

// Field names are trimmed and the empty piece after the last comma is dropped. The columns follow
// the order given, so the name comes before the id here.
TEST_F(Study, GivenFieldsAreReadAndShown) {
    Result r = zelto(concat({"--output", "plain"}, concat(LIST, {"--fields", " name , id ,"})),
                     with_account());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Q3 lift\t901\nSplit A/B\t902\nGeo\t903\n");
    EXPECT_EQ(requests().back().param("fields"), "name,id");
}

// " , " is not empty, so the defaults do not apply, yet no name is left after trimming. The
// command still succeeds and prints one blank line for each of the three studies.
TEST_F(Study, FieldsOfBlanksGiveNoColumns) {
    Result r =
        zelto(concat({"--output", "plain"}, concat(LIST, {"--fields", " , "})), with_account());
    EXPECT_EQ(r.status, 0) << r.err;
    // An empty column list, not the keys of the first record.
    EXPECT_EQ(r.out, "\n\n\n");
    // std::nullopt means the parameter was absent, which differs from one sent with an empty
    // value.
    EXPECT_EQ(requests().back().param("fields"), std::nullopt);
}

// Asking for `name` alone narrows the columns but must not strip other keys from the JSON output.
TEST_F(Study, EveryReturnedFieldStaysInTheRecord) {
    Result r =
        zelto(concat({"--output", "json"}, concat(LIST, {"--fields", "name"})), with_account());
    EXPECT_EQ(r.status, 0) << r.err;
    Json out = Json::parse(r.out);
    // ASSERT, because out[0] below needs a record to exist.
    ASSERT_EQ(out.size(), 3u);
    // The server adds the id to every object it returns.
    EXPECT_EQ(out[0], Json::parse(R"({"name": "Q3 lift", "id": "901"})"));
}

TEST_F(Study, EveryPageIsRead) {
    // Adds five studies to the seeded three; with a limit of 3 the eight come in pages of 3, 3 and
    // 2.
    for (int i = 904; i <= 908; ++i) {
        server->put_object(std::to_string(i), {{"id", std::to_string(i)}, {"name", "S"}});
        // Storing the object is not enough: the listing reads the account's edge, so each study
        // must be linked too.
        server->link("act_1", "impacting_ad_studies", std::to_string(i));
    }
    Result r = zelto(concat({"--output", "plain"}, concat(LIST, {"--fields", "id", "-l", "3"})),
                     with_account());
    EXPECT_EQ(r.status, 0) << r.err;
    // All eight ids appear although the limit is 3: the limit sets the page size and does not cap
    // the total.
    EXPECT_EQ(r.out, "901\n902\n903\n904\n905\n906\n907\n908\n");
    auto log = requests();
    // Stops the test before log[2] is read if fewer pages were requested.
    ASSERT_EQ(log.size(), 3u);
    // The first request carries no cursor; each later one passes on the position reached so far,
    // c3 after three records and c6 after six.
    EXPECT_EQ(log[0].param("after"), std::nullopt);
    EXPECT_EQ(log[1].param("after"), "c3");
    EXPECT_EQ(log[2].param("after"), "c6");
    for (const auto& request : log) EXPECT_EQ(request.param("limit"), "3");
}

TEST_F(Study, NoStudiesPrintsNoResults) {
    // Exists but has no edge, so the listing is empty rather than refused.
    server->put_object("act_2", {{"id", "act_2"}});
    // The format makes no difference: even JSON prints nothing to standard output, not an empty
    // array. The message goes to standard error and the status stays 0.
    for (const char* format : {"table", "json", "plain"}) {
        Result r = zelto(concat({"--output", format}, LIST), with_account("act_2"));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "No results.\n");
    }
}

TEST_F(Study, RefusalsGiveTheShortErrorLine) {
    // On the first page, and on a later page after records were read.
    server->add_fault(e2e::refuse("GET", "/act_1/impacting_ad_studies", 1));
    // The limit is left at its default here, so the refusal meets the very first page.
    Result r = zelto(LIST, with_account());
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, e2e::REFUSAL_LINE);
    EXPECT_EQ(r.out, "");

    server->add_fault(e2e::refuse("GET", "/act_1/impacting_ad_studies", 3));
    // A limit of 1 spreads the three studies over several pages, so the refusal arrives after
    // records have been read.
    r = zelto(concat(LIST, {"-l", "1"}), with_account());
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, e2e::REFUSAL_LINE);
    // Records from the earlier pages must not be printed: output appears only when the whole list
    // was read.
    EXPECT_EQ(r.out, "");
}

TEST_F(Study, AccountIdSentUnchanged) {
    // An id without the `act_` prefix, which the command must not add to the path.
    server->put_object("777", {{"id", "777"}});
    Result r = zelto(LIST, with_account("777"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(requests().back().path, "/777/impacting_ad_studies");
}

// ---------------------------------------------------------------------------
// Help pages

TEST_F(Study, HelpPages) {
    // Asks for help without an account, so the page must not depend on one being configured.
    Result group = zelto({"ads", "study", "--help"});
    e2e::expect_help(group, {{"ads", "study", "--help"},
                             "Usage: zelto ads study [OPTIONS] COMMAND [ARGS]...",
                             {"Manage ad studies (experiments / lift studies).\n"},
                             {"list  List ad studies impacting the configured ad account."},
                             {}});
    // The group page keeps each example on its own line, whereas the page of `list` below runs its
    // examples together into a wrapped paragraph.
    EXPECT_EQ(e2e::examples_block(group.out),
              (std::vector<std::string>{"Examples:", "    zelto ads study list",
                                        "    zelto ads study list --study-types LIFT,SPLIT_TEST",
                                        "    zelto ads study list --max-creation-time "
                                        "2025-01-15"}));

    // The three time flags share this text, and its patterns match the ones named in the error
    // that StudyBadTimes expects.
    const std::string time_formats = "[%Y-%m-%d|%Y-%m-%dT%H:%M:%S|%Y-%m-%d %H:%M:%S]";
    // A separate run, because the group page only names the subcommand and does not show its
    // options.
    Result list = zelto({"ads", "study", "list", "--help"});
    e2e::expect_help(
        list, {{"ads", "study", "list", "--help"},
               "Usage: zelto ads study list [OPTIONS]",
               {"List ad studies impacting the configured ad account.\n\n"
                "Time flags accept either a date (YYYY-MM-DD) or an ISO datetime, interpreted\n"
                "as UTC, and are sent as unix timestamps.\n\n"
                "Examples: zelto ads study list zelto ads study list --study-types\n"
                "LIFT,SPLIT_TEST zelto ads study list --study-status ACTIVE --name-query \"Q3\n"
                "lift\" zelto ads study list --objective-types CONVERSIONS,BRANDLIFT zelto ads\n"
                "study list --max-creation-time 2025-01-15 zelto ads study list\n"
                "--min-cooldown-start-time \"2025-01-15T12:00:00\"\n"},
               {"--fields TEXT",
                "Comma-separated list of fields to return.",
                "Default: id,name,type,start_time,end_time\n",
                "-l, --limit INTEGER",
                "Maximum number of studies to return.",
                "--study-types TEXT",
                "Comma-separated AdStudy types. Choices: BACK",
                "--study-status [ALL|PLANNED|ACTIVE|PLANNED_AND_ACTIVE|FINISHED|CANCELED|DRAFT|ON]",
                "AdStudy status filter.",
                "--name-query TEXT",
                "Substring match on study name",
                "(study_name_query_string).",
                "--objective-types TEXT",
                "Comma-separated AdStudy objective types.",
                "--max-creation-time " + time_formats,
                "Upper bound on study creation time (UTC).",
                "Accepts YYYY-MM-DD or ISO datetime.",
                "--min-cooldown-start-time " + time_formats,
                "Lower bound on cooldown start time (UTC).",
                "--max-observation-end-time " + time_formats,
                "Upper bound on observation end time (UTC)."},
               {"25"}});
}

}  // namespace
