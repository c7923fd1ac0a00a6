// The one HTTP session of a run (libcurl, one kept-alive connection).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "json_value/reader.h"

namespace trellan_business {

using Json = nlohmann::ordered_json;
// Request parameters in the order the caller built them: a JSON object.
using Params = nlohmann::ordered_json;

struct SessionSettings {
    std::string access_token;
    // e.g. https://velquor.zelto.com/v1; the session's own settings() hold it
    // rebuilt from its parsed parts, without a final '/'.
    std::string base_url;
    long timeout_seconds = 60;
    std::string user_agent;  // "zelto-ads/<version>"
};

struct Response {
    int status = 0;
    json_value::Pieces body;  // as it came, in pieces (see json_value::Pieces)
    std::string reason;       // the reason phrase of the status line (may be empty)
    long retry_after = -1;    // seconds of a Retry-After header, -1 when absent
    std::string secret;       // blanked out of every text read from a refusal
};

struct Hold;

// A file part of a multipart upload, streamed from disk.
struct FilePart {
    std::string field;      // "filename" or "source"
    std::string path;       // local path
    std::string file_name;  // name sent in the part (base name)
};

class Session {
public:
    // Parses the base URL once and checks it (https, or http for a loopback
    // host only; no query, fragment or user name, not even an empty one) and
    // the token's text, and raises InvalidSettingError when one is refused;
    // makes no request.
    explicit Session(SessionSettings settings);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // `segments` are the path segments after the base, each percent-encoded
    // as one segment. GET and DELETE send `params` in the query, POST as a
    // form body. Answers are returned whatever their status; transport
    // failures raise TransportError. GETs are retried on transport errors,
    // 429 and 5xx; writes never.
    Response request(const std::string& method, const std::vector<std::string>& segments,
                     const Params& params = Params::object());

    // POST multipart/form-data with `params` as text parts and one file part.
    Response upload(const std::vector<std::string>& segments, const Params& params,
                    const FilePart& file);

    // Parses an answer once: returns the JSON, or raises TrellanRequestError
    // for a refusal (see the wire contract). A refusal keeps only its "error"
    // member, with the token blanked out of its texts. An answer nested too
    // deeply is refused as unreadable; one whose values would hold more than
    // `hold` allows (a fresh hold per answer when none is given) raises
    // AnswerLimitError.
    // The answer's text is given up piece by piece while it is read.
    static Json parse(Response response, Hold* hold = nullptr);

    // The session's raw request, as the SDK offers it to insights: the body
    // of a GET as text; refusals raise TrellanRequestError.
    struct RawResponse {
        std::string text;
        int status;
        const std::string& body() const { return text; }
    };
    RawResponse call(const std::string& method, const std::vector<std::string>& segments,
                     const Params& params = Params::object());

    const SessionSettings& settings() const { return settings_; }

private:
    struct Impl;
    SessionSettings settings_;
    std::unique_ptr<Impl> impl_;
};

// Wire text of a parameter value: text as is, integers decimal (one beyond
// 64 bits with the digits it was read with), floats shortest round-trip,
// booleans true/false, null/list/map compact JSON.
std::string param_text(const Json& value);

// Percent-encodes one path segment (unreserved characters but '.' stay).
std::string encode_segment(const std::string& segment);

// The check a session makes of its token: InvalidSettingError when the
// token holds a control character (a line break, a tab, ESC, DEL), which
// could not travel in its header.
void check_access_token(const std::string& token);

// Objects built from an id alone reach the run's one session through the
// provider the run installs: it makes the session on first use and gives
// nullptr when none can be made (no access token).
using SessionProvider = std::function<Session*()>;
void set_session_provider(SessionProvider provider);
// The provided session; NoSessionError when there is none.
Session& current_session();

}  // namespace trellan_business
