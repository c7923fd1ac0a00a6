// Pieces the command modules share: the API error line and the missing
// ad-account check.
#pragma once

#include <string>

#include "facility/facility.h"
#include "trellan_business/exceptions.h"

namespace zelto::commands {

extern const std::string NO_AD_ACCOUNT_ERROR;

// Prints "API error (<code>): <message>" through the error line, with the
// platform's "error_user_msg" on a second line when `with_user_message` is
// set and the body holds a non-empty one; then ends the run with status 4.
[[noreturn]] void fail_api(const trellan_business::TrellanRequestError& error,
                           bool with_user_message = false);

// The ad account id of the context, or the missing-ad-account message and
// status 2 when it is absent or empty.
std::string require_ad_account(const Context& ctx);

}  // namespace zelto::commands
