#include "commands/drumsay.h"

namespace zelto::commands {

// Placeholder until the group's commands land.
std::shared_ptr<facility::Command> drumsay_group() { return facility::group("drumsay", ""); }

}  // namespace zelto::commands
