// The `page` group and the business lookup through the real binary against the fake server.
#include <map>
#include <optional>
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

const std::string PAGE_FIELDS = "id,name,category";

// A scripted page of an edge read: `data` and no further page.
std::string page_of(const Json& data) { return Json{{"data", data}}.dump(); }

// The seed is built so that output alone tells which path ran. Business b1 has page 12 on both
// edges, so a right join prints three lines and a plain concatenation four. Page 21 belongs to b2
// alone. The accounts cover the three results of a lookup: act_1 names b1, act_2 has no business
// member, act_3 has one with an empty id.
class Page : public e2e::E2E {
protected:
    // An override replaces the base method and gtest calls only this one, so the base set-up is
    // called by hand, before the first use of `server`.
    void SetUp() override {
        E2E::SetUp();
        server->seed(Json::parse(R"({
            "objects": {
                "act_1": {"id": "act_1", "business": {"id": "b1", "name": "Biz"}},
                "act_2": {"id": "act_2", "name": "No business"},
                "act_3": {"id": "act_3", "business": {"id": ""}},
                "11": {"id": "11", "name": "Eleven", "category": "Shop"},
                "12": {"id": "12", "name": "Twelve", "category": "Cafe", "link": "x"},
                "13": {"id": "13", "name": "Thirteen", "category": "Band"},
                "21": {"id": "21", "name": "Other", "category": "Club"}
            },
            "edges": {"b1/owned_pages": ["11", "12"], "b1/client_pages": ["12", "13"],
                      "b2/owned_pages": ["21"]}
        })"));
    }

    // Every request received, as "METHOD path".
    static std::vector<std::string> paths(const std::vector<fake_velquor::LoggedRequest>& log) {
        // Log order is kept and nothing is merged, so comparing the result checks the number and
        // the sequence of requests as well as their targets.
        std::vector<std::string> out;
        for (const auto& req : log) out.push_back(req.method + " " + req.path);
        return out;
    }
};

// ---------------------------------------------------------------------------
// list: the join of owned and client pages

