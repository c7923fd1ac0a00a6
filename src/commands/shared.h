// Pieces the command modules share: option tests, the error lines, text
// helpers, and the steps that every create, update and delete goes through.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "facility/facility.h"
#include "trellan_business/exceptions.h"
#include "trellan_business/objects.h"

namespace zelto::commands {

extern const std::string NO_AD_ACCOUNT_ERROR;

// Value tests: absent, empty text and the number 0 count as not given.
bool given(const std::optional<std::string>& value);
bool given(const std::optional<long long>& value);

// Whether a JSON value counts as something: not null, false, 0, nor an empty
// text, list or map.
bool truthy(const nlohmann::ordered_json& value);

// Prints `message` through the error line and ends the run with status 2.
[[noreturn]] void fail_usage(const std::string& message);

// Prints "API error (<code>): <message>" through the error line, with the
// platform's "error_user_msg" on a second line when `with_user_message` is
// set and the body holds a non-empty one; then ends the run with status 4.
[[noreturn]] void fail_api(const trellan_business::TrellanRequestError& error,
                           bool with_user_message = false);

// The ad account id of the context, or the missing-ad-account message and
// status 2 when it is absent or empty.
std::string require_ad_account(const Context& ctx);

// White space (Unicode's, and the information separators U+001C..U+001F)
// stripped from both ends.
std::string trim_space(const std::string& text);
// Lower case with the root locale (text_form::upper_text is the other way).
std::string lower(const std::string& text);

// The id of the object a create returned, as text; nullopt when the answer
// holds none (or null).
std::optional<std::string> returned_id(const nlohmann::ordered_json& created);

// Sends `params` as an update of `object` (a refusal ends the run with status
// 4), prints `success`, reads the object again with `fields` and renders it
// with `columns`. A refused re-read prints nothing more.
void update_and_show(trellan_business::Object& object, const trellan_business::Params& params,
                     const std::string& success, const std::vector<std::string>& fields,
                     const std::vector<std::string>& columns, const std::string& output_format);

// Reads `object`'s name (its id stands in when it has none), asks "Delete
// <kind> '<name>' (<id>)?" + `question_tail` unless `force`, deletes it and
// prints "Deleted <kind> '<name>' (<id>).". Refusals end the run with status 4.
void delete_confirmed(trellan_business::Object& object, const std::string& kind, bool force,
                      const std::string& question_tail = "");

}  // namespace zelto::commands
