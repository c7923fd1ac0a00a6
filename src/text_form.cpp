/*
 * Turns JSON values and doubles into text that is appended to the caller's string, and supplies
 * the UTF-8 and string helpers this needs. A cell string goes out unquoted, while a container goes
 * through walk, which the nested form and the JSON form share, each with a layout of its own for
 * separators, keys and leaves. Code that must tell good UTF-8 from bad asks decode_at, which moves
 * forward even over bad bytes, so the loops built on it end. A JSON list can be written whole or
 * item by item; item by item, the array end must be appended after the last item.
 */
#include "text_form.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "json_value/whole_number.h"

namespace zelto::text_form {

using Json = nlohmann::ordered_json;

namespace {

constexpr char HEX[] = "0123456789abcdef";

// Bytes after the first in a UTF-8 sequence have the bits 10xxxxxx, so the top two bits decide.
bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool all_ascii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

// Writes exactly `digits` lower-case digits, highest first, padding with zeros: 0x1f with 4 digits
// gives shifts 12, 8, 4, 0 and "001f". Higher digits that do not fit are dropped, so callers
// choose the count by the size of the value.
void append_hex(std::string& out, std::uint32_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += HEX[(value >> shift) & 0xF];
}

template <typename Integer>
void append_integer(std::string& out, Integer value) {
    // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so the conversion
    // cannot run out of room. to_chars writes no closing NUL, hence the append up to result.ptr.
    char buf[24];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, result.ptr);
}

// Text of the value kinds that have no form of their own; an integer beyond
// 64 bits is its digits.
void append_other(std::string& out, const Json& value) {
    // A whole number is itself a binary value, so it must be tested before is_binary(), or its
    // digits would come out as the hex of their character codes.
    if (auto digits = json_value::whole_number_digits(value)) {
        out += *digits;
    } else if (value.is_binary()) {
        for (std::uint8_t byte : value.get_binary()) append_hex(out, byte, 2);
    } else {
        out += "<discarded>";
    }
}

// Scalars as they appear in cell text and in the nested form alike.
void append_scalar(std::string& out, const Json& value) {
    // Strings, arrays and objects have no case here and would end as "<discarded>"; callers send
    // them to the quoting or walking code first.
    switch (value.type()) {
        case Json::value_t::null: out += "None"; break;
        case Json::value_t::boolean: out += value.get<bool>() ? "True" : "False"; break;
        case Json::value_t::number_integer: append_integer(out, value.get<std::int64_t>()); break;
        case Json::value_t::number_unsigned: append_integer(out, value.get<std::uint64_t>()); break;
        case Json::value_t::number_float: append_number_form(out, value.get<double>()); break;
        default: append_other(out, value); break;
    }
}

bool printable(char32_t cp) {
    // ASCII is settled before the category lookup because the plain space belongs to
    // U_SPACE_SEPARATOR too: it stays as it is, while U+00A0 and the other separators are escaped.
    if (cp < 0x80) return cp >= 0x20 && cp < 0x7F;
    switch (u_charType(static_cast<UChar32>(cp))) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
        case U_SPACE_SEPARATOR: return false;
        default: return true;
    }
}

