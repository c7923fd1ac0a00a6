// The root command and the `ads` group.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "facility/facility.h"

namespace zelto {

// Builds the root group with `ads`, `auth` and every group under `ads`.
std::shared_ptr<facility::Command> build_cli();

// The whole run: loads the configuration, parses `args` (without the program
// name), runs the command, and returns the exit status. Errors no command
// handles print one "Error: ..." line and give status 1.
int run(const std::string& prog, const std::vector<std::string>& args);
int run(int argc, char** argv);

}  // namespace zelto
