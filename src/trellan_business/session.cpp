// The HTTP session over one libcurl easy handle. The handle (and with it the
// kept-alive connection) lives as long as the session; libcurl is initialised
// only when the first request is made, so runs that make none pay nothing.
#include "trellan_business/session.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include "json_value/whole_number.h"
#include "trellan_business/answer.h"
#include "trellan_business/exceptions.h"

namespace trellan_business {

namespace {

constexpr int kExtraReadTries = 2;
// A read goes out at most this often in all, libcurl's own re-send on a
// fresh connection included.
constexpr int kMaxReadSends = 1 + kExtraReadTries;
// An answer must be complete within this many times ZELTO_TIMEOUT, counted
// from the end of sending the request (so a long upload is not cut short).
constexpr long kDeadlineTimeouts = 5;
constexpr long kMaxRetryAfterSeconds = 5;

bool unreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '~'; }

std::string percent_encode(const std::string& text, bool keep_dot) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (unreserved(c) || (keep_dot && c == '.')) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

std::string encode_pairs(const Params& params) {
    std::string out;
    if (!params.is_object()) return out;
    for (const auto& [key, value] : params.items()) {
        if (!out.empty()) out.push_back('&');
        out += percent_encode(key, true);
        out.push_back('=');
        out += percent_encode(param_text(value), true);
    }
    return out;
}

const char* standard_reason(int status) {
    switch (status) {
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 413: return "Payload Too Large";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return "";
    }
}

std::string lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool loopback_host(const std::string& host) {
    std::string h = lower(host);
    if (h == "localhost" || h == "[::1]" || h == "::1") return true;
    // libcurl normalises IPv4 forms (2130706433, 0x7f.1, ...) to dotted quads.
    int parts = 0;
    std::size_t pos = 0;
    int first = -1;
    while (pos <= h.size()) {
        std::size_t dot = h.find('.', pos);
        if (dot == std::string::npos) dot = h.size();
        std::string piece = h.substr(pos, dot - pos);
        if (piece.empty() || piece.size() > 3) return false;
        for (char c : piece)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        int value = std::stoi(piece);
        if (value > 255) return false;
        if (parts == 0) first = value;
        ++parts;
        pos = dot + 1;
        if (dot == h.size()) break;
    }
    return parts == 4 && first == 127;
}

// The base URL as it was parsed: the start of every request URL, rebuilt
// from its parts (never the setting's own text), and whether it is plain
// http. Every decision about the URL is taken here, from the parts.
struct BaseUrl {
    std::string root;  // scheme://host[:port][/path], without a final '/'
    bool plain_http = false;
};

BaseUrl parsed_base_url(const std::string& text) {
    // libcurl reads an empty query or fragment ("...?", "...#") as none at
    // all: the text is looked at, so that no request path can follow one.
    if (text.find_first_of("?#") != std::string::npos)
        throw InvalidSettingError("ZELTO_API_URL must not hold a query or a fragment.");
    CURLU* parsed = curl_url();
    if (!parsed) throw std::runtime_error("out of memory");
    struct Free {
        CURLU* u;
        ~Free() { curl_url_cleanup(u); }
    } guard{parsed};
    if (curl_url_set(parsed, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        throw InvalidSettingError("ZELTO_API_URL is not a valid URL.");
    auto part = [&](CURLUPart which) -> std::optional<std::string> {
        char* value = nullptr;
        if (curl_url_get(parsed, which, &value, 0) != CURLUE_OK || !value) return std::nullopt;
        std::string got = value;
        curl_free(value);
        return got;
    };
    if (part(CURLUPART_USER) || part(CURLUPART_PASSWORD))
        throw InvalidSettingError("ZELTO_API_URL must not hold a user name or password.");
    const std::string scheme = lower(part(CURLUPART_SCHEME).value_or(""));
    std::string host = part(CURLUPART_HOST).value_or("");
    BaseUrl base;
    if (scheme == "http") {
        if (!loopback_host(host))
            throw InvalidSettingError(
                "ZELTO_API_URL uses plain http for the host '" + host +
                "'; the access token is only sent over https:// "
                "(http:// is allowed for 127.0.0.1, ::1 and localhost only).");
        base.plain_http = true;
    } else if (scheme != "https") {
        throw InvalidSettingError("ZELTO_API_URL must start with https://.");
    }
    if (host.empty()) throw InvalidSettingError("ZELTO_API_URL is not a valid URL.");
    // An IPv6 host keeps its zone ("[fe80::1%25eth0]").
    if (auto zone = part(CURLUPART_ZONEID); zone && host.size() > 1 && host.back() == ']')
        host.insert(host.size() - 1, "%25" + *zone);
    std::string path = part(CURLUPART_PATH).value_or("");
    while (!path.empty() && path.back() == '/') path.pop_back();
    base.root = scheme + "://" + host;
    if (auto port = part(CURLUPART_PORT)) base.root += ":" + *port;
    base.root += path;
    return base;
}

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Answers are held in memory; one beyond this size ends the transfer.
constexpr std::size_t kMaxAnswerBytes = 256u << 20;

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<json_value::Pieces*>(user);
    if (body->size() + size * count > kMaxAnswerBytes) return 0;
    body->append(data, size * count);
    return size * count;
}

struct Upload {
    const std::string* data;
    std::size_t offset = 0;
};

// The form body of a write: handed out once. There is no seek callback, so
// libcurl cannot rewind it to send the request again.
std::size_t on_read(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    std::size_t take = std::min(size * count, upload->data->size() - upload->offset);
    std::copy_n(upload->data->data() + upload->offset, take, buffer);
    upload->offset += take;
    return take;
}

// The file of an upload, read from disk while it is sent. The part
// announces `size`, the file's size when the part was built; exactly that
// many bytes go out. A file that ends sooner, or holds more (it changed
// while it was sent), stops the transfer before its last bytes, so the
// server never takes it for a whole request and no byte of the file can
// pass for the next request on the connection.
struct FileSource {
    std::FILE* file = nullptr;
    std::string path;
    curl_off_t size = 0;
    curl_off_t sent = 0;
    std::string failure;  // why the transfer was stopped

    ~FileSource() {
        if (file) std::fclose(file);
    }
};

std::size_t on_file_read(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* source = static_cast<FileSource*>(user);
    const std::size_t want = static_cast<std::size_t>(
        std::min<curl_off_t>(static_cast<curl_off_t>(size * count), source->size - source->sent));
    if (want == 0) return 0;
    const std::size_t got = std::fread(buffer, 1, want, source->file);
    auto changed = [&](const std::string& how) {
        source->failure = "the file '" + source->path + "' changed while it was sent: " + how;
        return CURL_READFUNC_ABORT;
    };
    if (got < want) {
        if (std::ferror(source->file)) {
            source->failure = "cannot read the file '" + source->path + "'";
            return CURL_READFUNC_ABORT;
        }
        return changed("it ended after " + std::to_string(source->sent + got) + " of the " +
                       std::to_string(source->size) + " bytes announced");
    }
    source->sent += static_cast<curl_off_t>(got);
    if (source->sent == source->size && std::fgetc(source->file) != EOF)
        return changed("it holds more than the " + std::to_string(source->size) +
                       " bytes announced");
    return got;
}

// Compact JSON, keys in insertion order; an integer beyond 64 bits is
// written with its digits.
void append_compact(std::string& out, const Json& value) {
    if (auto digits = json_value::whole_number_digits(value)) {
        out += *digits;
    } else if (value.is_array()) {
        out.push_back('[');
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it != value.begin()) out.push_back(',');
            append_compact(out, *it);
        }
        out.push_back(']');
    } else if (value.is_object()) {
        out.push_back('{');
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it != value.begin()) out.push_back(',');
            out += Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace);
            out.push_back(':');
            append_compact(out, it.value());
        }
        out.push_back('}');
    } else {
        out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

}  // namespace