void append_quoted(std::string& out, std::string_view text) {
    bool has_single = text.find('\'') != std::string_view::npos;
    bool has_double = text.find('"') != std::string_view::npos;
    // Single quotes are the rule; double quotes are used only when the text holds a single quote
    // and no double one. So it's becomes "it's" with nothing escaped, and a text with both kinds
    // gets single quotes with its inner single quotes escaped.
    char quote = has_single && !has_double ? '"' : '\'';
    out += quote;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Runs of printable ASCII that need no escape are copied at once.
        std::size_t run = pos;
        while (run < text.size()) {
            unsigned char r = static_cast<unsigned char>(text[run]);
            if (r < 0x20 || r >= 0x7F || r == '\\' || r == static_cast<unsigned char>(quote)) break;
            ++run;
        }
        if (run > pos) {
            out.append(text.data() + pos, run - pos);
            pos = run;
            continue;
        }
        // An empty run means this byte is a control, a backslash, the quote in use, or the start
        // of something outside ASCII.
        unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c < 0x80) {
            ++pos;
            if (c == '\\') {
                out += "\\\\";
            } else if (c == static_cast<unsigned char>(quote)) {
                out += '\\';
                out += quote;
            } else if (c == '\t') {
                out += "\\t";
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\r') {
                out += "\\r";
            } else if (c < 0x20 || c == 0x7F) {
                out += "\\x";
                append_hex(out, c, 2);
            } else {
                out += static_cast<char>(c);
            }
            continue;
        }
        // A byte that is not part of good UTF-8 comes back as its own value with length 1, so it
        // is written as \xNN and the next byte is tried afresh.
        Decoded d = decode_at(text, pos);
        if (!d.valid) {
            out += "\\x";
            append_hex(out, d.code_point, 2);
        } else if (printable(d.code_point)) {
            out.append(text.data() + pos, d.length);
        } else if (d.code_point <= 0xFF) {
            out += "\\x";
            append_hex(out, d.code_point, 2);
        } else if (d.code_point <= 0xFFFF) {
            out += "\\u";
            append_hex(out, d.code_point, 4);
        } else {
            out += "\\U";
            append_hex(out, d.code_point, 8);
        }
        pos += d.length;
    }
    out += quote;
}

// Writes `root` depth-first without recursion, so that a deeply nested value
// cannot exhaust the stack. Both container forms open with "[" or "{" and
// write an empty container as "[]" or "{}"; `layout` supplies the rest:
//   leaf(value)               a value that is no container
//   item(first, depth)        before each element or member (depth >= 1)
//   key(text)                 a member's key, before its value
//   close(depth)              before the closing bracket of a non-empty container
template <class Layout>
void walk(std::string& out, const Json& root, Layout& layout) {
    // One open container: `it` is the next child to write and `first` tells whether a separator is
    // due. Nodes are pointed to, not copied, so `root` must stay unchanged during the walk.
    struct Frame {
        const Json* node;
        Json::const_iterator it;
        bool first;
    };
    std::vector<Frame> stack;
    auto start = [&](const Json& value) {
        if (value.is_array() || value.is_object()) {
            // An empty container is written whole and never pushed, so the layout's item and close
            // are called only for containers that have children.
            if (value.empty()) {
                out += value.is_array() ? "[]" : "{}";
                return;
            }
            out += value.is_array() ? '[' : '{';
            stack.push_back({&value, value.cbegin(), true});
        } else {
            layout.leaf(value);
        }
    };
    start(root);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        // The root container is at depth 1, and its children are announced with that depth; a
        // container inside it is at depth 2.
        std::size_t depth = stack.size();
        if (frame.it == frame.node->cend()) {
            layout.close(depth);
            out += frame.node->is_array() ? ']' : '}';
            stack.pop_back();
            continue;
        }
        layout.item(frame.first, depth);
        frame.first = false;
        const Json& child = *frame.it;
        if (frame.node->is_object()) layout.key(frame.it.key());
        // The iterator moves on before start(child), since a push may move the frames in memory
        // and leave `frame` dangling. `child` stays good because it refers into the JSON value,
        // not into the stack. The key has to be written before this step, while the iterator still
        // stands on its member.
        ++frame.it;
        start(child);  // may grow the stack; `frame` is not used after this
    }
}

// Lists and maps in the nested text form.
void append_nested(std::string& out, const Json& root) {
    // The layout writes to the same string as walk, so brackets and contents fall in order.
    // Strings are quoted here, unlike a string that is a whole cell: {"a":["x",null]} gives {'a':
    // ['x', None]}.
    struct {
        std::string& out;
        void leaf(const Json& value) {
            if (value.is_string()) {
                append_quoted(out, value.get_ref<const std::string&>());
            } else {
                append_scalar(out, value);
            }
        }
        void item(bool first, std::size_t) {
            if (!first) out += ", ";
        }
        void key(const std::string& text) {
            append_quoted(out, text);
            out += ": ";
        }
        void close(std::size_t) {}
    } layout{out};
    walk(out, root, layout);
}

