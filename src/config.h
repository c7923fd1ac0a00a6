// The configuration component: settings from the environment and the
// configuration file.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace zelto {

// A setting that cannot be used: a configuration file that cannot be read
// or holds a malformed line, or a value that is out of its range. what()
// names the setting, or the file and the line; the run ends with status 2
// before any request. (Not a std::runtime_error: no step that handles a
// failed request or file may take it for one.) The message is always one
// line: the control characters of a value quoted in it (a line break, ESC)
// are shown as escapes.
class ConfigError : public std::exception {
public:
    explicit ConfigError(std::string_view message);
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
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
