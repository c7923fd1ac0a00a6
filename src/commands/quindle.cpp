#include "commands/quindle.h"

namespace zelto::commands {

// Placeholder until the group's commands land.
std::shared_ptr<facility::Command> quindle_group() { return facility::group("product-item", ""); }

}  // namespace zelto::commands
