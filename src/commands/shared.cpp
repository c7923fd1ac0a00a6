#include "commands/shared.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "output.h"
#include "text_form.h"

namespace zelto::commands {

using Json = nlohmann::ordered_json;
using trellan_business::TrellanRequestError;

const std::string NO_AD_ACCOUNT_ERROR =
    "No ad account configured.\n"
    "Use --ad-account-id or set the AD_ACCOUNT_ID environment variable.";

bool given(const std::optional<std::string>& value) { return value && !value->empty(); }
bool given(const std::optional<long long>& value) { return value && *value != 0; }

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

void fail_usage(const std::string& message) {
    echo_error(message);
    throw Exit{2};
}

void fail_api(const TrellanRequestError& error, bool with_user_message) {
    std::string line = "API error (" + std::to_string(error.api_error_code()) +
                       "): " + error.api_error_message();
    if (with_user_message && error.body() && error.body()->is_object()) {
        const auto& body = *error.body();
        auto it = body.find("error");
        if (it != body.end() && it->is_object()) {
            auto msg = it->find("error_user_msg");
            if (msg != it->end() && truthy(*msg)) line += "\n" + text_form::cell_text(*msg);
        }
    }
    echo_error(line);
    throw Exit{4};
}

std::string require_ad_account(const Context& ctx) {
    if (!given(ctx.ad_account_id)) fail_usage(NO_AD_ACCOUNT_ERROR);
    return *ctx.ad_account_id;
}

namespace {
bool is_space(UChar32 c) { return u_isUWhiteSpace(c) || (c >= 0x1c && c <= 0x1f); }
}  // namespace

std::string trim_space(const std::string& text) {
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
    int32_t begin = 0;
    int32_t end = s.length();
    while (begin < end && is_space(s.char32At(begin))) begin = s.moveIndex32(begin, 1);
    while (end > begin) {
        int32_t prev = s.moveIndex32(end, -1);
        if (!is_space(s.char32At(prev))) break;
        end = prev;
    }
    std::string out;
    s.tempSubStringBetween(begin, end).toUTF8String(out);
    return out;
}

std::string lower(const std::string& text) {
    std::string out;
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

std::optional<std::string> returned_id(const Json& created) {
    if (!created.is_object()) return std::nullopt;
    auto it = created.find("id");
    if (it == created.end() || it->is_null()) return std::nullopt;
    return text_form::cell_text(*it);
}

void update_and_show(trellan_business::Object& object, const trellan_business::Params& params,
                     const std::string& success, const std::vector<std::string>& fields,
                     const std::vector<std::string>& columns, const std::string& output_format) {
    try {
        object.api_update(params);
    } catch (const TrellanRequestError& e) {
        fail_api(e);
    }
    echo_success(success);

    Record record;
    try {
        record = object.api_get(fields).export_all_data();
    } catch (const TrellanRequestError&) {
        return;  // the update went through; a failed re-read is not reported
    }
    render({record}, output_format, columns);
}

void delete_confirmed(trellan_business::Object& object, const std::string& kind, bool force,
                      const std::string& question_tail) {
    std::string name;
    try {
        object.api_get({"name", "id"});
        name = object.has("name") ? text_form::cell_text(object.get("name")) : object.get_id();
    } catch (const TrellanRequestError& e) {
        fail_api(e);
    }
    const std::string named = kind + " '" + name + "' (" + object.get_id() + ")";
    if (!force) facility::confirm("Delete " + named + "?" + question_tail);
    try {
        object.api_delete();
    } catch (const TrellanRequestError& e) {
        fail_api(e);
    }
    echo_success("Deleted " + named + ".");
}

}  // namespace zelto::commands
