#include "commands/study.h"

namespace zelto::commands {

// Placeholder until the group's commands land.
std::shared_ptr<facility::Command> study_group() { return facility::group("study", ""); }

}  // namespace zelto::commands