std::string param_text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number_float()) {
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
        return std::string(buffer, result.ptr);
    }
    std::string out;
    append_compact(out, value);
    return out;
}

std::string encode_segment(const std::string& segment) { return percent_encode(segment, false); }

void check_access_token(const std::string& token) {
    // The token goes into a header line: a line break in it would let it
    // write further headers.
    for (unsigned char c : token)
        if (c < 0x20 || c == 0x7f)
            throw InvalidSettingError(
                "ACCESS_TOKEN holds a line break or another control character.");
}

namespace {
SessionProvider& provider_slot() {
    static SessionProvider provider;
    return provider;
}
}  // namespace

void set_session_provider(SessionProvider provider) { provider_slot() = std::move(provider); }

Session& current_session() {
    Session* session = provider_slot() ? provider_slot()() : nullptr;
    if (!session) throw NoSessionError();
    return *session;
}

struct Session::Impl {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_slist* form_headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    bool write = false;
    int sends = 0;          // sends of this attempt (libcurl may send twice)
    int request_sends = 0;  // sends of this request over all attempts
    bool resend_stopped = false;
    bool headers_done = false;  // the empty line that ends the headers came
    bool sent = false;          // the request has gone out whole
    bool interim = false;       // the headers being read are those of a 1xx answer
    std::chrono::steady_clock::time_point sent_at;
    std::chrono::seconds deadline{0};
    bool deadline_hit = false;
    Response current;
    // The base URL is plain http (to a loopback host): requests go straight
    // there, never through a proxy, which would see the token in clear.
    bool plain_http = false;
    std::mt19937 random{std::random_device{}()};

