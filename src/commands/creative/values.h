// Creative group: the values of `creative create` and `creative update`, each
// field filled by the parser from the option bound to it, and the two bodies.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "facility/facility.h"

namespace zelto::commands::creative {

// `creative create`. Not given: std::nullopt (an empty text is given);
// repeatable options: every value in the order given, empty when not given.
// Path options arrive absolute (the facility has checked that the entry
// exists and is no directory).
struct CreateValues {
    std::string name;                                    // --name (required)
    std::optional<std::string> image_path;               // --image
    std::optional<std::string> video_path;               // --video
    std::optional<std::string> page_id;                  // --page-id
    std::optional<std::string> ad_body;                  // --body
    std::optional<std::string> ad_title;                 // --title
    std::optional<std::string> link_url;                 // --link-url
    std::optional<std::string> ad_description;           // --description
    std::optional<std::string> call_to_action;           // --call-to-action
    std::optional<std::string> pictavo_user_id;          // --pictavo-user-id
    std::vector<std::string> dco_images;                 // --images (absolute paths)
    std::vector<std::string> dco_titles;                 // --titles
    std::vector<std::string> dco_bodies;                 // --bodies
    std::vector<std::string> dco_descriptions;           // --descriptions
    std::vector<std::string> dco_ctas;                   // --call-to-actions
    std::vector<std::string> dco_videos;                 // --videos (absolute paths)
    std::optional<std::string> ad_format;                // --ad-format
    std::optional<std::string> object_story_id;          // --object-story-id
    std::optional<std::string> source_pictavo_media_id;  // --source-pictavo-media-id
    std::optional<std::string> pictavo_permalink_url;    // --pictavo-permalink-url
    std::optional<std::string> sarvish_id;               // --product-set-id
    std::optional<std::string> url_tags;                 // --url-tags
    std::optional<std::string> authorization_category;   // --authorization-category
    std::optional<bool> contextual_multi_ads;            // --contextual-multi-ads / --no-...
    std::optional<std::string> status;                   // --status (no default)
    std::optional<std::string> applink_treatment;        // --applink-treatment
    std::optional<std::string> object_story_spec_json;   // --object-story-spec
    std::optional<std::string> asset_feed_spec_json;     // --asset-feed-spec
    std::optional<std::string> dof_spec_json;            // --degrees-of-freedom-spec
};

// `creative update CREATIVE_ID`. Every option is std::nullopt when not given.
struct UpdateValues {
    std::string creative_id;                     // CREATIVE_ID
    std::optional<std::string> name;             // --name
    std::optional<std::string> image_path;       // --image (absolute path)
    std::optional<std::string> video_path;       // --video (absolute path)
    std::optional<std::string> ad_body;          // --body
    std::optional<std::string> ad_title;         // --title
    std::optional<std::string> link_url;         // --link-url
    std::optional<std::string> ad_description;   // --description
    std::optional<std::string> call_to_action;   // --call-to-action
    std::optional<std::string> pictavo_user_id;  // --pictavo-user-id
    std::optional<std::string> status;           // --status
};

void creative_create(const Context& ctx, const CreateValues& values);
void creative_update(const Context& ctx, const UpdateValues& values);

}  // namespace zelto::commands::creative
