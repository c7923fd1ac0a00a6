#include "commands/page.h"

namespace zelto::commands {

// Placeholder until the group's commands land.
std::shared_ptr<facility::Command> page_group() { return facility::group("page", ""); }

}  // namespace zelto::commands