// The result is pure ASCII: controls, DEL and everything from 0x80 up become escapes, so a later
// change of encoding cannot damage it.
void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t run = pos;
        while (run < text.size()) {
            unsigned char r = static_cast<unsigned char>(text[run]);
            if (r < 0x20 || r >= 0x7F || r == '\\' || r == '"') break;
            ++run;
        }
        if (run > pos) {
            out.append(text.data() + pos, run - pos);
            pos = run;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c < 0x80) {
            ++pos;
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        out += "\\u";
                        append_hex(out, c, 4);
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            continue;
        }
        Decoded d = decode_at(text, pos);
        pos += d.length;
        char32_t cp = d.valid ? d.code_point : 0xFFFD;
        if (cp <= 0xFFFF) {
            out += "\\u";
            append_hex(out, cp, 4);
        } else {
            char32_t v = cp - 0x10000;
            out += "\\u";
            append_hex(out, 0xD800 + (v >> 10), 4);
            out += "\\u";
            append_hex(out, 0xDC00 + (v & 0x3FF), 4);
        }
    }
    out += '"';
}

void append_json_scalar(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: out += "null"; break;
        case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
        case Json::value_t::string:
            append_json_string(out, value.get_ref<const std::string&>());
            break;
        case Json::value_t::number_integer: append_integer(out, value.get<std::int64_t>()); break;
        case Json::value_t::number_unsigned: append_integer(out, value.get<std::uint64_t>()); break;
        case Json::value_t::number_float: {
            double v = value.get<double>();
            // Tested before append_number_form, which spells these values differently ("nan",
            // "inf").
            if (std::isnan(v)) {
                out += "NaN";
            } else if (std::isinf(v)) {
                out += v < 0 ? "-Infinity" : "Infinity";
            } else {
                append_number_form(out, v);
            }
            break;
        }
        default: {
            if (auto digits = json_value::whole_number_digits(value)) {
                out += *digits;  // a JSON number, digit for digit
                break;
            }
            // A binary value other than a whole number is written as a JSON string of its hex
            // digits: the bytes 0a ff give "0aff", quotes included.
            std::string text;
            append_other(text, value);
            append_json_string(out, text);
        }
    }
}

void append_indent(std::string& out, std::size_t level) { out.append(level * 2, ' '); }

// The JSON form of `root`, whose first line continues a line already opened at
// nesting level `base`.
void append_json(std::string& out, const Json& root, std::size_t base) {
    // `base` shifts every line but the first. With base 1, the members of an outer object are
    // indented four spaces and its closing bracket two.
    struct {
        std::string& out;
        std::size_t base;
        void leaf(const Json& value) { append_json_scalar(out, value); }
        void item(bool first, std::size_t depth) {
            // The comma is written ahead of each later item, so none is left dangling before the
            // closing bracket.
            out += first ? "\n" : ",\n";
            append_indent(out, base + depth);
        }
        void key(const std::string& text) {
            append_json_string(out, text);
            out += ": ";
        }
        void close(std::size_t depth) {
            out += '\n';
            // The bracket stands one level out from the items it closes; depth is at least 1 here,
            // so the subtraction cannot wrap around.
            append_indent(out, base + depth - 1);
        }
    } layout{out, base};
    walk(out, root, layout);
}

}  // namespace

// `pos` must lie inside the text. On failure the result is the byte itself, length 1 and valid
// false, so a caller that adds the length always advances and can still show the byte.
Decoded decode_at(std::string_view text, std::size_t pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) return {b0, 1, true};
    Decoded bad{b0, 1, false};
    std::size_t length;
    char32_t cp;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // C0 and C1 could only start overlong forms, 80 to BF are continuation bytes, and F5 and up
    // would pass U+10FFFF; all of these reach the final branch as bad.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) low = 0xA0;   // no overlong forms
        if (b0 == 0xED) high = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;   // no overlong forms
        if (b0 == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return bad;
    }
    // A sequence cut off by the end of the text is bad, and this test must come before the bytes
    // that follow are read.
    if (pos + length > text.size()) return bad;
    unsigned char b1 = byte(pos + 1);
    if (b1 < low || b1 > high) return bad;
    // Each continuation byte adds six bits. For E2 82 AC, cp starts as 2, becomes 0x82 here and
    // 0x20AC in the loop, the euro sign.
    cp = (cp << 6) | (b1 & 0x3F);
    for (std::size_t i = 2; i < length; ++i) {
        unsigned char b = byte(pos + i);
        if (!is_continuation(b)) return bad;
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, length, true};
}

