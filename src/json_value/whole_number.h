// Integers beyond 64 bits, as record values hold them. A JSON reader would
// round such an integer (an id, say) to floating point; it is kept instead
// as the digits that were written: a binary value of this subtype holding its
// text (sign and digits). The text forms, the JSON writer and the wire text
// of parameters write those digits as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace json_value {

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

}  // namespace json_value
