// `zelto ads dataset ...` against the fake Velquor server.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/helpers.h"

namespace {

using e2e::Args;
using e2e::concat;
using e2e::Env;
using e2e::env_with;
using e2e::Result;
using fake_velquor::Json;
using fake_velquor::Pairs;

// The `fields` value expected for both list and get, compared as text, so the order of the names
// matters. It is not the order of the output: the request asks for id before name, while the plain
// rows print the name first.
const std::string PIXEL_FIELDS =
    "id,name,creation_time,last_fired_time,owner_business,is_unavailable";

// Only `list` can work with either an ad account or a business, so its message names both.
// Commands that must have a business expect e2e::NO_BUSINESS instead.
const std::string NO_ACCOUNT_OR_BUSINESS =
    "Error: No ad account or business ID configured.\n"
    "Use --ad-account-id / AD_ACCOUNT_ID or --business-id / BUSINESS_ID.\n";

// The phrase that leads to the terms message stands in error_user_msg and not in message. The
// create cases depend on that: the same phrase in message alone, or in other letter case, is
// treated as an ordinary refusal.
const std::string TERMS_BODY =
    R"({"error": {"message": "Permissions error", "code": 200,
        "error_user_msg": "Please accept the Pixel Terms of Service first."}})";

// Seeds one small world for the whole group: act_1 belongs to biz_1, which has two datasets, while
// act_2 has no business but one dataset of its own. Tests pick the account according to whether
// the business lookup should succeed. Runs without account options or environment have neither an
// account nor a business, so each test states what it needs.
class DatasetTest : public e2e::E2E {
protected:
    void SetUp() override {
        E2E::SetUp();
        // px2 and px3 have no dates on purpose, which gives blank columns in the output. The entry
        // "me" makes u_9 the user that a read of /me returns, and that id appears in the
        // assignment checks.
        server->seed(Json::parse(R"({
            "objects": {
                "act_1": {"id": "act_1", "business": {"id": "biz_1", "name": "Biz"}},
                "act_2": {"id": "act_2"},
                "biz_1": {"id": "biz_1"},
                "u_9": {"id": "u_9", "name": "Me"},
                "px1": {"id": "px1", "name": "P1", "creation_time": "2024-01-01",
                        "last_fired_time": "2024-02-01", "is_unavailable": false},
                "px2": {"id": "px2", "name": "P2"},
                "px3": {"id": "px3", "name": "P3"},
                "cat_7": {"id": "cat_7"}
            },
            "edges": {"biz_1/ads_pixels": ["px1", "px2"], "act_2/ads_pixels": ["px3"]},
            "me": "u_9"
        })"));
    }
};

// ---------------------------------------------------------------------------
// list and get

TEST_F(DatasetTest, ListTakesTheBusinessFirst) {
    struct Case {
        const char* label;
        Args args;  // after `zelto`
        Env env;
        std::vector<std::string> paths;  // every request, in order
        std::string out;
    };
    // In plain output, missing values still keep their tabs, so the row for P2 ends in two empty
    // columns. The owner and the availability flag are requested but not printed.
    const std::string p12 = "P1\tpx1\t2024-01-01\t2024-02-01\nP2\tpx2\t\t\n";
    // The cases run from the strongest source to the weakest. A business given as an option or in
    // the environment is used directly, with one request. An ad account alone costs a read first:
    // act_1 leads to biz_1, while act_2 has no business, so its own datasets are listed.
    const std::vector<Case> cases = {
        {"given business wins over the ad account",
         {"-o", "plain", "ads", "--business-id", "biz_1", "dataset", "list"},
         env_with({{"AD_ACCOUNT_ID", "act_2"}}),
         {"/biz_1/ads_pixels"},
         p12},
        {"business from the environment",
         {"-o", "plain", "ads", "dataset", "list"},
         env_with({{"BUSINESS_ID", "biz_1"}}),
         {"/biz_1/ads_pixels"},
         p12},
        {"business resolved from the ad account",
         {"-o", "plain", "ads", "--ad-account-id", "act_1", "dataset", "list"},
         {},
         {"/act_1", "/biz_1/ads_pixels"},
         p12},
        {"ad account without a business lists its own",
         {"-o", "plain", "ads", "--ad-account-id", "act_2", "dataset", "list"},
         {},
         {"/act_2", "/act_2/ads_pixels"},
         "P3\tpx3\t\t\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The requests are counted and indexed per case, so those of the case before have to go.
        server->clear_log();
        Result r = zelto(c.args, c.env);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        auto log = requests();
        // A wrong count must stop the test here, since the loop below indexes both lists with the
        // same `i`.
        ASSERT_EQ(log.size(), c.paths.size());
        for (std::size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].path, c.paths[i]);
        // Two requests mean that the ad account was read first to find its business. That read
        // should ask for nothing but the business field.
        if (log.size() == 2) {
            EXPECT_EQ(log[0].param("fields"), "business");
        }
        EXPECT_EQ(log.back().param("fields"), PIXEL_FIELDS);
        // No case passes a limit, so 25 is the default page size, the same value that the help
        // page for list is expected to show.
        EXPECT_EQ(log.back().param("limit"), "25");
    }
}

