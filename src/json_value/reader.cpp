#include "json_value/reader.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <istream>
#include <memory>
#include <set>
#include <streambuf>
#include <utility>
#include <vector>

#include "json_value/whole_number.h"

namespace json_value {

namespace {

using Json = nlohmann::ordered_json;
using Staged = std::vector<std::pair<std::string, Json>>;

// Estimated bytes of what a parsed value takes, with room for its printed
// forms: a slot in its list (spare capacity included) or a member with its
// key, the heap part of a text or a container, and the indentation the JSON
// form gives it.
constexpr std::size_t kSlot = 32;
constexpr std::size_t kMember = 96;
constexpr std::size_t kContainer = 48;
constexpr std::size_t kText = 48;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Objects with more members than this find a repeated key through an index.
constexpr std::size_t kScanMembers = 8;

std::size_t heap_text(std::size_t length) { return length > 15 ? length + 17 : 0; }

// The reader's error text without its "[json.exception.<kind>.N] " tag.
std::string reader_error_text(const std::exception& error) {
    std::string what = error.what();
    if (what.rfind("[json.exception.", 0) == 0) {
        auto close = what.find("] ");
        if (close != std::string::npos) what.erase(0, close + 2);
    }
    return what;
}

// Orders the staged members of one object by key, through their positions.
struct KeyLess {
    using is_transparent = void;
    const Staged* members;
    std::string_view at(std::size_t i) const { return (*members)[i].first; }
    bool operator()(std::size_t a, std::size_t b) const { return at(a) < at(b); }
    bool operator()(std::size_t a, std::string_view b) const { return at(a) < b; }
    bool operator()(std::string_view a, std::size_t b) const { return a < at(b); }
};

// Builds the kept part of an answer from the parser's events. No recursion:
// the open containers are a stack of frames.
class Reader {
public:
    using Outcome = Read::Outcome;

    explicit Reader(const Policy& policy)
        : policy_(policy), keep_all_(policy.keep_all), secret_(policy.secret) {
        // Frames never move: an index points at its frame's members.
        frames_.reserve(kMaxNesting + 1);
    }

    bool null() { return scalar(Json(nullptr), 0); }
    bool boolean(bool value) { return scalar(Json(value), 0); }
    bool number_integer(Json::number_integer_t value) { return scalar(Json(value), 0); }
    bool number_unsigned(Json::number_unsigned_t value) { return scalar(Json(value), 0); }
    bool number_float(Json::number_float_t value, const std::string& lexeme) {
        // An integer the reader could not hold in 64 bits.
        const bool integer = lexeme.find_first_of(".eE") == std::string::npos;
        if (policy_.numbers == Numbers::Refuse && (integer || !std::isfinite(value))) {
            outcome_ = Outcome::OutOfRange;
            reason_ = std::string(integer ? "integer" : "number") + " out of range parsing '" +
                      lexeme + "'";
            return false;
        }
        if (integer)
            return scalar(whole_number(lexeme), kText + heap_text(lexeme.size()) + lexeme.size());
        return scalar(Json(value), 0);
    }
    bool binary(Json::binary_t& value) {
        std::size_t size = value.size();
        return scalar(Json::binary(std::move(value)), kText + size);
    }
    bool string(std::string& text) {
        if (in_error()) blank_in_place(text, secret_);
        std::size_t extra = kText + heap_text(text.size()) + text.size();
        return scalar(Json(std::move(text)), extra);
    }

    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool key(std::string& text) {
        Frame& frame = frames_.back();
        frame.key = std::move(text);
        if (error_frame_ != kNone) blank_in_place(frame.key, secret_);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        outcome_ = Outcome::NotJson;
        reason_ = reader_error_text(e);
        return false;
    }

    Read finish(bool parsed) {
        Read answer;
        answer.outcome = parsed ? Outcome::Json : outcome_;
        if (!parsed) {
            answer.reason = std::move(reason_);
            return answer;
        }
        if (keep_all_) {
            if (policy_.take_error && root_.is_object())
                if (auto it = root_.find("error"); it != root_.end())
                    error_ = std::move(it.value());
            answer.value = std::move(root_);
        }
        answer.error = std::move(error_);
        return answer;
    }

private:
    struct Frame {
        Json* node;  // nullptr: skipped
        bool object;
        std::string key;  // the key of the member being read
        Staged members;   // an object's members, moved into it when it closes
        std::unique_ptr<std::set<std::size_t, KeyLess>> index;
    };

