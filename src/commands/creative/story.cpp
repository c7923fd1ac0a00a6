// Creative group: the story an update sends, rebuilt from the stored one.
//
// The new story keeps the stored page, takes the Pictavo identity from the
// option or else from the stored story, and holds exactly one media member,
// the first that applies: a new video (video_data), a link (link_data: the
// stored story has one, or a link is given), the stored video (video_data),
// else a photo (photo_data). The member is filled key by key from the
// options and from the stored member; whatever is not carried over is not
// sent, since the new story replaces the stored one whole.
//
// "Holds a value": given and not empty text (options), or truthy (stored
// entries). In the new-video member an empty text option falls back to the
// stored text; in the other members an option given as empty text is sent
// and clears the stored text. The link, the image hash and the
// call-to-action type always need a value.
#include "commands/creative/paths.h"
#include "commands/shared.h"

namespace zelto::commands::creative {

namespace {

// `map`'s entry under `key`, or `fallback` when it has none.
Json entry(const Json& map, const char* key, const Json& fallback = nullptr) {
    auto it = map.find(key);
    return it == map.end() ? fallback : *it;
}

// `map`'s entry under `key` when it is a map that holds something, else {}.
Json member_of(const Json& map, const char* key) {
    Json value = entry(map, key);
    return value.is_object() && truthy(value) ? value : Json::object();
}

// Sets `key` to the option when it is given (empty text included), else to
// the stored entry when that holds a value.
void given_or_stored(Json& out, const char* key, const Text& option, const Json& stored,
                     const char* stored_key) {
    if (present(option)) {
        out[key] = *option;
    } else if (Json kept = entry(stored, stored_key); truthy(kept)) {
        out[key] = kept;
    }
}

// The new image hash when there is one, else the stored one when it holds a
// value.
void image_hash_into(Json& out, const Text& image_hash, const Json& stored) {
    if (given(image_hash)) {
        out["image_hash"] = *image_hash;
    } else if (Json kept = entry(stored, "image_hash"); truthy(kept)) {
        out["image_hash"] = kept;
    }
}

// A new call-to-action map when a type is given, else the stored one when it
// holds a value. `link` goes under "value" when it is set.
void call_to_action_into(Json& out, const Text& call_to_action, const std::optional<Json>& link,
                         const Json& stored) {
    if (given(call_to_action)) {
        out["call_to_action"] = call_to_action_map(*call_to_action, link);
    } else if (Json kept = entry(stored, "call_to_action"); truthy(kept)) {
        out["call_to_action"] = kept;
    }
}

std::optional<Json> if_truthy(const Json& value) {
    return truthy(value) ? std::optional<Json>(value) : std::nullopt;
}

Json new_video(const Json& stored, const std::string& video_id, const UpdateValues& v) {
    Json out = {{"video_id", video_id}};
    out["message"] = given(v.ad_body) ? Json(*v.ad_body) : entry(stored, "message", "");
    out["title"] = given(v.ad_title) ? Json(*v.ad_title) : entry(stored, "title", "");
    if (given(v.ad_description)) {
        out["description"] = *v.ad_description;
    } else if (Json kept = entry(stored, "description"); truthy(kept)) {
        out["description"] = kept;
    }
    const Json link = given(v.link_url) ? Json(*v.link_url) : entry(stored, "link_url");
    if (truthy(link)) out["link_url"] = link;
    if (given(v.call_to_action))
        out["call_to_action"] = call_to_action_map(*v.call_to_action, if_truthy(link));
    return out;
}

Json link_member(const Json& stored, const Text& image_hash, const UpdateValues& v) {
    const Json link = given(v.link_url) ? Json(*v.link_url) : entry(stored, "link", "");
    Json out = {{"link", link}};
    given_or_stored(out, "message", v.ad_body, stored, "message");
    given_or_stored(out, "name", v.ad_title, stored, "name");
    given_or_stored(out, "description", v.ad_description, stored, "description");
    image_hash_into(out, image_hash, stored);
    call_to_action_into(out, v.call_to_action, link, stored);
    return out;
}

Json stored_video(const Json& stored, const Text& image_hash, const UpdateValues& v) {
    Json out = {{"video_id", entry(stored, "video_id", "")}};
    given_or_stored(out, "message", v.ad_body, stored, "message");
    given_or_stored(out, "title", v.ad_title, stored, "title");
    given_or_stored(out, "description", v.ad_description, stored, "description");
    const Json link = entry(stored, "link_url");
    if (truthy(link)) out["link_url"] = link;
    image_hash_into(out, image_hash, stored);
    call_to_action_into(out, v.call_to_action, if_truthy(link), stored);
    return out;
}

Json photo_member(const Json& stored, const Text& image_hash, const UpdateValues& v) {
    Json out = Json::object();
    image_hash_into(out, image_hash, stored);
    given_or_stored(out, "caption", v.ad_body, stored, "caption");
    return out;
}

}  // namespace

Json _rebuild_story_spec(const tb::Object& stored, const Uploaded& uploaded,
                         const UpdateValues& v) {
    Json spec = stored.get(tb::AdCreative::Field::object_story_spec);
    if (!spec.is_object()) spec = Json::object();

    Json story = {{"page_id", entry(spec, "page_id", "")}};
    if (given(v.pictavo_user_id)) {
        story["pictavo_user_id"] = *v.pictavo_user_id;
    } else if (spec.contains("pictavo_user_id")) {
        story["pictavo_user_id"] = spec["pictavo_user_id"];
    }

    if (given(uploaded.video_id)) {
        story["video_data"] = new_video(member_of(spec, "video_data"), *uploaded.video_id, v);
    } else if (spec.contains("link_data") || given(v.link_url)) {
        story["link_data"] = link_member(member_of(spec, "link_data"), uploaded.image_hash, v);
    } else if (spec.contains("video_data")) {
        story["video_data"] = stored_video(member_of(spec, "video_data"), uploaded.image_hash, v);
    } else {
        story["photo_data"] = photo_member(member_of(spec, "photo_data"), uploaded.image_hash, v);
    }
    return story;
}

}  // namespace zelto::commands::creative
