// Creative group: what the create paths, the uploads and the update share.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "facility/facility.h"
#include "trellan_business/objects.h"

namespace zelto::commands::creative {

namespace tb = trellan_business;
using Json = nlohmann::ordered_json;
using Strings = std::vector<std::string>;
using Text = std::optional<std::string>;

// -- create.cpp -------------------------------------------------------------

// A JSON option of the group: the JSON text, or "@" and a file holding it.
// The document must be a JSON object. Every fault ends the run with status 2.
Json _load_json_arg(const std::string& value, const std::string& flag);

// The request parameters every create path sends, in their order.
Json _build_common_creative_params(const Text& url_tags, const Text& authorization_category,
                                   const Text& sarvish_id,
                                   const std::optional<bool>& contextual_multi_ads = std::nullopt,
                                   const Text& status = std::nullopt,
                                   const Text& applink_treatment = std::nullopt,
                                   const std::optional<Json>& dof_spec = std::nullopt);

// Sends the create request through `account`, then the success line
// "Created <kind> '<name>' (ID: <id>)" and the returned record with its own
// fields as the columns. A refusal: the API error line with the platform's
// user message, status 4.
void submit_creative(const Context& ctx, const tb::Drumsay& account, const std::string& name,
                     const Json& params, const std::string& kind = "creative");

// A call-to-action map: {"type": TYPE} and, with `link`, {"value": {"link": link}}.
Json call_to_action_map(const std::string& type, const std::optional<Json>& link);

// -- media.cpp --------------------------------------------------------------

// The media file at `file_path`, checked: it exists, is a regular file, and
// its suffix (lower-cased) is one of `allowed`. Otherwise the run ends with
// status 2.
std::filesystem::path _validate_media_path(const std::string& file_path,
                                           const std::set<std::string>& allowed);

// Upload one file under the account; the hash or id, or nullopt when the
// answer holds none. Refusals and read faults reach the caller.
std::optional<std::string> _upload_image(const tb::Drumsay& ad_account,
                                         const std::filesystem::path& file_path);
std::optional<std::string> _upload_video(const tb::Drumsay& ad_account,
                                         const std::filesystem::path& file_path);

enum class Media { Image, Video };

// How a command words a failed upload:
//   Standard: "Image upload failed (<code>): <message>" [+ user message line]
//   Dynamic:  "Image upload failed for <file name>: <message>"
//   Update:   "Image upload failed: <message>"
enum class UploadWording { Standard, Dynamic, Update };

// Checks `file_path`, prints "Uploading image <file name>..." (or video) on
// standard error and uploads it. A refused upload, a file that cannot be
// read, and an answer without a hash or id end the run with the wording's
// line and status 4. Returns the image hash or the video id.
std::string checked_upload(const tb::Drumsay& ad_account, const std::string& file_path, Media media,
                           UploadWording wording);

// -- the four create paths --------------------------------------------------

void _create_raw_dispatch(const Context& ctx, const std::string& account_id,
                          const std::string& name, const Text& object_story_spec_json,
                          const Text& asset_feed_spec_json, const Text& page_id,
                          const Text& pictavo_user_id, bool is_existing, bool is_dco,
                          bool has_shortcut_content, const Json& common_params);

void _create_from_existing(const Context& ctx, const std::string& account_id,
                           const std::string& name, const Text& object_story_id,
                           const Text& source_pictavo_media_id, const Text& pictavo_permalink_url,
                           const Text& pictavo_user_id, const Json& common_params);

void _create_dco(const Context& ctx, const std::string& account_id, const std::string& name,
                 const Text& page_id, const Text& link_url, const Strings& dco_images,
                 const Strings& dco_videos, const Strings& dco_titles, const Strings& dco_bodies,
                 const Strings& dco_descriptions, const Strings& dco_ctas, const Text& ad_format,
                 const Text& pictavo_user_id, const Json& common_params);

void _create_standard(const Context& ctx, const std::string& account_id, const std::string& name,
                      const Text& image_path, const Text& video_path, const Text& page_id,
                      const Text& ad_body, const Text& ad_title, const Text& link_url,
                      const Text& ad_description, const Text& call_to_action,
                      const Text& pictavo_user_id, const Json& common_params);

// -- story.cpp --------------------------------------------------------------

// The story an update sends: rebuilt from the stored creative's story and
// the options (see story.cpp for the rules).
Json _rebuild_story_spec(const tb::Object& stored, const Text& image_hash, const Text& video_id,
                         const Text& ad_body, const Text& ad_title, const Text& link_url,
                         const Text& ad_description, const Text& call_to_action,
                         const Text& pictavo_user_id);

}  // namespace zelto::commands::creative