    ~Impl() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
        curl_slist_free_all(form_headers);
    }

    void ensure_handle(const SessionSettings& settings) {
        if (easy) return;
        global_init();
        easy = curl_easy_init();
        if (!easy) throw TransportError("cannot reach the Velquor API: libcurl could not start");
        std::string auth = "Authorization: Bearer " + settings.access_token;
        headers = curl_slist_append(nullptr, auth.c_str());
        headers = curl_slist_append(headers, "Accept: application/json");
        // libcurl asks a large body's permission with "Expect: 100-continue"
        // and, refused with a 417, sends the request again without it: a
        // second send of a write. Bodies go out without asking.
        headers = curl_slist_append(headers, "Expect:");
        form_headers = curl_slist_append(nullptr, auth.c_str());
        form_headers = curl_slist_append(form_headers, "Accept: application/json");
        form_headers = curl_slist_append(form_headers, "Expect:");
        form_headers =
            curl_slist_append(form_headers, "Content-Type: application/x-www-form-urlencoded");
    }

    Response perform(const SessionSettings& settings, const std::string& method,
                     const std::string& url, const std::string* form, curl_mime* mime,
                     const FileSource* file = nullptr);

    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
        auto* impl = static_cast<Impl*>(user);
        std::string line(data, size * count);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.rfind("HTTP/", 0) == 0) {
            // An interim answer (1xx: a "100 Continue" asks for the body of
            // an upload) comes before the request has gone out whole.
            std::size_t sp1 = line.find(' ');
            impl->interim = sp1 != std::string::npos && line.compare(sp1 + 1, 1, "1") == 0;
        }
        if (!impl->interim) impl->mark_sent();
        if (line.empty()) {
            impl->headers_done = true;
        } else if (line.rfind("HTTP/", 0) == 0) {
            // A new status line (after a 100 Continue, say) starts afresh.
            impl->headers_done = false;
            impl->current.reason.clear();
            impl->current.retry_after = -1;
            std::size_t sp1 = line.find(' ');
            std::size_t sp2 = sp1 == std::string::npos ? sp1 : line.find(' ', sp1 + 1);
            if (sp2 != std::string::npos) impl->current.reason = line.substr(sp2 + 1);
        } else if (std::size_t colon = line.find(':');
                   colon != std::string::npos && lower(line.substr(0, colon)) == "retry-after") {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(" \t"));
            long seconds = -1;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (ec == std::errc() && end == value.data() + value.size() && seconds >= 0)
                impl->current.retry_after = seconds;
        }
        return size * count;
    }

    // Called by libcurl right before a request goes out, also when it wants
    // to send the same request again on a fresh connection because a reused
    // one closed without an answer. A write may already have been acted on,
    // so its second send is refused.
    static int on_prereq(void* user, char*, char*, int, int) {
        auto* impl = static_cast<Impl*>(user);
        ++impl->request_sends;
        if (++impl->sends > 1 && (impl->write || impl->request_sends > kMaxReadSends)) {
            impl->resend_stopped = true;
            return CURL_PREREQFUNC_ABORT;
        }
        return CURL_PREREQFUNC_OK;
    }

    void mark_sent() {
        if (sent) return;
        sent = true;
        sent_at = std::chrono::steady_clock::now();
    }

    // Called by libcurl while a transfer runs, at least about once a second
    // when nothing moves: ends the transfer past the overall deadline, which
    // runs from the moment the request has gone out whole.
    static int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t upload_total,
                           curl_off_t uploaded) {
        auto* impl = static_cast<Impl*>(user);
        if (!impl->sent) {
            if (impl->sends == 0 || uploaded < upload_total) return 0;
            impl->mark_sent();
        }
        if (std::chrono::steady_clock::now() - impl->sent_at > impl->deadline) {
            impl->deadline_hit = true;
            return 1;
        }
        return 0;
    }
};

