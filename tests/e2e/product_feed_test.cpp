// `zelto ads product-feed ...` against the fake Velquor server.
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
using e2e::REFUSAL_LINE;
using e2e::REFUSAL_LINE_WITH_USER_MESSAGE;
using e2e::refuse;
using e2e::Result;
using fake_velquor::Pairs;

// Compared as one whole string with the "fields" parameter of list, get and the read that follows
// an update, so the order counts as well as the names. It asks for more than the table shows:
// created_time, encoding, file_name, schedule and item_sub_type have no column of their own.
const std::string FEED_FIELDS =
    "id,name,country,created_time,default_currency,encoding,file_name,product_count,schedule,"
    "feed_type,item_sub_type";

// Matched against the whole of stderr, final newline included. It does not offer --feed-type,
// which fits the command-line test where update refuses that option.
const std::string NO_FIELDS =
    "Error: No fields to update. Provide one of --name, --default-currency, --country, "
    "--encoding, --file-name.\n";

// A refusal without a user message.
const std::string PLAIN_REFUSAL =
    R"({"error": {"message": "Unknown feed", "type": "OAuthException", "code": 803}})";

// GoogleTest builds a new fixture object and runs SetUp for each test, so a test can rename or
// delete a feed without restoring it for the next one.
class ProductFeedTest : public e2e::E2E {
protected:
    void SetUp() override {
        // GoogleTest calls only the most derived SetUp, so the base version has to be called by
        // hand, and before the server is used below.
        E2E::SetUp();
        // cat1 receives the feeds linked at the end of SetUp, while cat2 stays without any and
        // serves the empty-list test.
        server->put_object("cat1", {{"id", "cat1"}, {"name", "Main catalog"}});
        server->put_object("cat2", {{"id", "cat2"}, {"name", "Empty catalog"}});
        // The fullest record: it fills all six table columns and also holds encoding, file_name
        // and schedule, which are requested but not shown in the table. Several tests depend on
        // these exact values, such as the 120 in the last column.
        server->put_object("789", {{"id", "789"},
                                   {"name", "Daily Feed"},
                                   {"country", "US"},
                                   {"default_currency", "USD"},
                                   {"encoding", "UTF8"},
                                   {"file_name", "daily.csv"},
                                   {"product_count", 120},
                                   {"schedule", {{"interval", "DAILY"}, {"hour", 3}}},
                                   {"feed_type", "PRODUCTS"}});
        // No country, currency or product count, so the table test sees blank cells and the JSON
        // test sees a record of just three keys.
        server->put_object("790", {{"id", "790"}, {"name", "Hotels"}, {"feed_type", "HOTEL"}});
        server->put_object("791", {{"id", "791"}, {"name", "Flights"}, {"country", "DE"}});
        server->put_object("792", {{"id", "792"}});  // no name
        // Feeds 792, 793 and 794 cover a missing, an empty and a null name. The delete prompt
        // shows each of them differently, so they must stay distinct.
        server->put_object("793", {{"id", "793"}, {"name", ""}});
        server->put_object("794", {{"id", "794"}, {"name", nullptr}});
        // The link order is the order in which list prints the rows. With a limit of 2 the five
        // feeds split into 789 and 790, then 791 and 792, then 793. Feed 794 is left out, so it
        // can be reached only by its ID; linking it would add a row to the expected list table.
        for (const char* id : {"789", "790", "791", "792", "793"}) {
            server->link("cat1", "lomberks", id);
        }
    }

    // Puts the command group in front of the arguments. Global options such as --output stand
    // before "ads", so tests that need them call zelto directly instead.
    Result feed(const Args& args, const Env& env = {}) {
        return zelto(concat({"ads", "product-feed"}, args), env);
    }
};

// ---------------------------------------------------------------------------
// Help pages

