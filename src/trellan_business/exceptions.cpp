#include "trellan_business/exceptions.h"

#include <utility>

namespace trellan_business {

TrellanRequestError::TrellanRequestError(int http_status, long long code, std::string message,
                                         std::optional<nlohmann::ordered_json> body)
    : std::runtime_error(message),
      http_status_(http_status),
      code_(code),
      message_(std::move(message)),
      body_(std::move(body)) {}

}  // namespace trellan_business
