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
#include "text_form.h"

namespace zelto::commands {

namespace {

using Json = nlohmann::ordered_json;

// The reader's error text without its "[json.exception.<kind>.N] " tag.
std::string reader_error_text(const std::exception& error) {
    std::string what = error.what();
    if (what.rfind("[json.exception.", 0) == 0) {
        auto close = what.find("] ");
        if (close != std::string::npos) what.erase(0, close + 2);
    }
    return what;
}

// Builds the document from the reader's events. Unlike the reader's own
// builder it refuses integers beyond 64 bits (which the reader would round
// to a double), numbers beyond a double's range, and documents nested deeper
// than MAX_JSON_DEPTH, and it keeps the first error's description.
class StrictBuilder : public nlohmann::json_sax<Json> {
public:
    StrictBuilder(Json& root, std::string& error) : root_(root), error_(error) {}

    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool value) override { return put(Json(value)); }
    bool number_integer(number_integer_t value) override { return put(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return put(Json(value)); }
    bool number_float(number_float_t value, const string_t& lexeme) override {
        if (lexeme.find_first_of(".eE") == std::string::npos) {
            error_ = "integer out of range parsing '" + lexeme + "'";
            return false;
        }
        if (!std::isfinite(value)) {
            error_ = "number out of range parsing '" + lexeme + "'";
            return false;
        }
        return put(Json(value));
    }
    bool string(string_t& value) override { return put(Json(std::move(value))); }
    bool binary(binary_t&) override {
        error_ = "binary values are not JSON";
        return false;
    }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& value) override {
        key_ = std::move(value);
        return true;
    }
    bool end_object() override {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        if (error_.empty()) error_ = reader_error_text(e);
        return false;
    }

private:
    // Places `value` where the document stands; returns where it went.
    Json* place(Json value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        Json& slot = parent[key_];
        slot = std::move(value);
        return &slot;
    }
    bool put(Json value) {
        place(std::move(value));
        return true;
    }
    bool open(Json container) {
        if (stack_.size() >= MAX_JSON_DEPTH) {
            error_ = "nested more than " + std::to_string(MAX_JSON_DEPTH) + " levels deep";
            return false;
        }
        stack_.push_back(place(std::move(container)));
        return true;
    }

    Json& root_;
    std::string& error_;
    std::vector<Json*> stack_;
    std::string key_;
};

// The text of an "@" file, or the run ends with status 2.
std::string read_option_file(const std::string& path, const std::string& flag) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status =
        path.empty() ? fs::file_status(fs::file_type::not_found) : fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) fail_usage(flag + ": file not found: " + path);
    // Only a regular file is read: a pipe or a device could block or never end.
    if (ec || status.type() != fs::file_type::regular) {
        fail_usage(flag + ": cannot read file: " + path);
    }
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in) fail_usage(flag + ": cannot read file: " + path);
    std::string text;
    char chunk[65536];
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

std::optional<Json> parse_json(const std::string& text, std::string& error) {
    Json parsed;
    error.clear();
    // The reader takes a NUL byte for the end of the text and would drop
    // whatever follows it; no JSON text holds one.
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        const std::size_t line_start = text.rfind('\n', nul);
        const auto line = 1 + std::count(text.begin(), text.begin() + nul, '\n');
        const std::size_t column = nul - (line_start == std::string::npos ? 0 : line_start + 1) + 1;
        error = "parse error at line " + std::to_string(line) + ", column " +
                std::to_string(column) + ": unexpected NUL character";
        return std::nullopt;
    }
    StrictBuilder builder(parsed, error);
    bool ok = false;
    try {
        ok = Json::sax_parse(text, &builder);
    } catch (const std::exception& e) {
        if (error.empty()) error = reader_error_text(e);
        ok = false;
    }
    if (!ok) {
        if (error.empty()) error = "invalid JSON";
        return std::nullopt;
    }
    return parsed;
}

Json load_json_arg(const std::string& value, const std::string& flag) {
    const std::string text =
        !value.empty() && value[0] == '@' ? read_option_file(value.substr(1), flag) : value;
    std::string error;
    std::optional<Json> document = parse_json(text, error);
    if (!document) fail_usage(flag + ": invalid JSON (" + error + ").");
    return std::move(*document);
}

}  // namespace zelto::commands
