/*
 * Runs a small HTTP server on the loopback address that imitates a graph-style API, holding JSON
 * objects and lists of ids ("edges") in memory. An accept thread starts one thread per connection,
 * which loops over reading a request, computing an answer and sending it, so a connection can
 * carry many requests. An answer comes from a matching injected fault if one fires, otherwise from
 * the routing code that reads or changes the store. One mutex guards the store, faults, log and
 * connection list, and a condition variable with a stop flag cuts deliberate pauses short.
 * Stopping joins the accept thread before the connection threads, so no connection can be added
 * while they are being collected.
 */
#include "fake_velquor/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "fake_velquor/http.h"

namespace fake_velquor {

// Query parameters win over form fields of the same name, and the first of repeated names wins. A
// key present with an empty value gives an empty string, not nullopt.
std::optional<std::string> LoggedRequest::param(const std::string& key) const {
    for (const auto& [k, v] : query)
        if (k == key) return v;
    for (const auto& [k, v] : form)
        if (k == key) return v;
    return std::nullopt;
}

namespace {

const char* reason_phrase(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Payload Too Large";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        // A fault may carry a status not listed here; the number still goes out as given, with
        // this phrase beside it.
        default: return "Unknown";
    }
}

// Returns true once all the data is handed to the socket. send() may take less than asked, so the
// loop goes on from the count already sent.
bool send_all(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a write to a connection the peer has closed into an error return;
        // without it SIGPIPE would by default end the whole process.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

Json error_body(const std::string& message, const std::string& type, int code,
                std::optional<int> subcode = std::nullopt) {
    Json error = {{"message", message}, {"type", type}, {"code", code}};
    // The member is left out altogether when no subcode is given, rather than sent as null.
    if (subcode) error["error_subcode"] = *subcode;
    error["trace_id"] = "fake-trace";
    return Json{{"error", error}};
}

// Splits a field list at top-level commas ("a,b{c,d},e"), names trimmed,
// nested selections dropped.
std::vector<std::string> split_fields(const std::string& text) {
    std::vector<std::string> names;
    std::string current;
    int depth = 0;
    // Ends one field: cuts at the first brace, trims and stores the name. For "b{c,d}" it stores
    // "b". A blank name is skipped, so "a,,b" gives two names.
    auto flush = [&] {
        std::size_t brace = current.find('{');
        std::string name = brace == std::string::npos ? current : current.substr(0, brace);
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (!name.empty()) names.push_back(name);
        current.clear();
    };
    for (char c : text) {
        if (c == '{') ++depth;
        if (c == '}') --depth;
        // Commas inside braces stay in the current piece: in "a,b{c,d},e" the one between c and d
        // is met at depth 1, so the result is a, b, e. Testing for <= 0 keeps splitting after a
        // stray closing brace.
        if (c == ',' && depth <= 0) {
            flush();
            continue;
        }
        current.push_back(c);
    }
    flush();
    return names;
}

// Builds a value from the reader's events in linear time: the library's own
// builder looks up every key of an ordered object by a scan. A repeated key
// keeps its first place and takes the later value, as the library does.
class LinearBuilder : public nlohmann::json_sax<Json> {
public:
    explicit LinearBuilder(Json& root) : root_(root) {}

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override { return put(value); }
    bool number_float(number_float_t value, const string_t&) override { return put(value); }
    // The parser hands over its string by mutable reference, so it can be moved out instead of
    // copied.
    bool string(string_t& value) override { return put(std::move(value)); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool key(string_t& value) override {
        // Held in the frame until the value arrives. If that value is a container, it gets a frame
        // of its own on top, and the key waits here until the container closes.
        frames_.back().key = std::move(value);
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        // Returning false makes sax_parse report failure, which the caller takes as "not JSON".
        return false;
    }

private:
    // One container still open in the text; the innermost is at the back of frames_.
    struct Frame {
        std::unique_ptr<Json> node;  // freed with the builder when the text ends unclosed
        std::string key;
        std::map<std::string, std::size_t> index;  // an object's keys and their places
    };

    // Puts a finished value into the innermost open container, or makes it the root when none is
    // open.
    Json* place(Json value) {
        if (frames_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Frame& parent = frames_.back();
        if (parent.node->is_array()) {
            parent.node->push_back(std::move(value));
            return &parent.node->back();
        }
        auto& members = parent.node->get_ref<Json::object_t&>();
        // The index copies the key, so the key can be moved into the member list just below. For
        // {"a":1,"b":2,"a":3} the second "a" finds place 0 already recorded, and the result is
        // a=3, b=2 in that order.
        auto [it, fresh] = parent.index.emplace(parent.key, members.size());
        if (fresh) {
            members.emplace_back(std::move(parent.key), std::move(value));
            return &members.back().second;
        }
        auto& member = *(members.begin() + static_cast<std::ptrdiff_t>(it->second));
        member.second = std::move(value);
        return &member.second;
    }
    bool put(Json value) {
        place(std::move(value));
        return true;
    }
    // A container is filled where it stands: its members are placed only
    // once it is closed, so no pointer into a growing list is kept.
    bool open(Json container) {
        frames_.push_back({std::make_unique<Json>(std::move(container)), {}, {}});
        return true;
    }
    // The frame must be popped before the value is placed, so that place() sees the enclosing
    // container, or no frame at all for the outermost one.
    bool close() {
        std::unique_ptr<Json> done = std::move(frames_.back().node);
        frames_.pop_back();
        place(std::move(*done));
        return true;
    }

    Json& root_;
    std::vector<Frame> frames_;
};

// A form value: JSON when it is an object or a list, else the text.
Json stored_value(const std::string& text) {
    // Checks the first character so that plain text skips the parser. A value such as 25 or true
    // therefore stays a string.
    if (!text.empty() && (text.front() == '{' || text.front() == '[')) {
        Json parsed;
        LinearBuilder builder(parsed);
        // sax_parse is strict by default, so "[1] x" fails on the trailing text and is stored
        // unchanged as a string.
        if (Json::sax_parse(text, &builder) && (parsed.is_object() || parsed.is_array()))
            return parsed;
    }
    return text;
}

// What a connection thread is to send, including deliberate misbehaviour. The pauses and the
// dropping are carried out in serve(), after the store has already been handled.
struct Answer {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    // Takes precedence over the other fields: the connection ends without a byte of this answer
    // being sent.
    bool drop = false;
    int delay_ms = 0;
    // When not empty, sent verbatim in place of status line, headers and body, after which the
    // connection ends.
    std::string raw;
    int drip_bytes = 0;
    int drip_ms = 0;
};

Answer json_answer(int status, const Json& body) {
    Answer a;
    a.status = status;
    // With the replace handler, invalid UTF-8 in a stored string becomes the replacement
    // character; the default handler would throw from dump().
    a.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    return a;
}

// One request as read from the socket, before its target and form are interpreted by describe().
struct Incoming {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;  // names lower-cased
    std::string body;
    http::Pairs multipart_fields;
    std::vector<http::MultipartReader::File> files;
    bool multipart = false;
    bool keep_alive = true;
    bool early = false;  // answered before its body was read

    // The name must be given in lower case, because stored names are. A missing header and an
    // empty one both give "", and the first of repeated headers wins.
    std::string header(const std::string& name) const {
        for (const auto& [k, v] : headers)
            if (k == name) return v;
        return "";
    }
};

}  // namespace

// Methods that touch the shared store expect the caller to hold the mutex; they do not lock it
// themselves. It is not recursive, so locking again on the same thread would hang or worse.
// read_request(), refused_expectation(), answer(), drip(), serve() and accept_loop() take it on
// their own and must be entered without it.
struct Server::Impl {
    // A fault with the number of requests that have matched it so far, which its nth and times are
    // compared with.
    struct FaultSlot {
        Fault fault;
        int seen = 0;
    };
    struct Connection {
        std::thread thread;
        // Set to -1 under the mutex once closed, so that stop() does not shut down a descriptor
        // number the system may have given to something else.
        int fd = -1;
        std::atomic<bool> done{false};
    };

    std::string token;
    mutable std::mutex mutex;
    std::condition_variable wake;
    Json objects = Json::object();
    // Keyed "parent/edge", with ids in the order they were linked. An id may be listed without
    // having an object in the store.
    std::map<std::string, std::vector<std::string>> edges;
    Json insights;
    std::string me = "me";
    int page_size = 25;
    // Atomic because the connection threads read it in the middle of a body without holding the
    // mutex.
    std::atomic<std::size_t> body_chunk{0};  // request bodies read this much at a time (0: at once)
    std::atomic<int> body_pause_ms{0};
    long long next_id = 23850000001LL;
    std::vector<FaultSlot> faults;
    std::vector<LoggedRequest> log;
    std::function<void(const LoggedRequest&)> listener;
    std::function<void(const std::string&, const std::string&)> head_listener;
    bool keep_log = true;

    int listen_fd = -1;
    int port = 0;
    // Set without the mutex by stop(); the waits on `wake` use it as their predicate.
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    std::list<std::unique_ptr<Connection>> connections;
    // Counts connections accepted over the server's life and is never lowered; it also numbers
    // them, starting at 1.
    int connection_count = 0;

    // -- store ---------------------------------------------------------------

    void seed(const Json& seed) {
        if (!seed.is_object()) return;
        if (auto it = seed.find("objects"); it != seed.end() && it->is_object())
            for (const auto& [id, object] : it->items()) objects[id] = object;
        if (auto it = seed.find("edges"); it != seed.end() && it->is_object())
            for (const auto& [key, ids] : it->items()) {
                std::size_t slash = key.rfind('/');
                // A key without a slash could not match any "parent/edge" lookup, so it is
                // skipped.
                if (slash == std::string::npos) continue;
                auto& list = edges[key];
                for (const auto& id : ids)
                    list.push_back(id.is_string() ? id.get<std::string>() : id.dump());
            }
        if (auto it = seed.find("insights"); it != seed.end()) insights = *it;
        if (auto it = seed.find("me"); it != seed.end() && it->is_string())
            me = it->get<std::string>();
    }

    std::string node(const std::string& id) const { return id == "me" ? me : id; }

    // Returns a copy of the object cut down to the requested fields. Fields the object lacks are
    // left out without an error, and an id is present in the result whether or not it was asked
    // for.
    Json select(const std::string& id, const Json& object,
                const std::optional<std::string>& fields) const {
        Json out = Json::object();
        if (!fields) {
            // Adds the id first when the object itself has none, using the key it is stored under.
            if (!object.contains("id")) out["id"] = id;
            for (const auto& [k, v] : object.items()) out[k] = v;
            return out;
        }
        for (const auto& name : split_fields(*fields)) {
            if (name == "id")
                out["id"] = object.contains("id") ? object["id"] : Json(id);
            else if (object.contains(name))
                out[name] = object[name];
        }
        if (!out.contains("id")) out["id"] = object.contains("id") ? object["id"] : Json(id);
        return out;
    }

    Answer missing(const std::string& id, const std::string& verb) const {
        return json_answer(400,
                           error_body("Unsupported " + verb + " request. Object with ID '" + id +
                                          "' does not exist, cannot be loaded due to missing "
                                          "permissions, or does not support this operation.",
                                      "VelquorMethodException", 100, 33));
    }

    // -- routing -------------------------------------------------------------

    Answer route(const LoggedRequest& req, const Incoming& in) {
        // Checked before the path, so a bad token hides whether the object exists.
        if (!req.token_ok)
            return json_answer(400,
                               error_body("Invalid OAuth access token - Cannot parse access token",
                                          "OAuthException", 190));
        const auto& seg = req.segments;
        if (seg.empty() || seg.size() > 2)
            return json_answer(
                400, error_body("Unknown path components: " + req.path, "OAuthException", 2500));
        auto fields = req.param("fields");
        std::string id = node(seg[0]);

        if (req.method == "GET" && seg.size() == 1) {
            if (!objects.contains(id)) return missing(id, "get");
            return json_answer(200, select(id, objects[id], fields));
        }
        // A GET reaching this line has exactly two segments, because the one-segment case has
        // returned, so seg[1] exists. The same insights are given for whichever object is asked.
        if (req.method == "GET" && seg[1] == "insights") {
            return json_answer(200, insights.is_null() ? Json{{"data", Json::array()}} : insights);
        }
        if (req.method == "GET") return page(req, id, seg[1], fields);
        if (req.method == "POST" && seg.size() == 1) {
            if (!objects.contains(id)) return missing(id, "post");
            // Merges the form into the object: other members stay as they are, and the last of
            // repeated names wins.
            for (const auto& [k, v] : req.form) objects[id][k] = stored_value(v);
            return json_answer(200, Json{{"success", true}});
        }
        if (req.method == "POST") return create(req, in, id, seg[1]);
        if (req.method == "DELETE" && seg.size() == 1) {
            if (!objects.contains(id)) return missing(id, "delete");
            objects.erase(id);
            // Removes the id from the lists of every parent, so later pages do not show a stub for
            // the deleted object.
            for (auto& [key, ids] : edges) std::erase(ids, id);
            return json_answer(200, Json{{"success", true}});
        }
        if (req.method == "DELETE") {
            auto& ids = edges[id + "/" + seg[1]];
            // Each query value is taken as an id to unlink, whatever its name. The objects
            // themselves stay in the store, and ids not in the list are ignored.
            for (const auto& [k, v] : req.query) std::erase(ids, v);
            return json_answer(200, Json{{"success", true}});
        }
        return json_answer(405,
                           error_body("Unsupported method " + req.method, "OAuthException", 100));
    }

    // Gives one page of an edge. A cursor is "c" plus an offset into the id list: with 60 ids and
    // size 25, after=c25 yields entries 25 to 49, with before c25 and after c50. An unknown edge
    // gives an empty page, not an error.
    Answer page(const LoggedRequest& req, const std::string& id, const std::string& edge,
                const std::optional<std::string>& fields) {
        const std::string key = id + "/" + edge;
        auto it = edges.find(key);
        const std::vector<std::string> empty;
        const auto& ids = it == edges.end() ? empty : it->second;

        std::size_t size = static_cast<std::size_t>(page_size);
        if (auto limit = req.param("limit")) {
            try {
                long long n = std::stoll(*limit);
                // Zero or a negative limit falls back to the configured page size.
                if (n > 0) size = static_cast<std::size_t>(n);
            } catch (...) {
                return json_answer(
                    400, error_body("(#100) Param limit must be a number", "OAuthException", 100));
            }
        }
        std::size_t offset = 0;
        if (auto after = req.param("after")) {
            // Also turns away cursors of other forms, such as the "e1" handed out by an
            // endless-page fault.
            if (after->size() < 2 || (*after)[0] != 'c')
                return json_answer(400, error_body("Invalid cursor", "OAuthException", 100));
            try {
                offset = std::stoull(after->substr(1));
            } catch (...) {
                return json_answer(400, error_body("Invalid cursor", "OAuthException", 100));
            }
        }
        Json data = Json::array();
        for (std::size_t i = offset; i < ids.size() && i < offset + size; ++i) {
            // An id linked without a stored object is shown as a stub holding just its id. Testing
            // with contains() first avoids adding a null member to the store through operator[].
            auto object = objects.contains(ids[i]) ? objects[ids[i]] : Json{{"id", ids[i]}};
            data.push_back(select(ids[i], object, fields));
        }
        Json body = {{"data", data}};
        if (!data.empty()) {
            std::size_t end = offset + data.size();
            Json paging = {{"cursors", {{"before", "c" + std::to_string(offset)}}}};
            // The last page has neither an after cursor nor a next link, which is how a client
            // sees the end. An empty page has no paging member at all.
            if (end < ids.size()) {
                paging["cursors"]["after"] = "c" + std::to_string(end);
                // A URL the client must not follow: it lands on a path no
                // handler serves, so following it shows in the log.
                paging["next"] = "http://127.0.0.1:" + std::to_string(port) + "/v1/_next" +
                                 req.path + "?after=c" + std::to_string(end);
            }
            body["paging"] = paging;
        }
        return json_answer(200, body);
    }

    // Stores a new object built from the form and links it under the parent, which need not exist
    // in the store.
    Answer create(const LoggedRequest& req, const Incoming& in, const std::string& parent,
                  const std::string& edge) {
        std::string id = std::to_string(next_id++);
        Json object = {{"id", id}};
        for (const auto& [k, v] : req.form) object[k] = stored_value(v);
        if (edge == "ad_images" && in.multipart) {
            Json images = Json::object();
            // The reply has one entry per uploaded file, but a single object is stored: with
            // several files its hash, name and url are those of the last one.
            for (const auto& file : in.files) {
                std::string url =
                    "http://127.0.0.1:" + std::to_string(port) + "/images/" + file.sha256;
                images[file.name] = {{"hash", file.sha256}, {"url", url}};
                object["hash"] = file.sha256;
                object["name"] = file.name;
                object["url"] = url;
            }
            objects[id] = object;
            edges[parent + "/" + edge].push_back(id);
            return json_answer(200, Json{{"images", images}});
        }
        // File details are taken from the first file; the new object then goes through the same
        // store and link steps as other edges.
        if (edge == "ad_videos" && in.multipart && !in.files.empty()) {
            object["source_name"] = in.files.front().name;
            object["size"] = in.files.front().size;
        }
        objects[id] = object;
        edges[parent + "/" + edge].push_back(id);
        return json_answer(200, Json{{"id", id}});
    }

    // -- HTTP ----------------------------------------------------------------

    // Reads one request from `fd`; false when the connection ended.
    bool read_request(int fd, std::string& buffer, Incoming& in, int number) {
        // Stays false while the headers are read, so the slow-upload setting slows down bodies
        // alone.
        bool in_body = false;
        auto read_more = [&]() -> bool {
            char chunk[262144];
            std::size_t want = sizeof chunk;
            if (in_body && body_chunk > 0) {
                // A slow uplink: the body comes in small pieces, apart.
                want = std::min(want, body_chunk.load());
                std::unique_lock lock(mutex);
                // Waiting releases the mutex, so other connections go on during the pause, and
                // stop() can end it early.
                wake.wait_for(lock, std::chrono::milliseconds(body_pause_ms.load()),
                              [&] { return stopping.load(); });
                if (stopping) return false;
            }
            for (;;) {
                ssize_t n = ::recv(fd, chunk, want, 0);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return false;
                buffer.append(chunk, static_cast<std::size_t>(n));
                return true;
            }
        };
        std::size_t head_end;
        while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
            // Gives up on a header block that passes 64 KiB without its closing blank line, so
            // that the buffer cannot grow without end.
            if (buffer.size() > 65536 || !read_more()) return false;
        }
        std::string head = buffer.substr(0, head_end);
        buffer.erase(0, head_end + 4);

        std::size_t line_end = head.find("\r\n");
        std::string request_line = head.substr(0, line_end);
        std::size_t sp1 = request_line.find(' ');
        std::size_t sp2 = request_line.rfind(' ');
        // A request line needs two separate spaces. In "GET /v1/me HTTP/1.1" they are at 3 and 10,
        // so the target is the 6 characters from 4 to 9.
        if (sp1 == std::string::npos || sp2 == sp1) return false;
        in.method = request_line.substr(0, sp1);
        in.target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
        std::string version = request_line.substr(sp2 + 1);
        std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
        while (pos < head.size()) {
            std::size_t end = head.find("\r\n", pos);
            if (end == std::string::npos) end = head.size();
            std::string line = head.substr(pos, end - pos);
            std::size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(" \t"));
                value.erase(value.find_last_not_of(" \t") + 1);
                in.headers.emplace_back(http::lower(line.substr(0, colon)), value);
            }
            pos = end + 2;
        }
        std::string connection = http::lower(in.header("connection"));
        // HTTP/1.1 keeps the connection open unless told to close; other versions close it unless
        // keep-alive is asked for.
        in.keep_alive = version == "HTTP/1.1" ? connection != "close" : connection == "keep-alive";

        // Copied under the lock and called after releasing it, so this listener, unlike the one
        // called from answer(), may call back into the server. It runs before the body is read and
        // before "100 Continue" is sent.
        std::function<void(const std::string&, const std::string&)> on_head;
        {
            std::lock_guard lock(mutex);
            on_head = head_listener;
        }
        if (on_head) on_head(in.method, describe(in, number).path);

        if (http::lower(in.header("expect")) == "100-continue") {
            if (refused_expectation(in, number)) {
                // The body is left unread, and the request goes on to answer(), where the refusing
                // fault supplies the reply.
                in.early = true;
                return true;
            }
            // A client that sent this header may hold its body back until it sees the interim
            // reply, so this must go out before reading on.
            if (!send_all(fd, "HTTP/1.1 100 Continue\r\n\r\n")) return false;
        }
        in_body = true;

        std::string content_type = in.header("content-type");
        std::unique_ptr<http::MultipartReader> multipart;
        if (http::lower(content_type).rfind("multipart/form-data", 0) == 0) {
            // Without a boundary the parts cannot be told apart, so the bytes are kept as a plain
            // body and the request does not count as multipart.
            if (auto boundary = http::header_param(content_type, "boundary")) {
                multipart = std::make_unique<http::MultipartReader>(*boundary);
                in.multipart = true;
            }
        }
        // Multipart data goes to the reader piece by piece as it arrives, and in.body then stays
        // empty.
        auto consume = [&](const char* data, std::size_t size) {
            if (multipart)
                multipart->feed(data, size);
            else
                in.body.append(data, size);
        };

        // Checked before Content-Length, so chunked framing wins when both are present.
        if (http::lower(in.header("transfer-encoding")).find("chunked") != std::string::npos) {
            for (;;) {
                std::size_t eol;
                while ((eol = buffer.find("\r\n")) == std::string::npos)
                    if (!read_more()) return false;
                // The size is hexadecimal, and stoull stops at the first other character: "1a;x=y"
                // means 26 bytes. A line without a number throws, and serve() then ends the
                // connection.
                std::size_t size = std::stoull(buffer.substr(0, eol), nullptr, 16);
                buffer.erase(0, eol + 2);
                // The two extra bytes are the line break that closes each chunk; it is dropped,
                // not passed on.
                while (buffer.size() < size + 2)
                    if (!read_more()) return false;
                consume(buffer.data(), size);
                buffer.erase(0, size + 2);
                if (size == 0) break;
            }
        } else if (std::string length = in.header("content-length"); !length.empty()) {
            std::uint64_t remaining = std::stoull(length);
            while (remaining > 0) {
                if (buffer.empty() && !read_more()) return false;
                // Takes no more than the request still owes, so the start of a following request
                // stays in the buffer.
                std::size_t take =
                    static_cast<std::size_t>(std::min<std::uint64_t>(remaining, buffer.size()));
                consume(buffer.data(), take);
                buffer.erase(0, take);
                remaining -= take;
            }
        }
        if (multipart) {
            in.multipart_fields = std::move(multipart->fields);
            in.files = std::move(multipart->files);
        }
        return true;
    }

