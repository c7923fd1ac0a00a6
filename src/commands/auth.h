// The `auth` group: whether an access token is configured.
#pragma once

#include <memory>
#include <string>

#include "facility/facility.h"

namespace zelto::commands {

std::shared_ptr<facility::Command> auth_group();

// The form in which a token is shown: its first 8 and last 4 characters
// around "..." when it is longer than 12 characters, else "****".
std::string mask_token(const std::string& token);

}  // namespace zelto::commands
