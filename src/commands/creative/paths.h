// Creative group: what the create paths, the uploads and the update share.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/creative/values.h"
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

// The request parameters every create path sends, in their order: those of
// the settings that apply to every mode, and `dof_spec` (the loaded
// --degrees-of-freedom-spec) when there is one.
Json _build_common_creative_params(const CreateValues& v, const std::optional<Json>& dof_spec);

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

// Each path sends a creative named `v.name` through the ad account
// `account_id`, with `common_params` added to its own parameters.

// What creative_create found among the options, for the raw path's checks.
struct RawSpecConflicts {
    bool is_existing = false;           // an existing-post option
    bool is_dco = false;                // a DCO option
    bool has_shortcut_content = false;  // a standard creative's media or copy
};

void _create_raw_dispatch(const Context& ctx, const std::string& account_id, const CreateValues& v,
                          const RawSpecConflicts& conflicts, const Json& common_params);

void _create_from_existing(const Context& ctx, const std::string& account_id, const CreateValues& v,
                           const Json& common_params);

void _create_dco(const Context& ctx, const std::string& account_id, const CreateValues& v,
                 const Json& common_params);

void _create_standard(const Context& ctx, const std::string& account_id, const CreateValues& v,
                      const Json& common_params);

// -- story.cpp --------------------------------------------------------------

// The media an update uploaded: the new image's hash, the new video's id.
struct Uploaded {
    Text image_hash;
    Text video_id;
};

// The story an update sends: rebuilt from the stored creative's story, the
// uploaded media and the options (see story.cpp for the rules).
Json _rebuild_story_spec(const tb::Object& stored, const Uploaded& uploaded, const UpdateValues& v);

}  // namespace zelto::commands::creative