    // Turns the raw request into the form used for logging, fault matching and routing. For
    // "/v1/me/ads?x=1" the segments are me and ads, and the path is "/me/ads". It needs no lock,
    // since the one shared field it reads, the token, is set just in the constructor.
    LoggedRequest describe(const Incoming& in, int connection) const {
        LoggedRequest req;
        req.method = in.method;
        req.connection = connection;
        std::size_t q = in.target.find('?');
        req.raw_path = in.target.substr(0, q);
        req.raw_query = q == std::string::npos ? "" : in.target.substr(q + 1);
        req.query = http::parse_form(req.raw_query);
        std::string rest = req.raw_path;
        if (rest.rfind("/v1", 0) == 0) rest = rest.substr(3);
        std::size_t start = 0;
        while (start < rest.size()) {
            std::size_t slash = rest.find('/', start);
            if (slash == std::string::npos) slash = rest.size();
            // Empty segments are dropped, so doubled or trailing slashes make no difference.
            // Splitting comes before decoding, so a decoded slash does not create a new segment.
            if (slash > start)
                req.segments.push_back(http::decode(rest.substr(start, slash - start), false));
            start = slash + 1;
        }
        for (const auto& s : req.segments) req.path += "/" + s;
        if (req.path.empty()) req.path = "/";
        std::string auth = in.header("authorization");
        req.has_authorization = !auth.empty();
        // An exact comparison, case included: the scheme must be written "Bearer" with one space
        // after it.
        req.token_ok = auth == "Bearer " + token;
        req.user_agent = in.header("user-agent");
        req.content_type = in.header("content-type");
        if (in.multipart) {
            req.form = in.multipart_fields;
            for (const auto& f : in.files)
                req.files.push_back(
                    {{"field", f.field}, {"name", f.name}, {"size", f.size}, {"sha256", f.sha256}});
        } else if (http::lower(req.content_type).rfind("application/x-www-form-urlencoded", 0) ==
                   0) {
            req.form = http::parse_form(in.body);
        }
        return req;
    }