// Surrogates and values above U+10FFFF are not checked for, so the caller must pass a real
// character's code point. U+FFFD takes the three-byte branch and gives EF BF BD.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Counts code points, not bytes or screen columns. A bad byte counts as one, matching the single
// U+FFFD that append_cell_text writes for it.
std::size_t code_points(std::string_view text) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
        } else {
            pos += decode_at(text, pos).length;
        }
        ++count;
    }
    return count;
}

std::size_t code_points(const std::string& text) { return code_points(std::string_view(text)); }

std::string lower_text(const std::string& text) {
    std::string out;
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

namespace {

bool is_space(const Decoded& d, Spaces spaces) {
    // A lone byte 85 decodes with code_point 0x85, which as U+0085 is white space. Without this
    // test, trimming would strip such broken bytes.
    if (!d.valid) return false;
    const char32_t c = d.code_point;
    switch (spaces) {
        case Spaces::Ascii:
            return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
        case Spaces::Unicode: return u_isUWhiteSpace(static_cast<UChar32>(c));
        case Spaces::UnicodeAndSeparators:
            // Unicode does not class U+001C to U+001F as white space, so they are added by hand.
            return u_isUWhiteSpace(static_cast<UChar32>(c)) || (c >= 0x1c && c <= 0x1f);
    }
    return false;
}

}  // namespace

// Scans forward once, since a sequence can only be decoded from its first byte. `begin` is set at
// the first non-space and `end` moves past each one, so inner spaces stay: " a b " gives begin 1,
// end 4 and "a b". The result points into `text` and must not outlive it; a blank text gives an
// empty view.
std::string_view trim(std::string_view text, Spaces spaces) {
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const Decoded d = decode_at(text, pos);
        if (!is_space(d, spaces)) {
            // text.size() stands for "nothing found yet"; no real position can equal it.
            if (begin == text.size()) begin = pos;
            end = pos + d.length;
        }
        pos += d.length;
    }
    if (begin >= end) return {};
    return text.substr(begin, end - begin);
}

// Empty pieces are kept, so there is one piece more than there are separators: "a,,b" gives "a",
// "" and "b", "a," gives "a" and "", and an empty text gives one empty piece.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// The separator goes only between items, so joining the pieces from split with the same separator
// restores the text.
std::string join(const std::vector<std::string>& items, const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += separator;
        text += items[i];
    }
    return text;
}

std::string upper_text(const std::string& text) {
    // Plain ASCII is handled without ICU. The other path can change the length of the text, as
    // when ß becomes SS.
    if (all_ascii(text)) {
        std::string out = text;
        for (char& c : out) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return out;
    }
    std::string out;
    icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

// Writes a finite double with the fewest digits that read back as the same value: plain notation
// for decimal exponents from -4 to 15, scientific outside that range. Zero gives "0.0" and
// negative zero "-0.0".
void append_number_form(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
        return;
    }
    // The shortest digits that read back as `value`, as d.ddde±XX.
    char buf[64];
    auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(result.ptr - buf));
    bool negative = false;
    if (!sci.empty() && sci.front() == '-') {
        negative = true;
        sci.remove_prefix(1);
    }
    std::size_t e = sci.find('e');
    char digit_buf[32];
    std::size_t ndigits = 0;
    // Dropping the point leaves the bare digits, to be read as d.ddd times ten to the exponent.
    // The shortest form of a double has at most 17 digits, so the buffer holds them all.
    for (char c : sci.substr(0, e)) {
        if (c != '.' && ndigits < sizeof digit_buf) digit_buf[ndigits++] = c;
    }
    std::string_view digits(digit_buf, ndigits);
    int exponent = 0;
    std::string_view exp_text = sci.substr(e + 1);
    // from_chars accepts a minus sign but not a plus, which would leave the exponent at 0.
    if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

    if (negative) out += '-';
    // 1e16 gives "1e+16" and 0.000015 gives "1.5e-05": a sign always, and at least two exponent
    // digits.
    if (exponent < -4 || exponent >= 16) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) out += '0';
        append_integer(out, magnitude);
    } else if (exponent >= 0) {
        // Digits that belong before the point. 1500 has digits "15" and exponent 3, so two zeros
        // fill it up to four and ".0" marks it as a float; 12.5 has "125" and exponent 1, so it is
        // cut after two digits.
        std::size_t whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits;
            out.append(whole - digits.size(), '0');
            out += ".0";
        } else {
            out += digits.substr(0, whole);
            out += '.';
            out += digits.substr(whole);
        }
    } else {
        out += "0.";
        // The first digit stands at place -exponent after the point: 0.0015 has exponent -3, so
        // two zeros come before "15".
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    }
}

