// Creative group: the body of `creative update`.
#include "api/client.h"
#include "commands/creative/constants.h"
#include "commands/creative/paths.h"
#include "commands/creative/values.h"
#include "commands/shared.h"
#include "text_form.h"

namespace zelto::commands::creative {

// Reads the stored creative, uploads new media, and sends just the parameters that changed. The
// read comes before the uploads because the story is rebuilt from the stored one, and a failed
// read then leaves no orphaned upload.
void creative_update(const Context& ctx, const UpdateValues& v) {
    using F = tb::AdCreative::Field;
    const std::string account_id = require_ad_account(ctx);
    if (given(v.image_path) && given(v.video_path))
        fail_usage("Provide --image or --video, not both.");
    // Name and status are missing here because they do not touch the story. Empty text does not
    // count either: an empty --body alone changes nothing, but next to a new --title it reaches
    // the rebuild and can clear the stored text.
    const bool story_option = given(v.ad_body) || given(v.ad_title) || given(v.link_url) ||
                              given(v.ad_description) || given(v.call_to_action) ||
                              given(v.pictavo_user_id);
    if (!given(v.name) && !given(v.image_path) && !given(v.video_path) && !story_option &&
        !given(v.status)) {
        fail_usage(
            "No fields to update. Provide at least one of:\n"
            "  --name, --body, --title, --link-url, --description,\n"
            "  --call-to-action, --image, --video, --pictavo-user-id, --status");
    }

    tb::AdCreative creative = guarded([&] {
        tb::AdCreative object(v.creative_id);
        object.api_get(CREATIVE_FIELDS);
        return object;
    });

    const tb::Drumsay account = api::get_ad_account(account_id);

    Json params = Json::object();
    if (given(v.name)) params[F::name] = *v.name;
    // Status is sent in upper case, so "paused" goes out as "PAUSED".
    if (given(v.status)) params[F::status] = text_form::upper_text(*v.status);

    Uploaded uploaded;
    if (given(v.image_path))
        uploaded.image_hash =
            checked_upload(account, *v.image_path, Media::Image, UploadWording::Update);
    if (given(v.video_path))
        uploaded.video_id =
            checked_upload(account, *v.video_path, Media::Video, UploadWording::Update);

    // The story replaces the stored one whole, so it is sent only when media or a story option
    // calls for it. A rename sends the name alone.
    if (given(uploaded.image_hash) || given(uploaded.video_id) || story_option)
        params[F::object_story_spec] = _rebuild_story_spec(creative, uploaded, v);
    if (params.empty()) fail_usage("No changes to apply.");

    update_and_show(ctx, creative, params,
                    quoted_update("creative", v.creative_id, CREATIVE_FIELDS, CREATIVE_COLUMNS));
}

}  // namespace zelto::commands::creative
