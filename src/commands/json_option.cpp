/*
 * Turns the value of a JSON option into a parsed document, taken from the text itself or from a
 * file named after "@". Both public functions go through read_strictly, so the same limits hold
 * for each. They differ in how they fail: parse_json hands the reason back to its caller, while
 * load_json_arg ends the run with a message naming the flag.
 */
#include "commands/json_option.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "commands/shared.h"
#include "json_value/reader.h"
#include "text_form.h"

namespace zelto::commands {

namespace {

using Json = nlohmann::ordered_json;

// The shift turns bytes into megabytes: 256u << 20 comes out as 256. There is no full stop because
// load_json_arg adds one.
std::string too_large() {
    return "the JSON would take more than " + std::to_string(MAX_JSON_HELD_BYTES >> 20) +
           " MB of memory to hold";
}

// The text of an "@" file, or the run ends with status 2.
std::string read_option_file(const std::string& path, const std::string& flag) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A lone "@" gives an empty path, which counts as not found.
    const fs::file_status status =
        path.empty() ? fs::file_status(fs::file_type::not_found) : fs::status(path, ec);
    // Tested before ec, because a missing file can set ec too.
    if (status.type() == fs::file_type::not_found) fail_usage(flag + ": file not found: " + path);
    // Only a regular file is read: a pipe or a device could block or never end.
    if (ec || status.type() != fs::file_type::regular) {
        fail_usage(flag + ": cannot read file: " + path);
    }
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in) fail_usage(flag + ": cannot read file: " + path);
    std::string text;
    char chunk[65536];
    // The last read usually falls short and fails, so gcount keeps its bytes: 70000 bytes arrive
    // as 65536 and then 4464.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (text.size() > MAX_JSON_FILE_BYTES) {
            fail_usage(flag + ": cannot read file: " + path + " (larger than " +
                       std::to_string(MAX_JSON_FILE_BYTES >> 20) + " MB)");
        }
    }
    if (in.bad() || !text_form::valid_utf8(text)) fail_usage(flag + ": cannot read file: " + path);
    return text;
}

}  // namespace

namespace {

// Reads `text` strictly, its values held to the same bound as an answer's.
json_value::Read read_strictly(const std::string& text) {
    // The policy holds only a pointer to this, so it must live until the read is done.
    json_value::Hold hold{0, MAX_JSON_HELD_BYTES};
    json_value::Policy policy;
    policy.numbers = json_value::Numbers::Refuse;
    policy.hold = &hold;
    return json_value::read(text, policy);
}

}  // namespace

std::optional<Json> parse_json(const std::string& text, std::string& error) {
    json_value::Read read = read_strictly(text);
    if (read.outcome == json_value::Read::Outcome::Json) {
        error.clear();
        return std::move(read.value);
    }
    error = read.outcome == json_value::Read::Outcome::TooLarge ? too_large() : read.reason;
    // A failure is thus never reported with an empty reason.
    if (error.empty()) error = "invalid JSON";
    return std::nullopt;
}

Json load_json_arg(const std::string& value, const std::string& flag) {
    const std::string text =
        !value.empty() && value[0] == '@' ? read_option_file(value.substr(1), flag) : value;
    json_value::Read read = read_strictly(text);
    switch (read.outcome) {
        case json_value::Read::Outcome::Json: return std::move(read.value);
        // There is no break here: the switch relies on fail_usage not returning.
        case json_value::Read::Outcome::TooLarge: fail_usage(flag + ": " + too_large() + ".");
        default: fail_usage(flag + ": invalid JSON (" + read.reason + ").");
    }
}

}  // namespace zelto::commands
