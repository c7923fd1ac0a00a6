// `zelto ads product-item ...` against the fake Velquor server.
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

// Runs the product-item commands end to end and checks what each run leaves behind: exit status,
// stdout, stderr and the requests logged by the fake server. A fixture seeds two catalogs and six
// items, and its helper puts the command group in front of the arguments before the program is
// started. Messages, questions and errors are expected on stderr, so stdout holds nothing but
// records. Parameterized suites cover the help pages and the forms sent by create and update,
// while single tests cover tables, refusals and confirmation. Expected texts are mostly compared
// in full, so a change of wording, padding or field order in the command shows up here.
const std::string ITEM_FIELDS =
    "id,retailer_id,name,description,url,image_url,brand,category,availability,condition,price,"
    "currency";

// Compared with the whole of stderr, so the final newline and the order of the options count.
// Price and currency are joined by a slash because update takes them as a pair.
const std::string NO_FIELDS =
    "Error: No fields to update. Provide one of --name, --description, --url, --image-url, "
    "--brand, --category, --availability, --condition, --price/--currency.\n";
const std::string PRICE_WITHOUT_CURRENCY =
    "Error: --price and --currency must be provided together.\n";

// The required options of create, after `create`.
const Args REQUIRED = {"--catalog-id",  "cat1",
                       "--retailer-id", "sku_1",
                       "--name",        "Sneaker",
                       "--url",         "https://example.com/p",
                       "--image-url",   "https://example.com/i.jpg",
                       "--price",       "2999",
                       "--currency",    "USD"};

// The map those options give, before the optional entries.
const Pairs REQUIRED_FORM = {{"retailer_id", "sku_1"},
                             {"name", "Sneaker"},
                             {"url", "https://example.com/p"},
                             {"image_url", "https://example.com/i.jpg"},
                             {"availability", "in stock"},
                             {"condition", "new"},
                             {"price", "2999"},
                             {"currency", "USD"}};

// Builds an expected form from a base and a list of changes. The base is taken by value, so the
// shared REQUIRED_FORM stays as it is for the other cases. Order matters because the sent form is
// compared entry by entry: a changed key keeps its place and a new key goes to the end. For
// example, changing availability and adding description leaves availability fifth and puts
// description ninth, after the eight required entries.
Pairs with(Pairs base, const std::vector<std::pair<std::string, std::string>>& changes) {
    for (const auto& [key, value] : changes) {
        bool replaced = false;
        // The scan does not stop at the first match, so a key held twice in the base would get the
        // new value in both places.
        for (auto& entry : base) {
            if (entry.first == key) {
                entry.second = value;
                replaced = true;
            }
        }
        // Additions follow the order of the changes list, so a case must list its new keys in the
        // order in which the command sends them.
        if (!replaced) base.emplace_back(key, value);
    }
    return base;
}

class ProductItemTest : public e2e::E2E {
protected:
    // The base set-up runs before server is used. The items are chosen for their names and
    // retailer ids: one complete record, then an empty name, a missing name, a null name and a
    // zero name, and last an item that belongs to no catalog. Both the list table and the delete
    // question depend on how these differ.
    void SetUp() override {
        E2E::SetUp();
        server->put_object("cat1", {{"id", "cat1"}, {"name", "Main catalog"}});
        server->put_object("cat2", {{"id", "cat2"}, {"name", "Empty catalog"}});
        server->put_object("789", {{"id", "789"},
                                   {"retailer_id", "SKU-789"},
                                   {"name", "Blue Mug"},
                                   {"description", "A mug."},
                                   {"availability", "in stock"},
                                   {"condition", "new"},
                                   {"price", "1299"},
                                   {"currency", "USD"}});
        // 790 and 791 share a retailer id and differ in having an empty name or no name at all.
        // The list must show both as blanks, and delete must fall back to the retailer id for
        // both.
        server->put_object("790", {{"id", "790"}, {"retailer_id", "SKU-1"}, {"name", ""}});
        server->put_object("791", {{"id", "791"}, {"retailer_id", "SKU-1"}});
        server->put_object("792", {{"id", "792"}, {"name", nullptr}, {"retailer_id", ""}});
        // Numbers stand where text is usual, to check that 0 is printed in a table but does not
        // serve as a name in the delete question, and that 4711 is turned into text.
        server->put_object("793", {{"id", "793"}, {"name", 0}, {"retailer_id", 4711}});
        server->put_object("794", {{"id", "794"}, {"name", "Red Cup"}, {"retailer_id", "SKU-9"}});
        // Five linked items make three pages at a limit of 2. 794 is left out, so it appears in no
        // listing and is reached by its id alone, and cat2 gets no link, which makes it the empty
        // catalog.
        for (const char* id : {"789", "790", "791", "792", "793"}) {
            server->link("cat1", "products", id);
        }
    }

