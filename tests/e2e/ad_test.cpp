// The `ad` group through the real binary against the fake server.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/harness.h"
#include "e2e/helpers.h"

namespace {

using e2e::Args;
using e2e::concat;
using e2e::Env;
using e2e::env_with;
using e2e::NOT_AUTHENTICATED;
using e2e::Result;
using e2e::with;
using fake_velquor::Json;
using fake_velquor::Pairs;

// The comparison is on the whole text, so the order of the names counts: a field added to or moved
// in the command's default request has to change here too. The tables expected further down show
// six of these nine; creative, status and updated_time are requested but get no column.
const char* const AD_FIELDS =
    "name,id,effective_status,pellock_id,campaign_id,creative,status,created_time,updated_time";

// `zelto ads ad create 222 --name A --creative-id 9` followed by `extra`.
Args create_args(const Args& extra, const Args& before = {}) {
    // `before` goes ahead of "ads" because options such as --output belong to the program and not
    // to the subcommand. With {"--fields", "id,name"} and {"--output", "json"} the line is
    // `--output json ads ad create 222 --name A --creative-id 9 --fields id,name`.
    return concat(
        concat(before, {"ads", "ad", "create", "222", "--name", "A", "--creative-id", "9"}), extra);
}

// The form every create sends first, in order.
Pairs base_form(const std::string& status = "PAUSED") {
    // The ad set argument 222 goes out as pellock_id, and the creative id is wrapped in an object
    // sent as compact JSON text. The default PAUSED is what a create without --status has to send.
    return {{"name", "A"},
            {"pellock_id", "222"},
            {"creative", R"({"creative_id":"9"})"},
            {"status", status}};
}

// Fixture whose seeded objects the expected texts below are written against. GoogleTest makes a
// new fixture and runs SetUp for each test, so an ad deleted or renamed in one test is seeded
// again for the next. Within a test the order is: plant a fault if one is needed, run the binary
// with zelto(), then compare status, stderr, stdout and the logged requests.
class Ad : public e2e::E2E {
protected:
    void SetUp() override {
        // The base fixture is set up before its server is seeded; leaving this call out would skip
        // the preparation that the base class does.
        E2E::SetUp();
        // The gaps in the records are deliberate test data. 501 has a value for each default
        // field, 502 lacks creative and updated_time, 503 has no name at all while 504 has an
        // empty one. 503 hangs under act_1 but not under 222, and act_2 has no ads edge, which
        // gives the empty list. The order of the ids in an edge is the order the list tests expect
        // in the output.
        server->seed(Json::parse(R"({
            "objects": {
                "act_1": {"id": "act_1"},
                "act_2": {"id": "act_2"},
                "222": {"id": "222", "name": "S1"},
                "501": {"id": "501", "name": "A1", "effective_status": "ACTIVE",
                        "pellock_id": "222", "campaign_id": "111",
                        "creative": {"id": "9"}, "status": "ACTIVE",
                        "created_time": "2024-06-01T00:00:00+0000",
                        "updated_time": "2024-06-02T00:00:00+0000",
                        "tracking_specs": [{"action.type": ["offsite_conversion"]}]},
                "502": {"id": "502", "name": "A2", "effective_status": "PAUSED",
                        "pellock_id": "222", "campaign_id": "111", "status": "PAUSED",
                        "created_time": "2024-06-03T00:00:00+0000"},
                "503": {"id": "503", "pellock_id": "333"},
                "504": {"id": "504", "name": ""}
            },
            "edges": {"act_1/ads": ["501", "502", "503"], "222/ads": ["501", "502"]}
        })"));
    }
};

// ---------------------------------------------------------------------------
// Declarations: the facility refuses these before the body runs

TEST_F(Ad, DeclarationRefusals) {
    // Each line breaks a rule about arguments. Status values are matched by exact case, and the
    // permitted sets differ by command: ARCHIVED is refused for create here, yet update accepts it
    // in UpdateSendsOnlyWhatWasGiven.
    const std::vector<std::pair<const char*, Args>> cases = {
        {"create without --name",
         {"ads", "ad", "create", "222", "--creative-id", "9", "--pixel-id", "1", "--tracking-specs",
          "[]"}},
        {"create without --creative-id", {"ads", "ad", "create", "222", "--name", "A"}},
        {"create without the ad set", {"ads", "ad", "create", "--name", "A", "--creative-id", "9"}},
        {"create status in lower case", create_args({"--status", "paused"})},
        {"create does not take ARCHIVED", create_args({"--status", "ARCHIVED"})},
        {"update status in lower case", {"ads", "ad", "update", "501", "--status", "paused"}},
        {"get without AD_ID", {"ads", "ad", "get"}},
        {"update without AD_ID", {"ads", "ad", "update", "--name", "N"}},
        {"delete without AD_ID", {"ads", "ad", "delete", "--force"}},
        {"limit not a number", {"ads", "ad", "list", "-l", "ten"}},
        {"update has no --fields", {"ads", "ad", "update", "501", "--name", "N", "--fields", "id"}},
        {"delete has no --fields", {"ads", "ad", "delete", "501", "-f", "--fields", "id"}},
    };
    for (const auto& [name, args] : cases) {
        // Names the case in the failure messages of this round, which would otherwise give only
        // the line inside the loop.
        SCOPED_TRACE(name);
        // The server outlives a single round, so the log is emptied before each run; otherwise the
        // requests of an earlier case would be counted with this one.
        server->clear_log();
        Result r = zelto(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("Error:"), std::string::npos) << r.err;
        // The account check in the command's body also ends with status 2, so the status alone
        // can't tell who refused. The absence of its message shows that the run stopped before the
        // body.
        EXPECT_EQ(r.err.find("No ad account"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(requests().empty());
    }
}

// ---------------------------------------------------------------------------
// create: checks, in order, before any request

TEST_F(Ad, CreateChecksComeBeforeAnyRequest) {
    // The file exists and holds valid JSON. If the option followed an "@" reference, "[]" would
    // parse and the create would go on; expecting the JSON error proves that the text "@<path>"
    // itself is what gets parsed.
    const std::string json_file = e2e::temp_file("specs.json", "[]");
    const std::string exclusion = "Error: Use --pixel-id or --tracking-specs, not both.\n";
    const std::string invalid = "Error: --tracking-specs must be valid JSON.\n";
    // `account` keeps two situations apart: nullopt for no configured account and "" for one
    // configured as empty. Both have to end in the same message.
    struct Case {
        const char* name;
        Args extra;
        std::optional<std::string> account;
        std::string err;
    };
    // Cases that break several rules at once fix the order of the checks: account, then the
    // excluded pair, then the JSON. The first one has no account, both options and the broken text
    // "{", and must report the account alone. An empty --pixel-id counts as not given, so that
    // case falls through to the JSON check. 18446744073709551616 is 2^64, one above the largest
    // unsigned 64-bit integer, which CreateSendsTheMapInOrder accepts; 1e400 is past the largest
    // double, about 1.8e308.
    const std::vector<Case> cases = {
        {"no account before the excluded pair",
         {"--pixel-id", "7", "--tracking-specs", "{"},
         std::nullopt,
         e2e::NO_AD_ACCOUNT},
        {"an empty account is none", {"--tracking-specs", "{"}, "", e2e::NO_AD_ACCOUNT},
        {"pixel and specs", {"--pixel-id", "7", "--tracking-specs", "[]"}, "act_1", exclusion},
        {"the pair before the JSON",
         {"--pixel-id", "7", "--tracking-specs", "not json"},
         "act_1",
         exclusion},
        {"not JSON", {"--tracking-specs", "[{\"a\": 1}"}, "act_1", invalid},
        {"not JSON with an empty pixel id",
         {"--pixel-id", "", "--tracking-specs", "x"},
         "act_1",
         invalid},
        {"trailing text", {"--tracking-specs", "[] []"}, "act_1", invalid},
        {"a file reference is only text here",
         {"--tracking-specs", "@" + json_file},
         "act_1",
         invalid},
        {"too deep",
         {"--tracking-specs", std::string(1000, '[') + std::string(1000, ']')},
         "act_1",
         invalid},
        {"number beyond the double range", {"--tracking-specs", "[1e400]"}, "act_1", invalid},
        {"integer beyond 64 bits",
         {"--tracking-specs", "[18446744073709551616]"},
         "act_1",
         invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->clear_log();
        // No token: a command that reached the API client would end with
        // status 3 instead of its own message.
        Result r = zelto(create_args(c.extra),
                         env_with({{"AD_ACCOUNT_ID", c.account}}, "", /*with_token=*/false));
        EXPECT_EQ(r.status, 2);
        // The whole of stderr is compared, so a second complaint printed beside the first one
        // fails the case.
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(requests().empty());
    }
}

// ---------------------------------------------------------------------------
// create: the parameter map sent

TEST_F(Ad, CreateSendsTheMapInOrder) {
    // What --pixel-id 777 alone has to turn into: a list of one entry in which both values are
    // lists themselves and the pixel id stays text, "777" and not 777. It is written without
    // blanks because the form carries compact JSON.
    const std::string pixel_specs =
        R"([{"action.type":["offsite_conversion"],"tr_pixel":["777"]}])";
    struct Case {
        const char* name;
        Args extra;
        Pairs form;
    };
    // Each case gives the complete form, so an extra key fails as much as a missing one. JSON
    // specs are parsed and written again without blanks but with their keys in the given order:
    // {"b": 1, "a": [true, null]} keeps b ahead of a, which a sorting map would not. A top-level
    // text loses its quotes, as "offsite" shows, while null is sent as the word null, unlike an
    // empty option, which sends nothing.
    const std::vector<Case> cases = {
        {"required options only", {}, base_form()},
        {"active status", {"--status", "ACTIVE"}, base_form("ACTIVE")},
        {"conversion domain",
         {"--conversion-domain", "shop.example"},
         with(base_form(), {{"conversion_domain", "shop.example"}})},
        {"schedule end alone",
         {"--schedule-end-time", "2024-07-01T00:00:00+0000"},
         with(base_form(), {{"ad_schedule_end_time", "2024-07-01T00:00:00+0000"}})},
        {"schedule start alone",
         {"--schedule-start-time", "S"},
         with(base_form(), {{"ad_schedule_start_time", "S"}})},
        {"empty optional texts send nothing",
         {"--conversion-domain", "", "--schedule-start-time", "", "--schedule-end-time", "",
          "--pixel-id", "", "--tracking-specs", "", "--fields", ""},
         base_form()},
        {"pixel id builds the specs",
         {"--pixel-id", "777"},
         with(base_form(), {{"tracking_specs", pixel_specs}})},
        {"pixel id beside empty specs",
         {"--tracking-specs", "", "--pixel-id", "777"},
         with(base_form(), {{"tracking_specs", pixel_specs}})},
        {"specs as a list",
         {"--tracking-specs", R"([ {"action.type": ["offsite_conversion"], "tr_pixel": ["5"]} ])"},
         with(base_form(), {{"tracking_specs",
                             R"([{"action.type":["offsite_conversion"],"tr_pixel":["5"]}])"}})},
        {"specs as a map",
         {"--tracking-specs", R"({"b": 1, "a": [true, null]})"},
         with(base_form(), {{"tracking_specs", R"({"b":1,"a":[true,null]})"}})},
        {"specs as text",
         {"--tracking-specs", R"("offsite")"},
         with(base_form(), {{"tracking_specs", "offsite"}})},
        {"specs as a number",
         {"--tracking-specs", "12"},
         with(base_form(), {{"tracking_specs", "12"}})},
        {"specs as a boolean",
         {"--tracking-specs", "false"},
         with(base_form(), {{"tracking_specs", "false"}})},
        {"specs as null",
         {"--tracking-specs", "null"},
         with(base_form(), {{"tracking_specs", "null"}})},
        {"specs with 64-bit bounds kept exactly",
         {"--tracking-specs", "[18446744073709551615, -9223372036854775808]"},
         with(base_form(), {{"tracking_specs", "[18446744073709551615,-9223372036854775808]"}})},
        {"every key in its place",
         {"--pixel-id", "777", "--schedule-end-time", "E", "--schedule-start-time", "S",
          "--conversion-domain", "example.com", "--status", "ACTIVE"},
         with(base_form("ACTIVE"), {{"conversion_domain", "example.com"},
                                    {"ad_schedule_start_time", "S"},
                                    {"ad_schedule_end_time", "E"},
                                    {"tracking_specs", pixel_specs}})},
    };
    // The 64-bit case uses 2^64-1 and -2^63, digits that a detour through double would alter. The
    // last case gives its options in a scrambled order, yet the form must hold conversion_domain,
    // start time, end time and tracking_specs in that sequence: the order comes from the command,
    // not from the command line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->clear_log();
        Result r = zelto(create_args(c.extra), e2e::with_account());
        ASSERT_EQ(r.status, 0) << r.err;
        auto log = requests();
        // ASSERT leaves the test on failure, so log[0] below is not read from an empty log. The
        // remaining cases of the loop are then skipped as well.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].method, "POST");
        EXPECT_EQ(log[0].path, "/act_1/ads");
        EXPECT_EQ(log[0].form, c.form);
    }
}

// The ad set id, the name and the creative id go out as given, empty ones
// included, under the account exactly as configured.
TEST_F(Ad, CreateSendsIdsAndNameUnchanged) {
    // Required values are sent even when empty, in contrast to the optional texts of the test
    // above, which are dropped when empty. The account here comes from the --ad-account-id option
    // instead of the environment.
    Result r = zelto(
        {"ads", "--ad-account-id", "act_2", "ad", "create", "", "--name", "", "--creative-id", ""});
    ASSERT_EQ(r.status, 0) << r.err;
    auto log = requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "/act_2/ads");
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so it
    // would split the list at its commas into many macro arguments.
    EXPECT_EQ(log[0].form, (Pairs{{"name", ""},
                                  {"pellock_id", ""},
                                  {"creative", R"({"creative_id":""})"},
                                  {"status", "PAUSED"}}));
    // rfind with position 0 is a starts-with test. The id after this prefix is chosen by the
    // server during the run, so the rest of the line is left open.
    EXPECT_EQ(r.err.rfind("Created ad '' (ID: ", 0), 0u) << r.err;
}

// ---------------------------------------------------------------------------
// create: what is printed

TEST_F(Ad, CreatePrintsTheSuccessLineAndTheReturnedRecord) {
    // A planted answer fixes the new id at 120, which lets the success line and the table be
    // compared exactly.
    server->add_fault(e2e::answer("POST", "/act_1/ads", 1, 1, 200, R"({"id": "120"})"));
    Result r = zelto({"ads", "--ad-account-id", "act_1", "ad", "create", "222", "--name",
                      "Summer Ad", "--creative-id", "9"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Created ad 'Summer Ad' (ID: 120)\n");
    // The column is as wide as its longest cell: "120" has three characters, so the heading is
    // padded to "ID " and the rule is three dashes. The success line goes to stderr, which keeps
    // stdout for the record alone.
    EXPECT_EQ(r.out, "ID \n---\n120\n");
    // Without --fields the printed record is the create's own answer, so no GET follows.
    EXPECT_EQ(requests().size(), 1u);
}

// Giving --fields makes the create a two-step command: the POST, then a GET of the new id with the
// chosen fields, whose answer is what gets printed. The field list is cleaned first: " id , name,"
// loses its blanks and the empty piece after the last comma and is sent as "id,name".
TEST_F(Ad, CreateWithFieldsReadsTheAdAgain) {
    Result r = zelto(create_args({"--fields", " id , name,"}), e2e::with_account());
    ASSERT_EQ(r.status, 0) << r.err;
    auto log = requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[1].method, "GET");
    // The server picks the id, so it is taken from the path of the second request with the leading
    // '/' cut off. The lookup on the next line then confirms that this is an object the server
    // really holds.
    const std::string id = log[1].path.substr(1);
    ASSERT_TRUE(server->object(id).has_value()) << id;
    EXPECT_EQ(log[1].param("fields"), "id,name");
    EXPECT_EQ(r.err, "Created ad 'A' (ID: " + id + ")\n");
    // Pads the heading "ID" to the width of the id, so a three-digit id gives one blank. It needs
    // an id of at least two characters because the subtraction is unsigned. Columns are two blanks
    // apart, and the name cell "A" is padded to the four characters of NAME.
    const std::string w(id.size() - 2, ' ');
    EXPECT_EQ(r.out,
              "ID" + w + "  NAME\n" + std::string(id.size(), '-') + "  ----\n" + id + "  A   \n");
}

// After trimming, " , ," leaves no field name, and the command behaves as if --fields had not been
// given. "--output json" makes the printed record easy to take apart.
TEST_F(Ad, CreateWithOnlyCommasInFieldsMakesNoSecondRead) {
    Result r = zelto(create_args({"--fields", " , ,"}, {"--output", "json"}), e2e::with_account());
    ASSERT_EQ(r.status, 0) << r.err;
    auto log = requests();
    ASSERT_EQ(log.size(), 1u);
    Json out = Json::parse(r.out);
    // The record the create returned, with its own fields.
    ASSERT_TRUE(out.is_array() && out.size() == 1) << r.out;
    // One member and no more: a record filled up with the values that were sent would also carry
    // name or status.
    EXPECT_EQ(out[0].size(), 1u) << r.out;
    EXPECT_TRUE(out[0].contains("id")) << r.out;
}

// An answer without a usable id: "None", and no second read of it.
TEST_F(Ad, CreateAnswerWithoutIdSaysNoneAndSkipsTheSecondRead) {
    // Each pair holds the answer's body and the exact text printed for it. A missing id and a null
    // id are different records but lead to the same word "None". The record is still printed as it
    // came, as a one-element list indented by two blanks per level.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"success": true})", "[\n  {\n    \"success\": true\n  }\n]\n"},
        {R"({"id": null})", "[\n  {\n    \"id\": null\n  }\n]\n"},
    };
    for (const auto& [body, out] : cases) {
        SCOPED_TRACE(body);
        server->clear_log();
        server->add_fault(e2e::answer("POST", "/act_1/ads", 1, 1, 200, body));
        // --fields is given on purpose: with a usable id it would cause the second read, so the
        // single request counted below shows that the missing id is what stops it.
        Result r =
            zelto(create_args({"--fields", "id,name"}, {"--output", "json"}), e2e::with_account());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "Created ad 'A' (ID: None)\n");
        EXPECT_EQ(r.out, out);
        EXPECT_EQ(requests().size(), 1u);
    }
}

TEST_F(Ad, CreateRefusals) {
    // A refused create carries the platform's user message, whatever the specs were.
    server->add_fault(e2e::refuse("POST", "/act_1/ads"));
    Result refused =
        zelto(create_args({"--tracking-specs", R"({"not": "a list"})"}), e2e::with_account());
    // Status 4 marks a refusal by the API, apart from 2 for wrong usage and 3 for a missing token.
    EXPECT_EQ(refused.status, 4);
    // The refused create is expected with the user message in its line; the re-read below and the
    // refusals of list, update and delete use the shorter REFUSAL_LINE.
    EXPECT_EQ(refused.err, e2e::REFUSAL_LINE_WITH_USER_MESSAGE);
    EXPECT_EQ(refused.out, "");
    auto log = requests();
    ASSERT_EQ(log.size(), 1u);
    // Specs given as a map instead of a list are sent on unchanged apart from the blanks: the
    // command checks that the text is JSON and leaves its shape to the platform.
    EXPECT_EQ(log[0].param("tracking_specs"), R"({"not":"a list"})");

    // A refused second read: the success line stays, then the short line.
    server->clear_log();
    server->add_fault(e2e::refuse("GET", ""));
    Result reread = zelto(create_args({"--fields", "name"}), e2e::with_account());
    EXPECT_EQ(reread.status, 4);
    log = requests();
    ASSERT_EQ(log.size(), 2u);
    // The ad has been created by the time the read is refused, so its id has to reach the user
    // ahead of the error. The run still ends with status 4, unlike an update whose re-read is
    // refused.
    EXPECT_EQ(reread.err,
              "Created ad 'A' (ID: " + log[1].path.substr(1) + ")\n" + e2e::REFUSAL_LINE);
    EXPECT_EQ(reread.out, "");
}

// ---------------------------------------------------------------------------
// list

TEST_F(Ad, ListOfAnAdSetNeedsNoAccount) {
    // The ad set id is the parent in the request path, which is why no account has to be
    // configured. Plain output is one line per record, tab-separated and without a heading, in the
    // column order of the table: the effective status comes before the id although AD_FIELDS names
    // the id first.
    Result r = zelto({"--output", "plain", "ads", "ad", "list", "222"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "A1\tACTIVE\t501\t222\t111\t2024-06-01T00:00:00+0000\n"
              "A2\tPAUSED\t502\t222\t111\t2024-06-03T00:00:00+0000\n");
    auto log = requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].path, "/222/ads");
    EXPECT_EQ(log[0].param("fields"), AD_FIELDS);
    // The page size sent when --limit is not given.
    EXPECT_EQ(log[0].param("limit"), "10");
}