TEST_F(DatasetTest, ListEdges) {
    // Neither a business nor an ad account: no request.
    Result r = zelto({"ads", "dataset", "list"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, NO_ACCOUNT_OR_BUSINESS);
    EXPECT_EQ(r.out, "");
    // The missing setting is found before the server is contacted. This and the next run add
    // nothing to the log, so the paging check further down can count from zero without clearing
    // it.
    EXPECT_TRUE(requests().empty());

    // An empty business id counts as none.
    r = zelto({"ads", "--business-id", "", "dataset", "list"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, NO_ACCOUNT_OR_BUSINESS);

    // The limit is the page size; every page is printed.
    r = zelto({"-o", "plain", "ads", "--business-id", "biz_1", "dataset", "list", "-l", "1"});
    // biz_1 has two datasets, so a limit of 1 needs two pages. The output equals that of an
    // unlimited run, and the second request carries the `after` cursor, which shows that the limit
    // sets the page size and not the number of rows.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "P1\tpx1\t2024-01-01\t2024-02-01\nP2\tpx2\t\t\n");
    auto log = requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].param("limit"), "1");
    EXPECT_TRUE(log[1].param("after").has_value());

    // An empty edge.
    r = zelto({"ads", "--business-id", "biz_empty", "dataset", "list"});
    // An edge without entries is a success, and the notice goes to stderr, so a script that reads
    // stdout gets no stray text.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "No results.\n");

    // A refused read: the short line.
    server->add_fault(e2e::refuse("GET", "/biz_1/ads_pixels"));
    r = zelto({"ads", "--business-id", "biz_1", "dataset", "list"});
    EXPECT_EQ(r.status, 4);
    // A refused read prints the line without the user message. Refused writes, such as those in
    // the connect tests, expect REFUSAL_LINE_WITH_USER_MESSAGE.
    EXPECT_EQ(r.err, e2e::REFUSAL_LINE);
    EXPECT_EQ(r.out, "");
}

TEST_F(DatasetTest, RefusedBusinessLookupIsOneErrorLine) {
    // One fault has to serve four runs. The 0 in place of a position makes it apply to each read
    // of act_1, where a plain refusal would be used up by the first command.
    server->add_fault(e2e::refuse("GET", "/act_1", 0));
    // These are the four commands that look for a business through the ads group's account.
    // connect and disconnect also name act_5, but that is only the account to share with, so the
    // refused read of act_1 still stops them. The `-f` keeps disconnect from asking, so its stderr
    // holds the error line alone.
    for (const Args& command : {Args{"list"}, Args{"create", "--name", "X"},
                                Args{"connect", "px1", "--ad-account-id", "act_5"},
                                Args{"disconnect", "px1", "--ad-account-id", "act_5", "-f"}}) {
        SCOPED_TRACE(command[0]);
        server->clear_log();
        Result r = zelto(concat({"ads", "--ad-account-id", "act_1", "dataset"}, command));
        // A refused lookup ends with status 1, unlike the 4 of a refused command request. Scripts
        // can see the difference, so the two must not be merged.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Error: API error (100): Invalid parameter\n");
        EXPECT_EQ(r.out, "");
        // The lookup is the only request: no dataset is listed, created, shared or removed once it
        // has failed.
        EXPECT_EQ(requests().size(), 1u);
    }
}

