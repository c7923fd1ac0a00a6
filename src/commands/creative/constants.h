// Creative group: the fields, columns, choice lists, limits and media
// suffixes shared by its commands and bodies.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace zelto::commands::creative {

// Fields read by list, get and update (the stored creative and the re-read).
inline const std::vector<std::string> CREATIVE_FIELDS = {
    "name",          "id",         "effective_object_story_id", "status",
    "thumbnail_url", "image_hash", "object_story_spec",         "asset_feed_spec",
    "title",         "body",
};

// Columns of list, get and update output.
inline const std::vector<std::string> CREATIVE_COLUMNS = {"name", "id", "status", "title", "body"};

// Accepted media suffixes, lower case with their dot. Callers lower-case a
// file's suffix before the test; std::set keeps them sorted for messages.
inline const std::set<std::string> SUPPORTED_IMAGE_EXTENSIONS = {
    ".jpg", ".jpeg", ".png", ".gif", ".bmp", ".webp",
};
inline const std::set<std::string> SUPPORTED_VIDEO_EXTENSIONS = {
    ".mp4", ".mov", ".avi", ".mkv", ".wmv",
};

// Choices of --call-to-action (create, update) and --call-to-actions (create).
inline const std::vector<std::string> CALL_TO_ACTION_TYPES = {
    "APPLY_NOW",  "BOOK_TRAVEL", "BUY_NOW",   "CONTACT_US", "DOWNLOAD", "GET_OFFER", "GET_QUOTE",
    "LEARN_MORE", "NO_BUTTON",   "OPEN_LINK", "SHOP_NOW",   "SIGN_UP",  "SUBSCRIBE", "WATCH_MORE",
};

// The most values a dynamic creative takes of each repeatable option.
inline constexpr int DCO_MAX_IMAGES = 10;
inline constexpr int DCO_MAX_VIDEOS = 10;
inline constexpr int DCO_MAX_TITLES = 5;
inline constexpr int DCO_MAX_BODIES = 5;
inline constexpr int DCO_MAX_DESCRIPTIONS = 5;
inline constexpr int DCO_MAX_CTAS = 5;

// Choices of --ad-format (create).
inline const std::vector<std::string> AD_FORMATS = {
    "SINGLE_IMAGE",
    "SINGLE_VIDEO",
    "CAROUSEL",
    "AUTOMATIC_FORMAT",
};

// Choices of --authorization-category (create).
inline const std::vector<std::string> AUTHORIZATION_CATEGORIES = {
    "NONE",
    "POLITICAL",
    "POLITICAL_WITH_DIGITALLY_CREATED_MEDIA",
};

// Choices of --status (create; update declares the same two values).
inline const std::vector<std::string> CREATIVE_STATUSES = {"ACTIVE", "PAUSED"};

// Choices of --applink-treatment (create), matched in any case.
inline const std::vector<std::string> APPLINK_TREATMENTS = {
    "automatic",
    "deeplink_with_appstore_fallback",
    "deeplink_with_web_fallback",
    "web_only",
};

}  // namespace zelto::commands::creative