struct FeedHelpCase {
    // Names the case in test output, both through PrintTo and through the by_label generator given
    // to the suite. GoogleTest needs these names to be unique within a suite and made of letters,
    // digits and underscores.
    const char* label;
    e2e::HelpCase help;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as the struct. Without it a failure would show the raw bytes of the parameter.
void PrintTo(const FeedHelpCase& c, std::ostream* os) { *os << c.label; }

// Joins the fixture with the parameter interface, which is how GoogleTest lets an existing TEST_F
// fixture be used with TEST_P.
class ProductFeedHelp : public ProductFeedTest,
                        public ::testing::WithParamInterface<FeedHelpCase> {};

TEST_P(ProductFeedHelp, PrintsItsText) {
    const auto& c = GetParam().help;
    e2e::expect_help(zelto(c.args), c);
}

// Each case gives the arguments, the usage line, the description with its examples, and then the
// pieces of text to look for. The last list has entries only for list and create: 25 and PRODUCTS,
// the same values that other tests see sent when --limit or --feed-type is left out. A changed
// default therefore has to be changed in both places.
INSTANTIATE_TEST_SUITE_P(
    Pages, ProductFeedHelp,
    ::testing::Values(
        FeedHelpCase{"Group",
                     {{"ads", "product-feed", "--help"},
                      "Usage: zelto ads product-feed [OPTIONS] COMMAND [ARGS]...",
                      {"Manage product feeds within a catalog.\n\n"
                       "Examples:\n"
                       "    zelto ads product-feed list --catalog-id 123456\n"
                       "    zelto ads product-feed get 789\n"
                       "    zelto ads product-feed create --catalog-id 123456 --name \"Daily "
                       "Feed\"\n"
                       "    zelto ads product-feed update 789 --name \"Renamed Feed\"\n"
                       "    zelto ads product-feed delete 789\n"},
                      {"create", "delete", "get", "list", "update"},
                      {}}},
        FeedHelpCase{"List",
                     {{"ads", "product-feed", "list", "-h"},
                      "Usage: zelto ads product-feed list [OPTIONS]",
                      {"List product feeds for a catalog.\n\n"
                       "Examples:\n"
                       "    zelto ads product-feed list --catalog-id 123456\n"
                       "    zelto ads product-feed list --catalog-id 123456 --limit 50\n"
                       "    zelto --output json ads product-feed list --catalog-id 123456\n"},
                      {"--catalog-id TEXT", "Product catalog ID to list product feeds from.",
                       "-l, --limit INTEGER", "Maximum number of product feeds to return."},
                      {"25"}}},
        FeedHelpCase{"Get",
                     {{"ads", "product-feed", "get", "--help"},
                      "Usage: zelto ads product-feed get [OPTIONS] LOMBERK_ID",
                      {"Get details for a specific product feed.\n\n"
                       "Examples:\n"
                       "    zelto ads product-feed get 789\n"
                       "    zelto --output json ads product-feed get 789\n"},
                      {"-h, --help"},
                      {}}},
        FeedHelpCase{"Create",
                     {{"ads", "product-feed", "create", "--help"},
                      "Usage: zelto ads product-feed create [OPTIONS]",
                      {"Create a product feed inside a catalog.\n\n"
                       "Examples:\n"
                       "    zelto ads product-feed create --catalog-id 123456 --name \"Daily "
                       "Feed\"\n"
                       "    zelto ads product-feed create --catalog-id 123456 --name \"Hotels "
                       "Feed\" \\\n"
                       "        --feed-type HOTEL --default-currency USD\n"},
                      {"--catalog-id TEXT", "--name TEXT",
                       "--feed-type [PRODUCTS|AUTOMOTIVE_MODEL|DESTINATION|FLIGHT|HOME_LISTING|"
                       "HOTEL|HOTEL_ROOM|LOCAL_INVENTORY|MEDIA_TITLE|OFFER|TRANSACTABLE_ITEMS|"
                       "VEHICLES|VEHICLE_OFFER]",
                       "Feed type.", "--default-currency TEXT",
                       "Default ISO currency code (e.g. USD).", "--country TEXT",
                       "--encoding [AUTODETECT|UTF8|LATIN1|UTF16BE|UTF16LE|UTF32BE|UTF32LE]",
                       "Feed file encoding.", "--file-name TEXT", "Source file name to ingest."},
                      {"PRODUCTS"}}},
        FeedHelpCase{
            "Update",
            {{"ads", "product-feed", "update", "--help"},
             "Usage: zelto ads product-feed update [OPTIONS] LOMBERK_ID",
             {"Update a product feed.\n\n"
              "Examples:\n"
              "    zelto ads product-feed update 789 --name \"Renamed Feed\"\n"
              "    zelto ads product-feed update 789 --default-currency EUR\n"},
             {"--name TEXT", "New name for the product feed.", "--default-currency TEXT",
              "New default ISO currency code (e.g. USD).", "--country TEXT",
              "New two-letter country code for the feed.", "--encoding [AUTODETECT|",
              "New feed file encoding.", "--file-name TEXT", "New source file name to ingest."},
             {}}},
        FeedHelpCase{"Delete",
                     {{"ads", "product-feed", "delete", "--help"},
                      "Usage: zelto ads product-feed delete [OPTIONS] LOMBERK_ID",
                      {"Delete a product feed.\n\n"
                       "Examples:\n"
                       "    zelto ads product-feed delete 789\n"
                       "    zelto ads product-feed delete 789 --force\n\n"
                       "You will be prompted to confirm unless --force is used.\n"},
                      {"-f, --force", "Skip confirmation prompt."},
                      {}}}),
    e2e::by_label);

// The facility refuses these before any request: missing required values,
// choices in another case, options a command does not declare.
TEST_F(ProductFeedTest, RefusesBadCommandLines) {
    // The cases fall into groups: a missing option or ID, a limit that is no integer, a choice
    // that differs from the declared spelling, and an undeclared option. Choices match exactly, so
    // "hotel", "Hotel" and "UTF-8" all fail where HOTEL and UTF8 pass. A schedule can be read from
    // a feed but not set through create.
    const std::vector<Args> cases = {
        {"list"},
        {"list", "--catalog-id", "cat1", "--limit", "ten"},
        {"get"},
        {"create", "--name", "X"},
        {"create", "--catalog-id", "cat1"},
        {"create", "--catalog-id", "cat1", "--name", "X", "--feed-type", "hotel"},
        {"create", "--catalog-id", "cat1", "--name", "X", "--feed-type", "Hotel"},
        {"create", "--catalog-id", "cat1", "--name", "X", "--encoding", "utf8"},
        {"create", "--catalog-id", "cat1", "--name", "X", "--encoding", "UTF-8"},
        {"create", "--catalog-id", "cat1", "--name", "X", "--schedule", "DAILY"},
        {"update", "--name", "X"},
        {"update", "789", "--feed-type", "HOTEL"},
        {"update", "789", "--encoding", "latin1"},
        {"delete"},
        {"delete", "789", "--yes"},
    };
    // Status 2 marks a bad command line, as opposed to 4 for a refusal by the API. The "Error: "
    // text may stand anywhere in stderr, so lines printed ahead of it are accepted. The last
    // argument is printed to tell which case failed.
    for (const auto& args : cases) {
        Result r = feed(args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_NE(r.err.find("Error: "), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The log is not cleared inside the loop, so this one check covers all the cases together.
    EXPECT_TRUE(requests().empty());
}

// ---------------------------------------------------------------------------
// list and get

TEST_F(ProductFeedTest, ListWalksEveryPageWithoutAnAccount) {
    // Both variables are set to nullopt, and list must still succeed, because the catalog comes
    // from --catalog-id.
    Env env;
    env.vars["AD_ACCOUNT_ID"] = std::nullopt;
    env.vars["BUSINESS_ID"] = std::nullopt;
    // The limit acts as a page size here, not as a cap on the rows: with -l 2 all five feeds are
    // printed, gathered over three requests.
    Result r = feed({"list", "--catalog-id", "cat1", "-l", "2"}, env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Every column is padded to its widest cell, the last one too, so 120 is followed by ten
    // spaces to fill the 13 characters of PRODUCT_COUNT. A missing name (792) and an empty one
    // (793) both give a blank cell.
    EXPECT_EQ(r.out,
              "NAME        ID   FEED_TYPE  COUNTRY  DEFAULT_CURRENCY  PRODUCT_COUNT\n"
              "----------  ---  ---------  -------  ----------------  -------------\n"
              "Daily Feed  789  PRODUCTS   US       USD               120          \n"
              "Hotels      790  HOTEL                                              \n"
              "Flights     791             DE                                      \n"
              "            792                                                     \n"
              "            793                                                     \n");
    auto log = requests();
    ASSERT_EQ(log.size(), 3u);
    // Later pages must repeat the field list and the limit; a follow-up request with nothing but
    // the cursor would fail here.
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].method, "GET");
        EXPECT_EQ(log[i].path, "/cat1/lomberks");
        EXPECT_EQ(log[i].param("fields"), FEED_FIELDS);
        EXPECT_EQ(log[i].param("limit"), "2");
    }
    // The cursors match the number of feeds already delivered: c2 after the first page of two, c4
    // after the second.
    EXPECT_EQ(log[1].param("after"), "c2");
    EXPECT_EQ(log[2].param("after"), "c4");
}

// Zero and negative limits are passed on to the server as typed, not refused or corrected on the
// client side.
TEST_F(ProductFeedTest, ListSendsTheLimitUnchanged) {
    for (const char* limit : {"0", "-3", "25"}) {
        // Clearing the log on each pass keeps the check for exactly one request valid.
        server->clear_log();
        Args args = {"list", "--catalog-id", "cat2"};
        // For 25 the option is left out, so that pass checks the default value and not a typed
        // one.
        if (std::string(limit) != "25") args = concat(args, {"--limit", limit});
        Result r = feed(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // The notice goes to stderr and stdout stays empty, so a script reading the output gets no
        // stray text.
        EXPECT_EQ(r.err, "No results.\n");
        EXPECT_EQ(r.out, "");
        auto log = requests();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].param("limit"), limit);
    }
}

TEST_F(ProductFeedTest, ListRefusedOnALaterPagePrintsNothingButTheShortLine) {
    // The 2 lets the first page through and refuses the second request for this path.
    server->add_fault(refuse("GET", "/cat1/lomberks", 2));
    Result r = feed({"list", "--catalog-id", "cat1", "--limit", "2"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, REFUSAL_LINE);
    // The rows of the first page had already arrived, yet none are printed: output has to wait
    // until the last page is in, or a script would take a partial list for a full one.
    EXPECT_EQ(r.out, "");
    // Five feeds at two per page would take three requests; stopping at two shows that the walk
    // ends at the refusal.
    EXPECT_EQ(requests().size(), 2u);
}

TEST_F(ProductFeedTest, GetShowsTheFeedInEachFormat) {
    Result table = feed({"get", "789"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out,
              "NAME        ID   FEED_TYPE  COUNTRY  DEFAULT_CURRENCY  PRODUCT_COUNT\n"
              "----------  ---  ---------  -------  ----------------  -------------\n"
              "Daily Feed  789  PRODUCTS   US       USD               120          \n");
    auto log = requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "/789");
    EXPECT_EQ(log[0].param("fields"), FEED_FIELDS);

    // JSON output wraps even a single feed in an array and shows only the keys the feed has, with
    // no null entries for the other requested fields.
    Result json = zelto({"--output", "json", "ads", "product-feed", "get", "790"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out,
              "[\n  {\n    \"id\": \"790\",\n    \"name\": \"Hotels\",\n"
              "    \"feed_type\": \"HOTEL\"\n  }\n]\n");

    Result plain = zelto({"--output", "plain", "ads", "product-feed", "get", "791"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // Plain output has no header and uses the six table columns in the same order, separated by
    // tabs. Missing values keep their place: the two tabs after 791 enclose the empty feed type,
    // and the two after DE lead to the empty currency and count.
    EXPECT_EQ(plain.out, "Flights\t791\t\tDE\t\t\n");
}

TEST_F(ProductFeedTest, ReadsReportTheShortLine) {
    // The refusal carries a user message; list and get leave it out.
    server->add_fault(refuse("GET", "/789"));
    Result get = feed({"get", "789"});
    EXPECT_EQ(get.status, 4);
    EXPECT_EQ(get.err, REFUSAL_LINE);
    EXPECT_EQ(get.out, "");

    Result unknown = feed({"get", "nope"});
    EXPECT_EQ(unknown.status, 4);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The rest of the message is left open.
    EXPECT_EQ(unknown.err.rfind("Error: API error (100): Unsupported get request.", 0), 0u)
        << unknown.err;

    server->add_fault(refuse("GET", "/cat1/lomberks"));
    Result list = feed({"list", "--catalog-id", "cat1"});
    EXPECT_EQ(list.status, 4);
    EXPECT_EQ(list.err, REFUSAL_LINE);
}

// ---------------------------------------------------------------------------
// create

struct CreateCase {
    const char* label;
    // The update suite reuses this struct; there the options follow "update 789" instead.
    Args extra;  // after --catalog-id cat1 --name <name>
    // The form fields expected in the request body, listed in the order they are sent.
    Pairs form;
};
void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.label; }

class ProductFeedCreateParams : public ProductFeedTest,
                                public ::testing::WithParamInterface<CreateCase> {};

TEST_P(ProductFeedCreateParams, SendsTheMapInOrder) {
    const auto& c = GetParam();
    Result r = feed(concat({"create", "--catalog-id", "cat1", "--name", "Daily Feed"}, c.extra));
    ASSERT_EQ(r.status, 0) << r.err;
    auto log = requests();
    // Create sends a single request and prints from its answer, whereas update follows its POST
    // with a read.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/cat1/lomberks");
    EXPECT_EQ(log[0].form, c.form);
}

// EveryOption types its options in the reverse of the expected form order, so the order must come
// from the command and not from the command line. An option given as an empty string is still
// sent, while one left out does not appear, apart from feed_type, which falls back to PRODUCTS.
// Country and currency codes are free text and keep their case: "us" goes out as "us".
INSTANTIATE_TEST_SUITE_P(
    Map, ProductFeedCreateParams,
    ::testing::Values(
        CreateCase{"RequiredOnly", {}, {{"name", "Daily Feed"}, {"feed_type", "PRODUCTS"}}},
        CreateCase{"EveryOption",
                   {"--file-name", "f.csv", "--encoding", "LATIN1", "--country", "US",
                    "--default-currency", "USD", "--feed-type", "HOTEL_ROOM"},
                   {{"name", "Daily Feed"},
                    {"feed_type", "HOTEL_ROOM"},
                    {"default_currency", "USD"},
                    {"country", "US"},
                    {"encoding", "LATIN1"},
                    {"file_name", "f.csv"}}},
        CreateCase{"EmptyTextsAreSent",
                   {"--default-currency", "", "--country", "", "--file-name", ""},
                   {{"name", "Daily Feed"},
                    {"feed_type", "PRODUCTS"},
                    {"default_currency", ""},
                    {"country", ""},
                    {"file_name", ""}}},
        CreateCase{"CodesAsTyped",
                   {"--country", "us", "--default-currency", "eur", "--feed-type", "HOTEL"},
                   {{"name", "Daily Feed"},
                    {"feed_type", "HOTEL"},
                    {"default_currency", "eur"},
                    {"country", "us"}}}),
    e2e::by_label);

TEST_F(ProductFeedTest, CreatePrintsSuccessAndTheReturnedRecord) {
    Result r = feed({"create", "--catalog-id", "cat1", "--name", "Daily Feed"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The success line goes to stderr and the record to stdout, so the new ID can be captured
    // without the message.
    EXPECT_EQ(r.err, "Created product feed 'Daily Feed' (ID: 23850000001)\n");
    // Only an ID column appears because the columns follow the returned record, not the six fixed
    // ones used by list and get. The header is padded to the 11 digits of the ID.
    EXPECT_EQ(r.out, "ID         \n-----------\n23850000001\n");
    EXPECT_EQ(server->edge("cat1", "lomberks").back(), "23850000001");
}

TEST_F(ProductFeedTest, CreateShowsWhatThePlatformReturned) {
    // Replaces the normal answer with a successful one that has no ID and a null schedule, to show
    // how create prints incomplete data.
    server->add_fault(e2e::answer("POST", "/cat1/lomberks", 1, 1, 200,
                                  R"({"name": "Daily Feed", "schedule": null})"));
    Result r = feed({"create", "--catalog-id", "cat1", "--name", "Daily Feed"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The missing ID is written as None and the command still succeeds. The null schedule below
    // also prints as None, unlike an absent field in the list table, which stays blank.
    EXPECT_EQ(r.err, "Created product feed 'Daily Feed' (ID: None)\n");
    EXPECT_EQ(r.out,
              "NAME        SCHEDULE\n"
              "----------  --------\n"
              "Daily Feed  None    \n");
}

TEST_F(ProductFeedTest, RefusedWritesCarryTheUserMessage) {
    struct Case {
        const char* label;
        Args args;
        std::string path;
        std::string body;
        std::string err;
    };
    // Each command is tried with both refusal bodies. Without a user message the line is built
    // from the code and message in the body: 803 and "Unknown feed" give "API error (803): Unknown
    // feed". Unlike list and get, these writes do show the user message when there is one.
    const std::vector<Case> cases = {
        {"create",
         {"create", "--catalog-id", "cat1", "--name", "X"},
         "/cat1/lomberks",
         e2e::REFUSAL_BODY,
         REFUSAL_LINE_WITH_USER_MESSAGE},
        {"create without user message",
         {"create", "--catalog-id", "cat1", "--name", "X"},
         "/cat1/lomberks",
         PLAIN_REFUSAL,
         "Error: API error (803): Unknown feed\n"},
        {"update",
         {"update", "789", "--name", "X"},
         "/789",
         e2e::REFUSAL_BODY,
         REFUSAL_LINE_WITH_USER_MESSAGE},
        {"update without user message",
         {"update", "789", "--country", "FR"},
         "/789",
         PLAIN_REFUSAL,
         "Error: API error (803): Unknown feed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one server, so the log has to be emptied for the request count below to
        // apply to one case alone.
        server->clear_log();
        server->add_fault(refuse("POST", c.path, 1, c.body));
        Result r = feed(c.args);
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(requests().size(), 1u);  // no re-read after a refused update
    }
}

// ---------------------------------------------------------------------------
// update

class ProductFeedUpdateParams : public ProductFeedTest,
                                public ::testing::WithParamInterface<CreateCase> {};

TEST_P(ProductFeedUpdateParams, SendsThePresentOptionsInOrder) {
    const auto& c = GetParam();
    Result r = feed(concat({"update", "789"}, c.extra));
    ASSERT_EQ(r.status, 0) << r.err;
    auto log = requests();
    // The POST is followed by a read of the same feed; this test looks at the form only, and
    // UpdateReadsTheFeedAgain checks the read.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/789");
    EXPECT_EQ(log[0].form, c.form);
}

// As with create, EveryOption is typed in reverse to fix the sending order. Empty strings count as
// given options, so an update made up only of empty texts is sent and does not end in the "No
// fields to update" error. EncodingAlone shows that no default is added for options left out.
INSTANTIATE_TEST_SUITE_P(
    Map, ProductFeedUpdateParams,
    ::testing::Values(
        CreateCase{"EveryOption",
                   {"--file-name", "g.csv", "--encoding", "UTF16LE", "--country", "fr",
                    "--default-currency", "EUR", "--name", "Renamed"},
                   {{"name", "Renamed"},
                    {"default_currency", "EUR"},
                    {"country", "fr"},
                    {"encoding", "UTF16LE"},
                    {"file_name", "g.csv"}}},
        CreateCase{"EmptyTextsAreSent",
                   {"--name", "", "--default-currency", "", "--country", "", "--file-name", ""},
                   {{"name", ""}, {"default_currency", ""}, {"country", ""}, {"file_name", ""}}},
        CreateCase{"EncodingAlone", {"--encoding", "AUTODETECT"}, {{"encoding", "AUTODETECT"}}}),
    e2e::by_label);

TEST_F(ProductFeedTest, UpdateReadsTheFeedAgain) {
    Result r = feed({"update", "789", "--name", "Renamed Feed"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Updated product feed '789'.\n");
    // Only the name was sent, so the type, country, currency and count in this row can come only
    // from the second request.
    EXPECT_EQ(r.out,
              "NAME          ID   FEED_TYPE  COUNTRY  DEFAULT_CURRENCY  PRODUCT_COUNT\n"
              "------------  ---  ---------  -------  ----------------  -------------\n"
              "Renamed Feed  789  PRODUCTS   US       USD               120          \n");
    auto log = requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].method, "GET");
    EXPECT_EQ(log[1].path, "/789");
    EXPECT_EQ(log[1].param("fields"), FEED_FIELDS);
}

TEST_F(ProductFeedTest, UpdateWithRefusedReReadShowsTheSentParameters) {
    // Refuses the read but not the POST, so the change itself has gone through. That is why the
    // command reports success with status 0 and does not mention the failed read.
    server->add_fault(refuse("GET", "/789"));
    Result r = feed({"update", "789", "--name", "Renamed", "--country", ""});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Updated product feed '789'.\n");
    // With no record to show, the row is built from the sent parameters. The ID is not one of
    // them, so its column is blank and shrinks to the two characters of its header.
    EXPECT_EQ(r.out,
              "NAME     ID  FEED_TYPE  COUNTRY  DEFAULT_CURRENCY  PRODUCT_COUNT\n"
              "-------  --  ---------  -------  ----------------  -------------\n"
              "Renamed                                                         \n");

    server->add_fault(refuse("GET", "/789"));
    Result json =
        zelto({"-o", "json", "ads", "product-feed", "update", "789", "--encoding", "UTF8"});
    EXPECT_EQ(json.status, 0) << json.err;
    // The same fallback in JSON holds only the sent encoding, with neither the ID nor the feed's
    // stored values.
    EXPECT_EQ(json.out, "[\n  {\n    \"encoding\": \"UTF8\"\n  }\n]\n");
}

TEST_F(ProductFeedTest, UpdateWithoutOptionsSendsNothing) {
    // No token either: the check comes before the API client is reached.
    Env env;
    env.with_token = false;
    Result r = feed({"update", "789"}, env);
    // Status 2, as for a bad command line, although this refusal comes from the command's own
    // check on its options.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, NO_FIELDS);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(requests().empty());
}

// ---------------------------------------------------------------------------
// delete

TEST_F(ProductFeedTest, DeleteAsksThenDeletes) {
    // The question already contains the name "Daily Feed", which the command line does not give,
    // so the feed has to be read before the user is asked.
    e2e::expect_delete_flow(*server, {{"ads", "product-feed", "delete"},
                                      "789",
                                      "Delete product feed 'Daily Feed' (789)?",
                                      "Deleted product feed 'Daily Feed' (789)."});
}

TEST_F(ProductFeedTest, DeleteNamesTheFeedByItsNameField) {
    struct Case {
        std::string id;
        std::string name;
    };
    // A missing name falls back to the ID, an empty name stays empty, and a null name is shown as
    // None. A plain test for an empty value would treat all three alike and break this.
    for (const auto& c : std::vector<Case>{{"792", "792"}, {"793", ""}, {"794", "None"}}) {
        SCOPED_TRACE(c.id);
        Env env;
        env.input = "y\n";
        // The question is still asked and its answer read from the input despite --no-input, and
        // JSON mode adds nothing to stdout.
        Result r = zelto({"--no-input", "-o", "json", "ads", "product-feed", "delete", c.id}, env);
        EXPECT_EQ(r.status, 0) << r.err;
        // The prompt ends without a newline and the typed answer is not part of stderr, so the
        // result message follows directly after "[y/N]: ".
        EXPECT_EQ(r.err, "Delete product feed '" + c.name + "' (" + c.id + ")? [y/N]: " +
                             "Deleted product feed '" + c.name + "' (" + c.id + ").\n");
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(server->object(c.id).has_value());
    }
}

TEST_F(ProductFeedTest, DeleteRefusalsEndWithTheShortLine) {
    // A refused read: no question, even with --force.
    for (const Args& extra : std::vector<Args>{{}, {"--force"}}) {
        // Both passes count requests, so each starts with an empty log.
        server->clear_log();
        Env env;
        env.input = "y\n";
        Result r = feed(concat({"delete", "nope"}, extra), env);
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.err.find("[y/N]"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("Error: API error (100): ", 0), 0u) << r.err;
        // The single request is the read: since it failed, no DELETE is sent, with or without
        // --force.
        EXPECT_EQ(requests().size(), 1u);
    }
    // A refused read that carries a user message still gives the one short line.
    for (const Args& extra : std::vector<Args>{{}, {"-f"}}) {
        server->clear_log();
        server->add_fault(refuse("GET", "/789"));
        Env env;
        env.input = "y\n";
        Result r = feed(concat({"delete", "789"}, extra), env);
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.err, REFUSAL_LINE);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(requests().size(), 1u);
        // The feed must survive a refused read even with -f, which skips the question but not the
        // read.
        EXPECT_TRUE(server->object("789").has_value());
    }
    // A refused delete after the question: no success line, short line only.
    server->clear_log();
    // Here the read succeeds, so the question appears with the feed's name and the refusal comes
    // only after the "y".
    server->add_fault(refuse("DELETE", "/789"));
    Env env;
    env.input = "y\n";
    Result r = feed({"delete", "789"}, env);
    EXPECT_EQ(r.status, 4);
    // The refusal line follows the prompt on the same line, in the place where the success message
    // would otherwise stand.
    EXPECT_EQ(r.err, "Delete product feed 'Daily Feed' (789)? [y/N]: " + REFUSAL_LINE);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(server->object("789").has_value());
}

}  // namespace
