// Text forms of record values: cell text, nested text form, the number form of
// floating-point values and the JSON writer of `render`.
//
// Invalid UTF-8 never stops these writers: each byte that does not begin a
// well-formed sequence stands alone and is written as U+FFFD in cell text, as
// a \xNN escape in the nested text form and as \ufffd in the JSON form; it
// counts as one code point.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelto::text_form {

// The text that stands for one value in the table and plain forms.
std::string cell_text(const nlohmann::ordered_json& value);
// Appends the cell text of `value` to `out` (no temporary strings).
void append_cell_text(std::string& out, const nlohmann::ordered_json& value);

// The text that stands for a value inside a list or a map.
std::string nested_text(const nlohmann::ordered_json& value);

// Shortest round-trip decimal; ".0" for integral values; exponent form below
// 1e-4 and from 1e16 on; inf, -inf, nan.
std::string number_form(double value);
void append_number_form(std::string& out, double value);

// Indented (two blanks), ASCII-only JSON with no final line break.
std::string json_form(const nlohmann::ordered_json& value);
// The same for a list of values written as one JSON array.
std::string json_array_form(const std::vector<nlohmann::ordered_json>& values);
// That array written piece by piece: each value as an item (the opening
// bracket before the first, a comma before the others), then the end ("]",
// or "[]" for an array with no item).
void append_json_array_item(std::string& out, const nlohmann::ordered_json& value, bool first);
void append_json_array_end(std::string& out, bool empty);

// Length in Unicode code points of UTF-8 text.
std::size_t code_points(const std::string& text);
std::size_t code_points(std::string_view text);

// Full Unicode upper-casing (root locale) of UTF-8 text.
std::string upper_text(const std::string& text);
// Full Unicode lower-casing (root locale) of UTF-8 text.
std::string lower_text(const std::string& text);

// What trim() strips from both ends of a text.
enum class Spaces {
    Ascii,                 // blank, tab, CR, LF, VT, FF
    Unicode,               // Unicode's white space
    UnicodeAndSeparators,  // that and the information separators U+001C..U+001F
};
// The middle of `text` without `spaces` at either end; bytes that are not
// well-formed UTF-8 are no space and stay as they are.
std::string_view trim(std::string_view text, Spaces spaces);

// The pieces of `text` between `separator`s, untrimmed, empty pieces kept:
// "a,,b" gives "a", "", "b"; "" gives one empty piece.
std::vector<std::string> split(const std::string& text, char separator = ',');
// `items` joined with `separator`.
std::string join(const std::vector<std::string>& items, const std::string& separator);

// One step of UTF-8 decoding at `pos` (pos < text.size()). `length` is the
// number of bytes consumed (1 for a bad byte); `valid` is false for a bad byte,
// and `code_point` then holds the byte's value.
struct Decoded {
    char32_t code_point;
    std::size_t length;
    bool valid;
};
Decoded decode_at(std::string_view text, std::size_t pos);

// Appends the UTF-8 encoding of a valid code point.
void append_utf8(std::string& out, char32_t code_point);

// Terminal control characters (C0 controls, DEL and C1 controls, also a
// lone byte 0x80..0x9F) written as visible escapes (\t \n \r \xNN), so that
// text from the platform cannot drive a terminal, but for those `kept`.
enum class Kept {
    Nothing,              // a text that stays on one line (a name, a question)
    LinesAndTabs,         // line feeds and tabs stay (message lines)
    LinesTabsAndReturns,  // carriage returns too (a body printed as it came)
};
std::string visible_controls(std::string_view text, Kept kept);

// Whether `text` is well-formed UTF-8.
bool valid_utf8(std::string_view text);

}  // namespace zelto::text_form