    // Whether the value being read lies in the top-level "error" member.
    bool in_error() const { return error_frame_ != kNone || at_error_member(); }
    bool at_error_member() const {
        return policy_.take_error && frames_.size() == 1 && frames_[0].object &&
               frames_[0].key == "error";
    }

    std::size_t cost(std::size_t extra) const {
        if (frames_.empty()) return extra;
        const Frame& parent = frames_.back();
        std::size_t slot = parent.object ? kMember + heap_text(parent.key.size()) : kSlot;
        return slot + extra + 2 * frames_.size();
    }

    // Counts a value about to be kept; false (and the outcome) past a limit.
    bool count(std::size_t bytes, bool error_member) {
        if (error_member) {
            error_bytes_ += bytes;
            if (error_bytes_ > policy_.max_error_bytes) {
                outcome_ = Outcome::ErrorTooLarge;
                return false;
            }
        }
        if (keep_all_) {
            Hold& hold = *policy_.hold;
            hold.used += bytes;
            if (hold.used > hold.limit) {
                outcome_ = Outcome::TooLarge;
                return false;
            }
        }
        return true;
    }

    // Puts a value where it belongs; nullptr when it is skipped.
    Json* place(Json&& value, bool error_member) {
        if (frames_.empty()) {
            if (!keep_all_) return nullptr;
            root_ = std::move(value);
            return &root_;
        }
        Frame& parent = frames_.back();
        if (!parent.node) {
            if (!error_member) return nullptr;
            error_ = std::move(value);
            return &*error_;
        }
        if (!parent.object) {
            auto& list = parent.node->get_ref<Json::array_t&>();
            list.push_back(std::move(value));
            return &list.back();
        }
        return member(parent, std::move(value));
    }

    // A repeated key keeps its first place and takes the later value.
    Json* member(Frame& parent, Json&& value) {
        Staged& members = parent.members;
        std::size_t found = kNone;
        if (parent.index) {
            auto it = parent.index->find(std::string_view(parent.key));
            if (it != parent.index->end()) found = *it;
        } else {
            for (std::size_t i = 0; i < members.size(); ++i)
                if (members[i].first == parent.key) {
                    found = i;
                    break;
                }
        }
        if (found != kNone) {
            members[found].second = std::move(value);
            return &members[found].second;
        }
        members.emplace_back(std::move(parent.key), std::move(value));
        parent.key.clear();
        if (parent.index) {
            parent.index->insert(members.size() - 1);
        } else if (members.size() > kScanMembers) {
            parent.index = std::make_unique<std::set<std::size_t, KeyLess>>(KeyLess{&members});
            for (std::size_t i = 0; i < members.size(); ++i) parent.index->insert(i);
        }
        return &members.back().second;
    }

    bool scalar(Json&& value, std::size_t extra) {
        bool error_member = in_error();
        bool kept = keep_all_ || error_member;
        if (kept && !count(cost(extra), error_member)) return false;
        place(std::move(value), error_member);
        return true;
    }

    bool open(bool object) {
        if (frames_.size() >= kMaxNesting) {
            outcome_ = Outcome::TooDeep;
            reason_ = "nested more than " + std::to_string(kMaxNesting) + " levels deep";
            return false;
        }
        bool error_member = in_error();
        bool starts_error = error_frame_ == kNone && at_error_member();
        bool kept = keep_all_ || error_member;
        if (kept && !count(cost(kContainer), error_member)) return false;
        Json* node = place(object ? Json::object() : Json::array(), error_member);
        if (starts_error) error_frame_ = frames_.size();
        frames_.push_back(Frame{node, object, {}, {}, nullptr});
        return true;
    }

