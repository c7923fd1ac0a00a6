/*
 * Declares the function through which other code obtains the `creative` command group.
 */
#pragma once

#include <memory>

#include "facility/facility.h"

namespace zelto::commands {

std::shared_ptr<facility::Command> creative_group();

}  // namespace zelto::commands