    // Global options such as --output and --no-input go before "ads", so tests that need them call
    // zelto directly and spell out the whole command line.
    Result item(const Args& args, const Env& env = {}) {
        return zelto(concat({"ads", "product-item"}, args), env);
    }
};

// ---------------------------------------------------------------------------
// Help pages

struct ItemHelpCase {
    const char* label;
    e2e::HelpCase help;
};
// GoogleTest finds this by argument-dependent lookup and prints the label for a failed case, where
// it would otherwise dump the raw bytes of the struct. It has to stay in the same namespace as the
// type.
void PrintTo(const ItemHelpCase& c, std::ostream* os) { *os << c.label; }

class ProductItemHelp : public ProductItemTest,
                        public ::testing::WithParamInterface<ItemHelpCase> {};

TEST_P(ProductItemHelp, PrintsItsText) {
    const auto& c = GetParam().help;
    e2e::expect_help(zelto(c.args), c);
}

// The create and update help pages share this text. Some values are written with spaces and one
// with underscores, and the spelling counts: "instock" is refused further down.
const std::string AVAILABILITY =
    "[in stock|out of stock|preorder|available for order|discontinued|pending|mark_as_sold]";
const std::string CONDITION =
    "[new|refurbished|used|used_like_new|used_good|used_fair|cpo|open_box_new]";

