// Printing of records and of the message lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "context.h"

namespace zelto {

// One record: a JSON object whose members keep the order they were stored in.
using Record = nlohmann::ordered_json;

extern const std::string FIELDS_HELP;

// Writes `data` in `format` (a table, JSON or plain text) on standard
// output; "No results." on standard error when `data` is empty.
void render(const std::vector<Record>& data, OutputFormat format,
            const std::optional<std::vector<std::string>>& columns = std::nullopt);

// "Error: " + message, red, on standard error.
void echo_error(const std::string& message);
// The message, green, on standard error.
void echo_success(const std::string& message);

// Splits a --fields value on commas, trims white space, drops empty pieces;
// nullopt when nothing is left.
std::optional<std::vector<std::string>> parse_fields(const std::optional<std::string>& fields);

bool is_tty();

}  // namespace zelto
