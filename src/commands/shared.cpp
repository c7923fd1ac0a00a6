#include "commands/shared.h"

#include "output.h"
#include "text_form.h"

namespace zelto::commands {

const std::string NO_AD_ACCOUNT_ERROR =
    "No ad account configured.\n"
    "Use --ad-account-id or set the AD_ACCOUNT_ID environment variable.";

namespace {

// A user message that says nothing: absent, empty, false or zero.
bool is_blank(const nlohmann::ordered_json& value) {
    if (value.is_null()) return true;
    if (value.is_string()) return value.get_ref<const std::string&>().empty();
    if (value.is_array() || value.is_object()) return value.empty();
    if (value.is_boolean()) return !value.get<bool>();
    if (value.is_number()) return value.get<double>() == 0.0;
    return false;
}

}  // namespace

void fail_api(const trellan_business::TrellanRequestError& error, bool with_user_message) {
    std::string line = "API error (" + std::to_string(error.api_error_code()) +
                       "): " + error.api_error_message();
    if (with_user_message && error.body() && error.body()->is_object()) {
        const auto& body = *error.body();
        auto it = body.find("error");
        if (it != body.end() && it->is_object()) {
            auto msg = it->find("error_user_msg");
            if (msg != it->end() && !is_blank(*msg)) {
                line += "\n" + (msg->is_string() ? msg->get<std::string>()
                                                 : text_form::cell_text(*msg));
            }
        }
    }
    echo_error(line);
    throw Exit{4};
}

std::string require_ad_account(const Context& ctx) {
    if (!ctx.ad_account_id || ctx.ad_account_id->empty()) {
        echo_error(NO_AD_ACCOUNT_ERROR);
        throw Exit{2};
    }
    return *ctx.ad_account_id;
}

}  // namespace zelto::commands