// Strings within one braces group that have no comma between them join into a single expected
// text, so a stray comma would split it in two. The last list of a page holds 25 for list and "in
// stock" and "new" for create, the same values the tests below see sent when those options are
// left out. The update page has none there, which fits a command that sends just what was given.
INSTANTIATE_TEST_SUITE_P(
    Pages, ProductItemHelp,
    ::testing::Values(
        ItemHelpCase{
            "Group",
            {{"ads", "product-item", "--help"},
             "Usage: zelto ads product-item [OPTIONS] COMMAND [ARGS]...",
             {"Manage product items within a catalog.\n\n"
              "Examples:\n"
              "    zelto ads product-item list --catalog-id 123456\n"
              "    zelto ads product-item get 789\n"
              "    zelto ads product-item create --catalog-id 123456 \\\n"
              "        --retailer-id sku_1 --name \"Sneaker\" --url https://example.com/p \\\n"
              "        --image-url https://example.com/i.jpg --price \"2999\" --currency "
              "\"USD\"\n"
              "    zelto ads product-item update 789 --name \"New Name\"\n"
              "    zelto ads product-item delete 789\n"},
             {"create", "delete", "get", "list", "update"},
             {}}},
        ItemHelpCase{"List",
                     {{"ads", "product-item", "list", "-h"},
                      "Usage: zelto ads product-item list [OPTIONS]",
                      {"List product items in a catalog.\n\n"
                       "Examples:\n"
                       "    zelto ads product-item list --catalog-id 123456\n"
                       "    zelto ads product-item list --catalog-id 123456 --limit 50\n"
                       "    zelto --output json ads product-item list --catalog-id 123456\n"},
                      {"--catalog-id TEXT", "Product catalog ID to list product items from.",
                       "-l, --limit INTEGER", "Maximum number of product items to return."},
                      {"25"}}},
        ItemHelpCase{"Get",
                     {{"ads", "product-item", "get", "--help"},
                      "Usage: zelto ads product-item get [OPTIONS] QUINDLE_ID",
                      {"Get details for a specific product item.\n\n"
                       "Examples:\n"
                       "    zelto ads product-item get 789\n"
                       "    zelto --output json ads product-item get 789\n"},
                      {"-h, --help"},
                      {}}},
        ItemHelpCase{
            "Create",
            {{"ads", "product-item", "create", "--help"},
             "Usage: zelto ads product-item create [OPTIONS]",
             {"Create a product item inside a catalog.\n\n"
              "Examples:\n"
              "    zelto ads product-item create --catalog-id 123456 \\\n"
              "        --retailer-id sku_1 --name \"Sneaker\" \\\n"
              "        --url https://example.com/p --image-url https://example.com/i.jpg \\\n"
              "        --price 2999 --currency \"USD\"\n"},
             {"--catalog-id TEXT",
              "--retailer-id TEXT",
              "Retailer-defined unique product ID (SKU).",
              "--name TEXT",
              "Product name.",
              "--description TEXT",
              "Product description.",
              "--url TEXT",
              "Landing page URL for the product.",
              "--image-url TEXT",
              "Primary image URL for the product.",
              "--brand TEXT",
              "Brand name.",
              "--category TEXT",
              "Product category string.",
              "--availability " + AVAILABILITY,
              "Availability state.",
              "--condition " + CONDITION,
              "Product condition.",
              "--price INTEGER",
              "Price in minor units (e.g. cents), e.g. 999",
              "--currency TEXT",
              "ISO 4217 currency code, e.g. 'USD'."},
             {"in stock", "new"}}},
        ItemHelpCase{"Update",
                     {{"ads", "product-item", "update", "--help"},
                      "Usage: zelto ads product-item update [OPTIONS] QUINDLE_ID",
                      {"Update a product item.\n\n"
                       "Examples:\n"
                       "    zelto ads product-item update 789 --name \"Renamed\"\n"
                       "    zelto ads product-item update 789 --availability \"out of stock\"\n"
                       "    zelto ads product-item update 789 --price 1999 --currency \"USD\"\n"},
                      {"--name TEXT",
                       "New product name.",
                       "--description TEXT",
                       "New product description.",
                       "--url TEXT",
                       "New product landing URL.",
                       "--image-url TEXT",
                       "New primary image URL.",
                       "--brand TEXT",
                       "New brand.",
                       "--category TEXT",
                       "New category.",
                       "--availability " + AVAILABILITY,
                       "New availability state.",
                       "--condition " + CONDITION,
                       "New condition.",
                       "--price INTEGER",
                       "New price in minor units (e.g. cents), e.g.",
                       "--currency TEXT",
                       "New ISO 4217 currency code, e.g. 'USD'."},
                      {}}},
        ItemHelpCase{"Delete",
                     {{"ads", "product-item", "delete", "--help"},
                      "Usage: zelto ads product-item delete [OPTIONS] QUINDLE_ID",
                      {"Delete a product item.\n\n"
                       "Examples:\n"
                       "    zelto ads product-item delete 789\n"
                       "    zelto ads product-item delete 789 --force\n\n"
                       "You will be prompted to confirm unless --force is used.\n"},
                      {"-f, --force", "Skip confirmation prompt."},
                      {}}}),
    e2e::by_label);