TEST_F(DatasetTest, GetNeedsNoAccount) {
    Result r = zelto({"-o", "json", "ads", "dataset", "get", "px1"});
    EXPECT_EQ(r.status, 0) << r.err;
    // JSON output is an array even for a single dataset, hence the index 0.
    EXPECT_EQ(Json::parse(r.out)[0]["name"], "P1");
    auto log = requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "/px1");
    EXPECT_EQ(log[0].param("fields"), PIXEL_FIELDS);

    r = zelto({"ads", "dataset", "get", "nope"});
    EXPECT_EQ(r.status, 4);
    // The text after the code is the server's own, so only the start of the line is checked. rfind
    // with position 0 looks at the beginning only, and the count of line breaks makes sure the
    // error stays on one line.
    EXPECT_EQ(r.err.rfind("Error: API error (100): ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
}

// ---------------------------------------------------------------------------
// create

TEST_F(DatasetTest, CreateAssignsTheCurrentUser) {
    // Creating a dataset takes three requests in a fixed order: the dataset is made under the
    // business, the current user is read, and that user is assigned. The assignment comes last
    // because its path needs the new dataset's id and its form needs the user's id.
    Result r = zelto({"-o", "plain", "ads", "--business-id", "biz_1", "dataset", "create", "--name",
                      "My Pixel"});
    EXPECT_EQ(r.status, 0) << r.err;
    auto log = requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/biz_1/ads_pixels");
    EXPECT_EQ(log[0].form, (Pairs{{"name", "My Pixel"}}));
    // The server picks the id, so it is taken from the end of the business's edge, where the new
    // dataset was added behind the seeded px1 and px2.
    const std::string id = *server->edge("biz_1", "ads_pixels").rbegin();
    EXPECT_EQ(log[1].method, "GET");
    EXPECT_EQ(log[1].path, "/me");
    EXPECT_EQ(log[1].param("fields"), "id");
    EXPECT_EQ(log[2].method, "POST");
    EXPECT_EQ(log[2].path, "/" + id + "/assigned_users");
    // The task list is sent as JSON text without spaces and compared as a string, so its order
    // counts. It includes EDIT, which the default of `assign-user` does not.
    EXPECT_EQ(log[2].form,
              (Pairs{{"user", "u_9"}, {"tasks", R"(["ADVERTISE","ANALYZE","EDIT"])"}}));
    EXPECT_EQ(r.err, "Created dataset 'My Pixel' (ID: " + id +
                         ")\n"
                         "Assigned current user (u_9) to dataset.\n");
    // Every returned field is a column.
    EXPECT_EQ(r.out, id + "\n");
}

TEST_F(DatasetTest, CreateWithoutAnIdAssignsNobody) {
    // The answer succeeds but holds no id, so there is no dataset to assign a user to. The command
    // still reports success, prints None for the id and stops after one request, without reading
    // the current user.
    server->add_fault(e2e::answer("POST", "/biz_1/ads_pixels", 1, 1, 200, R"({"name": "X"})"));
    Result r =
        zelto({"-o", "plain", "ads", "--business-id", "biz_1", "dataset", "create", "--name", "X"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Created dataset 'X' (ID: None)\n");
    EXPECT_EQ(r.out, "X\n");
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(DatasetTest, CreateRefusedAssignmentIsOnlyAWarning) {
    struct Case {
        const char* label;
        std::string method;
        std::string path;
    };
    // Both steps after the creation are made to fail in turn. The assignment's path contains an id
    // that does not exist yet, so its fault uses an empty path, which matches whatever path the
    // request has. Such a fault would hit the creation as well if it were not moved to the second
    // POST.
    for (const Case& c :
         {Case{"user read refused", "GET", "/me"}, Case{"assignment refused", "POST", ""}}) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        fake_velquor::Fault fault = e2e::refuse(c.method, c.path, 1,
                                                R"({"error": {"message": "No rights", "code": 10,
                                                    "error_user_msg": "Ask an admin."}})");
        if (c.method == "POST") fault.nth = 2;  // the second POST: after the create
        server->add_fault(fault);
        Result r = zelto({"ads", "--business-id", "biz_1", "dataset", "create", "--name", "X"});
        // The dataset exists by now, so a failed assignment must not turn the run into an error; a
        // caller that saw one might create the dataset again. The warning takes the server's
        // message "No rights" and leaves out the user message "Ask an admin.".
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(
            e2e::ends_with(r.err, ")\nWarning: Could not assign user to dataset: No rights\n"))
            << r.err;
        // The new dataset is still printed as a table, which means the warning did not replace the
        // result.
        EXPECT_NE(r.out.find("ID"), std::string::npos) << r.out;
    }
}

TEST_F(DatasetTest, CreateRefusals) {
    // The link used when the environment sets no web address. The cases add the business id as a
    // query, either the given one or the one found through the ad account.
    const std::string link = "https://business.zelto.com/latest/settings/events_dataset_and_pixel/";
    struct Case {
        const char* label;
        Args ads;  // between `ads` and `dataset`
        Env env;
        std::string body;
        int status;
        std::string err;
        int requests;
    };
    const std::vector<Case> cases = {
        {"no business", {}, {}, "", 2, e2e::NO_BUSINESS, 0},
        {"ad account without a business",
         {"--ad-account-id", "act_2"},
         {},
         "",
         2,
         e2e::NO_BUSINESS,
         1},
        {"pixel terms, given business",
         {"--business-id", "123456"},
         {},
         TERMS_BODY,
         3,
         "Error: You must accept the Pixel Terms of Service before creating a dataset.\n"
         "Visit your Business Settings to accept the TOS:\n" +
             link + "?business_id=123456\n",
         1},
        {"pixel terms, resolved business",
         {"--ad-account-id", "act_1"},
         {},
         TERMS_BODY,
         3,
         "Error: You must accept the Pixel Terms of Service before creating a dataset.\n"
         "Visit your Business Settings to accept the TOS:\n" +
             link + "?business_id=biz_1\n",
         2},
        {"a business id cannot add to the link",
         {"--business-id", "1&x=2#top y"},
         env_with({{"ZELTO_WEB_URL", "https://web.example.test/"}}),
         TERMS_BODY,
         3,
         "Error: You must accept the Pixel Terms of Service before creating a dataset.\n"
         "Visit your Business Settings to accept the TOS:\n"
         "https://web.example.test/latest/settings/events_dataset_and_pixel/"
         "?business_id=1%26x%3D2%23top%20y\n",
         1},
        {"only the host of the web setting is used",
         {"--business-id", "123456"},
         env_with({{"ZELTO_WEB_URL", "http://web.example.test:8443/base/?x=1#f"}}),
         TERMS_BODY,
         3,
         "Error: You must accept the Pixel Terms of Service before creating a dataset.\n"
         "Visit your Business Settings to accept the TOS:\n"
         "https://web.example.test:8443/latest/settings/events_dataset_and_pixel/"
         "?business_id=123456\n",
         1},
        {"the phrase in other letter case is another refusal",
         {"--business-id", "123456"},
         {},
         R"({"error": {"message": "Bad", "code": 200,
             "error_user_msg": "Accept the pixel terms of service."}})",
         4,
         "Error: API error (200): Bad\nAccept the pixel terms of service.\n",
         1},
        {"the phrase in the message only",
         {"--business-id", "123456"},
         {},
         R"({"error": {"message": "Pixel Terms of Service", "code": 200}})",
         4,
         "Error: API error (200): Pixel Terms of Service\n",
         1},
        {"another refusal shows its user message",
         {"--business-id", "123456"},
         {},
         e2e::REFUSAL_BODY,
         4,
         e2e::REFUSAL_LINE_WITH_USER_MESSAGE,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        // An empty body marks the cases that end before the POST, so no fault is set for them; it
        // would stay unused and could hit a later case. The path is empty because the business id
        // differs from case to case.
        if (!c.body.empty()) server->add_fault(e2e::refuse("POST", "", 1, c.body));
        // The business and account options belong to the `ads` group, so they have to be placed
        // before the word `dataset`.
        Result r =
            zelto(concat(concat({"ads"}, c.ads), {"dataset", "create", "--name", "X"}), c.env);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(requests().size(), static_cast<std::size_t>(c.requests));
    }
}

