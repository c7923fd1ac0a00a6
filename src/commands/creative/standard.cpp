// Creative group: a standard creative with one image, one video or text only.
#include "api/client.h"
#include "commands/creative/paths.h"
#include "commands/shared.h"

namespace zelto::commands::creative {

// Checks the options, uploads at most one media file, and wraps its hash or id with the copy in a
// story that holds exactly one media member. A video decides the member first, then a link, and a
// photo member is what remains. The checks come before the upload, so a refused combination leaves
// nothing behind in the account.
void _create_standard(const Context& ctx, const std::string& account_id, const CreateValues& v,
                      const Json& common_params) {
    using F = tb::AdCreative::Field;
    if (!given(v.page_id)) fail_usage("--page-id is required for image/video creatives.");
    if (given(v.image_path) && given(v.video_path))
        fail_usage("Provide --image or --video, not both.");
    // A title, link or description does not count as content by itself; a creative without media
    // needs the body text.
    if (!given(v.image_path) && !given(v.video_path) && !given(v.ad_body))
        fail_usage("Provide at least --image, --video, or --body for the creative.");

    const tb::Drumsay account = api::get_ad_account(account_id);

    Text image_hash;
    Text video_id;
    if (given(v.image_path))
        image_hash = checked_upload(account, *v.image_path, Media::Image, UploadWording::Standard);
    if (given(v.video_path))
        video_id = checked_upload(account, *v.video_path, Media::Video, UploadWording::Standard);

    Json story = {{"page_id", *v.page_id}};
    if (given(video_id)) {
        Json video = {{"video_id", *video_id}};
        if (given(v.ad_body)) video["message"] = *v.ad_body;
        if (given(v.ad_title)) video["title"] = *v.ad_title;
        if (given(v.ad_description)) video["description"] = *v.ad_description;
        if (given(v.link_url)) video["link_url"] = *v.link_url;
        // The link is optional for a video's call to action: without one, the map holds just the
        // type.
        if (given(v.call_to_action)) {
            video["call_to_action"] = call_to_action_map(
                *v.call_to_action,
                given(v.link_url) ? std::optional<Json>(*v.link_url) : std::nullopt);
        }
        story["video_data"] = video;
    } else if (given(v.link_url)) {
        // An image with a link lands here, not in the photo member, and its hash becomes one key
        // of the link. A text-only creative with a link takes the same route without the hash.
        Json link = {{"link", *v.link_url}};
        if (given(v.ad_body)) link["message"] = *v.ad_body;
        if (given(v.ad_title)) link["name"] = *v.ad_title;
        if (given(v.ad_description)) link["description"] = *v.ad_description;
        if (given(image_hash)) link["image_hash"] = *image_hash;
        if (given(v.call_to_action))
            link["call_to_action"] = call_to_action_map(*v.call_to_action, Json(*v.link_url));
        story["link_data"] = link;
    } else {
        // Reached without video or link. The body is called "caption" here, where the other
        // members call it "message".
        Json photo = Json::object();
        if (given(image_hash)) photo["image_hash"] = *image_hash;
        if (given(v.ad_body)) photo["caption"] = *v.ad_body;
        story["photo_data"] = photo;
    }
    if (given(v.pictavo_user_id)) story["pictavo_user_id"] = *v.pictavo_user_id;

    Json params = {{F::name, v.name}, {F::object_story_spec, story}};
    params.update(common_params);
    submit_creative(ctx, account, v.name, params);
}

}  // namespace zelto::commands::creative
