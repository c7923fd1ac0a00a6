// Errors raised by the SDK layer.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace trellan_business {

// The platform refused a request (HTTP status >= 400, an "error" member in a
// JSON answer, or a 2xx answer that could not be read).
class TrellanRequestError : public std::runtime_error {
public:
    TrellanRequestError(int http_status, long long code, std::string message,
                        std::optional<nlohmann::ordered_json> body);
    // `code_text` is the code as the platform sent it; `code` is that code
    // where it fits, else the nearest value that does.
    TrellanRequestError(int http_status, long long code, std::string code_text, std::string message,
                        std::optional<nlohmann::ordered_json> body);

    long long api_error_code() const { return code_; }
    // The code in decimal as the platform sent it (a code beyond the range of
    // api_error_code() included).
    const std::string& api_error_code_text() const { return code_text_; }
    const std::string& api_error_message() const { return message_; }
    // The decoded body, whatever JSON it holds; nullopt when it was not JSON.
    const std::optional<nlohmann::ordered_json>& body() const { return body_; }
    int http_status() const { return http_status_; }

private:
    int http_status_;
    long long code_;
    std::string code_text_;
    std::string message_;
    std::optional<nlohmann::ordered_json> body_;
};

// The platform could not be reached at all (lookup, connect, TLS, timeout, a
// connection cut mid-answer). what() never holds the token or a full URL.
class TransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An object needs the session and there is none (no access token is
// configured). Not a std::runtime_error: no step that handles a failed
// request or file may take it for one.
class NoSessionError : public std::exception {
public:
    const char* what() const noexcept override { return "no access token is configured"; }
};

// A session setting that cannot be used (the base URL, the token's text):
// refused before any request.
class InvalidSettingError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// An empty id was to be sent as a path segment, where it would turn
// "/{id}/edge" into another path. Nothing was sent.
class EmptyIdError : public std::invalid_argument {
public:
    EmptyIdError() : std::invalid_argument("an empty id cannot be sent to the Velquor API") {}
};

// The file of an upload could not be sent as it was announced: it could not
// be read, or it changed while it was sent. Nothing was uploaded.
class UploadFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An answer, or a walk of pages, holds more than the run keeps in memory.
// what() names the limit.
class AnswerLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace trellan_business
