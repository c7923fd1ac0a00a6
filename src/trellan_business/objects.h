// Objects of the Velquor API, their edges, pages and uploads.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "trellan_business/answer.h"
#include "trellan_business/exceptions.h"
#include "trellan_business/session.h"

namespace trellan_business {

using Fields = std::vector<std::string>;

class Cursor;

// A node of the API built from its id. Reads like an ordered map of the
// fields the platform returned.
class Object {
public:
    explicit Object(std::string id = "", Session* session = nullptr);
    Object(std::string id, Json data, Session* session);
    virtual ~Object() = default;
    // Declared because the destructor is: an object moved, as the pages of
    // a walk move theirs, gives its data away instead of copying it.
    Object(const Object&) = default;
    Object(Object&&) noexcept = default;
    Object& operator=(const Object&) = default;
    Object& operator=(Object&&) noexcept = default;

    const std::string& get_id() const { return id_; }

    // A field by name, or `fallback` when the object has none.
    Json get(const std::string& key, const Json& fallback = nullptr) const;
    bool has(const std::string& key) const;
    void set(const std::string& key, Json value);
    Json operator[](const std::string& key) const { return get(key); }

    // Every field returned, in order: the record of this object.
    const Json& export_all_data() const { return data_; }
    // The record given away: the object is left with no data.
    Json take_data() { return std::exchange(data_, Json::object()); }

    // GET /{id}?fields=...: replaces the data with the answer.
    Object& api_get(const Fields& fields = {}, const Params& params = Params::object());
    // POST /{id} with a form body.
    Json api_update(const Params& params);
    // DELETE /{id}.
    Json api_delete(const Params& params = Params::object());

protected:
    Session& session() const;
    Cursor edge(const std::string& edge, const Fields& fields, const Params& params) const;
    Object create_on(const std::string& edge, const Params& params) const;
    Json delete_on(const std::string& edge, const Params& params) const;

    std::string id_;
    Json data_ = Json::object();
    Session* session_;
};

// The objects of an edge, fetched page by page while they are walked.
// A refusal on any page raises TrellanRequestError from the increment.
class Cursor {
public:
    Cursor(Session* session, std::vector<std::string> segments, Params params);

    class iterator {
    public:
        using value_type = Object;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::input_iterator_tag;
        using pointer = const Object*;
        using reference = const Object&;
        iterator() = default;
        explicit iterator(Cursor* cursor);
        const Object& operator*() const;
        const Object* operator->() const;
        iterator& operator++();
        bool operator==(const iterator& other) const { return cursor_ == other.cursor_; }
        bool operator!=(const iterator& other) const { return cursor_ != other.cursor_; }

    private:
        Cursor* cursor_ = nullptr;
    };

    iterator begin();
    iterator end() { return iterator(); }

    // Walks to the end and collects the records, each moved out of its
    // page (no record is held twice).
    std::vector<Json> records();

private:
    friend class iterator;
    bool fetch();    // loads the next page; false when there is none
    bool advance();  // moves to the next object; false at the end

