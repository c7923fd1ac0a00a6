// Creative group: a dynamic creative (DCO) from several media and texts.
#include <string>

#include "api/client.h"
#include "commands/creative/constants.h"
#include "commands/creative/paths.h"
#include "commands/shared.h"
#include "text_form.h"

namespace zelto::commands::creative {

namespace {

// Wraps plain strings in the object form the feed uses: "A" and "B" become [{"text": "A"},
// {"text": "B"}], in the order given.
Json text_assets(const Strings& texts) {
    Json assets = Json::array();
    for (const std::string& text : texts) assets.push_back(Json{{"text", text}});
    return assets;
}

}  // namespace

void _create_dco(const Context& ctx, const std::string& account_id, const CreateValues& v,
                 const Json& common_params) {
    using F = tb::AdCreative::Field;
    // Both values are dereferenced further down without another test, so these checks must stay
    // ahead of that use.
    if (!given(v.page_id)) fail_usage("--page-id is required for DCO creatives.");
    if (!given(v.link_url)) fail_usage("--link-url is required for DCO creatives.");

    // Pairs a list with its limit and the noun for the message, so that one loop checks them all.
    // The list is held by reference and must outlive the table.
    struct Limit {
        const Strings& list;
        int max;
        const char* noun;
    };
    const Limit limits[] = {
        {v.dco_images, DCO_MAX_IMAGES, "images"},
        {v.dco_videos, DCO_MAX_VIDEOS, "videos"},
        {v.dco_titles, DCO_MAX_TITLES, "titles"},
        {v.dco_bodies, DCO_MAX_BODIES, "body texts"},
        {v.dco_descriptions, DCO_MAX_DESCRIPTIONS, "descriptions"},
        {v.dco_ctas, DCO_MAX_CTAS, "CTAs"},
    };
    for (const Limit& limit : limits) {
        // The limit itself is allowed: with a max of 5, five titles pass and six fail with "DCO
        // supports up to 5 titles (got 6)."
        if (limit.list.size() > static_cast<std::size_t>(limit.max)) {
            fail_usage("DCO supports up to " + std::to_string(limit.max) + " " + limit.noun +
                       " (got " + std::to_string(limit.list.size()) + ").");
        }
    }
    // Texts alone do not make a feed. The format choice below also relies on this: once videos are
    // empty, images cannot be.
    if (v.dco_images.empty() && v.dco_videos.empty())
        fail_usage("DCO requires at least one --images or --videos asset.");

    std::string format;
    // A given format is taken as it is, upper-cased, without comparing it to the media. Otherwise
    // images alone give SINGLE_IMAGE and videos alone SINGLE_VIDEO, while a mix has no single
    // obvious answer.
    if (given(v.ad_format)) {
        format = text_form::upper_text(*v.ad_format);
    } else if (!v.dco_images.empty() && !v.dco_videos.empty()) {
        fail_usage(
            "DCO with both --images and --videos needs an explicit --ad-format (e.g. "
            "SINGLE_VIDEO or AUTOMATIC_FORMAT) \u2014 an asset feed allows only one ad format.");
    } else {
        format = v.dco_videos.empty() ? "SINGLE_IMAGE" : "SINGLE_VIDEO";
    }

    // The flag checks above come first, so a usage mistake among them is reported before anything
    // is uploaded.
    const tb::Drumsay account = api::get_ad_account(account_id);

    Json feed = {{"ad_formats", Json::array({format})}};
    if (!v.dco_images.empty()) {
        Json images = Json::array();
        for (const std::string& path : v.dco_images) {
            // Uploads run one at a time in the order of the flags. checked_upload throws when one
            // fails, so the creative is not submitted with an asset left out.
            images.push_back(Json{
                {"hash", checked_upload(account, path, Media::Image, UploadWording::Dynamic)}});
        }
        feed["images"] = images;
    }
    if (!v.dco_videos.empty()) {
        Json videos = Json::array();
        for (const std::string& path : v.dco_videos) {
            videos.push_back(Json{
                {"video_id", checked_upload(account, path, Media::Video, UploadWording::Dynamic)}});
        }
        feed["videos"] = videos;
    }
    // Optional lists get a key just when they hold something, so the feed carries no empty arrays.
    if (!v.dco_titles.empty()) feed["titles"] = text_assets(v.dco_titles);
    if (!v.dco_bodies.empty()) feed["bodies"] = text_assets(v.dco_bodies);
    if (!v.dco_descriptions.empty()) feed["descriptions"] = text_assets(v.dco_descriptions);
    if (!v.dco_ctas.empty()) {
        Json types = Json::array();
        for (const std::string& cta : v.dco_ctas) types.push_back(text_form::upper_text(cta));
        feed["call_to_action_types"] = types;
    }
    // One destination serves the whole feed, whichever media and texts are combined.
    feed["link_urls"] = Json::array({Json{{"website_url", *v.link_url}}});

    // The story carries the identity alone; media, texts and link travel in the feed.
    Json story = {{"page_id", *v.page_id}};
    if (given(v.pictavo_user_id)) story["pictavo_user_id"] = *v.pictavo_user_id;

    Json params = {{F::name, v.name}, {F::object_story_spec, story}, {F::asset_feed_spec, feed}};
    // update() would overwrite equal keys, but the common parameters share none with the three set
    // above.
    params.update(common_params);
    submit_creative(ctx, account, v.name, params, "DCO creative");
}

}  // namespace zelto::commands::creative
