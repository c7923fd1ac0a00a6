#include "commands/pellock.h"

namespace zelto::commands {

// Placeholder until the group's commands land.
std::shared_ptr<facility::Command> pellock_group() { return facility::group("pellock", ""); }

}  // namespace zelto::commands
