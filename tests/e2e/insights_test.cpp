// `zelto ads insights get` against the fake Velquor server.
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
using fake_velquor::Fault;
using fake_velquor::Json;
using fake_velquor::Pairs;

// Serves two kinds of expectation: the `fields` parameter that account_query expects when
// `--fields` is absent, and the default that the help page must show. A change to the command's
// default list therefore needs one edit here.
const std::string DEFAULT_METRICS = "spend,impressions,clicks,ctr,cpc,reach";
// The subcommand words that precede each test's own arguments. Options of the program itself, such
// as `--output`, go in front of these words, so the body test joins them the other way round.
const Args GET = {"ads", "insights", "get"};

// Common base of the fixtures below. The parameterised suites derive from it and add
// WithParamInterface, so each of their tests starts with the same seeded server.
class Insights : public e2e::E2E {
protected:
    void SetUp() override {
        E2E::SetUp();
        // The text is parsed first, so its spacing is not what the command later prints:
        // SeededReportIsPrinted expects the inner object in compact form, without the outer
        // `insights` key.
        server->seed(Json::parse(R"({"insights": {"data": [{"spend": "1.50"}]}})"));
    }

    // Runs `insights get` with `args` and returns the one request it made.
    fake_velquor::LoggedRequest one_request(const Args& args, const Env& env = with_account()) {
        Result r = zelto(concat(GET, args), env);
        // EXPECT rather than ASSERT, because GoogleTest's fatal assertions can only be used in
        // functions that return void. The run goes on after a failure, so the code below must cope
        // with a run that made no request.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        auto log = requests();
        EXPECT_EQ(log.size(), 1u);
        // Calling front() on an empty log would be undefined behaviour. A blank request lets the
        // caller's comparisons run and fail in the ordinary way, after the size check has already
        // reported the cause.
        return log.empty() ? fake_velquor::LoggedRequest{} : log.front();
    }
};

// ---------------------------------------------------------------------------
// The request: node, level and the parameters in their order

struct ParamsCase {
    // Goes into the test's name through by_label and into failure output through PrintTo.
    // GoogleTest needs parameterised names to be unique within a suite and free of spaces and
    // punctuation, so keep new labels to letters and digits.
    const char* label;
    Args args;            // after `insights get`
    // An account without the exact lower-case `act_` in front gets it added: `123` becomes
    // `act_123`, and `ACT_123` becomes `act_ACT_123` because the match respects case.
    std::string account;  // AD_ACCOUNT_ID
    // Holds the account node, or the bare object id when one is given. An object id never gets the
    // `act_` prefix: campaign `42` under account `123` gives `/42/insights`.
    std::string path;     // decoded path of the request
    // Compared as a whole sequence, so a missing, extra, repeated or moved parameter fails the
    // case.
    Pairs query;          // every parameter, in order
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as the struct. Without it a failure would show the parameter as raw bytes.
void PrintTo(const ParamsCase& c, std::ostream* os) { *os << c.label; }

class InsightsParams : public Insights, public ::testing::WithParamInterface<ParamsCase> {};

TEST_P(InsightsParams, SendsTheReportParametersInOrder) {
    const auto& c = GetParam();
    auto request = one_request(c.args, with_account(c.account));
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, c.path);
    EXPECT_EQ(request.query, c.query);
    // The report parameters travel in the query string alone; nothing may be sent as form data.
    EXPECT_TRUE(request.form.empty());
}

// Every parameter of a report, in the order they are sent; the defaults
// are those of a bare `insights get`.
Pairs account_query(const std::string& level = "account", const std::string& limit = "50",
                    const Pairs& range = {{"date_preset", "last_30d"}},
                    const std::string& increment = "all_days", const Pairs& tail = {},
                    const std::string& fields = DEFAULT_METRICS) {
    // The fixed order is level, limit, date range, time_increment, then the optional `tail`, and
    // fields last. Within `tail`, breakdowns come before sort. The "Everything" case gives its
    // options in a different order on the command line and still expects this one.
    Pairs q = {{"level", level}, {"limit", limit}};
    q.insert(q.end(), range.begin(), range.end());
    // This is the value sent, not the word typed: `daily` becomes `1` and `weekly` becomes `7`,
    // while `monthly` and `all_days` go out under their own names.
    q.push_back({"time_increment", increment});
    q.insert(q.end(), tail.begin(), tail.end());
    q.push_back({"fields", fields});
    return q;
}

