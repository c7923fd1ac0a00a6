#include "commands/catalog.h"

namespace zelto::commands {

// Placeholder until the group's commands land.
std::shared_ptr<facility::Command> catalog_group() { return facility::group("catalog", ""); }

}  // namespace zelto::commands
