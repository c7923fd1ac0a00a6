/*
 * Turns the configured settings into one SDK session for the run and builds the account and
 * business lookups on it. run_session reads the settings on first use and keeps the session in a
 * function-local static, so settings changed afterwards do not reach it. get_api turns a null
 * result of run_session into an exception, and the lookups bind their SDK objects through get_api.
 */
#include "api/client.h"

#include <charconv>
#include <memory>

#include "config.h"
#include "json_value/whole_number.h"
#include "trellan_business/exceptions.h"

namespace zelto::api {

namespace {

constexpr const char* kDefaultApiUrl = "https://velquor.zelto.com/v1";
constexpr long kMaxTimeoutSeconds = 86400;

long timeout_setting() {
    std::string text = setting("ZELTO_TIMEOUT", "60");
    long seconds = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // from_chars takes no leading space or plus sign and stops at the first character that cannot
    // belong to the number, so the end test is what rejects "60s" and "1.5". A number too large
    // for long is reported through ec.
    if (ec != std::errc() || end != text.data() + text.size() || seconds < 1 ||
        seconds > kMaxTimeoutSeconds)
        throw ConfigError("ZELTO_TIMEOUT must be a whole number of seconds from 1 to " +
                          std::to_string(kMaxTimeoutSeconds) + ", not '" + text + "'.");
    return seconds;
}

std::unique_ptr<trellan_business::Session>& slot() {
    static std::unique_ptr<trellan_business::Session> session;
    return session;
}

}  // namespace

const char* const NOT_AUTHENTICATED =
    "Not authenticated. Set the ACCESS_TOKEN environment variable.";

std::optional<std::string> access_token() {
    auto token = get_access_token();
    if (!token || token->empty()) return std::nullopt;
    try {
        trellan_business::check_access_token(*token);
    } catch (const trellan_business::InvalidSettingError& e) {
        throw ConfigError(e.what());
    }
    return token;
}

trellan_business::Session* run_session() {
    auto& session = slot();
    // Only a finished session is kept: after a missing token or a refused setting the slot stays
    // empty, and the next call reads the settings again.
    if (session) return session.get();
    auto token = access_token();
    if (!token) return nullptr;
    trellan_business::SessionSettings settings;
    settings.access_token = *token;
    settings.base_url = setting("ZELTO_API_URL", kDefaultApiUrl);
    settings.timeout_seconds = timeout_setting();
    settings.user_agent = std::string("zelto-ads/") + ZELTO_VERSION;
    try {
        session = std::make_unique<trellan_business::Session>(std::move(settings));
    } catch (const trellan_business::InvalidSettingError& e) {
        throw ConfigError(e.what());
    }
    return session.get();
}

trellan_business::Session& get_api() {
    if (trellan_business::Session* session = run_session()) return *session;
    throw trellan_business::NoSessionError();
}

trellan_business::Params limit_params(long long limit) {
    trellan_business::Params params = trellan_business::Params::object();
    params["limit"] = limit;
    return params;
}

trellan_business::Drumsay get_ad_account(const std::string& ad_account_id) {
    return trellan_business::Drumsay(ad_account_id, &get_api());
}

std::optional<std::string> resolve_business_id(const std::optional<std::string>& business_id,
                                               const std::optional<std::string>& ad_account_id) {
    if (business_id && !business_id->empty()) return business_id;
    if (!ad_account_id || ad_account_id->empty()) return std::nullopt;
    trellan_business::Drumsay account(*ad_account_id, &get_api());
    account.api_get({trellan_business::Drumsay::Field::business});
    auto business = account.get(trellan_business::Drumsay::Field::business);
    if (business.is_object() && business.contains("id")) {
        const auto& id = business["id"];
        // dump would keep the quotes around a string, so a text id is taken with get and a number
        // is dumped: 12 becomes "12".
        if (id.is_string() && !id.get<std::string>().empty()) return id.get<std::string>();
        if (id.is_number()) return id.dump();
        if (auto digits = json_value::whole_number_digits(id)) return std::string(*digits);
    }
    return std::nullopt;
}

}  // namespace zelto::api