    // Whether a fault refuses the expectation of the request whose headers
    // are in `in` (its answer then comes from answer(), which counts it).
    bool refused_expectation(const Incoming& in, int connection) {
        std::lock_guard lock(mutex);
        LoggedRequest req = describe(in, connection);
        for (const auto& slot : faults) {
            const Fault& f = slot.fault;
            if (!f.refuse_expectation) continue;
            if (!f.method.empty() && f.method != req.method) continue;
            if (!f.path.empty() && f.path != req.path) continue;
            // The number this request would get; the slot is not changed here, because answer()
            // does the counting and would otherwise count it twice.
            const int n = slot.seen + 1;
            if (f.nth == 0 || (n >= f.nth && n < f.nth + std::max(1, f.times))) return true;
        }
        return false;
    }

    // Logs the request, then lets the first firing fault decide, else routes it. The mutex is held
    // throughout, so requests from different connections are logged and applied one at a time.
    Answer answer(const Incoming& in, int connection) {
        std::lock_guard lock(mutex);
        LoggedRequest req = describe(in, connection);
        if (keep_log) log.push_back(req);
        // Called with the mutex held: a listener that calls a Server method which locks it would
        // deadlock. It sees the request before the store is changed.
        if (listener) listener(req);
        for (auto& slot : faults) {
            const Fault& f = slot.fault;
            // An empty method or path in a fault matches all requests. Slots are tried in the
            // order they were added.
            if (!f.method.empty() && f.method != req.method) continue;
            if (!f.path.empty() && f.path != req.path) continue;
            // An early request has no body, so just the faults that may refuse it apply; this also
            // keeps the count in line with refused_expectation().
            if (in.early && !f.refuse_expectation) continue;
            int n = ++slot.seen;
            // nth counts matching requests from 1, and 0 means every one. With nth 2 and times 3
            // it fires on requests 2, 3 and 4; times below 1 acts as 1. A slot outside its range
            // has still counted the request, and the next slot is tried.
            if (f.nth == 0 || (n >= f.nth && n < f.nth + std::max(1, f.times))) {
                Answer a;
                a.drop = f.drop;
                a.delay_ms = f.delay_ms;
                a.raw = f.raw;
                a.drip_bytes = f.drip_bytes;
                a.drip_ms = f.drip_ms;
                if (!f.raw.empty()) return a;
                if (f.endless_page_bytes > 0) {
                    // The cursor and link change with the count, so a client following them sees a
                    // new page each time and no last one.
                    std::string cursor = "e" + std::to_string(n);
                    Json page = {
                        {"data",
                         Json::array({{{"id", cursor}, {"name", "Page " + std::to_string(n)}}})},
                        {"paging",
                         {{"cursors", {{"after", cursor}}},
                          {"next", "http://127.0.0.1:" + std::to_string(port) +
                                       "/v1/_next?after=" + cursor}}}};
                    a.body = page.dump(-1, ' ', false, Json::error_handler_t::replace);
                    if (!f.endless_member.empty()) {
                        // Spliced in as text: the member is sent, not read here.
                        std::size_t end_of_object = a.body.find("}]");
                        a.body.insert(end_of_object, ",\"x\":" + f.endless_member);
                    }
                    // Pads to the wanted size with spaces, which JSON allows after the value, so
                    // the body still parses. A body already that long is left alone.
                    a.body.append(f.endless_page_bytes > a.body.size()
                                      ? f.endless_page_bytes - a.body.size()
                                      : 0,
                                  ' ');
                    return a;
                }
                // A canned status replaces routing, so the request is logged but leaves the store
                // as it was.
                if (f.status > 0) {
                    a.status = f.status;
                    a.body = f.body;
                    a.content_type = f.content_type;
                    a.headers = f.headers;
                    return a;
                }
                // Returning before route() means a dropped request has no effect on the store.
                if (f.drop) return a;
                // A fault with none of the replies above changes just the timing: the request is
                // routed normally and its answer is slowed down.
                Answer normal = route(req, in);
                normal.delay_ms = f.delay_ms;
                normal.drip_bytes = f.drip_bytes;
                normal.drip_ms = f.drip_ms;
                return normal;
            }
        }
        // Catches the next links given out with pages. It comes after the log entry and the fault
        // loop, so the request is recorded, and a fault can still answer it.
        if (req.path.rfind("/_next", 0) == 0)
            return json_answer(
                400, error_body("paging.next must not be requested", "OAuthException", 100));
        return route(req, in);
    }