// Both dates travel in a single parameter as JSON text, compared character by character: `since`
// comes first and there are no spaces. It takes the place of date_preset, so the two never appear
// together in an expected query.
const Pairs RANGE = {{"time_range", R"({"since":"2024-01-01","until":"2024-01-31"})"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, InsightsParams,
    ::testing::Values(
        ParamsCase{"Defaults", {}, "act_1", "/act_1/insights", account_query()},
        ParamsCase{"AccountGetsPrefix", {}, "123", "/act_123/insights", account_query()},
        ParamsCase{
            "PrefixIsCaseSensitive", {}, "ACT_123", "/act_ACT_123/insights", account_query()},
        ParamsCase{"RangeDropsPreset",
                   {"--since", "2024-01-01", "--until", "2024-01-31", "--date-preset", "last_7d"},
                   "act_1",
                   "/act_1/insights",
                   account_query("account", "50", RANGE)},
        ParamsCase{"RangeTextAsTyped",
                   {"--since", " 2024/1/1", "--until", "yesterday\u00e9"},
                   "act_1",
                   "/act_1/insights",
                   account_query("account", "50",
                                 {{"time_range",
                                   "{\"since\":\" 2024/1/1\",\"until\":\"yesterday\u00e9\"}"}})},
        ParamsCase{"EmptySinceAloneKeepsPreset",
                   {"--since", ""},
                   "act_1",
                   "/act_1/insights",
                   account_query()},
        ParamsCase{"EmptyUntilWithSinceEmpty",
                   {"--since", "", "--until", ""},
                   "act_1",
                   "/act_1/insights",
                   account_query()},
        ParamsCase{"PresetAnyCase",
                   {"--date-preset", "LAST_7D"},
                   "act_1",
                   "/act_1/insights",
                   account_query("account", "50", {{"date_preset", "last_7d"}})},
        ParamsCase{"Daily",
                   {"--time-increment", "daily"},
                   "act_1",
                   "/act_1/insights",
                   account_query("account", "50", {{"date_preset", "last_30d"}}, "1")},
        ParamsCase{"DailyAnyCase",
                   {"--time-increment", "DAILY"},
                   "act_1",
                   "/act_1/insights",
                   account_query("account", "50", {{"date_preset", "last_30d"}}, "1")},
        ParamsCase{"Weekly",
                   {"--time-increment", "weekly"},
                   "act_1",
                   "/act_1/insights",
                   account_query("account", "50", {{"date_preset", "last_30d"}}, "7")},
        ParamsCase{"Monthly",
                   {"--time-increment", "Monthly"},
                   "act_1",
                   "/act_1/insights",
                   account_query("account", "50", {{"date_preset", "last_30d"}}, "monthly")},
        ParamsCase{"AllDays",
                   {"--time-increment", "all_days"},
                   "act_1",
                   "/act_1/insights",
                   account_query()},
        ParamsCase{"BreakdownsInOrderWithRepeats",
                   {"--breakdown", "age", "--breakdown", "AGE", "--breakdown", "country"},
                   "act_1",
                   "/act_1/insights",
                   account_query("account", "50", {{"date_preset", "last_30d"}}, "all_days",
                                 {{"breakdowns", R"(["age","age","country"])"}})},
        ParamsCase{"Sort",
                   {"--sort", "spend_descending"},
                   "act_1",
                   "/act_1/insights",
                   account_query("account", "50", {{"date_preset", "last_30d"}}, "all_days",
                                 {{"sort", R"(["spend_descending"])"}})},
        ParamsCase{"EmptySortNotSent", {"--sort", ""}, "act_1", "/act_1/insights", account_query()},
        ParamsCase{
            "LimitZero", {"-l", "0"}, "act_1", "/act_1/insights", account_query("account", "0")},
        ParamsCase{"FieldsTrimmedEmptyPiecesDropped",
                   {"--fields", " spend , \t ,reach,spend"},
                   "act_1",
                   "/act_1/insights",
                   account_query("account", "50", {{"date_preset", "last_30d"}}, "all_days", {},
                                 "spend,reach,spend")},
        ParamsCase{
            "LoneCommaSendsEmptyFields",
            {"--fields", ","},
            "act_1",
            "/act_1/insights",
            account_query("account", "50", {{"date_preset", "last_30d"}}, "all_days", {}, "")},
        ParamsCase{"AdWinsOverAdSetAndCampaign",
                   {"--ad-id", "1", "--pellock-id", "2", "--campaign-id", "3"},
                   "act_1",
                   "/1/insights",
                   account_query("ad")},
        ParamsCase{"AdSetWinsOverCampaign",
                   {"--campaign-id", "3", "--pellock-id", "2"},
                   "act_1",
                   "/2/insights",
                   account_query("pellock")},
        ParamsCase{"EmptyAdSetFallsToCampaign",
                   {"--pellock-id", "", "--campaign-id", "3"},
                   "act_1",
                   "/3/insights",
                   account_query("campaign")},
        ParamsCase{"ObjectIdUsedAsTyped",
                   {"--campaign-id", "42"},
                   "123",
                   "/42/insights",
                   account_query("campaign")},
        ParamsCase{
            "Everything",
            {"-l", "7", "--sort", "ctr_ascending", "--breakdown", "gender", "--fields", "spend",
             "--time-increment", "weekly", "--until", "2024-01-31", "--since", "2024-01-01",
             "--campaign-id", "9"},
            "act_1",
            "/9/insights",
            account_query("campaign", "7", RANGE, "7",
                          {{"breakdowns", R"(["gender"])"}, {"sort", R"(["ctr_ascending"])"}},
                          "spend")}),
    e2e::by_label);

TEST_F(Insights, AnIdCannotLeaveItsPathSegment) {
    auto request = one_request({"--ad-id", "../act_9/x?y=1#"});
    // Segments are decoded after the path is split, so the whole id must come back as one piece.
    // An unescaped slash would split it into more segments, and an unescaped `?` would end the
    // path early.
    EXPECT_EQ(request.segments, (std::vector<std::string>{"../act_9/x?y=1#", "insights"}));
    // Even the dots are escaped, since a plain `..` segment could be resolved away as a step up
    // the path. The raw path also carries the `/v1` prefix, which the decoded `path` and
    // `segments` leave out.
    EXPECT_EQ(request.raw_path, "/v1/%2E%2E%2Fact_9%2Fx%3Fy%3D1%23/insights");
}

// ---------------------------------------------------------------------------
// The answer goes to standard output exactly as it came

struct BodyCase {
    const char* label;
    std::string body;
    // Varied to show that the declared type has no effect on the output: HTML and plain text are
    // printed just as JSON is.
    std::string content_type;
};
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.label; }

