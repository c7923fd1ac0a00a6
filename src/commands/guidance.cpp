#include "commands/guidance.h"

namespace zelto::commands {

// Placeholder until the group's commands land.
std::shared_ptr<facility::Command> guidance_group() { return facility::group("guidance", ""); }

}  // namespace zelto::commands
