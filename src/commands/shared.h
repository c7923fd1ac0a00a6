// Pieces the command modules share: option tests, the error lines, text
// helpers, and the steps that every list, get, create, update and delete goes
// through.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "context.h"
#include "facility/facility.h"
#include "output.h"
#include "trellan_business/exceptions.h"
#include "trellan_business/objects.h"

namespace zelto::commands {

using Strings = std::vector<std::string>;

extern const std::string NO_AD_ACCOUNT_ERROR;
extern const std::string NO_BUSINESS_ERROR;

// ---------------------------------------------------------------------------
// Option tests

// Value test: absent, empty text and the number 0 count as not given.
bool given(const std::optional<std::string>& value);
bool given(const std::optional<long long>& value);
// Presence test: only an option that was not given counts as absent (an
// empty text or a 0 is present).
template <class T>
bool present(const std::optional<T>& value) {
    return value.has_value();
}

// Whether a JSON value counts as something: not null, false, 0, nor an empty
// text, list or map.
bool truthy(const nlohmann::ordered_json& value);

// ---------------------------------------------------------------------------
// Text helpers

// A help text from its lines; "\b" alone on a line keeps the block after it
// from being re-wrapped by the help layout.
std::string help_text(std::initializer_list<const char*> lines);

// ---------------------------------------------------------------------------
// Options that recur across the groups, each bound with .into()

// -l/--limit: "Maximum number of <plural> to return.", `default_limit` shown;
// a long long field.
inline auto list_limit(const std::string& plural, long long default_limit) {
    return facility::Option::integer({"-l", "--limit"},
                                     "Maximum number of " + plural + " to return.")
        .def(default_limit);
}
// -f/--force: "Skip confirmation prompt."; a bool field.
inline auto force_flag() {
    return facility::Option::flag({"-f", "--force"}, "Skip confirmation prompt.");
}
// --fields, with the shared field-list help; a std::optional<std::string> field.
inline auto field_list() { return facility::Option::text({"--fields"}, FIELDS_HELP); }

// A required id argument, shown as `metavar` and bound to `field`. An empty
// id ends the run before the command's body runs, so before any request,
// with the SDK's own line for one and status 2.
template <class V>
facility::BoundArgument<V> id_argument(std::string metavar, std::string V::*field) {
    facility::BoundArgument<V> bound = facility::Argument::text(std::move(metavar)).into(field);
    bound.fill = [fill = std::move(bound.fill)](V& values,
                                                const std::vector<std::string>& delivered) {
        if (!delivered.empty() && delivered.front().empty()) throw trellan_business::EmptyIdError();
        fill(values, delivered);
    };
    return bound;
}

// ---------------------------------------------------------------------------
// The get and delete commands every group declares

// A get: the object's id and, where the group offers it, --fields.
struct GetValues {
    std::string id;
    std::optional<std::string> fields;
};
enum class FieldsOption { Offered, None };
// "get" with the argument `id_metavar` (e.g. "CAMPAIGN_ID") and, when
// offered, --fields; `body` receives the values.
std::shared_ptr<facility::Command> declare_get(const std::string& help,
                                               const std::string& id_metavar,
                                               void (*body)(const Context&, const GetValues&),
                                               FieldsOption fields = FieldsOption::Offered);

// A delete: the object's id and -f/--force.
struct DeleteValues {
    std::string id;
    bool force = false;
};
std::shared_ptr<facility::Command> declare_delete(const std::string& help,
                                                  const std::string& id_metavar,
                                                  void (*body)(const Context&,
                                                               const DeleteValues&));

// ---------------------------------------------------------------------------
// Ending the run

// Prints `message` through the error line and ends the run with status 2.
[[noreturn]] void fail_usage(const std::string& message);

// The two forms of the API error line. Short: "API error (<code>): <message>".
// WithUserMessage: the same, followed on a second line by the platform's
// "error_user_msg" when the refusal carries a non-empty one.
enum class ApiErrorLine { Short, WithUserMessage };

// The platform's "error_user_msg" of a refusal in its text form; empty when
// the refusal carries none (or one that does not count as something).
std::string user_message(const trellan_business::TrellanRequestError& error);

// The text of the API error line in `form` (without the "Error: " prefix).
std::string api_error_text(const trellan_business::TrellanRequestError& error,
                           ApiErrorLine form = ApiErrorLine::Short);

// Prints the API error line and ends the run with status 4.
[[noreturn]] void fail_api(const trellan_business::TrellanRequestError& error,
                           ApiErrorLine form = ApiErrorLine::Short);

// Runs `step`; a refused request inside it ends the run with the API error
// line in `form` and status 4. Returns what `step` returns.
template <class Step>
auto guarded(Step&& step, ApiErrorLine form = ApiErrorLine::Short) -> decltype(step()) {
    try {
        return std::forward<Step>(step)();
    } catch (const trellan_business::TrellanRequestError& error) {
        fail_api(error, form);
    }
}

// ---------------------------------------------------------------------------
// Context lookups

// Makes the run's session now (NoSessionError without a token), where a
// command must report a missing token before what it checks next.
void require_session();

// The ad account id of the context, or the missing-ad-account message and
// status 2 when it is absent or empty.
std::string require_ad_account(const Context& ctx);

// The business lookup: the context's business id, else the business that
// owns the context's ad account (one request), else nullopt. Catches
// nothing: a refused lookup reaches the run's own error line.
std::optional<std::string> _get_biz_id(const Context& ctx);

// The business lookup's id when it yields one that is not empty; else
// NO_BUSINESS_ERROR and status 2.
std::string require_business(const Context& ctx);

// ---------------------------------------------------------------------------
// Steps

// The fields a list or get requests and the columns it shows: the --fields
// list for both when one is given, else the module's own two lists.
struct FieldChoice {
    Strings fields;
    Strings columns;
};
FieldChoice choose_fields(const std::optional<std::string>& fields_option,
                          const Strings& default_fields, const Strings& default_columns);

// Opens the edge read with `open` and walks every page inside one guarded
// block (short error line); returns the records in order.
std::vector<Record> read_all(const std::function<trellan_business::Cursor()>& open);

// read_all, then render with `columns` in the context's output format.
void list_and_render(const Context& ctx, const std::function<trellan_business::Cursor()>& open,
                     const Strings& columns);

// A list read from a parent object (`from_parent(parent_id)`) when
// `parent_id` passes the value test, else from the context's ad account
// (`from_account(account)`; the missing-ad-account message and status 2 when
// there is none). The session comes first, so a missing token is reported
// before a missing ad account.
void list_from_parent_or_account(
    const Context& ctx, const std::optional<std::string>& parent_id,
    const std::function<trellan_business::Cursor(const std::string&)>& from_parent,
    const std::function<trellan_business::Cursor(const trellan_business::Drumsay&)>& from_account,
    const Strings& columns);

// Reads `object` with `choice.fields` (guarded, short error line) and renders
// it with `choice.columns`.
void get_and_render(const Context& ctx, trellan_business::Object object, const FieldChoice& choice);

// The id of the object a create returned, as text; nullopt when the answer
// holds none (or null).
std::optional<std::string> returned_id(const nlohmann::ordered_json& created);

// A create: `create` runs guarded with the extended error line; then
// "Created <kind> '<name>' (ID: <id>)" ("None" without an id). With
// `read_again` fields and an id, the new object is read again with them
// (short error line) and shown with them as the columns; otherwise the
// returned record is shown with its own fields as the columns.
void create_and_show(const Context& ctx, const std::string& kind, const std::string& name,
                     const std::function<trellan_business::Object()>& create,
                     const std::optional<Strings>& read_again = std::nullopt);

// An update: sends `params` as an update of `object` (guarded, in
// `error_line` form), prints `success`, reads the object again with `fields`
// and renders it with `columns`. When the re-read is refused nothing is
// reported: with `params_when_reread_fails` the sent parameters are rendered
// as the one record, otherwise nothing more is printed.
struct UpdateStep {
    std::string success;  // the whole success line
    Strings fields;
    Strings columns;
    ApiErrorLine error_line = ApiErrorLine::Short;
    bool params_when_reread_fails = false;
};
void update_and_show(const Context& ctx, trellan_business::Object& object,
                     const trellan_business::Params& params, const UpdateStep& step);

// The name a delete shows: the object's "name" when it has one, else its id.
std::string name_or_id(const trellan_business::Object& object);

// A delete: reads the object with `read_fields` (a refusal ends the run with
// status 4 before any question), names it with `namer`, asks "Delete <kind>
// '<name>' (<id>)?" + `question_tail` unless `force`, deletes it and prints
// "Deleted <kind> '<name>' (<id>).". Refusals end the run with status 4.
struct DeleteStep {
    std::string kind;
    bool force = false;
    std::string question_tail;  // e.g. " This will also delete its ads."
    Strings read_fields = {"name", "id"};
    std::function<std::string(const trellan_business::Object&)> namer = name_or_id;
};
void delete_confirmed(trellan_business::Object& object, const DeleteStep& step);

// ---------------------------------------------------------------------------
// Updates that send what was given (catalog-side objects, creatives)

// Sets `params[key]` to `value` when the option was given (presence test:
// empty text and 0 are sent).
template <class T>
void put_present(trellan_business::Params& params, const char* key, const std::optional<T>& value) {
    if (value) params[key] = *value;
}

// The update step whose success line quotes the id: "Updated <kind> '<id>'.",
// the error line with the user message, and the sent parameters shown as the
// one record when the re-read is refused.
UpdateStep quoted_update(const std::string& kind, const std::string& id, const Strings& fields,
                         const Strings& columns);

}  // namespace zelto::commands
