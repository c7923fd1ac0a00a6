// Creative group: the body of `creative update`.
#include "commands/creative/values.h"

namespace zelto::commands::creative {

void creative_update(const Context&, const UpdateValues&) {}

}  // namespace zelto::commands::creative
