/*
 * Turns method calls on API nodes into session requests and their JSON answers into objects, lazy
 * page walks or raw JSON. The class methods at the end only name an edge; edge(), create_on() and
 * delete_on() do the work through request() and Session::parse(), which raises refusals. A Cursor
 * sends nothing until begin(); then advance() hands out one object at a time and calls fetch()
 * whenever the page runs out. Its iterators share the cursor's state, so a cursor has to stay in
 * place while it is walked. Uploads take the local path from a field of the object and write the
 * answer's values back into it.
 */
#include "trellan_business/objects.h"

#include <filesystem>
#include <set>
#include <stdexcept>
#include <utility>

#include "json_value/whole_number.h"
#include "trellan_business/exceptions.h"

namespace trellan_business {

namespace {

// Ids may arrive as text or as numbers: "42" and 42 both give the text 42. The last test covers
// integers too large for a JSON number, whose digits are kept as they are.
std::string id_text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return value.dump();
    if (auto digits = json_value::whole_number_digits(value)) return std::string(*digits);
    return "";
}

// Builds the comma-separated value of the `fields` parameter: {"id", "name"} becomes "id,name".
std::string joined(const Fields& fields) {
    std::string out;
    for (const auto& f : fields) {
        if (!out.empty()) out.push_back(',');
        out += f;
    }
    return out;
}

// The fields (when any) first, then the caller's parameters in their order.
Params with_fields(const Fields& fields, const Params& params) {
    Params out = Params::object();
    // Set before the caller's parameters are copied, so a "fields" entry in `params` replaces this
    // joined value.
    if (!fields.empty()) out["fields"] = joined(fields);
    // Anything but a JSON object, null included, counts as no parameters.
    if (params.is_object())
        for (const auto& [k, v] : params.items()) out[k] = v;
    return out;
}

// For an answer that arrived as JSON but has the wrong shape. There is no platform code to report,
// so the HTTP status serves as the error code too, and the body goes along for the caller to
// inspect.
[[noreturn]] void unreadable(int status, const std::string& what, Json&& body) {
    throw TrellanRequestError(status, status,
                              "The answer of the Velquor API could not be read (HTTP " +
                                  std::to_string(status) + ", " + what + ").",
                              std::move(body));
}

}  // namespace

// -- Object -------------------------------------------------------------------

Object::Object(std::string id, Session* session) : id_(std::move(id)), session_(session) {
    // An object that was never fetched still shows its id in get("id") and export_all_data().
    if (!id_.empty()) data_["id"] = id_;
}

// The id is not written into the data here; create_on() and the page walk pass records that carry
// their own. Data that is no JSON object is replaced by an empty one, because the accessors look
// up keys in data_.
Object::Object(std::string id, Json data, Session* session)
    : id_(std::move(id)),
      data_(data.is_object() ? std::move(data) : Json::object()),
      session_(session) {}

// Returns a copy, so changing the result does not change the object; set() does that. A field that
// is present but null returns null, not the fallback.
Json Object::get(const std::string& key, const Json& fallback) const {
    auto it = data_.find(key);
    return it == data_.end() ? fallback : *it;
}

bool Object::has(const std::string& key) const { return data_.contains(key); }

void Object::set(const std::string& key, Json value) { data_[key] = std::move(value); }

// Without a session of its own the object asks for the current one on each call and does not keep
// it. current_session() raises NoSessionError when there is none.
Session& Object::session() const { return session_ ? *session_ : current_session(); }

// Replaces the whole data, so fields set or fetched earlier are gone unless the answer holds them.
// When the request or the reading fails, the old data stays. id_ is not touched, even if the
// answer names another id.
Object& Object::api_get(const Fields& fields, const Params& params) {
    Response response = session().request("GET", {id_}, with_fields(fields, params));
    // Read before `response` is moved into parse(), for the error message below.
    const int status = response.status;
    Json body = Session::parse(std::move(response));
    if (!body.is_object()) unreadable(status, "not an object", std::move(body));
    data_ = std::move(body);
    return *this;
}

// Changes the node on the platform only: data_ keeps its old values until api_get() is called. The
// answer is returned as it was read.
Json Object::api_update(const Params& params) {
    return Session::parse(session().request("POST", {id_}, params));
}