Session::Session(SessionSettings settings)
    : settings_(std::move(settings)), impl_(std::make_unique<Impl>()) {
    const BaseUrl base = parsed_base_url(settings_.base_url);
    settings_.base_url = base.root;
    impl_->plain_http = base.plain_http;
    check_access_token(settings_.access_token);

    if (settings_.timeout_seconds <= 0) settings_.timeout_seconds = 60;
}

Session::~Session() = default;

// One attempt: prepares the handle for `method`, performs it and returns the
// answer; transport failures raise TransportError.
Response Session::Impl::perform(const SessionSettings& settings, const std::string& method,
                                const std::string& url, const std::string* form, curl_mime* mime,
                                const FileSource* file) {
    Impl& impl = *this;
    ensure_handle(settings);
    // Resets the options only: the connection cache stays, so the
    // connection is reused.
    curl_easy_reset(easy);
    impl.current = Response{};
    impl.error[0] = '\0';
    impl.write = method != "GET";
    impl.sends = 0;
    impl.resend_stopped = false;
    impl.headers_done = false;
    impl.sent = false;
    impl.interim = false;
    impl.deadline = std::chrono::seconds(settings.timeout_seconds * kDeadlineTimeouts);
    impl.deadline_hit = false;

    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    if (plain_http) curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, settings.timeout_seconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, settings.timeout_seconds);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, settings.user_agent.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, impl.error);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &impl.current.body);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Session::Impl::on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &impl);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Session::Impl::on_prereq);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &impl);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Session::Impl::on_progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &impl);

    Upload upload{form};
    if (mime) {
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, impl.headers);
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
    } else if (method == "POST") {
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, impl.form_headers);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, on_read);
        curl_easy_setopt(easy, CURLOPT_READDATA, &upload);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form->size()));
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, impl.headers);
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        if (method != "GET") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    CURLcode code = curl_easy_perform(easy);
    // A write that went out may have been acted on, whatever became of its
    // answer.
    auto fail = [&](std::string reason) {
        if (impl.write && impl.sends > 0 && !impl.resend_stopped)
            reason += "; the request was sent, check whether it took effect";
        throw TransportError("cannot reach the Velquor API: " +
                             json_value::blank(std::move(reason), settings.access_token));
    };
    if (code != CURLE_OK) {
        // The file of an upload could not be sent as announced: the upload
        // failed, whatever became of the connection (libcurl closes it).
        if (file && !file->failure.empty()) throw UploadFileError(file->failure);
        if (impl.resend_stopped && impl.write)
            fail(
                "the connection closed before the answer came; the request was not sent again, "
                "check whether it took effect");
        if (impl.resend_stopped || code == CURLE_SEND_FAIL_REWIND)
            fail("the connection closed before the answer came");
        if (impl.deadline_hit)
            fail("no complete answer within " + std::to_string(impl.deadline.count()) + " seconds");
        if (code == CURLE_WRITE_ERROR)
            fail("the answer is larger than " + std::to_string(kMaxAnswerBytes >> 20) + " MB");
        fail(impl.error[0] ? impl.error : curl_easy_strerror(code));
    }
    // A connection closed before the headers ended gives no answer, even
    // when libcurl saw a status line.
    if (!impl.headers_done) fail("the answer was cut off inside its headers");
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    impl.current.status = static_cast<int>(status);
    impl.current.reason = json_value::blank(std::move(impl.current.reason), settings.access_token);
    impl.current.secret = settings.access_token;
    return std::move(impl.current);
}

namespace {

std::string path_of(const std::string& base, const std::vector<std::string>& segments) {
    std::string url = base;
    for (const auto& s : segments) {
        // An empty segment would turn "/{id}/edge" into another path.
        if (s.empty()) throw EmptyIdError();
        url += '/';
        url += encode_segment(s);
    }
    return url;
}

}  // namespace

