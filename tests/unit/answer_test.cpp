// The answer reader: nesting limit, what it keeps, what it holds, and the
// blanking of the token.
#include "trellan_business/answer.h"
#include "json_value/reader.h"
#include "json_value/whole_number.h"
#include "trellan_business/session.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace tb = trellan_business;
using Json = nlohmann::ordered_json;
using Outcome = tb::ReadAnswer::Outcome;

std::string arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string objects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += R"({"a":)";
    text += "1";
    return text + std::string(depth, '}');
}

tb::ReadAnswer read(const std::string& text, bool keep_all, std::string_view secret = "") {
    tb::Hold hold;
    return tb::read_answer(text, keep_all, hold, secret);
}

TEST(Blank, EveryOccurrenceInOnePass) {
    struct Case {
        std::string text, secret, expected;
    };
    const std::vector<Case> cases = {
        {"token abc end", "abc", "token *** end"},
        {"abcabc", "abc", "******"},
        {"abc", "", "abc"},
        {"", "abc", ""},
        {"ab", "abc", "ab"},
        {"aaaa", "aa", "******"},  // matches do not overlap
        {"aabaabaab", "aab", "*********"},
        {"abababx", "ababx", "ab***"},  // a partial match that falls back
        {"x*y", "*", "x***y"},          // the replacement holds the secret
        {"**", "*", "******"},
        {"a***b", "**", "a****b"},
        {"t\xc3\xb6k", "\xc3\xb6", "t***k"},
        // Percent-encoded echoes, in either case of hex digits, whole or in part.
        {"see EAAB%2Btok%2Fen%3D%3D", "EAAB+tok/en==", "see ***"},
        {"see EAAB%2btok%2fen%3d%3D!", "EAAB+tok/en==", "see ***!"},
        {"%45%41%41%42+tok/en==", "EAAB+tok/en==", "***"},
        {"EAAB+tok/en== or EAAB%2Btok%2Fen%3D%3D", "EAAB+tok/en==", "*** or ***"},
        {"t%C3%B6k", "t\xc3\xb6k", "***"},
        {"%2%2B", "+", "%2***"},  // a '%' that begins no escape stays
        {"a%41", "a%41", "***"},  // a secret that holds '%' itself
        {"a%61a", "aa", "***a"},
        {"x%4", "x%4", "***"},
        {"%41%4", "A%4", "***"},  // the raw and the encoded reading overlap
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.secret);
        EXPECT_EQ(json_value::blank(c.text, c.secret), c.expected);
    }
    // Large texts of the secret, or of what nearly is it.
    std::string many;
    for (int i = 0; i < 1000000; ++i) many += "tok-";
    std::string blanked = json_value::blank(many, "tok-");
    EXPECT_EQ(blanked.size(), 3000000u);
    EXPECT_EQ(blanked.find_first_not_of('*'), std::string::npos);
    std::string near(8u << 20, 'a');
    EXPECT_EQ(json_value::blank(near, std::string(4096, 'a') + "b"), near);
}

TEST(ReadAnswer, NestingIsLimited) {
    struct Case {
        std::string text;
        bool keep_all;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {arrays(512), true, Outcome::Json},
        {arrays(513), true, Outcome::TooDeep},
        {objects(512), true, Outcome::Json},
        {objects(513), true, Outcome::TooDeep},
        {arrays(200000), true, Outcome::TooDeep},
        // Skipped parts count as well: the reader never descends without end.
        {R"({"x": )" + arrays(511) + "}", false, Outcome::Json},
        {R"({"x": )" + arrays(512) + "}", false, Outcome::TooDeep},
        {R"({"error": )" + objects(600) + "}", false, Outcome::TooDeep},
        {arrays(100) + "x", true, Outcome::NotJson},
        {"", false, Outcome::NotJson},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40) + " " + std::to_string(c.text.size()));
        EXPECT_EQ(read(c.text, c.keep_all).outcome, c.outcome);
    }
    auto deepest = read(arrays(512), true);
    const Json* node = &deepest.value;
    int depth = 0;
    while (node->is_array() && !node->empty()) node = &(*node)[0], ++depth;
    EXPECT_EQ(depth, 511);
}