class InsightsBody : public Insights, public ::testing::WithParamInterface<BodyCase> {};

// A daily report of a few hundred kilobytes: past what one read of the
// connection holds and past the size the output writes without copying.
std::string large_report() {
    std::string body = "{\"data\":[";
    // Each row takes about 60 bytes, so 5000 rows come to roughly 300 KB. Non-ASCII characters in
    // every row mean that a cut between two reads may fall inside a multi-byte character, and the
    // row numbers make lost or reordered pieces visible.
    for (int day = 0; day < 5000; ++day) {
        if (day > 0) body += ",\n";
        body += "{\"date_start\":\"day " + std::to_string(day) + "\",\"spend\":\"" +
                std::to_string(day) + ".50\",\"name\":\"Caf\u00e9 \u4e2d\"}";
    }
    return body + "]}";
}

TEST_P(InsightsBody, PrintedAsReceivedInEveryFormat) {
    const auto& c = GetParam();
    // Registered once, yet it has to serve all three runs of the loop below.
    Fault fault = e2e::answer("GET", "/act_1/insights", 0, 1, 200, c.body);
    fault.content_type = c.content_type;
    server->add_fault(fault);
    // The format option must make no difference here: `table` and `plain` give the same bytes as
    // `json`.
    for (const char* format : {"table", "json", "plain"}) {
        Result r = zelto(concat({"--output", format}, GET), with_account());
        EXPECT_EQ(r.status, 0) << format << ": " << r.err;
        // Exactly one line break is added, whatever the body ends with. An empty body prints a
        // lone line break, and a body that already ends in one prints two.
        EXPECT_EQ(r.out, c.body + "\n") << format;
        EXPECT_EQ(r.err, "") << format;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, InsightsBody,
    ::testing::Values(
        BodyCase{"KeyOrderSpacingEscapesAndNonAscii",
                 "{\"z\": 1,  \"data\":[{\"name\":\"Caf\\u00e9 \\\"q\\\" \\/ \u00fc\u4e2d\","
                 "\"spend\":\"1.50\",\"ctr\":1.0e2}],\"a\":null}",
                 "application/json"},
        BodyCase{"EmptyReport", R"({"data":[],"paging":{}})", "application/json"},
        BodyCase{"NotJson", "<html>\n  <b>ok</b>\n</html>", "text/html"},
        BodyCase{"EmptyBody", "", "text/plain"},
        BodyCase{"TrailingLineBreakKept", "{\"data\":[]}\n", "application/json"},
        BodyCase{"NestedErrorIsData", R"({"data":[{"error":{"code":1}}]})", "application/json"},
        BodyCase{"LargeReport", large_report(), "application/json"}),
    e2e::by_label);

// Covers the server's ordinary answer, built from the data seeded in SetUp, with no fault in the
// way.
TEST_F(Insights, SeededReportIsPrinted) {
    Result r = zelto(GET, with_account());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"data\":[{\"spend\":\"1.50\"}]}\n");
}

