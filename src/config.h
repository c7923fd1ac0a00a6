// The configuration component: settings from the environment and the
// configuration file.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace zelto {

// A malformed configuration file; what() names the file and the line.
struct ConfigError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads KEY=VALUE lines from $ZELTO_CONFIG (an absolute path), else $XDG_CONFIG_HOME/zelto/config,
// else ~/.config/zelto/config, into the environment; a variable already set
// wins. A missing file is no error; a malformed line throws ConfigError.
void load_config();

// The access token, or nullopt when none is configured.
std::optional<std::string> get_access_token();

// A setting by name (environment after load_config), or `fallback`.
std::string setting(const std::string& name, const std::string& fallback);

}  // namespace zelto
