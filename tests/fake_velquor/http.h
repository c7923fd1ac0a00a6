// The small HTTP/1.1 pieces of the fake server: percent-decoding, form and
// query parsing, and a streaming multipart/form-data reader that hashes file
// parts instead of keeping them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fake_velquor::http {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Decodes %XX escapes; with `plus_space` a '+' becomes a blank (forms, queries).
std::string decode(std::string_view text, bool plus_space);

// "a=1&b=2" -> pairs in order, decoded.
Pairs parse_form(std::string_view text);

std::string lower(std::string text);

// A parameter of a header value such as `boundary=...` or `name="..."`.
std::optional<std::string> header_param(const std::string& value, const std::string& key);

// Incremental SHA-256 (OpenSSL).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void update(const char* data, std::size_t size);
    std::string hex();  // finishes the digest

private:
    void* ctx_;
};

// Feeds a multipart body piece by piece; text parts are collected, file parts
// (those with a file name) are only measured and hashed.
class MultipartReader {
public:
    struct File {
        std::string field;
        std::string name;
        std::uint64_t size = 0;
        std::string sha256;
    };

    explicit MultipartReader(std::string boundary);
    void feed(const char* data, std::size_t size);
    bool complete() const { return state_ == State::End; }
    bool failed() const { return failed_; }

    Pairs fields;
    std::vector<File> files;

private:
    enum class State { Preamble, AfterDelimiter, Headers, Data, End };
    void begin_part(const std::string& headers);
    void part_data(const char* data, std::size_t size);
    void end_part();

    std::string delimiter_;
    std::string pending_;
    State state_ = State::Preamble;
    bool failed_ = false;
    bool in_file_ = false;
    std::string field_;
    std::string value_;
    File file_;
    std::unique_ptr<Sha256> sha_;
};

}  // namespace fake_velquor::http
