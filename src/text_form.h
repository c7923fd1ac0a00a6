// Text forms of record values: cell text, nested text form, the number form of
// floating-point values and the JSON writer of `render`.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace zelto::text_form {

// The text that stands for one value in the table and plain forms.
std::string cell_text(const nlohmann::ordered_json& value);

// The text that stands for a value inside a list or a map.
std::string nested_text(const nlohmann::ordered_json& value);

// Shortest round-trip decimal; ".0" for integral values; exponent form below
// 1e-4 and from 1e16 on; inf, -inf, nan.
std::string number_form(double value);

// Indented (two blanks), ASCII-only JSON with no final line break.
std::string json_form(const nlohmann::ordered_json& value);

// Length in Unicode code points of UTF-8 text.
std::size_t code_points(const std::string& text);

}  // namespace zelto::text_form