// ---------------------------------------------------------------------------
// connect and disconnect

TEST_F(DatasetTest, ConnectSharesAndLinks) {
    struct Case {
        const char* label;
        Args args;                                        // after `connect px1`
        std::vector<std::pair<std::string, Pairs>> sent;  // path and form of each write
        std::string err;
    };
    // One leading "act_" in lower case is removed for the request, and only one: "act_act_5" is
    // sent as "act_5", "act_" as an empty string, and "ACT_789" as it stands. The success line
    // repeats what the user typed. With both options the account is handled first, whatever their
    // order on the command line, and an empty option counts as not given.
    const std::vector<Case> cases = {
        {"account, prefix dropped",
         {"--ad-account-id", "act_789"},
         {{"/px1/shared_accounts", {{"account_id", "789"}, {"business", "biz_1"}}}},
         "Connected dataset 'px1' to ad account 'act_789'.\n"},
        {"account without prefix",
         {"--ad-account-id", "789"},
         {{"/px1/shared_accounts", {{"account_id", "789"}, {"business", "biz_1"}}}},
         "Connected dataset 'px1' to ad account '789'.\n"},
        {"upper-case prefix kept",
         {"--ad-account-id", "ACT_789"},
         {{"/px1/shared_accounts", {{"account_id", "ACT_789"}, {"business", "biz_1"}}}},
         "Connected dataset 'px1' to ad account 'ACT_789'.\n"},
        {"prefix dropped once",
         {"--ad-account-id", "act_act_5"},
         {{"/px1/shared_accounts", {{"account_id", "act_5"}, {"business", "biz_1"}}}},
         "Connected dataset 'px1' to ad account 'act_act_5'.\n"},
        {"prefix alone",
         {"--ad-account-id", "act_"},
         {{"/px1/shared_accounts", {{"account_id", ""}, {"business", "biz_1"}}}},
         "Connected dataset 'px1' to ad account 'act_'.\n"},
        {"catalog",
         {"--catalog-id", "cat_7"},
         {{"/cat_7/external_event_sources", {{"external_event_sources", R"(["px1"])"}}}},
         "Connected dataset 'px1' to catalog 'cat_7'.\n"},
        {"both, account first",
         {"--catalog-id", "cat_7", "--ad-account-id", "act_5"},
         {{"/px1/shared_accounts", {{"account_id", "5"}, {"business", "biz_1"}}},
          {"/cat_7/external_event_sources", {{"external_event_sources", R"(["px1"])"}}}},
         "Connected dataset 'px1' to ad account 'act_5'.\n"
         "Connected dataset 'px1' to catalog 'cat_7'.\n"},
        {"empty account, catalog alone",
         {"--ad-account-id", "", "--catalog-id", "cat_7"},
         {{"/cat_7/external_event_sources", {{"external_event_sources", R"(["px1"])"}}}},
         "Connected dataset 'px1' to catalog 'cat_7'.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        Result r =
            zelto(concat({"ads", "--business-id", "biz_1", "dataset", "connect", "px1"}, c.args));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        auto log = requests();
        // The business is given directly, so the log holds the writes and no lookup. The count is
        // asserted because the loop indexes the expected list by position in the log.
        ASSERT_EQ(log.size(), c.sent.size());
        for (std::size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].method, "POST");
            EXPECT_EQ(log[i].path, c.sent[i].first);
            EXPECT_EQ(log[i].form, c.sent[i].second);
        }
    }

    // The command's own --ad-account-id is the account shared with; the ads
    // group's one feeds the business lookup.
    server->clear_log();
    Result r = zelto({"ads", "--ad-account-id", "act_1", "dataset", "connect", "px1",
                      "--ad-account-id", "act_2"});
    EXPECT_EQ(r.status, 0) << r.err;
    auto log = requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].path, "/act_1");
    // The form shows the two options kept apart: 2 comes from the command's own option, and biz_1
    // from reading act_1, the account of the ads group.
    EXPECT_EQ(log[1].form, (Pairs{{"account_id", "2"}, {"business", "biz_1"}}));

    // A catalog alone needs no business or ad account.
    server->clear_log();
    r = zelto({"ads", "dataset", "connect", "px1", "--catalog-id", "cat_7"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The single request is the write to the catalog. Looking up a business first would fail here,
    // since nothing in this run names one.
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(DatasetTest, ConnectRefusals) {
    // Neither option (or both empty): nothing happens.
    for (const Args& extra : {Args{}, Args{"--ad-account-id", "", "--catalog-id", ""}}) {
        // The runs have no token either, and still the message is about the missing options. The
        // check on the options must therefore come before the one for a token.
        Result r =
            zelto(concat({"ads", "dataset", "connect", "px1"}, extra), {.with_token = false});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "Error: Provide at least one of --ad-account-id or --catalog-id.\n");
    }
    EXPECT_TRUE(requests().empty());

    // No business: neither request is made.
    Result r = zelto(
        {"ads", "dataset", "connect", "px1", "--ad-account-id", "act_5", "--catalog-id", "cat_7"});
    EXPECT_EQ(r.status, 2);
    // A catalog alone would not need a business, but the account part does. The business is
    // settled before the first write, so the catalog is not connected and the command leaves
    // nothing half done.
    EXPECT_EQ(r.err, e2e::NO_BUSINESS);
    EXPECT_TRUE(requests().empty());

    // The share refused: no catalog request, the user message on a second line.
    server->add_fault(e2e::refuse("POST", "/px1/shared_accounts"));
    // The same command line is used for two refusals, first of the share and then of the catalog,
    // so the difference in the results comes from the fault alone.
    const Args both = {"ads", "--business-id",   "biz_1", "dataset",      "connect",
                       "px1", "--ad-account-id", "act_5", "--catalog-id", "cat_7"};
    r = zelto(both);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, e2e::REFUSAL_LINE_WITH_USER_MESSAGE);
    // The runs before this one sent nothing, so the one request in the log is the refused share,
    // and the catalog was not tried.
    EXPECT_EQ(requests().size(), 1u);

    // The catalog refused: the account's success line stays.
    server->clear_log();
    server->add_fault(e2e::refuse("POST", "/cat_7/external_event_sources"));
    r = zelto(both);
    EXPECT_EQ(r.status, 4);
    // The two writes are separate, and the first is reported as soon as it succeeds. When the
    // second is refused, the account stays connected: the log has two requests, so nothing was
    // sent to undo the share.
    EXPECT_EQ(r.err, "Connected dataset 'px1' to ad account 'act_5'.\n" +
                         e2e::REFUSAL_LINE_WITH_USER_MESSAGE);
    EXPECT_EQ(requests().size(), 2u);
}

