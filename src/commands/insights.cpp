#include "commands/insights.h"

namespace zelto::commands {

// Placeholder until the group's commands land.
std::shared_ptr<facility::Command> insights_group() { return facility::group("insights", ""); }

}  // namespace zelto::commands