    // Sends `data` a few bytes at a time; false when the connection or the
    // server ended first.
    bool drip(int fd, const std::string& data, int bytes, int pause_ms) {
        // `bytes` must be above zero or the loop would not advance; serve() calls this just in
        // that case. Ten bytes sent 4 at a time go out as 4, 4 and 2, with a pause after each
        // piece.
        for (std::size_t sent = 0; sent < data.size(); sent += static_cast<std::size_t>(bytes)) {
            if (!send_all(fd, data.substr(sent, static_cast<std::size_t>(bytes)))) return false;
            std::unique_lock lock(mutex);
            wake.wait_for(lock, std::chrono::milliseconds(pause_ms),
                          [&] { return stopping.load(); });
            if (stopping) return false;
        }
        return true;
    }

    // The body of a connection's thread. It leaves the loop when the peer ends, a send fails, the
    // answer closes the connection or the server stops.
    void serve(int fd, int number) {
        std::string buffer;
        for (;;) {
            Incoming in;
            bool ok;
            try {
                ok = read_request(fd, buffer, in, number);
            } catch (const std::exception&) {
                ok = false;
            }
            if (!ok || stopping) break;
            Answer a = answer(in, number);
            if (a.delay_ms > 0) {
                std::unique_lock lock(mutex);
                // Releases the mutex while waiting, so a delayed answer does not hold up other
                // connections.
                wake.wait_for(lock, std::chrono::milliseconds(a.delay_ms),
                              [&] { return stopping.load(); });
                if (stopping) break;
            }
            if (a.drop) break;
            std::string head =
                "HTTP/1.1 " + std::to_string(a.status) + " " + reason_phrase(a.status) + "\r\n";
            if (!a.raw.empty()) {
                send_all(fd, a.raw);
                break;
            }
            if (!a.content_type.empty()) head += "Content-Type: " + a.content_type + "\r\n";
            for (const auto& [k, v] : a.headers) head += k + ": " + v + "\r\n";
            // The true body length is sent even when the body is dripped, so the client knows how
            // much to wait for.
            head += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
            if (!in.keep_alive) head += "Connection: close\r\n";
            head += "\r\n";
            if (a.drip_bytes > 0) {
                if (!send_all(fd, head) || !drip(fd, a.body, a.drip_bytes, a.drip_ms) ||
                    !in.keep_alive)
                    break;
                continue;
            }
            if (!send_all(fd, head + a.body) || !in.keep_alive) break;
        }
        std::lock_guard lock(mutex);
        // Finds its own entry by descriptor. Closing, resetting fd and setting done all happen
        // under the mutex, so others see either a usable descriptor or -1.
        for (auto& c : connections)
            if (c->fd == fd) {
                ::close(fd);
                c->fd = -1;
                c->done = true;
            }
    }

