// The API client component: the one session of a run and the ad-account and
// business lookups the commands share.
#pragma once

#include <optional>
#include <string>

#include "trellan_business/objects.h"

namespace zelto::api {

// What a run without an access token says (status 3).
extern const char* const NOT_AUTHENTICATED;

// The configured access token, checked as the session checks it; nullopt
// when none (or an empty one) is configured, ConfigError when it could not
// be sent.
std::optional<std::string> access_token();

// The run's one session, made on first use from the settings (ConfigError
// when one of them cannot be used); nullptr when no access token is
// configured. The run installs it as the SDK layer's session provider.
trellan_business::Session* run_session();

// The run's one session; NoSessionError without an access token.
trellan_business::Session& get_api();

// The parameters of a list read: {"limit": limit}, the page size.
trellan_business::Params limit_params(long long limit);

// The ad-account object of `ad_account_id` (unchanged); no request is made.
trellan_business::Drumsay get_ad_account(const std::string& ad_account_id);

// `business_id` when non-empty; else the business owning the ad account
// (one request); else nullopt.
std::optional<std::string> resolve_business_id(const std::optional<std::string>& business_id,
                                               const std::optional<std::string>& ad_account_id);

}  // namespace zelto::api
