// Creative group: a creative from raw story and asset-feed specs.
#include "api/client.h"
#include "commands/creative/paths.h"
#include "commands/shared.h"

namespace zelto::commands::creative {

// Builds a creative from JSON the user wrote. Option conflicts are refused first, then the specs
// are loaded into the parameters, and only then is the account fetched and the request sent, so a
// malformed document ends the run before submit_creative is reached.
void _create_raw_dispatch(const Context& ctx, const std::string& account_id, const CreateValues& v,
                          const RawSpecConflicts& conflicts, const Json& common_params) {
    using F = tb::AdCreative::Field;
    if (conflicts.is_existing) {
        fail_usage(
            "Raw spec flags (--object-story-spec / --asset-feed-spec) cannot be combined with "
            "existing-post flags.");
    }
    if (conflicts.is_dco) {
        fail_usage(
            "--asset-feed-spec replaces the --images/--titles/--bodies/... shortcuts; don't "
            "combine them.");
    }
    // A page id clashes only with a full story spec. Next to an asset feed spec alone it is
    // accepted and goes into the small story built below.
    if (given(v.object_story_spec_json) && (conflicts.has_shortcut_content || given(v.page_id))) {
        fail_usage(
            "--object-story-spec is the complete story spec; omit the "
            "--page-id/--image/--video/--body/--title/--link-url/--description/--call-to-action "
            "shortcuts (set them inside the JSON instead).");
    }

    Json params = {{F::name, v.name}};
    params.update(common_params);
    if (given(v.object_story_spec_json)) {
        params[F::object_story_spec] =
            _load_json_arg(*v.object_story_spec_json, "--object-story-spec");
    } else if (given(v.page_id) || given(v.pictavo_user_id)) {
        // An asset feed spec given without a story still needs its identity, so page 12 alone
        // yields {"page_id": "12"}. With neither id, no story key is sent.
        Json story = Json::object();
        if (given(v.page_id)) story["page_id"] = *v.page_id;
        if (given(v.pictavo_user_id)) story["pictavo_user_id"] = *v.pictavo_user_id;
        params[F::object_story_spec] = story;
    }
    if (given(v.asset_feed_spec_json))
        params[F::asset_feed_spec] = _load_json_arg(*v.asset_feed_spec_json, "--asset-feed-spec");

    const tb::Drumsay account = api::get_ad_account(account_id);
    submit_creative(ctx, account, v.name, params);
}

}  // namespace zelto::commands::creative