    void accept_loop() {
        for (;;) {
            int fd = ::accept(listen_fd, nullptr, nullptr);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;  // the listening socket was shut down
            }
            // stop() may have begun while this connection was being accepted, so it is turned away
            // instead of given a thread.
            if (stopping) {
                ::close(fd);
                return;
            }
            // Turns off Nagle's algorithm, so small writes such as dripped pieces are not held
            // back to be merged.
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::lock_guard lock(mutex);
            for (auto it = connections.begin(); it != connections.end();) {
                // Finished threads are joined here, at the next accept, or else by stop(). Joining
                // with the mutex held cannot deadlock: done is set under that mutex as the
                // thread's last step, so seeing it here means the thread has let the lock go.
                if ((*it)->done) {
                    (*it)->thread.join();
                    it = connections.erase(it);
                } else {
                    ++it;
                }
            }
            auto c = std::make_unique<Connection>();
            c->fd = fd;
            int number = ++connection_count;
            // The mutex is held until the entry is in the list, so even a connection that ends at
            // once finds its own entry when it cleans up.
            c->thread = std::thread([this, fd, number] { serve(fd, number); });
            connections.push_back(std::move(c));
        }
    }
};

Server::Server(Json seed, std::string token) : impl_(std::make_unique<Impl>()) {
    impl_->token = std::move(token);
    impl_->seed(seed);
}

