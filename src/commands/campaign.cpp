#include "commands/campaign.h"

namespace zelto::commands {

// Placeholder until the group's commands land.
std::shared_ptr<facility::Command> campaign_group() { return facility::group("campaign", ""); }

}  // namespace zelto::commands
