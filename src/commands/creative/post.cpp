// Creative group: a creative that boosts an existing post.
#include "api/client.h"
#include "commands/creative/paths.h"
#include "commands/shared.h"

namespace zelto::commands::creative {

void _create_from_existing(const Context& ctx, const std::string& account_id,
                           const std::string& name, const Text& object_story_id,
                           const Text& source_pictavo_media_id, const Text& pictavo_permalink_url,
                           const Text& pictavo_user_id, const Json& common_params) {
    using F = tb::AdCreative::Field;
    const tb::Drumsay account = api::get_ad_account(account_id);

    Json params = {{F::name, name}};
    params.update(common_params);
    if (given(object_story_id)) params[F::object_story_id] = *object_story_id;
    if (given(source_pictavo_media_id))
        params[F::source_pictavo_media_id] = *source_pictavo_media_id;
    if (given(pictavo_permalink_url)) params[F::pictavo_permalink_url] = *pictavo_permalink_url;
    if (given(pictavo_user_id)) params[F::pictavo_user_id] = *pictavo_user_id;

    submit_creative(ctx, account, name, params);
}

}  // namespace zelto::commands::creative
