#include "commands/dataset.h"

namespace zelto::commands {

// Placeholder until the group's commands land.
std::shared_ptr<facility::Command> dataset_group() { return facility::group("dataset", ""); }

}  // namespace zelto::commands