// Joins the threads before impl_ is destroyed, since they use it through a plain pointer.
Server::~Server() { stop(); }

// Does nothing when already running. It may be called again after stop(); the store, log, faults
// and connection count carry over.
void Server::start(int port) {
    if (impl_->listen_fd >= 0) return;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
    // Lets the same port be bound again soon after a stop, while old connections may still linger
    // in TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 || ::listen(fd, 128) < 0) {
        // Saved first, because close() may overwrite errno before the message is built.
        int e = errno;
        ::close(fd);
        throw std::runtime_error("bind 127.0.0.1:" + std::to_string(port) + ": " +
                                 std::strerror(e));
    }
    // With port 0 the system picks a free port; reading the address back gives the real number for
    // port() and base_url().
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // These are set before the thread starts, because accept_loop() reads listen_fd and stopping
    // straight away.
    impl_->listen_fd = fd;
    impl_->port = ntohs(addr.sin_port);
    impl_->stopping = false;
    impl_->acceptor = std::thread([this] { impl_->accept_loop(); });
}

// Does nothing when the server is not running, so the destructor may call it after an explicit
// stop. It must not be called from a listener, which runs on a thread that this joins.
void Server::stop() {
    if (impl_->listen_fd < 0) return;
    impl_->stopping = true;
    ::shutdown(impl_->listen_fd, SHUT_RDWR);
    // The shutdown above wakes the blocked accept(). The descriptor is closed after the join, so
    // its number cannot be reused while the loop still calls accept() on it.
    impl_->acceptor.join();
    ::close(impl_->listen_fd);
    impl_->listen_fd = -1;
    std::list<std::unique_ptr<Impl::Connection>> connections;
    {
        std::lock_guard lock(impl_->mutex);
        for (auto& c : impl_->connections)
            if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
        connections.swap(impl_->connections);
    }
    // Comes after the mutex was taken: a thread that had checked the flag too early must by then
    // be really waiting, so the wake-up is not lost.
    impl_->wake.notify_all();
    // Joined without the mutex, which each connection thread needs for its last step.
    for (auto& c : connections) c->thread.join();
}