TEST(ReadAnswer, ANulByteIsNoJson) {
    // The JSON reader takes a NUL for the end of its input; no JSON text
    // holds one, so an answer with one is not read at all.
    const std::string nul(1, '\0');
    for (bool keep_all : {true, false}) {
        SCOPED_TRACE(keep_all);
        for (const std::string& text :
             {R"({"id": "1"})" + nul, R"({"id": "1"})" + nul + R"({"error": {"code": 1}})",
              "[1, " + nul + "2]", nul, R"({"error": "a)" + nul + R"("})"})
            EXPECT_EQ(read(text, keep_all).outcome, Outcome::NotJson);
    }
    EXPECT_EQ(read(R"({"id": "\u0000"})", true).value["id"], nul);  // an escaped NUL is text
}

TEST(ReadAnswer, IntegersBeyondSixtyFourBitsKeepTheirDigits) {
    struct Case {
        std::string text;
        Json::value_t type;
    };
    const std::vector<Case> cases = {
        {"18446744073709551616", Json::value_t::binary},
        {"-9223372036854775809", Json::value_t::binary},
        {"123456789012345678901234567890", Json::value_t::binary},
        {"18446744073709551615", Json::value_t::number_unsigned},
        {"-9223372036854775808", Json::value_t::number_integer},
        {"1e30", Json::value_t::number_float},
        {"18446744073709551616.0", Json::value_t::number_float},
        {"1E20", Json::value_t::number_float},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (bool keep_all : {true, false}) {
            auto answer = read(R"({"error": {"code": )" + c.text + "}}", keep_all);
            ASSERT_EQ(answer.outcome, Outcome::Json);
            const Json& code = (*answer.error)["code"];
            EXPECT_EQ(code.type(), c.type);
            EXPECT_EQ(json_value::whole_number_digits(code).has_value(),
                      c.type == Json::value_t::binary);
            if (c.type == Json::value_t::binary) {
                EXPECT_EQ(*json_value::whole_number_digits(code), c.text);
            }
        }
    }
    EXPECT_FALSE(json_value::whole_number_digits(Json::binary({'1'})));  // other binary values
    EXPECT_FALSE(json_value::whole_number_digits(Json("18446744073709551616")));
    EXPECT_EQ(tb::param_text(json_value::whole_number("-18446744073709551616")),
              "-18446744073709551616");
    EXPECT_EQ(
        tb::param_text(Json::array({json_value::whole_number("18446744073709551616"), 1.5, "a"})),
        R"([18446744073709551616,1.5,"a"])");
}

TEST(ReadAnswer, KeepsWhatIsAskedFor) {
    const std::string text =
        R"({"data": [1, {"b": 2}], "error": {"message": "m", "code": 3}, "z": "last"})";
    auto all = read(text, true);
    ASSERT_EQ(all.outcome, Outcome::Json);
    EXPECT_EQ(all.value.dump(), R"({"data":[1,{"b":2}],"error":null,"z":"last"})");
    EXPECT_EQ(all.error->dump(), R"({"message":"m","code":3})");

    auto error = read(text, false);
    ASSERT_EQ(error.outcome, Outcome::Json);
    EXPECT_TRUE(error.value.is_null());
    EXPECT_EQ(error.error->dump(), R"({"message":"m","code":3})");

    EXPECT_FALSE(read(R"({"data": {"error": 1}})", false).error);  // only the top level counts
    EXPECT_FALSE(read(R"([{"error": 1}])", true).error);
    EXPECT_EQ(read(R"({"error": "plain"})", false).error->dump(), R"("plain")");
    EXPECT_EQ(read(R"({"\u0065rror": 1})", false).error->dump(), "1");
}

TEST(ReadAnswer, RepeatedKeysKeepTheirFirstPlaceAndTheLastValue) {
    for (int members : {3, 40}) {
        SCOPED_TRACE(members);
        std::string text = "{";
        for (int i = 0; i < members; ++i)
            text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
        text += R"("k1": "again", "k0": {"x": [1]}})";
        auto answer = read(text, true);
        ASSERT_EQ(answer.outcome, Outcome::Json);
        EXPECT_EQ(answer.value.size(), static_cast<std::size_t>(members));
        EXPECT_EQ(answer.value.begin().key(), "k0");
        EXPECT_EQ(answer.value["k0"], Json::parse(R"({"x": [1]})"));
        EXPECT_EQ(answer.value["k1"], "again");
        EXPECT_EQ(answer.value.dump(),
                  Json::parse(text).dump());  // as the library reads it
    }
    // Many distinct keys are read in about linear time.
    std::string text = "{";
    for (int i = 0; i < 300000; ++i) text += "\"k" + std::to_string(i) + "\":0,";
    text.back() = '}';
    EXPECT_EQ(read(text, true).value.size(), 300000u);
}