TEST_F(DatasetTest, DisconnectAsksFirst) {
    // One text serves twice: followed by "? [y/N]: " it is the question, followed by a full stop
    // it is the success line. Both show the account without its prefix, 789 for act_789, whereas
    // connect repeats the account as typed.
    const std::string what = "Disconnected dataset 'px1' from ad account '789'";
    // The shared table lists ways to answer a delete question, with the extra options and the
    // input for each. Whether the command asks and whether it deletes are checked separately,
    // since a forced run deletes without asking. A run that does not delete ends with status 1 and
    // sends nothing.
    for (const auto& c : e2e::delete_answers()) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        Result r = zelto(concat({"ads", "--business-id", "biz_1", "dataset", "disconnect", "px1",
                                 "--ad-account-id", "act_789"},
                                c.extra),
                         env_with({}, c.input));
        EXPECT_EQ(r.status, c.deletes ? 0 : 1);
        EXPECT_EQ(r.out, "");
        if (c.asks) {
            EXPECT_EQ(r.err.rfind(what + "? [y/N]: ", 0), 0u) << r.err;
        } else {
            EXPECT_EQ(r.err.find("[y/N]"), std::string::npos);
        }
        EXPECT_TRUE(e2e::ends_with(r.err, c.deletes ? what + ".\n" : "Aborted!\n")) << r.err;
        auto log = requests();
        if (c.deletes) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].method, "DELETE");
            EXPECT_EQ(log[0].path, "/px1/shared_accounts");
            // The share is removed with a DELETE that carries its values in the query, where
            // connect puts the same two in a form. The account prefix is dropped here too.
            EXPECT_EQ(log[0].query, (Pairs{{"account_id", "789"}, {"business", "biz_1"}}));
        } else {
            EXPECT_TRUE(log.empty());
        }
    }

    // No business: status 2 before the question.
    server->clear_log();
    // A "y" is waiting on the input, so a question would have been answered. The exact match on
    // stderr shows that none was printed.
    Result r = zelto({"ads", "dataset", "disconnect", "px1", "--ad-account-id", "act_789"},
                     env_with({}, "y\n"));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, e2e::NO_BUSINESS);

    // Refused: the extended line.
    server->add_fault(e2e::refuse("DELETE", "/px1/shared_accounts"));
    // `--force` skips the question, so stderr holds the refusal alone and can be compared as a
    // whole.
    r = zelto({"ads", "--business-id", "biz_1", "dataset", "disconnect", "px1", "--ad-account-id",
               "act_789", "--force"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, e2e::REFUSAL_LINE_WITH_USER_MESSAGE);

    // The account option is required.
    r = zelto({"ads", "dataset", "disconnect", "px1"});
    // Neither a business nor an account is configured, yet the message names the missing option.
    // The command line is therefore checked before the business lookup.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Missing option '--ad-account-id'"), std::string::npos) << r.err;
}