// ---------------------------------------------------------------------------
// Checks before any request

using e2e::CheckCase;

class InsightsChecks : public Insights, public ::testing::WithParamInterface<CheckCase> {};

// Whether a date counts as given depends on its text being non-empty. `--since ""` with a real
// `--until` is therefore an unpaired date and stops here, while two empty dates fall back to the
// preset and send a request.
const std::string PAIRING = "Error: --since and --until must be used together.\n";

TEST_P(InsightsChecks, StopWithStatusTwoAndNoRequest) {
    e2e::expect_check_stops(*server, GetParam());
}

// The arguments begin at `insights`, without the `ads` that GET carries. An account is required
// even when a campaign or ad id already names the node, and an empty `--ad-account-id` overrides
// the `act_1` of the environment instead of falling back to it. NoAccountBeforePairing breaks two
// rules at once and expects the account error, which fixes the order of the checks.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsightsChecks,
    ::testing::Values(
        CheckCase{"NoAccountAtCampaignLevel",
                  {"insights", "get", "--campaign-id", "42"},
                  std::nullopt,
                  e2e::NO_AD_ACCOUNT},
        CheckCase{"EmptyAccountAtAdLevel",
                  {"--ad-account-id", "", "insights", "get", "--ad-id", "1"},
                  "act_1",
                  e2e::NO_AD_ACCOUNT},
        CheckCase{"NoAccountBeforePairing",
                  {"insights", "get", "--since", "2024-01-01"},
                  std::nullopt,
                  e2e::NO_AD_ACCOUNT},
        CheckCase{"SinceAlone", {"insights", "get", "--since", "2024-01-01"}, "act_1", PAIRING},
        CheckCase{"UntilAlone", {"insights", "get", "--until", "2024-01-31"}, "act_1", PAIRING},
        CheckCase{"UntilWithEmptySince",
                  {"insights", "get", "--since", "", "--until", "2024-01-31"},
                  "act_1",
                  PAIRING},
        CheckCase{"UnknownPreset", {"insights", "get", "--date-preset", "last_2d"}, "act_1", ""},
        CheckCase{"UnknownBreakdown", {"insights", "get", "--breakdown", "region"}, "act_1", ""},
        CheckCase{"LimitNotInteger", {"insights", "get", "--limit", "ten"}, "act_1", ""},
        CheckCase{"PositionalArgument", {"insights", "get", "extra"}, "act_1", ""}),
    e2e::by_label);

TEST_F(Insights, WithoutTokenTheRunEndsWithThreeBeforeAnyRequest) {
    Env env = with_account();
    // The account stays set, so the missing token is the only reason to stop. It has its own exit
    // status, 3, apart from 2 for the argument checks and 4 for API refusals.
    env.with_token = false;
    Result r = zelto(GET, env);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, e2e::NOT_AUTHENTICATED);
    EXPECT_TRUE(requests().empty());
}

// ---------------------------------------------------------------------------
// Refusals: the API error line, with the user message when there is one

struct RefusalCase {
    const char* label;
    // HTTP status of the answer, not the exit status, which is 4 in every case. It may be 200,
    // since an error object in the body is enough for a refusal.
    int status;
    std::string body;
    std::string err;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.label; }

