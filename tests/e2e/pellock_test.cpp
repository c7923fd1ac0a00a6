// The `pellock` group through the real binary against the fake server.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/harness.h"
#include "e2e/helpers.h"

namespace {

using e2e::Env;
using e2e::Result;
using fake_velquor::Json;
using fake_velquor::Pairs;
using Args = std::vector<std::string>;

// What list, get and the read after an update ask for when --fields is not given. It is wider than
// the default table: campaign_id, targeting and end_time are requested but have no column there.
const char* const DEFAULT_FIELDS =
    "name,id,effective_status,campaign_id,optimization_goal,billing_event,daily_budget,"
    "lifetime_budget,targeting,start_time,end_time";

using e2e::answer;
using e2e::concat;
using e2e::indented;
using e2e::NO_AD_ACCOUNT;
using e2e::NOT_AUTHENTICATED;
using e2e::with;
using e2e::with_account;

// `zelto ads pellock create 111 --name S1 --optimization-goal LINK_CLICKS
// --billing-event IMPRESSIONS` followed by `extra`.
Args create_args(const Args& extra, const Args& before = {}) {
    // `before` takes the global options, which stand ahead of `ads`. `extra` goes last, so a test
    // can repeat an option such as --optimization-goal after the valid one given here.
    return concat(
        concat(before, {"ads", "pellock", "create", "111", "--name", "S1", "--optimization-goal",
                        "LINK_CLICKS", "--billing-event", "IMPRESSIONS"}),
        extra);
}

// The form every create sends first, in order.
Pairs base_form(const std::string& status = "PAUSED") {
    // The order of the pairs is part of what the tests compare, so a new key has to be placed
    // where the request sends it.
    return {{"name", "S1"},
            {"campaign_id", "111"},
            {"optimization_goal", "LINK_CLICKS"},
            {"billing_event", "IMPRESSIONS"},
            {"status", status}};
}

// The reader's own description of why `text` does not parse.
std::string reader_message(const std::string& text) {
    // The expected text is taken from the JSON library at run time, so the tests do not hold a
    // copy of its wording.
    try {
        Json parsed = Json::parse(text);
        (void)parsed;
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // The library's text starts with a bracketed exception name and number, as in
        // "[json.exception.parse_error.101] parse error at ...". Cutting two characters after the
        // first "] " leaves the part that the command prints.
        return what.substr(what.find("] ") + 2);
    }
    // Text that parses after all yields a marker no error message contains, so a wrong fixture
    // makes its case fail.
    return "(parsed)";
}

std::string fixture_dir() {
    // The directory has a fixed name and create_directories accepts one that exists. Files from an
    // earlier run can therefore still be in it, and a test that needs a fresh entry must remove
    // the old one first.
    auto dir = std::filesystem::temp_directory_path() / "pellock_e2e_dir";
    std::filesystem::create_directories(dir);
    return dir.string();
}

// The seed gives the account two ad sets and campaign 111 only the first of them, so a listing
// shows which edge was read. Ad set 222 lacks a lifetime budget, which shows how an empty column
// prints. Ad set 333 has nothing but its id, which shows what stands in for a missing name.
class Pellock : public e2e::E2E {
protected:
    // The base set-up is called explicitly because this override replaces it; the seeding below
    // needs `server`.
    void SetUp() override {
        E2E::SetUp();
        server->seed(Json::parse(R"({
            "objects": {
                "act_1": {"id": "act_1"},
                "111": {"id": "111", "name": "C1"},
                "222": {"id": "222", "name": "S1", "effective_status": "ACTIVE",
                        "campaign_id": "111", "optimization_goal": "LINK_CLICKS",
                        "billing_event": "IMPRESSIONS", "daily_budget": "5000",
                        "start_time": "2024-06-01T00:00:00-0700"},
                "333": {"id": "333"}
            },
            "edges": {"act_1/ad_sets": ["222", "333"], "111/ad_sets": ["222"]}
        })"));
    }