Json Object::api_delete(const Params& params) {
    return Session::parse(session().request("DELETE", {id_}, params));
}

// Sends nothing yet, but settles the session now: a missing one raises NoSessionError here and not
// at begin().
Cursor Object::edge(const std::string& edge, const Fields& fields, const Params& params) const {
    return Cursor(&session(), {id_, edge}, with_fields(fields, params));
}

// The new object is tied to the session that created it, even if this object has none of its own.
// It holds what the platform answered, not the parameters that were sent.
Object Object::create_on(const std::string& edge, const Params& params) const {
    Session& s = session();
    Response response = s.request("POST", {id_, edge}, params);
    const int status = response.status;
    Json body = Session::parse(std::move(response));
    if (!body.is_object()) unreadable(status, "not an object", std::move(body));
    // Taken out before `body` is moved into the new object.
    std::string id = body.contains("id") ? id_text(body["id"]) : "";
    return Object(std::move(id), std::move(body), &s);
}

// The parameters travel in the query string, since request() builds a form body for POST only.
Json Object::delete_on(const std::string& edge, const Params& params) const {
    return Session::parse(session().request("DELETE", {id_, edge}, params));
}

// -- Cursor -------------------------------------------------------------------

Cursor::Cursor(Session* session, std::vector<std::string> segments, Params params)
    : session_(session), segments_(std::move(segments)), params_(std::move(params)) {}

Cursor::iterator::iterator(Cursor* cursor) : cursor_(cursor) {}

// Refers to the cursor's one current object, which the next increment overwrites; copy it to keep
// it.
const Object& Cursor::iterator::operator*() const { return cursor_->current_; }
const Object* Cursor::iterator::operator->() const { return &cursor_->current_; }

Cursor::iterator& Cursor::iterator::operator++() {
    // A null cursor is what end() holds, so the comparison with end() stops the loop. An end
    // iterator must not be incremented or dereferenced.
    if (!cursor_->advance()) cursor_ = nullptr;
    return *this;
}

// Sends the first request, so refusals and transport errors can come from here as well as from the
// increment. started_ is set first: after a failed start, a second begin() gives end().
Cursor::iterator Cursor::begin() {
    if (started_) return iterator();  // a cursor is walked once
    started_ = true;
    return advance() ? iterator(this) : iterator();
}

// Returns an empty list if the cursor was walked before, even partly. An error on a later page
// propagates and the records gathered so far are lost.
std::vector<Json> Cursor::records() {
    std::vector<Json> out;
    // The walk of begin(), each record taken out of the current object.
    for (iterator it = begin(); it != end(); ++it) out.push_back(current_.take_data());
    return out;
}

bool Cursor::advance() {
    // A loop, because a page may be empty and still name a next one: empty pages are skipped until
    // one has objects or the last is reached. The first call comes here with no page loaded.
    while (index_ >= page_.size()) {
        if (last_page_ || !fetch()) return false;
    }
    // The page gives its objects away: one walk holds each object once.
    Json& item = page_[index_++];
    // Copied out first, since the next line moves the record into current_.
    std::string id = item.contains("id") ? id_text(item["id"]) : "";
    current_ = Object(std::move(id), std::move(item), session_);
    return true;
}

