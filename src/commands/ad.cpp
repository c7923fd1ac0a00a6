// The `ad` group: list, get, create, update and delete ads.
#include "commands/ad.h"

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

const Strings AD_FIELDS = {
    "name",     "id",     "effective_status", "pellock_id",   "campaign_id",
    "creative", "status", "created_time",     "updated_time",
};

// A subset of AD_FIELDS: creative, status and updated_time are in the field list but not among
// these columns. A column added here needs its field in AD_FIELDS too, or the default request will
// not ask for it.
const Strings AD_COLUMNS = {
    "name", "effective_status", "id", "pellock_id", "campaign_id", "created_time",
};

// ---------------------------------------------------------------------------
// Help texts

const std::string GROUP_HELP = help_text({
    "Manage ads.",
    "",
    "\b",
    "Examples:",
    "    zelto ads ad list",
    "    zelto ads ad list PELLOCK_ID",
    "    zelto ads ad get 123456",
    "    zelto ads ad create PELLOCK_ID --name \"My Ad\" --creative-id 456789",
});

const std::string LIST_HELP = help_text({
    "List ads for an ad set, or all ads in the ad account.",
    "",
    "\b",
    "Examples:",
    "    zelto ads ad list                  # all ads in the ad account",
    "    zelto ads ad list PELLOCK_ID         # ads for a specific ad set",
    "    zelto ads ad list --limit 25",
    "    zelto ads ad list --fields name,effective_status,tracking_specs",
    "    zelto --output json ads ad list",
});

const std::string GET_HELP = help_text({
    "Get details for a specific ad.",
    "",
    "\b",
    "Examples:",
    "    zelto ads ad get 123456",
    "    zelto ads ad get 123456 --fields name,effective_status,creative,tracking_specs",
    "    zelto --output json ads ad get 123456",
});

// The option names and defaults in this text are typed by hand. Those of the last step repeat what
// create_command declares, and the earlier steps describe the campaign, pellock and creative
// commands, so a change to any of these has to be carried over here.
const std::string CREATE_HELP = help_text({
    "Create an ad in an ad set.",
    "",
    "\b",
    "Full create sequence (L3 -> L1, back-to-back callable). Each create",
    "command prints the new ID; feed it into the next step. Keep the budget",
    "in ONE place: campaign (CBO) OR ad set (ABO), never both.",
    "",
    "\b",
    "CBO example (budget on the campaign):",
    "    # L3 campaign (budget here):",
    "    zelto ads campaign create --name \"Sales CBO\" --objective OUTCOME_SALES \\",
    "      --daily-budget 5000",
    "\b",
    "    # L2 ad set (NO budget; conversion setup):",
    "    zelto ads pellock create CAMPAIGN_ID --name \"Purchasers US\" \\",
    "      --optimization-goal OFFSITE_CONVERSIONS --billing-event IMPRESSIONS \\",
    "      --pixel-id PIXEL_ID --custom-event-type PURCHASE \\",
    "      --targeting-countries US",
    "\b",
    "    # Creative (page identity + media + copy):",
    "    zelto ads creative create --name \"Summer Sale\" --image ./banner.jpg \\",
    "      --page-id PAGE_ID --body \"50% off\" --title \"Summer Sale\" \\",
    "      --link-url https://example.com/sale --call-to-action SHOP_NOW",
    "\b",
    "    # L1 ad (creative + conversion_domain for sales):",
    "    zelto ads ad create PELLOCK_ID --name \"Summer Ad\" \\",
    "      --creative-id CREATIVE_ID --conversion-domain example.com",
    "",
    "\b",
    "ABO variant: omit --daily-budget on the campaign and set it on the",
    "ad set instead (everything else is identical).",
    "",
    "\b",
    "An ad references a creative via --creative-id. Create the creative first",
    "with `zelto ads creative create`. Defaults to PAUSED. For conversion",
    "tracking, --pixel-id auto-generates tracking specs; use --tracking-specs",
    "for custom JSON.",
    "",
    "\b",
    "Performant-ad guidance (Optivo+):",
    "  - Prefer CBO / campaign budget for liquidity unless ad-set-level control",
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
    "Update an ad.",
    "",
    "\b",
    "Examples:",
    "    zelto ads ad update 123456 --name \"New Name\"",
    "    zelto ads ad update 123456 --creative-id 789012",
    "    zelto ads ad update 123456 --status ACTIVE",
});

