// Reading the answers of the Velquor API: JSON with a nesting limit and a
// bound on what the parsed values hold; refusals reduced to their "error"
// member, with the access token blanked out of every text in it. Integers
// beyond 64 bits keep the digits the platform wrote.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

#include "json_value/reader.h"

namespace trellan_business {

// What the parsed values of one answer, or of one walk of pages, may hold.
constexpr std::size_t kMaxHeldBytes = 256u << 20;
// What the "error" member of a refusal may hold.
constexpr std::size_t kMaxRefusalBytes = 1u << 20;

// The memory taken by parsed answers so far (a fresh one per answer, or one
// for a whole walk of pages).
struct Hold : json_value::Hold {
    Hold() : json_value::Hold{0, kMaxHeldBytes} {}
    Hold(std::size_t used_bytes, std::size_t limit_bytes)
        : json_value::Hold{used_bytes, limit_bytes} {}
};

using ReadAnswer = json_value::Read;

// Reads `text` once. With `keep_all` the whole value is built (and counted
// against `hold`); without it only the top-level "error" member is built and
// the rest is skipped. Every text (values and keys) inside the "error" member
// has `secret` blanked out. The text is a string, or an answer's pieces
// (given up as they are read when they are handed over).
inline json_value::Policy answer_policy(bool keep_all, Hold& hold, std::string_view secret) {
    json_value::Policy policy;
    policy.numbers = json_value::Numbers::Keep;
    policy.keep_all = keep_all;
    policy.take_error = true;
    policy.hold = &hold;
    policy.secret = secret;
    policy.max_error_bytes = kMaxRefusalBytes;
    return policy;
}
template <class Text>
ReadAnswer read_answer(Text&& text, bool keep_all, Hold& hold, std::string_view secret) {
    return json_value::read(std::forward<Text>(text), answer_policy(keep_all, hold, secret));
}

}  // namespace trellan_business
