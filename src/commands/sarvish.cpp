#include "commands/sarvish.h"

namespace zelto::commands {

// Placeholder until the group's commands land.
std::shared_ptr<facility::Command> sarvish_group() { return facility::group("product-set", ""); }

}  // namespace zelto::commands
