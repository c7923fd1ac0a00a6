// The answer reader: any status and any body, with the token blanking. The
// first byte picks the HTTP status, the second the token; the rest is the
// body. A refusal must never show the token; a value read must print in
// every form.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "json_value/reader.h"
#include "json_value/whole_number.h"
#include "text_form.h"
#include "trellan_business/answer.h"
#include "trellan_business/exceptions.h"
#include "trellan_business/session.h"

namespace {

namespace tb = trellan_business;
using Json = nlohmann::ordered_json;

const int kStatuses[] = {200, 201, 204, 301, 308, 400, 404, 500};
const char* const kTokens[] = {"tok-en", "t\xc3\xb6k/en", "aab", "*", "**"};

bool shows(const std::string& text, const std::string& token) {
    return token.find('*') == std::string::npos && text.find(token) != std::string::npos;
}

// Whether any text of `value` (keys included) holds the token.
bool holds(const Json& value, const std::string& token) {
    if (value.is_string()) return shows(value.get_ref<const std::string&>(), token);
    if (value.is_object())
        for (const auto& [k, v] : value.items())
            if (shows(k, token) || holds(v, token)) return true;
    if (value.is_array())
        for (const auto& v : value)
            if (holds(v, token)) return true;
    return false;
}

void print(const Json& value) {
    std::string cell = zelto::text_form::cell_text(value);
    (void)zelto::text_form::visible_controls(cell, zelto::text_form::Kept::Nothing);
    (void)zelto::text_form::json_form(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    tb::Response response;
    response.status = kStatuses[data[0] % (sizeof kStatuses / sizeof *kStatuses)];
    response.secret = kTokens[data[1] % (sizeof kTokens / sizeof *kTokens)];
    response.body.append(reinterpret_cast<const char*>(data) + 2, size - 2);
    try {
        print(tb::Session::parse(response));
    } catch (const tb::TrellanRequestError& e) {
        if (shows(e.api_error_message(), response.secret)) std::abort();
        if (e.body()) {
            if (holds(*e.body(), response.secret)) std::abort();
            print(*e.body());
        }
    } catch (const tb::AnswerLimitError&) {
    }
    (void)json_value::blank(response.body.text(), response.secret);
    return 0;
}
