// `zelto ads catalog ...` against the fake Velquor server.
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
using e2e::env_with;
using e2e::NO_BUSINESS;
using e2e::REFUSAL_LINE;
using e2e::REFUSAL_LINE_WITH_USER_MESSAGE;
using e2e::refuse;
using e2e::Result;
using fake_velquor::Json;
using fake_velquor::Pairs;

// The commands' `fields` parameter is compared with this as one string, so both the names and
// their order count. `business` is requested but has no column in the table; it shows up in the
// JSON output alone. A change to the list affects the list, get and update tests together.
const std::string CATALOG_FIELDS = "id,name,vertical,product_count,feed_count,business";
// The table header when the widest name is "Hotels".
const std::string HEADER =
    "NAME    ID   VERTICAL  PRODUCT_COUNT  FEED_COUNT\n"
    "------  ---  --------  -------------  ----------\n";

// The records cover the ways a business can be found or not: `act_1` leads to `b1`, `act_2` has no
// business, `act_3` has one with an empty id. `b1` owns three catalogs and `b2` none, which gives
// the tests both a list of several pages and an empty one.
class Catalog : public e2e::E2E {
protected:
    // The base class runs first because the lines after it already use `server`.
    void SetUp() override {
        E2E::SetUp();
        server->put_object("act_1", {{"id", "act_1"}, {"business", {{"id", "b1"}, {"name", "B"}}}});
        server->put_object("act_2", {{"id", "act_2"}});                              // no business
        server->put_object("act_3", {{"id", "act_3"}, {"business", {{"id", ""}}}});  // empty id
        server->put_object("b1", {{"id", "b1"}});
        server->put_object("b2", {{"id", "b2"}});
        // This is the one record with every requested field filled in, so the JSON test can
        // compare it whole. Its name is shorter than "Hotels", which is why the full list uses
        // `HEADER` while a table showing this catalog alone would have a narrower first column.
        server->put_object("501", {{"id", "501"},
                                   {"name", "Shoes"},
                                   {"vertical", "commerce"},
                                   {"product_count", 12},
                                   {"feed_count", 2},
                                   {"business", {{"id", "b1"}}}});
        // Without the two counts the table must leave their cells blank, not print a zero.
        server->put_object("502", {{"id", "502"}, {"name", "Hotels"}, {"vertical", "hotels"}});
        // The list shows a blank name cell for this record, and the delete question falls back to
        // the id.
        server->put_object("503", {{"id", "503"}});  // no name
        // The order of linking is the order the list tests expect: 501, 502, 503. With a page size
        // of 2 that makes one page of two catalogs and one page with the last.
        for (const char* id : {"501", "502", "503"})
            server->link("b1", "owned_product_catalogs", id);
    }
};

// ---------------------------------------------------------------------------
// The business: given, looked up through the ad account, missing, refused

struct BusinessCase {
    // GoogleTest accepts just letters, digits and underscores in the name of a parameterized
    // instance and needs the names to be distinct, so these labels are written without spaces,
    // unlike the ones that go to SCOPED_TRACE.
    const char* label;
    // These are options of `ads`, so they have to stand before the subcommand: `ads --business-id
    // b1 catalog list`.
    Args before;  // between `ads` and `catalog`
    Env env;
    // It sets the expected number of requests: two when the account is asked for its business
    // first, otherwise one.
    bool looks_up;  // GET /act_1?fields=business first
};
// GoogleTest finds this function through the namespace of its argument, so it must stay next to
// the struct. Without it a failure would print the raw bytes of the case.
void PrintTo(const BusinessCase& c, std::ostream* os) { *os << c.label; }

// `Catalog` is a plain fixture without a parameter, so the parameter interface is mixed in here.
// That lets TEST_P reuse the records from `SetUp`.
class CatalogBusiness : public Catalog, public ::testing::WithParamInterface<BusinessCase> {};