    bool close() {
        Frame& frame = frames_.back();
        if (frame.node && frame.object) {
            auto& object = frame.node->get_ref<Json::object_t&>();
            object.reserve(frame.members.size());
            for (auto& [k, v] : frame.members) object.emplace_back(std::move(k), std::move(v));
        }
        frames_.pop_back();
        if (error_frame_ == frames_.size()) error_frame_ = kNone;
        return true;
    }

    const Policy& policy_;
    bool keep_all_;
    std::string_view secret_;
    std::vector<Frame> frames_;
    Json root_;
    std::optional<Json> error_;
    std::size_t error_frame_ = kNone;  // the frame of the "error" member, while it is open
    std::size_t error_bytes_ = 0;
    Outcome outcome_ = Outcome::NotJson;
    std::string reason_;
};

}  // namespace

namespace {

// Where the first NUL byte of a text lies, counted in lines and columns.
struct Nul {
    std::size_t line = 1;
    std::size_t column = 1;
    bool found = false;
};

// Finds the first NUL byte of `piece`, which follows text ending in `at`.
void find_nul(std::string_view piece, Nul& at) {
    const std::size_t nul = piece.find('\0');
    const std::string_view before = piece.substr(0, nul);
    const std::size_t last_line = before.rfind('\n');
    at.line += static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    at.column =
        last_line == std::string_view::npos ? at.column + before.size() : before.size() - last_line;
    at.found = nul != std::string_view::npos;
}

// The JSON reader takes a NUL byte for the end of its input, so that
// "{...}\0<more>" would read as its first part. No JSON text holds a raw
// NUL (inside a text it is written \u0000): such a text is no JSON.
Read nul_refusal(const Nul& at) {
    Read refused;
    refused.reason = "parse error at line " + std::to_string(at.line) + ", column " +
                     std::to_string(at.column) + ": unexpected NUL character";
    return refused;
}

template <class Input>
Read read_input(Input&& input, const Policy& policy) {
    Reader reader(policy);
    bool parsed = false;
    try {
        parsed = Json::sax_parse(std::forward<Input>(input), &reader);
    } catch (const std::exception& e) {
        Read refused;
        refused.reason = reader_error_text(e);
        return refused;
    }
    return reader.finish(parsed);
}

}  // namespace

Read read(std::string_view text, const Policy& policy) {
    Nul nul;
    find_nul(text, nul);
    if (nul.found) return nul_refusal(nul);
    return read_input(text, policy);
}

void Pieces::append(const char* data, std::size_t size) {
    size_ += size;
    while (size > 0) {
        if (parts_.empty() || parts_.back().size() == kPieceBytes) {
            parts_.emplace_back();
            parts_.back().reserve(std::min(size, kPieceBytes));
        }
        std::string& last = parts_.back();
        const std::size_t take = std::min(size, kPieceBytes - last.size());
        // A piece that began small grows to its full size at most once.
        if (last.size() + take > last.capacity()) last.reserve(kPieceBytes);
        last.append(data, take);
        data += take;
        size -= take;
    }
}

std::string Pieces::text() const {
    std::string out;
    out.reserve(size_);
    for (const auto& part : parts_) out += part;
    return out;
}

std::string Pieces::take_text() {
    std::string out;
    if (parts_.size() == 1) {
        out = std::move(parts_.front());
    } else {
        // Each piece is freed once copied: the text is not held twice.
        out.reserve(size_);
        for (auto& part : parts_) {
            out += part;
            std::string().swap(part);
        }
    }
    clear();
    return out;
}

void Pieces::clear() {
    std::vector<std::string>().swap(parts_);
    size_ = 0;
}

// The pieces as the stream the JSON reader reads, one piece after the
// other; with `owned` (the same pieces, handed over), each piece is freed
// once the reading has left it.
class PieceReader : public std::streambuf {
public:
    PieceReader(const Pieces& pieces, Pieces* owned) : pieces_(pieces), owned_(owned) {}

protected:
    int_type underflow() override {
        if (owned_ && next_ > 0) std::string().swap(owned_->parts_[next_ - 1]);
        while (next_ < pieces_.parts_.size() && pieces_.parts_[next_].empty()) ++next_;
        if (next_ == pieces_.parts_.size()) return traits_type::eof();
        const std::string& piece = pieces_.parts_[next_++];
        char* begin = const_cast<char*>(piece.data());
        setg(begin, begin, begin + piece.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    const Pieces& pieces_;
    Pieces* owned_;
    std::size_t next_ = 0;
};

namespace {

Read read_pieces(const Pieces& text, Pieces* owned, const Policy& policy) {
    Nul nul;
    for (const auto& piece : text.parts()) {
        find_nul(piece, nul);
        if (nul.found) return nul_refusal(nul);
    }
    PieceReader buffer(text, owned);
    std::istream stream(&buffer);
    return read_input(stream, policy);
}

}  // namespace

Read read(const Pieces& text, const Policy& policy) { return read_pieces(text, nullptr, policy); }

Read read(Pieces&& text, const Policy& policy) {
    Read got = read_pieces(text, &text, policy);
    text.clear();
    return got;
}

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Knuth-Morris-Pratt over a text given as units (a byte, or a byte written
// %XX): every unit is looked at a bounded number of times, whatever the
// secret and the text. `next(pos)` yields the byte of the unit at `pos` and
// moves `pos` past it. Returns the spans [start, end) of the text that hold
// the secret, in order, not overlapping.
template <class Next>
std::vector<std::pair<std::size_t, std::size_t>> find_spans(std::string_view text,
                                                            std::string_view secret,
                                                            const std::vector<std::size_t>& fail,
                                                            Next next) {
    const std::size_t m = secret.size();
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    // The start of each of the last m units, round.
    std::vector<std::size_t> starts(m);
    std::size_t units = 0;
    for (std::size_t pos = 0, k = 0; pos < text.size();) {
        starts[units % m] = pos;
        const char c = next(pos);
        ++units;
        while (k > 0 && c != secret[k]) k = fail[k - 1];
        if (c == secret[k]) ++k;
        if (k == m) {
            spans.emplace_back(starts[(units - m) % m], pos);
            k = 0;  // matches do not overlap
        }
    }
    return spans;
}

}  // namespace

bool blank_in_place(std::string& text, std::string_view secret) {
    const std::size_t m = secret.size();
    if (m == 0 || text.size() < m) return false;
    std::vector<std::size_t> fail(m, 0);
    for (std::size_t i = 1, k = 0; i < m; ++i) {
        while (k > 0 && secret[i] != secret[k]) k = fail[k - 1];
        if (secret[i] == secret[k]) ++k;
        fail[i] = k;
    }
    // The secret as it is, and percent-encoded (any of its bytes as %XX,
    // with either case of hex digits), as a URL or a form would echo it.
    auto raw = find_spans(text, secret, fail, [&](std::size_t& pos) { return text[pos++]; });
    auto encoded = find_spans(text, secret, fail, [&](std::size_t& pos) {
        if (text[pos] == '%' && pos + 2 < text.size()) {
            const int high = hex_value(text[pos + 1]);
            const int low = hex_value(text[pos + 2]);
            if (high >= 0 && low >= 0) {
                pos += 3;
                return static_cast<char>(high * 16 + low);
            }
        }
        return text[pos++];
    });
    if (raw.empty() && encoded.empty()) return false;

    // Both lists are in order: walk them together, each stretch of text
    // covered by one or more overlapping spans becomes one "***".
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;  // text before this is in `out`
    std::size_t r = 0, e = 0;
    while (r < raw.size() || e < encoded.size()) {
        auto span = (e == encoded.size() || (r < raw.size() && raw[r].first <= encoded[e].first))
                        ? raw[r++]
                        : encoded[e++];
        if (span.first < copied) {
            // Overlaps the stretch just blanked: it only widens it.
            if (span.second > copied) copied = span.second;
            continue;
        }
        out.append(text, copied, span.first - copied);
        out += "***";
        copied = span.second;
    }
    out.append(text, copied, std::string::npos);
    text = std::move(out);
    return true;
}

std::string blank(std::string text, std::string_view secret) {
    blank_in_place(text, secret);
    return text;
}

}  // namespace json_value
