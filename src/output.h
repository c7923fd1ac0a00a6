// Printing of records and of the message lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "facility/facility.h"
#include "text_form.h"

#include "context.h"

namespace zelto {

// One record: a JSON object whose members keep the order they were stored in.
using Record = nlohmann::ordered_json;

extern const std::string FIELDS_HELP;

// Writes `data` in `format` (a table, JSON or plain text) on standard
// output; "No results." on standard error when `data` is empty.
void render(const std::vector<Record>& data, OutputFormat format,
            const std::optional<std::vector<std::string>>& columns = std::nullopt);

// Every line that may carry text from the platform (names, ids, its error
// messages, a body it sent) is printed through these: on a terminal the
// text's control characters show as escapes, but for those `kept`; piped,
// the bytes go out as they came.

// A message line on standard error.
void echo_message(const std::string& text, facility::Color color = facility::Color::None,
                  text_form::Kept kept = text_form::Kept::LinesAndTabs);
// "Error: " + message, red, on standard error.
void echo_error(const std::string& message);
// The message, green, on standard error.
void echo_success(const std::string& message, text_form::Kept kept = text_form::Kept::LinesAndTabs);
// A body as the platform sent it, on standard output (line feeds, tabs and
// carriage returns kept on a terminal).
void echo_body(const std::string& text);
// The yes/no question of facility::confirm, with the text shown on one line.
void confirm(const std::string& question);

// Splits a --fields value on commas, trims white space, drops empty pieces;
// nullopt when nothing is left.
std::optional<std::vector<std::string>> parse_fields(const std::optional<std::string>& fields);

}  // namespace zelto
