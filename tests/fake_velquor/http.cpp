/*
 * Decodes what clients send to the fake server: escaped text, form pairs, header parameters and
 * multipart bodies. MultipartReader takes a body in chunks of any size and moves through its
 * states as delimiters and header blocks become complete, holding back bytes that may belong to an
 * unfinished one. Each part's headers decide its route: text gathers in memory, while file bytes
 * go through Sha256 and only their count and digest remain. Callers feed the body and then use
 * complete() and failed() to learn how it ended.
 */
#include "fake_velquor/http.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include <openssl/evp.h>

namespace fake_velquor::http {

namespace {

// Returns -1 for anything that is not a hex digit, which lets decode tell a broken escape from a
// valid one.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Malformed or cut-off escapes are kept as they are: "%41%4" gives "A%4".
std::string decode(std::string_view text, bool plus_space) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Both digits must lie inside the text; a '%' nearer to the end is copied literally.
        if (c == '%' && i + 2 < text.size()) {
            int hi = hex_value(text[i + 1]);
            int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        // Only a literal '+' gets here as a blank; one written as %2B was already appended above
        // and stays a plus.
        out.push_back(plus_space && c == '+' ? ' ' : c);
    }
    return out;
}

// Splits before decoding, so %26 and %3D inside a value do not act as separators. Empty pieces are
// skipped and only the first '=' divides: "a&&b=1=2" gives (a, "") and (b, "1=2").
Pairs parse_form(std::string_view text) {
    Pairs pairs;
    std::size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = text.substr(start, end - start);
        if (!piece.empty()) {
            std::size_t eq = piece.find('=');
            if (eq == std::string_view::npos)
                pairs.emplace_back(decode(piece, true), "");
            else
                pairs.emplace_back(decode(piece.substr(0, eq), true),
                                   decode(piece.substr(eq + 1), true));
        }
        start = end + 1;
        if (end == text.size()) break;
    }
    return pairs;
}

std::string lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Names match without regard to case, and the first match wins. A piece without '=', such as the
// leading media type, is passed over.
std::optional<std::string> header_param(const std::string& value, const std::string& key) {
    // Pieces separated by ';' outside quotes: `type; a=1; b="x;y"`.
    std::vector<std::string> pieces(1);
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c == '"') quoted = !quoted;
        // Copies the escape and its character together, so that \" does not end the quoted text.
        // Unescaping waits until the value is picked.
        if (c == '\\' && quoted && i + 1 < value.size()) {
            pieces.back() += value.substr(i, 2);
            ++i;
            continue;
        }
        if (c == ';' && !quoted)
            pieces.emplace_back();
        else
            pieces.back().push_back(c);
    }
    for (const auto& piece : pieces) {
        std::size_t eq = piece.find('=');
        if (eq == std::string::npos) continue;
        std::string name = piece.substr(0, eq);
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (lower(name) != lower(key)) continue;
        std::string raw = piece.substr(eq + 1);
        raw.erase(0, raw.find_first_not_of(" \t"));
        raw.erase(raw.find_last_not_of(" \t") + 1);
        if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
            std::string out;
            for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
                // Drops the backslash and keeps the next character, unless that would be the
                // closing quote.
                if (raw[i] == '\\' && i + 2 < raw.size()) ++i;
                out.push_back(raw[i]);
            }
            return out;
        }
        return raw;
    }
    return std::nullopt;
}

// The context is held as void*, which keeps OpenSSL types out of the header; hence the casts in
// each method.
Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
    EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), EVP_sha256(), nullptr);
}

Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }

void Sha256::update(const char* data, std::size_t size) {
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), data, size);
}

// Finalizing ends the digest, so call this once and do not update afterwards.
std::string Sha256::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx_), digest, &length);
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half of the byte first: 0x3f becomes "3f".
        out.push_back(digits[digest[i] >> 4]);
        out.push_back(digits[digest[i] & 15]);
    }
    return out;
}

