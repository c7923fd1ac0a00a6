// Creative group: media file checks and the image and video uploads.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "commands/creative/constants.h"
#include "commands/creative/paths.h"
#include "commands/shared.h"
#include "text_form.h"

namespace zelto::commands::creative {

namespace fs = std::filesystem;

namespace {

// The suffix of the last path component from its last ".", lower-cased;
// empty when there is no ".", or it is the component's first or last
// character (".jpg", "photo.").
std::string suffix_of(const fs::path& path) {
    const std::string name = path.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return "";
    return text_form::lower_text(name.substr(dot));
}

const char* noun(Media media) { return media == Media::Image ? "image" : "video"; }
const char* capitalised(Media media) { return media == Media::Image ? "Image" : "Video"; }

// The upload failure line of `wording` for a cause told in `detail`.
std::string failure_line(Media media, UploadWording wording, const std::string& file_name,
                         const std::string& detail) {
    std::string line = std::string(capitalised(media)) + " upload failed";
    if (wording == UploadWording::Dynamic) line += " for " + file_name;
    return line + ": " + detail;
}

[[noreturn]] void fail_upload(const std::string& line) {
    echo_error(line);
    throw Exit{4};
}

}  // namespace

fs::path _validate_media_path(const std::string& file_path, const std::set<std::string>& allowed) {
    const fs::path path(file_path);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) fail_usage("File not found: " + file_path);
    // Only a regular file can be sent: a pipe would block the upload and a
    // device could be read without end.
    if (!fs::is_regular_file(status)) fail_usage("Not a regular file: " + file_path);

    const std::string suffix = suffix_of(path);
    if (!allowed.contains(suffix)) {
        fail_usage("Unsupported format '" + suffix + "'.\nSupported: " +
                   text_form::join(Strings(allowed.begin(), allowed.end()), ", "));
    }
    return path;
}

std::optional<std::string> _upload_image(const tb::Drumsay& ad_account, const fs::path& file_path) {
    tb::AdImage image(ad_account.get_id());
    image.set(tb::AdImage::Field::filename, file_path.string());
    image.remote_create();
    // A hash is text (or a number); null, a map, a list or true/false is none.
    const Json hash = image.get(tb::AdImage::Field::hash);
    if (!hash.is_string() && !hash.is_number()) return std::nullopt;
    return text_form::cell_text(hash);
}

std::optional<std::string> _upload_video(const tb::Drumsay& ad_account, const fs::path& file_path) {
    tb::AdVideo video(ad_account.get_id());
    video.set(tb::AdVideo::Field::filepath, file_path.string());
    video.remote_create();
    if (video.get_id().empty()) return std::nullopt;
    return video.get_id();
}

std::string checked_upload(const tb::Drumsay& ad_account, const std::string& file_path, Media media,
                           UploadWording wording) {
    const fs::path path = _validate_media_path(
        file_path, media == Media::Image ? SUPPORTED_IMAGE_EXTENSIONS : SUPPORTED_VIDEO_EXTENSIONS);
    const std::string file_name = path.filename().string();
    echo_message(std::string("Uploading ") + noun(media) + " " + file_name + "...");

    std::optional<std::string> result;
    try {
        result = media == Media::Image ? _upload_image(ad_account, path)
                                       : _upload_video(ad_account, path);
    } catch (const tb::TrellanRequestError& error) {
        if (wording == UploadWording::Standard) {
            // The API error line's own form, " (<code>): <message>" and the
            // user message, after this command's lead.
            const std::string api_line = api_error_text(error, ApiErrorLine::WithUserMessage);
            fail_upload(std::string(capitalised(media)) + " upload failed" +
                        api_line.substr(std::string("API error").size()));
        }
        fail_upload(failure_line(media, wording, file_name, error.api_error_message()));
    } catch (const tb::TransportError&) {
        throw;  // the platform could not be reached: the run's own error line
    } catch (const std::runtime_error& error) {
        // The file vanished or could not be read after its check.
        fail_upload(failure_line(media, wording, file_name, error.what()));
    }
    if (!given(result)) {
        fail_upload(failure_line(media, wording, file_name,
                                 media == Media::Image ? "the answer holds no image hash"
                                                       : "the answer holds no video id"));
    }
    return *result;
}

}  // namespace zelto::commands::creative
