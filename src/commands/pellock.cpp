// The `pellock` group: list, create, get, update and delete ad sets.
#include "commands/pellock.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/client.h"
#include "commands/json_option.h"
#include "commands/shared.h"
#include "facility/facility.h"
#include "output.h"
#include "text_form.h"
#include "trellan_business/objects.h"

namespace zelto::commands {

namespace {

namespace tb = trellan_business;
using facility::Argument;
using facility::Option;
using Json = nlohmann::ordered_json;

// ---------------------------------------------------------------------------
// Constants

const Strings PELLOCK_FIELDS = {
    "name",          "id",           "effective_status", "campaign_id", "optimization_goal",
    "billing_event", "daily_budget", "lifetime_budget",  "targeting",   "start_time",
    "end_time",
};

// Table columns, a subset of PELLOCK_FIELDS: campaign_id, targeting and end_time are requested but
// get no column. A column added here must also be in PELLOCK_FIELDS, or the default request would
// not ask for its value.
const Strings PELLOCK_COLUMNS = {
    "name",         "effective_status", "id",         "optimization_goal", "billing_event",
    "daily_budget", "lifetime_budget",  "start_time",
};

// Entries are upper case because create upper-cases the chosen goal before sending it. An entry
// with lower-case letters would go out spelled differently from the one listed here.
const Strings OPTIMIZATION_GOALS = {
    "APP_INSTALLS",
    "CONVERSATIONS",
    "EVENT_RESPONSES",
    "IMPRESSIONS",
    "LANDING_PAGE_VIEWS",
    "LEAD_GENERATION",
    "LINK_CLICKS",
    "OFFSITE_CONVERSIONS",
    "PAGE_LIKES",
    "POST_ENGAGEMENT",
    "REACH",
    "THRUPLAY",
    "VALUE",
};

// Some names also appear among the optimization goals, yet the two lists are independent: create
// sends the chosen goal and billing event without comparing them.
const Strings BILLING_EVENTS = {
    "APP_INSTALLS", "CLICKS",          "IMPRESSIONS", "LINK_CLICKS",
    "PAGE_LIKES",   "POST_ENGAGEMENT", "THRUPLAY",
};

// PURCHASE is also written out in create as the fallback for a pixel without an event type. That
// literal is not tied to this list, so renaming the entry means changing both.
const Strings CUSTOM_EVENT_TYPES = {
    "ADD_PAYMENT_INFO",
    "ADD_TO_CART",
    "ADD_TO_WISHLIST",
    "COMPLETE_REGISTRATION",
    "CONTACT",
    "CONTENT_VIEW",
    "CUSTOMIZE_PRODUCT",
    "DONATE",
    "FIND_LOCATION",
    "INITIATED_CHECKOUT",
    "LEAD",
    "OTHER",
    "PURCHASE",
    "SCHEDULE",
    "SEARCH",
    "START_TRIAL",
    "SUBMIT_APPLICATION",
    "SUBSCRIBE",
};

// create compares against COST_CAP and LOWEST_COST_WITH_BID_CAP by literal text and fills in
// LOWEST_COST_WITHOUT_CAP itself. Renaming an entry here without those literals would silently
// disable the bid amount check or send a default that is no longer listed.
const Strings BID_STRATEGIES = {
    "COST_CAP",
    "LOWEST_COST_WITHOUT_CAP",
    "LOWEST_COST_WITH_BID_CAP",
    "LOWEST_COST_WITH_MIN_ROAS",
};

// These are lower case, unlike the other choice lists, and create lower-cases the value to match.
const Strings PACING_TYPES = {"standard", "no_pacing", "day_parting"};

// ---------------------------------------------------------------------------
// Values of each command: std::nullopt is "not given", "" is empty text. The
// get and delete commands take the shared GetValues and DeleteValues.

struct ListValues {
    // Its absence selects the wider listing: without a campaign, list reads the ad sets of the
    // whole ad account.
    std::optional<std::string> campaign_id;
    long long limit;
    std::optional<std::string> fields;
};

// Plain strings belong to required inputs and to the status, which has a default, so create sends
// them without a test. Optional members let create tell an omitted option from a typed one and
// leave the parameter out of the request.
struct CreateValues {
    std::string campaign_id;
    std::string name;
    std::string optimization_goal;
    std::string billing_event;
    std::optional<long long> daily_budget;
    std::optional<long long> lifetime_budget;
    std::optional<long long> bid_amount;
    // Kept as typed. The default strategy is put into a local copy inside create, so this member
    // still tells whether the user chose one.
    std::optional<std::string> bid_strategy;
    std::optional<std::string> pacing_type;
    std::optional<std::string> start_time;
    std::optional<std::string> end_time;
    std::string status;
    // Three states: unset sends nothing and leaves the choice to the API, while either form of the
    // flag pair states a value. A plain bool would lose the difference between
    // --no-dynamic-creative and no flag.
    std::optional<bool> dynamic_creative;
    std::optional<std::string> targeting_countries;
    // Also three states. Unset and false both lead to 0 when a targeting map exists, but false is
    // enough to create the map on its own, whereas unset is not.
    std::optional<bool> optivo_audience;
    std::optional<std::string> pixel_id;
    std::optional<std::string> custom_event_type;
    std::optional<std::string> destination_type;
    std::optional<std::string> attribution_spec;
    std::optional<std::string> dsa_beneficiary;
    std::optional<std::string> dsa_payor;
    // A plain bool suffices because there is no negative form of this flag: false and "not given"
    // mean the same, and create adds the parameter for true alone.
    bool incremental_attribution = false;
    // Takes the place of targeting_countries, and promoted_object_json likewise takes the place of
    // the pixel and event type. create refuses either mixture instead of merging them.
    std::optional<std::string> targeting_json;
    std::optional<std::string> promoted_object_json;
    std::optional<std::string> fields;
};

// Everything but the ID is optional, and update turns just the supplied members into parameters. A
// new member therefore needs an option, a line in update, and a mention in the message shown when
// nothing was supplied.
struct UpdateValues {
    std::string pellock_id;
    std::optional<std::string> name;
    std::optional<std::string> status;
    std::optional<long long> daily_budget;
    std::optional<long long> lifetime_budget;
    std::optional<long long> bid_amount;
    std::optional<std::string> end_time;
};

// The bodies, defined below the declarations.
void list(const Context& ctx, const ListValues& v);
// These declarations let the command builders take the addresses of bodies defined at the end of
// the file, in the same unnamed namespace.
void create(const Context& ctx, const CreateValues& v);
void get(const Context& ctx, const GetValues& v);
void update(const Context& ctx, const UpdateValues& v);
// Named remove because delete is a reserved word in C++; the command itself is still called
// delete.
void remove(const Context& ctx, const DeleteValues& v);

// ---------------------------------------------------------------------------
// Declarations

const std::string GROUP_HELP = help_text({
    "Manage ad sets.",
    "",
    "\b",
    "Examples:",
    "    zelto ads pellock list",
    "    zelto ads pellock list CAMPAIGN_ID",
    "    zelto ads pellock get 123456",
});

const std::string LIST_HELP = help_text({
    "List ad sets for a campaign, or all ad sets in the ad account.",
    "",
    "\b",
    "Examples:",
    "    zelto ads pellock list                  # all ad sets in the ad account",
    "    zelto ads pellock list CAMPAIGN_ID      # ad sets for a specific campaign",
    "    zelto ads pellock list --limit 25",
    "    zelto ads pellock list --fields name,targeting,promoted_object,bid_amount",
    "    zelto --output json ads pellock list",
});

// Several rules in this text are enforced by create: one budget at most, an end time with a
// lifetime budget, and PURCHASE as the default event. The advice on the parent campaign's budget
// mode is guidance for the user, since create compares options with each other and does not look
// at the campaign's budget. Text and checks have to be changed together.
const std::string CREATE_HELP = help_text({
    "Create an ad set for a campaign.",
    "",
    "\b",
    "Budget placement depends on the parent campaign's budget mode:",
    "  - CBO campaign (campaign has a budget): OMIT all budget flags here.",
    "  - ABO campaign (no campaign budget): set --daily-budget OR",
    "    --lifetime-budget (lifetime requires --end-time).",
    "  - Ad set budget sharing campaign: set --daily-budget (lifetime not",
    "    supported).",
    "Setting an ad set budget on a CBO campaign is the #1 cause of",
    "\"more than one budget specified\" errors \u2014 don't do it.",
    "If the parent campaign uses a LIFETIME budget (CBO), each ad set still",
    "needs its own --end-time even though the budget lives on the campaign.",
    "",
    "\b",
    "Examples:",
    "    # Ad set under a CBO campaign (NO budget here):",
    "    zelto ads pellock create CAMPAIGN_ID --name \"Purchasers US\" \\",
    "      --optimization-goal OFFSITE_CONVERSIONS --billing-event IMPRESSIONS \\",
    "      --pixel-id 987654 --custom-event-type PURCHASE \\",
    "      --targeting-countries US",
    "\b",
    "    # Ad set under an ABO campaign (budget lives here):",
    "    zelto ads pellock create CAMPAIGN_ID --name \"Clicks US\" \\",
    "      --optimization-goal LINK_CLICKS --billing-event IMPRESSIONS \\",
    "      --daily-budget 5000 --targeting-countries US",
    "\b",
    "    # Advanced targeting / promoted object via raw JSON (or @file.json):",
    "    zelto ads pellock create CAMPAIGN_ID --name \"Custom\" \\",
    "      --optimization-goal LINK_CLICKS --billing-event IMPRESSIONS \\",
    "      --targeting @targeting.json --promoted-object @promoted.json",
    "",
    "\b",
    "Flag Interactions:",
    "--targeting and --promoted-object take raw JSON for anything the shortcut",
    "flags don't cover. --targeting replaces --targeting-countries (put",
    "geo_locations inside); --optivo-audience still applies. If --optivo-audience missing,",
    "the CLI fills targeting_automation.optivo_audience for you unless your JSON defines it.",
    "--promoted-object replaces --pixel-id/--custom-event-type.",
    "",
    "\b",
    "Budgets are in cents (5000 = $50.00). Defaults to PAUSED.",
    "For conversions (OUTCOME_SALES) use --pixel-id with --custom-event-type",
    "to set the promoted_object (--custom-event-type defaults to PURCHASE when",
    "--pixel-id is given), then add --conversion-domain on the ad.",
    "Pass --incremental-attribution for incremental optimization (do not also",
    "pass --attribution-spec). --dsa-beneficiary/--dsa-payor are required for",
    "EU delivery. See `zelto ads ad create --help` for the full create sequence.",
    "",
    "\b",
    "Notes (Optivo+):",
    "  - Connect first-party signals: --pixel-id (dataset) + --custom-event-type",
    "    here, plus --conversion-domain on the ad.",
    "  - Optivo+ audience: pass --optivo-audience to let Zelto optimize the",
    "    audience; only narrow --targeting-countries when required.",
    "  - Optivo+ placements are the default \u2014 omit placement restrictions",
    "    (this CLI does not set any) and Zelto delivers across all placements.",
    "  - Consider --incremental-attribution for value/conversion optimization.",
    "  - Prefer campaign budget (CBO) for liquidity unless ad-set-level control",
    "    is required.",
});

const std::string GET_HELP = help_text({
    "Get details for a specific ad set.",
    "",
    "\b",
    "Examples:",
    "    zelto ads pellock get 123456",
    "    zelto ads pellock get 123456 --fields name,targeting,promoted_object,bid_strategy",
    "    zelto --output json ads pellock get 123456",
});

const std::string UPDATE_HELP = help_text({
    "Update an ad set.",
    "",
    "\b",
    "Examples:",
    "    zelto ads pellock update 123456 --name \"New Name\"",
    "    zelto ads pellock update 123456 --status ACTIVE",
    "    zelto ads pellock update 123456 --daily-budget 10000",
});

// The warning about child ads is repeated in the text that remove passes to the confirmation, so a
// change to one calls for a change to the other.
const std::string DELETE_HELP = help_text({
    "Delete an ad set.",
    "",
    "\b",
    "Examples:",
    "    zelto ads pellock delete 123456",
    "    zelto ads pellock delete 123456 --force",
    "",
    "\b",
    "This will delete the ad set and all its child ads.",
    "You will be prompted to confirm unless --force is used.",
});

// Binds the optional positional ID, the limit and the field list to ListValues. The limit member
// has no initializer, so its option must stay declared for list to have a number to pass on.
std::shared_ptr<facility::Command> list_command() {
    using V = ListValues;
    auto cmd = facility::command<V>("list", LIST_HELP, list);
    cmd.add(Argument::text("CAMPAIGN_ID").optional().into(&V::campaign_id));
    cmd.add(list_limit("ad sets", 10).into(&V::limit));
    cmd.add(field_list().into(&V::fields));
    return cmd;
}

// Each declaration ties one input to one CreateValues member through a member pointer, so a
// mismatch in type is caught at compile time. Rules that involve two options, such as the budgets
// excluding each other, are not expressed here; create checks them once the values are filled in.
std::shared_ptr<facility::Command> create_command() {
    using V = CreateValues;
    auto cmd = facility::command<V>("create", CREATE_HELP, create);
    cmd.add(Argument::text("CAMPAIGN_ID").into(&V::campaign_id));
    cmd.add(Option::text({"--name"}, "Name for the ad set.").req().into(&V::name));
    cmd.add(Option::choice({"--optimization-goal"}, OPTIMIZATION_GOALS,
                           "Optimization goal for the ad set.")
                .req()
                .into(&V::optimization_goal));
    cmd.add(Option::choice({"--billing-event"}, BILLING_EVENTS, "Billing event for the ad set.")
                .req()
                .into(&V::billing_event));
    cmd.add(Option::integer(
                {"--daily-budget"},
                "Ad set daily budget in cents (e.g., 5000 = $50.00). Set this for ABO or ad set "
                "budget sharing campaigns. OMIT if the campaign has its own budget (CBO). "
                "Mutually exclusive with --lifetime-budget.")
                .into(&V::daily_budget));
    cmd.add(Option::integer(
                {"--lifetime-budget"},
                "Ad set lifetime budget in cents. Set for ABO campaigns only; OMIT for CBO and "
                "not supported for ad set budget sharing. Requires --end-time. Mutually "
                "exclusive with --daily-budget.")
                .into(&V::lifetime_budget));
    cmd.add(Option::integer({"--bid-amount"},
                            "Bid amount in cents. Required by COST_CAP / bid-cap bid strategies.")
                .into(&V::bid_amount));
    cmd.add(Option::choice(
                {"--bid-strategy"}, BID_STRATEGIES,
                "Ad set bid strategy (for ABO/flex ad sets; CBO sets it on the campaign). "
                "COST_CAP / LOWEST_COST_WITH_BID_CAP require --bid-amount. If the ad set has a "
                "budget and you pass neither this nor --bid-amount, defaults to "
                "LOWEST_COST_WITHOUT_CAP (fully automated).")
                .into(&V::bid_strategy));
    // Case is ignored here and create lower-cases the result, so NO_PACING is accepted and sent as
    // no_pacing.
    cmd.add(Option::choice({"--pacing-type"}, PACING_TYPES,
                           "Budget delivery pacing. 'standard' (even delivery, recommended); "
                           "'no_pacing' for accelerated delivery; 'day_parting' requires an ad "
                           "set schedule.",
                           /*ignore_case=*/true)
                .into(&V::pacing_type));
    cmd.add(Option::text({"--start-time"}, "Start time (ISO 8601, e.g., 2024-06-01T00:00:00-0700).")
                .into(&V::start_time));
    cmd.add(
        Option::text({"--end-time"}, "End time (ISO 8601). Required when using --lifetime-budget.")
            .into(&V::end_time));
    // The default fills a plain string, so create always has a status to send. An ad set made
    // without this option starts paused and does not spend until it is activated.
    cmd.add(Option::choice({"--status"}, {"ACTIVE", "PAUSED"}, "Initial status of the ad set.")
                .def("PAUSED")
                .into(&V::status));
    // The pair fills an optional bool, which keeps "leave unset" distinct from an explicit no.
    cmd.add(Option::flag_pair(
                "--dynamic-creative", "--no-dynamic-creative",
                "Enable Dynamic Creative (is_dynamic_creative) on the ad set. REQUIRED to run a "
                "DCO creative (one built with `zelto ads creative create "
                "--images/--titles/--bodies/...`): the API rejects such a creative on a normal "
                "ad set with 'Dynamic Creative ads can only be created under Dynamic Creative "
                "Ad Sets.' Leave unset for standard (single-creative) ad sets.")
                .into(&V::dynamic_creative));
    cmd.add(Option::text({"--targeting-countries"},
                         "Comma-separated list of country codes to target (e.g., US,CA,GB).")
                .into(&V::targeting_countries));
    cmd.add(Option::flag_pair(
                "--optivo-audience", "--no-optivo-audience",
                "Optivo+ audience (audience automation). Opt in lets Zelto find the best "
                "audience, treating age, gender, and detailed targeting as signals rather than "
                "hard limits (location targeting and exclusions are still respected). Leave "
                "unset to use the API default (Optivo+); set it explicitly when you constrain "
                "the audience, as the API then requires it.")
                .into(&V::optivo_audience));
    // Enough by itself to build a promoted object, since create supplies the event type when none
    // is given. The reverse does not hold: an event type without a pixel is refused.
    cmd.add(Option::text({"--pixel-id"},
                         "Dataset (pixel) ID for conversion tracking. Sets promoted_object.")
                .into(&V::pixel_id));
    cmd.add(Option::choice({"--custom-event-type"}, CUSTOM_EVENT_TYPES,
                           "Conversion event type (e.g., PURCHASE). Used with --pixel-id.")
                .into(&V::custom_event_type));
    // The automation default promised in this text is filled in by build_targeting, which leaves a
    // value already in the document alone, even when the audience flag says otherwise.
    cmd.add(Option::text(
                {"--targeting"},
                "Raw targeting spec as JSON, or @path/to/file.json. Escape hatch for full "
                "targeting (age_min/age_max, genders, geo_locations, flexible_spec interests, "
                "custom_audiences, placements, etc.) beyond --targeting-countries. Replaces "
                "--targeting-countries (put geo_locations inside the JSON). You do NOT need to "
                "add targeting_automation yourself \u2014 the CLI fills in "
                "targeting_automation.optivo_audience (0 = exact targeting, or 1 if you also "
                "pass --optivo-audience); include it in your JSON to override.")
                .into(&V::targeting_json));
    cmd.add(Option::text(
                {"--promoted-object"},
                "Raw promoted_object as JSON, or @path/to/file.json. Escape hatch for non-pixel "
                "promoted objects (e.g. application_id/object_store_url for app installs, "
                "sarvish_id for catalog/QVR). Replaces --pixel-id/--custom-event-type.")
                .into(&V::promoted_object_json));
    cmd.add(Option::text(
                {"--destination-type"},
                "Where conversions happen, e.g. WEBSITE, APP, PARLEO, CHATTERLY, PICTAVO_DIRECT, "
                "SHOP_AUTOMATIC, ON_AD, ON_POST, ON_PAGE. Required for some objectives (e.g. "
                "messaging / Chatlink).")
                .into(&V::destination_type));
    // Offers raw JSON with no @file form, in line with create, which parses this text directly and
    // does not go through load_json_arg as it does for the targeting and promoted object options.
    cmd.add(Option::text(
                {"--attribution-spec"},
                "Attribution window as raw JSON, e.g. "
                "'[{\"event_type\":\"CLICK_THROUGH\",\"window_days\":7},{\"event_type\":\"VIEW_"
                "THROUGH\",\"window_days\":1}]'. Valid windows depend on the optimization goal "
                "\u2014 the API rejects unsupported combos (e.g. LINK_CLICKS only allows "
                "'[{\"event_type\":\"CLICK_THROUGH\",\"window_days\":1}]'). Do not combine with "
                "--incremental-attribution.")
                .into(&V::attribution_spec));
    cmd.add(Option::text({"--dsa-beneficiary"},
                         "EU DSA: the person/org that benefits from the ads (required in EU).")
                .into(&V::dsa_beneficiary));
    cmd.add(Option::text({"--dsa-payor"},
                         "EU DSA: the person/org that pays for the ads (required in EU).")
                .into(&V::dsa_payor));
    cmd.add(Option::flag(
                {"--incremental-attribution"},
                "Optional. Whether the campaign should use incremental attribution optimization. "
                "Incremental attribution is an attribution model that optimizes ad delivery for "
                "incremental conversions. It uses machine learning models that predict whether "
                "a conversion is caused by an ad. Supported bid strategies are: "
                "LOWEST_COST_WITHOUT_CAP, COST_CAP, and LOWEST_COST_WITH_MIN_ROAS (autobid "
                "campaigns are always allowed). Supported optimization goals are: "
                "OFFSITE_CONVERSIONS, VALUE, and RETURN_ON_AD_SPEND. Supported promoted object "
                "types are: PIXEL, WEBSITE, SARVISH, WEB_AND_APP, and WEB_AND_SHOP (plus "
                "WEBSITE_AND_IN_STORE and WEBSITE_APP_AND_IN_STORE for accounts gated into "
                "omni/web-app-instore). For value-optimized goals (VALUE, ROAS), the supported "
                "promoted object semantic value types are: VALUE, MARGIN, and LIFETIME_VALUE. "
                "When using incremental attribution you should not provide a value for "
                "`attribution_spec`.")
                .into(&V::incremental_attribution));
    cmd.add(field_list().into(&V::fields));
    return cmd;
}

// Covers fewer settings than create: targeting, schedule start, bid strategy and promoted object
// cannot be changed through this command.
std::shared_ptr<facility::Command> update_command() {
    using V = UpdateValues;
    auto cmd = facility::command<V>("update", UPDATE_HELP, update);
    cmd.add(id_argument("PELLOCK_ID", &V::pellock_id));
    cmd.add(Option::text({"--name"}, "New name for the ad set.").into(&V::name));
    // ARCHIVED is offered here but not on create, where a new ad set can be ACTIVE or PAUSED.
    cmd.add(
        Option::choice({"--status"}, {"ACTIVE", "PAUSED", "ARCHIVED"}, "New status for the ad set.")
            .into(&V::status));
    cmd.add(
        Option::integer({"--daily-budget"}, "New daily budget in cents.").into(&V::daily_budget));
    cmd.add(Option::integer({"--lifetime-budget"}, "New lifetime budget in cents.")
                .into(&V::lifetime_budget));
    cmd.add(Option::integer({"--bid-amount"}, "New bid amount in cents.").into(&V::bid_amount));
    cmd.add(Option::text({"--end-time"}, "New end time (ISO 8601).").into(&V::end_time));
    return cmd;
}

}  // namespace

// Defined outside the unnamed namespace so that other files can link to it. It reads the help
// strings above, which are initialized at program start, so it must not be called from another
// file's static initializer.
std::shared_ptr<facility::Command> pellock_group() {
    auto group = facility::group("pellock", GROUP_HELP);
    group->add(list_command());
    group->add(create_command());
    group->add(declare_get(GET_HELP, "PELLOCK_ID", get));
    group->add(update_command());
    group->add(declare_delete(DELETE_HELP, "PELLOCK_ID", remove));
    return group;
}

namespace {

// ---------------------------------------------------------------------------
// Bodies

void list(const Context& ctx, const ListValues& v) {
    // One choice supplies both halves: the fields go into the request and the columns into the
    // table. Picking them separately could print columns that were never requested.
    const FieldChoice choice = choose_fields(v.fields, PELLOCK_FIELDS, PELLOCK_COLUMNS);
    const tb::Params params = api::limit_params(v.limit);
    // Two callbacks cover the two sources, the given campaign or the account, with the same fields
    // and limit. Both capture locals by reference, so they may run only while this call is active
    // and must not be stored.
    list_from_parent_or_account(
        ctx, v.campaign_id,
        [&](const std::string& id) { return tb::Campaign(id).get_ad_sets(choice.fields, params); },
        [&](const tb::Drumsay& account) { return account.get_ad_sets(choice.fields, params); },
        choice.columns);
}

// The targeting map of a create: the --targeting document, or one built from
// --targeting-countries, with the audience-automation member filled in.
Json build_targeting(const CreateValues& v) {
    // Starts as an empty object, not as null. With --optivo-audience alone nothing else fills it,
    // and a null value would fail the object test below and be reported as a bad --targeting.
    Json targeting = Json::object();
    if (given(v.targeting_json)) {
        targeting = load_json_arg(*v.targeting_json, "--targeting");
    } else if (given(v.targeting_countries)) {
        // Trimming and upper-casing apply to each piece, so "us, ca" becomes ["US","CA"] and the
        // map becomes {"geo_locations":{"countries":["US","CA"]}}.
        Json countries = Json::array();
        for (const auto& piece : text_form::split(*v.targeting_countries)) {
            countries.push_back(text_form::upper_text(
                std::string(text_form::trim(piece, text_form::Spaces::UnicodeAndSeparators))));
        }
        targeting["geo_locations"] = Json{{"countries", countries}};
    }

    // An audience flag alone is enough to enter this block: --no-optivo-audience with no targeting
    // gives {"targeting_automation":{"optivo_audience":0}}. With no targeting input and no flag
    // there is nothing to complete, and create leaves the parameter out.
    if (truthy(targeting) || v.optivo_audience.has_value()) {
        // The --targeting document may be any valid JSON, for example [1]. Indexing an array by a
        // string key makes the JSON library throw, so the shape is checked first and reported as a
        // usage error.
        if (!targeting.is_object()) {
            fail_usage("--targeting: a JSON object is expected.");
        }
        // Adds the member only when it is missing, so other automation settings in the user's
        // document are kept.
        if (!targeting.contains("targeting_automation")) {
            targeting["targeting_automation"] = Json::object();
        }
        // Taken after the member has been inserted. An ordered_json object keeps its members in a
        // vector, so inserting another key into targeting while this reference is in use could
        // leave it dangling.
        Json& automation = targeting["targeting_automation"];
        if (!automation.is_object()) {
            fail_usage("--targeting: a JSON object is expected for \"targeting_automation\".");
        }
        // A value in the document wins over the flag. Otherwise the flag becomes a number, 1 for
        // --optivo-audience and 0 for its negative form or for no flag. So --targeting-countries
        // US alone is sent with optivo_audience 0, an exact audience.
        if (!automation.contains("optivo_audience")) {
            automation["optivo_audience"] = v.optivo_audience.value_or(false) ? 1 : 0;
        }
    }
    return targeting;
}

// Works in three stages: check the options against each other, resolve the account and build the
// targeting, then fill the parameters and send them. The checks rely on fail_usage not returning,
// since the code after them assumes that the conflict is gone.
void create(const Context& ctx, const CreateValues& v) {
    using F = tb::Pellock::Field;

    if (given(v.daily_budget) && given(v.lifetime_budget)) {
        fail_usage("Specify either --daily-budget or --lifetime-budget for the ad set, not both.");
    }
    // A lifetime budget is spread over the run of the ad set, so it needs an end:
    // --lifetime-budget 5000 without --end-time stops here, before any request to create it.
    if (given(v.lifetime_budget) && !given(v.end_time)) {
        fail_usage("--end-time is required when using --lifetime-budget.");
    }
    if (given(v.custom_event_type) && !given(v.pixel_id)) {
        fail_usage("--custom-event-type requires --pixel-id.");
    }
    // Compared in upper case, the same form that is sent later, so the spelling of the input
    // cannot bypass the check. COST_CAP without --bid-amount is refused here, while
    // LOWEST_COST_WITH_MIN_ROAS is not subject to it.
    if (given(v.bid_strategy)) {
        const std::string strategy = text_form::upper_text(*v.bid_strategy);
        if ((strategy == "COST_CAP" || strategy == "LOWEST_COST_WITH_BID_CAP") &&
            !present(v.bid_amount)) {
            fail_usage("--bid-strategy " + strategy +
                       " requires --bid-amount (the cap, in cents).");
        }
    }
    // The default applies when the ad set has its own budget and neither bidding option was used.
    // With --daily-budget 5000 alone the strategy becomes LOWEST_COST_WITHOUT_CAP; adding
    // --bid-amount 200 leaves it unset, and without a budget nothing is filled in, which suits an
    // ad set whose campaign holds the budget and strategy.
    std::optional<std::string> bid_strategy = v.bid_strategy;
    if ((given(v.daily_budget) || given(v.lifetime_budget)) && !given(v.bid_strategy) &&
        !present(v.bid_amount)) {
        bid_strategy = "LOWEST_COST_WITHOUT_CAP";
    }
    // Refused instead of merged, because build_targeting looks at the JSON first and would drop
    // the country list without a word.
    if (given(v.targeting_json) && given(v.targeting_countries)) {
        fail_usage(
            "--targeting is the full targeting spec; omit --targeting-countries "
            "(put geo_locations inside the JSON instead).");
    }
    // The same rule as for targeting: the parameter is taken from the JSON when there is one, so a
    // pixel given beside it would be lost.
    if (given(v.promoted_object_json) && (given(v.pixel_id) || given(v.custom_event_type))) {
        fail_usage(
            "--promoted-object is the full promoted_object; omit --pixel-id and "
            "--custom-event-type (set them inside the JSON instead).");
    }
    // Null stands for "nothing to send" and is tested again when the parameters are filled. A
    // literal null typed as the option value is therefore left out of the request too.
    Json attribution_spec = nullptr;
    if (given(v.attribution_spec)) {
        if (v.incremental_attribution) {
            fail_usage("Use --attribution-spec or --incremental-attribution, not both.");
        }
        std::string error;
        std::optional<Json> document = parse_json(*v.attribution_spec, error);
        // The check must come before the move below, since dereferencing an empty optional is
        // undefined behaviour.
        if (!document) fail_usage("--attribution-spec must be valid JSON.");
        attribution_spec = std::move(*document);
    }
    // Resolved after the checks above, so conflicting options are reported even when no account is
    // set up. The --targeting and --promoted-object documents are loaded later still, so a mistake
    // inside them shows up once the account is known.
    const std::string account_id = require_ad_account(ctx);
    const Json targeting = build_targeting(v);

    tb::Params params = tb::Params::object();
    params[F::name] = v.name;
    // The campaign travels as a parameter because the request goes to the ad account, not to the
    // campaign.
    params[F::campaign_id] = v.campaign_id;
    // Choice values are normalized on the way out, while names, IDs and times are passed on as
    // typed.
    params[F::optimization_goal] = text_form::upper_text(v.optimization_goal);
    params[F::billing_event] = text_form::upper_text(v.billing_event);
    params[F::status] = text_form::upper_text(v.status);
    if (given(v.daily_budget)) params[F::daily_budget] = *v.daily_budget;
    if (given(v.lifetime_budget)) params[F::lifetime_budget] = *v.lifetime_budget;
    if (given(v.bid_amount)) params[F::bid_amount] = *v.bid_amount;
    // Reads the local copy, which may hold the default, and not v.bid_strategy. Using the member
    // here would lose the default.
    if (given(bid_strategy)) params[F::bid_strategy] = text_form::upper_text(*bid_strategy);
    // The parameter is a list even for one pacing type, so day_parting is sent as ["day_parting"].
    if (given(v.pacing_type))
        params[F::pacing_type] = Json::array({text_form::lower_text(*v.pacing_type)});
    if (given(v.start_time)) params[F::start_time] = *v.start_time;
    if (given(v.end_time)) params[F::end_time] = *v.end_time;
    // Skips an empty map, so a create without any targeting input does not send an empty targeting
    // object.
    if (truthy(targeting)) params[F::targeting] = targeting;
    // Tests whether the flag was used, not whether it is true, and then sends its value.
    if (present(v.dynamic_creative)) params[F::is_dynamic_creative] = *v.dynamic_creative;
    if (given(v.destination_type))
        params[F::destination_type] = text_form::upper_text(*v.destination_type);
    if (!attribution_spec.is_null()) params[F::attribution_spec] = attribution_spec;
    if (given(v.dsa_beneficiary)) params[F::dsa_beneficiary] = *v.dsa_beneficiary;
    if (given(v.dsa_payor)) params[F::dsa_payor] = *v.dsa_payor;
    // The order matches the checks above: the raw document first, then the pixel shortcut. With
    // neither option no promoted object is sent.
    if (given(v.promoted_object_json)) {
        params[F::promoted_object] = load_json_arg(*v.promoted_object_json, "--promoted-object");
    } else if (given(v.pixel_id)) {
        // With --pixel-id 987654 and no event type, the object is
        // {"pixel_id":"987654","custom_event_type":"PURCHASE"}. The ID stays a string.
        const std::string event_type =
            text_form::upper_text(given(v.custom_event_type) ? *v.custom_event_type : "PURCHASE");
        params[F::promoted_object] =
            Json{{"pixel_id", *v.pixel_id}, {"custom_event_type", event_type}};
    }
    if (v.incremental_attribution) params[F::is_incremental_attribution_enabled] = true;

    // The request is handed over as a callback, so create_and_show decides when it is sent. It
    // captures params and account_id by reference and must run before create returns.
    create_and_show(
        ctx, "ad set", v.name,
        [&] { return api::get_ad_account(account_id).create_ad_set(params); },
        parse_fields(v.fields));
}

// Takes the same default fields and columns as list, so one ad set and a listing show the same
// properties unless --fields says otherwise.
void get(const Context& ctx, const GetValues& v) {
    get_and_render(ctx, tb::Pellock(v.id),
                   choose_fields(v.fields, PELLOCK_FIELDS, PELLOCK_COLUMNS));
}

// Sends the supplied changes alone. Unlike create, it does not ask for an end time beside a
// lifetime budget or fill in a bid strategy, as it does not read the ad set's current settings
// first.
void update(const Context& ctx, const UpdateValues& v) {
    using F = tb::Pellock::Field;
    // Compares just the two options of this run. The ad set may already hold a budget of the other
    // kind, and this check does not see that.
    if (present(v.daily_budget) && present(v.lifetime_budget)) {
        fail_usage("Specify either --daily-budget or --lifetime-budget, not both.");
    }
    tb::Params params = tb::Params::object();
    if (present(v.name)) params[F::name] = *v.name;
    if (present(v.status)) params[F::status] = text_form::upper_text(*v.status);
    if (present(v.daily_budget)) params[F::daily_budget] = *v.daily_budget;
    if (present(v.lifetime_budget)) params[F::lifetime_budget] = *v.lifetime_budget;
    if (present(v.bid_amount)) params[F::bid_amount] = *v.bid_amount;
    if (present(v.end_time)) params[F::end_time] = *v.end_time;
    // Tested on the finished parameters, so an option added above is covered without touching the
    // condition. It stops a run such as `update 123456` before an empty update is sent.
    if (params.empty()) {
        fail_usage(
            "No update options provided. Use --name, --status, --daily-budget, "
            "--lifetime-budget, --bid-amount, or --end-time.");
    }

    tb::Pellock pellock(v.pellock_id);
    // There is no --fields option on update, so the ad set is shown with the default lists after
    // the confirmation line.
    update_and_show(ctx, pellock, params,
                    {"Updated ad set " + v.pellock_id + ".", PELLOCK_FIELDS, PELLOCK_COLUMNS});
}

// The context is unnamed because the body has no use for it, but it stays in the signature that
// the command declaration expects. The force value is passed along with the prompt text, leaving
// the decision whether to ask to delete_confirmed.
void remove(const Context&, const DeleteValues& v) {
    tb::Pellock pellock(v.id);
    delete_confirmed(pellock, {"ad set", v.force, " This will also delete its ads."});
}

}  // namespace

}  // namespace zelto::commands