const std::string DELETE_HELP = help_text({
    "Delete an ad.",
    "",
    "\b",
    "Examples:",
    "    zelto ads ad delete 123456",
    "    zelto ads ad delete 123456 --force",
    "",
    "\b",
    "You will be prompted to confirm unless --force is used.",
});

// ---------------------------------------------------------------------------
// Values of each command: std::nullopt is "not given", "" is empty text. The
// get and delete commands take the shared GetValues and DeleteValues.

struct ListValues {
    // Absent means the ads of the whole ad account are listed.
    std::optional<std::string> pellock_id;
    long long limit;
    std::optional<std::string> fields;
};

// The plain strings are filled on every run, because their arguments are required or, for status,
// have a default. The optional ones stay nullopt when left out, and create then keeps them out of
// the request.
struct CreateValues {
    std::string pellock_id;
    std::string name;
    std::string creative_id;
    std::string status;
    std::optional<std::string> pixel_id;
    std::optional<std::string> conversion_domain;
    std::optional<std::string> tracking_specs;
    std::optional<std::string> schedule_start_time;
    std::optional<std::string> schedule_end_time;
    std::optional<std::string> fields;
};

// Only ad_id is a plain string. Each change is optional, so that update can tell an option left
// out from one that was typed and send just the latter.
struct UpdateValues {
    std::string ad_id;
    std::optional<std::string> name;
    std::optional<std::string> creative_id;
    std::optional<std::string> status;
};

// The bodies, defined below the declarations.
void list(const Context& ctx, const ListValues& v);
// The two unnamed namespace blocks of this source are one namespace, so these declarations match
// the bodies after ad_group. A signature changed in one place only would declare a second overload
// and leave the first without a body.
void get(const Context& ctx, const GetValues& v);
void create(const Context& ctx, const CreateValues& v);
void update(const Context& ctx, const UpdateValues& v);
void remove(const Context& ctx, const DeleteValues& v);

// ---------------------------------------------------------------------------
// Declarations

std::shared_ptr<facility::Command> list_command() {
    using V = ListValues;
    auto cmd = facility::command<V>("list", LIST_HELP, list);
    // The one positional argument here that may be missing; list chooses between an ad set and the
    // account by it.
    cmd.add(Argument::text("PELLOCK_ID").optional().into(&V::pellock_id));
    cmd.add(list_limit("ads", 10).into(&V::limit));
    cmd.add(field_list().into(&V::fields));
    return cmd;
}

