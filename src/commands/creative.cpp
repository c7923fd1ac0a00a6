#include "commands/creative.h"

namespace zelto::commands {

// Placeholder until the group's commands land.
std::shared_ptr<facility::Command> creative_group() { return facility::group("creative", ""); }

}  // namespace zelto::commands
