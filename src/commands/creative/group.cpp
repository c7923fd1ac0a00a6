// The `creative` group: its help, the declarations of its five commands, and
// the bodies of list, get and delete (create and update live in their own files).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/client.h"
#include "commands/creative.h"
#include "commands/creative/constants.h"
#include "commands/creative/values.h"
#include "commands/shared.h"
#include "facility/facility.h"
#include "trellan_business/objects.h"

namespace zelto::commands {

namespace {

using creative::AD_FORMATS;
using creative::APPLINK_TREATMENTS;
using creative::AUTHORIZATION_CATEGORIES;
using creative::CALL_TO_ACTION_TYPES;
using creative::CREATIVE_COLUMNS;
using creative::CREATIVE_FIELDS;
using creative::CREATIVE_STATUSES;
using facility::Argument;
using facility::Option;
using trellan_business::AdCreative;

// ---------------------------------------------------------------------------
// Help texts

const std::string GROUP_HELP = help_text({
    "Manage ad creatives.",
    "",
    "\b",
    "Examples:",
    "    zelto ads creative list",
    "    zelto ads creative get CREATIVE_ID",
    "    zelto ads creative create --name \"My Creative\" --image ./banner.jpg \\",
    "      --page-id PAGE_ID --body \"Check this out!\" --link-url https://example.com",
    "    zelto ads creative update CREATIVE_ID --name \"Updated Name\"",
    "    zelto ads creative delete CREATIVE_ID",
});

// Like the other help texts here, this is a namespace-scope string built during static
// initialisation. Keep the "\b" line directly in front of each block that is laid out by hand, as
// in the neighbouring texts.
const std::string LIST_HELP = help_text({
    "List ad creatives in the ad account.",
    "",
    "\b",
    "Examples:",
    "    zelto ads creative list",
    "    zelto ads creative list --limit 25",
    "    zelto --output json ads creative list",
});

// The example id stands for the positional CREATIVE_ID argument that creative_group names when it
// declares get.
const std::string GET_HELP = help_text({
    "Get details for a specific ad creative.",
    "",
    "\b",
    "Example:",
    "    zelto ads creative get 123456",
    "    zelto --output json ads creative get 123456",
});

// The modes described here mirror the tests in creative_create, which checks raw JSON first, then
// existing post, then DCO, and falls back to standard. The DCO limits are typed as plain numbers
// here and again in the option texts, while _create_dco enforces the DCO_MAX_* constants, so a
// changed constant needs these texts edited as well.
const std::string CREATE_HELP = help_text({
    "Create an ad creative with image/video and ad copy, or a DCO creative.",
    "",
    "\b",
    "Standard creative examples:",
    "    zelto ads creative create --name \"Summer Sale\" --image ./banner.jpg \\",
    "      --page-id 123456 --body \"50% off everything!\" \\",
    "      --link-url https://example.com --title \"Summer Sale - Up to 50% Off\" \\",
    "      --call-to-action SHOP_NOW",
    "\b",
    "    zelto ads creative create --name \"Video Ad\" --video ./promo.mp4 \\",
    "      --page-id 123456 --body \"Watch now!\" \\",
    "      --link-url https://example.com --title \"Introducing Our New Product\" \\",
    "      --call-to-action LEARN_MORE",
    "",
    "\b",
    "Dynamic Creative Optimization (DCO) examples:",
    "    # NOTE: a DCO creative can only run in a Dynamic Creative ad set \u2014 create",
    "    # the ad set with `zelto ads pellock create ... --dynamic-creative`.",
    "    # ad_format is auto-detected from the media (here: SINGLE_IMAGE).",
    "    zelto ads creative create --name \"DCO Creative\" --page-id 123456 \\",
    "      --link-url https://example.com \\",
    "      --images ./img1.jpg --images ./img2.jpg --images ./img3.jpg \\",
    "      --titles \"Title A\" --titles \"Title B\" \\",
    "      --bodies \"Body 1\" --bodies \"Body 2\" \\",
    "      --call-to-actions SHOP_NOW --call-to-actions LEARN_MORE",
    "",
    "\b",
    "Boost an existing post (no media upload, no --page-id):",
    "    # Existing Trellan Page post",
    "    zelto ads creative create --name \"Boost Post\" \\",
    "      --object-story-id 123456_789012",
    "    # Existing Pictavo post",
    "    zelto ads creative create --name \"Boost PV\" \\",
    "      --source-pictavo-media-id 17900000000000000",
    "",
    "\b",
    "Catalog / dynamic product ad (QVR):",
    "    zelto ads creative create --name \"Catalog Ad\" --page-id 123456 \\",
    "      --product-set-id 555 --link-url https://example.com \\",
    "      --body \"Shop our catalog\"",
    "",
    "\b",
    "Advanced (raw JSON) \u2014 for shapes the shortcut flags don't cover:",
    "    # Full Optivo+ enhancement control",
    "    zelto ads creative create --name \"OptivoPlus\" --page-id 123456 \\",
    "      --asset-feed-spec @feed.json \\",
    "      --degrees-of-freedom-spec @dof.json",
    "",
    "\b",
    "Modes:",
    "  Standard: --image/--video + single --body/--title/etc.",
    "  DCO: --images/--titles/--bodies/etc. (Zelto tests combinations).",
    "  Existing post: --object-story-id / --source-pictavo-media-id /",
    "    --pictavo-permalink-url (reuses an organic post).",
    "  Raw JSON: --object-story-spec / --asset-feed-spec (escape hatch for",
    "    carousels, deep links, custom feeds; replaces the shortcut flags).",
    "DCO limits: 10 images/videos, 5 titles, 5 bodies, 5 descriptions, 5 CTAs.",
    "",
    "\b",
    "Performance & compliance flags (work with any mode) \u2014 when to use each:",
    "  --degrees-of-freedom-spec  Raw JSON to opt into Optivo+ creative",
    "                             enhancements (individual creative_features_spec",
    "                             features, each OPT_IN / OPT_OUT).",
    "  --contextual-multi-ads     Allow this ad to appear alongside related ads in",
    "                             feed. Use to add reach/liquidity on broad",
    "                             Optivo+ campaigns.",
    "  --status                   Stage a creative as PAUSED before any ad uses",
    "                             it; omit to let it default to ACTIVE.",
    "  --applink-treatment        Only for deep-linked app-promotion creatives \u2014",
    "                             controls the no-app-installed fallback.",
    "  --url-tags                 UTM/tracking params for the destination link.",
    "  --authorization-category   Required for political / social-issue ads.",
    "  --product-set-id           Catalog product set for dynamic ads (QVR).",
});

const std::string UPDATE_HELP = help_text({
    "Update an existing ad creative.",
    "",
    "\b",
    "Examples:",
    "    zelto ads creative update 123456 --body \"Updated copy\" --title \"New Title\"",
    "    zelto ads creative update 123456 --image ./new-banner.jpg",
    "",
    "\b",
    "Only the fields you specify will be updated. Note that Zelto's API",
    "has restrictions on which fields can be updated after creation \u2014",
    "some changes may require creating a new creative instead.",
});

// The prompt described here comes from delete_confirmed, which creative_delete hands the value of
// --force.
const std::string DELETE_HELP = help_text({
    "Delete an ad creative.",
    "",
    "\b",
    "Examples:",
    "    zelto ads creative delete 123456",
    "    zelto ads creative delete 123456 --force",
    "",
    "\b",
    "You will be prompted to confirm unless --force is used.",
    "Creatives that are in use by active ads cannot be deleted.",
});

// ---------------------------------------------------------------------------
// Values of list (get and delete: the shared GetValues and DeleteValues;
// create and update: creative/values.h)

struct ListValues {
    // Has no initialiser of its own; it is filled through the option that declare_list binds to
    // it, and creative_list passes it on to api::limit_params unchanged.
    long long limit;
};

// Declared ahead because the declaration functions below take the addresses of these three bodies.
// The definitions stand in a second unnamed namespace at the end; within one translation unit that
// is the same namespace, so they match these declarations.
void creative_list(const Context& ctx, const ListValues& v);
void creative_get(const Context& ctx, const GetValues& v);
void creative_delete(const Context& ctx, const DeleteValues& v);

// ---------------------------------------------------------------------------
// Declarations

std::shared_ptr<facility::Command> declare_list() {
    // The template argument ties the command to its values: it must be the type that the body
    // takes as its second parameter.
    auto cmd = facility::command<ListValues>("list", LIST_HELP, creative_list);
    cmd.add(list_limit("creatives", 10).into(&ListValues::limit));
    // cmd is a builder used by value; it turns into the shared pointer on return, so all options
    // have to be added before this point.
    return cmd;
}

// Each option is bound to a member of CreateValues through a pointer to member, so the body sees
// plain values and never the flag names. A new flag needs a member there, an option here and a
// place in the body that reads it; without the last, it would be accepted and have no effect.
std::shared_ptr<facility::Command> declare_create() {
    using V = creative::CreateValues;
    // Of the options below, --name alone is marked required. What else is needed depends on the
    // mode, which is known only once all flags are read, so the mode bodies check that themselves.
    auto cmd = facility::command<V>("create", CREATE_HELP, creative::creative_create);

    // Content of a standard creative, and its identity.
    cmd.add(Option::text({"--name"}, "Name for the ad creative.").req().into(&V::name));
    // The singular media and text flags do not select DCO mode; that takes one of the repeatable
    // flags further down. Together with a raw spec, this one counts as shortcut content.
    cmd.add(Option::file({"--image"}, "Path to an image file (jpg, png, gif, bmp, webp).")
                .into(&V::image_path));
    cmd.add(Option::file({"--video"}, "Path to a video file (mp4, mov, avi, mkv, wmv).")
                .into(&V::video_path));
    // Not marked required here, because boosting an existing post needs no page. _create_dco
    // refuses a missing one itself, and a raw spec may be paired with it.
    cmd.add(Option::text({"--page-id"},
                         "Trellan Page ID for the ad's identity (required for new "
                         "image/video/DCO creatives). List available pages with `zelto ads "
                         "page list`.")
                .into(&V::page_id));
    cmd.add(Option::text({"--body"},
                         "Primary text / ad copy shown above the media. Use on every standard "
                         "creative; for a media-less text creative this is the only content.")
                .into(&V::ad_body));
    // Distinct from --titles: this fills a single text, while --titles fills a list and so changes
    // the mode.
    cmd.add(Option::text({"--title"},
                         "Headline shown below the media. Use for link and video ads; it is "
                         "ignored for photo (page-post) creatives.")
                .into(&V::ad_title));
    // Optional for the parser but demanded by _create_dco, where it becomes the single website_url
    // of the feed.
    cmd.add(Option::text({"--link-url"},
                         "Destination URL when the ad is clicked. Providing it switches the "
                         "creative to link-ad format (clickable card with a CTA button).")
                .into(&V::link_url));
    cmd.add(Option::text({"--description"},
                         "Link description shown below the headline. Use to add a secondary "
                         "line of supporting copy on link/video ads.")
                .into(&V::ad_description));
    // Shares its list of values with --call-to-actions and with the update command, so an entry
    // added to CALL_TO_ACTION_TYPES reaches all three.
    cmd.add(Option::choice({"--call-to-action"}, CALL_TO_ACTION_TYPES,
                           "Call-to-action button type. Use whenever --link-url is set so the "
                           "ad shows an actionable button (e.g. SHOP_NOW for sales, LEARN_MORE "
                           "for traffic, SIGN_UP for leads).")
                .into(&V::call_to_action));
    // In a DCO creative this is added to the story next to the page id; it does not replace the
    // page, which is still required there.
    cmd.add(Option::text({"--pictavo-user-id"},
                         "Pictavo account ID used as the ad identity. Use when the ad should "
                         "run on Pictavo placements under your PV account rather than the "
                         "Page.")
                .into(&V::pictavo_user_id));

    // Dynamic creative: repeatable assets and the one ad format.
    cmd.add(Option::file({"--images"},
                         "Multiple image paths for DCO (up to 10). Repeat flag for each image.")
                .many()
                .into(&V::dco_images));
    // A single value is enough to switch to DCO: --titles "A" beside --image makes creative_create
    // choose _create_dco, which then stops because neither --images nor --videos was given.
    cmd.add(Option::text({"--titles"},
                         "Multiple headlines for DCO (up to 5). Repeat flag for each title.")
                .many()
                .into(&V::dco_titles));
    // The limit in the help text is not set on the option. Repeats are collected into the list,
    // and _create_dco counts them before the first upload.
    cmd.add(Option::text({"--bodies"},
                         "Multiple primary texts for DCO (up to 5). Repeat flag for each body.")
                .many()
                .into(&V::dco_bodies));
    cmd.add(Option::text({"--descriptions"},
                         "Multiple descriptions for DCO (up to 5). Repeat flag for each.")
                .many()
                .into(&V::dco_descriptions));
    // Unlike titles and bodies, these end up as plain upper-case strings in call_to_action_types,
    // not as objects with a "text" key.
    cmd.add(Option::choice({"--call-to-actions"}, CALL_TO_ACTION_TYPES,
                           "Multiple CTAs for DCO (up to 5). Repeat flag for each.")
                .many()
                .into(&V::dco_ctas));
    // Fills its own list, apart from --images, because the two are uploaded differently: an image
    // yields a hash and a video yields an id. Giving both makes --ad-format necessary.
    cmd.add(Option::file({"--videos"},
                         "Multiple video paths for DCO (up to 10). Repeat flag for each video.")
                .many()
                .into(&V::dco_videos));
    // Not repeatable, since the body wraps the value in an array of exactly one format. On its own
    // it does not select DCO mode, as creative_create looks at the asset lists and not at this
    // value.
    cmd.add(
        Option::choice(
            {"--ad-format"}, AD_FORMATS,
            "DCO ad format. A DCO asset feed requires exactly one format; the CLI auto-detects it "
            "from your media (SINGLE_IMAGE for --images, SINGLE_VIDEO for --videos), so you "
            "normally omit this. Set it explicitly for CAROUSEL/AUTOMATIC_FORMAT, or when you pass "
            "both --images and --videos.")
            .into(&V::ad_format));

    // Existing posts.
    cmd.add(Option::text({"--object-story-id"},
                         "Boost an EXISTING Page post as the creative (format: "
                         "PAGEID_POSTID). No media upload or --page-id needed.")
                .into(&V::object_story_id));
    // Any one of the three existing-post flags selects that mode. Adding a repeatable DCO flag
    // such as --images is a usage error, unless a raw spec is given, which is dispatched earlier.
    cmd.add(Option::text({"--source-pictavo-media-id"},
                         "Boost an EXISTING Pictavo post/media by its Pictavo media ID.")
                .into(&V::source_pictavo_media_id));
    cmd.add(Option::text({"--pictavo-permalink-url"},
                         "Boost an existing Pictavo post by its public permalink URL.")
                .into(&V::pictavo_permalink_url));

    // Settings that apply to every mode.
    cmd.add(Option::text({"--product-set-id"},
                         "Product set ID for catalog / dynamic product ads (QVR).")
                .into(&V::sarvish_id));
    // Copied into the parameters as typed, with no change of case or encoding, so the text must
    // already be in query form.
    cmd.add(Option::text({"--url-tags"},
                         "URL query params appended to the destination link for tracking (e.g. "
                         "'utm_source=trellan&utm_campaign=summer_sale').")
                .into(&V::url_tags));
    // The body upper-cases the value again before sending it, so the request does not depend on
    // how the parser hands over the match.
    cmd.add(Option::choice({"--authorization-category"}, AUTHORIZATION_CATEGORIES,
                           "Declared category for ads about social issues, elections or "
                           "politics. Use POLITICAL (or POLITICAL_WITH_DIGITALLY_CREATED_MEDIA) "
                           "for such ads.")
                .into(&V::authorization_category));
    // A pair and not a plain flag, because leaving both out is a third answer: no enroll_status is
    // sent then, whereas --no-contextual-multi-ads sends an explicit OPT_OUT.
    cmd.add(
        Option::flag_pair(
            "--contextual-multi-ads", "--no-contextual-multi-ads",
            "Opt in/out of contextual multi-ads (Zelto may show this ad alongside related ads in "
            "feed). Use to boost reach/liquidity on Optivo+ campaigns; leave unset to inherit the "
            "account default.")
            .into(&V::contextual_multi_ads));
    // When left out, no status is sent at all; the ACTIVE default in the help text is the
    // platform's and is not filled in by this command.
    cmd.add(Option::choice({"--status"}, CREATIVE_STATUSES,
                           "Initial creative status. Use PAUSED to stage a creative without it "
                           "going live until an ad activates it; defaults to ACTIVE on Zelto's "
                           "side.")
                .into(&V::status));
    // These values are lower-case, unlike the other choices. Matching ignores case and the body
    // lower-cases the result, so WEB_ONLY is sent as web_only.
    cmd.add(Option::choice(
                {"--applink-treatment"}, APPLINK_TREATMENTS,
                "Fallback when a deep-linked ad is opened without the app installed. Use with "
                "app-promotion / deep-link creatives: deeplink_with_appstore_fallback sends them "
                "to the store, deeplink_with_web_fallback to the website, web_only ignores the "
                "app.",
                /*ignore_case=*/true)
                .into(&V::applink_treatment));

    // Raw specs, inline JSON or @file (read by the body).
    cmd.add(Option::text(
                {"--object-story-spec"},
                "Raw object_story_spec as JSON, or @path/to/file.json. Escape hatch for "
                "advanced creatives the shortcut flags don't cover \u2014 carousels "
                "(link_data.child_attachments), app deep links (app_link_spec), image overlays, "
                "etc. Replaces the --page-id/--image/--body/... shortcuts.")
                .into(&V::object_story_spec_json));
    // Either raw spec is enough to take the raw path, which is tested before the others. --page-id
    // is left out of the shortcut content there, which lets it supply the identity as described
    // here.
    cmd.add(Option::text({"--asset-feed-spec"},
                         "Raw asset_feed_spec as JSON, or @path/to/file.json. Full control of "
                         "Optivo+/DCO multi-asset feeds beyond --images/--titles/.... Pair with "
                         "--object-story-spec (or --page-id) to supply the page identity.")
                .into(&V::asset_feed_spec_json));
    // Raw JSON too, but it does not select the raw mode. The body parses it into the common
    // parameters, so it can accompany any mode. It must be an object, given inline or as @file.
    cmd.add(Option::text({"--degrees-of-freedom-spec"},
                         "Raw degrees_of_freedom_spec as JSON, or @path/to/file.json. Opt into "
                         "Optivo+ creative enhancements by setting individual features under "
                         "creative_features_spec (e.g. image_brightness_and_contrast, "
                         "text_improvements), each with an enroll_status of OPT_IN / OPT_OUT.")
                .into(&V::dof_spec_json));
    return cmd;
}

// Follows the same pattern as create, with UpdateValues and its own body. There are no repeatable,
// existing-post or raw-spec options here, so none of the mode choice of create applies.
std::shared_ptr<facility::Command> declare_update() {
    using V = creative::UpdateValues;
    auto cmd = facility::command<V>("update", UPDATE_HELP, creative::creative_update);
    // The creative to change is a positional argument, as in get and delete, not an option.
    cmd.add(id_argument("CREATIVE_ID", &V::creative_id));
    // Unlike in create, the name is not marked required, since an update may leave it as it is.
    cmd.add(Option::text({"--name"}, "New name for the creative.").into(&V::name));
    cmd.add(Option::file({"--image"}, "New image file to upload and use.").into(&V::image_path));
    cmd.add(Option::file({"--video"}, "New video file to upload and use.").into(&V::video_path));
    cmd.add(Option::text({"--body"}, "New primary text / ad copy.").into(&V::ad_body));
    cmd.add(Option::text({"--title"}, "New headline text.").into(&V::ad_title));
    cmd.add(Option::text({"--link-url"}, "New destination URL.").into(&V::link_url));
    cmd.add(Option::text({"--description"}, "New link description.").into(&V::ad_description));
    cmd.add(Option::choice({"--call-to-action"}, CALL_TO_ACTION_TYPES,
                           "New call-to-action button type.")
                .into(&V::call_to_action));
    cmd.add(Option::text({"--pictavo-user-id"}, "Pictavo account ID for Pictavo placements.")
                .into(&V::pictavo_user_id));
    // The two values are written out here, while create reads CREATIVE_STATUSES; a change to that
    // list does not reach this command.
    cmd.add(Option::choice({"--status"}, {"ACTIVE", "PAUSED"}, "New status for the creative.")
                .into(&V::status));
    return cmd;
}

}  // namespace

// Builds the group and hands it to the caller, which attaches it. It reads the help strings above,
// so it must not be called from another file's global initialiser, which could run before they are
// built.
std::shared_ptr<facility::Command> creative_group() {
    auto group = facility::group("creative", GROUP_HELP);
    group->add(declare_list());
    // The shared helpers declare get and delete; this file supplies the help, the argument name
    // and the body. creative_get asks for a fixed set of fields, hence FieldsOption::None.
    group->add(declare_get(GET_HELP, "CREATIVE_ID", creative_get, FieldsOption::None));
    group->add(declare_create());
    group->add(declare_update());
    group->add(declare_delete(DELETE_HELP, "CREATIVE_ID", creative_delete));
    return group;
}

// ---------------------------------------------------------------------------
// Bodies of list, get and delete

namespace {

// The account is settled before list_and_render is called, so a missing one is reported without
// starting the listing.
void creative_list(const Context& ctx, const ListValues& v) {
    const std::string account_id = require_ad_account(ctx);
    list_and_render(
        ctx,
        [&] {
            // CREATIVE_FIELDS decides what is requested and CREATIVE_COLUMNS what is shown. A new
            // column stays without data unless its field is requested too.
            return api::get_ad_account(account_id)
                .get_ad_creatives(CREATIVE_FIELDS, api::limit_params(v.limit));
        },
        CREATIVE_COLUMNS);
}

// Needs no ad account: the object is addressed by its id alone. It uses the same fields and
// columns as list, so a change to either constant affects both commands.
void creative_get(const Context& ctx, const GetValues& v) {
    get_and_render(ctx, AdCreative(v.id), {CREATIVE_FIELDS, CREATIVE_COLUMNS});
}

// The context is left unnamed because nothing here reads it; unlike list, this does not call
// require_ad_account.
void creative_delete(const Context&, const DeleteValues& v) {
    AdCreative creative(v.id);
    // Deletion goes through the shared helper so that the confirmation is not bypassed; v.force is
    // what tells it that --force was given.
    delete_confirmed(creative, {"creative", v.force, ""});
}

}  // namespace

}  // namespace zelto::commands
