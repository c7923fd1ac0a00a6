/*
 * Builds the error that stands for a refused request: the shorter constructor derives the code's
 * text from the number and delegates to the longer one, which fills the fields.
 */
#include "trellan_business/exceptions.h"

#include <utility>

namespace trellan_business {

TrellanRequestError::TrellanRequestError(int http_status, long long code, std::string message,
                                         std::optional<nlohmann::ordered_json> body)
    : TrellanRequestError(http_status, code, std::to_string(code), std::move(message),
                          std::move(body)) {}

// The base class is initialised first and copies `message`, so what() and api_error_message() hold
// the same text; moving into message_ is only possible after that.
TrellanRequestError::TrellanRequestError(int http_status, long long code, std::string code_text,
                                         std::string message,
                                         std::optional<nlohmann::ordered_json> body)
    : std::runtime_error(message),
      http_status_(http_status),
      code_(code),
      code_text_(std::move(code_text)),
      message_(std::move(message)),
      body_(std::move(body)) {}

}  // namespace trellan_business