// ---------------------------------------------------------------------------
// assign-user

TEST_F(DatasetTest, AssignUser) {
    struct Case {
        const char* label;
        Args extra;
        std::string user;   // sent
        std::string tasks;  // sent
        std::string names;  // in the success line
        bool reads_me;
    };
    // Without `--tasks`, two tasks are sent, and EDIT is not among them. Given tasks replace the
    // default instead of adding to it, and they keep their order and repeats. The user is read
    // from /me only when no id, or an empty one, is given. Tasks are joined without spaces in the
    // request but with ", " in the message.
    const std::vector<Case> cases = {
        {"defaults", {}, "u_9", R"(["ADVERTISE","ANALYZE"])", "ADVERTISE, ANALYZE", true},
        {"given user and task",
         {"--user-id", "789", "--tasks", "EDIT"},
         "789",
         R"(["EDIT"])",
         "EDIT",
         false},
        {"empty user is the current one",
         {"--user-id", "", "--tasks", "UPLOAD", "--tasks", "EDIT"},
         "u_9",
         R"(["UPLOAD","EDIT"])",
         "UPLOAD, EDIT",
         true},
        {"repeats kept",
         {"--user-id", "7", "--tasks", "EDIT", "--tasks", "EDIT"},
         "7",
         R"(["EDIT","EDIT"])",
         "EDIT, EDIT",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        Result r = zelto(concat({"-o", "json", "ads", "dataset", "assign-user", "px1"}, c.extra));
        EXPECT_EQ(r.status, 0) << r.err;
        // JSON output is requested, yet stdout stays empty: the command has only a success line,
        // and that goes to stderr.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err,
                  "Assigned user '" + c.user + "' to dataset 'px1' with tasks: " + c.names + ".\n");
        auto log = requests();
        // An extra read of /me would waste a request when the user is already known, so the count
        // is exact for both kinds of case.
        ASSERT_EQ(log.size(), c.reads_me ? 2u : 1u);
        if (c.reads_me) {
            EXPECT_EQ(log[0].path, "/me");
            EXPECT_EQ(log[0].param("fields"), "id");
        }
        EXPECT_EQ(log.back().path, "/px1/assigned_users");
        EXPECT_EQ(log.back().form, (Pairs{{"user", c.user}, {"tasks", c.tasks}}));
    }

    // Lower-case tasks never reach the command.
    server->clear_log();
    // The option accepts only the upper-case names shown on its help page, so a lower-case one is
    // turned down while the command line is read.
    Result r = zelto({"ads", "dataset", "assign-user", "px1", "--tasks", "advertise"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(requests().empty());

    // The user read refused: no assignment.
    server->add_fault(e2e::refuse("GET", "/me"));
    r = zelto({"ads", "dataset", "assign-user", "px1"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, e2e::REFUSAL_LINE_WITH_USER_MESSAGE);
    // The log was cleared above and the run with the bad task sent nothing, so this one request is
    // the refused read of /me.
    EXPECT_EQ(requests().size(), 1u);

    // A user without an id is still sent, as null, and shown as None.
    server->clear_log();
    server->add_fault(e2e::answer("GET", "/me", 1, 1, 200, R"({"name": "Nobody"})"));
    r = zelto({"ads", "dataset", "assign-user", "px1", "--tasks", "EDIT"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Assigned user 'None' to dataset 'px1' with tasks: EDIT.\n");
    // A form has no null of its own, so the missing id is sent as the word null, while the message
    // prints None. The read of /me succeeded, so its lack of an id does not stop the assignment.
    EXPECT_EQ(requests().back().form, (Pairs{{"user", "null"}, {"tasks", R"(["EDIT"])"}}));
}

// ---------------------------------------------------------------------------
// help pages

TEST_F(DatasetTest, HelpPages) {
    // Each entry pairs a command line with pieces of its help page: the usage line, parts of the
    // description, the names of options or subcommands, default values and the example lines. The
    // defaults repeat values checked elsewhere in this group, 25 for the limit and "ADVERTISE,
    // ANALYZE" for the tasks, so changing one means changing both. The group page is asked for
    // with --help and the others with -h, which covers both spellings.
    const std::vector<e2e::HelpCase> cases = {
        {{"ads", "dataset", "--help"},
         "ads dataset [OPTIONS] COMMAND [ARGS]...\n",
         {"Manage datasets (ads pixels).\n"},
         {"assign-user", "connect", "create", "disconnect", "get", "list"},
         {},
         {"Examples:", "    zelto ads dataset list", "    zelto ads dataset get 123456",
          "    zelto ads dataset create --name \"My Pixel\"",
          "    zelto ads dataset connect 123456 --ad-account-id act_789",
          "    zelto ads dataset connect 123456 --catalog-id 789",
          "    zelto ads dataset assign-user 123456"}},
        {{"ads", "dataset", "list", "-h"},
         "ads dataset list [OPTIONS]\n",
         {"List datasets (ads pixels).\n\n"
          "By default, lists datasets for the ad account. Use --business-id\n"
          "(global) to list all datasets owned by a business instead.\n"},
         {"-l, --limit", "--help"},
         {"25"},
         {"Examples:", "    zelto ads dataset list",
          "    zelto ads --business-id 123456 dataset list",
          "    zelto ads dataset list --limit 50", "    zelto --output json ads dataset list"}},
        {{"ads", "dataset", "get", "-h"},
         "ads dataset get [OPTIONS] PIXEL_ID\n",
         {"Get details for a specific dataset (ads pixel).\n"},
         {"--help"},
         {},
         {"Examples:", "    zelto ads dataset get 123456",
          "    zelto --output json ads dataset get 123456"}},
        {{"ads", "dataset", "create", "-h"},
         "ads dataset create [OPTIONS]\n",
         {"Create a dataset (ads pixel) in a business.\n",
          "\nDatasets are owned by a business. If --business-id is not provided,\n"
          "the business is resolved from the configured ad account.\n"
          "\nAfter creation, the authenticated user is automatically assigned\n"
          "to the dataset with ADVERTISE, ANALYZE, and EDIT permissions.\n"},
         {"--name", "--help"},
         {},
         {"Examples:", "    zelto ads dataset create --name \"My Pixel\"",
          "    zelto ads --business-id 123456 dataset create --name \"My Pixel\""}},
        {{"ads", "dataset", "connect", "-h"},
         "ads dataset connect [OPTIONS] PIXEL_ID\n",
         {"\nProvide at least one of --ad-account-id or --catalog-id. Both can\n"
          "be specified to connect the dataset to an ad account and a catalog\n"
          "in a single command.\n"},
         {"--ad-account-id", "--catalog-id", "--help"},
         {},
         {"Examples:", "    zelto ads dataset connect 123456 --ad-account-id act_789",
          "    zelto ads dataset connect 123456 --catalog-id 789",
          "    zelto ads dataset connect 123456 --ad-account-id act_789 --catalog-id 789"}},
        {{"ads", "dataset", "disconnect", "-h"},
         "ads dataset disconnect [OPTIONS] PIXEL_ID\n",
         {"Disconnect a dataset (ads pixel) from an ad account.\n"},
         {"--ad-account-id", "-f, --force", "--help"},
         {},
         {"Examples:", "    zelto ads dataset disconnect 123456 --ad-account-id act_789",
          "    zelto ads dataset disconnect 123456 --ad-account-id act_789 --force"}},
        {{"ads", "dataset", "assign-user", "-h"},
         "ads dataset assign-user [OPTIONS] PIXEL_ID\n",
         {"Assign a user to a dataset (ads pixel).\n"},
         {"--user-id", "--tasks [ADVERTISE|ANALYZE|EDIT|UPLOAD]", "--help"},
         {"ADVERTISE, ANALYZE"},
         {"Examples:", "    zelto ads dataset assign-user 123456",
          "    zelto ads dataset assign-user 123456 --user-id 789",
          "    zelto ads dataset assign-user 123456 --tasks ADVERTISE --tasks ANALYZE --tasks "
          "EDIT"}},
    };
    e2e::expect_help_pages(*server, cases);
    // Help has to work without a configured account and without the server, so the log must still
    // be empty after all the pages.
    EXPECT_TRUE(requests().empty());
}

}  // namespace