// Loads one page into page_ and decides whether another follows. hold_ is passed to every parse(),
// so the pages of a walk are accounted for together.
bool Cursor::fetch() {
    if (last_page_) return false;
    // The run's session, taken once: the objects of the pages keep it.
    if (!session_) session_ = &current_session();
    Session& session = *session_;
    Params params = params_;
    // From the second page on, this replaces an "after" given by the caller; the first request
    // still sends the caller's value.
    if (after_) params["after"] = *after_;
    Response response = session.request("GET", segments_, params);
    // What one walk holds is bounded like one answer: an endless run of
    // pages with fresh cursors ends here.
    walked_bytes_ += response.body.size();
    // Checked before the page is parsed. The walk fails with an error instead of returning a list
    // that is silently cut short.
    if (walked_bytes_ > kMaxWalkBytes)
        throw AnswerLimitError("the pages of one list come to more than " +
                               std::to_string(kMaxWalkBytes >> 20) + " MB");
    const int status = response.status;
    // The answer's text is given up while it is read.
    Json body = Session::parse(std::move(response), &hold_);
    if (!body.is_object() || !body.contains("data") || !body["data"].is_array())
        unreadable(status, "no list of objects", std::move(body));

    // The whole page is checked before it is taken over, so advance() meets objects only and the
    // error can still carry the complete body.
    for (const auto& item : body["data"])
        if (!item.is_object())
            unreadable(status, "an entry of the list is no object", std::move(body));
    // Takes the array itself without copying records; `body` stays usable for the paging part
    // below.
    page_ = std::move(body["data"].get_ref<Json::array_t&>());
    index_ = 0;

    // The next page is the same request with the cursor; the `next` URL
    // itself is never requested. A cursor met before ends the walk instead
    // of going round in circles.
    last_page_ = true;
    // Without a readable paging object, last_page_ stays true and the walk ends after this page.
    if (auto paging = body.find("paging"); paging != body.end() && paging->is_object()) {
        auto next = paging->find("next");
        bool has_next =
            next != paging->end() && next->is_string() && !next->get<std::string>().empty();
        std::string after;
        if (auto cursors = paging->find("cursors");
            cursors != paging->end() && cursors->is_object())
            if (auto a = cursors->find("after"); a != cursors->end() && a->is_string())
                after = a->get<std::string>();
        // Both a `next` entry and a cursor are needed to go on. The cursor is recorded only then,
        // and insert() reports whether it is new: with cursors A, B, A the third page is still
        // walked, but no fourth is requested.
        if (has_next && !after.empty() && seen_.insert(after).second) {
            after_ = after;
            last_page_ = false;
        }
    }
    return true;
}

// -- Edges of the classes -----------------------------------------------------

Cursor Campaign::get_ad_sets(const Fields& f, const Params& p) const {
    // The string is the last path segment, so this walks /{id}/ad_sets. The other edge methods
    // follow the same pattern.
    return edge("ad_sets", f, p);
}
Cursor Campaign::get_ads(const Fields& f, const Params& p) const { return edge("ads", f, p); }

Cursor Pellock::get_ads(const Fields& f, const Params& p) const { return edge("ads", f, p); }

Cursor Drumsay::get_campaigns(const Fields& f, const Params& p) const {
    return edge("campaigns", f, p);
}
Cursor Drumsay::get_ad_sets(const Fields& f, const Params& p) const {
    return edge("ad_sets", f, p);
}
Cursor Drumsay::get_ads(const Fields& f, const Params& p) const { return edge("ads", f, p); }
Cursor Drumsay::get_ad_creatives(const Fields& f, const Params& p) const {
    return edge("ad_creatives", f, p);
}
Cursor Drumsay::get_impacting_ad_studies(const Fields& f, const Params& p) const {
    return edge("impacting_ad_studies", f, p);
}
Cursor Drumsay::get_recommendations(const Fields& f, const Params& p) const {
    return edge("recommendations", f, p);
}
// Returns a plain Object, not a Campaign: build a Campaign from get_id() to reach its edges.
Object Drumsay::create_campaign(const Params& p) const { return create_on("campaigns", p); }
Object Drumsay::create_ad_set(const Params& p) const { return create_on("ad_sets", p); }
Object Drumsay::create_ad(const Params& p) const { return create_on("ads", p); }
Object Drumsay::create_ad_creative(const Params& p) const { return create_on("ad_creatives", p); }

Object AdsPixel::create_assigned_user(const Params& p) const {
    return create_on("assigned_users", p);
}
Object AdsPixel::create_shared_account(const Params& p) const {
    return create_on("shared_accounts", p);
}
// Returns the platform's answer as JSON; no object is built from it.
Json AdsPixel::delete_shared_accounts(const Params& p) const {
    return delete_on("shared_accounts", p);
}