// The facility refuses these before any request.
TEST_F(ProductItemTest, RefusesBadCommandLines) {
    // Rebuilds the create command with one required option and its value left out. It walks
    // REQUIRED in steps of two, so that list must keep strict option and value pairs. For
    // "--price" the result is "create" followed by the six other pairs, 13 arguments in all.
    auto without = [](const std::string& option) {
        Args args = {"create"};
        for (std::size_t i = 0; i < REQUIRED.size(); i += 2) {
            if (REQUIRED[i] != option) args = concat(args, {REQUIRED[i], REQUIRED[i + 1]});
        }
        return args;
    };
    // The create cases repeat an option that REQUIRED already gives, or add one, so the command is
    // complete and the bad argument is the sole reason for refusal. 99999999999999999999 is above
    // 9223372036854775807, the largest signed 64-bit number, and "-n" is refused because --name
    // has no short form here.
    std::vector<Args> cases = {
        {"list"},
        {"list", "--catalog-id", "cat1", "-l", "2.5"},
        {"get"},
        {"update", "--name", "X"},
        {"delete"},
        concat({"create"}, concat(REQUIRED, {"--price", "9.99"})),
        concat({"create"}, concat(REQUIRED, {"--price", "99999999999999999999"})),
        concat({"create"}, concat(REQUIRED, {"--availability", "instock"})),
        concat({"create"}, concat(REQUIRED, {"--condition", "like new"})),
        concat({"create"}, concat(REQUIRED, {"-n", "Other"})),
        {"update", "789", "--price", "1.5", "--currency", "USD"},
        {"update", "789", "--availability", "sold"},
    };
    // Adds seven cases to the twelve above, one for each option in REQUIRED, so dropping the
    // requirement on a single option makes its own case fail.
    for (const char* option : {"--catalog-id", "--retailer-id", "--name", "--url", "--image-url",
                               "--price", "--currency"}) {
        cases.push_back(without(option));
    }
    for (const auto& args : cases) {
        Result r = item(args);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
        // The exact wording is left open here; the error marker has to appear somewhere in stderr.
        EXPECT_NE(r.err.find("Error: "), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The log is not cleared inside the loop, so this one check covers all nineteen runs.
    EXPECT_TRUE(requests().empty());
}

// ---------------------------------------------------------------------------
// list and get

TEST_F(ProductItemTest, ListWalksEveryPageWithoutAnAccount) {
    // Listing must work with no account or business id in the environment, since the catalog id is
    // all that its path needs.
    Env env;
    env.vars["AD_ACCOUNT_ID"] = std::nullopt;
    env.vars["BUSINESS_ID"] = std::nullopt;
    Result r = item({"list", "--catalog-id", "cat1", "--limit", "2"}, env);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Missing and empty values both print as blanks, a null prints as None and a zero as 0.
    // Columns are as wide as their longest cell, and the last one is padded too, so the spaces
    // before each newline are part of the expected text.
    EXPECT_EQ(r.out,
              "NAME      ID   RETAILER_ID  AVAILABILITY  PRICE  CURRENCY\n"
              "--------  ---  -----------  ------------  -----  --------\n"
              "Blue Mug  789  SKU-789      in stock      1299   USD     \n"
              "          790  SKU-1                                     \n"
              "          791  SKU-1                                     \n"
              "None      792                                            \n"
              "0         793  4711                                      \n");
    auto log = requests();
    // Five items in pages of two take 2 + 2 + 1, hence three requests. The loop below checks that
    // the field list and the limit are repeated on the later pages and not just sent with the
    // first.
    ASSERT_EQ(log.size(), 3u);
    for (const auto& request : log) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, "/cat1/products");
        EXPECT_EQ(request.param("fields"), ITEM_FIELDS);
        EXPECT_EQ(request.param("limit"), "2");
    }
}

