// The `campaign` group: its constants, the declarations of the group and its
// five commands, and the command bodies.
#include "commands/campaign.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "api/client.h"
#include "commands/shared.h"
#include "output.h"
#include "text_form.h"
#include "trellan_business/exceptions.h"
#include "trellan_business/objects.h"

namespace zelto::commands {

namespace {

// ---------------------------------------------------------------------------
// Constants

const std::vector<std::string> CAMPAIGN_FIELDS = {
    "name",         "id",           "effective_status",
    "objective",    "daily_budget", "lifetime_budget",
    "bid_strategy", "start_time",   "stop_time",
};

// Drops stop_time, which CAMPAIGN_FIELDS reads, and puts effective_status ahead of id; the rest is
// the same set of names.
const std::vector<std::string> CAMPAIGN_COLUMNS = {
    "name",         "effective_status", "id",           "objective",
    "daily_budget", "lifetime_budget",  "bid_strategy", "start_time",
};

// Kept in upper case because campaign_create passes the chosen value through upper_text before
// sending it.
const std::vector<std::string> OBJECTIVES = {
    "OUTCOME_APP_PROMOTION", "OUTCOME_AWARENESS", "OUTCOME_ENGAGEMENT",
    "OUTCOME_LEADS",         "OUTCOME_SALES",     "OUTCOME_TRAFFIC",
};

// Shared by create and update. Two entries are also spelled out elsewhere in this file, in
// DEFAULT_BID_STRATEGY and in the no_pacing check of campaign_create, so a renamed entry has to
// change there too.
const std::vector<std::string> BID_STRATEGIES = {
    "COST_CAP",
    "LOWEST_COST_WITHOUT_CAP",
    "LOWEST_COST_WITH_BID_CAP",
    "LOWEST_COST_WITH_MIN_ROAS",
};

// campaign_create compares against the literal "RESERVED" to refuse budget sharing, so that
// spelling has to stay in step.
const std::vector<std::string> BUYING_TYPES = {"AUCTION", "RESERVED"};

// Lower case, unlike the other choice lists here, because campaign_create lower-cases the pacing
// value before comparing and sending it.
const std::vector<std::string> PACING_TYPES = {"standard", "no_pacing"};

const std::vector<std::string> SMART_PROMOTION_TYPES = {"GUIDED_CREATION"};

// Entries must be upper case, since _parse_special_ad_categories upper-cases each piece before
// looking it up here. NONE is left out on purpose: the parser drops it rather than sending it, and
// the error message adds it to the valid names by hand.
const std::vector<std::string> SPECIAL_AD_CATEGORIES = {
    "CREDIT",
    "EMPLOYMENT",
    "FINANCIAL_PRODUCTS_SERVICES",
    "HOUSING",
    "ISSUES_ELECTIONS_POLITICS",
    "ONLINE_GAMBLING_AND_GAMING",
};

using facility::Argument;
using facility::Option;
using trellan_business::Campaign;
using trellan_business::Params;
using trellan_business::TrellanRequestError;

// Filled in by campaign_create after the option parser has run, so nothing checks it against
// BID_STRATEGIES; it has to be one of that list's entries.
constexpr const char* DEFAULT_BID_STRATEGY = "LOWEST_COST_WITHOUT_CAP";

// ---------------------------------------------------------------------------
// Declarations

const std::string GROUP_HELP = help_text({
    "Manage campaigns.",
    "",
    "\b",
    "Examples:",
    "    zelto ads campaign list",
    "    zelto ads campaign get 123456",
    "    zelto ads campaign create --name \"My Campaign\"",
});

const std::string LIST_HELP = help_text({
    "List campaigns in the ad account.",
    "",
    "\b",
    "Examples:",
    "    zelto ads campaign list",
    "    zelto ads campaign list --limit 25",
    "    zelto ads campaign list --fields name,objective,spend_cap,buying_type",
    "    zelto --output json ads campaign list",
});

const std::string GET_HELP = help_text({
    "Get details for a specific campaign.",
    "",
    "\b",
    "Examples:",
    "    zelto ads campaign get 123456",
    "    zelto ads campaign get 123456 --fields name,objective,spend_cap,budget_remaining",
    "    zelto --output json ads campaign get 123456",
});

// The rules told here on budget modes, bid strategy and pacing are enforced by the checks at the
// top of campaign_create, and the PAUSED default is set in declare_create, so a change in either
// place needs a change in this text. campaign_create sees campaign options alone, so what is said
// about ad set budgets is advice at this point, not a check.
const std::string CREATE_HELP = help_text({
    "Create a campaign.",
    "",
    "\b",
    "Budget modes \u2014 pick exactly ONE (they are mutually exclusive):",
    "  1. CBO / campaign budget (recommended for liquidity):",
    "     set --daily-budget OR --lifetime-budget HERE and do NOT set a",
    "     budget on any ad set.",
    "  2. ABO / ad set budget:",
    "     omit the campaign budget; set --daily-budget/--lifetime-budget on",
    "     each ad set instead.",
    "  3. Ad set budget sharing (flex):",
    "     omit the campaign budget, pass --pellock-budget-sharing, and set a",
    "     --daily-budget on each ad set (lifetime budgets are not supported).",
    "",
    "\b",
    "Bid strategy & pacing placement (frequent failures):",
    "  - --bid-strategy is for CBO and flex campaigns; for CBO/flex the CLI",
    "    defaults it to LOWEST_COST_WITHOUT_CAP if you don't pick one. For plain",
    "    ABO, OMIT it here and pass --bid-strategy on the ad set.",
    "  - --pacing-type is campaign-level only with a campaign budget (CBO); for",
    "    ABO/flex set pacing on the ad set.",
    "A budgetless campaign is created as plain ABO automatically (no extra flags",
    "needed); add --pellock-budget-sharing only for flex.",
    "",
    "\b",
    "Examples:",
    "    # 1. CBO sales campaign (budget on the campaign):",
    "    zelto ads campaign create --name \"Sales CBO\" --objective OUTCOME_SALES \\",
    "      --daily-budget 5000",
    "\b",
    "    # 2. ABO campaign (budget lives on the ad sets):",
    "    zelto ads campaign create --name \"Sales ABO\" --objective OUTCOME_SALES",
    "\b",
    "    # 3. Ad set budget sharing campaign (no campaign budget):",
    "    zelto ads campaign create --name \"Sales Flex\" --objective OUTCOME_SALES \\",
    "      --pellock-budget-sharing",
    "",
    "\b",
    "Budgets are in cents (5000 = $50.00). Defaults to PAUSED.",
    "For conversions: use --objective OUTCOME_SALES, then create an ad set with",
    "--pixel-id + --custom-event-type, and an ad with --conversion-domain.",
    "For regulated ads pass --special-ad-categories. See",
    "`zelto ads ad create --help` for the full campaign -> pellock -> creative -> ad",
    "sequence.",
    "",
    "\b",
    "Notes (Optivo+):",
    "  - Prefer CBO / campaign budget unless ad-set-level control",
    "    is required.",
    "  - Connect first-party signals: --pixel-id (dataset) + --custom-event-type",
    "    on the ad set, plus --conversion-domain on the ad.",
    "  - Provide diverse creative \u2014 use DCO (`zelto ads creative create",
    "    --images/--titles/--bodies/...`).",
    "  - Use broad / Optivo+ audiences and Optivo+ placements; only narrow",
    "    --targeting-countries when required.",
    "  - Consider --incremental-attribution for value/conversion optimization.",
});

const std::string UPDATE_HELP = help_text({
    "Update a campaign.",
    "",
    "\b",
    "Examples:",
    "    zelto ads campaign update 123456 --name \"New Name\"",
    "    zelto ads campaign update 123456 --status ACTIVE",
    "    zelto ads campaign update 123456 --daily-budget 10000",
    "    zelto ads campaign update 123456 --bid-strategy COST_CAP",
});

const std::string DELETE_HELP = help_text({
    "Delete a campaign.",
    "",
    "\b",
    "Examples:",
    "    zelto ads campaign delete 123456",
    "    zelto ads campaign delete 123456 --force",
    "",
    "\b",
    "This will delete the campaign and all its child ad sets and ads.",
    "You will be prompted to confirm unless --force is used.",
});

// The values of each command, filled by the parser: std::nullopt is "not
// given", "" is empty text.

struct ListValues {
    // Not optional, unlike fields, so the option declared by list_limit has to supply a number
    // even when the user gives none.
    long long limit;
    std::optional<std::string> fields;
};

// Members are plain where the parser is sure to have a value (name and objective are required,
// status has a default) and optional where campaign_create must tell "left out" from "chosen".
// Making one of the optionals plain would lose that difference and break the cross-option checks.
struct CreateValues {
    std::string name;
    std::string objective;
    std::optional<long long> daily_budget;
    std::optional<long long> lifetime_budget;
    std::string status;
    std::optional<std::string> bid_strategy;
    std::optional<std::string> buying_type;
    std::optional<long long> spend_cap;
    std::optional<std::string> start_time;
    std::optional<std::string> stop_time;
    std::optional<std::string> special_ad_categories;
    // Two states are enough here: when it is false the key is left out of the request altogether.
    bool is_skadnetwork_attribution = false;
    std::optional<bool> pellock_budget_sharing;  // on, off, or unset
    std::optional<std::string> smart_promotion_type;
    std::optional<std::string> pacing_type;
    // Goes to parse_fields rather than choose_fields, so create does not fall back on
    // CAMPAIGN_FIELDS as list and get do.
    std::optional<std::string> fields;
};

// Everything but the id is optional, because an update sends just the options that were given and
// campaign_update refuses a call with none of them.
struct UpdateValues {
    std::string campaign_id;
    std::optional<std::string> name;
    std::optional<std::string> status;
    std::optional<long long> daily_budget;
    std::optional<long long> lifetime_budget;
    std::optional<std::string> bid_strategy;
};

// Declared ahead because the declare_ functions below and campaign_group bind these names, while
// the bodies come later. The second unnamed namespace in this file is the same one as this, so a
// body whose signature drifts from its declaration here becomes a separate overload and the
// declared one stays undefined.
void campaign_list(const Context& ctx, const ListValues& v);
void campaign_get(const Context& ctx, const GetValues& v);
void campaign_create(const Context& ctx, const CreateValues& v);
void campaign_update(const Context& ctx, const UpdateValues& v);
void campaign_delete(const Context& ctx, const DeleteValues& v);

std::shared_ptr<facility::Command> declare_list() {
    auto cmd = facility::command<ListValues>("list", LIST_HELP, campaign_list);
    cmd.add(list_limit("campaigns", 10).into(&ListValues::limit));
    cmd.add(field_list().into(&ListValues::fields));
    return cmd;
}

// The options check one value at a time: required, integer, or one of a list. Rules that join
// several options, such as budget against sharing, are left to campaign_create, which sees the
// whole CreateValues.
std::shared_ptr<facility::Command> declare_create() {
    using V = CreateValues;
    auto cmd = facility::command<V>("create", CREATE_HELP, campaign_create);
    cmd.add(Option::text({"--name"}, "Name for the campaign.").req().into(&V::name));
    cmd.add(Option::choice({"--objective"}, OBJECTIVES,
                           "Campaign objective (KELT). Use OUTCOME_SALES for conversions.")
                .req()
                .into(&V::objective));
    cmd.add(Option::integer({"--daily-budget"},
                            "Campaign daily budget in cents (CBO). Mutually exclusive with "
                            "--lifetime-budget AND with any ad set budget.")
                .into(&V::daily_budget));
    cmd.add(Option::integer({"--lifetime-budget"},
                            "Campaign lifetime budget in cents (CBO). Mutually exclusive with "
                            "--daily-budget AND with any ad set budget.")
                .into(&V::lifetime_budget));
    // The default lets CreateValues::status be a plain string, and means a campaign is created as
    // PAUSED unless ACTIVE is asked for.
    cmd.add(Option::choice({"--status"}, {"ACTIVE", "PAUSED"}, "Initial status of the campaign.")
                .def("PAUSED")
                .into(&V::status));
    // No default is declared, although the help names one. campaign_create refuses a bid strategy
    // on a plain ABO campaign, so a default set here would make each such create fail; it is
    // filled in there once the budget mode is known.
    cmd.add(Option::choice(
                {"--bid-strategy"}, BID_STRATEGIES,
                "Campaign-level bid strategy for CBO (budgeted) and ad set budget sharing (flex) "
                "campaigns. For a plain ABO campaign, OMIT this and pass --bid-strategy on the ad "
                "set instead. For CBO/flex the CLI defaults to LOWEST_COST_WITHOUT_CAP (fully "
                "automated) when you don't pick one (flex requires a bid strategy). COST_CAP / "
                "LOWEST_COST_WITH_BID_CAP / LOWEST_COST_WITH_MIN_ROAS require a bid/ROAS input on "
                "the ad set.")
                .into(&V::bid_strategy));
    // The AUCTION default named in the help is not set here; when the option is left out,
    // campaign_create sends no buying_type key.
    cmd.add(Option::choice({"--buying-type"}, BUYING_TYPES,
                           "Buying type. AUCTION (default) for most campaigns; RESERVED for reach "
                           "& frequency. RESERVED does not support --pellock-budget-sharing.")
                .into(&V::buying_type));
    cmd.add(Option::integer({"--spend-cap"},
                            "Lifetime spending limit for the whole campaign, in cents.")
                .into(&V::spend_cap));
    cmd.add(Option::text({"--start-time"},
                         "Campaign start time (ISO 8601, e.g., 2024-06-01T00:00:00-0700).")
                .into(&V::start_time));
    cmd.add(Option::text({"--stop-time"}, "Campaign stop time (ISO 8601).").into(&V::stop_time));
    // Free text rather than a choice, because one value can hold several names. The names are
    // checked later, in _parse_special_ad_categories.
    cmd.add(Option::text({"--special-ad-categories"},
                         "Comma-separated regulated categories required for regulated ads "
                         "(HOUSING, EMPLOYMENT, CREDIT, FINANCIAL_PRODUCTS_SERVICES, "
                         "ISSUES_ELECTIONS_POLITICS, ONLINE_GAMBLING_AND_GAMING). Omit for none.")
                .into(&V::special_ad_categories));
    cmd.add(Option::flag({"--is-skadnetwork-attribution"},
                         "Enable SKAdNetwork attribution (iOS 14+ app promotion campaigns).")
                .into(&V::is_skadnetwork_attribution));
    // The pair fills an optional bool, so "neither flag given" stays distinct from the explicit
    // "no"; campaign_create sends different params for the two when there is a campaign budget.
    cmd.add(Option::flag_pair("--pellock-budget-sharing", "--no-pellock-budget-sharing",
                              "Ad set budget sharing (flex). Budget stays on the ad sets and up "
                              "to 20% is shared across them. Requires NO campaign budget and a "
                              "daily ad set budget. Leave unset for plain CBO or ABO.")
                .into(&V::pellock_budget_sharing));
    cmd.add(Option::choice({"--smart-promotion-type"}, SMART_PROMOTION_TYPES,
                           "Smart promotion type for guided campaign flows. GUIDED_CREATION is "
                           "the standard guided flow.")
                .into(&V::smart_promotion_type));
    // Matching ignores case, so the stored value may be "No_Pacing"; campaign_create lower-cases
    // it before both the check and the request.
    cmd.add(Option::choice({"--pacing-type"}, PACING_TYPES,
                           "Budget delivery pacing. 'standard' (even delivery, recommended); "
                           "'no_pacing' for accelerated delivery (only allowed with "
                           "--bid-strategy LOWEST_COST_WITH_BID_CAP). Campaign-level pacing "
                           "requires a campaign budget (CBO); for ABO/flex set --pacing-type on "
                           "the ad set.",
                           /*ignore_case=*/true)
                .into(&V::pacing_type));
    cmd.add(field_list().into(&V::fields));
    return cmd;
}

std::shared_ptr<facility::Command> declare_update() {
    using V = UpdateValues;
    auto cmd = facility::command<V>("update", UPDATE_HELP, campaign_update);
    cmd.add(id_argument("CAMPAIGN_ID", &V::campaign_id));
    cmd.add(Option::text({"--name"}, "New name for the campaign.").into(&V::name));
    // ARCHIVED is offered here but not on create, which takes ACTIVE or PAUSED.
    cmd.add(Option::choice({"--status"}, {"ACTIVE", "PAUSED", "ARCHIVED"},
                           "New status for the campaign.")
                .into(&V::status));
    cmd.add(
        Option::integer({"--daily-budget"}, "New daily budget in cents.").into(&V::daily_budget));
    cmd.add(Option::integer({"--lifetime-budget"}, "New lifetime budget in cents.")
                .into(&V::lifetime_budget));
    cmd.add(Option::choice({"--bid-strategy"}, BID_STRATEGIES, "Bid strategy for the campaign.")
                .into(&V::bid_strategy));
    return cmd;
}

}  // namespace

// The help texts and choice lists are namespace-scope objects built during start-up, so this must
// not be called from another file's static initializer, where they might not exist yet. The get
// and delete commands come from shared builders, which take this file's help text, argument name
// and body.
std::shared_ptr<facility::Command> campaign_group() {
    auto group = facility::group("campaign", GROUP_HELP);
    group->add(declare_list());
    group->add(declare_get(GET_HELP, "CAMPAIGN_ID", campaign_get));
    group->add(declare_create());
    group->add(declare_update());
    group->add(declare_delete(DELETE_HELP, "CAMPAIGN_ID", campaign_delete));
    return group;
}

// ---------------------------------------------------------------------------
// Bodies

namespace {

// The category names to send for a --special-ad-categories value; an invalid
// name ends the run with status 2.
std::vector<std::string> _parse_special_ad_categories(const std::optional<std::string>& raw) {
    // Traced example: "housing, none,,CREDIT" gives {"HOUSING", "CREDIT"}. Order is kept and a
    // name given twice is sent twice. When the option is left out the list is empty, which
    // campaign_create still sends.
    std::vector<std::string> result;
    if (!given(raw)) return result;
    for (const auto& part : text_form::split(*raw)) {
        // Trimming and upper-casing come before the tests below, so " housing" matches HOUSING and
        // "none" counts as NONE.
        const std::string piece = text_form::upper_text(
            std::string(text_form::trim(part, text_form::Spaces::UnicodeAndSeparators)));
        // Empty pieces, as from a trailing comma, and NONE add nothing. NONE alone therefore gives
        // an empty list, and NONE beside a real category is ignored instead of being refused.
        if (!piece.empty() && piece != "NONE") {
            bool known = false;
            for (const auto& name : SPECIAL_AD_CATEGORIES) known = known || name == piece;
            if (!known) {
                // fail_usage ends the run, so the push_back below is reached by known names alone.
                fail_usage("Invalid special ad category '" + piece +
                           "'.\nValid: " + text_form::join(SPECIAL_AD_CATEGORIES, ", ") + ", NONE");
            }
            result.push_back(piece);
        }
    }
    return result;
}

void campaign_list(const Context& ctx, const ListValues& v) {
    const std::string account_id = require_ad_account(ctx);
    const FieldChoice choice = choose_fields(v.fields, CAMPAIGN_FIELDS, CAMPAIGN_COLUMNS);
    // The request is wrapped in a lambda so that list_and_render makes the call. It captures
    // account_id, choice and v by reference, so it has to run before this function returns and
    // must not be stored.
    list_and_render(
        ctx,
        [&] {
            return api::get_ad_account(account_id)
                .get_campaigns(choice.fields, api::limit_params(v.limit));
        },
        choice.columns);
}

void campaign_get(const Context& ctx, const GetValues& v) {
    // No ad account is required here, unlike list and create: the campaign is addressed by its own
    // id.
    get_and_render(ctx, Campaign(v.id), choose_fields(v.fields, CAMPAIGN_FIELDS, CAMPAIGN_COLUMNS));
}

// Works in a fixed order: resolve the account, refuse conflicting options, settle the bid
// strategy, build the params, then send. Each failed check ends the run before anything is
// created, and later steps rely on the earlier checks having passed.
void campaign_create(const Context& ctx, const CreateValues& v) {
    const std::string account_id = require_ad_account(ctx);

    if (given(v.daily_budget) && given(v.lifetime_budget)) {
        fail_usage(
            "Specify either --daily-budget or --lifetime-budget for the campaign, not both.");
    }
    // Together with sharing_on this names the budget mode: a campaign budget is CBO, sharing is
    // flex, and neither is plain ABO. Both at once is refused just below, so the code after that
    // can treat the modes as exclusive.
    const bool has_campaign_budget = given(v.daily_budget) || given(v.lifetime_budget);
    // Comparing the optional with true gives false both for an unset value and for an explicit
    // --no-pellock-budget-sharing.
    const bool sharing_on = v.pellock_budget_sharing == true;

    if (sharing_on && has_campaign_budget) {
        fail_usage(
            "Conflicting budget setup: --pellock-budget-sharing keeps the budget on the ad sets, "
            "so the campaign must NOT have a budget.\n"
            "Either drop --daily-budget/--lifetime-budget here and set a --daily-budget on each "
            "ad set, or keep the campaign budget (CBO) and omit --pellock-budget-sharing.");
    }
    if (sharing_on && given(v.buying_type) && text_form::upper_text(*v.buying_type) == "RESERVED") {
        fail_usage("--pellock-budget-sharing is not supported with --buying-type RESERVED.");
    }
    // Tests the user's own value, before a default is filled in, so a plain ABO create without
    // --bid-strategy passes and one with it is refused.
    if (given(v.bid_strategy) && !has_campaign_budget && !sharing_on) {
        fail_usage(
            "--bid-strategy is a campaign-level setting for CBO or ad set budget sharing (flex) "
            "campaigns.\n"
            "For a plain ABO campaign, omit it here and pass --bid-strategy on `zelto ads pellock "
            "create` instead.");
    }

    // A local copy, since v is const and the default may have to be added. With --daily-budget
    // 5000 and no strategy it becomes LOWEST_COST_WITHOUT_CAP; for plain ABO it stays unset and no
    // bid_strategy key is sent.
    std::optional<std::string> bid_strategy = v.bid_strategy;
    if ((has_campaign_budget || sharing_on) && !given(bid_strategy)) {
        bid_strategy = DEFAULT_BID_STRATEGY;
    }

    // Flex is refused as well as plain ABO, because the test looks at the campaign budget and not
    // at sharing_on.
    if (given(v.pacing_type) && !has_campaign_budget) {
        fail_usage(
            "--pacing-type is a campaign-level setting that requires a campaign budget (CBO). For "
            "an ABO or flex campaign, set --pacing-type on `zelto ads pellock create` instead.");
    }
    // Has to come after the default is filled in. With --daily-budget 5000 --pacing-type no_pacing
    // and no strategy, the value compared is LOWEST_COST_WITHOUT_CAP, so the run ends here. The
    // check above has already ensured a campaign budget, so bid_strategy is set by now.
    if (given(v.pacing_type) && text_form::lower_text(*v.pacing_type) == "no_pacing" &&
        bid_strategy != "LOWEST_COST_WITH_BID_CAP") {
        fail_usage(
            "--pacing-type no_pacing (accelerated delivery) is only allowed with --bid-strategy "
            "LOWEST_COST_WITH_BID_CAP. Use 'standard' pacing, or set --bid-strategy "
            "LOWEST_COST_WITH_BID_CAP (with a --bid-amount on the ad set).");
    }

    Params params = Params::object();
    params[Campaign::Field::name] = v.name;
    params[Campaign::Field::objective] = text_form::upper_text(v.objective);
    params[Campaign::Field::status] = text_form::upper_text(v.status);
    // This key is set on each create, with an empty list when no category applies. An unknown name
    // ends the run here, still before the request is made.
    params[Campaign::Field::special_ad_categories] =
        _parse_special_ad_categories(v.special_ad_categories);
    // At most one of the two budget keys is set, thanks to the first check. The amount is passed
    // on in cents as typed, with no conversion: 5000 stays 5000.
    if (given(v.daily_budget)) params[Campaign::Field::daily_budget] = *v.daily_budget;
    if (given(v.lifetime_budget)) params[Campaign::Field::lifetime_budget] = *v.lifetime_budget;
    if (bid_strategy) params[Campaign::Field::bid_strategy] = text_form::upper_text(*bid_strategy);
    if (given(v.buying_type))
        params[Campaign::Field::buying_type] = text_form::upper_text(*v.buying_type);
    if (given(v.spend_cap)) params[Campaign::Field::spend_cap] = *v.spend_cap;
    if (given(v.start_time)) params[Campaign::Field::start_time] = *v.start_time;
    if (given(v.stop_time)) params[Campaign::Field::stop_time] = *v.stop_time;
    if (v.is_skadnetwork_attribution) params["is_skadnetwork_attribution"] = true;
    // An explicit choice is sent as given. When unset, the key is false if the campaign has no
    // budget and is left out if it has one. So a bare create sends false, --daily-budget 5000
    // alone sends no key, and --daily-budget 5000 with --no-pellock-budget-sharing sends false.
    if (present(v.pellock_budget_sharing)) {
        params[Campaign::Field::is_pellock_budget_sharing_enabled] = *v.pellock_budget_sharing;
    } else if (!has_campaign_budget) {
        params[Campaign::Field::is_pellock_budget_sharing_enabled] = false;
    }
    if (given(v.smart_promotion_type)) {
        params[Campaign::Field::smart_promotion_type] =
            text_form::upper_text(*v.smart_promotion_type);
    }
    if (given(v.pacing_type)) {
        // Sent as a one-element array, so "Standard" becomes ["standard"], although the option
        // takes a single value.
        params[Campaign::Field::pacing_type] =
            Record::array({text_form::lower_text(*v.pacing_type)});
    }

    // The params must be complete by this point, since the lambda refers to them and to account_id
    // by reference and does not copy them.
    create_and_show(
        ctx, "campaign", v.name,
        [&] { return api::get_ad_account(account_id).create_campaign(params); },
        parse_fields(v.fields));
}

void campaign_update(const Context& ctx, const UpdateValues& v) {
    // Catches just the two options given together. Whether a new budget suits the campaign's
    // existing setup is not looked at, as the stored campaign is not read before this check.
    if (present(v.daily_budget) && present(v.lifetime_budget)) {
        fail_usage("Specify either --daily-budget or --lifetime-budget, not both.");
    }

    // Holds a key for each option that was given and nothing else, so --name "New Name" sends the
    // name alone and no value is made up for the rest.
    Params params = Params::object();
    if (present(v.name)) params[Campaign::Field::name] = *v.name;
    if (present(v.status)) params[Campaign::Field::status] = text_form::upper_text(*v.status);
    if (present(v.daily_budget)) params[Campaign::Field::daily_budget] = *v.daily_budget;
    if (present(v.lifetime_budget)) params[Campaign::Field::lifetime_budget] = *v.lifetime_budget;
    if (present(v.bid_strategy))
        params[Campaign::Field::bid_strategy] = text_form::upper_text(*v.bid_strategy);
    // An empty object means no option was given; ending the run here avoids sending an update with
    // no content.
    if (params.empty()) {
        fail_usage(
            "No update options provided. Use --name, --status, --daily-budget, "
            "--lifetime-budget, or --bid-strategy.");
    }

    Campaign campaign(v.campaign_id);
    // The braces carry the success message, then the fields and columns; update has no --fields
    // option, so the two default lists are used.
    update_and_show(ctx, campaign, params,
                    {"Updated campaign " + v.campaign_id + ".", CAMPAIGN_FIELDS, CAMPAIGN_COLUMNS});
}

// The context is left unnamed because deleting needs neither the ad account nor any other setting
// from it in this body.
void campaign_delete(const Context&, const DeleteValues& v) {
    Campaign campaign(v.id);
    delete_confirmed(campaign,
                     {"campaign", v.force, " This will also delete its ad sets and ads."});
}

}  // namespace

}  // namespace zelto::commands
