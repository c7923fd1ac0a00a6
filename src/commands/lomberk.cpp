#include "commands/lomberk.h"

namespace zelto::commands {

// Placeholder until the group's commands land.
std::shared_ptr<facility::Command> lomberk_group() { return facility::group("product-feed", ""); }

}  // namespace zelto::commands