// Runs `list` and `create` with the same options and checks that both end at the catalogs edge of
// `b1`. The two commands must agree, since otherwise a catalog could be created under one business
// and looked for under another.
TEST_P(CatalogBusiness, ListAndCreateUseTheSameBusiness) {
    const auto& c = GetParam();
    for (const Args& command :
         {Args{"catalog", "list"}, Args{"catalog", "create", "--name", "N"}}) {
        SCOPED_TRACE(command[1]);
        // The log keeps growing across runs, so without this the count for `create` would include
        // the requests of `list`.
        server->clear_log();
        // The inner call joins `ads` and its options, the outer one adds the command, for example
        // `ads --ad-account-id act_1 catalog list`.
        Result r = zelto(concat(concat({"ads"}, c.before), command), c.env);
        ASSERT_EQ(r.status, 0) << r.err;
        auto log = requests();
        // This stops the test on a wrong count, because the lines below index into the log and
        // would read past an empty one.
        ASSERT_EQ(log.size(), c.looks_up ? 2u : 1u);
        if (c.looks_up) {
            EXPECT_EQ(log[0].method, "GET");
            EXPECT_EQ(log[0].path, "/act_1");
            EXPECT_EQ(log[0].param("fields"), "business");
        }
        // The last request is the command's own, whether or not a lookup came before it. In the
        // case where the option competes with the environment, a path starting with `/b2` would
        // show that the environment had won.
        EXPECT_EQ(log.back().path, "/b1/owned_product_catalogs");
    }
}

// The first two cases also supply an ad account, so an unneeded lookup would appear as an
// additional GET. The last one shows that an empty `--business-id` counts as not given: the
// command goes on to the account and makes two requests.
INSTANTIATE_TEST_SUITE_P(
    Lookup, CatalogBusiness,
    ::testing::Values(BusinessCase{"OptionWithAccountMakesNoLookup",
                                   {"--business-id", "b1", "--ad-account-id", "act_1"},
                                   Env{},
                                   false},
                      BusinessCase{"EnvironmentMakesNoLookup",
                                   {},
                                   env_with({{"BUSINESS_ID", "b1"}, {"AD_ACCOUNT_ID", "act_1"}}),
                                   false},
                      BusinessCase{"OptionWinsOverEnvironment",
                                   {"--business-id", "b1"},
                                   env_with({{"BUSINESS_ID", "b2"}}),
                                   false},
                      BusinessCase{"AccountOption", {"--ad-account-id", "act_1"}, Env{}, true},
                      BusinessCase{
                          "AccountEnvironment", {}, env_with({{"AD_ACCOUNT_ID", "act_1"}}), true},
                      BusinessCase{"EmptyBusinessIdTakesTheAccount",
                                   {"--business-id", ""},
                                   env_with({{"AD_ACCOUNT_ID", "act_1"}}),
                                   true}),
    e2e::by_label);

// Covers the two ways to end without a business: nothing to look up, or an account that answers
// without a usable business id. Both give status 2 and the same message, and they differ just in
// whether the lookup was made.
TEST_F(Catalog, NoBusinessStopsBeforeTheCommandsOwnRequests) {
    struct Case {
        const char* label;
        Env env;
        // The whole list of paths is compared, so a request to the catalogs edge after a failed
        // lookup would be noticed as well.
        std::vector<std::string> lookups;  // the requests made by the lookup
    };
    const std::vector<Case> cases = {
        // No token: nothing reaches the API client at all.
        {"nothing configured", env_with({}, "", /*with_token=*/false), {}},
        {"empty values",
         env_with({{"BUSINESS_ID", ""}, {"AD_ACCOUNT_ID", ""}}, "", /*with_token=*/false),
         {}},
        {"account without business", env_with({{"AD_ACCOUNT_ID", "act_2"}}), {"/act_2"}},
        {"business with an empty id", env_with({{"AD_ACCOUNT_ID", "act_3"}}), {"/act_3"}},
    };
    for (const auto& c : cases) {
        for (const Args& command :
             {Args{"ads", "catalog", "list"}, Args{"ads", "catalog", "create", "--name", "N"}}) {
            // Here the command starts with `ads`, so the subcommand is at index 2, not at index 1
            // as in the parameterized test.
            SCOPED_TRACE(std::string(c.label) + " / " + command[2]);
            server->clear_log();
            Result r = zelto(command, c.env);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, NO_BUSINESS);
            EXPECT_EQ(r.out, "");
            std::vector<std::string> paths;
            for (const auto& req : requests()) paths.push_back(req.path);
            EXPECT_EQ(paths, c.lookups);
        }
    }
}

