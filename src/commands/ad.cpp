#include "commands/ad.h"

namespace zelto::commands {

// Placeholder until the group's commands land.
std::shared_ptr<facility::Command> ad_group() { return facility::group("ad", ""); }

}  // namespace zelto::commands
