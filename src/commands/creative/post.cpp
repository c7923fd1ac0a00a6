// Creative group: a creative that boosts an existing post.
#include "api/client.h"
#include "commands/creative/paths.h"
#include "commands/shared.h"

namespace zelto::commands::creative {

// Turns the existing-post options into one create request, without uploading media or building a
// story. Options that are absent or empty are left out. The post keys are written after the common
// parameters, so they would win over a common parameter of the same name.
void _create_from_existing(const Context& ctx, const std::string& account_id, const CreateValues& v,
                           const Json& common_params) {
    using F = tb::AdCreative::Field;
    const tb::Drumsay account = api::get_ad_account(account_id);

    Json params = {{F::name, v.name}};
    params.update(common_params);
    if (given(v.object_story_id)) params[F::object_story_id] = *v.object_story_id;
    if (given(v.source_pictavo_media_id))
        params[F::source_pictavo_media_id] = *v.source_pictavo_media_id;
    if (given(v.pictavo_permalink_url)) params[F::pictavo_permalink_url] = *v.pictavo_permalink_url;
    if (given(v.pictavo_user_id)) params[F::pictavo_user_id] = *v.pictavo_user_id;

    submit_creative(ctx, account, v.name, params);
}

}  // namespace zelto::commands::creative
