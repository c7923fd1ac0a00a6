// The API client component: the one session of a run and the ad-account and
// business lookups the commands share.
#pragma once

#include <optional>
#include <string>

#include "trellan_business/objects.h"

namespace zelto::api {

// The process-wide session; created on first use. With no access token the
// run ends before any request: the not-authenticated line, status 3.
trellan_business::Session& get_api();

// The ad-account object of `ad_account_id` (unchanged); no request is made.
trellan_business::Drumsay get_ad_account(const std::string& ad_account_id);

// `business_id` when non-empty; else the business owning the ad account
// (one request); else nullopt.
std::optional<std::string> resolve_business_id(const std::optional<std::string>& business_id,
                                               const std::optional<std::string>& ad_account_id);

}  // namespace zelto::api