TEST_F(Catalog, RefusedLookupIsReportedWithItsCode) {
    for (const Args& command :
         {Args{"ads", "catalog", "list"}, Args{"ads", "catalog", "create", "--name", "N"}}) {
        SCOPED_TRACE(command[2]);
        server->clear_log();
        // The fault is added again for `create`, because the refusal is meant for one request and
        // `list` has already met it.
        server->add_fault(refuse("GET", "/act_1"));
        Result r = zelto(command, e2e::with_account("act_1"));
        // A refusal during the lookup ends with status 1, while a refusal of a catalog command's
        // own request ends with 4 in the tests below. Scripts can tell the two apart, so the
        // values must not be merged.
        EXPECT_EQ(r.status, 1);
        // The platform's code and message, never the no-business message;
        // the lookup is no create, so no user message either.
        EXPECT_EQ(r.err, REFUSAL_LINE);
        EXPECT_EQ(r.out, "");
        // The single request is the refused lookup; no list or create may follow it.
        EXPECT_EQ(requests().size(), 1u);
    }
}

// ---------------------------------------------------------------------------
// list and get

TEST_F(Catalog, ListReadsEveryPage) {
    // `-l` is a page size here, not a cap on the total: with 2 the command still prints three
    // catalogs, read as two and then one.
    Result r = zelto({"ads", "--business-id", "b1", "catalog", "list", "-l", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The rows are padded to the column widths 6, 3, 8, 13 and 10 with two blanks between columns,
    // up to the end of the line. For 501 the "12" is followed by 11 blanks of padding and 2 of
    // separation. Trailing blanks are part of the comparison, so an editor that strips them breaks
    // the test.
    EXPECT_EQ(r.out, HEADER +
                         "Shoes   501  commerce  12             2         \n"
                         "Hotels  502  hotels                             \n"
                         "        503                                     \n");
    EXPECT_EQ(r.err, "");
    auto log = requests();
    ASSERT_EQ(log.size(), 2u);
    for (const auto& req : log) {
        EXPECT_EQ(req.method, "GET");
        EXPECT_EQ(req.path, "/b1/owned_product_catalogs");
        EXPECT_EQ(req.param("fields"), CATALOG_FIELDS);
        EXPECT_EQ(req.param("limit"), "2");
    }
    // The cursor must be absent from the first request and present in the second. Everything else
    // in the two requests is the same, which the loop above checks.
    EXPECT_FALSE(log[0].param("after"));
    EXPECT_TRUE(log[1].param("after"));

    // The default limit, and the JSON form with every field.
    server->clear_log();
    // `--output` belongs to the program itself and so stands before `ads`, whereas `--business-id`
    // belongs to `ads`.
    r = zelto({"--output", "json", "ads", "--business-id", "b1", "catalog", "list"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(requests().size(), 1u);
    // When no limit is given 25 is sent, and three catalogs fit into that, so one request is
    // enough.
    EXPECT_EQ(requests()[0].param("limit"), "25");
    const Json out = Json::parse(r.out);
    ASSERT_EQ(out.size(), 3u);
    // The whole record is compared, including the nested `business` that the table leaves out.
    EXPECT_EQ(out[0], *server->object("501"));

    // Zero and negative limits go out as given.
    for (const std::string limit : {"0", "-1"}) {
        server->clear_log();
        r = zelto({"ads", "--business-id", "b1", "catalog", "list", "--limit", limit});
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(requests().size(), 1u);
        // No range check happens before the request: the text "-1" must arrive as it was typed.
        EXPECT_EQ(requests()[0].param("limit"), limit);
    }
}

TEST_F(Catalog, ListEdges) {
    // A business without catalogs.
    Result r = zelto({"ads", "--business-id", "b2", "catalog", "list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // The notice goes to standard error, so a program reading standard output receives nothing at
    // all for an empty list.
    EXPECT_EQ(r.err, "No results.\n");

    // A refusal on a later page prints none of the catalogs already read.
    server->add_fault(refuse("GET", "/b1/owned_product_catalogs", 2));
    // With a page size of 1 the first page, holding 501, succeeds and the second is refused. Empty
    // standard output then proves that rows are collected before the table is printed, which the
    // column widths need anyway.
    r = zelto({"ads", "--business-id", "b1", "catalog", "list", "-l", "1"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, REFUSAL_LINE);

    // A limit that is no number never runs the command.
    server->clear_log();
    r = zelto({"ads", "--business-id", "b1", "catalog", "list", "-l", "many"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(requests().empty());
}

TEST_F(Catalog, GetNeedsNeitherAccountNorBusiness) {
    // The account is removed from the environment with `nullopt` rather than set to an empty text.
    // Reading a catalog by its id must work without it and without any lookup, hence the single
    // request checked below.
    Result r = zelto({"ads", "catalog", "get", "502"}, env_with({{"AD_ACCOUNT_ID", std::nullopt}}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, HEADER + "Hotels  502  hotels                             \n");
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].path, "/502");
    EXPECT_EQ(requests()[0].param("fields"), CATALOG_FIELDS);

    // Refused: the short line (the user message is not shown), status 4.
    server->add_fault(refuse("GET", "/501"));
    r = zelto({"ads", "catalog", "get", "501"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, REFUSAL_LINE);
    EXPECT_EQ(r.out, "");

    // No id: a usage error, nothing requested.
    server->clear_log();
    r = zelto({"ads", "catalog", "get"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(requests().empty());
}

// ---------------------------------------------------------------------------
// create

TEST_F(Catalog, CreateSendsNameAndVertical) {
    struct Case {
        const char* label;
        Args extra;
        // The expected form holds the name and vertical as they should arrive, so it also shows
        // which value is used when `--vertical` is missing.
        Pairs form;
    };
    const std::vector<Case> cases = {
        {"default vertical", {}, {{"name", "My Catalog"}, {"vertical", "commerce"}}},
        {"vertical in capitals",
         {"--vertical", "HOTELS"},
         {{"name", "My Catalog"}, {"vertical", "hotels"}}},
        {"vertical in mixed case",
         {"--vertical", "Local_Service_Businesses"},
         {{"name", "My Catalog"}, {"vertical", "local_service_businesses"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        Result r = zelto(concat({"--output", "plain", "ads", "--business-id", "b1", "catalog",
                                 "create", "--name", "My Catalog"},
                                c.extra));
        ASSERT_EQ(r.status, 0) << r.err;
        auto log = requests();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].method, "POST");
        EXPECT_EQ(log[0].path, "/b1/owned_product_catalogs");
        EXPECT_EQ(log[0].form, c.form);
        // The answer's own fields are the columns: only the new id.
        const std::string id = r.out.substr(0, r.out.size() - 1);
        // The id is the output without its last character, so "77\n" gives "77". If the output
        // were empty, the length minus one would wrap to the largest value, `substr` would return
        // an empty text, and this check would fail instead of throwing.
        EXPECT_EQ(r.out, id + "\n");
        EXPECT_EQ(r.err, "Created catalog 'My Catalog' (ID: " + id + ")\n");
        // The id must belong to a record on the server, so a made-up or shortened id would not
        // pass.
        EXPECT_TRUE(server->object(id));
    }

    // An empty name goes out unchanged.
    server->clear_log();
    // An empty name is a given name for `create`, whereas leaving `--name` out is a usage error.
    // `update` differs: there an empty name counts as nothing to change.
    Result r = zelto({"ads", "--business-id", "b1", "catalog", "create", "--name", ""});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].form, (Pairs{{"name", ""}, {"vertical", "commerce"}}));
}

// Both cases are stopped while the options are parsed: a vertical outside the allowed set, and a
// missing `--name`.
TEST_F(Catalog, CreateDeclarationRefusals) {
    const std::vector<Args> cases = {
        {"--name", "N", "--vertical", "toys"},
        {"--vertical", "hotels"},
    };
    for (const auto& extra : cases) {
        SCOPED_TRACE(extra[1]);
        Result r = zelto(concat({"ads", "--business-id", "b1", "catalog", "create"}, extra));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // The log is not cleared between the cases because no request is expected from either of
        // them.
        EXPECT_TRUE(requests().empty());
    }
}

TEST_F(Catalog, CreateAnswers) {
    struct Case {
        const char* label;
        int status;
        std::string body;
        std::string err;
        std::string out;  // JSON output
    };
    // A success without an id is still a success, with "None" in the line and the record printed.
    // A refusal gets a second line just when the user message holds text. With an empty body there
    // is no code or message to quote, so the HTTP status and its reason fill both places.
    const std::vector<Case> cases = {
        {"no id", 200, R"({"name": "N", "vertical": "commerce"})",
         "Created catalog 'N' (ID: None)\n", R"([{"name": "N", "vertical": "commerce"}])"},
        {"refused with a user message", 400, e2e::REFUSAL_BODY, REFUSAL_LINE_WITH_USER_MESSAGE, ""},
        {"refused with an empty user message", 400,
         R"({"error": {"message": "Invalid parameter", "code": 100, "error_user_msg": ""}})",
         REFUSAL_LINE, ""},
        {"refused without a user message", 400,
         R"({"error": {"message": "Invalid parameter", "code": 100}})", REFUSAL_LINE, ""},
        {"refused with an empty body", 400, "", "Error: API error (400): HTTP 400 Bad Request\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        server->add_fault(
            e2e::answer("POST", "/b1/owned_product_catalogs", 1, 1, c.status, c.body));
        Result r = zelto(
            {"--output", "json", "ads", "--business-id", "b1", "catalog", "create", "--name", "N"});
        EXPECT_EQ(r.status, c.status == 200 ? 0 : 4);
        EXPECT_EQ(r.err, c.err);
        // An empty text is not valid JSON and `Json::parse` would throw on it, so the cases
        // without output are compared as plain text.
        if (c.out.empty()) {
            EXPECT_EQ(r.out, "");
        } else {
            EXPECT_EQ(Json::parse(r.out), Json::parse(c.out));
        }
    }
}

// ---------------------------------------------------------------------------
// update

TEST_F(Catalog, UpdateWithNothingToChange) {
    // Neither run has a token, so this message proves that the check comes before credentials are
    // needed. The empty `--name` must be treated like a missing one, otherwise the catalog would
    // lose its name.
    for (const Args& extra : {Args{}, Args{"--name", ""}}) {
        SCOPED_TRACE(extra.size());
        Result r = zelto(concat({"ads", "catalog", "update", "501"}, extra),
                         env_with({}, "", /*with_token=*/false));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "Error: No fields to update. Provide --name.\n");
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(requests().empty());
    }
}

// The form carries just the new name, yet the table shows the vertical and the counts too, because
// the catalog is read again after the change. The name column is five wide for "Boots", so the
// shared `HEADER` does not fit here.
TEST_F(Catalog, UpdateRenamesAndReadsAgain) {
    Result r = zelto({"ads", "catalog", "update", "501", "--name", "Boots"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Updated catalog '501'.\n");
    EXPECT_EQ(r.out,
              "NAME   ID   VERTICAL  PRODUCT_COUNT  FEED_COUNT\n"
              "-----  ---  --------  -------------  ----------\n"
              "Boots  501  commerce  12             2         \n");
    e2e::expect_update_requests(requests(), "/501", {{"name", "Boots"}}, CATALOG_FIELDS);
}

TEST_F(Catalog, UpdateRefusals) {
    // The update refused: the user message on a second line, no success line.
    server->add_fault(refuse("POST", "/501"));
    Result r = zelto({"ads", "catalog", "update", "501", "--name", "Boots"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, REFUSAL_LINE_WITH_USER_MESSAGE);
    EXPECT_EQ(r.out, "");
    // After a refused update there must be no read-back, which would suggest that something had
    // changed.
    EXPECT_EQ(requests().size(), 1u);

    // The read-back refused: nothing reported, the sent name is shown.
    server->add_fault(refuse("GET", "/501"));
    r = zelto({"ads", "catalog", "update", "501", "--name", "Boots"});
    // The change has already been made when the read-back is refused, so the command still
    // succeeds. The row is then built from the sent name alone: the id cell is blank and its
    // column shrinks to the two characters of its heading.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Updated catalog '501'.\n");
    EXPECT_EQ(r.out,
              "NAME   ID  VERTICAL  PRODUCT_COUNT  FEED_COUNT\n"
              "-----  --  --------  -------------  ----------\n"
              "Boots                                         \n");
}

// ---------------------------------------------------------------------------
// delete

TEST_F(Catalog, DeleteFlow) {
    // The name in the question and in the success line comes from the stored record, so the
    // command has to read the catalog before it can ask.
    e2e::expect_delete_flow(*server, {.command = {"ads", "catalog", "delete"},
                                      .id = "501",
                                      .question = "Delete catalog 'Shoes' (501)?",
                                      .success = "Deleted catalog 'Shoes' (501)."});
    // Without a name the id stands for it.
    e2e::expect_delete_flow(*server, {.command = {"ads", "catalog", "delete"},
                                      .id = "503",
                                      .question = "Delete catalog '503' (503)?",
                                      .success = "Deleted catalog '503' (503)."});
    // An empty name is still the name: the id does not stand in for it.
    server->put_object("504", {{"id", "504"}, {"name", ""}});
    e2e::expect_delete_flow(*server, {.command = {"ads", "catalog", "delete"},
                                      .id = "504",
                                      .question = "Delete catalog '' (504)?",
                                      .success = "Deleted catalog '' (504)."});
}

TEST_F(Catalog, DeleteRefusals) {
    // The read refused: no question even without --force, nothing deleted.
    server->add_fault(refuse("GET", "/501"));
    // A "y" is waiting on standard input on purpose. If the question were asked despite the failed
    // read, it would be answered and a DELETE would follow, and the request count would show it.
    Result r = zelto({"ads", "catalog", "delete", "501"}, e2e::with_account(std::nullopt, "y\n"));
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, REFUSAL_LINE);
    EXPECT_EQ(requests().size(), 1u);

    // --force still reads first.
    server->clear_log();
    server->add_fault(refuse("GET", "/501"));
    // `--force` skips the question but not the read, so a failed read ends the command before
    // anything is deleted.
    r = zelto({"ads", "catalog", "delete", "501", "--force"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, REFUSAL_LINE);
    EXPECT_EQ(requests().size(), 1u);

    // The delete refused after a yes: the short line, never the user message.
    server->clear_log();
    server->add_fault(refuse("DELETE", "/501"));
    r = zelto({"ads", "catalog", "delete", "501"}, e2e::with_account(std::nullopt, "y\n"));
    EXPECT_EQ(r.status, 4);
    // The prompt is written to standard error without a line break, so the error continues on the
    // same line after it.
    EXPECT_EQ(r.err, "Delete catalog 'Shoes' (501)? [y/N]: " + REFUSAL_LINE);
    EXPECT_TRUE(server->object("501"));
}

// ---------------------------------------------------------------------------
// help pages

TEST_F(Catalog, HelpPages) {
    // The last list of a case holds defaults that other tests see in use: 25 is the limit sent
    // without `--limit`, and commerce is the vertical sent without `--vertical`. The listed
    // verticals likewise include the ones accepted above and lack "toys". A change to either value
    // has to be made in both places.
    const std::vector<e2e::HelpCase> cases = {
        {{"ads", "catalog", "--help"},
         "ads catalog [OPTIONS] COMMAND [ARGS]...\n",
         {"Manage product catalogs.\n",
          "Examples:\n"
          "    zelto ads catalog list\n"
          "    zelto ads catalog get 123456\n"
          "    zelto ads catalog create --name \"My Catalog\"\n"
          "    zelto ads catalog update 123456 --name \"Renamed Catalog\"\n"
          "    zelto ads catalog delete 123456\n"},
         {"create", "delete", "get", "list", "update"},
         {}},
        {{"ads", "catalog", "list", "--help"},
         "ads catalog list [OPTIONS]\n",
         {"List product catalogs for a business.\n",
          "Examples:\n"
          "    zelto ads catalog list\n"
          "    zelto ads --business-id 123456 catalog list\n"
          "    zelto ads catalog list --limit 50\n"
          "    zelto --output json ads catalog list\n"},
         {"-l, --limit INTEGER", "Maximum number of catalogs to return.", "--help"},
         {"25"}},
        {{"ads", "catalog", "get", "-h"},
         "ads catalog get [OPTIONS] CATALOG_ID\n",
         {"Get details for a specific product catalog.\n",
          "Examples:\n"
          "    zelto ads catalog get 123456\n"
          "    zelto --output json ads catalog get 123456\n"},
         {"--help"},
         {}},
        {{"ads", "catalog", "create", "--help"},
         "ads catalog create [OPTIONS]\n",
         {"Create a product catalog.\n",
          "Examples:\n"
          "    zelto ads catalog create --name \"My Catalog\"\n"
          "    zelto ads catalog create --name \"Hotel Catalog\" --vertical hotels\n",
          "Catalogs are owned by a business. If --business-id is not provided,\n"
          "the business is resolved from the configured ad account.\n"},
         {"--name TEXT", "Name for the product catalog.", "[required]",
          "--vertical [adoptable_pets|commerce|destinations|flights|generic|home_listings|hotels|"
          "local_service_businesses|offer_items|offline_commerce|transactable_items|vehicles]",
          "Catalog vertical (type of products).", "--help"},
         {"commerce"}},
        {{"ads", "catalog", "update", "--help"},
         "ads catalog update [OPTIONS] CATALOG_ID\n",
         {"Update a product catalog.\n",
          "Examples:\n"
          "    zelto ads catalog update 123456 --name \"Renamed Catalog\"\n"},
         {"--name TEXT", "New name for the catalog.", "--help"},
         {}},
        {{"ads", "catalog", "delete", "--help"},
         "ads catalog delete [OPTIONS] CATALOG_ID\n",
         {"Delete a product catalog.\n",
          "Examples:\n"
          "    zelto ads catalog delete 123456\n"
          "    zelto ads catalog delete 123456 --force\n",
          "You will be prompted to confirm unless --force is used.\n"
          "Catalogs with active product feeds or ads may not be deletable.\n"},
         {"-f, --force", "Skip confirmation prompt.", "--help"},
         {}},
    };
    e2e::expect_help_pages(*server, cases);
}

}  // namespace
