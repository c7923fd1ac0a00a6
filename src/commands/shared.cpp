/*
 * Carries out the steps that command bodies call, from testing option values to sending requests
 * and showing the outcome. Callers hand over list reads and creates as functions, so that they run
 * inside guarded, which turns a refused request into an error line and Exit{4}; wrong usage ends
 * in Exit{2}. Results travel as JSON records to render, together with the output format of the
 * context and, where given, the columns. Creates, updates and deletes print their success line
 * only after the request went through, and a re-read of the object follows that line.
 */
#include "commands/shared.h"

#include "api/client.h"
#include "output.h"
#include "text_form.h"

namespace zelto::commands {

using Json = nlohmann::ordered_json;
namespace tb = trellan_business;
using tb::TrellanRequestError;

const std::string NO_AD_ACCOUNT_ERROR =
    "No ad account configured.\n"
    "Use --ad-account-id or set the AD_ACCOUNT_ID environment variable.";

const std::string NO_BUSINESS_ERROR =
    "No business ID available.\n"
    "Use --business-id, set BUSINESS_ID, or configure an ad account\n"
    "with --ad-account-id / AD_ACCOUNT_ID so the business can be resolved.";

// The optional is tested before its content, since reading through an empty one is undefined. Both
// nullopt and "" give false.
bool given(const std::optional<std::string>& value) { return value && !value->empty(); }
bool given(const std::optional<long long>& value) { return value && *value != 0; }

// nlohmann stores parsed non-negative integers as unsigned and negative ones as signed, so each
// kind has its own case and is read in its own type. The number 0 and an empty list give false,
// while the text "0" is not empty and gives true.
bool truthy(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return false;
        case Json::value_t::boolean: return value.get<bool>();
        case Json::value_t::number_integer: return value.get<long long>() != 0;
        case Json::value_t::number_unsigned: return value.get<unsigned long long>() != 0;
        case Json::value_t::number_float: return value.get<double>() != 0.0;
        case Json::value_t::string: return !value.get_ref<const std::string&>().empty();
        case Json::value_t::array:
        case Json::value_t::object: return !value.empty();
        default: return true;
    }
}

std::string help_text(std::initializer_list<const char*> lines) {
    std::string text;
    bool first = true;
    for (const char* line : lines) {
        // The line break goes before each line except the first, so the text has no trailing one:
        // the lines "a", "" and "b" give "a\n\nb".
        if (!first) text += '\n';
        text += line;
        first = false;
    }
    return text;
}

std::shared_ptr<facility::Command> declare_get(const std::string& help,
                                               const std::string& id_metavar,
                                               void (*body)(const Context&, const GetValues&),
                                               FieldsOption fields) {
    auto cmd = facility::command<GetValues>("get", help, body);
    cmd.add(id_argument(id_metavar, &GetValues::id));
    if (fields == FieldsOption::Offered) cmd.add(field_list().into(&GetValues::fields));
    return cmd;
}

std::shared_ptr<facility::Command> declare_delete(const std::string& help,
                                                  const std::string& id_metavar,
                                                  void (*body)(const Context&,
                                                               const DeleteValues&)) {
    auto cmd = facility::command<DeleteValues>("delete", help, body);
    cmd.add(id_argument(id_metavar, &DeleteValues::id));
    cmd.add(force_flag().into(&DeleteValues::force));
    return cmd;
}

void fail_usage(const std::string& message) {
    echo_error(message);
    // Control never returns to the caller, and callers build on that: require_ad_account and
    // require_business dereference their optional right after this call.
    throw Exit{2};
}

std::string user_message(const TrellanRequestError& error) {
    // Each level is checked before it is entered, since a refusal may come without a body, with
    // one that is not an object, or without an "error" object. A body of
    // {"error":{"error_user_msg":"Bad price"}} gives "Bad price"; a null or empty message gives
    // "".
    if (!error.body() || !error.body()->is_object()) return "";
    const auto& body = *error.body();
    auto it = body.find("error");
    if (it == body.end() || !it->is_object()) return "";
    auto msg = it->find("error_user_msg");
    if (msg == it->end() || !truthy(*msg)) return "";
    return text_form::cell_text(*msg);
}

std::string api_error_text(const TrellanRequestError& error, ApiErrorLine form) {
    std::string line =
        "API error (" + error.api_error_code_text() + "): " + error.api_error_message();
    if (form == ApiErrorLine::WithUserMessage) {
        const std::string message = user_message(error);
        if (!message.empty()) line += "\n" + message;
    }
    return line;
}

void fail_api(const TrellanRequestError& error, ApiErrorLine form) {
    echo_error(api_error_text(error, form));
    throw Exit{4};
}

void require_session() { api::get_api(); }

std::string require_ad_account(const Context& ctx) {
    if (!given(ctx.ad_account_id)) fail_usage(NO_AD_ACCOUNT_ERROR);
    return *ctx.ad_account_id;
}

std::optional<std::string> _get_biz_id(const Context& ctx) {
    return api::resolve_business_id(ctx.business_id, ctx.ad_account_id);
}

std::string require_business(const Context& ctx) {
    const std::optional<std::string> business_id = _get_biz_id(ctx);
    if (!given(business_id)) fail_usage(NO_BUSINESS_ERROR);
    return *business_id;
}