TEST_F(ProductItemTest, ListOfAnEmptyCatalogSaysNoResults) {
    Result r = item({"list", "--catalog-id", "cat2"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The notice goes to stderr and no table header is printed, so a script that reads stdout gets
    // nothing for an empty catalog. The run still counts as a success.
    EXPECT_EQ(r.err, "No results.\n");
    EXPECT_EQ(r.out, "");
    auto log = requests();
    ASSERT_EQ(log.size(), 1u);
    // No limit was given, so this is the default that the help page shows.
    EXPECT_EQ(log[0].param("limit"), "25");
}

TEST_F(ProductItemTest, ReadsReportTheShortLine) {
    // A refusal while the pages are walked: none of the records read so far is shown.
    server->add_fault(refuse("GET", "/cat1/products", 2));
    Result list = item({"list", "--catalog-id", "cat1", "-l", "2"});
    // A refusal by the API ends with 4, while a bad command line ends with 2. Reads and deletes
    // report the short line; create and update use the longer one that carries the user message.
    EXPECT_EQ(list.status, 4);
    EXPECT_EQ(list.err, REFUSAL_LINE);
    EXPECT_EQ(list.out, "");

    server->add_fault(refuse("GET", "/789"));
    Result get = item({"get", "789"});
    EXPECT_EQ(get.status, 4);
    EXPECT_EQ(get.err, REFUSAL_LINE);
    EXPECT_EQ(get.out, "");
}

TEST_F(ProductItemTest, GetShowsOneRecord) {
    Result table = item({"get", "789"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out,
              "NAME      ID   RETAILER_ID  AVAILABILITY  PRICE  CURRENCY\n"
              "--------  ---  -----------  ------------  -----  --------\n"
              "Blue Mug  789  SKU-789      in stock      1299   USD     \n");
    auto log = requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "/789");
    EXPECT_EQ(log[0].param("fields"), ITEM_FIELDS);

    // JSON output is an array even for a single record, and it holds the fields the server
    // returned. Item 791 has no name, so no name key is shown, neither empty nor null.
    Result json = zelto({"--output", "json", "ads", "product-item", "get", "791"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, "[\n  {\n    \"id\": \"791\",\n    \"retailer_id\": \"SKU-1\"\n  }\n]\n");
}

// ---------------------------------------------------------------------------
// create

struct MapCase {
    const char* label;
    // Appended after the fixed arguments of the command under test. For create it may repeat an
    // option from REQUIRED, in which case the later value is the one that is sent.
    Args extra;
    // The complete form expected, in sending order, so an extra entry fails the case just as a
    // missing one does.
    Pairs form;
};
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.label; }

class ProductItemCreateParams : public ProductItemTest,
                                public ::testing::WithParamInterface<MapCase> {};

// One POST is the whole exchange: create prints the reply it gets and does not read the item
// again, unlike update. The form is compared with its order, which the command fixes.
TEST_P(ProductItemCreateParams, SendsTheMapInOrder) {
    const auto& c = GetParam();
    Result r = item(concat(concat({"create"}, REQUIRED), c.extra));
    ASSERT_EQ(r.status, 0) << r.err;
    auto log = requests();
    // An ASSERT and not an EXPECT, because the lines below index the log and would read past its
    // end if nothing had been sent.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/cat1/products");
    EXPECT_EQ(log[0].form, c.form);
}

// EveryOption types its options in another order than the form lists them, which shows that the
// order comes from the command and not from the user. Empty texts are still sent, because being
// given is what counts. Availability and condition match in any letter case and go out in lower
// case, whereas currency goes out as typed. The prices reach past 32 bits, with 5000000000, and up
// to 9223372036854775807, the largest signed 64-bit value, so a narrower or floating-point type
// would show.
INSTANTIATE_TEST_SUITE_P(
    Map, ProductItemCreateParams,
    ::testing::Values(
        MapCase{"RequiredOnly", {}, REQUIRED_FORM},
        MapCase{"EveryOption",
                {"--category", "Shoes", "--brand", "Acme", "--description", "Light.", "--condition",
                 "used_good", "--availability", "preorder"},
                with(REQUIRED_FORM, {{"availability", "preorder"},
                                     {"condition", "used_good"},
                                     {"description", "Light."},
                                     {"brand", "Acme"},
                                     {"category", "Shoes"}})},
        MapCase{"EmptyTextsAreSent",
                {"--description", "", "--brand", "", "--category", ""},
                with(REQUIRED_FORM, {{"description", ""}, {"brand", ""}, {"category", ""}})},
        MapCase{
            "ChoicesInCapitalsSentLowerCased",
            {"--availability", "OUT OF STOCK", "--condition", "Open_Box_New"},
            with(REQUIRED_FORM, {{"availability", "out of stock"}, {"condition", "open_box_new"}})},
        MapCase{"ZeroPrice", {"--price", "0"}, with(REQUIRED_FORM, {{"price", "0"}})},
        MapCase{"PriceBeyond32Bits",
                {"--price", "5000000000"},
                with(REQUIRED_FORM, {{"price", "5000000000"}})},
        MapCase{"LargestPrice",
                {"--price", "9223372036854775807"},
                with(REQUIRED_FORM, {{"price", "9223372036854775807"}})},
        MapCase{
            "CurrencyAsTyped", {"--currency", "eur"}, with(REQUIRED_FORM, {{"currency", "eur"}})}),
    e2e::by_label);

TEST_F(ProductItemTest, CreatePrintsSuccessAndTheReturnedRecord) {
    Result r = item(concat({"create"}, REQUIRED));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Created product item 'Sneaker' (ID: 23850000001)\n");
    // The reply held nothing but the id, so the table has one column. Create drops columns that
    // the returned record does not have.
    EXPECT_EQ(r.out, "ID         \n-----------\n23850000001\n");
    // The printed id is also the newest entry on the catalog's products edge, so the item was
    // really stored there.
    EXPECT_EQ(server->edge("cat1", "products").back(), "23850000001");

    // Replaces the answer to the next create with a successful one that has no id. The message
    // then says None but still names the item, because the name comes from the command line and
    // not from the reply.
    server->add_fault(e2e::answer("POST", "/cat1/products", 1, 1, 200,
                                  R"({"retailer_id": "sku_1", "price": 2999})"));
    Result without_id = item(concat({"create"}, REQUIRED));
    ASSERT_EQ(without_id.status, 0) << without_id.err;
    EXPECT_EQ(without_id.err, "Created product item 'Sneaker' (ID: None)\n");
    EXPECT_EQ(without_id.out,
              "RETAILER_ID  PRICE\n"
              "-----------  -----\n"
              "sku_1        2999 \n");
}

TEST_F(ProductItemTest, RefusedWritesCarryTheUserMessage) {
    // An error body without a user message. The reported line is then built from the code and the
    // message, as in "API error (10800): Duplicate retailer id".
    const std::string plain = R"({"error": {"message": "Duplicate retailer id", "code": 10800}})";
    struct Case {
        const char* label;
        Args args;
        std::string path;
        std::string body;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"create", concat({"create"}, REQUIRED), "/cat1/products", e2e::REFUSAL_BODY,
         REFUSAL_LINE_WITH_USER_MESSAGE},
        {"create without user message", concat({"create"}, REQUIRED), "/cat1/products", plain,
         "Error: API error (10800): Duplicate retailer id\n"},
        {"update",
         {"update", "789", "--name", "X"},
         "/789",
         e2e::REFUSAL_BODY,
         REFUSAL_LINE_WITH_USER_MESSAGE},
        {"update without user message",
         {"update", "789", "--brand", "B"},
         "/789",
         plain,
         "Error: API error (10800): Duplicate retailer id\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Cleared for each case so that the count of one below belongs to this run alone. For
        // update that count also proves that a refused write is not followed by the second read.
        server->clear_log();
        server->add_fault(refuse("POST", c.path, 1, c.body));
        Result r = item(c.args);
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(requests().size(), 1u);
    }
}

// ---------------------------------------------------------------------------
// update

class ProductItemUpdateParams : public ProductItemTest,
                                public ::testing::WithParamInterface<MapCase> {};

// Two requests are expected, the write and then a read of the same item. The form of the first is
// checked here; the read has its own test below.
TEST_P(ProductItemUpdateParams, SendsThePresentOptionsInOrder) {
    const auto& c = GetParam();
    Result r = item(concat({"update", "789"}, c.extra));
    ASSERT_EQ(r.status, 0) << r.err;
    auto log = requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/789");
    EXPECT_EQ(log[0].form, c.form);
}

// The first case types the options in exactly the reverse of the expected order. That order
// differs from create: description follows name here, while create puts it after currency. An
// empty name and a price of 0 are sent because they were given, and ChoiceAlone sends one entry,
// so the defaults of create do not leak into an update and overwrite stored values. In the
// negative case "-1" must be read as the value of --price and not as another option.
INSTANTIATE_TEST_SUITE_P(Map, ProductItemUpdateParams,
                         ::testing::Values(MapCase{"EveryOption",
                                                   {"--currency",     "EUR",
                                                    "--price",        "1999",
                                                    "--condition",    "CPO",
                                                    "--availability", "Available For Order",
                                                    "--category",     "Mugs",
                                                    "--brand",        "Acme",
                                                    "--image-url",    "https://example.com/j.jpg",
                                                    "--url",          "https://example.com/q",
                                                    "--description",  "Bigger.",
                                                    "--name",         "Big Mug"},
                                                   {{"name", "Big Mug"},
                                                    {"description", "Bigger."},
                                                    {"url", "https://example.com/q"},
                                                    {"image_url", "https://example.com/j.jpg"},
                                                    {"brand", "Acme"},
                                                    {"category", "Mugs"},
                                                    {"availability", "available for order"},
                                                    {"condition", "cpo"},
                                                    {"price", "1999"},
                                                    {"currency", "EUR"}}},
                                           MapCase{"EmptyName", {"--name", ""}, {{"name", ""}}},
                                           MapCase{"ZeroPriceWithCurrency",
                                                   {"--price", "0", "--currency", "USD"},
                                                   {{"price", "0"}, {"currency", "USD"}}},
                                           MapCase{"PriceWithEmptyCurrency",
                                                   {"--price", "5000000000", "--currency", ""},
                                                   {{"price", "5000000000"}, {"currency", ""}}},
                                           MapCase{"NegativePriceUnchanged",
                                                   {"--currency", "usd", "--price", "-1"},
                                                   {{"price", "-1"}, {"currency", "usd"}}},
                                           MapCase{"ChoiceAlone",
                                                   {"--availability", "MARK_AS_SOLD"},
                                                   {{"availability", "mark_as_sold"}}}),
                         e2e::by_label);

TEST_F(ProductItemTest, UpdateChecksComeBeforeAnyRequest) {
    struct Case {
        Args extra;
        std::string err;
    };
    // A price of 0 and an empty currency count as given, so each alone is half a pair and is
    // refused. A test for truth in place of presence would report the first as having no fields to
    // update. The last case shows that a valid name does not excuse an incomplete pair.
    const std::vector<Case> cases = {
        {{}, NO_FIELDS},
        {{"--price", "100"}, PRICE_WITHOUT_CURRENCY},
        {{"--price", "0"}, PRICE_WITHOUT_CURRENCY},
        {{"--currency", ""}, PRICE_WITHOUT_CURRENCY},
        {{"--name", "X", "--currency", "USD"}, PRICE_WITHOUT_CURRENCY},
    };
    // No token: a check made after the API client was reached would end differently.
    Env env;
    env.with_token = false;
    for (const auto& c : cases) {
        Result r = item(concat({"update", "789"}, c.extra), env);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(c.extra);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    // Covers all five runs, since the log is not cleared between them.
    EXPECT_TRUE(requests().empty());
}

TEST_F(ProductItemTest, UpdateReadsTheItemAgain) {
    Result r = item({"update", "789", "--price", "1499", "--currency", "USD"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Updated product item '789'.\n");
    // The price has changed from the seeded 1299 to 1499, while the name, retailer id and
    // availability were not part of the update. They can be in the row because it comes from the
    // second read.
    EXPECT_EQ(r.out,
              "NAME      ID   RETAILER_ID  AVAILABILITY  PRICE  CURRENCY\n"
              "--------  ---  -----------  ------------  -----  --------\n"
              "Blue Mug  789  SKU-789      in stock      1499   USD     \n");
    auto log = requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].method, "GET");
    EXPECT_EQ(log[1].param("fields"), ITEM_FIELDS);
}

// The write has already succeeded when the read is refused, so the run must still end with 0 and
// the refusal is not mentioned. Reporting a failure here could lead a caller to repeat an update
// that took effect.
TEST_F(ProductItemTest, UpdateWithRefusedReReadShowsTheSentParameters) {
    server->add_fault(refuse("GET", "/789"));
    Result r = item({"update", "789", "--name", "Big Mug", "--price", "0", "--currency", "USD"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Updated product item '789'.\n");
    // The row is filled from the sent parameters, so the columns that were not sent stay blank,
    // even the id. All six columns are kept, unlike the table of create, and the price of 0 is
    // shown as a value and not as a blank.
    EXPECT_EQ(r.out,
              "NAME     ID  RETAILER_ID  AVAILABILITY  PRICE  CURRENCY\n"
              "-------  --  -----------  ------------  -----  --------\n"
              "Big Mug                                 0      USD     \n");
}

// ---------------------------------------------------------------------------
// delete

TEST_F(ProductItemTest, DeleteAsksThenDeletes) {
    // The last string lists the three fields from which the item's label in the question is
    // chosen, a shorter list than the one used by get.
    e2e::expect_delete_flow(*server, {{"ads", "product-item", "delete"},
                                      "789",
                                      "Delete product item 'Blue Mug' (789)?",
                                      "Deleted product item 'Blue Mug' (789).",
                                      "name,id,retailer_id"});
}

TEST_F(ProductItemTest, DeleteNamesTheItemByNameElseRetailerIdElseId) {
    struct Case {
        std::string id;
        std::string label;
    };
    const std::vector<Case> cases = {
        {"794", "Red Cup"},  // a name wins over the retailer id
        {"790", "SKU-1"},    // empty name
        {"791", "SKU-1"},    // no name
        {"792", "792"},      // null name, empty retailer id
        {"793", "4711"},     // a zero name gives way; a number is shown as text
    };
    // Each case deletes a different item, so the order of the cases does not matter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Env env;
        env.input = "yes\n";
        // With --no-input the question is still asked and the answer is still read from stdin, so
        // that option does not stand in for --force. The full word "yes" is accepted as well as
        // "y".
        Result r = zelto({"--no-input", "ads", "product-item", "delete", c.id}, env);
        EXPECT_EQ(r.status, 0) << r.err;
        // Question and result stand on one line because the newline of the answer is on stdin and
        // is not echoed to stderr.
        EXPECT_EQ(r.err, "Delete product item '" + c.label + "' (" + c.id + ")? [y/N]: " +
                             "Deleted product item '" + c.label + "' (" + c.id + ").\n");
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(server->object(c.id).has_value());
    }
}

TEST_F(ProductItemTest, DeleteRefusalsEndWithTheShortLine) {
    // Run with and without -f because delete reads the item first in both cases, to learn its
    // name. When that read is refused, one request is logged and no DELETE follows, so the item is
    // still there for the last part of this test.
    for (const Args& extra : std::vector<Args>{{}, {"-f"}}) {
        server->clear_log();
        server->add_fault(refuse("GET", "/789"));
        Env env;
        env.input = "y\n";
        Result r = item(concat({"delete", "789"}, extra), env);
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.err, REFUSAL_LINE);  // no question, no user message
        EXPECT_EQ(requests().size(), 1u);
    }
    server->clear_log();
    // Here the read succeeds and the deletion itself is refused. The error must replace the
    // success message, and the item must still be stored afterwards.
    server->add_fault(refuse("DELETE", "/789"));
    Result r = item({"delete", "789", "--force"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, REFUSAL_LINE);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(server->object("789").has_value());
}

}  // namespace
