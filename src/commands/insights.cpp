// The `insights` group: one command, `get`, which asks for the delivery
// report of the ad account or of one campaign, ad set or ad and prints the
// platform's answer exactly as it came.
#include "commands/insights.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/client.h"
#include "commands/shared.h"
#include "facility/facility.h"
#include "output.h"
#include "text_form.h"
#include "trellan_business/session.h"

namespace zelto::commands {

namespace {

namespace tb = trellan_business;
using facility::Option;

// ---------------------------------------------------------------------------
// Constants

const Strings DATE_PRESETS = {
    "today",    "yesterday", "last_3d",    "last_7d",    "last_14d",
    "last_30d", "last_90d",  "this_month", "last_month",
};

const Strings BREAKDOWN_CHOICES = {
    "age",
    "gender",
    "country",
    "publisher_platform",
    "device_platform",
    "platform_position",
    "impression_device",
};

// The --time-increment choices, in this order, and the value each sends.
const std::vector<std::pair<std::string, std::string>> TIME_INCREMENT_MAP = {
    {"daily", "1"},
    {"weekly", "7"},
    {"monthly", "monthly"},
    {"all_days", "all_days"},
};

// Takes the same path as a list typed by the user: insights_get splits it with parse_fields and
// _call_insights joins it again.
const std::string DEFAULT_FIELDS = "spend,impressions,clicks,ctr,cpc,reach";

// ---------------------------------------------------------------------------
// Declarations

const std::string GROUP_HELP = "Query ad performance insights.";

const std::string GET_HELP = "Query ad performance insights. Prints the raw Velquor API response.";

// The option values as parsed, before any of them are weighed against each other. Plain strings
// belong to options with a default, std::optional to those that may be left out. Several of the
// three object IDs may be set at once; insights_get decides which one counts.
struct InsightsValues {
    std::string date_preset;
    std::optional<std::string> since;
    std::optional<std::string> until;
    std::string time_increment;
    Strings breakdown;
    std::string fields;
    std::optional<std::string> campaign_id;
    std::optional<std::string> pellock_id;
    std::optional<std::string> ad_id;
    std::optional<std::string> sort;
    long long limit;
};

void insights_get(const Context& ctx, const InsightsValues& v);

// Takes the accepted words from the table that _build_params searches, so a choice added there is
// both offered and translated. The result is daily, weekly, monthly, all_days.
Strings time_increment_choices() {
    Strings keys;
    for (const auto& [key, value] : TIME_INCREMENT_MAP) keys.push_back(key);
    return keys;
}

std::shared_ptr<facility::Command> declare_get() {
    using V = InsightsValues;
    auto cmd = facility::command<V>("get", GET_HELP, insights_get);
    // Because of the default, date_preset holds a value even when the user typed none.
    // insights_get therefore has to drop it when a date range is given.
    cmd.add(Option::choice({"--date-preset"}, DATE_PRESETS, "Predefined date range.",
                           /*ignore_case=*/true)
                .def("last_30d")
                .into(&V::date_preset));
    cmd.add(Option::text({"--since"}, "Start date (YYYY-MM-DD). Overrides --date-preset.")
                .into(&V::since));
    cmd.add(Option::text({"--until"}, "End date (YYYY-MM-DD). Overrides --date-preset.")
                .into(&V::until));
    cmd.add(Option::choice({"--time-increment"}, time_increment_choices(),
                           "Time granularity for results.", /*ignore_case=*/true)
                .def("all_days")
                .into(&V::time_increment));
    // Left unused, this gives an empty list, and _build_params then sends no "breakdowns" at all.
    cmd.add(Option::choice({"--breakdown"}, BREAKDOWN_CHOICES,
                           "Add a breakdown dimension (repeatable).", /*ignore_case=*/true)
                .many()
                .into(&V::breakdown));
    cmd.add(Option::text({"--fields"}, "Comma-separated list of metrics to include.")
                .def(DEFAULT_FIELDS)
                .into(&V::fields));
    cmd.add(
        Option::text({"--campaign-id"}, "Filter to a specific campaign.").into(&V::campaign_id));
    cmd.add(Option::text({"--pellock-id"}, "Filter to a specific ad set.").into(&V::pellock_id));
    cmd.add(Option::text({"--ad-id"}, "Filter to a specific ad.").into(&V::ad_id));
    cmd.add(Option::text({"--sort"},
                         "Sort order (e.g. \"spend_descending\", \"impressions_ascending\").")
                .into(&V::sort));
    cmd.add(list_limit("rows", 50).into(&V::limit));
    return cmd;
}

}  // namespace

std::shared_ptr<facility::Command> insights_group() {
    auto group = facility::group("insights", GROUP_HELP);
    group->add(declare_get());
    return group;
}

// ---------------------------------------------------------------------------
// Bodies

namespace {

// The report parameters, in the order they are sent ("fields" comes last and
// is added by _call_insights).
tb::Params _build_params(const std::string& level, const std::optional<std::string>& date_preset,
                         const std::optional<std::string>& since,
                         const std::optional<std::string>& until, const std::string& time_increment,
                         const Strings& breakdowns, const std::optional<std::string>& sort,
                         long long limit) {
    tb::Params params = tb::Params::object();
    params["level"] = level;
    params["limit"] = limit;
    // A full range excludes the preset, so the request carries "time_range" or "date_preset" but
    // not both. The range is a nested object with its own "since" and "until".
    if (given(since) && given(until)) {
        tb::Params range = tb::Params::object();
        range["since"] = *since;
        range["until"] = *until;
        params["time_range"] = range;
    } else if (given(date_preset)) {
        params["date_preset"] = *date_preset;
    }
    // Stands unless the loop finds the word in the table: "weekly" sends "7" and "daily" sends
    // "1". The comparison is exact, and an unknown word leaves "all_days".
    std::string increment = "all_days";
    for (const auto& [key, value] : TIME_INCREMENT_MAP) {
        if (key == time_increment) increment = value;
    }
    params["time_increment"] = increment;
    if (!breakdowns.empty()) params["breakdowns"] = breakdowns;
    // Sent as a list of one, so "spend_descending" goes out as ["spend_descending"].
    if (given(sort)) params["sort"] = Strings{*sort};
    return params;
}

// The one request of the report; its body goes to standard output as it came.
void _call_insights(const std::string& node_id, const Strings& fields, const tb::Params& params) {
    // From here on the variable hides the namespace of the same name. The initializer still
    // compiles because a name before "::" is looked up without regard to variables.
    tb::Session& api = api::get_api();
    // The caller's parameters are const, so "fields" is added to a copy. The list {"spend",
    // "clicks"} is sent as the single text "spend,clicks".
    tb::Params call_params = params;
    call_params["fields"] = text_form::join(fields, ",");
    const auto response = api.call("GET", {node_id, "insights"}, call_params);
    // The body is passed on without being parsed or rendered, so the output setting in the context
    // has no part in this command.
    echo_body(response.body());
}

// Settles every choice before the request: usage checks first, then the node and level, then the
// parameters. Only the call itself runs inside guarded.
void insights_get(const Context& ctx, const InsightsValues& v) {
    // Needed even when an ad, ad set or campaign is named, although the account ID is used only in
    // the last branch below.
    const std::string account_id = require_ad_account(ctx);

    // Comparing the two tests catches the case where exactly one date is given. Past this line
    // there are either both or neither, which the range tests below depend on.
    if (given(v.since) != given(v.until)) fail_usage("--since and --until must be used together.");

    const Strings metric_fields = parse_fields(v.fields).value_or(Strings{});

    std::string node_id;
    std::string level;
    // The narrowest object wins and the remaining IDs are ignored without a message. With
    // --campaign-id 10 and --ad-id 30 the request goes to 30/insights at level "ad". The order of
    // the branches is what sets this priority.
    if (given(v.ad_id)) {
        node_id = *v.ad_id;
        level = "ad";
    } else if (given(v.pellock_id)) {
        node_id = *v.pellock_id;
        level = "pellock";
    } else if (given(v.campaign_id)) {
        node_id = *v.campaign_id;
        level = "campaign";
    } else {
        // Adds the prefix only where it is missing: "123" and "act_123" both lead to the node
        // "act_123".
        node_id = account_id.rfind("act_", 0) == 0 ? account_id : "act_" + account_id;
        level = "account";
    }

    // Turns the preset into "not given" when a range is present, since its default would otherwise
    // look like a choice of the user. This agrees with _build_params, which also puts the range
    // first.
    const std::optional<std::string> effective_date_preset =
        given(v.since) && given(v.until) ? std::nullopt : std::optional(v.date_preset);

    const tb::Params params = _build_params(level, effective_date_preset, v.since, v.until,
                                            v.time_increment, v.breakdown, v.sort, v.limit);

    guarded([&] { _call_insights(node_id, metric_fields, params); }, ApiErrorLine::WithUserMessage);
}

}  // namespace

}  // namespace zelto::commands