// --limit sets the size of a page and doesn't cap the total: with three ads and a limit of 2, the
// first page brings 501 and 502, the second 503, and all three are printed.
TEST_F(Ad, ListOfTheAccountWalksEveryPage) {
    Result r = zelto({"ads", "ad", "list", "--limit", "2"}, e2e::with_account());
    ASSERT_EQ(r.status, 0) << r.err;
    // The column widths are worked out over both pages together. 503 has no name, status, campaign
    // or creation time; its cells stay blank but are padded to full width, so the trailing blanks
    // belong to the expected text.
    EXPECT_EQ(r.out,
              "NAME  EFFECTIVE_STATUS  ID   PELLOCK_ID  CAMPAIGN_ID  CREATED_TIME            \n"
              "----  ----------------  ---  ----------  -----------  ------------------------\n"
              "A1    ACTIVE            501  222         111          2024-06-01T00:00:00+0000\n"
              "A2    PAUSED            502  222         111          2024-06-03T00:00:00+0000\n"
              "                        503  333                                              \n");
    auto log = requests();
    ASSERT_EQ(log.size(), 2u);
    for (const auto& req : log) {
        EXPECT_EQ(req.path, "/act_1/ads");
        EXPECT_EQ(req.param("fields"), AD_FIELDS);
        EXPECT_EQ(req.param("limit"), "2");
    }
    // The first request has no cursor and the second carries one; the path, fields and limit have
    // to be repeated with it, as the loop above checks.
    EXPECT_FALSE(log[0].param("after").has_value());
    EXPECT_TRUE(log[1].param("after").has_value());
}