TEST_F(Page, ListJoinsOwnedThenClientPagesOncePerId) {
    // Owned: 11, 12, 11 again; client: 12, 13. Page 11 keeps its first place
    // with its last record; page 12 stands among the owned pages with the
    // client record.
    server->add_fault(e2e::answer("GET", "/b9/owned_pages", 1, 1, 200, page_of(Json::parse(R"([
        {"id": "11", "name": "Own eleven", "category": "Shop"},
        {"id": "12", "name": "Own twelve", "category": "Cafe"},
        {"id": "11", "name": "Own eleven again", "category": "Shop"}])"))));
    server->add_fault(e2e::answer("GET", "/b9/client_pages", 1, 1, 200, page_of(Json::parse(R"([
        {"id": "12", "name": "Client twelve", "category": "Bar", "extra": true},
        {"id": "13", "name": "Client thirteen", "category": "Band"}])"))));

    // The seed has no edges for b9, so the rows can come only from the two scripted answers.
    Result r = zelto({"--output", "json", "ads", "--business-id", "b9", "page", "list"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Parsing and dumping drops the layout of the printed JSON but leaves its key order under
    // test. Traced: 11 takes place 0, 12 takes place 1, the second 11 overwrites place 0, the
    // client 12 overwrites place 1 and 13 is appended. The `extra` member shows that JSON output
    // is not cut down to the three table columns.
    EXPECT_EQ(Json::parse(r.out).dump(),
              R"([{"id":"11","name":"Own eleven again","category":"Shop"},)"
              R"({"id":"12","name":"Client twelve","category":"Bar","extra":true},)"
              R"({"id":"13","name":"Client thirteen","category":"Band"}])");

    // The same join on seeded data: 11 and 12 from the owned edge, 12 and 13 from the client edge,
    // three lines in all. Plain output has tabs between columns and no header.
    r = zelto({"--output", "plain", "ads", "--business-id", "b1", "page", "list"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "11\tEleven\tShop\n12\tTwelve\tCafe\n13\tThirteen\tBand\n");
}

// Follows the page cursor through both edges, then checks how --limit reaches the query.
TEST_F(Page, ListReadsEveryPageOfBothEdges) {
    // Five owned pages and three client pages, two of them owned too.
    for (int i = 31; i <= 36; ++i) {
        const std::string id = std::to_string(i);
        server->put_object(id, {{"id", id}, {"name", "P" + id}, {"category", "C"}});
    }
    // Of the client ids 33, 36 and 31 only 36 is new. It is printed last, while 33 and 31 keep the
    // places the owned edge gave them.
    for (const char* id : {"31", "32", "33", "34", "35"}) server->link("b3", "owned_pages", id);
    for (const char* id : {"33", "36", "31"}) server->link("b3", "client_pages", id);

    Result r =
        zelto({"--output", "plain", "ads", "--business-id", "b3", "page", "list", "-l", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "31\tP31\tC\n32\tP32\tC\n33\tP33\tC\n34\tP34\tC\n35\tP35\tC\n36\tP36\tC\n");

    auto log = requests();
    // With two per read, five owned pages take three requests (2+2+1) and three client pages take
    // two (2+1). The owned edge is read to its end before the client edge is started.
    EXPECT_EQ(paths(log), (std::vector<std::string>{"GET /b3/owned_pages", "GET /b3/owned_pages",
                                                    "GET /b3/owned_pages", "GET /b3/client_pages",
                                                    "GET /b3/client_pages"}));
    // Follow-up reads must repeat the field list and the limit, not just carry the cursor.
    for (const auto& req : log) {
        EXPECT_EQ(req.param("fields"), PAGE_FIELDS);
        EXPECT_EQ(req.param("limit"), "2");
    }
    // Entry 0 is the first owned read, 2 the third owned read and 3 the first client read. The
    // cursor must start afresh on the second edge, since one taken from the owned edge means
    // nothing there.
    EXPECT_FALSE(log[0].param("after"));
    EXPECT_TRUE(log[2].param("after"));
    EXPECT_FALSE(log[3].param("after"));

    // The default limit is 25; 0 and negative limits go out unchanged.
    for (const std::string limit : {"", "0", "-3"}) {
        SCOPED_TRACE(limit);
        // The log grows across runs, so it is emptied to keep the earlier reads with limit 2 out
        // of the check below.
        server->clear_log();
        Args args = {"--output", "plain", "ads", "--business-id", "b1", "page", "list"};
        // An empty string stands for leaving the option out, which is the case that expects 25.
        if (!limit.empty()) args = e2e::concat(args, {"--limit", limit});
        r = zelto(args);
        EXPECT_EQ(r.status, 0) << r.err;
        for (const auto& req : requests())
            EXPECT_EQ(req.param("limit"), limit.empty() ? "25" : limit);
    }
}

// The seed knows no b0. An empty owned edge does not end the run early: the client edge is still
// asked. Having nothing to list is a success, and the notice goes to stderr so that stdout stays
// empty for a reader of the output.
TEST_F(Page, ListOfABusinessWithoutPages) {
    Result r = zelto({"ads", "--business-id", "b0", "page", "list"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "No results.\n");
    EXPECT_EQ(paths(requests()),
              (std::vector<std::string>{"GET /b0/owned_pages", "GET /b0/client_pages"}));
}

// ---------------------------------------------------------------------------
// list: the business lookup

TEST_F(Page, ListLooksUpTheBusinessOnlyWhenNoneIsGiven) {
    struct Case {
        const char* label;
        Args ads;  // between `ads` and `page`
        std::map<std::string, std::optional<std::string>> env;
        bool looks_up;         // the one GET /<account>?fields=business
        std::string business;  // whose pages are read; "" when none is found
    };
    // The cases fix the order of precedence: a non-empty --business-id, then BUSINESS_ID, then the
    // owner of the ad account. An empty value counts as not given at each stage. Where a business
    // is already known, act_1 is still supplied in two cases to show that it is not looked up.
    const std::vector<Case> cases = {
        {"option", {"--business-id", "b2"}, {{"AD_ACCOUNT_ID", "act_1"}}, false, "b2"},
        {"environment", {}, {{"BUSINESS_ID", "b2"}, {"AD_ACCOUNT_ID", "act_1"}}, false, "b2"},
        {"option wins over the environment",
         {"--business-id", "b2"},
         {{"BUSINESS_ID", "b1"}},
         false,
         "b2"},
        {"owner of the account option", {"--ad-account-id", "act_1"}, {}, true, "b1"},
        {"owner of the account from the environment", {}, {{"AD_ACCOUNT_ID", "act_1"}}, true, "b1"},
        {"empty business id counts as none",
         {"--business-id", "", "--ad-account-id", "act_1"},
         {},
         true,
         "b1"},
        {"account without a business", {"--ad-account-id", "act_2"}, {}, true, ""},
        {"account whose business id is empty", {"--ad-account-id", "act_3"}, {}, true, ""},
        {"neither business nor account", {}, {}, false, ""},
        {"both empty", {}, {{"BUSINESS_ID", ""}, {"AD_ACCOUNT_ID", ""}}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        Env env;
        env.vars = c.env;
        // The options of a case belong to the `ads` group, so they have to stand before the word
        // `page`.
        Result r = zelto(
            e2e::concat(e2e::concat({"--output", "plain", "ads"}, c.ads), {"page", "list"}), env);
        // The expected requests are gathered in the order they must be sent: the lookup if there
        // is one, then the two edges of the business found.
        std::vector<std::string> expected;
        if (c.looks_up) {
            // A case with options must have the account id as its last word, and a case that looks
            // up without options must set AD_ACCOUNT_ID, because at() throws for a missing key. A
            // new case has to keep to this.
            const std::string account = c.ads.empty() ? *c.env.at("AD_ACCOUNT_ID") : c.ads.back();
            expected.push_back("GET /" + account);
        }
        // A lookup that finds nothing ends like no account at all: status 2 and the same message.
        // For act_2 the one expected request is the lookup; with both variables empty no request
        // is expected.
        if (c.business.empty()) {
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, e2e::NO_BUSINESS);
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            // The cases name only b1 and b2, so anything other than b1 here means b2.
            EXPECT_EQ(r.out, c.business == "b1"
                                 ? "11\tEleven\tShop\n12\tTwelve\tCafe\n13\tThirteen\tBand\n"
                                 : "21\tOther\tClub\n");
            expected.push_back("GET /" + c.business + "/owned_pages");
            expected.push_back("GET /" + c.business + "/client_pages");
        }
        auto log = requests();
        EXPECT_EQ(paths(log), expected);
        // A failed EXPECT does not stop the test, so an empty log is possible here and must not be
        // indexed.
        if (c.looks_up && !log.empty()) {
            EXPECT_EQ(log[0].param("fields"), "business");
        }
    }
}

TEST_F(Page, RefusedLookupIsTheRunsOwnError) {
    // Not the no-business message, not status 4, and no page read follows.
    server->add_fault(e2e::refuse("GET", "/act_1"));
    Result r = zelto({"ads", "--ad-account-id", "act_1", "page", "list"});
    // A refused list or get request ends with status 4; a refused lookup ends with status 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, e2e::REFUSAL_LINE);
    EXPECT_EQ(paths(requests()), std::vector<std::string>{"GET /act_1"});

    // An account the platform does not know: its own code and message.
    server->clear_log();
    r = zelto({"ads", "--ad-account-id", "act_404", "page", "list"});
    EXPECT_EQ(r.status, 1);
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(r.err.rfind("Error: API error (100): Unsupported get request.", 0), 0u) << r.err;
    // The first line break being the last character means that exactly one line was printed.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(requests().size(), 1u);
}

// ---------------------------------------------------------------------------
// list: refusals and broken answers

TEST_F(Page, ListRefusals) {
    struct Case {
        const char* label;
        std::string path;
        int nth;
    };
    // The nth value picks which matching request is refused. Business b1 has two owned pages, so
    // with `-l 1` there is a second owned read to refuse.
    const std::vector<Case> cases = {
        {"owned pages", "/b1/owned_pages", 1},
        {"second page of owned pages", "/b1/owned_pages", 2},
        {"client pages after the owned ones", "/b1/client_pages", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        server->add_fault(e2e::refuse("GET", c.path, c.nth));
        // The lookup succeeds first; the refusal is then a guarded one.
        Result r = zelto({"ads", "--ad-account-id", "act_1", "page", "list", "-l", "1"});
        EXPECT_EQ(r.status, 4);
        // Records from the reads that succeeded must not be printed once a later one is refused.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, e2e::REFUSAL_LINE);
        // The lookup is first and the refused path last, so nothing was requested after the
        // refusal.
        EXPECT_EQ(requests()[0].path, "/act_1");
        EXPECT_EQ(requests().back().path, c.path);
    }
}

TEST_F(Page, ListPageWithoutIdEndsWithOneErrorLine) {
    for (const char* edge : {"owned_pages", "client_pages"}) {
        SCOPED_TRACE(edge);
        server->clear_log();
        server->add_fault(e2e::answer("GET", std::string("/b1/") + edge, 1, 1, 200,
                                      page_of(Json::parse(R"([{"name": "No id"}])"))));
        Result r = zelto({"ads", "--business-id", "b1", "page", "list"});
        // Here the server answered with 200 and the content is at fault, hence status 1 and not
        // the 4 of a refusal.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Error: A page in the answer of the Velquor API has no id.\n");
        // Both reads are made before the join looks at any id.
        EXPECT_EQ(paths(requests()),
                  (std::vector<std::string>{"GET /b1/owned_pages", "GET /b1/client_pages"}));
    }

    // Both reads run to their end first: a refused client read is reported
    // even when an owned page has no id.
    server->clear_log();
    server->add_fault(e2e::answer("GET", "/b1/owned_pages", 1, 1, 200,
                                  page_of(Json::parse(R"([{"name": "No id"}])"))));
    server->add_fault(e2e::refuse("GET", "/b1/client_pages"));
    Result r = zelto({"ads", "--business-id", "b1", "page", "list"});
    // Status 4 and not 1 shows that the refusal won over the missing id.
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, e2e::REFUSAL_LINE);
}

// ---------------------------------------------------------------------------
// get

TEST_F(Page, GetReadsOnePageWithoutBusinessOrAccount) {
    // `get` addresses the page by its own id, so it works with neither a business nor an account
    // set.
    Result r = zelto({"--output", "plain", "ads", "page", "get", "12"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "12\tTwelve\tCafe\n");
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].path, "/12");
    EXPECT_EQ(requests()[0].param("fields"), PAGE_FIELDS);

    // A single page is still printed as an array of one. The account is given here to show that
    // `get` ignores it for lookups; the log is not cleared, so the count of two is one request for
    // each run.
    r = zelto({"--output", "json", "ads", "--ad-account-id", "act_1", "page", "get", "13"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Json::parse(r.out).dump(), R"([{"id":"13","name":"Thirteen","category":"Band"}])");
    EXPECT_EQ(requests().size(), 2u);  // no business lookup

    server->add_fault(e2e::refuse("GET", "/11"));
    r = zelto({"ads", "page", "get", "11"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, e2e::REFUSAL_LINE);

    // A missing argument is a usage error, status 2, and the message has to name the argument.
    r = zelto({"ads", "page", "get"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("PAGE_ID"), std::string::npos) << r.err;
}

// ---------------------------------------------------------------------------
// help

TEST_F(Page, HelpPages) {
    // The text blocks have to match the printed help with their blank lines and indentation. The
    // 25 expected for `list` is the default limit that the paging test sees on the wire.
    const std::vector<e2e::HelpCase> cases = {
        {{"ads", "page", "--help"},
         "ads page [OPTIONS] COMMAND [ARGS]...\n",
         {"Manage Trellan Pages.\n\nExamples:\n    zelto ads page list\n"
          "    zelto ads page get 123456\n    zelto --output json ads page list\n"},
         {"get", "list"}},
        {{"ads", "page", "list", "--help"},
         "ads page list [OPTIONS]\n",
         {"List Trellan Pages you have access to.\n\n"
          "Shows all pages the authenticated user or system user can manage.\n"
          "Use the page ID from this list with --page-id in creative commands.\n\n"
          "Examples:\n    zelto ads page list\n    zelto ads page list --limit 50\n"
          "    zelto --output json ads page list\n"},
         {"-l, --limit INTEGER", "Maximum number of pages to return.", "--help"},
         {"25"}},
        {{"ads", "page", "get", "--help"},
         "ads page get [OPTIONS] PAGE_ID\n",
         {"Get details for a specific Trellan Page.\n\n"
          "Examples:\n    zelto ads page get 123456\n    zelto --output json ads page get "
          "123456\n"},
         {"--help"}},
    };
    e2e::expect_help_pages(*server, cases);
    // Help has to work without contacting the server.
    EXPECT_TRUE(requests().empty());
}

}  // namespace
