// Creative group: the body of `creative create`.
#include "commands/creative/values.h"

namespace zelto::commands::creative {

void creative_create(const Context&, const CreateValues&) {}

}  // namespace zelto::commands::creative