TEST_F(Ad, ListWithFieldsChoosesFieldsAndColumns) {
    struct Case {
        Args args;
        std::string fields;
        std::string out;
    };
    // The chosen fields set both the request and the columns: "id, name" prints the id first,
    // whereas the default layout starts with the name. A list of nothing but commas and blanks
    // falls back to the default fields and columns.
    const std::vector<Case> cases = {
        {{"222", "--fields", "id, name"}, "id,name", "501\tA1\n502\tA2\n"},
        {{"222", "--fields", " , "},
         AD_FIELDS,
         "A1\tACTIVE\t501\t222\t111\t2024-06-01T00:00:00+0000\n"
         "A2\tPAUSED\t502\t222\t111\t2024-06-03T00:00:00+0000\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        server->clear_log();
        Result r = zelto(concat({"--output", "plain", "ads", "ad", "list"}, c.args));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        auto log = requests();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].param("fields"), c.fields);
    }
}

// Without an ad set id (or with an empty one) the account is needed; the
// session is reached first.
TEST_F(Ad, ListWithoutAnAdSetNeedsTheAccount) {
    struct Case {
        const char* name;
        Args args;
        Env env;
        int status;
        std::string err;
    };
    // Here the token is checked before the account, so a run with neither ends with status 3;
    // create does it the other way round and reports the account without needing a token. In the
    // "empty account" case the environment offers act_1, yet the empty --ad-account-id wins over
    // it and counts as no account.
    const std::vector<Case> cases = {
        {"no account", {"ads", "ad", "list"}, Env{}, 2, e2e::NO_AD_ACCOUNT},
        {"empty ad set id, no account", {"ads", "ad", "list", ""}, Env{}, 2, e2e::NO_AD_ACCOUNT},
        {"empty account",
         {"ads", "--ad-account-id", "", "ad", "list"},
         e2e::with_account("act_1"),
         2,
         e2e::NO_AD_ACCOUNT},
        {"no token comes first",
         {"ads", "ad", "list"},
         env_with({}, "", /*with_token=*/false),
         3,
         NOT_AUTHENTICATED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->clear_log();
        Result r = zelto(c.args, c.env);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(requests().empty());
    }

    // An empty ad set id lists the account's ads.
    server->clear_log();
    Result r = zelto({"--output", "plain", "ads", "ad", "list", "", "--fields", "id"},
                     e2e::with_account("act_1"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "501\n502\n503\n");
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].path, "/act_1/ads");
}