class InsightsRefusal : public Insights, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(InsightsRefusal, GivesTheErrorLineAndStatusFour) {
    const auto& c = GetParam();
    server->add_fault(e2e::answer("GET", "/act_1/insights", 1, 1, c.status, c.body));
    Result r = zelto(GET, with_account());
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    // One logged request shows that a refusal is final and is not tried again.
    EXPECT_EQ(requests().size(), 1u);
}

// The error line is built from what the body offers. An `error` object gives its own code and
// message, as in `(100)`. An `error` that is plain text gives the message, with the HTTP status as
// the code. Anything else, such as a list or HTML, falls back to the status for both: `(400): HTTP
// 400 Bad Request`. A non-empty `error_user_msg` adds a second line; an empty one adds nothing.
// BodyIsAList shows that an `error` nested in a list is not searched for.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsightsRefusal,
    ::testing::Values(
        RefusalCase{"WithUserMessage", 400, e2e::REFUSAL_BODY, e2e::REFUSAL_LINE_WITH_USER_MESSAGE},
        RefusalCase{"WithoutUserMessage", 400,
                    R"({"error": {"message": "Unsupported get request", "code": 100}})",
                    "Error: API error (100): Unsupported get request\n"},
        RefusalCase{"EmptyUserMessage", 400,
                    R"({"error": {"message": "Bad", "code": 17, "error_user_msg": ""}})",
                    "Error: API error (17): Bad\n"},
        RefusalCase{"ErrorInSuccessfulAnswer", 200,
                    R"({"error": {"message": "Rate", "code": 4, "error_user_msg": "Slow down."}})",
                    "Error: API error (4): Rate\nSlow down.\n"},
        RefusalCase{"BodyIsAList", 400, R"([1, {"error": {"error_user_msg": "x"}}])",
                    "Error: API error (400): HTTP 400 Bad Request\n"},
        RefusalCase{"BodyIsAText", 400, R"("no access")",
                    "Error: API error (400): HTTP 400 Bad Request\n"},
        RefusalCase{"ErrorIsAText", 400, R"({"error": "no access"})",
                    "Error: API error (400): no access\n"},
        RefusalCase{"ErrorIsAList", 403, R"({"error": ["no", "access"]})",
                    "Error: API error (403): HTTP 403 Forbidden\n"},
        RefusalCase{"NotJson", 400, "<html>proxy</html>",
                    "Error: API error (400): HTTP 400 Bad Request\n"}),
    e2e::by_label);

// ---------------------------------------------------------------------------
// Help pages

TEST_F(Insights, HelpPages) {
    e2e::expect_help(zelto({"ads", "insights", "--help"}),
                     {{"ads", "insights", "--help"},
                      "Usage: zelto ads insights [OPTIONS] COMMAND [ARGS]...",
                      {"Query ad performance insights.\n"},
                      {"get  Query ad performance insights."},
                      {}});
    // The choice lists shown here are the accepted values, which is why `last_2d` and `region` are
    // rejected in the checks above. The closing defaults match those of account_query, so a
    // changed default has to be updated in both places, apart from the shared DEFAULT_METRICS.
    e2e::expect_help(
        zelto({"ads", "insights", "get", "--help"}),
        {{"ads", "insights", "get", "--help"},
         "Usage: zelto ads insights get [OPTIONS]",
         {"Query ad performance insights. Prints the raw Velquor API response.\n"},
         {"--date-preset [today|yesterday|last_3d|last_7d|last_14d|last_30d|last_90d|this_month|"
          "last_month]",
          "Predefined date range.",
          "--since TEXT",
          "Start date (YYYY-MM-DD). Overrides",
          "--until TEXT",
          "End date (YYYY-MM-DD). Overrides",
          "--time-increment [daily|weekly|monthly|all_days]",
          "Time granularity for results.",
          "--breakdown [age|gender|country|publisher_platform|device_platform|platform_position|"
          "impression_device]",
          "Add a breakdown dimension (repeatable).",
          "--fields TEXT",
          "Comma-separated list of metrics to include.",
          "--campaign-id TEXT",
          "Filter to a specific campaign.",
          "--pellock-id TEXT",
          "Filter to a specific ad set.",
          "--ad-id TEXT",
          "Filter to a specific ad.",
          "--sort TEXT",
          "Sort order (e.g. \"spend_descending\",",
          "\"impressions_ascending\").",
          "-l, --limit INTEGER",
          "Maximum number of rows to return."},
         {"last_30d", "all_days", DEFAULT_METRICS, "50"}});
}

}  // namespace
