// `zelto ads product-set ...` against the fake Velquor server.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/helpers.h"

namespace {

using e2e::Args;
using e2e::concat;
using e2e::Env;
using e2e::REFUSAL_LINE;
using e2e::REFUSAL_LINE_WITH_USER_MESSAGE;
using e2e::refuse;
using e2e::Result;
using fake_velquor::Json;
using fake_velquor::Pairs;

// The exact value of the fields parameter expected on list, get and the read-back after an update.
// It is compared as one string, so a changed order of names fails these tests just as a missing
// name does.
const std::string SET_FIELDS =
    "id,name,filter,product_catalog,product_count,retailer_id,auto_creation_url";

// Kept as text, because the command passes the option through without parsing it. The same string
// serves as a command-line argument, as an expected form value and as the stored filter of set
// 789.
const std::string FILTER = R"({"availability":{"eq":"in stock"}})";

// SetUp runs again for each test. Within one test the server keeps its objects, so cases that
// change a record restore it or use another catalog. The base SetUp comes first because the rest
// works on the server it shares with this class.
class ProductSet : public e2e::E2E {
protected:
    void SetUp() override {
        E2E::SetUp();
        server->put_object("501", {{"id", "501"}, {"name", "Shoes"}});
        server->put_object("502", {{"id", "502"}});  // no product sets
        // Has a value for every name in SET_FIELDS, so the JSON output of get can be compared with
        // the whole stored object.
        server->put_object("789", {{"id", "789"},
                                   {"name", "Sale"},
                                   {"filter", FILTER},
                                   {"product_catalog", {{"id", "501"}}},
                                   {"product_count", 4},
                                   {"retailer_id", "R9"},
                                   {"auto_creation_url", "https://example.invalid/a"}});
        // Has no retailer id, which gives the tables a blank last cell.
        server->put_object("790", {{"id", "790"}, {"name", "All"}, {"product_count", 40}});
        // Lists with a blank name cell, and makes the delete question fall back to the id.
        server->put_object("791", {{"id", "791"}});  // no name
        // The order of linking is the order in which the sets are listed. Catalog 502 gets no
        // links, so its list stays empty until a test creates a set there.
        for (const char* id : {"789", "790", "791"}) server->link("501", "sarvishs", id);
    }
};

// ---------------------------------------------------------------------------
// list and get

TEST_F(ProductSet, ListReadsEveryPage) {
    // Neither an ad account nor a business is needed, and neither changes the read.
    for (const Args& before : {Args{}, Args{"--ad-account-id", "act_1", "--business-id", "b1"}}) {
        SCOPED_TRACE(before.size());
        // The request count below must cover this round only, so the log is emptied before each
        // run.
        server->clear_log();
        Result r = zelto(concat(concat({"ads"}, before),
                                {"product-set", "list", "--catalog-id", "501", "-l", "2"}));
        ASSERT_EQ(r.status, 0) << r.err;
        // Each column is as wide as its header or its longest value, and the last one is padded
        // too: R9 is followed by nine spaces to fill the eleven of RETAILER_ID. Set 791 has only
        // an id, so its other cells are blanks.
        EXPECT_EQ(r.out,
                  "NAME  ID   PRODUCT_COUNT  RETAILER_ID\n"
                  "----  ---  -------------  -----------\n"
                  "Sale  789  4              R9         \n"
                  "All   790  40                        \n"
                  "      791                            \n");
        auto log = requests();
        // Three sets at two per page take two requests: 789 and 790, then 791. This is an ASSERT
        // because log[1] is read further down.
        ASSERT_EQ(log.size(), 2u);
        for (const auto& req : log) {
            EXPECT_EQ(req.method, "GET");
            EXPECT_EQ(req.path, "/501/sarvishs");
            EXPECT_EQ(req.param("fields"), SET_FIELDS);
            // The limit sets the size of a page and does not cap the result: with a limit of 2,
            // three rows were printed above. Each page asks for the same size.
            EXPECT_EQ(req.param("limit"), "2");
        }
        // The second request must carry a cursor, or it would read the first page again.
        EXPECT_TRUE(log[1].param("after"));
    }

    // Default limit; zero and negative limits go out as given.
    for (const auto& [extra, limit] : std::vector<std::pair<Args, std::string>>{
             {{}, "25"}, {{"--limit", "0"}, "0"}, {{"-l", "-5"}, "-5"}}) {
        SCOPED_TRACE(limit);
        server->clear_log();
        Result r = zelto(concat({"ads", "product-set", "list", "--catalog-id", "501"}, extra));
        EXPECT_EQ(r.status, 0) << r.err;
        // Stops the test before requests()[0] is read from an empty log.
        ASSERT_EQ(requests().size(), 1u);
        EXPECT_EQ(requests()[0].param("limit"), limit);
    }
}

TEST_F(ProductSet, ListEdges) {
    // A catalog without product sets.
    Result r = zelto({"ads", "product-set", "list", "--catalog-id", "502"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // The notice goes to stderr and stdout stays empty, so a script that reads the output sees no
    // rows and status 0.
    EXPECT_EQ(r.err, "No results.\n");

    // A refusal on a later page prints none of the sets already read.
    server->add_fault(refuse("GET", "/501/sarvishs", 2));
    // With one set per page, 789 has been read by the time the refusal comes. Empty stdout shows
    // that rows are held back until the last page has arrived.
    r = zelto({"ads", "product-set", "list", "--catalog-id", "501", "-l", "1"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, REFUSAL_LINE);

    // Without --catalog-id the command does not run.
    server->clear_log();
    r = zelto({"ads", "product-set", "list"});
    // Status 2 stands for a command line that cannot be run, against 4 for a request the server
    // refused. The empty log shows that the check comes before any request.
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(requests().empty());
}

TEST_F(ProductSet, Get) {
    Result r = zelto({"ads", "product-set", "get", "790"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "NAME  ID   PRODUCT_COUNT  RETAILER_ID\n"
              "----  ---  -------------  -----------\n"
              "All   790  40                        \n");
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].path, "/790");
    EXPECT_EQ(requests()[0].param("fields"), SET_FIELDS);

    // JSON shows the fields that are no columns.
    r = zelto({"--output", "json", "ads", "product-set", "get", "789"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Even a single record is printed as a JSON array, so the stored object is wrapped in one
    // before comparing. Both sides are parsed, which keeps spacing out of the comparison.
    EXPECT_EQ(Json::parse(r.out), Json::array({*server->object("789")}));

    // Refused: one short line, status 4.
    server->add_fault(refuse("GET", "/790"));
    r = zelto({"ads", "product-set", "get", "790"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, REFUSAL_LINE);
    EXPECT_EQ(r.out, "");
}

// ---------------------------------------------------------------------------
// create

TEST_F(ProductSet, CreateSendsWhatWasGiven) {
    // The extra options follow a fixed --catalog-id and --name, so each expected form starts with
    // the name. In "all in order" the options are typed retailer id first, yet the form has name,
    // filter, retailer_id.
    struct Case {
        const char* label;
        Args extra;
        Pairs form;
    };
    const std::vector<Case> cases = {
        {"name only", {}, {{"name", "Sale Items"}}},
        {"all in order",
         {"--retailer-id", "R1", "--filter", FILTER},
         {{"name", "Sale Items"}, {"filter", FILTER}, {"retailer_id", "R1"}}},
        {"empty texts are sent",
         {"--filter", "", "--retailer-id", ""},
         {{"name", "Sale Items"}, {"filter", ""}, {"retailer_id", ""}}},
        {"filter as typed, not parsed",
         {"--filter", "{not json, "},
         {{"name", "Sale Items"}, {"filter", "{not json, "}}},
        {"filter keeps its spacing",
         {"--filter", R"( { "b" : 1 } )"},
         {{"name", "Sale Items"}, {"filter", R"( { "b" : 1 } )"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        // Plain output has no header line, so stdout can be compared with the bare id of the new
        // set.
        Result r = zelto(concat({"--output", "plain", "ads", "product-set", "create",
                                 "--catalog-id", "501", "--name", "Sale Items"},
                                c.extra));
        ASSERT_EQ(r.status, 0) << r.err;
        auto log = requests();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].method, "POST");
        EXPECT_EQ(log[0].path, "/501/sarvishs");
        EXPECT_EQ(log[0].form, c.form);
        // The returned record, with its own fields as the columns.
        const std::string id = r.out.substr(0, r.out.size() - 1);
        EXPECT_EQ(r.out, id + "\n");
        EXPECT_EQ(r.err, "Created product set 'Sale Items' (ID: " + id + ")\n");
        // A new set is added at the end of the catalog's edge. Earlier cases have left their sets
        // there as well, so only the last entry belongs to this case.
        EXPECT_EQ(server->edge("501", "sarvishs").back(), id);
    }

    // A name that is not UTF-8 goes out as given and comes back readable.
    server->clear_log();
    // The byte 0xFF never occurs in valid UTF-8. The escape ends before the n, which is no hex
    // digit, so the literal holds exactly one such byte. Catalog 502 starts out empty, so the list
    // below has just this set to show.
    Result r =
        zelto({"ads", "product-set", "create", "--catalog-id", "502", "--name", "bad\xffname"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(requests()[0].form, (Pairs{{"name", "bad\xffname"}}));
    r = zelto({"--output", "plain", "ads", "product-set", "list", "--catalog-id", "502"});
    EXPECT_EQ(r.status, 0) << r.err;
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character, which stands in the output
    // where the single bad byte was.
    EXPECT_NE(r.out.find("bad\xef\xbf\xbdname"), std::string::npos) << r.out;

    // Without --catalog-id or --name the command does not run.
    for (const Args& args : {Args{"--name", "N"}, Args{"--catalog-id", "501"}}) {
        // Each round leaves out one of the two required options, and neither may lead to a
        // request.
        server->clear_log();
        Result refused = zelto(concat({"ads", "product-set", "create"}, args));
        EXPECT_EQ(refused.status, 2);
        EXPECT_TRUE(requests().empty());
    }
}

TEST_F(ProductSet, CreateAnswers) {
    // An empty out means that nothing may be printed on stdout. The status is that of the HTTP
    // answer; the exit status is worked out from it below.
    struct Case {
        const char* label;
        int status;
        std::string body;
        std::string err;
        std::string out;  // JSON output
    };
    // An answer without an id still counts as success, with the word None in place of the id. An
    // empty user message is treated like a missing one: only the short refusal line is printed,
    // with no blank second line.
    const std::vector<Case> cases = {
        {"no id", 200, R"({"name": "N"})", "Created product set 'N' (ID: None)\n",
         R"([{"name": "N"}])"},
        {"refused with a user message", 400, e2e::REFUSAL_BODY, REFUSAL_LINE_WITH_USER_MESSAGE, ""},
        {"refused with an empty user message", 400,
         R"({"error": {"message": "Invalid parameter", "code": 100, "error_user_msg": ""}})",
         REFUSAL_LINE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Puts a fixed answer in place of the server's own, which would return an id.
        server->add_fault(e2e::answer("POST", "/501/sarvishs", 1, 1, c.status, c.body));
        Result r = zelto({"--output", "json", "ads", "product-set", "create", "--catalog-id", "501",
                          "--name", "N", "--filter", "{bad"});
        EXPECT_EQ(r.status, c.status == 200 ? 0 : 4);
        EXPECT_EQ(r.err, c.err);
        // Empty text is not valid JSON, so the refused cases are compared as plain strings.
        if (c.out.empty()) {
            EXPECT_EQ(r.out, "");
        } else {
            EXPECT_EQ(Json::parse(r.out), Json::parse(c.out));
        }
    }
}

// ---------------------------------------------------------------------------
// update

TEST_F(ProductSet, UpdateSendsWhatWasGiven) {
    // The form also selects the checks: an empty one expects a refusal, any other expects an
    // update and its read-back.
    struct Case {
        const char* label;
        Args args;
        Pairs form;  // empty: refused before any request
    };
    // At least one option must have a non-empty value, or the update is refused. Once one has, an
    // empty filter or retailer id is sent along to clear the field, while an empty name is
    // dropped: --name "" with --retailer-id R1 sends retailer_id=R1 alone.
    const std::vector<Case> cases = {
        {"no option", {}, {}},
        {"only an empty name", {"--name", ""}, {}},
        {"only an empty filter", {"--filter", ""}, {}},
        {"only an empty retailer id", {"--retailer-id", ""}, {}},
        {"all three empty", {"--name", "", "--filter", "", "--retailer-id", ""}, {}},
        {"name", {"--name", "Renamed"}, {{"name", "Renamed"}}},
        {"empty name left out", {"--name", "", "--retailer-id", "R1"}, {{"retailer_id", "R1"}}},
        {"empty retailer id sent",
         {"--name", "X", "--retailer-id", ""},
         {{"name", "X"}, {"retailer_id", ""}}},
        {"empty filter sent",
         {"--filter", "", "--retailer-id", "R1"},
         {{"filter", ""}, {"retailer_id", "R1"}}},
        {"all in order",
         {"--retailer-id", "R2", "--filter", FILTER, "--name", "N"},
         {{"name", "N"}, {"filter", FILTER}, {"retailer_id", "R2"}}},
    };
    // A copy taken before the loop, because the updates change the stored record. Each case starts
    // again from it.
    const Json original = *server->object("789");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        server->put_object("789", original);
        server->clear_log();
        Env env;
        env.with_token = !c.form.empty();  // a refusal must come before the API client
        Result r = zelto(
            concat({"--output", "plain", "ads", "product-set", "update", "789"}, c.args), env);
        auto log = requests();
        if (c.form.empty()) {
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err,
                      "Error: No fields to update. Provide --name, --filter, or --retailer-id.\n");
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(log.empty());
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "Updated product set '789'.\n");
        // A successful update is a POST to the set followed by a GET of the same path, which is
        // why both the form and the field list are needed here.
        e2e::expect_update_requests(log, "/789", c.form, SET_FIELDS);
    }

    // The read-back shows the product set as it now stands.
    server->put_object("789", original);
    Result r = zelto({"ads", "product-set", "update", "789", "--name", "Renamed"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Only the name was sent, so the 4 and R9 in this row must come from the read-back. The first
    // column has grown to seven characters to hold "Renamed".
    EXPECT_EQ(r.out,
              "NAME     ID   PRODUCT_COUNT  RETAILER_ID\n"
              "-------  ---  -------------  -----------\n"
              "Renamed  789  4              R9         \n");
}

TEST_F(ProductSet, UpdateRefusals) {
    // The update refused: the user message on a second line, no success line.
    server->add_fault(refuse("POST", "/789"));
    Result r = zelto({"ads", "product-set", "update", "789", "--name", "X"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, REFUSAL_LINE_WITH_USER_MESSAGE);
    EXPECT_EQ(r.out, "");
    // The refused POST is the only request: no read-back follows a failed update.
    EXPECT_EQ(requests().size(), 1u);

    // The read-back refused: nothing reported, the sent parameters are shown.
    struct Case {
        Args args;
        std::string plain;
        Json json;
    };
    // Plain rows have the four table columns parted by tabs: name, id, product count, retailer id.
    // So X is followed by three empty cells, and R1 comes after three tabs. The filter has no
    // column and appears in the JSON alone. The id stays empty, since only sent parameters are
    // shown.
    const std::vector<Case> cases = {
        {{"--name", "X", "--filter", FILTER}, "X\t\t\t\n", Json{{"name", "X"}, {"filter", FILTER}}},
        {{"--name", "", "--retailer-id", "R1"}, "\t\t\tR1\n", Json{{"retailer_id", "R1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        for (const std::string format : {"plain", "json"}) {
            // A fault is used up by the request it refuses, so every run needs its own. The POST
            // refused at the top of this test likewise does not affect these updates.
            server->add_fault(refuse("GET", "/789"));
            r = zelto(concat({"--output", format, "ads", "product-set", "update", "789"}, c.args));
            // The update itself went through, so a failed read-back does not turn the result into
            // an error.
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "Updated product set '789'.\n");
            if (format == "plain") {
                EXPECT_EQ(r.out, c.plain);
            } else {
                EXPECT_EQ(Json::parse(r.out), Json::array({c.json}));
            }
        }
    }
}

// ---------------------------------------------------------------------------
// delete

TEST_F(ProductSet, DeleteFlow) {
    // The name in the question and in the success line comes from reading the set first; the
    // command line gives only the id.
    e2e::expect_delete_flow(*server, {.command = {"ads", "product-set", "delete"},
                                      .id = "789",
                                      .question = "Delete product set 'Sale' (789)?",
                                      .success = "Deleted product set 'Sale' (789)."});
    // Without a name the id stands for it.
    e2e::expect_delete_flow(*server, {.command = {"ads", "product-set", "delete"},
                                      .id = "791",
                                      .question = "Delete product set '791' (791)?",
                                      .success = "Deleted product set '791' (791)."});
}

TEST_F(ProductSet, DeleteRefusals) {
    // The read refused, with or without --force: no question, nothing deleted.
    for (const Args& extra : {Args{}, Args{"--force"}}) {
        SCOPED_TRACE(extra.size());
        server->clear_log();
        server->add_fault(refuse("GET", "/789"));
        // A "y" is waiting on stdin, so a prompt would have been answered and the delete sent. The
        // single request counted below is the refused read, which takes place with --force too.
        Result r = zelto(concat({"ads", "product-set", "delete", "789"}, extra),
                         e2e::with_account(std::nullopt, "y\n"));
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.err, REFUSAL_LINE);
        EXPECT_EQ(requests().size(), 1u);
    }

    // The delete refused after a yes: the short line, never the user message.
    server->add_fault(refuse("DELETE", "/789"));
    Result r =
        zelto({"ads", "product-set", "delete", "789"}, e2e::with_account(std::nullopt, "y\n"));
    EXPECT_EQ(r.status, 4);
    // The prompt does not end in a newline, so the refusal follows it on the same line.
    EXPECT_EQ(r.err, "Delete product set 'Sale' (789)? [y/N]: " + REFUSAL_LINE);
    EXPECT_TRUE(server->object("789"));
}

// ---------------------------------------------------------------------------
// help pages

TEST_F(ProductSet, HelpPages) {
    // Each case pairs a command line with its usage line and the texts its page must show. Where
    // "[required]" is listed twice, it stands once for each required option. The 25 given for list
    // is the default limit that ListReadsEveryPage checks in the request.
    const std::vector<e2e::HelpCase> cases = {
        {{"ads", "product-set", "--help"},
         "ads product-set [OPTIONS] COMMAND [ARGS]...\n",
         {"Manage product sets within a catalog.\n",
          "Examples:\n"
          "    zelto ads product-set list --catalog-id 123456\n"
          "    zelto ads product-set get 789\n"
          "    zelto ads product-set create --catalog-id 123456 --name \"Sale Items\"\n"
          "    zelto ads product-set update 789 --name \"Renamed Set\"\n"
          "    zelto ads product-set delete 789\n"},
         {"create", "delete", "get", "list", "update"},
         {}},
        {{"ads", "product-set", "list", "--help"},
         "ads product-set list [OPTIONS]\n",
         {"List product sets for a catalog.\n",
          "Examples:\n"
          "    zelto ads product-set list --catalog-id 123456\n"
          "    zelto ads product-set list --catalog-id 123456 --limit 50\n"
          "    zelto --output json ads product-set list --catalog-id 123456\n"},
         {"--catalog-id TEXT", "Product catalog ID to list product sets from.", "[required]",
          "-l, --limit INTEGER", "Maximum number of product sets to return.", "--help"},
         {"25"}},
        {{"ads", "product-set", "get", "-h"},
         "ads product-set get [OPTIONS] SARVISH_ID\n",
         {"Get details for a specific product set.\n",
          "Examples:\n"
          "    zelto ads product-set get 789\n"
          "    zelto --output json ads product-set get 789\n"},
         {"--help"},
         {}},
        {{"ads", "product-set", "create", "--help"},
         "ads product-set create [OPTIONS]\n",
         {"Create a product set inside a catalog.\n",
          "Examples:\n"
          "    zelto ads product-set create --catalog-id 123456 --name \"Sale Items\"\n"
          "    zelto ads product-set create --catalog-id 123456 --name \"In Stock\" \\\n"
          "        --filter '{\"availability\":{\"eq\":\"in stock\"}}'\n"},
         {"--catalog-id TEXT", "Product catalog ID under which to create the set.", "[required]",
          "--name TEXT", "Name for the product set.", "[required]", "--filter TEXT",
          "JSON-encoded filter expression (e.g.", "--retailer-id TEXT",
          "Optional retailer-defined ID for the product set.", "--help"},
         {}},
        {{"ads", "product-set", "update", "--help"},
         "ads product-set update [OPTIONS] SARVISH_ID\n",
         {"Update a product set.\n",
          "Examples:\n"
          "    zelto ads product-set update 789 --name \"Renamed Set\"\n"
          "    zelto ads product-set update 789 --filter '{\"brand\":{\"eq\":\"Acme\"}}'\n"},
         {"--name TEXT", "New name for the product set.", "--filter TEXT",
          "New JSON-encoded filter expression for the product set.", "--retailer-id TEXT",
          "New retailer-defined ID for the product set.", "--help"},
         {}},
        {{"ads", "product-set", "delete", "--help"},
         "ads product-set delete [OPTIONS] SARVISH_ID\n",
         {"Delete a product set.\n",
          "Examples:\n"
          "    zelto ads product-set delete 789\n"
          "    zelto ads product-set delete 789 --force\n",
          "You will be prompted to confirm unless --force is used.\n"},
         {"-f, --force", "Skip confirmation prompt.", "--help"},
         {}},
    };
    e2e::expect_help_pages(*server, cases);
}

}  // namespace