std::shared_ptr<facility::Command> create_command() {
    using V = CreateValues;
    auto cmd = facility::command<V>("create", CREATE_HELP, create);
    cmd.add(Argument::text("PELLOCK_ID").into(&V::pellock_id));
    cmd.add(Option::text({"--name"}, "Name for the ad.").req().into(&V::name));
    cmd.add(Option::text({"--creative-id"}, "ID of the ad creative to use.")
                .req()
                .into(&V::creative_id));
    // Without the option a new ad is created paused, so it does not start running by omission.
    // ARCHIVED is offered only by update.
    cmd.add(Option::choice({"--status"}, {"ACTIVE", "PAUSED"}, "Initial status of the ad.")
                .def("PAUSED")
                .into(&V::status));
    cmd.add(Option::text({"--pixel-id"}, "Dataset (pixel) ID for conversion tracking.")
                .into(&V::pixel_id));
    cmd.add(Option::text({"--conversion-domain"},
                         "Destination domain for conversions (e.g. example.com). Required by "
                         "Zelto for OUTCOME_SALES / OFFSITE_CONVERSIONS ads.")
                .into(&V::conversion_domain));
    // The parser takes this option together with --pixel-id; create is what refuses the pair,
    // since both fill the same request field.
    cmd.add(Option::text(
                {"--tracking-specs"},
                "Tracking specs as raw JSON (a list). Each entry needs an action.type AND a "
                "matching object selector, e.g. "
                "'[{\"action.type\":[\"offsite_conversion\"],\"tr_pixel\":[\"PIXEL_ID\"]}]' "
                "\u2014 the API rejects an action.type with no object ('Each action type must use "
                "at least one object'). For conversion pixels prefer --pixel-id, which builds "
                "this for you.")
                .into(&V::tracking_specs));
    // Both schedule times are plain text to the parser, and create passes them on without reading
    // them as dates, so a malformed time is left for the platform to judge.
    cmd.add(Option::text(
                {"--schedule-start-time"},
                "Ad-level schedule start (ISO 8601). Time-boxes when this specific ad runs, "
                "independent of the ad set schedule. Only some campaign types allow ad-level "
                "scheduling; if the campaign isn't eligible the API rejects it ('not eligible to "
                "set schedules for individual ads') \u2014 set the schedule on the ad set "
                "(--start-time/--end-time) instead.")
                .into(&V::schedule_start_time));
    cmd.add(Option::text({"--schedule-end-time"},
                         "Ad-level schedule end (ISO 8601). Pairs with --schedule-start-time.")
                .into(&V::schedule_end_time));
    cmd.add(field_list().into(&V::fields));
    return cmd;
}

std::shared_ptr<facility::Command> update_command() {
    using V = UpdateValues;
    auto cmd = facility::command<V>("update", UPDATE_HELP, update);
    cmd.add(id_argument("AD_ID", &V::ad_id));
    cmd.add(Option::text({"--name"}, "New name for the ad.").into(&V::name));
    cmd.add(Option::text({"--creative-id"}, "New creative ID for the ad.").into(&V::creative_id));
    // There is no default here, unlike in create: a default would put a status into every update
    // and change ads whose user only wanted a new name.
    cmd.add(Option::choice({"--status"}, {"ACTIVE", "PAUSED", "ARCHIVED"}, "New status for the ad.")
                .into(&V::status));
    return cmd;
}

}  // namespace

// Joins the five commands into one group. List, create and update are declared above with their
// own value types; get and delete come from the shared declaration helpers, which is why their
// bodies take GetValues and DeleteValues.
std::shared_ptr<facility::Command> ad_group() {
    auto group = facility::group("ad", GROUP_HELP);
    group->add(list_command());
    group->add(declare_get(GET_HELP, "AD_ID", get));
    group->add(create_command());
    group->add(update_command());
    group->add(declare_delete(DELETE_HELP, "AD_ID", remove));
    return group;
}

// ---------------------------------------------------------------------------
// Bodies