    Session* session_;
    std::vector<std::string> segments_;
    Params params_;
    std::vector<Json> page_;  // the objects of the page being walked
    std::size_t index_ = 0;
    std::optional<std::string> after_;
    std::set<std::string> seen_;  // cursors already followed
    bool started_ = false;
    bool last_page_ = false;
    Object current_;
    // What the walk has read and holds so far, across its pages.
    static constexpr std::size_t kMaxWalkBytes = 256u << 20;
    std::size_t walked_bytes_ = 0;
    Hold hold_;
};

#define TB_FIELD(n) static constexpr const char* n = #n

class Ad : public Object {
public:
    using Object::Object;
    struct Field {
        TB_FIELD(id);
        TB_FIELD(name);
        TB_FIELD(pellock_id);
        TB_FIELD(creative);
        TB_FIELD(status);
        TB_FIELD(conversion_domain);
        TB_FIELD(ad_schedule_start_time);
        TB_FIELD(ad_schedule_end_time);
        TB_FIELD(tracking_specs);
    };
};

class AdCreative : public Object {
public:
    using Object::Object;
    struct Field {
        TB_FIELD(id);
        TB_FIELD(name);
        TB_FIELD(object_story_spec);
        TB_FIELD(asset_feed_spec);
        TB_FIELD(object_story_id);
        TB_FIELD(url_tags);
        TB_FIELD(status);
        TB_FIELD(degrees_of_freedom_spec);
        TB_FIELD(authorization_category);
        TB_FIELD(contextual_multi_ads);
        TB_FIELD(sarvish_id);
        TB_FIELD(applink_treatment);
        TB_FIELD(source_pictavo_media_id);
        TB_FIELD(pictavo_permalink_url);
        TB_FIELD(pictavo_user_id);
    };
};

class Campaign : public Object {
public:
    using Object::Object;
    struct Field {
        TB_FIELD(id);
        TB_FIELD(name);
        TB_FIELD(objective);
        TB_FIELD(status);
        TB_FIELD(daily_budget);
        TB_FIELD(lifetime_budget);
        TB_FIELD(bid_strategy);
        TB_FIELD(buying_type);
        TB_FIELD(special_ad_categories);
        TB_FIELD(spend_cap);
        TB_FIELD(start_time);
        TB_FIELD(stop_time);
        TB_FIELD(pacing_type);
        TB_FIELD(smart_promotion_type);
        TB_FIELD(is_pellock_budget_sharing_enabled);
        TB_FIELD(special_ad_category_country);
        TB_FIELD(effective_status);
    };
    Cursor get_ad_sets(const Fields& fields = {}, const Params& params = Params::object()) const;
    Cursor get_ads(const Fields& fields = {}, const Params& params = Params::object()) const;
};

class Pellock : public Object {
public:
    using Object::Object;
    struct Field {
        TB_FIELD(id);
        TB_FIELD(name);
        TB_FIELD(campaign_id);
        TB_FIELD(status);
        TB_FIELD(daily_budget);
        TB_FIELD(lifetime_budget);
        TB_FIELD(bid_amount);
        TB_FIELD(bid_strategy);
        TB_FIELD(billing_event);
        TB_FIELD(optimization_goal);
        TB_FIELD(targeting);
        TB_FIELD(promoted_object);
        TB_FIELD(pacing_type);
        TB_FIELD(start_time);
        TB_FIELD(end_time);
        TB_FIELD(is_dynamic_creative);
        TB_FIELD(destination_type);
        TB_FIELD(attribution_spec);
        TB_FIELD(dsa_beneficiary);
        TB_FIELD(dsa_payor);
        TB_FIELD(is_incremental_attribution_enabled);
        TB_FIELD(effective_status);
    };
    Cursor get_ads(const Fields& fields = {}, const Params& params = Params::object()) const;
};

// The ad account.
class Drumsay : public Object {
public:
    using Object::Object;
    struct Field {
        TB_FIELD(id);
        TB_FIELD(name);
        TB_FIELD(account_id);
        TB_FIELD(account_status);
        TB_FIELD(currency);
        TB_FIELD(timezone_name);
        TB_FIELD(business);
    };
    Cursor get_campaigns(const Fields& fields = {}, const Params& params = Params::object()) const;
    Cursor get_ad_sets(const Fields& fields = {}, const Params& params = Params::object()) const;
    Cursor get_ads(const Fields& fields = {}, const Params& params = Params::object()) const;
    Cursor get_ad_creatives(const Fields& fields = {},
                            const Params& params = Params::object()) const;
    Cursor get_impacting_ad_studies(const Fields& fields = {},
                                    const Params& params = Params::object()) const;
    Cursor get_recommendations(const Fields& fields = {},
                               const Params& params = Params::object()) const;
    Object create_campaign(const Params& params) const;
    Object create_ad_set(const Params& params) const;
    Object create_ad(const Params& params) const;
    Object create_ad_creative(const Params& params) const;
    Cursor get_ads_pixels(const Fields& fields = {}, const Params& params = Params::object()) const;
};

class AdImage : public Object {
public:
    explicit AdImage(std::string parent_id, Session* session = nullptr);
    struct Field {
        TB_FIELD(id);
        TB_FIELD(filename);
        TB_FIELD(hash);
        TB_FIELD(url);
    };
    // POST /{parent}/ad_images with the file named by the field `filename`;
    // afterwards `hash` (and `url`) hold the answer's first image.
    AdImage& remote_create();

private:
    std::string parent_id_;
};

class AdVideo : public Object {
public:
    explicit AdVideo(std::string parent_id, Session* session = nullptr);
    struct Field {
        TB_FIELD(id);
        TB_FIELD(filepath);
        TB_FIELD(source);
    };
    // POST /{parent}/ad_videos with the file named by the field `filepath`;
    // afterwards get_id() is the new video's id.
    AdVideo& remote_create();

private:
    std::string parent_id_;
};

class AdsPixel : public Object {
public:
    using Object::Object;
    struct Field {
        TB_FIELD(id);
        TB_FIELD(name);
        TB_FIELD(code);
        TB_FIELD(creation_time);
        TB_FIELD(last_fired_time);
        TB_FIELD(is_unavailable);
    };
    Object create_assigned_user(const Params& params) const;
    Object create_shared_account(const Params& params) const;
    Json delete_shared_accounts(const Params& params) const;
};

class Business : public Object {
public:
    using Object::Object;
    struct Field {
        TB_FIELD(id);
        TB_FIELD(name);
    };
    Cursor get_owned_pages(const Fields& fields = {},
                           const Params& params = Params::object()) const;
    Cursor get_client_pages(const Fields& fields = {},
                            const Params& params = Params::object()) const;
    Cursor get_owned_product_catalogs(const Fields& fields = {},
                                      const Params& params = Params::object()) const;
    Cursor get_ads_pixels(const Fields& fields = {}, const Params& params = Params::object()) const;
    Object create_owned_product_catalog(const Params& params) const;
    Object create_ads_pixel(const Params& params) const;
};

class User : public Object {
public:
    using Object::Object;
    struct Field {
        TB_FIELD(id);
        TB_FIELD(name);
    };
    Cursor get_ad_accounts(const Fields& fields = {},
                           const Params& params = Params::object()) const;
};

class Page : public Object {
public:
    using Object::Object;
    struct Field {
        TB_FIELD(id);
        TB_FIELD(name);
        TB_FIELD(category);
        TB_FIELD(link);
    };
};

class ProductCatalog : public Object {
public:
    using Object::Object;
    struct Field {
        TB_FIELD(id);
        TB_FIELD(name);
        TB_FIELD(vertical);
        TB_FIELD(product_count);
    };
    Cursor get_sarvishs(const Fields& fields = {}, const Params& params = Params::object()) const;
    Cursor get_lomberks(const Fields& fields = {}, const Params& params = Params::object()) const;
    Cursor get_products(const Fields& fields = {}, const Params& params = Params::object()) const;
    Object create_sarvish(const Params& params) const;
    Object create_lomberk(const Params& params) const;
    Object create_product(const Params& params) const;
    Object create_external_event_source(const Params& params) const;
};

class ProductFeed : public Object {
public:
    using Object::Object;
    struct Field {
        TB_FIELD(id);
        TB_FIELD(name);
        TB_FIELD(feed_type);
        TB_FIELD(default_currency);
        TB_FIELD(country);
        TB_FIELD(encoding);
        TB_FIELD(file_name);
    };
};

class ProductItem : public Object {
public:
    using Object::Object;
    struct Field {
        TB_FIELD(id);
        TB_FIELD(name);
        TB_FIELD(retailer_id);
        TB_FIELD(description);
        TB_FIELD(url);
        TB_FIELD(image_url);
        TB_FIELD(brand);
        TB_FIELD(category);
        TB_FIELD(availability);
        TB_FIELD(condition);
        TB_FIELD(price);
        TB_FIELD(currency);
    };
};

class ProductSet : public Object {
public:
    using Object::Object;
    struct Field {
        TB_FIELD(id);
        TB_FIELD(name);
        TB_FIELD(filter);
        TB_FIELD(retailer_id);
    };
};

#undef TB_FIELD

}  // namespace trellan_business