// Zero before the first start; after a stop it keeps the last port used.
int Server::port() const { return impl_->port; }

std::string Server::base_url() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + "/v1";
}

const std::string& Server::token() const { return impl_->token; }

void Server::seed(const Json& seed) {
    std::lock_guard lock(impl_->mutex);
    impl_->seed(seed);
}

void Server::put_object(const std::string& id, Json object) {
    std::lock_guard lock(impl_->mutex);
    impl_->objects[id] = std::move(object);
}

void Server::link(const std::string& parent, const std::string& edge, const std::string& id) {
    std::lock_guard lock(impl_->mutex);
    impl_->edges[parent + "/" + edge].push_back(id);
}

std::optional<Json> Server::object(const std::string& id) const {
    std::lock_guard lock(impl_->mutex);
    // Checked first because operator[] on a missing key would add a null object to the store.
    if (!impl_->objects.contains(id)) return std::nullopt;
    return impl_->objects[id];
}

std::vector<std::string> Server::edge(const std::string& parent, const std::string& edge) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->edges.find(parent + "/" + edge);
    return it == impl_->edges.end() ? std::vector<std::string>{} : it->second;
}

void Server::set_page_size(int size) {
    std::lock_guard lock(impl_->mutex);
    // A size of zero or less restores the default.
    impl_->page_size = size > 0 ? size : 25;
}

