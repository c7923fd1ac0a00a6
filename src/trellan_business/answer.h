// Reading the answers of the Velquor API: JSON with a nesting limit and a
// bound on what the parsed values hold; refusals reduced to their "error"
// member, with the access token blanked out of every text in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace trellan_business {

// Answers nested deeper than this are not read.
constexpr std::size_t kMaxNesting = 512;
// What the parsed values of one answer, or of one walk of pages, may hold
// (estimated while they are read: their memory and room for their printed
// forms).
constexpr std::size_t kMaxHeldBytes = 256u << 20;
// What the "error" member of a refusal may hold.
constexpr std::size_t kMaxRefusalBytes = 1u << 20;

// The memory taken by parsed answers so far, against a limit.
struct Hold {
    std::size_t used = 0;
    std::size_t limit = kMaxHeldBytes;
};

struct ReadAnswer {
    enum class Outcome {
        Json,           // read; `value` (when everything is kept) and `error` are set
        NotJson,        // the text is not JSON
        TooDeep,        // nested deeper than kMaxNesting
        TooLarge,       // the values would hold more than the hold allows
        ErrorTooLarge,  // the "error" member holds more than kMaxRefusalBytes
    };
    Outcome outcome = Outcome::NotJson;
    nlohmann::ordered_json value;                 // the whole answer (when kept)
    std::optional<nlohmann::ordered_json> error;  // the top-level "error" member, blanked
};

// Reads `text` once. With `keep_all` the whole value is built (and counted
// against `hold`); without it only the top-level "error" member is built and
// the rest is skipped. Every text (values and keys) inside the "error" member
// has `secret` blanked out.
ReadAnswer read_answer(std::string_view text, bool keep_all, Hold& hold, std::string_view secret);

// Every occurrence of `secret` in `text` replaced by "***", in one linear
// pass (the replacement is never searched again). An empty secret changes
// nothing. Returns whether anything was replaced.
bool blank_in_place(std::string& text, std::string_view secret);
std::string blank(std::string text, std::string_view secret);

// An integer of an answer beyond 64 bits (an id, say) is kept as the digits
// the platform wrote, not rounded to floating point: a binary value of this
// subtype holding its text (sign and digits). The text forms, the JSON
// writer and the wire text of parameters write those digits as they are.
constexpr std::uint64_t kWholeNumberSubtype = 0x7A656C746F4E554DULL;

inline nlohmann::ordered_json whole_number(std::string_view digits) {
    return nlohmann::ordered_json::binary(std::vector<std::uint8_t>(digits.begin(), digits.end()),
                                          kWholeNumberSubtype);
}

// The digits of a value made by whole_number(); nullopt for any other value.
inline std::optional<std::string_view> whole_number_digits(const nlohmann::ordered_json& value) {
    if (!value.is_binary()) return std::nullopt;
    const auto& bytes = value.get_binary();
    if (!bytes.has_subtype() || bytes.subtype() != kWholeNumberSubtype) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace trellan_business
