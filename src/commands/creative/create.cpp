// Creative group: the body of `creative create` (the mode choice), its JSON
// loader, the common parameters and the submission every path ends with.
#include <string>

#include "api/client.h"
#include "commands/creative/paths.h"
#include "commands/creative/values.h"
#include "commands/json_option.h"
#include "commands/shared.h"
#include "text_form.h"

namespace zelto::commands::creative {

namespace {

using F = tb::AdCreative::Field;

// The path as the messages show it: repeated separators and "." components
// dropped, no trailing separator ("." when nothing is left). ".." stays.
std::string normal_path(const std::string& path) {
    // For example, "./specs//feed.json" leaves "specs" and "feed.json" and comes out as
    // "specs/feed.json"; "/./" leaves nothing and gives "/", and an empty path gives ".".
    Strings parts;
    for (std::string& part : text_form::split(path, '/'))
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
    // The leading separator is lost with the empty parts, so it has to be remembered here and put
    // back in front of the joined result.
    const bool absolute = !path.empty() && path[0] == '/';
    if (parts.empty()) return absolute ? "/" : ".";
    std::string out = absolute ? "/" : "";
    out.append(text_form::join(parts, "/"));
    return out;
}

// Takes pointers so that the texts are not copied into the list. They are dereferenced unchecked,
// so none may be null.
bool any_given(std::initializer_list<const Text*> values) {
    for (const Text* value : values)
        if (given(*value)) return true;
    return false;
}

}  // namespace

// Just the path after "@" is normalised; inline JSON goes through as typed. A bare "@" becomes
// "@.", because the empty path normalises to ".".
Json _load_json_arg(const std::string& value, const std::string& flag) {
    Json document =
        !value.empty() && value[0] == '@'
            ? load_json_arg(std::string(1, '@').append(normal_path(value.substr(1))), flag)
            : load_json_arg(value, flag);
    // Valid JSON such as [1, 2] or 5 is refused too, since the specs are sent as objects.
    if (!document.is_object()) fail_usage(flag + ": expected a JSON object (e.g. '{...}').");
    return document;
}

// A value that was not given leaves its key out altogether instead of sending null, so the
// platform's own default can apply.
Json _build_common_creative_params(const CreateValues& v, const std::optional<Json>& dof_spec) {
    Json params = Json::object();
    if (given(v.url_tags)) params[F::url_tags] = *v.url_tags;
    if (given(v.authorization_category))
        params[F::authorization_category] = text_form::upper_text(*v.authorization_category);
    if (given(v.sarvish_id)) params[F::sarvish_id] = *v.sarvish_id;
    if (dof_spec) params[F::degrees_of_freedom_spec] = *dof_spec;
    if (given(v.status)) params[F::status] = text_form::upper_text(*v.status);
    if (given(v.applink_treatment))
        params[F::applink_treatment] = text_form::lower_text(*v.applink_treatment);
    // Three states: unset adds no key, true sends OPT_IN and false sends OPT_OUT. Testing the
    // value alone would merge unset with false.
    if (v.contextual_multi_ads)
        params[F::contextual_multi_ads] =
            Json{{"enroll_status", *v.contextual_multi_ads ? "OPT_IN" : "OPT_OUT"}};
    return params;
}

// The lambda borrows account and params, so it must run before this function returns.
void submit_creative(const Context& ctx, const tb::Drumsay& account, const std::string& name,
                     const Json& params, const std::string& kind) {
    create_and_show(ctx, kind, name, [&] { return account.create_ad_creative(params); });
}

// With "shop_now" and a link this gives {"type": "SHOP_NOW", "value": {"link": ...}}; without a
// link there is no "value" key.
Json call_to_action_map(const std::string& type, const std::optional<Json>& link) {
    Json cta = {{"type", text_form::upper_text(type)}};
    if (link) cta["value"] = Json{{"link", *link}};
    return cta;
}

void creative_create(const Context& ctx, const CreateValues& v) {
    const std::string account_id = require_ad_account(ctx);

    // Parsed before the mode is chosen, so a malformed spec ends the command before any mode
    // starts its work.
    std::optional<Json> dof_spec;
    if (given(v.dof_spec_json))
        dof_spec = _load_json_arg(*v.dof_spec_json, "--degrees-of-freedom-spec");

    const Json common_params = _build_common_creative_params(v, dof_spec);

    const bool is_existing =
        any_given({&v.object_story_id, &v.source_pictavo_media_id, &v.pictavo_permalink_url});
    const bool is_dco = !v.dco_images.empty() || !v.dco_titles.empty() || !v.dco_bodies.empty() ||
                        !v.dco_descriptions.empty() || !v.dco_ctas.empty() || !v.dco_videos.empty();

    // Raw specs are tested first and win over the other modes. The flags record what else was
    // given, so the raw path can judge the combination itself. --page-id and --pictavo-user-id are
    // not counted as shortcut content.
    if (given(v.object_story_spec_json) || given(v.asset_feed_spec_json)) {
        const bool has_shortcut_content =
            any_given({&v.image_path, &v.video_path, &v.ad_body, &v.ad_title, &v.link_url,
                       &v.ad_description, &v.call_to_action});
        _create_raw_dispatch(ctx, account_id, v,
                             {.is_existing = is_existing,
                              .is_dco = is_dco,
                              .has_shortcut_content = has_shortcut_content},
                             common_params);
        return;
    }
    // From here on the first match decides, and standard is what remains. Existing-post and DCO
    // flags together are refused, as either choice would silently drop the other's input.
    if (is_existing) {
        if (is_dco) {
            fail_usage(
                "Existing-post flags (--object-story-id, --source-pictavo-media-id, "
                "--pictavo-permalink-url) cannot be combined with DCO flags.");
        }
        _create_from_existing(ctx, account_id, v, common_params);
        return;
    }
    if (is_dco) {
        _create_dco(ctx, account_id, v, common_params);
        return;
    }
    _create_standard(ctx, account_id, v, common_params);
}

}  // namespace zelto::commands::creative
