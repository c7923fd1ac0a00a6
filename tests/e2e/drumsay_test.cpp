// The `drumsay` group (ad accounts) through the real binary against the fake server.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/helpers.h"

namespace {

using e2e::Args;
using e2e::Env;
using e2e::Result;
using fake_velquor::Json;

// Compared as one string with the `fields` parameter of both list and get requests, so a field
// added, dropped or moved in the command must be changed here in the same place.
const std::string ACCOUNT_FIELDS = "id,name,account_status,currency,timezone_name,amount_spent";

// What `get` writes to standard error, with status 2, when neither the argument nor the
// configuration yields an account.
const std::string NO_ACCOUNT_SPECIFIED =
    "Error: No ad account specified.\n"
    "Pass an account ID (e.g., act_123456) or set --ad-account-id / AD_ACCOUNT_ID.\n";

// What `current` writes in the same situation. It has no "Error: " in front because the command
// still ends with status 0.
const std::string NOT_CONFIGURED =
    "No ad account configured.\nSet one with --ad-account-id or AD_ACCOUNT_ID.\n";

// `owner` is not in ACCOUNT_FIELDS, so the exact JSON comparison below would fail if unrequested
// fields reached the output. `amount_spent` is text, which is why the expected JSON has it in
// quotes.
Json account(const std::string& id, const std::string& name) {
    return {{"id", id},          {"name", name},           {"account_status", 1},
            {"currency", "EUR"}, {"timezone_name", "UTC"}, {"amount_spent", "1200"},
            {"owner", "x"}};
}

// The 1, EUR and UTC repeat what account() fixes, so the two must change together. amount_spent
// has no column: ("act_1", "A1") gives act_1, A1, 1, EUR, UTC with tabs between.
std::string plain_line(const std::string& id, const std::string& name) {
    return id + "\t" + name + "\t1\tEUR\tUTC\n";
}

// Five accounts hang on `me` and are what `list` finds; two more exist without a link, so `get`
// can reach them while the list tests still count five.
class Drumsay : public e2e::E2E {
protected:
    void SetUp() override {
        // GoogleTest calls just the most derived SetUp, so the base one must be called by hand,
        // and before the lines below use `server`.
        E2E::SetUp();
        for (int i = 1; i <= 5; ++i) {
            const std::string id = e2e::numbered("act_", i);
            server->put_object(id, account(id, e2e::numbered("A", i)));
            server->link("me", "ad_accounts", id);
        }
        // Target of the case that configures the bare id 987.
        server->put_object("act_987", account("act_987", "Configured"));
        // Target of the argument ACT_1: the upper-case start does not count as a prefix, so "act_"
        // is put in front of it.
        server->put_object("act_ACT_1", account("act_ACT_1", "Upper"));
    }
};

// ---------------------------------------------------------------------------
// list

TEST_F(Drumsay, ListReadsEveryPageOfTheUsersAccounts) {
    // The limit is a page size, not a cap on the result: five accounts at two a page come as 2, 2
    // and 1, hence the three requests expected below.
    Result r = zelto({"--output", "plain", "ads", "drumsay", "list", "--limit", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string expected;
    for (int i = 1; i <= 5; ++i)
        expected += plain_line(e2e::numbered("act_", i), e2e::numbered("A", i));
    EXPECT_EQ(r.out, expected);

    auto log = requests();
    ASSERT_EQ(log.size(), 3u);
    // Follow-up pages must repeat the fields and the limit, not just carry the cursor.
    for (const auto& req : log) {
        EXPECT_EQ(req.method, "GET");
        EXPECT_EQ(req.path, "/me/ad_accounts");
        EXPECT_EQ(req.param("fields"), ACCOUNT_FIELDS);
        EXPECT_EQ(req.param("limit"), "2");
    }
    // The first request has no cursor to send; the two later ones continue from the page before.
    EXPECT_FALSE(log[0].param("after"));
    EXPECT_TRUE(log[1].param("after"));
    EXPECT_TRUE(log[2].param("after"));
}

TEST_F(Drumsay, ListFormatsAndDefaults) {
    // JSON keeps amount_spent; the default limit is 25.
    Result r = zelto({"--output", "json", "ads", "drumsay", "list"});
    // An assertion, so that a failed run stops here and its output is not handed to the parser,
    // which throws on text that is not JSON.
    ASSERT_EQ(r.status, 0) << r.err;
    Json shown = Json::parse(r.out);
    ASSERT_EQ(shown.size(), 5u);
    // Comparing the dumped text also fixes the key order, which is that of ACCOUNT_FIELDS.
    EXPECT_EQ(shown[0].dump(), R"({"id":"act_1","name":"A1","account_status":1,"currency":"EUR",)"
                               R"("timezone_name":"UTC","amount_spent":"1200"})");
    // Five accounts fit in one page of 25, so no second request follows.
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].param("limit"), "25");

    // The table shows the five columns, not amount_spent.
    r = zelto({"ads", "drumsay", "list"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string header = r.out.substr(0, r.out.find('\n'));
    // Each search starts where the last column was found, so the order is checked too. After a
    // missing column `at` is npos and the remaining searches fail with it.
    std::size_t at = 0;
    for (const char* column : {"ID", "NAME", "ACCOUNT_STATUS", "CURRENCY", "TIMEZONE_NAME"}) {
        std::size_t found = header.find(column, at);
        EXPECT_NE(found, std::string::npos) << column << " in " << header;
        at = found;
    }
    EXPECT_EQ(header.find("AMOUNT_SPENT"), std::string::npos) << header;

    // No configured account is needed, and a limit of 0 or below goes out as given.
    for (const std::string limit : {"0", "-3"}) {
        // Without this, requests()[0] would still be the request of an earlier run.
        server->clear_log();
        // The "-3" after -l must be read as its value, not as an unknown option. The account is
        // empty here, which does no harm because the list is read through `me`.
        r = zelto({"--output", "plain", "ads", "drumsay", "list", "-l", limit},
                  e2e::with_account(""));
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_FALSE(requests().empty());
        EXPECT_EQ(requests()[0].param("limit"), limit);
    }
}

TEST_F(Drumsay, ListWithoutAccountsAndRefused) {
    // A second server without objects, since the fixture's own has five accounts linked. It is
    // passed to run_zelto explicitly.
    fake_velquor::Server empty;
    empty.start();
    Result r = e2e::run_zelto({"ads", "drumsay", "list"}, {}, &empty);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The notice goes to standard error, so a script reading standard output gets nothing instead
    // of a sentence.
    EXPECT_EQ(r.err, "No results.\n");
    empty.stop();

    // A refusal on a later page prints nothing of the earlier ones; the line
    // carries no user message.
    for (int nth : {1, 2}) {
        SCOPED_TRACE(nth);
        // With two accounts a page, nth 1 refuses the first page and nth 2 the second, when two
        // records have already been received.
        server->add_fault(e2e::refuse("GET", "/me/ad_accounts", nth));
        r = zelto({"ads", "drumsay", "list", "-l", "2"});
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, e2e::REFUSAL_LINE);
        server->clear_log();
    }
}

// ---------------------------------------------------------------------------
// get

struct GetCase {
    const char* label;
    Args args;  // after `ads`
    Env env;
    std::string path;  // "" when no request may be made
};

// The order is argument, then configured account, then an error. An empty string counts as absent
// in both places, so `get ""` with act_5 configured asks for /act_5.
TEST_F(Drumsay, GetTakesTheArgumentElseTheConfiguredAccount) {
    Env empty_account = e2e::with_account("");
    const std::vector<GetCase> cases = {
        {"prefixed id", {"drumsay", "get", "act_2"}, {}, "/act_2"},
        {"bare id gets the prefix", {"drumsay", "get", "2"}, {}, "/act_2"},
        {"prefix test is case-sensitive", {"drumsay", "get", "ACT_1"}, {}, "/act_ACT_1"},
        {"argument wins over the account",
         {"drumsay", "get", "act_3"},
         e2e::with_account("act_1"),
         "/act_3"},
        {"configured account, bare", {"--ad-account-id", "987", "drumsay", "get"}, {}, "/act_987"},
        {"configured account from the environment",
         {"drumsay", "get"},
         e2e::with_account("act_4"),
         "/act_4"},
        {"empty argument takes the account",
         {"drumsay", "get", ""},
         e2e::with_account("act_5"),
         "/act_5"},
        {"nothing configured", {"drumsay", "get"}, {}, ""},
        {"empty configured account", {"drumsay", "get", ""}, empty_account, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        // The case's words come after `ads` because --ad-account-id belongs to that word, while
        // --output belongs to the root and must stand before it.
        Result r = zelto(e2e::concat({"--output", "plain", "ads"}, c.args), c.env);
        auto log = requests();
        if (c.path.empty()) {
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, NO_ACCOUNT_SPECIFIED);
            EXPECT_TRUE(log.empty());
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.err;
        // Dropping the slash turns the path into the server's key: "/act_2" becomes "act_2".
        const std::string id = c.path.substr(1);
        // The expected name is read back from the server, so act_987 yields "Configured" without a
        // column for it in the table.
        EXPECT_EQ(r.out, plain_line(id, server->object(id).value()["name"].get<std::string>()));
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].method, "GET");
        EXPECT_EQ(log[0].path, c.path);
        EXPECT_EQ(log[0].param("fields"), ACCOUNT_FIELDS);
    }
}

TEST_F(Drumsay, GetRefused) {
    // The fault is set on /act_2 while the command gets a bare 2, so it is met only if the prefix
    // is added before sending.
    server->add_fault(e2e::refuse("GET", "/act_2"));
    Result r = zelto({"--output", "json", "ads", "drumsay", "get", "2"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, e2e::REFUSAL_LINE);
}

// ---------------------------------------------------------------------------
// current

TEST_F(Drumsay, CurrentPrintsTheConfiguredAccountWithoutAnyRequest) {
    struct Case {
        const char* label;
        Args args;  // after `ads`
        Env env;
        std::string out;
        std::string err;
    };
    // The value is shown as it was configured: 987 stays bare here, although `get` would ask for
    // act_987.
    const std::vector<Case> cases = {
        {"option, as configured",
         {"--ad-account-id", "987", "drumsay", "current"},
         {},
         "Ad Account ID: 987\n",
         ""},
        {"environment",
         {"drumsay", "current"},
         e2e::with_account("act_5"),
         "Ad Account ID: act_5\n",
         ""},
        {"nothing configured", {"drumsay", "current"}, {}, "", NOT_CONFIGURED},
        {"empty account", {"drumsay", "current"}, e2e::with_account(""), "", NOT_CONFIGURED},
    };
    for (const auto& c : cases) {
        // The same text is expected for both formats: --output has no effect on this command.
        for (const char* format : {"table", "json"}) {
            SCOPED_TRACE(std::string(c.label) + " " + format);
            Env env = c.env;
            env.with_token = false;  // no session is needed
            Result r = zelto(e2e::concat({"--output", format, "ads"}, c.args), env);
            // Having no account is an answer here, not a failure, unlike in `get`, which ends with
            // status 2.
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, c.out);
            EXPECT_EQ(r.err, c.err);
        }
    }
    // The log is not cleared in the loop, so this one check covers all eight runs.
    EXPECT_TRUE(requests().empty());

    // Plain lines even on a terminal: no colour, no "Error: ".
    Env tty;
    tty.tty = true;
    Result r = zelto({"ads", "drumsay", "current"}, tty);
    EXPECT_EQ(r.status, 0);
    // The escape character starts a colour sequence, so its absence shows that the line is
    // uncoloured.
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No ad account configured."), std::string::npos) << r.err;
}

// ---------------------------------------------------------------------------
// help

TEST_F(Drumsay, HelpPages) {
    const std::vector<e2e::HelpCase> cases = {
        {{"ads", "drumsay", "--help"},
         "ads drumsay [OPTIONS] COMMAND [ARGS]...\n",
         {"Manage ad accounts.\n\nExamples:\n    zelto ads drumsay list\n"
          "    zelto ads drumsay get act_123456\n    zelto ads drumsay current\n"},
         {"current", "get", "list"}},
        {{"ads", "drumsay", "list", "--help"},
         "ads drumsay list [OPTIONS]\n",
         {"List ad accounts you have access to.\n\n"
          "Shows all ad accounts the authenticated user or system user can manage.\n"
          "Use an account ID from this list with --ad-account-id or AD_ACCOUNT_ID.\n\n"
          "Examples:\n    zelto ads drumsay list\n    zelto ads drumsay list --limit 50\n"
          "    zelto --output json ads drumsay list\n"},
         {"-l, --limit INTEGER", "Maximum number of ad accounts to return.", "--help"},
         {"25"}},
        {{"ads", "drumsay", "get", "--help"},
         "ads drumsay get [OPTIONS] [ACCOUNT_ID]\n",
         {"Get details for a specific ad account.\n\n"
          "If ACCOUNT_ID is omitted, uses the currently configured ad account\n"
          "(--ad-account-id or AD_ACCOUNT_ID).\n\n"
          "Examples:\n    zelto ads drumsay get act_123456\n"
          "    zelto ads drumsay get                       # uses configured ad account\n"
          "    zelto --output json ads drumsay get act_123456\n"},
         {"--help"}},
        {{"ads", "drumsay", "current", "--help"},
         "ads drumsay current [OPTIONS]\n",
         {"Show the currently configured ad account.\n\n"
          "Examples:\n    zelto ads drumsay current\n"},
         {"--help"}},
    };
    // The expected texts include line breaks and indentation, so a reworded or rewrapped help page
    // has to be updated here as well.
    e2e::expect_help_pages(*server, cases);
    EXPECT_TRUE(requests().empty());
}

}  // namespace
