// Options that take a JSON document: the JSON text itself, or "@" and the
// path of a file holding it.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace zelto::commands {

// JSON option files are read whole into memory; a longer one is refused.
constexpr std::size_t MAX_JSON_FILE_BYTES = 64u << 20;
// What the parsed document may hold (estimated as for an answer).
constexpr std::size_t MAX_JSON_HELD_BYTES = 256u << 20;

// Parses one JSON document strictly: an integer that does not fit in 64 bits,
// a number too large for a double, nesting deeper than 512 levels, or a
// document that would hold more than MAX_JSON_HELD_BYTES is an error. On
// failure returns nullopt with the reason in `error`.
std::optional<nlohmann::ordered_json> parse_json(const std::string& text, std::string& error);

// The value of a JSON option named `flag`: `value` itself, or the content of
// the file after "@". Ends the run with status 2 and one of
//   "<flag>: file not found: <path>"
//   "<flag>: cannot read file: <path>"   (a folder, a pipe, a device,
//                                          unreadable, not UTF-8, too long)
//   "<flag>: invalid JSON (<reason>)."
//   "<flag>: the JSON would take more than 256 MB of memory to hold."
nlohmann::ordered_json load_json_arg(const std::string& value, const std::string& flag);

}  // namespace zelto::commands
