#include "config.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "text_form.h"

namespace zelto {

ConfigError::ConfigError(std::string_view message)
    : message_(text_form::visible_controls(message, text_form::Kept::Nothing)) {}

namespace {

// A configuration file holds a few settings; anything larger is no such file.
constexpr std::size_t MAX_SIZE = 1 << 20;

std::string env_text(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The configuration file to read, or "" when there is none to look for.
// Only absolute base folders count, so no file is looked up relative to the
// current folder.
std::string config_path() {
    std::string explicit_path = env_text("ZELTO_CONFIG");
    if (!explicit_path.empty()) {
        if (explicit_path[0] != '/') {
            throw ConfigError("ZELTO_CONFIG must be an absolute path, not '" + explicit_path + "'");
        }
        return explicit_path;
    }
    std::string xdg = env_text("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg[0] == '/') return xdg + "/zelto/config";
    std::string home = env_text("HOME");
    if (!home.empty() && home[0] == '/') return home + "/.config/zelto/config";
    return "";
}

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// `value` up to a '#' that follows a blank (the comment after it dropped).
std::string without_comment(const std::string& value) {
    for (std::size_t i = 1; i < value.size(); ++i)
        if (value[i] == '#' && (value[i - 1] == ' ' || value[i - 1] == '\t'))
            return value.substr(0, i);
    return value;
}

bool valid_name(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    }
    return true;
}

// Messages name the file and the line but never repeat the line's text: a
// malformed line may well hold the access token.
[[noreturn]] void malformed(const std::string& path, int line, const std::string& reason) {
    throw ConfigError(path + ":" + std::to_string(line) + ": " + reason);
}

}  // namespace

void load_config() {
    const std::string path = config_path();
    if (path.empty()) return;

    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return;  // no configuration file
        throw ConfigError(path + ": cannot be read");
    }
    if (S_ISDIR(st.st_mode)) throw ConfigError(path + ": is a directory");
    // A pipe or socket would keep the run waiting for a writer.
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        throw ConfigError(path + ": is not a regular file");
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) throw ConfigError(path + ": cannot be read");

    // Read at most MAX_SIZE bytes: a device such as /dev/zero never ends.
    std::string content;
    char chunk[4096];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        content.append(chunk, static_cast<std::size_t>(file.gcount()));
        if (content.size() > MAX_SIZE) throw ConfigError(path + ": is too large");
    }
    if (file.bad()) throw ConfigError(path + ": cannot be read");
    std::istringstream lines(content);

    // The whole file is checked before anything is set; a name given twice
    // takes its last value.
    std::map<std::string, std::string> entries;
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) malformed(path, number, "expected KEY=VALUE");
        std::string name = trim(line.substr(0, eq));
        if (!valid_name(name)) malformed(path, number, "invalid variable name");
        // A '#' after a blank begins a comment, after a quoted value as
        // after a plain one; a '#' inside quotes or inside a word is text.
        const std::string after_eq = line.substr(eq + 1);
        std::string value = trim(after_eq);
        if (!value.empty() && (value[0] == '"' || value[0] == '\'')) {
            std::size_t close = value.find(value[0], 1);
            if (close == std::string::npos) malformed(path, number, "unterminated quoted value");
            const std::string rest = trim(value.substr(close + 1));
            if (!rest.empty() && !(rest[0] == '#' && close + 1 < value.size() &&
                                   (value[close + 1] == ' ' || value[close + 1] == '\t')))
                malformed(path, number, "unexpected text after the closing quote");
            value = value.substr(1, close - 1);
        } else {
            value = trim(without_comment(after_eq));
        }
        if (value.find('\0') != std::string::npos)
            malformed(path, number, "value holds a NUL character");
        entries[name] = value;
    }
    for (const auto& [name, value] : entries) ::setenv(name.c_str(), value.c_str(), 0);
}

std::optional<std::string> get_access_token() {
    const char* token = std::getenv("ACCESS_TOKEN");
    if (!token) return std::nullopt;
    return std::string(token);
}

std::string setting(const std::string& name, const std::string& fallback) {
    const char* v = std::getenv(name.c_str());
    if (!v || !*v) return fallback;
    return v;
}

}  // namespace zelto