TEST_F(Ad, ListEmptyAndRefused) {
    // act_2 was seeded without ads. Even with JSON output an empty result leaves stdout empty
    // instead of printing "[]"; the notice goes to stderr and the status stays 0.
    Result empty = zelto({"--output", "json", "ads", "--ad-account-id", "act_2", "ad", "list"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.err, "No results.\n");

    // A refusal on a later page drops the records already read.
    server->add_fault(e2e::refuse("GET", "/222/ads", 2));
    // A limit of 1 spreads the two ads of 222 over two pages, so 501 has been read when the second
    // request is refused. The empty stdout shows that records are printed after the last page has
    // arrived and not page by page.
    Result refused = zelto({"ads", "ad", "list", "222", "-l", "1"});
    EXPECT_EQ(refused.status, 4);
    EXPECT_EQ(refused.err, e2e::REFUSAL_LINE);
    EXPECT_EQ(refused.out, "");
}

// ---------------------------------------------------------------------------
// get

TEST_F(Ad, GetWithAndWithoutFields) {
    Result table = zelto({"ads", "ad", "get", "502"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out,
              "NAME  EFFECTIVE_STATUS  ID   PELLOCK_ID  CAMPAIGN_ID  CREATED_TIME            \n"
              "----  ----------------  ---  ----------  -----------  ------------------------\n"
              "A2    PAUSED            502  222         111          2024-06-03T00:00:00+0000\n");

    // Chosen fields may go beyond the default ones: tracking_specs is not in AD_FIELDS. The checks
    // look for the name at the start and for one word of the specs, leaving open how a nested
    // value is laid out in plain text.
    Result picked =
        zelto({"--output", "plain", "ads", "ad", "get", "501", "--fields", "name,tracking_specs"});
    ASSERT_EQ(picked.status, 0) << picked.err;
    EXPECT_EQ(picked.out.rfind("A1\t", 0), 0u) << picked.out;
    EXPECT_NE(picked.out.find("offsite_conversion"), std::string::npos) << picked.out;

    Result json = zelto({"--output", "json", "ads", "ad", "get", "501"});
    ASSERT_EQ(json.status, 0) << json.err;
    Json out = Json::parse(json.out);
    ASSERT_TRUE(out.is_array() && out.size() == 1) << json.out;
    // nlohmann reads a braced list of pairs that start with a text as an object, so this is {"id":
    // "9"}. JSON output keeps creative and updated_time, which the table leaves out.
    EXPECT_EQ(out[0]["creative"], Json({{"id", "9"}}));
    EXPECT_EQ(out[0]["updated_time"], "2024-06-02T00:00:00+0000");

    auto log = requests();
    // The log is not cleared between the three runs, so the indexes below follow the order of the
    // commands above.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].path, "/502");
    EXPECT_EQ(log[0].param("fields"), AD_FIELDS);
    EXPECT_EQ(log[1].param("fields"), "name,tracking_specs");
    EXPECT_EQ(log[2].param("fields"), AD_FIELDS);
}

TEST_F(Ad, GetRefused) {
    // No object 999 is seeded, so the refusal comes from the fake server itself and no fault has
    // to be planted.
    Result r = zelto({"ads", "ad", "get", "999"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err.rfind("Error: API error (100): Unsupported get request.", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
    EXPECT_EQ(r.out, "");
}

// ---------------------------------------------------------------------------
// update

TEST_F(Ad, UpdateSendsOnlyWhatWasGiven) {
    struct Case {
        const char* name;
        Args options;  // after `ad update 501`
        Pairs form;
    };
    // For an update it counts whether an option was given, not whether it has text: an empty
    // --name or --creative-id is sent, where create drops its empty optional texts. The last case
    // gives the options as status, creative, name, and the form must still run name, creative,
    // status.
    const std::vector<Case> cases = {
        {"status alone", {"--status", "PAUSED"}, {{"status", "PAUSED"}}},
        {"archived", {"--status", "ARCHIVED"}, {{"status", "ARCHIVED"}}},
        {"empty name is sent", {"--name", ""}, {{"name", ""}}},
        {"creative alone",
         {"--creative-id", "789012"},
         {{"creative", R"({"creative_id":"789012"})"}}},
        {"empty creative id is sent",
         {"--creative-id", ""},
         {{"creative", R"({"creative_id":""})"}}},
        {"all three in order",
         {"--status", "ACTIVE", "--creative-id", "7", "--name", "New"},
         {{"name", "New"}, {"creative", R"({"creative_id":"7"})"}, {"status", "ACTIVE"}}},
    };
    // The cases all update the same ad, and changes made by one remain for the next. No
    // expectation depends on them, as the success line and the requests are what is compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->clear_log();
        Result r = zelto(concat({"ads", "ad", "update", "501"}, c.options));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "Updated ad 501.\n");
        // Takes the whole log of the run: the form is what the update has to send, and AD_FIELDS
        // is the field list of the read that follows it.
        e2e::expect_update_requests(requests(), "/501", c.form, AD_FIELDS);
    }
}

TEST_F(Ad, UpdateWithNothingGivenSendsNothing) {
    // The run has no token, which would end with status 3 once the session is needed. Status 2
    // therefore shows that the missing options are noticed before that.
    Result r = zelto({"ads", "ad", "update", "501"}, env_with({}, "", /*with_token=*/false));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "Error: No update options provided. Use --name, --creative-id, or --status.\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(requests().empty());
}

TEST_F(Ad, UpdateShowsTheAdReadBack) {
    Result r = zelto({"--output", "plain", "ads", "ad", "update", "502", "--name", "A2b"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Updated ad 502.\n");
    // The name alone was sent; the other columns can come only from reading the ad again, and the
    // new name shows that the read took place after the change.
    EXPECT_EQ(r.out, "A2b\tPAUSED\t502\t222\t111\t2024-06-03T00:00:00+0000\n");
}

TEST_F(Ad, UpdateRefusals) {
    // The re-read refused: the success line alone, status 0, not even "No results.".
    server->add_fault(e2e::refuse("GET", "/501"));
    Result reread = zelto({"--output", "json", "ads", "ad", "update", "501", "--name", "N"});
    // The change has been made, so a failed read afterwards does not turn the run into an error. A
    // create is stricter: its refused second read ends with status 4.
    EXPECT_EQ(reread.status, 0);
    EXPECT_EQ(reread.err, "Updated ad 501.\n");
    EXPECT_EQ(reread.out, "");

    // The update refused: one short line, no success line, no re-read.
    server->clear_log();
    server->add_fault(e2e::refuse("POST", "/501"));
    Result refused = zelto({"ads", "ad", "update", "501", "--status", "ACTIVE"});
    EXPECT_EQ(refused.status, 4);
    EXPECT_EQ(refused.err, e2e::REFUSAL_LINE);
    EXPECT_EQ(refused.out, "");
    // The single request is the refused POST, so no read follows it.
    EXPECT_EQ(requests().size(), 1u);
}

// ---------------------------------------------------------------------------
// delete

TEST_F(Ad, DeleteFlow) {
    // The helper gets the command without the id, which is a field of its own. `question` stops at
    // the question mark; the " [y/N]: " that follows it on the screen can be seen in the two tests
    // below. 501 is used because it has a name to show.
    e2e::DeleteFlow flow;
    flow.command = {"--output", "json", "ads", "ad", "delete"};  // no ad account needed
    flow.id = "501";
    flow.question = "Delete ad 'A1' (501)?";
    flow.success = "Deleted ad 'A1' (501).";
    e2e::expect_delete_flow(*server, flow);
}

TEST_F(Ad, DeleteNamesTheAdByItsIdWhenItHasNoName) {
    // A missing name and an empty one are treated differently: 503 has no name, so its id takes
    // the place, while the empty name of 504 is shown as ''.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"503", "ad '503' (503)"},
        {"504", "ad '' (504)"},
    };
    for (const auto& [id, named] : cases) {
        SCOPED_TRACE(id);
        Result r = zelto({"ads", "ad", "delete", id}, e2e::with_account(std::nullopt, "y\n"));
        EXPECT_EQ(r.status, 0) << r.err;
        // The "y" comes from the standard input passed to the run and is not echoed, so the
        // success line follows the prompt directly, without a line break between them. Both go to
        // stderr.
        EXPECT_EQ(r.err, "Delete " + named + "? [y/N]: Deleted " + named + ".\n");
        EXPECT_FALSE(server->object(id).has_value());
    }
}

TEST_F(Ad, DeleteRefusals) {
    // A refused read: no question, no delete, even with --force.
    server->add_fault(e2e::refuse("GET", "/501"));
    Result read = zelto({"ads", "ad", "delete", "501", "--force"});
    EXPECT_EQ(read.status, 4);
    EXPECT_EQ(read.err, e2e::REFUSAL_LINE);
    // The one request is the read that fetches the name. --force skips the question but not this
    // read, so its refusal ends the command before a DELETE is sent.
    ASSERT_EQ(requests().size(), 1u);

    // A refused delete after a yes: one short line, no success line.
    server->clear_log();
    server->add_fault(e2e::refuse("DELETE", "/501"));
    Result del = zelto({"ads", "ad", "delete", "501"}, e2e::with_account(std::nullopt, "y\n"));
    EXPECT_EQ(del.status, 4);
    // The prompt has already been written when the DELETE is refused, so the refusal follows it on
    // the same line.
    EXPECT_EQ(del.err, "Delete ad 'A1' (501)? [y/N]: " + e2e::REFUSAL_LINE);
    EXPECT_EQ(del.out, "");
    // The ad is still on the server, so the planted refusal really stood in for the deletion.
    EXPECT_TRUE(server->object("501").has_value());
}

// ---------------------------------------------------------------------------
// help pages

TEST_F(Ad, HelpPages) {
    const std::string fields = "--fields TEXT";
    // Each case holds the command, its usage line, blocks of the description, pieces of the option
    // list and the default values: 10 for the limit of list and PAUSED for the status of create,
    // the same defaults that the request tests above rely on. The "\b" lines in the create page
    // are real backspace characters and part of the expected text. The status choices repeat the
    // rule tested earlier: ARCHIVED is offered by update and not by create.
    const std::vector<e2e::HelpCase> cases = {
        {{"ads", "ad", "--help"},
         "Usage: zelto ads ad [OPTIONS] COMMAND [ARGS]...",
         {"Manage ads.\n\n"
          "Examples:\n"
          "    zelto ads ad list\n"
          "    zelto ads ad list PELLOCK_ID\n"
          "    zelto ads ad get 123456\n"
          "    zelto ads ad create PELLOCK_ID --name \"My Ad\" --creative-id 456789\n"},
         {"create", "delete", "get", "list", "update"},
         {}},
        {{"ads", "ad", "list", "-h"},
         "Usage: zelto ads ad list [OPTIONS] [PELLOCK_ID]",
         {"List ads for an ad set, or all ads in the ad account.\n\n"
          "Examples:\n"
          "    zelto ads ad list" +
          std::string(18, ' ') +
          "# all ads in the ad account\n"
          "    zelto ads ad list PELLOCK_ID" +
          std::string(9, ' ') +
          "# ads for a specific ad set\n"
          "    zelto ads ad list --limit 25\n"
          "    zelto ads ad list --fields name,effective_status,tracking_specs\n"
          "    zelto --output json ads ad list\n"},
         {"-l, --limit INTEGER", "Maximum number of ads to return.", fields},
         {"10"}},
        {{"ads", "ad", "get", "--help"},
         "Usage: zelto ads ad get [OPTIONS] AD_ID",
         {"Get details for a specific ad.\n\n"
          "Examples:\n"
          "    zelto ads ad get 123456\n"
          "    zelto ads ad get 123456 --fields name,effective_status,creative,tracking_specs\n"
          "    zelto --output json ads ad get 123456\n"},
         {fields},
         {}},
        {{"ads", "ad", "create", "--help"},
         "Usage: zelto ads ad create [OPTIONS] PELLOCK_ID",
         {"Create an ad in an ad set.\n\n"
          "Full create sequence (L3 -> L1, back-to-back callable). Each create\n"
          "command prints the new ID; feed it into the next step. Keep the budget\n"
          "in ONE place: campaign (CBO) OR ad set (ABO), never both.\n\n",
          "CBO example (budget on the campaign):\n"
          "    # L3 campaign (budget here):\n"
          "    zelto ads campaign create --name \"Sales CBO\" --objective OUTCOME_SALES \\\n"
          "      --daily-budget 5000\n"
          "\b\n"
          "    # L2 ad set (NO budget; conversion setup):\n"
          "    zelto ads pellock create CAMPAIGN_ID --name \"Purchasers US\" \\\n"
          "      --optimization-goal OFFSITE_CONVERSIONS --billing-event IMPRESSIONS \\\n"
          "      --pixel-id PIXEL_ID --custom-event-type PURCHASE \\\n"
          "      --targeting-countries US\n"
          "\b\n"
          "    # Creative (page identity + media + copy):\n"
          "    zelto ads creative create --name \"Summer Sale\" --image ./banner.jpg \\\n"
          "      --page-id PAGE_ID --body \"50% off\" --title \"Summer Sale\" \\\n"
          "      --link-url https://example.com/sale --call-to-action SHOP_NOW\n"
          "\b\n"
          "    # L1 ad (creative + conversion_domain for sales):\n"
          "    zelto ads ad create PELLOCK_ID --name \"Summer Ad\" \\\n"
          "      --creative-id CREATIVE_ID --conversion-domain example.com\n\n",
          "ABO variant: omit --daily-budget on the campaign and set it on the\n"
          "ad set instead (everything else is identical).\n\n",
          "An ad references a creative via --creative-id. Create the creative first\n"
          "with `zelto ads creative create`. Defaults to PAUSED. For conversion\n"
          "tracking, --pixel-id auto-generates tracking specs; use --tracking-specs\n"
          "for custom JSON.\n\n",
          "Performant-ad guidance (Optivo+):\n"
          "  - Prefer CBO / campaign budget for liquidity unless ad-set-level control\n"
          "    is required.\n"
          "  - Connect first-party signals: --pixel-id (dataset) + --custom-event-type\n"
          "    on the ad set, plus --conversion-domain on the ad.\n"
          "  - Provide diverse creative \u2014 use DCO (`zelto ads creative create\n"
          "    --images/--titles/--bodies/...`).\n"
          "  - Use broad / Optivo+ audiences and Optivo+ placements; only narrow\n"
          "    --targeting-countries when required.\n"
          "  - Consider --incremental-attribution for value/conversion optimization.\n"},
         {"--name TEXT", "[required]", "--creative-id TEXT", "[required]",
          "--status [ACTIVE|PAUSED]", "--pixel-id TEXT", "--conversion-domain TEXT", "(e.g.",
          "example.com", "--tracking-specs TEXT", "\u2014 the API", "builds this for you.",
          "--schedule-start-time TEXT", "\u2014 set the", "--schedule-end-time TEXT", fields},
         {"PAUSED"}},
        {{"ads", "ad", "update", "-h"},
         "Usage: zelto ads ad update [OPTIONS] AD_ID",
         {"Update an ad.\n\n"
          "Examples:\n"
          "    zelto ads ad update 123456 --name \"New Name\"\n"
          "    zelto ads ad update 123456 --creative-id 789012\n"
          "    zelto ads ad update 123456 --status ACTIVE\n"},
         {"--name TEXT", "New name for the ad.", "--creative-id TEXT",
          "New creative ID for the ad.", "--status [ACTIVE|PAUSED|ARCHIVED]",
          "New status for the ad."},
         {}},
        {{"ads", "ad", "delete", "-h"},
         "Usage: zelto ads ad delete [OPTIONS] AD_ID",
         {"Delete an ad.\n\n"
          "Examples:\n"
          "    zelto ads ad delete 123456\n"
          "    zelto ads ad delete 123456 --force\n\n"
          "You will be prompted to confirm unless --force is used.\n"},
         {"-f, --force", "Skip confirmation prompt."},
         {}},
    };
    e2e::expect_help_pages(*server, cases);
    // Printing help must not contact the API, so the log is still empty after the whole set of
    // pages.
    EXPECT_TRUE(requests().empty());
}

}  // namespace
