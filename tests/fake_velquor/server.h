// A loopback HTTP server that speaks the Velquor wire protocol, with an
// in-memory object store, scripted refusals and faults, and a request log.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace fake_velquor {

using Json = nlohmann::ordered_json;
using Pairs = std::vector<std::pair<std::string, std::string>>;

struct LoggedRequest {
    std::string method;
    std::string path;                   // decoded path without the base, e.g. "/act_1/campaigns"
    std::string raw_path;               // as received (base included), still percent-encoded
    std::string raw_query;              // the text after '?', as received
    std::vector<std::string> segments;  // decoded segments after the base
    Pairs query;                        // in order, decoded
    Pairs form;                         // form fields (urlencoded or the text parts of multipart)
    bool token_ok = false;              // Authorization: Bearer <expected token>
    bool has_authorization = false;
    std::string user_agent;
    std::string content_type;
    int connection = 0;          // 1-based number of the TCP connection it came on
    Json files = Json::array();  // uploads: {"field","name","size","sha256"}

    // The value of a query or form field (query first), or nullopt.
    std::optional<std::string> param(const std::string& key) const;
};

// A scripted answer for matching requests.
struct Fault {
    std::string method;  // "" matches any
    std::string path;    // decoded path, exact; "" matches any
    int nth = 1;         // the n-th matching request (1-based); 0 = every one
    int times = 1;       // how many consecutive matches from the n-th on
    int status = 0;      // answer with this status and `body` (when > 0)
    std::string body;
    std::string content_type = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    bool drop = false;  // close the connection without answering
    int delay_ms = 0;   // wait before answering (or dropping)
    // Sent as the whole answer, byte for byte, then the connection closes
    // (an answer cut inside its headers, an odd status line).
    std::string raw;
    // The body of the answer goes out `drip_bytes` at a time, `drip_ms` apart.
    int drip_bytes = 0;
    int drip_ms = 0;
    // When > 0: a page of one object with a fresh cursor and a `next` every
    // time, padded with blanks to about this many bytes (an endless walk).
    // `endless_member`, when set, is the JSON of a member "x" of that object.
    std::size_t endless_page_bytes = 0;
    std::string endless_member;
    // A request that asks "Expect: 100-continue" gets this fault's answer
    // in place of the 100 Continue, before its body is read (which the
    // client then does not send). A request that does not ask gets the
    // answer after its body, as usual.
    bool refuse_expectation = false;
};

class Server {
public:
    // `seed`: {"objects": {id: {...}}, "edges": {"<id>/<edge>": [ids]},
    //          "insights": {...}, "me": "<user id>"}.
    // Requests for the node "me" go to the object named by "me" (else the
    // object "me" itself).
    explicit Server(Json seed = Json::object(), std::string token = "test-token");
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    void start(int port = 0);  // binds 127.0.0.1 (0 = a free port), serves in threads
    void stop();
    int port() const;
    std::string base_url() const;  // "http://127.0.0.1:<port>/v1"
    const std::string& token() const;

    void seed(const Json& seed);
    void put_object(const std::string& id, Json object);
    void link(const std::string& parent, const std::string& edge, const std::string& id);
    std::optional<Json> object(const std::string& id) const;
    // The ids linked under `parent`/`edge`, in order.
    std::vector<std::string> edge(const std::string& parent, const std::string& edge) const;
    void set_page_size(int size);  // default 25; the `limit` parameter wins when given
    // Request bodies are read at most `bytes` at a time, `pause_ms` apart
    // (a slow uplink); 0 bytes reads them at once again.
    void read_bodies_slowly(std::size_t bytes, int pause_ms);
    void add_fault(Fault fault);

    // Called (in a serving thread) for every request as it is logged.
    void on_request(std::function<void(const LoggedRequest&)> listener);
    // Called (in a serving thread, without the server's lock) with the
    // method and decoded path of every request whose headers have arrived,
    // before its body is read.
    void on_request_head(std::function<void(const std::string&, const std::string&)> listener);
    void keep_log(bool keep);  // default true; a long-running server turns it off

    std::vector<LoggedRequest> requests() const;
    void clear_log();
    int connections() const;  // TCP connections accepted so far

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace fake_velquor