// The seeded line break lets a boundary at the very start of the body match the delimiter, which
// itself begins with one.
MultipartReader::MultipartReader(std::string boundary)
    : delimiter_("\r\n--" + boundary), pending_("\r\n") {}

// Loops until the buffered bytes cannot advance the state, so one call may finish several parts
// and one delimiter may span several calls.
void MultipartReader::feed(const char* data, std::size_t size) {
    pending_.append(data, size);
    while (!failed_) {
        switch (state_) {
            case State::Preamble: {
                std::size_t pos = pending_.find(delimiter_);
                if (pos == std::string::npos) {
                    if (pending_.size() >= delimiter_.size())
                        pending_.erase(0, pending_.size() - (delimiter_.size() - 1));
                    return;
                }
                pending_.erase(0, pos + delimiter_.size());
                state_ = State::AfterDelimiter;
                break;
            }
            case State::AfterDelimiter:
                // Two more bytes decide between the closing "--" and the line break that opens
                // another part.
                if (pending_.size() < 2) return;
                if (pending_.compare(0, 2, "--") == 0) {
                    state_ = State::End;
                    pending_.clear();
                    return;
                }
                if (pending_.compare(0, 2, "\r\n") != 0) {
                    failed_ = true;
                    return;
                }
                pending_.erase(0, 2);
                state_ = State::Headers;
                break;
            case State::Headers: {
                std::size_t pos = pending_.find("\r\n\r\n");
                if (pos == std::string::npos) {
                    // Bounds the buffer when a header block never ends.
                    if (pending_.size() > 16384) failed_ = true;
                    return;
                }
                begin_part(pending_.substr(0, pos));
                pending_.erase(0, pos + 4);
                state_ = State::Data;
                break;
            }
            case State::Data: {
                std::size_t pos = pending_.find(delimiter_);
                if (pos == std::string::npos) {
                    std::size_t keep = delimiter_.size() - 1;
                    if (pending_.size() > keep) {
                        // Passes on all but the possible start of a delimiter: with a 5-byte
                        // delimiter and 100 pending bytes, 96 go out and 4 stay.
                        part_data(pending_.data(), pending_.size() - keep);
                        pending_.erase(0, pending_.size() - keep);
                    }
                    return;
                }
                // The line break before the boundary belongs to the delimiter, so it is not
                // counted or hashed as content.
                part_data(pending_.data(), pos);
                end_part();
                pending_.erase(0, pos + delimiter_.size());
                state_ = State::AfterDelimiter;
                break;
            }
            // Whatever follows the closing delimiter is discarded.
            case State::End: pending_.clear(); return;
        }
    }
}

// Resets the state of the previous part first, so a part without a content-disposition line
// becomes a text field with an empty name.
void MultipartReader::begin_part(const std::string& headers) {
    field_.clear();
    value_.clear();
    in_file_ = false;
    std::size_t start = 0;
    while (start < headers.size()) {
        std::size_t end = headers.find("\r\n", start);
        if (end == std::string::npos) end = headers.size();
        std::string line = headers.substr(start, end - start);
        std::size_t colon = line.find(':');
        if (colon != std::string::npos && lower(line.substr(0, colon)) == "content-disposition") {
            std::string value = line.substr(colon + 1);
            field_ = header_param(value, "name").value_or("");
            // The presence of the parameter decides, so even an empty file name makes the part a
            // file.
            if (auto file_name = header_param(value, "filename")) {
                in_file_ = true;
                file_ = File{field_, *file_name, 0, ""};
                sha_ = std::make_unique<Sha256>();
            }
        }
        start = end + 2;
    }
}

void MultipartReader::part_data(const char* data, std::size_t size) {
    if (in_file_) {
        file_.size += size;
        sha_->update(data, size);
    } else {
        value_.append(data, size);
    }
}

void MultipartReader::end_part() {
    if (in_file_) {
        // The digest must be taken before the hasher is released below.
        file_.sha256 = sha_->hex();
        files.push_back(file_);
        sha_.reset();
    } else {
        fields.emplace_back(field_, value_);
    }
    in_file_ = false;
}

}  // namespace fake_velquor::http