Response Session::request(const std::string& method, const std::vector<std::string>& segments,
                          const Params& params) {
    std::string url = path_of(settings_.base_url, segments);
    std::string encoded = encode_pairs(params);
    std::string form;
    if (method == "POST")
        form = encoded;
    else if (!encoded.empty())
        url += "?" + encoded;

    if (method != "GET") return impl_->perform(settings_, method, url, &form, nullptr);

    impl_->request_sends = 0;
    for (int attempt = 0;; ++attempt) {
        long wait_ms = (100L << attempt);
        wait_ms += std::uniform_int_distribution<long>(0, wait_ms - 1)(impl_->random);
        try {
            Response response = impl_->perform(settings_, method, url, &form, nullptr);
            bool again = response.status == 429 || response.status >= 500;
            if (!again || attempt == kExtraReadTries || impl_->request_sends >= kMaxReadSends)
                return response;
            if (response.retry_after > kMaxRetryAfterSeconds) return response;
            if (response.retry_after >= 0) wait_ms = std::max(wait_ms, response.retry_after * 1000);
        } catch (const TransportError&) {
            if (attempt == kExtraReadTries || impl_->request_sends >= kMaxReadSends) throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
    }
}

namespace {

// The content type of a file part, told by the file name's suffix.
const char* content_type_of(const std::string& file_name) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".gif", "image/gif"},       {".jpg", "image/jpeg"},    {".jpeg", "image/jpeg"},
        {".png", "image/png"},       {".svg", "image/svg+xml"}, {".txt", "text/plain"},
        {".htm", "text/html"},       {".html", "text/html"},    {".pdf", "application/pdf"},
        {".xml", "application/xml"},
    };
    const std::string name = lower(file_name);
    for (const auto& [suffix, type] : kTypes) {
        const std::size_t n = std::strlen(suffix);
        if (name.size() >= n && name.compare(name.size() - n, n, suffix) == 0) return type;
    }
    return "application/octet-stream";
}

}  // namespace

Response Session::upload(const std::vector<std::string>& segments, const Params& params,
                         const FilePart& file) {
    std::error_code error;
    auto status = std::filesystem::status(file.path, error);
    if (error || !std::filesystem::exists(status))
        throw std::runtime_error("cannot read the file '" + file.path + "': it does not exist");
    if (std::filesystem::is_directory(status))
        throw std::runtime_error("cannot read the file '" + file.path + "': it is a folder");
    // A pipe would block the opening, a device could be read without end.
    if (!std::filesystem::is_regular_file(status))
        throw std::runtime_error("cannot read the file '" + file.path +
                                 "': it is not a regular file");
    // The size is taken from the file that was opened, so what is announced
    // and what is read are one file, even if the path changes meanwhile.
    FileSource source;
    source.path = file.path;
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat opened {};
    if (fd < 0 || ::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
        !(source.file = ::fdopen(fd, "rb"))) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot read the file '" + file.path + "'");
    }
    source.size = static_cast<curl_off_t>(opened.st_size);

    impl_->ensure_handle(settings_);
    curl_mime* mime = curl_mime_init(impl_->easy);
    struct Free {
        curl_mime* m;
        ~Free() { curl_mime_free(m); }
    } guard{mime};
    if (params.is_object())
        for (const auto& [key, value] : params.items()) {
            curl_mimepart* part = curl_mime_addpart(mime);
            std::string text = param_text(value);
            curl_mime_name(part, key.c_str());
            curl_mime_data(part, text.data(), text.size());
        }
    curl_mimepart* part = curl_mime_addpart(mime);
    curl_mime_name(part, file.field.c_str());
    // The file is read from disk while it is sent, never whole into memory.
    // There is no seek callback: the part cannot be rewound to go out twice.
    curl_mime_data_cb(part, source.size, on_file_read, nullptr, nullptr, &source);
    curl_mime_filename(part, file.file_name.c_str());
    curl_mime_type(part, content_type_of(file.file_name));
    return impl_->perform(settings_, "POST", path_of(settings_.base_url, segments), nullptr, mime,
                          &source);
}

