// Reading JSON text once, without recursion, under a small policy: what is
// built (everything, or only the top-level "error" member of a refusal), how
// numbers beyond 64 bits or beyond a double are taken, what the built values
// may hold, and a secret blanked out of a refusal's texts. The answers of the
// platform and the JSON options of the command line are both read here, so
// that a rule (the NUL byte, the nesting limit, repeated keys) holds for both.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace json_value {

// Text nested deeper than this is not read.
constexpr std::size_t kMaxNesting = 512;

// The memory taken by values read so far, against a limit (estimated while
// they are read: their memory and room for their printed forms). One hold
// can be shared by several readings.
struct Hold {
    std::size_t used = 0;
    std::size_t limit = 0;
};

enum class Numbers {
    Keep,    // an integer beyond 64 bits keeps its digits (whole_number);
             // a number beyond a double's range reads as an infinity
    Refuse,  // either one stops the reading (Outcome::OutOfRange)
};

struct Policy {
    Numbers numbers = Numbers::Keep;
    // Whether the whole value is built (and counted against `hold`);
    // otherwise only the top-level "error" member is built.
    bool keep_all = true;
    // Whether a top-level "error" member is taken out of the value into
    // Read::error, blanked and held to `max_error_bytes` (a refusal).
    bool take_error = false;
    Hold* hold = nullptr;  // required when keep_all
    // Blanked out of every text (keys too) inside the "error" member.
    std::string_view secret;
    std::size_t max_error_bytes = 0;
};

struct Read {
    enum class Outcome {
        Json,           // read; `value` (when everything is kept) and `error` are set
        NotJson,        // the text is not JSON (a raw NUL byte included)
        TooDeep,        // nested deeper than kMaxNesting
        TooLarge,       // the values would hold more than the hold allows
        ErrorTooLarge,  // the "error" member holds more than max_error_bytes
        OutOfRange,     // a number the policy refuses
    };
    Outcome outcome = Outcome::NotJson;
    nlohmann::ordered_json value;
    std::optional<nlohmann::ordered_json> error;
    // What stopped the reading, in words (NotJson, TooDeep, OutOfRange),
    // e.g. "parse error at line 1, column 2: syntax error while parsing ...".
    std::string reason;
};

Read read(std::string_view text, const Policy& policy);

// A text held in pieces of at most kPieceBytes, as an answer arrives, so
// that a reading can give up each piece once it has passed it: the text and
// the values built from it are then not held whole side by side.
class Pieces {
public:
    static constexpr std::size_t kPieceBytes = 1u << 20;

    void append(const char* data, std::size_t size);
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The whole text in one string, and the same taken out of the pieces
    // (without a copy when there is one piece).
    std::string text() const;
    std::string take_text();
    const std::vector<std::string>& parts() const { return parts_; }
    // Frees every piece.
    void clear();

private:
    friend class PieceReader;
    std::vector<std::string> parts_;
    std::size_t size_ = 0;
};

// Reads `text` like read() above; the overload that takes the pieces gives
// up each one, freeing it, once the reading has passed it, and leaves
// `text` empty.
Read read(const Pieces& text, const Policy& policy);
Read read(Pieces&& text, const Policy& policy);

// Every occurrence of `secret` in `text`, as it is or percent-encoded (any of
// its bytes written %XX, in either case), replaced by "***", in linear time
// (the replacement is never searched again). An empty secret changes
// nothing. Returns whether anything was replaced.
bool blank_in_place(std::string& text, std::string_view secret);
std::string blank(std::string text, std::string_view secret);

}  // namespace json_value