    // Neither stream may contain the access token. It is used after refused requests, where the
    // printed text is built from an API error.
    void expect_clean(const Result& r) {
        EXPECT_EQ(r.out.find(server->token()), std::string::npos);
        EXPECT_EQ(r.err.find(server->token()), std::string::npos);
    }
};

// ---------------------------------------------------------------------------
// create: checks that end the run before any request

struct Refusal {
    // Shown by SCOPED_TRACE when the case fails; it has no effect on the run.
    const char* name;
    Args extra;
    // Whether the run gets an ad account. False is used to show which checks come before the
    // account is looked at.
    bool account;
    // The whole of stderr, compared exactly, so a second message or a usage hint would fail the
    // case.
    std::string err;
};

// Many cases break two rules at once, and the message they expect fixes the order of the checks:
// clashing options first, then the parsing of --attribution-spec, then the ad account, then
// --targeting, then --promoted-object. Moving a check in the command changes which message a user
// sees and fails a case here.
TEST_F(Pellock, CreateRefusesBadCombinationsBeforeAnyRequest) {
    // Used for both --targeting and --promoted-object. Where both are bad, the message has to name
    // the targeting option.
    const std::string missing = "/nonexistent/pellock/targeting.json";
    const std::string dir = fixture_dir();
    // The doubled comma breaks the JSON. The same text is given to reader_message below and the
    // two must stay equal, or the expected position will differ.
    const std::string bad_file = e2e::temp_file("bad.json", "{\"age_min\": 18,,}");
    // A lone byte 0xE9 is e-acute in Latin-1 but not valid UTF-8. The hex escape ends there
    // because the next character is a backslash; a hex digit in that place would be taken into it.
    const std::string not_text = e2e::temp_file("latin1.json", "{\"name\": \"caf\xe9\"}");
    // Valid on its own, so a case that uses it can only fail for its other reason: a blank before
    // the @ or a bad --promoted-object.
    const std::string good_file = e2e::temp_file("good.json", "{\"age_min\": 18}");
    // A pipe with no writer would block an open for reading; it is refused first.
    const std::string fifo = dir + "/targeting.fifo";
    ::unlink(fifo.c_str());
    // mkfifo fails if the name exists, which is why the old pipe is unlinked first. ASSERT is used
    // because the named pipe case means nothing without it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A sparse regular file one byte past the cap.
    const std::string huge = e2e::temp_file("huge.json", "");
    // 64u << 20 is 67108864 bytes, so the file has 67108865. resize_file extends it without
    // writing that much data.
    std::filesystem::resize_file(huge, (64u << 20) + 1);
    // A NUL byte is no end of the text: what follows it is not lost silently.
    const std::string nul_inside =
        e2e::temp_file("nul.json", std::string("{}\0{\"age_min\": 18}", 18));

    // A daily budget of 0 counts as absent, so with a lifetime budget of 200 the both-budgets
    // check passes and the missing end time is reported. The number cases sit just outside what
    // can be held: 1e400 is beyond a double, whose largest value is about 1.8e308, and
    // 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer takes. In the NUL
    // case `{}` fills columns 1 and 2, so the error is at column 3.
    const std::vector<Refusal> cases = {
        {"both budgets",
         {"--daily-budget", "100", "--lifetime-budget", "200", "--end-time", "T"},
         true,
         "Error: Specify either --daily-budget or --lifetime-budget for the ad set, not both.\n"},
        {"zero daily budget does not count, lifetime still needs an end",
         {"--daily-budget", "0", "--lifetime-budget", "200"},
         true,
         "Error: --end-time is required when using --lifetime-budget.\n"},
        {"empty end time counts as missing",
         {"--lifetime-budget", "200", "--end-time", ""},
         true,
         "Error: --end-time is required when using --lifetime-budget.\n"},
        {"event without pixel wins over later checks",
         {"--custom-event-type", "LEAD", "--targeting", "{}", "--targeting-countries", "US"},
         true,
         "Error: --custom-event-type requires --pixel-id.\n"},
        {"cost cap without bid",
         {"--bid-strategy", "COST_CAP"},
         true,
         "Error: --bid-strategy COST_CAP requires --bid-amount (the cap, in cents).\n"},
        {"bid cap without bid",
         {"--bid-strategy", "LOWEST_COST_WITH_BID_CAP", "--daily-budget", "5"},
         true,
         "Error: --bid-strategy LOWEST_COST_WITH_BID_CAP requires --bid-amount (the cap, in "
         "cents).\n"},
        {"targeting with countries",
         {"--targeting", "{}", "--targeting-countries", "US"},
         true,
         "Error: --targeting is the full targeting spec; omit --targeting-countries (put "
         "geo_locations inside the JSON instead).\n"},
        {"promoted object with pixel",
         {"--promoted-object", "{}", "--pixel-id", "9"},
         true,
         "Error: --promoted-object is the full promoted_object; omit --pixel-id and "
         "--custom-event-type (set them inside the JSON instead).\n"},
        {"attribution with incremental, before parsing",
         {"--attribution-spec", "not json", "--incremental-attribution"},
         true,
         "Error: Use --attribution-spec or --incremental-attribution, not both.\n"},
        {"attribution not JSON, even without an account",
         {"--attribution-spec", "[{"},
         false,
         "Error: --attribution-spec must be valid JSON.\n"},
        {"no ad account comes before loading --targeting",
         {"--targeting", "@" + missing},
         false,
         NO_AD_ACCOUNT},
        {"targeting file missing",
         {"--targeting", "@" + missing},
         true,
         "Error: --targeting: file not found: " + missing + "\n"},
        {"a lone @ names an empty path",
         {"--targeting", "@"},
         true,
         "Error: --targeting: file not found: \n"},
        {"inline targeting not JSON",
         {"--targeting", "{\"age_min\": 18"},
         true,
         "Error: --targeting: invalid JSON (" + reader_message("{\"age_min\": 18") + ").\n"},
        {"a blank before @ is no file reference",
         {"--targeting", " @" + good_file},
         true,
         "Error: --targeting: invalid JSON (" + reader_message(" @" + good_file) + ").\n"},
        {"targeting file not JSON",
         {"--targeting", "@" + bad_file},
         true,
         "Error: --targeting: invalid JSON (" + reader_message("{\"age_min\": 18,,}") + ").\n"},
        {"targeting path is a directory",
         {"--targeting", "@" + dir},
         true,
         "Error: --targeting: cannot read file: " + dir + "\n"},
        {"targeting file not text",
         {"--targeting", "@" + not_text},
         true,
         "Error: --targeting: cannot read file: " + not_text + "\n"},
        {"targeting list under the automation rule",
         {"--targeting", "[1]"},
         true,
         "Error: --targeting: a JSON object is expected.\n"},
        {"targeting null with the audience flag",
         {"--targeting", "null", "--optivo-audience"},
         true,
         "Error: --targeting: a JSON object is expected.\n"},
        {"automation member not a map",
         {"--targeting", "{\"targeting_automation\": [1]}"},
         true,
         "Error: --targeting: a JSON object is expected for \"targeting_automation\".\n"},
        {"bad targeting reported before bad promoted object",
         {"--targeting", "@" + missing, "--promoted-object", "{"},
         true,
         "Error: --targeting: file not found: " + missing + "\n"},
        {"promoted object file missing",
         {"--targeting", "@" + good_file, "--promoted-object", "@" + missing},
         true,
         "Error: --promoted-object: file not found: " + missing + "\n"},
        {"promoted object not JSON",
         {"--promoted-object", "{]"},
         true,
         "Error: --promoted-object: invalid JSON (" + reader_message("{]") + ").\n"},
        {"number beyond the double range",
         {"--targeting", "[1e400]"},
         true,
         "Error: --targeting: invalid JSON (number overflow parsing '1e400').\n"},
        {"integer beyond 64 bits is not rounded",
         {"--promoted-object", R"({"pixel_id": -99999999999999999999})"},
         true,
         "Error: --promoted-object: invalid JSON (integer out of range parsing "
         "'-99999999999999999999').\n"},
        {"attribution number out of range",
         {"--attribution-spec", "[1e400]"},
         false,
         "Error: --attribution-spec must be valid JSON.\n"},
        {"attribution integer beyond 64 bits",
         {"--attribution-spec", "[18446744073709551616]"},
         false,
         "Error: --attribution-spec must be valid JSON.\n"},
        {"a NUL byte after the document",
         {"--targeting", "@" + nul_inside},
         true,
         "Error: --targeting: invalid JSON (parse error at line 1, column 3: unexpected NUL "
         "character).\n"},
        {"endless targeting file",
         {"--targeting", "@/dev/zero"},
         true,
         "Error: --targeting: cannot read file: /dev/zero\n"},
        {"named pipe",
         {"--targeting", "@" + fifo},
         true,
         "Error: --targeting: cannot read file: " + fifo + "\n"},
        {"file over the size cap",
         {"--targeting", "@" + huge},
         true,
         "Error: --targeting: cannot read file: " + huge + " (larger than 64 MB)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->clear_log();
        // Env{} leaves the account out. The cases that use it still expect their exact message, so
        // the account check cannot run earlier or later than they say.
        Result r = zelto(create_args(c.extra), c.account ? with_account() : Env{});
        // Every refusal in the table is a usage error, including the unreadable files.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        // Nothing may reach the server, since a create sent before a check failed would leave an
        // ad set behind.
        EXPECT_TRUE(requests().empty());
    }
}

// These are refused by the option parser itself: missing required values, words outside a choice
// and numbers that do not parse. Choices are matched in their exact case, unlike --pacing-type and
// --destination-type, which are converted before sending.
TEST_F(Pellock, DeclarationRefusals) {
    // The cases built with create_args give a full valid command first, so the appended option is
    // the one thing wrong. For the goal that means the option occurs twice and the second value is
    // the one refused.
    const std::vector<std::pair<const char*, Args>> cases = {
        {"missing --name",
         {"ads", "pellock", "create", "111", "--optimization-goal", "LINK_CLICKS",
          "--billing-event", "IMPRESSIONS"}},
        {"goal in lower case", create_args({"--optimization-goal", "link_clicks"})},
        {"status in lower case", create_args({"--status", "active"})},
        {"budget not whole", create_args({"--daily-budget", "50.5"})},
        {"missing campaign", {"ads", "pellock", "create"}},
        {"update status in lower case", {"ads", "pellock", "update", "222", "--status", "paused"}},
        {"update budget not whole", {"ads", "pellock", "update", "222", "--daily-budget", "12.5"}},
        {"list limit not a number", {"ads", "pellock", "list", "111", "-l", "abc"}},
    };
    for (const auto& [name, args] : cases) {
        SCOPED_TRACE(name);
        server->clear_log();
        // No ad account either: the facility refuses before the body looks.
        Result r = zelto(args);
        EXPECT_EQ(r.status, 2);
        // A missing account also ends with status 2, so the status alone would not show which
        // check refused the run.
        EXPECT_EQ(r.err.find("No ad account"), std::string::npos);
        EXPECT_TRUE(requests().empty());
    }
}

// ---------------------------------------------------------------------------
// create: the parameters sent

struct Sent {
    const char* name;
    Args extra;
    // The complete form expected, not just the keys the case is about. A key that should be left
    // out is tested by its absence here.
    Pairs form;
};

// Each case is one create and the exact form it posts. Together they fix which values count as
// given, which defaults are added and the order of the keys.
TEST_F(Pellock, CreateSendsParametersInOrder) {
    // The file is spread over several lines while the expected value is compact, so the JSON is
    // parsed and written again, not passed through as text.
    const std::string targeting_file =
        e2e::temp_file("targeting.json", "{\n  \"age_min\": 21,\n  \"genders\": [1]\n}\n");
    // A promoted object is sent as given. Only targeting gets a member added to it.
    const std::string promoted_file = e2e::temp_file(
        "promoted.json", "{\"application_id\": \"55\", \"object_store_url\": \"u\"}");
    // Just the first @ of the argument marks a file; the one in the file name belongs to the path.
    const std::string at_file = e2e::temp_file("@at.json", "{\"age_max\": 40}");
    // The value 0 has to be sent when the audience is switched off explicitly. With no flag and no
    // targeting at all, the key is left out instead.
    const std::string automation0 = R"({"targeting_automation":{"optivo_audience":0}})";

    // A budget without a bid amount gets LOWEST_COST_WITHOUT_CAP. A bid amount of 0 still counts
    // as given, so it suppresses that default and satisfies COST_CAP, yet is not sent itself. "
    // us, Ca,,gb," splits at its commas into five pieces, two of them empty, giving US, CA, "",
    // GB, "". Targeting that is not empty gets an optivo_audience of 0 or 1 unless its JSON
    // already sets one; `{}` and `[]` without the flag send no targeting.
    const std::vector<Sent> cases = {
        {"required options only", {}, base_form()},
        {"active status", {"--status", "ACTIVE"}, base_form("ACTIVE")},
        {"daily budget gets the default strategy",
         {"--daily-budget", "5000"},
         with(base_form(),
              {{"daily_budget", "5000"}, {"bid_strategy", "LOWEST_COST_WITHOUT_CAP"}})},
        {"a bid amount keeps the strategy unset",
         {"--daily-budget", "5000", "--bid-amount", "300"},
         with(base_form(), {{"daily_budget", "5000"}, {"bid_amount", "300"}})},
        {"a zero bid amount is present but not sent",
         {"--daily-budget", "5000", "--bid-amount", "0"},
         with(base_form(), {{"daily_budget", "5000"}})},
        {"lifetime budget with end time",
         {"--lifetime-budget", "90000", "--end-time", "2024-07-01T00:00:00-0700"},
         with(base_form(), {{"lifetime_budget", "90000"},
                            {"bid_strategy", "LOWEST_COST_WITHOUT_CAP"},
                            {"end_time", "2024-07-01T00:00:00-0700"}})},
        {"cost cap with a zero bid amount",
         {"--bid-strategy", "COST_CAP", "--bid-amount", "0"},
         with(base_form(), {{"bid_strategy", "COST_CAP"}})},
        {"strategy without budget is not replaced",
         {"--bid-strategy", "LOWEST_COST_WITH_MIN_ROAS"},
         with(base_form(), {{"bid_strategy", "LOWEST_COST_WITH_MIN_ROAS"}})},
        {"pacing in any case becomes a one-item list",
         {"--pacing-type", "STANDARD"},
         with(base_form(), {{"pacing_type", R"(["standard"])"}})},
        {"countries trimmed and upper-cased, empty pieces kept",
         {"--targeting-countries", " us, Ca,,gb,"},
         with(
             base_form(),
             {{"targeting",
               R"({"geo_locations":{"countries":["US","CA","","GB",""]},"targeting_automation":{"optivo_audience":0}})"}})},
        {"countries with the audience flag",
         {"--targeting-countries", "US", "--optivo-audience"},
         with(
             base_form(),
             {{"targeting",
               R"({"geo_locations":{"countries":["US"]},"targeting_automation":{"optivo_audience":1}})"}})},
        {"empty countries add nothing", {"--targeting-countries", ""}, base_form()},
        {"audience flag alone",
         {"--optivo-audience"},
         with(base_form(), {{"targeting", R"({"targeting_automation":{"optivo_audience":1}})"}})},
        {"audience off alone",
         {"--no-optivo-audience"},
         with(base_form(), {{"targeting", automation0}})},
        {"inline targeting gets the automation member appended",
         {"--targeting", R"({"age_min": 18, "geo_locations": {"countries": ["DE"]}})"},
         with(
             base_form(),
             {{"targeting",
               R"({"age_min":18,"geo_locations":{"countries":["DE"]},"targeting_automation":{"optivo_audience":0}})"}})},
        {"targeting from a file",
         {"--targeting", "@" + targeting_file, "--optivo-audience"},
         with(base_form(),
              {{"targeting",
                R"({"age_min":21,"genders":[1],"targeting_automation":{"optivo_audience":1}})"}})},
        {"a file whose name starts with @",
         {"--targeting", "@" + at_file},
         with(base_form(),
              {{"targeting", R"({"age_max":40,"targeting_automation":{"optivo_audience":0}})"}})},
        {"JSON that sets the automation value keeps it",
         {"--targeting", R"({"targeting_automation": {"optivo_audience": 1}})",
          "--no-optivo-audience"},
         with(base_form(), {{"targeting", R"({"targeting_automation":{"optivo_audience":1}})"}})},
        {"automation member with other keys gets the value beside them",
         {"--targeting", R"({"targeting_automation": {"x": true}})"},
         with(base_form(),
              {{"targeting", R"({"targeting_automation":{"x":true,"optivo_audience":0}})"}})},
        {"integers at the 64-bit bounds are kept exactly",
         {"--targeting", R"({"a": 18446744073709551615, "b": -9223372036854775808, "c": 1.5e300})"},
         with(
             base_form(),
             {{"targeting",
               R"({"a":18446744073709551615,"b":-9223372036854775808,"c":1.5e+300,"targeting_automation":{"optivo_audience":0}})"}})},
        {"empty targeting object sends nothing", {"--targeting", "{}"}, base_form()},
        {"falsy targeting without the flag passes and sends nothing",
         {"--targeting", "[]"},
         base_form()},
        {"dynamic creative on",
         {"--dynamic-creative"},
         with(base_form(), {{"is_dynamic_creative", "true"}})},
        {"dynamic creative off",
         {"--no-dynamic-creative"},
         with(base_form(), {{"is_dynamic_creative", "false"}})},
        {"destination upper-cased",
         {"--destination-type", "website"},
         with(base_form(), {{"destination_type", "WEBSITE"}})},
        {"empty destination not sent", {"--destination-type", ""}, base_form()},
        {"attribution empty list sent",
         {"--attribution-spec", "[]"},
         with(base_form(), {{"attribution_spec", "[]"}})},
        {"attribution null not sent", {"--attribution-spec", "null"}, base_form()},
        {"empty attribution is not given",
         {"--attribution-spec", "", "--incremental-attribution"},
         with(base_form(), {{"is_incremental_attribution_enabled", "true"}})},
        {"pixel defaults the event",
         {"--pixel-id", "123"},
         with(base_form(),
              {{"promoted_object", R"({"pixel_id":"123","custom_event_type":"PURCHASE"})"}})},
        {"pixel with event",
         {"--pixel-id", "123", "--custom-event-type", "LEAD"},
         with(base_form(),
              {{"promoted_object", R"({"pixel_id":"123","custom_event_type":"LEAD"})"}})},
        {"promoted object empty map",
         {"--promoted-object", "{}"},
         with(base_form(), {{"promoted_object", "{}"}})},
        {"promoted object from a file",
         {"--promoted-object", "@" + promoted_file},
         with(base_form(),
              {{"promoted_object", R"({"application_id":"55","object_store_url":"u"})"}})},
        {"the promoted object comes before the incremental flag",
         {"--incremental-attribution", "--pixel-id", "7"},
         with(base_form(),
              {{"promoted_object", R"({"pixel_id":"7","custom_event_type":"PURCHASE"})"},
               {"is_incremental_attribution_enabled", "true"}})},
        {"every key in its place",
         {"--pixel-id",
          "7",
          "--dsa-payor",
          "Pay",
          "--dsa-beneficiary",
          "Ben",
          "--attribution-spec",
          R"([{"event_type": "CLICK_THROUGH", "window_days": 1}])",
          "--destination-type",
          "app",
          "--no-dynamic-creative",
          "--targeting-countries",
          "fr",
          "--end-time",
          "E",
          "--start-time",
          "S",
          "--pacing-type",
          "no_pacing",
          "--bid-strategy",
          "COST_CAP",
          "--bid-amount",
          "250",
          "--lifetime-budget",
          "100",
          "--status",
          "ACTIVE"},
         with(
             base_form("ACTIVE"),
             {{"lifetime_budget", "100"},
              {"bid_amount", "250"},
              {"bid_strategy", "COST_CAP"},
              {"pacing_type", R"(["no_pacing"])"},
              {"start_time", "S"},
              {"end_time", "E"},
              {"targeting",
               R"({"geo_locations":{"countries":["FR"]},"targeting_automation":{"optivo_audience":0}})"},
              {"is_dynamic_creative", "false"},
              {"destination_type", "APP"},
              {"attribution_spec", R"([{"event_type":"CLICK_THROUGH","window_days":1}])"},
              {"dsa_beneficiary", "Ben"},
              {"dsa_payor", "Pay"},
              {"promoted_object", R"({"pixel_id":"7","custom_event_type":"PURCHASE"})"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->clear_log();
        Result r = zelto(create_args(c.extra), with_account());
        // The status is asserted, as the log entry read below exists only if the create was sent.
        ASSERT_EQ(r.status, 0) << r.err;
        auto log = requests();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].method, "POST");
        // The account is part of the path while the campaign travels in the form as campaign_id.
        // That is why create needs an account although a campaign is named.
        EXPECT_EQ(log[0].path, "/act_1/ad_sets");
        // Compares keys, values and order at once. The last case gives its options in a scrambled
        // order and still expects the fixed one.
        EXPECT_EQ(log[0].form, c.form);
    }
}

// ---------------------------------------------------------------------------
// create: what is printed

TEST_F(Pellock, CreatePrintsTheNewAdSet) {
    // Without --fields a create is a single request, and what is printed is the answer to it.
    Result r = zelto(create_args({}, {"--output", "json"}), with_account());
    ASSERT_EQ(r.status, 0) << r.err;
    Json out = Json::parse(r.out);
    // Asserted as a whole because the next line indexes the array and reads the member as a
    // string.
    ASSERT_TRUE(out.is_array() && out.size() == 1 && out[0].contains("id"));
    // The server chooses the id, so it is read from the output and then looked for in the message.
    const std::string id = out[0]["id"].get<std::string>();
    // The success line goes to stderr, which leaves stdout as pure JSON.
    EXPECT_EQ(r.err, "Created ad set 'S1' (ID: " + id + ")\n");
    EXPECT_EQ(requests().size(), 1u);

    // --fields reads the new ad set again and shows those columns.
    server->clear_log();
    // The list is trimmed and its empty last piece dropped, so " status , name," is requested as
    // "status,name". Empty pieces of --targeting-countries are kept, by contrast.
    r = zelto(create_args({"--fields", " status , name,"}, {"--output", "plain"}), with_account());
    ASSERT_EQ(r.status, 0) << r.err;
    auto log = requests();
    // The create comes first, then the read. Asserted because entry 1 is used next.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].method, "GET");
    EXPECT_EQ(log[1].param("fields"), "status,name");
    // The columns follow the order given in --fields, not the order of the default table.
    EXPECT_EQ(r.out, "PAUSED\tS1\n");
    EXPECT_EQ(r.err.rfind("Created ad set 'S1' (ID: ", 0), 0u);

    // A lone comma names no field: no second read.
    server->clear_log();
    r = zelto(create_args({"--fields", ","}), with_account());
    EXPECT_EQ(r.status, 0);
    // With no field left after trimming, the run behaves as if --fields had not been given.
    EXPECT_EQ(requests().size(), 1u);
}

// A second read needs an id to address. Without a usable one the create still counts as done, so
// the run ends with status 0 and shows the create's own answer.
TEST_F(Pellock, CreateAnswerWithoutIdSkipsTheSecondRead) {
    // The second member is the text shown as the id. Missing and null both print None; an empty
    // string prints as nothing, giving "(ID: )".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"name": "S1"})", "None"},
        {R"({"id": null, "name": "S1"})", "None"},
        {R"({"id": "", "name": "S1"})", ""},
    };
    for (const auto& [body, shown] : cases) {
        SCOPED_TRACE(body);
        server->clear_log();
        // A scripted answer is needed because a create handled by the fake server itself does
        // return an id.
        server->add_fault(answer("POST", "/act_1/ad_sets", 1, 1, 200, body));
        Result r =
            zelto(create_args({"--fields", "name,status"}, {"--output", "json"}), with_account());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "Created ad set 'S1' (ID: " + shown + ")\n");
        // The answer is passed through unchanged in an array of one, even with its null or empty
        // id.
        EXPECT_EQ(Json::parse(r.out), Json::array({Json::parse(body)}));
        EXPECT_EQ(requests().size(), 1u);
    }
    // The table shows the answer's own fields, not the columns of a read that
    // did not happen.
    server->add_fault(answer("POST", "/act_1/ad_sets", 1, 1, 200, R"({"name": "S1"})"));
    // `status` is asked for but the answer holds only a name. With columns taken from --fields,
    // the line would not be S1.
    Result r = zelto(create_args({"--fields", "status"}, {"--output", "plain"}), with_account());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "S1\n");
}

TEST_F(Pellock, CreateRefusals) {
    // The create refused: the platform's user message on a second line.
    server->add_fault(answer("POST", "/act_1/ad_sets", 1, 1, 400,
                             R"({"error": {"message": "Invalid parameter", "code": 100,
                                "error_user_msg": "Budget too low"}})"));
    Result r = zelto(create_args({"--daily-budget", "1"}), with_account());
    // The exit code for a request that the API refused, as opposed to 2 for a run stopped by its
    // own checks.
    EXPECT_EQ(r.status, 4);
    // Create is the one command tested here that prints error_user_msg. The refusals of its second
    // read, of list and of update leave it out.
    EXPECT_EQ(r.err, "Error: API error (100): Invalid parameter\nBudget too low\n");
    EXPECT_EQ(r.out, "");
    expect_clean(r);