// Zero bytes switches the slowing off. The values are atomic and no lock is taken, so a change
// also affects bodies already being read.
void Server::read_bodies_slowly(std::size_t bytes, int pause_ms) {
    impl_->body_chunk = bytes;
    impl_->body_pause_ms = pause_ms;
}

// Matching is counted from now on; earlier requests do not count towards nth.
void Server::add_fault(Fault fault) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.push_back({std::move(fault), 0});
}

void Server::on_request(std::function<void(const LoggedRequest&)> listener) {
    std::lock_guard lock(impl_->mutex);
    impl_->listener = std::move(listener);
}

void Server::on_request_head(std::function<void(const std::string&, const std::string&)> listener) {
    std::lock_guard lock(impl_->mutex);
    impl_->head_listener = std::move(listener);
}

// Turning it off stops new entries but keeps the old ones; the listener is still called.
void Server::keep_log(bool keep) {
    std::lock_guard lock(impl_->mutex);
    impl_->keep_log = keep;
}

// Returns a copy, so the caller can look through it while requests keep coming in.
std::vector<LoggedRequest> Server::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->log;
}

void Server::clear_log() {
    std::lock_guard lock(impl_->mutex);
    impl_->log.clear();
}

int Server::connections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->connection_count;
}

}  // namespace fake_velquor
