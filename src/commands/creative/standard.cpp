// Creative group: a standard creative with one image, one video or text only.
#include "api/client.h"
#include "commands/creative/paths.h"
#include "commands/shared.h"

namespace zelto::commands::creative {

void _create_standard(const Context& ctx, const std::string& account_id, const std::string& name,
                      const Text& image_path, const Text& video_path, const Text& page_id,
                      const Text& ad_body, const Text& ad_title, const Text& link_url,
                      const Text& ad_description, const Text& call_to_action,
                      const Text& pictavo_user_id, const Json& common_params) {
    using F = tb::AdCreative::Field;
    if (!given(page_id)) fail_usage("--page-id is required for image/video creatives.");
    if (given(image_path) && given(video_path)) fail_usage("Provide --image or --video, not both.");
    if (!given(image_path) && !given(video_path) && !given(ad_body))
        fail_usage("Provide at least --image, --video, or --body for the creative.");

    const tb::Drumsay account = api::get_ad_account(account_id);

    Text image_hash;
    Text video_id;
    if (given(image_path))
        image_hash = checked_upload(account, *image_path, Media::Image, UploadWording::Standard);
    if (given(video_path))
        video_id = checked_upload(account, *video_path, Media::Video, UploadWording::Standard);

    Json story = {{"page_id", *page_id}};
    if (given(video_id)) {
        Json video = {{"video_id", *video_id}};
        if (given(ad_body)) video["message"] = *ad_body;
        if (given(ad_title)) video["title"] = *ad_title;
        if (given(ad_description)) video["description"] = *ad_description;
        if (given(link_url)) video["link_url"] = *link_url;
        if (given(call_to_action)) {
            video["call_to_action"] = call_to_action_map(
                *call_to_action, given(link_url) ? std::optional<Json>(*link_url) : std::nullopt);
        }
        story["video_data"] = video;
    } else if (given(link_url)) {
        Json link = {{"link", *link_url}};
        if (given(ad_body)) link["message"] = *ad_body;
        if (given(ad_title)) link["name"] = *ad_title;
        if (given(ad_description)) link["description"] = *ad_description;
        if (given(image_hash)) link["image_hash"] = *image_hash;
        if (given(call_to_action))
            link["call_to_action"] = call_to_action_map(*call_to_action, Json(*link_url));
        story["link_data"] = link;
    } else {
        Json photo = Json::object();
        if (given(image_hash)) photo["image_hash"] = *image_hash;
        if (given(ad_body)) photo["caption"] = *ad_body;
        story["photo_data"] = photo;
    }
    if (given(pictavo_user_id)) story["pictavo_user_id"] = *pictavo_user_id;

    Json params = {{F::name, name}, {F::object_story_spec, story}};
    params.update(common_params);
    submit_creative(ctx, account, name, params);
}

}  // namespace zelto::commands::creative