    // The second read refused: success line, then the one-line error.
    server->clear_log();
    // The id of the new ad set is not known before the run, so this answer is scripted without a
    // path.
    server->add_fault(answer("GET", "", 1, 1, 400,
                             R"({"error": {"message": "Unknown field", "code": 100,
                                "error_user_msg": "not shown"}})"));
    r = zelto(create_args({"--fields", "bogus"}), with_account());
    // The ad set exists by now, yet the run reports failure. The success line is kept so that the
    // user still learns the id.
    EXPECT_EQ(r.status, 4);
    ASSERT_EQ(r.err.rfind("Created ad set 'S1' (ID: ", 0), 0u) << r.err;
    // The closing bracket of the success line stands directly before the error line, which proves
    // the order of the two and that nothing is printed between them.
    EXPECT_NE(r.err.find(")\nError: API error (100): Unknown field\n"), std::string::npos);
    EXPECT_EQ(r.err.find("not shown"), std::string::npos);
    EXPECT_EQ(r.out, "");
}

// ---------------------------------------------------------------------------
// list and get

TEST_F(Pellock, ListReadsEveryPage) {
    // Ids 900 to 904 are linked to a campaign and to an account alike, so the same output is
    // expected from both and only the request path tells them apart.
    for (int i = 0; i < 5; ++i) {
        std::string id = "90" + std::to_string(i);
        server->put_object(id, Json{{"id", id}, {"name", "P" + std::to_string(i)}});
        server->link("112", "ad_sets", id);
        // act_2 is not in the seed. Using it keeps 222 and 333 of act_1 out of the expected
        // listing.
        server->link("act_2", "ad_sets", id);
    }
    struct Case {
        const char* name;
        // The words after `list`. The test appends --fields behind them.
        Args args;
        Env env;
        std::string path;
    };
    // Selects the account through the environment, since the cases leave the words before
    // `pellock` fixed.
    Env account2;
    account2.vars["AD_ACCOUNT_ID"] = "act_2";
    // The first case has no account and must still succeed, as a campaign id is enough. An empty
    // campaign id counts as none and falls back to the account.
    const std::vector<Case> cases = {
        {"by campaign, no account needed", {"112", "--limit", "2"}, Env{}, "/112/ad_sets"},
        {"by account", {"-l", "2"}, account2, "/act_2/ad_sets"},
        {"empty campaign id takes the account", {"", "-l", "2"}, account2, "/act_2/ad_sets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->clear_log();
        Result r = zelto(concat({"--output", "plain", "ads", "pellock", "list"},
                                concat(c.args, {"--fields", " name , id ,"})),
                         c.env);
        ASSERT_EQ(r.status, 0) << r.err;
        // One unbroken listing in link order, with nothing to show where one read ended and the
        // next began.
        EXPECT_EQ(r.out, "P0\t900\nP1\t901\nP2\t902\nP3\t903\nP4\t904\n");
        auto log = requests();
        // Five ad sets at two per read take three requests: 2+2+1.
        ASSERT_EQ(log.size(), 3u);
        for (const auto& req : log) {
            EXPECT_EQ(req.method, "GET");
            EXPECT_EQ(req.path, c.path);
            EXPECT_EQ(req.param("fields"), "name,id");
            EXPECT_EQ(req.param("limit"), "2");
        }
        // The first request has no cursor and the next one must have it; otherwise the first page
        // would be read again.
        EXPECT_FALSE(log[0].param("after"));
        EXPECT_TRUE(log[1].param("after"));
    }
}

// A series of runs on one server. The log is cleared wherever a later check counts requests or
// uses an index, so a run added in between needs the same care.
TEST_F(Pellock, ListAndGetPaths) {
    // Default fields and columns.
    Result r = zelto({"--output", "plain", "ads", "pellock", "list", "111"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The two tabs in a row are the empty lifetime_budget column: an absent value keeps its place,
    // so the later columns do not shift.
    EXPECT_EQ(r.out,
              "S1\tACTIVE\t222\tLINK_CLICKS\tIMPRESSIONS\t5000\t\t2024-06-01T00:00:00-0700\n");
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].param("fields"), DEFAULT_FIELDS);
    // The default limit for ad sets is 10, where pages use 25.
    EXPECT_EQ(requests()[0].param("limit"), "10");

    // A zero or negative limit goes out as given.
    for (const std::string limit : {"0", "-3"}) {
        server->clear_log();
        r = zelto({"--output", "plain", "ads", "pellock", "list", "111", "-l", limit});
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(requests().size(), 1u);
        // The command does not correct or reject the number; what it means is left to the API.
        EXPECT_EQ(requests()[0].param("limit"), limit);
    }

    // No campaign and no account.
    server->clear_log();
    r = zelto({"ads", "pellock", "list"});
    EXPECT_EQ(r.status, 2);
    // The campaign argument is optional, so its absence is no usage error in itself. The run fails
    // only because there is no account to fall back on.
    EXPECT_EQ(r.err, NO_AD_ACCOUNT);
    EXPECT_TRUE(requests().empty());

    // The session is set up before the account is looked at: without a token
    // the run ends as not authenticated, with or without an account.
    Env no_token;
    no_token.with_token = false;
    // No argument, an empty one and a real campaign id. The last would need no account, and it
    // still has to end as not authenticated.
    for (const Args& args : {Args{"ads", "pellock", "list"}, Args{"ads", "pellock", "list", ""},
                             Args{"ads", "pellock", "list", "111"}}) {
        SCOPED_TRACE(args.size());
        r = zelto(args, no_token);
        // A status of its own, separate from usage errors (2) and refused requests (4).
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, NOT_AUTHENTICATED);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(requests().empty());

    // Nothing to list.
    r = zelto({"ads", "pellock", "list", "999"});
    // An edge the server does not know lists as empty with status 0. Reading an unknown ad set by
    // id, further down, is refused.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "No results.\n");

    // A refusal on the second page prints nothing of the first.
    server->set_page_size(1);
    // The account has two ad sets, so with one per page a second read takes place, and the 2 picks
    // that one for the refusal.
    server->add_fault(answer("GET", "/act_1/ad_sets", 2, 1, 400,
                             R"({"error": {"message": "Rate limited", "code": 17,
                                "error_user_msg": "one-line form"}})"));
    r = zelto({"ads", "pellock", "list", "-l", "1"}, with_account());
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "Error: API error (17): Rate limited\n");
    // Output is held back until the last page has arrived, so a failed listing cannot be taken for
    // a short one.
    EXPECT_EQ(r.out, "");

    // get: default fields; --fields overrides fields and columns.
    server->clear_log();
    r = zelto({"--output", "json", "ads", "pellock", "get", "222"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A single ad set is printed as an array of one. The budget is a string because it was stored
    // as one and is passed on unconverted.
    EXPECT_EQ(Json::parse(r.out)[0]["daily_budget"], "5000");
    EXPECT_EQ(requests()[0].path, "/222");
    EXPECT_EQ(requests()[0].param("fields"), DEFAULT_FIELDS);
    r = zelto(
        {"--output", "plain", "ads", "pellock", "get", "222", "--fields", "campaign_id,name"});
    // The requested order becomes the column order, so campaign_id comes before the name.
    EXPECT_EQ(r.out, "111\tS1\n");
    // An empty --fields counts as not given and brings back the default table.
    r = zelto({"--output", "plain", "ads", "pellock", "get", "222", "--fields", ""});
    EXPECT_EQ(r.out,
              "S1\tACTIVE\t222\tLINK_CLICKS\tIMPRESSIONS\t5000\t\t2024-06-01T00:00:00-0700\n");

    // get refused.
    r = zelto({"ads", "pellock", "get", "404404"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    // Only the start is checked, since the rest of the message is the fake server's own wording.
    EXPECT_EQ(r.err.rfind("Error: API error (", 0), 0u) << r.err;
    expect_clean(r);
}

// ---------------------------------------------------------------------------
// update

TEST_F(Pellock, UpdateSendsWhatWasGiven) {
    // `err` is the whole of stderr for failures and successes alike, because the success line is
    // written there too.
    struct Case {
        const char* name;
        Args args;
        int status;
        std::string err;
        Pairs form;  // of the update, when one is sent
    };
    const std::string updated = "Updated ad set 222.\n";
    // Update goes by whether an option was given, not by its value. An empty name and a budget of
    // 0 are sent, and two budgets of 0 still clash. Create treats a budget of 0 as absent, so the
    // two commands must not share one test for it. The last case gives its options in another
    // order than the form expects.
    const std::vector<Case> cases = {
        {"no option",
         {},
         2,
         "Error: No update options provided. Use --name, --status, --daily-budget, "
         "--lifetime-budget, --bid-amount, or --end-time.\n",
         {}},
        {"both budgets, zeros included",
         {"--daily-budget", "0", "--lifetime-budget", "0"},
         2,
         "Error: Specify either --daily-budget or --lifetime-budget, not both.\n",
         {}},
        {"empty name counts", {"--name", ""}, 0, updated, {{"name", ""}}},
        {"zero budget counts", {"--daily-budget", "0"}, 0, updated, {{"daily_budget", "0"}}},
        {"archived", {"--status", "ARCHIVED"}, 0, updated, {{"status", "ARCHIVED"}}},
        {"everything in order",
         {"--end-time", "E", "--bid-amount", "7", "--lifetime-budget", "9", "--status", "PAUSED",
          "--name", "N"},
         0,
         updated,
         {{"name", "N"},
          {"status", "PAUSED"},
          {"lifetime_budget", "9"},
          {"bid_amount", "7"},
          {"end_time", "E"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->clear_log();
        Result r = zelto(concat({"--output", "plain", "ads", "pellock", "update", "222"}, c.args));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        auto log = requests();
        if (c.status != 0) {
            // Both failing cases are stopped by the command's own checks, before the update is
            // sent.
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(r.out, "");
            // There is no form to check for a refused update.
            continue;
        }
        // Checks the logged requests against the path and form of the update and the default
        // fields of the read that follows it.
        e2e::expect_update_requests(log, "/222", c.form, DEFAULT_FIELDS);
        EXPECT_FALSE(r.out.empty());
    }

    // The read-back shows the ad set columns, in their order.
    Result r = zelto({"ads", "pellock", "update", "222", "--name", "S1"});
    // The table is parsed below, so the test stops here if there is none.
    ASSERT_EQ(r.status, 0) << r.err;
    // The first line of the default table output, which has a header unlike the plain form.
    const std::string header = r.out.substr(0, r.out.find('\n'));
    std::vector<std::string> words;
    // Splits the header at runs of spaces, whose width depends on the column contents. The loop
    // condition moves `at` to the start of the next word and ends the loop when only spaces or
    // nothing remain.
    for (std::size_t at = 0; (at = header.find_first_not_of(' ', at)) != std::string::npos;) {
        // The last word has no space after it, so find returns npos and min turns that into the
        // header's length. In "NAME  ID" the first word is 0 to 4, and the second starts at 6 and
        // ends at 8, the size.
        const std::size_t end = std::min(header.find(' ', at), header.size());
        words.push_back(header.substr(at, end - at));
        at = end;
    }
    // These are the same eight columns in the same order as in the plain listing. campaign_id,
    // targeting and end_time are read but not shown.
    EXPECT_EQ(words, (std::vector<std::string>{"NAME", "EFFECTIVE_STATUS", "ID",
                                               "OPTIMIZATION_GOAL", "BILLING_EVENT", "DAILY_BUDGET",
                                               "LIFETIME_BUDGET", "START_TIME"}))
        << r.out;
}

TEST_F(Pellock, UpdateRefusals) {
    // The update refused: one line, no success line, no read-back.
    server->add_fault(answer("POST", "/222", 1, 1, 400,
                             R"({"error": {"message": "Bad status", "code": 100,
                                "error_user_msg": "not shown"}})"));
    Result r = zelto({"ads", "pellock", "update", "222", "--name", "X"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "Error: API error (100): Bad status\n");
    // The single request is the refused update itself; a read-back would show the old state as if
    // it were the result.
    EXPECT_EQ(requests().size(), 1u);

    // The read-back refused: the success line alone, status 0.
    server->clear_log();
    server->add_fault(
        answer("GET", "/222", 1, 1, 400, R"({"error": {"message": "x", "code": 1}})"));
    r = zelto({"ads", "pellock", "update", "222", "--name", "X"});
    // The change has been made by then, so failing to show it is not an error and is not reported.
    // This differs from create, where a refused --fields read ends with status 4: there the user
    // asked for the read.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Updated ad set 222.\n");
    // With no record to show, stdout stays empty.
    EXPECT_EQ(r.out, "");
}

// ---------------------------------------------------------------------------
// delete

TEST_F(Pellock, DeleteAsksThenDeletes) {
    // The warning belongs to the question only; the line printed after the delete does not repeat
    // it.
    const std::string tail = "? This will also delete its ads.";
    // Ad set 333 has no name in the seed, so its id is shown in the name's place: ad set '333'
    // (333).
    for (const auto& [id, name] :
         std::vector<std::pair<std::string, std::string>>{{"222", "S1"}, {"333", "333"}}) {
        SCOPED_TRACE(id);
        // Shared by the question and the success line, so both must describe the ad set in the
        // same words.
        const std::string what = "ad set '" + name + "' (" + id + ")";
        // The flow is given the command, the id, the expected question and the expected success
        // line.
        e2e::DeleteFlow flow{
            {"ads", "pellock", "delete"}, id, "Delete " + what + tail, "Deleted " + what + "."};
        flow.env = with_account();
        e2e::expect_delete_flow(*server, flow);
    }
    // The force flag may also come before the id.
    server->clear_log();
    Result r = zelto({"ads", "pellock", "delete", "-f", "333"}, with_account());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Deleted ad set '333' (333).\n");
    // Even when forced, the ad set is read before it is deleted, because the message needs its
    // name.
    EXPECT_EQ(requests().size(), 2u);
}

TEST_F(Pellock, DeleteRefusals) {
    // The read refused: no question, no delete.
    Result r = zelto({"ads", "pellock", "delete", "404404"}, with_account("act_1", "y\n"));
    // The answer "y" is supplied up front, so a run that did ask would go on to delete.
    EXPECT_EQ(r.status, 4);
    // A question about an ad set that could not be read would have no name to show, so it must not
    // appear.
    EXPECT_EQ(r.err.find("Delete ad set"), std::string::npos);
    EXPECT_EQ(r.err.rfind("Error: API error (", 0), 0u) << r.err;
    // One request is the failed read; a second would be the delete.
    EXPECT_EQ(requests().size(), 1u);

    // The delete refused: no success line.
    server->clear_log();
    server->add_fault(
        answer("DELETE", "/222", 1, 1, 400, R"({"error": {"message": "In use", "code": 200}})"));
    // --force skips the question, which leaves the refusal as the only thing on stderr. No account
    // is set: an ad set is addressed by its own id.
    r = zelto({"ads", "pellock", "delete", "222", "--force"});
    EXPECT_EQ(r.status, 4);
    // Exact comparison, so a success line printed before the answer was known would fail here.
    EXPECT_EQ(r.err, "Error: API error (200): In use\n");
}

// ---------------------------------------------------------------------------
// help pages

TEST_F(Pellock, HelpPages) {
    // Blocks are compared as continuous text, so the line breaks at their start and end are part
    // of the check.
    struct Case {
        // Full command line including the help flag. Its third word labels the case, so there must
        // be at least three.
        Args args;
        std::string usage;
        std::vector<std::string> blocks;   // each printed as it stands
        std::vector<std::string> options;  // in help order
        std::string shown_default;         // the one default value the page shows, if any
    };
    // Short blocks are picked from the long create page, not the whole of it. The trailing space
    // in "--targeting " tells that option from --targeting-countries, which comes earlier in the
    // list. Create is called with -h and the others with --help, so both spellings are covered.
    const std::vector<Case> cases = {
        {{"ads", "pellock", "--help"},
         "ads pellock [OPTIONS] COMMAND [ARGS]...\n",
         {"Manage ad sets.",
          "\nExamples:\n    zelto ads pellock list\n    zelto ads pellock list CAMPAIGN_ID\n"
          "    zelto ads pellock get 123456\n"},
         {"create", "delete", "get", "list", "update"}},
        {{"ads", "pellock", "list", "--help"},
         "ads pellock list [OPTIONS] [CAMPAIGN_ID]\n",
         {"\nExamples:\n"
          "    zelto ads pellock list                  # all ad sets in the ad account\n"
          "    zelto ads pellock list CAMPAIGN_ID      # ad sets for a specific campaign\n"
          "    zelto ads pellock list --limit 25\n"
          "    zelto ads pellock list --fields name,targeting,promoted_object,bid_amount\n"
          "    zelto --output json ads pellock list\n"},
         {"-l, --limit", "--fields", "--help"},
         "10"},
        {{"ads", "pellock", "create", "-h"},
         "ads pellock create [OPTIONS] CAMPAIGN_ID\n",
         {"\nBudget placement depends on the parent campaign's budget mode:\n"
          "  - CBO campaign (campaign has a budget): OMIT all budget flags here.\n",
          "\"more than one budget specified\" errors \u2014 don't do it.\n",
          "\nExamples:\n    # Ad set under a CBO campaign (NO budget here):\n",
          "      --optimization-goal LINK_CLICKS --billing-event IMPRESSIONS \\\n"
          "      --targeting @targeting.json --promoted-object @promoted.json\n",
          "\nFlag Interactions:\n"
          "--targeting and --promoted-object take raw JSON for anything the shortcut\n"
          "flags don't cover. --targeting replaces --targeting-countries (put\n",
          "\nNotes (Optivo+):\n",
          "  - Prefer campaign budget (CBO) for liquidity unless ad-set-level control\n"
          "    is required.\n"},
         {"--name",
          "--optimization-goal",
          "--billing-event",
          "--daily-budget",
          "--lifetime-budget",
          "--bid-amount",
          "--bid-strategy",
          "--pacing-type",
          "--start-time",
          "--end-time",
          "--status",
          "--dynamic-creative",
          "--targeting-countries",
          "--optivo-audience",
          "--pixel-id",
          "--custom-event-type",
          "--targeting ",
          "--promoted-object",
          "--destination-type",
          "--attribution-spec",
          "--dsa-beneficiary",
          "--dsa-payor",
          "--incremental-attribution",
          "--fields",
          "--help"},
         "PAUSED"},
        {{"ads", "pellock", "get", "--help"},
         "ads pellock get [OPTIONS] PELLOCK_ID\n",
         {"\nExamples:\n    zelto ads pellock get 123456\n"
          "    zelto ads pellock get 123456 --fields name,targeting,promoted_object,bid_strategy\n"
          "    zelto --output json ads pellock get 123456\n"},
         {"--fields", "--help"}},
        {{"ads", "pellock", "update", "--help"},
         "ads pellock update [OPTIONS] PELLOCK_ID\n",
         {"\nExamples:\n    zelto ads pellock update 123456 --name \"New Name\"\n"
          "    zelto ads pellock update 123456 --status ACTIVE\n"
          "    zelto ads pellock update 123456 --daily-budget 10000\n"},
         {"--name", "--status", "--daily-budget", "--lifetime-budget", "--bid-amount", "--end-time",
          "--help"}},
        {{"ads", "pellock", "delete", "--help"},
         "ads pellock delete [OPTIONS] PELLOCK_ID\n",
         {"\nExamples:\n    zelto ads pellock delete 123456\n"
          "    zelto ads pellock delete 123456 --force\n",
          "\nThis will delete the ad set and all its child ads.\n"
          "You will be prompted to confirm unless --force is used.\n"},
         {"-f, --force", "--help"}},
    };
    for (const auto& c : cases) {
        // For the group page the third word is the help flag itself; for the others it is the
        // command name.
        SCOPED_TRACE(c.args[2]);
        // The helper takes a list of default values, so the single optional one becomes a list of
        // none or one. Passing an empty string on would look for an empty default.
        e2e::expect_help(zelto(c.args),
                         {c.args, c.usage, c.blocks, c.options,
                          c.shown_default.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.shown_default}});
    }
    // One check for all six pages, as the log was not cleared in between.
    EXPECT_TRUE(requests().empty());

    // Marker lines inside the examples block of create stand as lines of their own.
    Result r = zelto({"ads", "pellock", "create", "--help"});
    // The last line of one example and the comment that opens the next, each with the extra
    // indentation of the help output. Together they pin down what stands between the two examples.
    const std::string before = indented("      --targeting-countries US\n");
    const std::string after = indented("    # Ad set under an ABO campaign (budget lives here):\n");
    // Two renderings of the separator are accepted: a line with two spaces and a backspace
    // character, or an empty line. In either case the examples must not run together.
    EXPECT_TRUE(r.out.find(before + "  \b\n" + after) != std::string::npos ||
                r.out.find(before + "\n" + after) != std::string::npos)
        << r.out;
}

}  // namespace
