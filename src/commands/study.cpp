// The `study` group: `list` shows the ad studies (lift studies, split tests
// and other experiments) that affect the configured ad account.
#include "commands/study.h"

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/client.h"
#include "commands/shared.h"
#include "facility/facility.h"
#include "output.h"
#include "text_form.h"
#include "trellan_business/objects.h"

namespace zelto::commands {

namespace {

namespace tb = trellan_business;
using facility::Option;

// ---------------------------------------------------------------------------
// Constants

const Strings STUDY_DEFAULT_FIELDS = {"id", "name", "type", "start_time", "end_time"};

// Matched against upper-cased input, so an entry with a lower-case letter would never be accepted.
// The same list feeds the option's help and the error message.
const Strings STUDY_TYPES = {
    "BACKEND_AB_TESTING", "CONTINUOUS_LIFT_CONFIG", "GEO_LIFT", "LIFT",
    "SPLIT_TEST",         "SPLIT_TEST_V2",
};

// Checked by the choice option at parse time, unlike the two comma-separated filters, which
// study_list checks itself.
const Strings STUDY_STATUSES = {
    "ALL", "PLANNED", "ACTIVE", "PLANNED_AND_ACTIVE", "FINISHED", "CANCELED", "DRAFT", "ON",
};

const Strings OBJECTIVE_TYPES = {
    "SALES",   "NONSALES",  "MAE",   "TELCO",          "FTL",         "MAI",
    "PARTNER", "BRANDLIFT", "BRAND", "MPC_CONVERSION", "CONVERSIONS",
};

// Forms accepted on the command line only. Whichever one matches, _to_unix expects the single
// delivered form with a blank between date and time.
const Strings DATE_FORMATS = {"%Y-%m-%d", "%Y-%m-%dT%H:%M:%S", "%Y-%m-%d %H:%M:%S"};

// ---------------------------------------------------------------------------
// Declarations

const std::string GROUP_HELP = help_text({
    "Manage ad studies (experiments / lift studies).",
    "",
    "\b",
    "Examples:",
    "    zelto ads study list",
    "    zelto ads study list --study-types LIFT,SPLIT_TEST",
    "    zelto ads study list --max-creation-time 2025-01-15",
});

const std::string LIST_HELP = help_text({
    "List ad studies impacting the configured ad account.",
    "",
    "Time flags accept either a date",
    "(YYYY-MM-DD) or an ISO datetime, interpreted as UTC, and are sent as",
    "unix timestamps.",
    "",
    "Examples:",
    "    zelto ads study list",
    "    zelto ads study list --study-types LIFT,SPLIT_TEST",
    "    zelto ads study list --study-status ACTIVE --name-query \"Q3 lift\"",
    "    zelto ads study list --objective-types CONVERSIONS,BRANDLIFT",
    "    zelto ads study list --max-creation-time 2025-01-15",
    "    zelto ads study list --min-cooldown-start-time \"2025-01-15T12:00:00\"",
});

const std::string TIME_HELP_TAIL = " (UTC). Accepts YYYY-MM-DD or ISO datetime.";

// Filled by the options that declare_list binds through member pointers. An optional stays empty
// when its option is not given, which study_list takes as "do not send this filter".
struct ListValues {
    std::optional<std::string> fields_arg;
    // A plain number, not an optional, so its option must deliver a value on every run; fill()
    // throws when a plain number field gets none.
    long long limit;
    std::optional<std::string> study_types_arg;
    std::optional<std::string> study_status;
    std::optional<std::string> name_query;
    std::optional<std::string> objective_types_arg;
    // Date-times as the facility delivers them: "YYYY-MM-DD HH:MM:SS".
    std::optional<std::string> max_creation_time;
    std::optional<std::string> min_cooldown_start_time;
    std::optional<std::string> max_observation_end_time;
};

// Declared ahead because declare_list hands it to the command. The definition further down reopens
// the unnamed namespace, which is the same one throughout a source file.
void study_list(const Context& ctx, const ListValues& v);

std::shared_ptr<facility::Command> declare_list() {
    using V = ListValues;
    auto cmd = facility::command<V>("list", LIST_HELP, study_list);
    cmd.add(Option::text({"--fields"}, "Comma-separated list of fields to return. Default: " +
                                           text_form::join(STUDY_DEFAULT_FIELDS, ","))
                .into(&V::fields_arg));
    cmd.add(list_limit("studies", 25).into(&V::limit));
    // A text option, not a choice: one value may hold several names, so each name can only be
    // checked after the split in study_list.
    cmd.add(Option::text({"--study-types"}, "Comma-separated AdStudy types. Choices: " +
                                                text_form::join(STUDY_TYPES, ",") + ".")
                .into(&V::study_types_arg));
    cmd.add(Option::choice({"--study-status"}, STUDY_STATUSES, "AdStudy status filter.")
                .into(&V::study_status));
    cmd.add(
        Option::text({"--name-query"}, "Substring match on study name (study_name_query_string).")
            .into(&V::name_query));
    cmd.add(
        Option::text({"--objective-types"}, "Comma-separated AdStudy objective types. Choices: " +
                                                text_form::join(OBJECTIVE_TYPES, ",") + ".")
            .into(&V::objective_types_arg));
    cmd.add(Option::datetime({"--max-creation-time"}, DATE_FORMATS,
                             "Upper bound on study creation time" + TIME_HELP_TAIL)
                .into(&V::max_creation_time));
    cmd.add(Option::datetime({"--min-cooldown-start-time"}, DATE_FORMATS,
                             "Lower bound on cooldown start time" + TIME_HELP_TAIL)
                .into(&V::min_cooldown_start_time));
    cmd.add(Option::datetime({"--max-observation-end-time"}, DATE_FORMATS,
                             "Upper bound on observation end time" + TIME_HELP_TAIL)
                .into(&V::max_observation_end_time));
    return cmd;
}

}  // namespace

// Reads the help texts and lists above, which are set up during static initialization, so it must
// not be called from another file's static initializer.
std::shared_ptr<facility::Command> study_group() {
    auto group = facility::group("study", GROUP_HELP);
    group->add(declare_list());
    return group;
}

// ---------------------------------------------------------------------------
// Bodies

namespace {

// The fields to read, which are also the columns; may be empty (", ").
Strings _parse_fields(const std::optional<std::string>& fields_arg) {
    if (!given(fields_arg)) return STUDY_DEFAULT_FIELDS;
    // A given value with no names in it does not fall back to the defaults; the empty list is
    // passed on as it is.
    return parse_fields(fields_arg).value_or(Strings{});
}

// The non-empty trimmed pieces of a comma-separated value; nullopt for an
// absent or empty value.
std::optional<Strings> _split_csv(const std::optional<std::string>& value) {
    if (!given(value)) return std::nullopt;
    // A value of separators alone yields a present but empty list. study_list treats that like an
    // absent one, so no filter is sent.
    return parse_fields(value).value_or(Strings{});
}

// Ends the run with status 2 when a value, upper-cased, is not allowed.
void _validate_choices(const Strings& values, const Strings& allowed, const std::string& flag) {
    // Collects every bad value before failing, in the user's own spelling: "lift,foo,bar" for
    // --study-types reports "foo,bar", while "lift" passes as LIFT.
    Strings invalid;
    for (const auto& value : values) {
        const std::string upper = text_form::upper_text(value);
        bool known = false;
        for (const auto& choice : allowed) known = known || choice == upper;
        if (!known) invalid.push_back(value);
    }
    if (!invalid.empty()) {
        fail_usage("Invalid " + flag + " value(s): " + text_form::join(invalid, ",") +
                   ". Valid: " + text_form::join(allowed, ",") + ".");
    }
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar
// (negative before it). Eras of 400 years keep the arithmetic exact.
long long days_from_civil(long long year, unsigned month, unsigned day) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end of a year.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted by 399 first to round down:
    // year -1 gives era -1 and year_of_era 399, never a negative remainder.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long year_of_era = year - era * 400;
    const unsigned shifted_month = month > 2 ? month - 3 : month + 9;
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 0, 31, 61, 92 and
    // so on, up to 337 for February. The day must be at least 1, since the subtraction is
    // unsigned.
    const long long day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
    const long long day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // An era has 146097 days, and 719468 days separate 0000-03-01 from 1970-01-01. For 2025-01-15:
    // year 2024, era 5, year_of_era 24, day_of_year 320, day_of_era 9086, so 730485 + 9086 -
    // 719468 = 20103.
    return era * 146097 + day_of_era - 719468;
}

// Reads the unsigned number at `pos` up to `stop` (or the end); false when
// there is none.
bool read_number(const std::string& text, std::size_t& pos, char stop, long long& out) {
    std::size_t end = stop ? text.find(stop, pos) : text.size();
    // A missing separator makes the piece run to the end of the text. The next read then finds an
    // empty piece and fails, so a truncated date-time is still refused.
    if (end == std::string::npos) end = text.size();
    const char* first = text.data() + pos;
    const char* last = text.data() + end;
    auto [ptr, ec] = std::from_chars(first, last, out);
    // The whole piece must be consumed, so "15x" fails instead of reading as 15. Leading zeros are
    // fine: "01" reads as 1. On failure `pos` stays where it was.
    if (ec != std::errc() || ptr != last || first == last) return false;
    // Steps over the separator so the next call starts on the following number; at the end of the
    // text there is nothing to step over.
    pos = end + (end < text.size() ? 1 : 0);
    return true;
}

// Seconds since 1970-01-01 00:00:00 UTC of a date-time the facility
// delivered ("YYYY-MM-DD HH:MM:SS", checked to exist), taken as UTC whatever
// the machine's time zone.
std::optional<long long> _to_unix(const std::optional<std::string>& dt) {
    if (!dt) return std::nullopt;
    long long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::size_t pos = 0;
    // The order matters: each call moves `pos` past its own separator, and || evaluates from left
    // to right, stopping at the first piece that does not read.
    if (!read_number(*dt, pos, '-', year) || !read_number(*dt, pos, '-', month) ||
        !read_number(*dt, pos, ' ', day) || !read_number(*dt, pos, ':', hour) ||
        !read_number(*dt, pos, ':', minute) || !read_number(*dt, pos, 0, second)) {
        // The facility has already checked the user's input, so a mismatch here means the two
        // sides disagree on the form, which is a programming error and not a usage error.
        throw std::logic_error("unexpected date-time form: " + *dt);
    }
    const long long days =
        days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Every day counts 86400 seconds, as unix time does. 2025-01-15 12:00:00 gives 20103 * 86400 +
    // 43200 = 1736942400.
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

// Checks both lists and builds the parameters before the request is made, so a bad name ends the
// run without listing any studies.
void study_list(const Context& ctx, const ListValues& v) {
    const std::string account_id = require_ad_account(ctx);

    const Strings fields = _parse_fields(v.fields_arg);

    Strings study_types = _split_csv(v.study_types_arg).value_or(Strings{});
    if (!study_types.empty()) {
        _validate_choices(study_types, STUDY_TYPES, "--study-types");
        // Upper-cased only after the check, so that an error message can still quote what the user
        // typed while the request carries the listed spelling.
        for (auto& type : study_types) type = text_form::upper_text(type);
    }
    Strings objective_types = _split_csv(v.objective_types_arg).value_or(Strings{});
    if (!objective_types.empty()) {
        _validate_choices(objective_types, OBJECTIVE_TYPES, "--objective-types");
        for (auto& type : objective_types) type = text_form::upper_text(type);
    }

    tb::Params params = api::limit_params(v.limit);
    // An empty list is left out of the request instead of being sent as a filter with no values.
    if (!study_types.empty()) params["study_types"] = study_types;
    if (present(v.study_status)) params["study_status"] = *v.study_status;
    if (given(v.name_query)) params["study_name_query_string"] = *v.name_query;
    if (!objective_types.empty()) params["objective_types"] = objective_types;
    // Tests whether a time was given, not whether it is nonzero: 1970-01-01 converts to 0 and is
    // still sent.
    if (auto seconds = _to_unix(v.max_creation_time)) params["max_creation_time"] = *seconds;
    if (auto seconds = _to_unix(v.min_cooldown_start_time)) {
        params["min_cooldown_start_time"] = *seconds;
    }
    if (auto seconds = _to_unix(v.max_observation_end_time)) {
        params["max_observation_end_time"] = *seconds;
    }

    // The lambda refers to this function's locals, so it must run before study_list returns.
    // `fields` is passed twice to keep the columns the same as the fields requested.
    list_and_render(
        ctx,
        [&] { return api::get_ad_account(account_id).get_impacting_ad_studies(fields, params); },
        fields);
}

}  // namespace

}  // namespace zelto::commands