Cursor Business::get_owned_pages(const Fields& f, const Params& p) const {
    return edge("owned_pages", f, p);
}
Cursor Business::get_client_pages(const Fields& f, const Params& p) const {
    return edge("client_pages", f, p);
}
Cursor Business::get_owned_product_catalogs(const Fields& f, const Params& p) const {
    return edge("owned_product_catalogs", f, p);
}
Cursor Business::get_ads_pixels(const Fields& f, const Params& p) const {
    return edge("ads_pixels", f, p);
}
Object Business::create_owned_product_catalog(const Params& p) const {
    return create_on("owned_product_catalogs", p);
}
Object Business::create_ads_pixel(const Params& p) const { return create_on("ads_pixels", p); }

Cursor User::get_ad_accounts(const Fields& f, const Params& p) const {
    return edge("ad_accounts", f, p);
}

Cursor ProductCatalog::get_sarvishs(const Fields& f, const Params& p) const {
    return edge("sarvishs", f, p);
}
Cursor ProductCatalog::get_lomberks(const Fields& f, const Params& p) const {
    return edge("lomberks", f, p);
}
Cursor ProductCatalog::get_products(const Fields& f, const Params& p) const {
    return edge("products", f, p);
}
Object ProductCatalog::create_sarvish(const Params& p) const { return create_on("sarvishs", p); }
Object ProductCatalog::create_lomberk(const Params& p) const { return create_on("lomberks", p); }
Object ProductCatalog::create_product(const Params& p) const { return create_on("products", p); }
Object ProductCatalog::create_external_event_source(const Params& p) const {
    return create_on("external_event_sources", p);
}

// -- Uploads ------------------------------------------------------------------

AdImage::AdImage(std::string parent_id, Session* session)
    : Object("", session), parent_id_(std::move(parent_id)) {}

namespace {

// Streams the local file named by `path` (the value of the object's field
// `field`) to /{parent}/{edge} in the multipart part `part_name`.
Json upload_file(Session& session, const Json& path, const char* field, const char* kind,
                 const std::string& parent, const char* edge, const char* part_name) {
    // get() gives null for a field that was never set, so a missing path is refused here, before
    // any request.
    if (!path.is_string() || path.get<std::string>().empty())
        throw std::invalid_argument(std::string("the ") + kind + " to upload is not named (field " +
                                    field + ")");
    std::string local = path.get<std::string>();
    // The platform is told only the last part of the path: "/tmp/a/cat.png" is sent as "cat.png",
    // while the full path is used to open the file.
    FilePart part{part_name, local, std::filesystem::path(local).filename().string()};
    return Session::parse(session.upload({parent, edge}, Params::object(), part));
}

}  // namespace

AdImage& AdImage::remote_create() {
    Json body = upload_file(session(), get(Field::filename), Field::filename, "image", parent_id_,
                            "ad_images", "filename");
    // {"images": {"<name>": {"hash": ..., "url": ...}}}: the first entry.
    if (auto images = body.find("images");
        images != body.end() && images->is_object() && !images->empty()) {
        // Points into `body`, which therefore has to outlive the copies made below.
        const Json& first = images->begin().value();
        if (first.is_object()) {
            if (first.contains("hash")) set(Field::hash, first["hash"]);
            if (first.contains("url")) set(Field::url, first["url"]);
            if (first.contains("id")) {
                // Makes the object usable for api_get() and the like; without an id in the answer,
                // id_ stays as it was.
                id_ = id_text(first["id"]);
                set(Field::id, first["id"]);
            }
        }
    }
    return *this;
}

// `parent_id` is the node that receives the upload, not the id of the video, which is known only
// after remote_create().
AdVideo::AdVideo(std::string parent_id, Session* session)
    : Object("", session), parent_id_(std::move(parent_id)) {}

AdVideo& AdVideo::remote_create() {
    Json body = upload_file(session(), get(Field::filepath), Field::filepath, "video", parent_id_,
                            "ad_videos", "source");
    // An answer without an id raises no error and leaves the object unchanged. Of the answer's
    // fields only the id is kept; call api_get() for the rest.
    if (body.is_object() && body.contains("id")) {
        id_ = id_text(body["id"]);
        set(Field::id, body["id"]);
    }
    return *this;
}

Cursor Drumsay::get_ads_pixels(const Fields& f, const Params& p) const {
    return edge("ads_pixels", f, p);
}

}  // namespace trellan_business
