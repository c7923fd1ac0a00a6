#include "trellan_business/answer.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace trellan_business {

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
    using Outcome = ReadAnswer::Outcome;

    Reader(bool keep_all, Hold& hold, std::string_view secret)
        : keep_all_(keep_all), hold_(hold), secret_(secret) {
        // Frames never move: an index points at its frame's members.
        frames_.reserve(kMaxNesting + 1);
    }

    bool null() { return scalar(Json(nullptr), 0); }
    bool boolean(bool value) { return scalar(Json(value), 0); }
    bool number_integer(Json::number_integer_t value) { return scalar(Json(value), 0); }
    bool number_unsigned(Json::number_unsigned_t value) { return scalar(Json(value), 0); }
    bool number_float(Json::number_float_t value, const std::string& lexeme) {
        // An integer the reader could not hold in 64 bits keeps its digits.
        if (lexeme.find_first_of(".eE") == std::string::npos)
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

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        outcome_ = Outcome::NotJson;
        return false;
    }

    ReadAnswer finish(bool parsed) {
        ReadAnswer answer;
        answer.outcome = parsed ? Outcome::Json : outcome_;
        if (!parsed) return answer;
        if (keep_all_) {
            if (root_.is_object())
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
        return frames_.size() == 1 && frames_[0].object && frames_[0].key == "error";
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
            if (error_bytes_ > kMaxRefusalBytes) {
                outcome_ = Outcome::ErrorTooLarge;
                return false;
            }
        }
        if (keep_all_) {
            hold_.used += bytes;
            if (hold_.used > hold_.limit) {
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

    bool keep_all_;
    Hold& hold_;
    std::string_view secret_;
    std::vector<Frame> frames_;
    Json root_;
    std::optional<Json> error_;
    std::size_t error_frame_ = kNone;  // the frame of the "error" member, while it is open
    std::size_t error_bytes_ = 0;
    Outcome outcome_ = Outcome::NotJson;
};

}  // namespace

ReadAnswer read_answer(std::string_view text, bool keep_all, Hold& hold, std::string_view secret) {
    // The JSON reader takes a NUL byte for the end of its input, so that
    // "{...}\0<more>" would read as its first part. No JSON text holds a raw
    // NUL (inside a text it is written \u0000): such an answer is no JSON.
    if (text.find('\0') != std::string_view::npos) return ReadAnswer{};
    Reader reader(keep_all, hold, secret);
    bool parsed = Json::sax_parse(text.begin(), text.end(), &reader);
    return reader.finish(parsed);
}

bool blank_in_place(std::string& text, std::string_view secret) {
    const std::size_t m = secret.size();
    if (m == 0 || text.size() < m) return false;
    // Knuth-Morris-Pratt: every byte of the text is looked at a bounded
    // number of times, whatever the secret and the text.
    std::vector<std::size_t> fail(m, 0);
    for (std::size_t i = 1, k = 0; i < m; ++i) {
        while (k > 0 && secret[i] != secret[k]) k = fail[k - 1];
        if (secret[i] == secret[k]) ++k;
        fail[i] = k;
    }
    std::string out;
    std::size_t copied = 0;  // text before this is in `out`
    bool any = false;
    for (std::size_t i = 0, k = 0; i < text.size(); ++i) {
        while (k > 0 && text[i] != secret[k]) k = fail[k - 1];
        if (text[i] == secret[k]) ++k;
        if (k == m) {
            std::size_t start = i + 1 - m;
            if (!any) out.reserve(text.size());
            out.append(text, copied, start - copied);
            out += "***";
            copied = i + 1;
            any = true;
            k = 0;  // matches do not overlap
        }
    }
    if (!any) return false;
    out.append(text, copied, std::string::npos);
    text = std::move(out);
    return true;
}

std::string blank(std::string text, std::string_view secret) {
    blank_in_place(text, secret);
    return text;
}

}  // namespace trellan_business
