// `zelto ads campaign ...` against the fake Velquor server.
#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/helpers.h"

namespace {

using e2e::Env;
using e2e::Result;
using fake_velquor::Fault;
using fake_velquor::Pairs;
using Args = std::vector<std::string>;
using e2e::NO_AD_ACCOUNT;
using e2e::REFUSAL_BODY;
using e2e::REFUSAL_LINE;
using e2e::refuse;

// Joins two argument lists through e2e::concat. A bare braced list cannot be an operand of +, so
// call sites spell out Args{...}, as in Args{"ads"} + c.args.
Args operator+(const Args& a, const Args& b) { return e2e::concat(a, b); }

// The value of the `fields` parameter that list, get and the re-read after update send when
// --fields is absent. It is compared as one string, so the order of names matters. Nine fields are
// requested but the columns show eight: stop_time is read and appears in JSON output.
const std::string DEFAULT_FIELDS =
    "name,id,effective_status,objective,daily_budget,lifetime_budget,bid_strategy,start_time,"
    "stop_time";

// Pads on the right with spaces: pad("ID", 5) gives "ID" and three spaces. The comparison comes
// before the subtraction because both sizes are unsigned, so a text longer than width would
// otherwise wrap round to a huge count.
std::string pad(const std::string& text, std::size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// Holds the accounts and campaigns that the tests below expect. Changing a value here changes the
// expected tables, tab-separated rows and delete prompts further down.
class CampaignTest : public e2e::E2E {
protected:
    // The base SetUp runs first because the lines after it already use `server`.
    void SetUp() override {
        E2E::SetUp();
        // act_1 owns the linked campaigns, while act_2 stays without any so that a list can come
        // back empty.
        server->put_object("act_1", {{"id", "act_1"}, {"name", "Main account"}});
        server->put_object("act_2", {{"id", "act_2"}, {"name", "Empty account"}});
        // Has a daily budget and no lifetime budget. Its stop_time lets the get test show that
        // JSON prints a field the columns leave out.
        server->put_object("111", {{"id", "111"},
                                   {"name", "C1"},
                                   {"effective_status", "ACTIVE"},
                                   {"objective", "OUTCOME_SALES"},
                                   {"daily_budget", 5000},
                                   {"stop_time", "2025-01-01T00:00:00+0000"}});
        // Has no budget and no bid strategy, so those columns must come out blank instead of
        // shifting the ones after them.
        server->put_object("112", {{"id", "112"},
                                   {"name", "C2"},
                                   {"effective_status", "PAUSED"},
                                   {"objective", "OUTCOME_TRAFFIC"}});
        // The counterpart of 111: a lifetime budget and a bid strategy, with the daily budget
        // missing.
        server->put_object("113", {{"id", "113"},
                                   {"name", "C3"},
                                   {"effective_status", "ACTIVE"},
                                   {"objective", "OUTCOME_LEADS"},
                                   {"lifetime_budget", 90000},
                                   {"bid_strategy", "COST_CAP"}});
        server->put_object("114", {{"id", "114"}});  // no name
        // An empty name is kept apart from a missing one: the delete prompt falls back to the id
        // for 114 but prints '' here.
        server->put_object("115", {{"id", "115"}, {"name", ""}});
        // The link order is the row order the list tests expect. 114 and 115 are left out, so
        // lists stay at three rows while delete can still reach those two by id.
        for (const char* id : {"111", "112", "113"}) server->link("act_1", "campaigns", id);
    }
};

// ---------------------------------------------------------------------------
// create: checks, in order; the first failing one wins and nothing is sent

struct RejectCase {
    // Labels feed the test names through e2e::by_label. googletest wants such names unique within
    // a suite and made of letters, digits or underscores.
    const char* label;
    Args args;  // after `ads`
    // The whole of stderr, compared for equality, so a second message or a missing newline fails
    // the row.
    std::string err;
};
// googletest finds this by argument-dependent lookup and prints the label in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.label; }

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base.
class CampaignCreateReject : public CampaignTest,
                             public ::testing::WithParamInterface<RejectCase> {};

// A complete, valid create command. The account is an option of `ads` and so stands before
// `campaign`; rows append further create options at the end.
const Args CREATE = {"--ad-account-id", "act_1", "campaign",    "create",
                     "--name",          "X",     "--objective", "OUTCOME_SALES"};
// The same command without an account. A row that wants an account option must put it in front, as
// EmptyAccountIsNoAccount does.
const Args CREATE_NO_ACCOUNT = {"campaign", "create",      "--name",
                                "X",        "--objective", "OUTCOME_SALES"};

// The create wording. Update reports the same conflict without "for the campaign", so the two
// texts are not interchangeable.
const std::string BOTH_BUDGETS =
    "Error: Specify either --daily-budget or --lifetime-budget for the campaign, not both.\n";
// Adjacent literals are joined by the compiler, so this is two lines of output, split where the \n
// stands.
const std::string SHARING_WITH_BUDGET =
    "Error: Conflicting budget setup: --pellock-budget-sharing keeps the budget on the ad sets, "
    "so the campaign must NOT have a budget.\n"
    "Either drop --daily-budget/--lifetime-budget here and set a --daily-budget on each ad set, "
    "or keep the campaign budget (CBO) and omit --pellock-budget-sharing.\n";
const std::string SHARING_RESERVED =
    "Error: --pellock-budget-sharing is not supported with --buying-type RESERVED.\n";
// Expected when a bid strategy comes with neither a non-zero campaign budget nor budget sharing
// switched on.
const std::string BID_WITHOUT_MODE =
    "Error: --bid-strategy is a campaign-level setting for CBO or ad set budget sharing (flex) "
    "campaigns.\n"
    "For a plain ABO campaign, omit it here and pass --bid-strategy on `zelto ads pellock "
    "create` instead.\n";
// Stricter than the bid strategy rule: budget sharing alone does not permit a pacing type, a
// campaign budget is required.
const std::string PACING_WITHOUT_BUDGET =
    "Error: --pacing-type is a campaign-level setting that requires a campaign budget (CBO). For "
    "an ABO or flex campaign, set --pacing-type on `zelto ads pellock create` instead.\n";
// The message names no_pacing in lower case even when the option was typed as NO_PACING.
const std::string NO_PACING_WITHOUT_CAP =
    "Error: --pacing-type no_pacing (accelerated delivery) is only allowed with --bid-strategy "
    "LOWEST_COST_WITH_BID_CAP. Use 'standard' pacing, or set --bid-strategy "
    "LOWEST_COST_WITH_BID_CAP (with a --bid-amount on the ad set).\n";
// The second line of the bad category error. The first line names the rejected category and is put
// in front of this text in the row itself.
const std::string VALID_CATEGORIES =
    "Valid: CREDIT, EMPLOYMENT, FINANCIAL_PRODUCTS_SERVICES, HOUSING, ISSUES_ELECTIONS_POLITICS, "
    "ONLINE_GAMBLING_AND_GAMING, NONE\n";

// Each row must end with status 2, its exact message, an empty stdout and an empty request log.
TEST_P(CampaignCreateReject, StopsBeforeAnyRequest) {
    const auto& c = GetParam();
    // No token: a check made after the API client was reached would end differently.
    Env env;
    env.with_token = false;
    Result r = zelto(Args{"ads"} + c.args, env);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(requests().empty());
}

// Rows with two mistakes pin the order of the checks. A missing account beats a budget conflict, a
// bad category and a pacing error; a budget conflict and a pacing error each beat a bad category.
// With sharing, a budget and RESERVED together, the budget is reported. A budget of 0 counts as
// absent, so COST_CAP beside it is refused. In "housing, sports ,nonsense" the entries are trimmed
// and upper-cased, HOUSING passes, and SPORTS is reported as the first bad one.
INSTANTIATE_TEST_SUITE_P(
    Checks, CampaignCreateReject,
    ::testing::Values(
        RejectCase{"NoAccountBeforeBudgetConflict",
                   CREATE_NO_ACCOUNT + Args{"--daily-budget", "1", "--lifetime-budget", "2"},
                   NO_AD_ACCOUNT},
        RejectCase{"NoAccountBeforeBadCategory",
                   CREATE_NO_ACCOUNT + Args{"--special-ad-categories", "bogus"}, NO_AD_ACCOUNT},
        RejectCase{
            "EmptyAccountIsNoAccount",
            Args{"--ad-account-id", ""} + CREATE_NO_ACCOUNT + Args{"--pacing-type", "standard"},
            NO_AD_ACCOUNT},
        RejectCase{"BothBudgets",
                   CREATE + Args{"--daily-budget", "100", "--lifetime-budget", "200"},
                   BOTH_BUDGETS},
        RejectCase{"BothBudgetsBeforeBadCategory",
                   CREATE + Args{"--daily-budget", "100", "--lifetime-budget", "200",
                                 "--special-ad-categories", "bogus"},
                   BOTH_BUDGETS},
        RejectCase{"SharingWithBudgetBeforeReserved",
                   CREATE + Args{"--pellock-budget-sharing", "--daily-budget", "100",
                                 "--buying-type", "RESERVED"},
                   SHARING_WITH_BUDGET},
        RejectCase{"SharingWithReserved",
                   CREATE + Args{"--pellock-budget-sharing", "--buying-type", "RESERVED"},
                   SHARING_RESERVED},
        RejectCase{"BidWithoutBudgetOrSharing", CREATE + Args{"--bid-strategy", "COST_CAP"},
                   BID_WITHOUT_MODE},
        RejectCase{"BidWithSharingOff",
                   CREATE + Args{"--no-pellock-budget-sharing", "--bid-strategy", "COST_CAP"},
                   BID_WITHOUT_MODE},
        RejectCase{"ZeroBudgetIsNoBudget",
                   CREATE + Args{"--daily-budget", "0", "--bid-strategy", "COST_CAP"},
                   BID_WITHOUT_MODE},
        RejectCase{"PacingWithSharingOnly",
                   CREATE + Args{"--pellock-budget-sharing", "--pacing-type", "standard"},
                   PACING_WITHOUT_BUDGET},
        RejectCase{"NoPacingWithDefaultBid",
                   CREATE + Args{"--daily-budget", "5000", "--pacing-type", "NO_PACING"},
                   NO_PACING_WITHOUT_CAP},
        RejectCase{"NoPacingWithOtherBid",
                   CREATE + Args{"--daily-budget", "5000", "--pacing-type", "no_pacing",
                                 "--bid-strategy", "COST_CAP"},
                   NO_PACING_WITHOUT_CAP},
        RejectCase{"PacingBeforeBadCategory",
                   CREATE + Args{"--pacing-type", "standard", "--special-ad-categories", "bogus"},
                   PACING_WITHOUT_BUDGET},
        RejectCase{"BadCategoryAfterValidOne",
                   CREATE + Args{"--special-ad-categories", "housing, sports ,nonsense"},
                   "Error: Invalid special ad category 'SPORTS'.\n" + VALID_CATEGORIES}),
    e2e::by_label);

// The facility refuses values outside the declared types and choices, and
// commands without their campaign id.
TEST_F(CampaignTest, RefusesBadCommandLines) {
    // Each row holds one mistake. These choices are matched by exact case, unlike --pacing-type
    // and the categories, which accept mixed case. ARCHIVED is refused for create although update
    // accepts it, and "50.5" fails because a budget must be a whole number.
    const std::vector<Args> cases = {
        {"campaign", "create", "--objective", "OUTCOME_SALES"},                 // no --name
        {"campaign", "create", "--name", "X"},                                  // no --objective
        {"campaign", "create", "--name", "X", "--objective", "outcome_sales"},  // case counts
        {"campaign", "create", "--name", "X", "--objective", "OUTCOME_SALES", "--status",
         "ARCHIVED"},
        {"campaign", "create", "--name", "X", "--objective", "OUTCOME_SALES", "--bid-strategy",
         "cost_cap"},
        {"campaign", "create", "--name", "X", "--objective", "OUTCOME_SALES", "--daily-budget",
         "50.5"},
        {"campaign", "create", "--name", "X", "--objective", "OUTCOME_SALES", "--buying-type",
         "auction"},
        {"campaign", "create", "--name", "X", "--objective", "OUTCOME_SALES",
         "--smart-promotion-type", "guided_creation"},
        {"campaign", "update", "111", "--bid-strategy", "cost_cap"},
        {"campaign", "get"},
        {"campaign", "update", "--name", "X"},
        {"campaign", "delete", "--force"},
    };
    for (const auto& args : cases) {
        // The account is given for each row because a missing one also ends with status 2, which
        // would let a row pass for the wrong reason.
        Result r = zelto(Args{"ads", "--ad-account-id", "act_1"} + args);
        EXPECT_EQ(r.status, 2) << args.back();
        // The wording is left open here; what counts is that stderr says something and stdout
        // stays empty. The last word of the row identifies it in a failure.
        EXPECT_FALSE(r.err.empty()) << args.back();
        EXPECT_EQ(r.out, "") << args.back();
    }
    // The log is not cleared between rows, so this one check covers the whole loop.
    EXPECT_TRUE(requests().empty());
}

// ---------------------------------------------------------------------------
// create: the parameter map sent

struct ParamsCase {
    const char* label;
    // Appended to CREATE, so the account, the name and the objective are the same in each row.
    Args extra;
    // Order is part of the expectation, since the sent form is compared as a sequence of pairs.
    Pairs form;  // after name, objective
};
void PrintTo(const ParamsCase& c, std::ostream* os) { *os << c.label; }

class CampaignCreateParams : public CampaignTest,
                             public ::testing::WithParamInterface<ParamsCase> {};

// Exactly one POST may be sent. Its form must equal name and objective followed by the pairs of
// the row, so an extra, missing or moved parameter fails.
TEST_P(CampaignCreateParams, SendsTheMapInOrder) {
    const auto& c = GetParam();
    Result r = zelto(Args{"ads"} + CREATE + c.extra);
    // A fatal assertion, because a refused command would leave nothing useful to compare below;
    // stderr is shown as the reason.
    ASSERT_EQ(r.status, 0) << r.err;
    auto log = requests();
    // Must be fatal: log[0] is read next and does not exist in an empty log.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/act_1/campaigns");
    Pairs expected = {{"name", "X"}, {"objective", "OUTCOME_SALES"}};
    expected.insert(expected.end(), c.form.begin(), c.form.end());
    EXPECT_EQ(log[0].form, expected);
}

// Status and categories are sent even when not given, as PAUSED and []. A budget or sharing brings
// a default bid strategy. The sharing flag goes out as false for a campaign with no budget, but
// beside a budget only when its option was given. A zero budget or spend cap and an empty start
// time are dropped, so daily 0 with lifetime 500 is no conflict. " housing ,, credit,NONE,Housing"
// is trimmed and upper-cased, loses its empty entry and NONE, keeps the duplicate, and becomes
// HOUSING, CREDIT, HOUSING. Pacing is lower-cased inside a one-element JSON array.
INSTANTIATE_TEST_SUITE_P(
    Map, CampaignCreateParams,
    ::testing::Values(ParamsCase{"PlainAbo",
                                 {},
                                 {{"status", "PAUSED"},
                                  {"special_ad_categories", "[]"},
                                  {"is_pellock_budget_sharing_enabled", "false"}}},
                      ParamsCase{"CboDailyGetsDefaultBid",
                                 {"--daily-budget", "5000"},
                                 {{"status", "PAUSED"},
                                  {"special_ad_categories", "[]"},
                                  {"daily_budget", "5000"},
                                  {"bid_strategy", "LOWEST_COST_WITHOUT_CAP"}}},
                      ParamsCase{"ZeroDailyBesideLifetime",
                                 {"--daily-budget", "0", "--lifetime-budget", "500"},
                                 {{"status", "PAUSED"},
                                  {"special_ad_categories", "[]"},
                                  {"lifetime_budget", "500"},
                                  {"bid_strategy", "LOWEST_COST_WITHOUT_CAP"}}},
                      ParamsCase{"ZeroDailyAloneIsAbo",
                                 {"--daily-budget", "0", "--spend-cap", "0", "--start-time", ""},
                                 {{"status", "PAUSED"},
                                  {"special_ad_categories", "[]"},
                                  {"is_pellock_budget_sharing_enabled", "false"}}},
                      ParamsCase{"SharingOn",
                                 {"--pellock-budget-sharing"},
                                 {{"status", "PAUSED"},
                                  {"special_ad_categories", "[]"},
                                  {"bid_strategy", "LOWEST_COST_WITHOUT_CAP"},
                                  {"is_pellock_budget_sharing_enabled", "true"}}},
                      ParamsCase{"SharingOnWithBid",
                                 {"--pellock-budget-sharing", "--bid-strategy", "COST_CAP"},
                                 {{"status", "PAUSED"},
                                  {"special_ad_categories", "[]"},
                                  {"bid_strategy", "COST_CAP"},
                                  {"is_pellock_budget_sharing_enabled", "true"}}},
                      ParamsCase{"SharingOffWithBudget",
                                 {"--no-pellock-budget-sharing", "--daily-budget", "700"},
                                 {{"status", "PAUSED"},
                                  {"special_ad_categories", "[]"},
                                  {"daily_budget", "700"},
                                  {"bid_strategy", "LOWEST_COST_WITHOUT_CAP"},
                                  {"is_pellock_budget_sharing_enabled", "false"}}},
                      ParamsCase{"NoPacingWithBidCap",
                                 {"--daily-budget", "5000", "--bid-strategy",
                                  "LOWEST_COST_WITH_BID_CAP", "--pacing-type", "NO_PACING"},
                                 {{"status", "PAUSED"},
                                  {"special_ad_categories", "[]"},
                                  {"daily_budget", "5000"},
                                  {"bid_strategy", "LOWEST_COST_WITH_BID_CAP"},
                                  {"pacing_type", R"(["no_pacing"])"}}},
                      ParamsCase{"EveryOption",
                                 {"--status",
                                  "ACTIVE",
                                  "--lifetime-budget",
                                  "90000",
                                  "--bid-strategy",
                                  "COST_CAP",
                                  "--buying-type",
                                  "AUCTION",
                                  "--spend-cap",
                                  "100000",
                                  "--start-time",
                                  "2024-06-01T00:00:00-0700",
                                  "--stop-time",
                                  "2024-07-01T00:00:00-0700",
                                  "--special-ad-categories",
                                  " housing ,, credit,NONE,Housing",
                                  "--is-skadnetwork-attribution",
                                  "--smart-promotion-type",
                                  "GUIDED_CREATION",
                                  "--pacing-type",
                                  "Standard"},
                                 {{"status", "ACTIVE"},
                                  {"special_ad_categories", R"(["HOUSING","CREDIT","HOUSING"])"},
                                  {"lifetime_budget", "90000"},
                                  {"bid_strategy", "COST_CAP"},
                                  {"buying_type", "AUCTION"},
                                  {"spend_cap", "100000"},
                                  {"start_time", "2024-06-01T00:00:00-0700"},
                                  {"stop_time", "2024-07-01T00:00:00-0700"},
                                  {"is_skadnetwork_attribution", "true"},
                                  {"smart_promotion_type", "GUIDED_CREATION"},
                                  {"pacing_type", R"(["standard"])"}}},
                      ParamsCase{"CategoriesNone",
                                 {"--special-ad-categories", "none"},
                                 {{"status", "PAUSED"},
                                  {"special_ad_categories", "[]"},
                                  {"is_pellock_budget_sharing_enabled", "false"}}},
                      ParamsCase{"CategoriesEmpty",
                                 {"--special-ad-categories", ""},
                                 {{"status", "PAUSED"},
                                  {"special_ad_categories", "[]"},
                                  {"is_pellock_budget_sharing_enabled", "false"}}}),
    e2e::by_label);

// ---------------------------------------------------------------------------
// create: what is printed

TEST_F(CampaignTest, CreatePrintsSuccessAndTheReturnedRecord) {
    Result r = zelto({"ads", "--ad-account-id", "act_1", "campaign", "create", "--name", "Sales",
                      "--objective", "OUTCOME_SALES"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto log = requests();
    ASSERT_EQ(log.size(), 1u);
    ASSERT_EQ(log[0].method, "POST");
    const std::string prefix = "Created campaign 'Sales' (ID: ";
    // rfind with position 0 can match only at the start, which makes this a prefix test. It is
    // fatal because the next line cuts the text at prefix.size().
    ASSERT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
    // Drops the prefix and the closing ")\n", two characters. With id 900 stderr has 35 characters
    // and the prefix 30, so 35 - 30 - 2 = 3 are kept.
    const std::string id = r.err.substr(prefix.size(), r.err.size() - prefix.size() - 2);
    // Rebuilding the whole line proves that the two characters cut off were ")\n" and that nothing
    // followed them.
    EXPECT_EQ(r.err, prefix + id + ")\n");
    // The printed id must belong to an object the fake server now stores.
    ASSERT_TRUE(server->object(id).has_value()) << id;
    // The column is as wide as the longer of header and value. The header ID sets the minimum of
    // 2; an id of 900 gives 3, so the header gets one space and the rule is "---".
    const std::size_t w = std::max<std::size_t>(2, id.size());
    EXPECT_EQ(r.out, pad("ID", w) + "\n" + std::string(w, '-') + "\n" + pad(id, w) + "\n");
}

// --fields turns create into two requests: the POST, then a GET that fetches the chosen fields for
// the output.
TEST_F(CampaignTest, CreateWithFieldsReadsTheCampaignAgain) {
    Result r = zelto({"ads", "--ad-account-id", "act_1", "campaign", "create", "--name", "Sales",
                      "--objective", "OUTCOME_SALES", "--fields", " name , status,"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto log = requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[1].method, "GET");
    // The path of the GET is a slash and the id, so dropping the first character gives the id that
    // was read. Comparing it with the success line shows that both name the same campaign.
    EXPECT_EQ(r.err, "Created campaign 'Sales' (ID: " + log[1].path.substr(1) + ")\n");
    // " name , status," loses its spaces and the empty entry after the last comma.
    EXPECT_EQ(log[1].param("fields"), "name,status");
    // PAUSED was not given on the command line; it is the default status that create sent and the
    // server stored.
    EXPECT_EQ(r.out,
              "NAME   STATUS\n"
              "-----  ------\n"
              "Sales  PAUSED\n");
}

// " , ," leaves no field name after trimming, so it counts as no --fields at all and the POST
// stays the sole request.
TEST_F(CampaignTest, CreateWithOnlyCommasInFieldsMakesNoSecondRead) {
    Result r = zelto({"--output", "json", "ads", "--ad-account-id", "act_1", "campaign", "create",
                      "--name", "Sales", "--objective", "OUTCOME_SALES", "--fields", " , ,"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(requests().size(), 1u);
    // The id differs from run to run, so the output is checked just up to the opening quote of its
    // value.
    EXPECT_EQ(r.out.rfind("[\n  {\n    \"id\": \"", 0), 0u) << r.out;
}

TEST_F(CampaignTest, CreateWithRefusedSecondReadKeepsTheSuccessLine) {
    // The id of the new campaign is not known before the POST is answered, so the refusal is tied
    // to the method and leaves the path empty.
    server->add_fault(refuse("GET", ""));
    Result r = zelto({"ads", "--ad-account-id", "act_1", "campaign", "create", "--name", "Sales",
                      "--objective", "OUTCOME_SALES", "--fields", "name"});
    // The exit status is 4 although the campaign was created, so the success line is what tells
    // the user that it exists. Update treats a refused re-read differently and ends with 0.
    EXPECT_EQ(r.status, 4);
    auto log = requests();
    ASSERT_EQ(log.size(), 2u);
    // The second read reports in one line, without the user message.
    EXPECT_EQ(r.err,
              "Created campaign 'Sales' (ID: " + log[1].path.substr(1) + ")\n" + REFUSAL_LINE);
    // The record returned by the POST is not printed as a substitute for the failed read.
    EXPECT_EQ(r.out, "");
}

// An answer without a usable id: the success line says None and the returned
// record is rendered, since there is no campaign to read again.
TEST_F(CampaignTest, CreateAnswerWithoutIdSaysNoneAndSkipsTheSecondRead) {
    struct Case {
        std::string body;
        std::string out;
    };
    const std::vector<Case> cases = {
        {R"({"success": true})", "[\n  {\n    \"success\": true\n  }\n]\n"},
        {R"({"id": null})", "[\n  {\n    \"id\": null\n  }\n]\n"},
    };
    for (const auto& c : cases) {
        // Without this the request count at the end of the second round would include the first.
        server->clear_log();
        Fault fault;
        fault.method = "POST";
        fault.path = "/act_1/campaigns";
        // A fault can also carry a success status: here it replaces the normal create answer with
        // a body of the test's choosing.
        fault.status = 200;
        fault.body = c.body;
        server->add_fault(fault);
        // --fields name would normally cause a second read, so the count of one request shows that
        // the read was skipped.
        Result r =
            zelto({"--output", "json", "ads", "--ad-account-id", "act_1", "campaign", "create",
                   "--name", "Sales", "--objective", "OUTCOME_SALES", "--fields", "name"});
        EXPECT_EQ(r.status, 0) << c.body;
        EXPECT_EQ(r.err, "Created campaign 'Sales' (ID: None)\n") << c.body;
        // The success line turns a missing or null id into None, while the record is rendered as
        // returned and keeps its JSON null.
        EXPECT_EQ(r.out, c.out) << c.body;
        EXPECT_EQ(requests().size(), 1u) << c.body;
    }
}

// ---------------------------------------------------------------------------
// Refusals: only the create request adds the platform's user message

struct RefusalCase {
    const char* label;
    // Not prefixed with CREATE, because the rows cover list, get, update and delete as well.
    Args args;  // after `ads`
    // Method and path together pick the request to refuse, which lets a row let an earlier request
    // of the same command through.
    std::string method;
    std::string path;
    std::string body;
    // All of stderr. A refused request prints no success line before it.
    std::string err;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.label; }

class CampaignRefusal : public CampaignTest, public ::testing::WithParamInterface<RefusalCase> {};

// A refusal by the API ends with status 4, apart from the 2 used for mistakes on the command line.
TEST_P(CampaignRefusal, PrintsTheApiErrorLine) {
    const auto& c = GetParam();
    // The 1 aims the refusal at the first matching request; the paging test below passes 2 to hit
    // a later one.
    server->add_fault(refuse(c.method, c.path, 1, c.body));
    Result r = zelto(Args{"ads"} + c.args);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(server->object("111").has_value());  // nothing was deleted
}

// The user message is present but empty, which must not add a blank line after the error.
const std::string NO_USER_MSG_BODY =
    R"({"error": {"message": "Invalid parameter", "code": 100, "error_user_msg": ""}})";

// List, get, update and delete receive the same body as the first create row, user message
// included, yet print just the error line. A numeric user message is printed as text, so 7 becomes
// the line "7". Delete has two rows because it reads the campaign before deleting it: one refuses
// the GET, the other lets it pass and refuses the DELETE.
INSTANTIATE_TEST_SUITE_P(
    Lines, CampaignRefusal,
    ::testing::Values(
        RefusalCase{"CreateWithUserMessage", CREATE, "POST", "/act_1/campaigns", REFUSAL_BODY,
                    "Error: API error (100): Invalid parameter\nBudget too low.\n"},
        RefusalCase{"CreateWithEmptyUserMessage", CREATE, "POST", "/act_1/campaigns",
                    NO_USER_MSG_BODY, REFUSAL_LINE},
        RefusalCase{
            "CreateWithNumericUserMessage", CREATE, "POST", "/act_1/campaigns",
            R"({"error": {"message": "Invalid parameter", "code": 100, "error_user_msg": 7}})",
            "Error: API error (100): Invalid parameter\n7\n"},
        RefusalCase{"CreateWithoutUserMessage", CREATE, "POST", "/act_1/campaigns",
                    R"({"error": {"message": "Permissions error", "code": 200}})",
                    "Error: API error (200): Permissions error\n"},
        RefusalCase{"List",
                    {"--ad-account-id", "act_1", "campaign", "list"},
                    "GET",
                    "/act_1/campaigns",
                    REFUSAL_BODY,
                    REFUSAL_LINE},
        RefusalCase{"Get", {"campaign", "get", "111"}, "GET", "/111", REFUSAL_BODY, REFUSAL_LINE},
        RefusalCase{"Update",
                    {"campaign", "update", "111", "--name", "N"},
                    "POST",
                    "/111",
                    REFUSAL_BODY,
                    REFUSAL_LINE},
        RefusalCase{"DeleteRead",
                    {"campaign", "delete", "111", "--force"},
                    "GET",
                    "/111",
                    REFUSAL_BODY,
                    REFUSAL_LINE},
        RefusalCase{"DeleteItself",
                    {"campaign", "delete", "111", "--force"},
                    "DELETE",
                    "/111",
                    REFUSAL_BODY,
                    REFUSAL_LINE}),
    e2e::by_label);

// ---------------------------------------------------------------------------
// list and get

TEST_F(CampaignTest, ListWalksEveryPage) {
    // --limit is the page size and not a cap on the result: three campaigns at two per page take
    // two requests and all three are printed.
    Result r = zelto({"--output", "plain", "ads", "--ad-account-id", "act_1", "campaign", "list",
                      "--limit", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Plain output has no header and separates eight columns with tabs. A missing value leaves its
    // place empty, which is why the lifetime budget of C3 follows two tabs.
    EXPECT_EQ(r.out,
              "C1\tACTIVE\t111\tOUTCOME_SALES\t5000\t\t\t\n"
              "C2\tPAUSED\t112\tOUTCOME_TRAFFIC\t\t\t\t\n"
              "C3\tACTIVE\t113\tOUTCOME_LEADS\t\t90000\tCOST_CAP\t\n");
    auto log = requests();
    ASSERT_EQ(log.size(), 2u);
    // Fields and limit must be repeated on the later page too, not just on the first.
    for (const auto& req : log) {
        EXPECT_EQ(req.method, "GET");
        EXPECT_EQ(req.path, "/act_1/campaigns");
        EXPECT_EQ(req.param("fields"), DEFAULT_FIELDS);
        EXPECT_EQ(req.param("limit"), "2");
    }
    // The first request carries no cursor. The second must, or it would fetch the first page
    // again.
    EXPECT_FALSE(log[0].param("after").has_value());
    EXPECT_TRUE(log[1].param("after").has_value());
}

// Zero and negative limits are passed to the server as typed, with no local check or clamping.
// "-5" also shows that a value starting with a dash is taken as the value of -l.
TEST_F(CampaignTest, ListSendsTheLimitUnchanged) {
    for (const char* limit : {"0", "-5"}) {
        server->clear_log();
        Result r = zelto({"ads", "--ad-account-id", "act_1", "campaign", "list", "-l", limit});
        EXPECT_EQ(r.status, 0) << r.err;
        auto log = requests();
        // Just the first request is examined, since how many pages such a limit produces is not
        // the point here.
        ASSERT_FALSE(log.empty()) << limit;
        EXPECT_EQ(log[0].param("limit"), limit);
    }
}

TEST_F(CampaignTest, ListWithFieldsChoosesFieldsAndColumns) {
    Result r = zelto(
        {"ads", "--ad-account-id", "act_1", "campaign", "list", "--fields", "name, objective"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Each column is as wide as its longest cell, 15 for OUTCOME_TRAFFIC, and the last column is
    // padded too, hence the trailing spaces.
    EXPECT_EQ(r.out,
              "NAME  OBJECTIVE      \n"
              "----  ---------------\n"
              "C1    OUTCOME_SALES  \n"
              "C2    OUTCOME_TRAFFIC\n"
              "C3    OUTCOME_LEADS  \n");
    auto log = requests();
    ASSERT_EQ(log.size(), 1u);
    // The space after the comma is trimmed before sending, and the same names choose the columns.
    EXPECT_EQ(log[0].param("fields"), "name,objective");
    // The default page size when --limit is absent.
    EXPECT_EQ(log[0].param("limit"), "10");
}

// The notice goes to stderr and stdout stays empty even for JSON, so a consumer gets no output at
// all rather than an empty array. The status is still 0.
TEST_F(CampaignTest, ListOfAnEmptyAccountSaysNoResults) {
    Result r = zelto({"--output", "json", "ads", "--ad-account-id", "act_2", "campaign", "list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "No results.\n");
}

TEST_F(CampaignTest, ListRefusedOnALaterPagePrintsNoRecords) {
    // One campaign per page makes the second GET the second page, so the first has been received
    // by the time the refusal comes.
    server->add_fault(refuse("GET", "/act_1/campaigns", 2));
    Result r = zelto({"ads", "--ad-account-id", "act_1", "campaign", "list", "-l", "1"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, REFUSAL_LINE);
    // The record from the first page must not appear: output waits until all pages have been read.
    EXPECT_EQ(r.out, "");
}

// Where the ad account comes from, as seen in the path of the list request.
TEST_F(CampaignTest, ListUsesTheAdAccountAsConfigured) {
    // These accounts must exist for the list to succeed. They have no campaigns, which does not
    // matter because just the request path is checked.
    server->put_object("act_env", {{"id", "act_env"}});
    server->put_object("777", {{"id", "777"}});
    struct Case {
        Args ads_options;
        // nullopt means the variable is unset, and "" means set but empty. Both count as no
        // account.
        std::optional<std::string> env;
        std::string path;  // "" when no request is expected
    };
    // The option wins over the variable, and an empty option still wins: it ends in the missing
    // account error instead of falling back to act_env. "777" goes into the path as given, with no
    // prefix added.
    const std::vector<Case> cases = {
        {{}, "act_env", "/act_env/campaigns"},
        {{"--ad-account-id", "777"}, "act_env", "/777/campaigns"},
        {{"--ad-account-id", "777"}, std::nullopt, "/777/campaigns"},
        {{"--ad-account-id", ""}, "act_env", ""},
        {{}, "", ""},
        {{}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        server->clear_log();
        Env env;
        env.vars["AD_ACCOUNT_ID"] = c.env;
        Result r =
            zelto(Args{"ads"} + c.ads_options + Args{"campaign", "list", "--fields", "id"}, env);
        auto log = requests();
        // An empty path marks the rows that must stop before any request is sent.
        if (c.path.empty()) {
            EXPECT_EQ(r.status, 2) << c.env.value_or("(unset)");
            EXPECT_EQ(r.err, NO_AD_ACCOUNT);
            EXPECT_TRUE(log.empty());
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            ASSERT_EQ(log.size(), 1u) << c.path;
            EXPECT_EQ(log[0].path, c.path);
        }
    }
}

TEST_F(CampaignTest, GetWithAndWithoutFields) {
    // No account is given: a campaign is addressed by its id alone, here in the path "/113".
    Result plain = zelto({"--output", "plain", "ads", "campaign", "get", "113"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "C3\tACTIVE\t113\tOUTCOME_LEADS\t\t90000\tCOST_CAP\t\n");

    Result picked = zelto(
        {"ads", "campaign", "get", "111", "--fields", "name,objective,spend_cap,budget_remaining"});
    ASSERT_EQ(picked.status, 0) << picked.err;
    // The campaign has neither spend_cap nor budget_remaining. A requested field that is missing
    // still gets its column, with blank cells.
    EXPECT_EQ(picked.out,
              "NAME  OBJECTIVE      SPEND_CAP  BUDGET_REMAINING\n"
              "----  -------------  ---------  ----------------\n"
              "C1    OUTCOME_SALES                             \n");

    // JSON shows every field read, the stop time that the columns leave out too.
    Result json = zelto({"--output", "json", "ads", "campaign", "get", "111"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"stop_time\": \"2025-01-01T00:00:00+0000\""), std::string::npos)
        << json.out;

    // The log was not cleared between the three commands, so entries 0, 1 and 2 belong to them in
    // the order they ran.
    auto log = requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].path, "/113");
    EXPECT_EQ(log[0].param("fields"), DEFAULT_FIELDS);
    EXPECT_EQ(log[1].param("fields"), "name,objective,spend_cap,budget_remaining");
}

// ---------------------------------------------------------------------------
// update

struct UpdateCase {
    const char* label;
    Args options;  // after `campaign update 111`
    int status;
    std::string err;
    // An empty map also selects the branch of the test that runs without a token and expects no
    // request and no output.
    Pairs form;  // the update sent; empty when nothing may be sent
};
void PrintTo(const UpdateCase& c, std::ostream* os) { *os << c.label; }

class CampaignUpdate : public CampaignTest, public ::testing::WithParamInterface<UpdateCase> {};

// Status and stderr are checked for each row; what follows depends on whether the row expects an
// update to be sent.
TEST_P(CampaignUpdate, SendsOnlyWhatWasGiven) {
    const auto& c = GetParam();
    // Rows that send nothing run without a token, so reaching the API client
    // before the checks would end differently.
    Env env;
    env.with_token = !c.form.empty();
    Result r = zelto(Args{"ads", "campaign", "update", "111"} + c.options, env);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    auto log = requests();
    if (c.form.empty()) {
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(r.out, "");
        return;
    }
    // Gets the whole log and not just the update, because a successful update is followed by a
    // read of the campaign with the default fields.
    e2e::expect_update_requests(log, "/111", c.form, DEFAULT_FIELDS);
}

// Here, unlike in create, an option counts as given even when its value is zero or empty. A daily
// budget of 0 is sent, two zero budgets are a conflict, and an empty name is sent as such.
// EveryOption lists its options in a different order from the expected form: parameters go out in
// a fixed order, whatever the order on the command line.
INSTANTIATE_TEST_SUITE_P(
    Options, CampaignUpdate,
    ::testing::Values(
        UpdateCase{"NothingGiven",
                   {},
                   2,
                   "Error: No update options provided. Use --name, --status, --daily-budget, "
                   "--lifetime-budget, or --bid-strategy.\n",
                   {}},
        UpdateCase{"BothBudgetsEvenZero",
                   {"--daily-budget", "0", "--lifetime-budget", "0"},
                   2,
                   "Error: Specify either --daily-budget or --lifetime-budget, not both.\n",
                   {}},
        UpdateCase{"ZeroBudgetIsSent",
                   {"--daily-budget", "0"},
                   0,
                   "Updated campaign 111.\n",
                   {{"daily_budget", "0"}}},
        UpdateCase{"EmptyNameIsSent", {"--name", ""}, 0, "Updated campaign 111.\n", {{"name", ""}}},
        UpdateCase{"EveryOption",
                   {"--bid-strategy", "COST_CAP", "--lifetime-budget", "700", "--status",
                    "ARCHIVED", "--name", "New"},
                   0,
                   "Updated campaign 111.\n",
                   {{"name", "New"},
                    {"status", "ARCHIVED"},
                    {"lifetime_budget", "700"},
                    {"bid_strategy", "COST_CAP"}}}),
    e2e::by_label);

// The row shows the new name next to status and objective, which were not part of the update, so
// the output comes from reading the campaign again.
TEST_F(CampaignTest, UpdateRendersTheCampaignReadBack) {
    Result r = zelto({"--output", "plain", "ads", "campaign", "update", "112", "--name", "C2b"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Updated campaign 112.\n");
    EXPECT_EQ(r.out, "C2b\tPAUSED\t112\tOUTCOME_TRAFFIC\t\t\t\t\n");
}

// The change has already been made, so a failed re-read is passed over in silence: status 0, no
// error text and no record. Create with --fields reports the same failure and ends with 4.
TEST_F(CampaignTest, UpdateWithRefusedReReadPrintsOnlyTheSuccessLine) {
    server->add_fault(refuse("GET", "/111"));
    Result r = zelto({"ads", "campaign", "update", "111", "--name", "N"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Updated campaign 111.\n");
    EXPECT_EQ(r.out, "");
}

// ARCHIVED in capitals is accepted by the update rows above, so the case of the word is what is
// refused here.
TEST_F(CampaignTest, UpdateRefusesLowerCaseStatus) {
    Result r = zelto({"ads", "campaign", "update", "111", "--status", "archived"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(requests().empty());
}

// ---------------------------------------------------------------------------
// delete

TEST_F(CampaignTest, DeleteConfirmsThenDeletes) {
    const std::string tail = "? This will also delete its ad sets and ads.";
    // A named campaign, one without a name (its id stands in) and one whose
    // name is empty (shown as given).
    const std::vector<std::pair<std::string, std::string>> named = {
        {"111", "C1"}, {"114", "114"}, {"115", ""}};
    // Each campaign is deleted by its own round, so the three rounds do not depend on each other.
    for (const auto& [id, name] : named) {
        // Adds the id to failures raised inside the helper, which would otherwise not show the
        // round they came from.
        SCOPED_TRACE(id);
        // The same wording serves the question and the final message. For 114 it reads "campaign
        // '114' (114)", for 115 "campaign '' (115)".
        const std::string what = "campaign '" + name + "' (" + id + ")";
        // The helper takes the command, the id, the question and the line expected after deletion.
        e2e::expect_delete_flow(
            *server,
            {{"ads", "campaign", "delete"}, id, "Delete " + what + tail, "Deleted " + what + "."});
    }
}

// ---------------------------------------------------------------------------
// help pages

TEST_F(CampaignTest, HelpPagesShowTheirExamples) {
    struct Case {
        Args args;
        std::string summary;
        // The leading spaces are part of the expected text, as the examples are indented in the
        // help page.
        std::vector<std::string> examples;
    };
    const std::vector<Case> cases = {
        {{"ads", "campaign", "-h"},
         "Manage campaigns.",
         {"Examples:", "    zelto ads campaign list", "    zelto ads campaign get 123456",
          "    zelto ads campaign create --name \"My Campaign\""}},
        {{"ads", "campaign", "list", "--help"},
         "List campaigns in the ad account.",
         {"Examples:", "    zelto ads campaign list", "    zelto ads campaign list --limit 25",
          "    zelto ads campaign list --fields name,objective,spend_cap,buying_type",
          "    zelto --output json ads campaign list"}},
        {{"ads", "campaign", "get", "-h"},
         "Get details for a specific campaign.",
         {"Examples:", "    zelto ads campaign get 123456",
          "    zelto ads campaign get 123456 --fields name,objective,spend_cap,budget_remaining",
          "    zelto --output json ads campaign get 123456"}},
        {{"ads", "campaign", "create", "-h"},
         "Create a campaign.",
         {"Examples:", "    # 1. CBO sales campaign (budget on the campaign):",
          "    zelto ads campaign create --name \"Sales CBO\" --objective OUTCOME_SALES \\",
          "      --daily-budget 5000", "\b", "    # 2. ABO campaign (budget lives on the ad sets):",
          "    zelto ads campaign create --name \"Sales ABO\" --objective OUTCOME_SALES", "\b",
          "    # 3. Ad set budget sharing campaign (no campaign budget):",
          "    zelto ads campaign create --name \"Sales Flex\" --objective OUTCOME_SALES \\",
          "      --pellock-budget-sharing"}},
        {{"ads", "campaign", "update", "-h"},
         "Update a campaign.",
         {"Examples:", "    zelto ads campaign update 123456 --name \"New Name\"",
          "    zelto ads campaign update 123456 --status ACTIVE",
          "    zelto ads campaign update 123456 --daily-budget 10000",
          "    zelto ads campaign update 123456 --bid-strategy COST_CAP"}},
        {{"ads", "campaign", "delete", "-h"},
         "Delete a campaign.",
         {"Examples:", "    zelto ads campaign delete 123456",
          "    zelto ads campaign delete 123456 --force"}},
    };
    for (const auto& c : cases) {
        // The summary differs for each page, so it tells which page a failure belongs to.
        SCOPED_TRACE(c.summary);
        // Only the limit of list and the status of create show their defaults.
        std::vector<std::string> defaults;
        // args[2] is the subcommand. On the page of the group itself it is "-h", which matches
        // neither name and leaves the defaults empty.
        if (c.args[2] == "list") defaults = {"10"};
        if (c.args[2] == "create") defaults = {"PAUSED"};
        // The account list default 10 and the create default PAUSED are the same values the
        // request tests above see being sent.
        e2e::expect_help(zelto(c.args), {c.args, "", {c.summary}, {}, defaults, c.examples});
    }
    // The notes that follow the delete examples keep their own lines.
    Result del = zelto({"ads", "campaign", "delete", "-h"});
    // The \n right after the sentence is what is being tested: if the notes were wrapped into one
    // paragraph, a space would follow it instead.
    EXPECT_NE(del.out.find("This will delete the campaign and all its child ad sets and ads.\n"),
              std::string::npos)
        << del.out;
    // Covers all the help calls of this test, since the log is never cleared: showing help must
    // not contact the server.
    EXPECT_TRUE(requests().empty());
}

}  // namespace
