// The `campaign` group: list, get, create, update and delete campaigns.
#pragma once

#include <memory>

#include "facility/facility.h"

namespace zelto::commands {

std::shared_ptr<facility::Command> campaign_group();

}  // namespace zelto::commands