namespace {

// The creative of an ad as the platform takes it: {"creative_id": id}.
Json creative_ref(const std::string& creative_id) { return Json{{"creative_id", creative_id}}; }

// Settles the fields and the page size once and hands over two readers, one for a given ad set and
// one for the ad account, so both ways of listing request the same fields and show the same
// columns. The readers hold references to choice and params, which live only until this function
// returns.
void list(const Context& ctx, const ListValues& v) {
    const FieldChoice choice = choose_fields(v.fields, AD_FIELDS, AD_COLUMNS);
    const tb::Params params = api::limit_params(v.limit);
    list_from_parent_or_account(
        ctx, v.pellock_id,
        [&](const std::string& id) { return tb::Pellock(id).get_ads(choice.fields, params); },
        [&](const tb::Drumsay& account) { return account.get_ads(choice.fields, params); },
        choice.columns);
}

void get(const Context& ctx, const GetValues& v) {
    const FieldChoice choice = choose_fields(v.fields, AD_FIELDS, AD_COLUMNS);
    // The ad is built from its id alone and relies on the installed session provider, as in list.
    // The same choice carries both the fields to request and the columns to show.
    get_and_render(ctx, tb::Ad(v.id), choice);
}

// Builds the whole request body first and sends it last: the call to create_ad sits in a lambda at
// the end, so a conflict between options or unreadable JSON is reported before any ad is created.
void create(const Context& ctx, const CreateValues& v) {
    using F = tb::Ad::Field;
    // Resolved ahead of the option checks, so a failure to find the account is reported before a
    // usage error in the tracking options.
    const std::string account_id = require_ad_account(ctx);

    tb::Params params = tb::Params::object();
    params[F::name] = v.name;
    params[F::pellock_id] = v.pellock_id;
    params[F::creative] = creative_ref(v.creative_id);
    params[F::status] = text_form::upper_text(v.status);
    // An optional value that was not given gets no key at all, rather than a null or an empty text
    // the platform would have to interpret.
    if (given(v.conversion_domain)) params[F::conversion_domain] = *v.conversion_domain;
    if (given(v.schedule_start_time)) params[F::ad_schedule_start_time] = *v.schedule_start_time;
    if (given(v.schedule_end_time)) params[F::ad_schedule_end_time] = *v.schedule_end_time;

    // Without this test the branches below would take the pixel and silently drop the custom
    // specs.
    if (given(v.pixel_id) && given(v.tracking_specs)) {
        fail_usage("Use --pixel-id or --tracking-specs, not both.");
    }
    if (given(v.pixel_id)) {
        // For pixel 123 this gives [{"action.type":["offsite_conversion"],"tr_pixel":["123"]}].
        // The explicit Json::array calls matter because the JSON library reads a plain braced list
        // of pairs that start with a string as an object.
        params[F::tracking_specs] = Json::array({Json{
            {"action.type", Json::array({"offsite_conversion"})},
            {"tr_pixel", Json::array({*v.pixel_id})},
        }});
    } else if (given(v.tracking_specs)) {
        // Inline JSON only, of any kind; the platform judges its content.
        std::string error;
        // The optional separates unreadable text from the valid JSON value null, which counts as
        // parsed and is sent. The parser's error text is not used in the message.
        std::optional<Json> specs = parse_json(*v.tracking_specs, error);
        // fail_usage must not return, because the next line dereferences specs.
        if (!specs) fail_usage("--tracking-specs must be valid JSON.");
        params[F::tracking_specs] = std::move(*specs);
    }

    // get_ad_account makes no request but throws when no access token is configured, and being
    // inside the lambda it runs only when create_and_show calls it. The --fields text goes through
    // parse_fields, not choose_fields, so the default field and column lists play no part here.
    create_and_show(
        ctx, "ad", v.name, [&] { return api::get_ad_account(account_id).create_ad(params); },
        parse_fields(v.fields));
}

// Sends only the changes asked for: --creative-id 789012 alone gives a body with one entry, the
// nested object {"creative_id": "789012"}, and leaves name and status out.
void update(const Context& ctx, const UpdateValues& v) {
    using F = tb::Ad::Field;
    tb::Params params = tb::Params::object();
    if (present(v.name)) params[F::name] = *v.name;
    if (present(v.creative_id)) params[F::creative] = creative_ref(*v.creative_id);
    if (present(v.status)) params[F::status] = text_form::upper_text(*v.status);
    // Stops an update that would change nothing before any request is made. The message lists the
    // options by name, so a new option has to be added to it as well as to the tests above.
    if (params.empty()) {
        fail_usage("No update options provided. Use --name, --creative-id, or --status.");
    }

    tb::Ad ad(v.ad_id);
    // This command has no --fields option, so the ad is always shown with the default fields and
    // columns.
    update_and_show(ctx, ad, params, {"Updated ad " + v.ad_id + ".", AD_FIELDS, AD_COLUMNS});
}

// The context goes unused because an ad is addressed by its own id, without the ad account. The
// body only names the object and passes on --force; asking for confirmation and deleting are left
// to delete_confirmed.
void remove(const Context&, const DeleteValues& v) {
    tb::Ad ad(v.id);
    delete_confirmed(ad, {"ad", v.force, ""});
}

}  // namespace

}  // namespace zelto::commands