std::string number_form(double value) {
    std::string out;
    append_number_form(out, value);
    return out;
}

// A string that is the whole value is written without quotes or escapes, so line feeds and tabs in
// it survive; a caller writing to a terminal has to pass the result through visible_controls.
void append_cell_text(std::string& out, const Json& value) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // Good text is copied in one go; only text with a bad byte is rebuilt piece by piece, with
        // U+FFFD in place of each such byte.
        if (all_ascii(text) || valid_utf8(text)) {
            out += text;
            return;
        }
        std::size_t pos = 0;
        while (pos < text.size()) {
            Decoded d = decode_at(text, pos);
            if (d.valid) {
                out.append(text, pos, d.length);
            } else {
                append_utf8(out, 0xFFFD);
            }
            pos += d.length;
        }
    } else if (value.is_array() || value.is_object()) {
        append_nested(out, value);
    } else {
        append_scalar(out, value);
    }
}

std::string cell_text(const Json& value) {
    std::string out;
    append_cell_text(out, value);
    return out;
}

std::string nested_text(const Json& value) {
    std::string out;
    append_nested(out, value);
    return out;
}

std::string json_form(const Json& value) {
    std::string out;
    append_json(out, value, 0);
    return out;
}

// Lets a caller write a long list without holding its whole text. `first` must be true for the
// first item only, as that call opens the array; base 1 then lines up the item's inner lines with
// the two spaces written here.
void append_json_array_item(std::string& out, const Json& value, bool first) {
    out += first ? "[\n  " : ",\n  ";
    append_json(out, value, 1);
}

// With no items the opening bracket was never written, so both brackets come from here.
void append_json_array_end(std::string& out, bool empty) { out += empty ? "[]" : "\n]"; }

std::string json_array_form(const std::vector<Json>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) append_json_array_item(out, values[i], i == 0);
    append_json_array_end(out, values.empty());
    return out;
}

// Makes controls visible for a terminal: ESC becomes \x1b, while printable ASCII, the backslash
// included, is copied. Since a backslash is not doubled, the result is for reading and cannot be
// turned back into the original text.
std::string visible_controls(std::string_view text, Kept kept) {
    const bool keep_lines = kept != Kept::Nothing;
    const bool keep_returns = kept == Kept::LinesTabsAndReturns;
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++pos;
            continue;
        }
        if (c < 0x80) {
            ++pos;
            // Tabs and line feeds are kept together; a carriage return, which can send the cursor
            // back over printed text, stays only under LinesTabsAndReturns.
            if ((keep_lines && (c == '\n' || c == '\t')) || (keep_returns && c == '\r')) {
                out += static_cast<char>(c);
            } else if (c == '\t') {
                out += "\\t";
            } else if (c == '\n') {
                out += "\\n";
            } else if (c == '\r') {
                out += "\\r";
            } else {
                out += "\\x";
                append_hex(out, c, 2);
            }
            continue;
        }
        Decoded d = decode_at(text, pos);
        // The controls U+0080 to U+009F are caught in both shapes, encoded as C2 80 to C2 9F or as
        // a lone byte, since some terminals obey either: C2 9B and a bare 9B both give \x9b. Other
        // bytes, lone ones from A0 up included, are copied unchanged.
        if (d.valid ? (d.code_point >= 0x80 && d.code_point <= 0x9F) : (c <= 0x9F)) {
            out += "\\x";
            append_hex(out, d.valid ? d.code_point : c, 2);
        } else {
            out.append(text.data() + pos, d.length);
        }
        pos += d.length;
    }
    return out;
}

// Accepts an empty text, and refuses overlong forms, surrogates and cut-off sequences, because
// decode_at does.
bool valid_utf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        Decoded d = decode_at(text, pos);
        if (!d.valid) return false;
        pos += d.length;
    }
    return true;
}

}  // namespace zelto::text_form