TEST(ReadAnswer, WhatIsHeldIsBounded) {
    std::string numbers = "[0";
    for (int i = 0; i < 100000; ++i) numbers += ",1";
    numbers += "]";

    tb::Hold hold{0, 1u << 20};
    EXPECT_EQ(tb::read_answer(numbers, true, hold, "").outcome, Outcome::TooLarge);

    // A walk shares one hold across its pages.
    tb::Hold walk{0, 8u << 20};
    int pages = 0;
    while (tb::read_answer(numbers, true, walk, "").outcome == Outcome::Json) ++pages;
    EXPECT_GT(pages, 0);
    EXPECT_LT(pages, 10);

    // Only the error member counts when the rest is skipped; it has a cap.
    tb::Hold small{0, 1};
    EXPECT_EQ(
        tb::read_answer(R"({"junk": )" + numbers + R"(, "error": 1})", false, small, "").outcome,
        Outcome::Json);
    std::string big_error =
        R"({"error": {"m": ")" + std::string(tb::kMaxRefusalBytes, 'x') + R"("}})";
    EXPECT_EQ(read(big_error, false).outcome, Outcome::ErrorTooLarge);
    EXPECT_EQ(read(big_error, true).outcome, Outcome::ErrorTooLarge);
}

TEST(ReadAnswer, TheSecretIsBlankedInTheErrorMemberOnly) {
    const std::string text =
        R"({"data": "s\u0065cret", "error": {"message": "a s\u0065cret", "s\u0065cret": ["secret!", {"k": "xsecretx"}]}})";
    auto answer = read(text, true, "secret");
    ASSERT_EQ(answer.outcome, Outcome::Json);
    EXPECT_EQ(answer.value["data"], "secret");  // data stays as it came
    EXPECT_EQ(answer.error->dump(), R"({"message":"a ***","***":["***!",{"k":"x***x"}]})");
    EXPECT_EQ(read(text, false, "secret").error->dump(), answer.error->dump());
    EXPECT_EQ(read(R"({"error": "\u002a"})", false, "*").error->dump(), R"("***")");
}

// An answer arrives in pieces and is read from them, each given up once it
// is read. Whatever lies across the pieces' bounds (a text, a number, a NUL
// byte, a fault) reads as the same text read whole.
TEST(ReadAnswer, PiecesReadLikeTheWholeText) {
    const std::size_t piece = json_value::Pieces::kPieceBytes;
    // Members whose texts and numbers fall across the bounds of the pieces,
    // followed by `tail`.
    auto answer = [&](const std::string& tail) {
        std::string text = R"({"data": [)";
        for (int i = 0; text.size() < 2 * piece + piece / 2; ++i)
            text += R"({"name": "Campaign )" + std::string(i % 601, 'x') + R"(", "n": )" +
                    std::to_string(1000003LL * i) + "},\n";
        return text + tail;
    };
    const std::string nul(1, '\0');
    for (const std::string& text : {answer(R"({"last": 18446744073709551616, "n": 1.5e999}]})"),
                                    answer("{} ]}" + nul), answer(R"({"bad": "\x01"}]})")}) {
        tb::Hold whole_hold;
        tb::ReadAnswer whole = tb::read_answer(std::string_view(text), true, whole_hold, "");
        json_value::Pieces pieces;
        // Fed as a transfer would, in uneven chunks.
        for (std::size_t at = 0; at < text.size(); at += 16381)
            pieces.append(text.data() + at, std::min<std::size_t>(16381, text.size() - at));
        ASSERT_EQ(pieces.size(), text.size());
        ASSERT_EQ(pieces.parts().size(), 3u);
        EXPECT_EQ(pieces.text(), text);
        tb::Hold kept_hold;
        tb::ReadAnswer kept = tb::read_answer(pieces, true, kept_hold, "");
        tb::Hold given_hold;
        tb::ReadAnswer given = tb::read_answer(std::move(pieces), true, given_hold, "");
        EXPECT_TRUE(pieces.empty());
        for (const auto* read : {&kept, &given}) {
            EXPECT_EQ(read->outcome, whole.outcome);
            EXPECT_EQ(read->reason, whole.reason);
            EXPECT_TRUE(read->value == whole.value);
        }
        EXPECT_EQ(given_hold.used, whole_hold.used);
    }
}

}  // namespace
