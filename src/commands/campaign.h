// The `campaign` group: list, get, create, update and delete campaigns.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "facility/facility.h"

namespace zelto::commands {

// Default fields of a campaign read, and the columns shown for them.
extern const std::vector<std::string> CAMPAIGN_FIELDS;
extern const std::vector<std::string> CAMPAIGN_COLUMNS;

// Allowed values of the create and update options.
extern const std::vector<std::string> OBJECTIVES;
extern const std::vector<std::string> BID_STRATEGIES;
extern const std::vector<std::string> BUYING_TYPES;
extern const std::vector<std::string> PACING_TYPES;
extern const std::vector<std::string> SMART_PROMOTION_TYPES;
extern const std::vector<std::string> SPECIAL_AD_CATEGORIES;

std::shared_ptr<facility::Command> campaign_group();

}  // namespace zelto::commands