namespace {

bool success(int status) { return status >= 200 && status < 300; }

std::string unreadable(int status, const std::string& why) {
    return "The answer of the Velquor API could not be read (HTTP " + std::to_string(status) +
           ", " + why + ").";
}

// Raises what a read that did not end in a value stands for: a refusal of
// an unreadable answer, or the limit of what the run holds.
void check_read(const Response& response, const ReadAnswer& read, bool walk) {
    using Outcome = ReadAnswer::Outcome;
    const int status = response.status;
    switch (read.outcome) {
        case Outcome::TooDeep:
            throw TrellanRequestError(
                status, status,
                unreadable(status, "nested deeper than " + std::to_string(json_value::kMaxNesting) +
                                       " levels"),
                std::nullopt);
        case Outcome::ErrorTooLarge:
            throw TrellanRequestError(
                status, status,
                unreadable(status, "its error is larger than " +
                                       std::to_string(kMaxRefusalBytes >> 20) + " MB"),
                std::nullopt);
        case Outcome::TooLarge:
            throw AnswerLimitError(
                std::string(walk ? "the pages of one list" : "the answer of the Velquor API") +
                " would take more than " + std::to_string(kMaxHeldBytes >> 20) +
                " MB of memory to hold");
        default: return;
    }
}

// The refusal an answer stands for: its HTTP status is not 2xx, or it holds
// a top-level "error" member. Only that member is kept as the body.
[[noreturn]] void refuse(const Response& response, ReadAnswer& read) {
    const int status = response.status;
    long long code = status;
    std::string code_text = std::to_string(status);
    std::string message;
    if (read.error) {
        const Json& error = *read.error;
        if (error.is_object()) {
            if (auto c = error.find("code"); c != error.end() && c->is_number_integer()) {
                code_text = c->dump();
                if (c->is_number_unsigned())
                    code = static_cast<long long>(std::min<std::uint64_t>(
                        c->get<std::uint64_t>(), std::numeric_limits<long long>::max()));
                else
                    code = c->get<long long>();
            } else if (auto digits =
                           c != error.end() ? json_value::whole_number_digits(*c) : std::nullopt) {
                code_text = std::string(*digits);
                code = digits->front() == '-' ? std::numeric_limits<long long>::min()
                                              : std::numeric_limits<long long>::max();
            }
            if (auto m = error.find("message"); m != error.end() && m->is_string())
                message = m->get<std::string>();
        } else if (error.is_string()) {
            message = error.get<std::string>();
        }
    }
    if (message.empty()) {
        std::string reason = response.reason.empty() ? standard_reason(status) : response.reason;
        message = "HTTP " + std::to_string(status) + (reason.empty() ? "" : " " + reason);
    }
    std::optional<Json> body;
    if (read.outcome == ReadAnswer::Outcome::Json) {
        body = Json::object();
        if (read.error) (*body)["error"] = std::move(*read.error);
    }
    throw TrellanRequestError(status, code, std::move(code_text), std::move(message),
                              std::move(body));
}

}  // namespace

Json Session::parse(Response response, Hold* hold) {
    const bool data = success(response.status);
    Hold own;
    ReadAnswer read =
        read_answer(std::move(response.body), data, hold ? *hold : own, response.secret);
    check_read(response, read, hold != nullptr);
    if (!data || read.error) refuse(response, read);
    if (read.outcome != ReadAnswer::Outcome::Json)
        throw TrellanRequestError(response.status, response.status,
                                  unreadable(response.status, "not JSON"), std::nullopt);
    return std::move(read.value);
}

Session::RawResponse Session::call(const std::string& method,
                                   const std::vector<std::string>& segments, const Params& params) {
    Response response = request(method, segments, params);
    // The body stays text; only its "error" member is read, to tell a
    // refusal. A 2xx body that is no JSON, or too deep to look into, is
    // handed out as it came.
    Hold hold;
    ReadAnswer read = read_answer(response.body, false, hold, response.secret);
    const bool data = success(response.status);
    if (!data) {
        check_read(response, read, false);
        refuse(response, read);
    }
    if (read.outcome == ReadAnswer::Outcome::ErrorTooLarge) check_read(response, read, false);
    if (read.outcome == ReadAnswer::Outcome::Json && read.error) refuse(response, read);
    return RawResponse{response.body.take_text(), response.status};
}

}  // namespace trellan_business