FieldChoice choose_fields(const std::optional<std::string>& fields_option,
                          const Strings& default_fields, const Strings& default_columns) {
    // A list given by the user serves in both roles, so what is requested is also what is shown.
    if (auto chosen = parse_fields(fields_option)) return {*chosen, *chosen};
    return {default_fields, default_columns};
}

std::vector<Record> read_all(const std::function<tb::Cursor()>& open) {
    // Opening the cursor and walking it share one guard, so a refusal on a later page ends the run
    // like one on the first. Nothing is rendered until the records are complete.
    return guarded([&] { return open().records(); });
}

void list_and_render(const Context& ctx, const std::function<tb::Cursor()>& open,
                     const Strings& columns) {
    const std::vector<Record> records = read_all(open);
    render(records, ctx.output, columns);
}

void list_from_parent_or_account(const Context& ctx, const std::optional<std::string>& parent_id,
                                 const std::function<tb::Cursor(const std::string&)>& from_parent,
                                 const std::function<tb::Cursor(const tb::Drumsay&)>& from_account,
                                 const Strings& columns) {
    // Before the ad account is looked at: a missing token is reported first.
    require_session();
    if (given(parent_id)) {
        list_and_render(
            ctx, [&] { return from_parent(*parent_id); }, columns);
        return;
    }
    const std::string account_id = require_ad_account(ctx);
    // The account is looked up inside the lambda, so a request refused during that lookup also
    // falls under the guard of read_all.
    list_and_render(
        ctx, [&] { return from_account(api::get_ad_account(account_id)); }, columns);
}

void get_and_render(const Context& ctx, tb::Object object, const FieldChoice& choice) {
    guarded([&] { object.api_get(choice.fields); });
    render({object.export_all_data()}, ctx.output, choice.columns);
}

// A numeric id is turned into text, so {"id":789} gives "789". An empty text id is returned as it
// is and not as nullopt.
std::optional<std::string> returned_id(const Json& created) {
    if (!created.is_object()) return std::nullopt;
    auto it = created.find("id");
    if (it == created.end() || it->is_null()) return std::nullopt;
    return text_form::cell_text(*it);
}

void create_and_show(const Context& ctx, const std::string& kind, const std::string& name,
                     const std::function<tb::Object()>& create,
                     const std::optional<Strings>& read_again) {
    Record created =
        guarded([&] { return create().export_all_data(); }, ApiErrorLine::WithUserMessage);

    // Without an id (missing or null) there is no object to read again.
    const std::optional<std::string> id = returned_id(created);
    echo_success("Created " + kind + " '" + name + "' (ID: " + id.value_or("None") + ")");

    // given also rules out an id of "", which returned_id lets through; the record that the create
    // returned is then rendered instead of a re-read.
    if (read_again && given(id)) {
        tb::Object object(*id);
        guarded([&] { object.api_get(*read_again); });
        render({object.export_all_data()}, ctx.output, *read_again);
        return;
    }
    render({created}, ctx.output);
}

void update_and_show(const Context& ctx, tb::Object& object, const tb::Params& params,
                     const UpdateStep& step) {
    // A refused update does not come back from guarded, so the success line below is printed only
    // for an update that went through.
    guarded([&] { object.api_update(params); }, step.error_line);
    echo_success(step.success);

    Record record;
    // Not wrapped in guarded, which would end the run with status 4 after success was already
    // announced. Exceptions of other types still leave the function.
    try {
        record = object.api_get(step.fields).export_all_data();
    } catch (const TrellanRequestError&) {
        // The update went through; a failed re-read is not reported.
        if (step.params_when_reread_fails) render({params}, ctx.output, step.columns);
        return;
    }
    render({record}, ctx.output, step.columns);
}

std::string name_or_id(const tb::Object& object) {
    return object.has("name") ? text_form::cell_text(object.get("name")) : object.get_id();
}

void delete_confirmed(tb::Object& object, const DeleteStep& step) {
    // The read comes before the namer, which works on the fields it brings in. The name is kept as
    // a copy so that the success line can still show it once the object is deleted.
    const std::string name = guarded([&] {
        object.api_get(step.read_fields);
        return step.namer(object);
    });
    // The name comes from the platform: on a terminal the question and the
    // success line show it on one line, its controls as escapes.
    const std::string named = step.kind + " '" + name + "' (" + object.get_id() + ")";
    if (!step.force) confirm("Delete " + named + "?" + step.question_tail);
    guarded([&] { object.api_delete(); });
    echo_success("Deleted " + named + ".", text_form::Kept::Nothing);
}

// ---------------------------------------------------------------------------
// Updates that send what was given

UpdateStep quoted_update(const std::string& kind, const std::string& id, const Strings& fields,
                         const Strings& columns) {
    // The values follow the member order of UpdateStep. Fields and columns have the same type, so
    // reordering those two members there would swap them here without a compile error.
    return {"Updated " + kind + " '" + id + "'.", fields, columns, ApiErrorLine::WithUserMessage,
            /*params_when_reread_fails=*/true};
}

}  // namespace zelto::commands
