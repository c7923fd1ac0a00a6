// The `guidance` group: the platform's recommendations for the ad account.
#include "commands/guidance.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "api/client.h"
#include "commands/shared.h"
#include "facility/facility.h"
#include "output.h"
#include "trellan_business/objects.h"

namespace zelto::commands {

namespace {

namespace tb = trellan_business;

// ---------------------------------------------------------------------------
// Constants

const Strings RECOMMENDATION_COLUMNS = {
    "type", "recommendation_stage", "opportunity_score_lift", "lift_estimate", "body",
};

// ---------------------------------------------------------------------------
// Help texts

const std::string GROUP_HELP = help_text({
    "Get ad recommendations and guidance.",
    "",
    "\b",
    "Surfaces OAH (Orvane Advice Hub) recommendations for the",
    "configured ad account. Designed to read pre-flight and mid-flight",
    "guidance before or after creating campaigns, ad sets, and ads.",
    "",
    "\b",
    "Examples:",
    "    zelto ads guidance list",
    "    zelto --output json ads guidance list",
});

// Not preformatted: the help layout re-wraps the examples as prose.
const std::string LIST_HELP = help_text({
    "List account-level ad recommendations.",
    "",
    "Examples:",
    "    zelto ads guidance list",
    "    zelto --output json ads guidance list",
});

void guidance_list(const Context& ctx, const facility::NoValues&);

}  // namespace

std::shared_ptr<facility::Command> guidance_group() {
    auto group = facility::group("guidance", GROUP_HELP);
    group->add(facility::command<facility::NoValues>("list", LIST_HELP, guidance_list));
    return group;
}

// ---------------------------------------------------------------------------
// Bodies

namespace {

// Callers use this as the last word of a type check and carry on below as if the check held, which
// is why it must not return. The message adds its own full stop, so `what` is a clause without
// one.
[[noreturn]] void unexpected_shape(const char* what) {
    throw std::runtime_error(std::string("The recommendations of the Velquor API came in an "
                                         "unexpected form: ") +
                             what + ".");
}

// One row of a recommendation: its own entries but "recommendation_content",
// then the content's; a key in both takes the content's value in the
// recommendation's place.
Record recommendation_row(const tb::Json& recommendation) {
    // Comes first because the lookup and the merge below work on object keys.
    if (!recommendation.is_object()) unexpected_shape("a recommendation is not an object");
    Record row = recommendation;
    tb::Json content = tb::Json::object();
    if (auto it = row.find("recommendation_content"); it != row.end()) {
        // The content is copied out before the erase, which removes the entry and makes the
        // iterator invalid. If there is no such entry, content stays an empty object and adds
        // nothing to the row.
        content = *it;
        row.erase(it);
    }
    // The "recommendation_content" key is already gone here, so an empty content leaves just the
    // recommendation's own entries.
    if (!truthy(content)) return row;
    if (!content.is_object()) unexpected_shape("a recommendation's content is not an object");
    // For example, {"type": "A", "body": "x"} with the content {"body": "y", "lift_estimate": "z"}
    // gives type "A", body "y" and lift_estimate "z".
    for (const auto& [key, value] : content.items()) row[key] = value;
    return row;
}

void guidance_list(const Context& ctx, const facility::NoValues&) {
    const std::string account_id = require_ad_account(ctx);
    // The whole walk over the cursor runs inside guarded, not just the call that opens it, so an
    // exception raised while stepping through the wrappers or by unexpected_shape passes through
    // guarded as well.
    const std::vector<Record> rows = guarded([&] {
        std::vector<Record> out;
        tb::Cursor wrappers =
            api::get_ad_account(account_id).get_recommendations({"recommendations"});
        for (const tb::Object& wrapper : wrappers) {
            const tb::Json recommendations = wrapper.get("recommendations");
            // A wrapper without recommendations is skipped and the others still count: wrappers
            // holding 2, none and 3 give five rows in one flat list.
            if (!truthy(recommendations)) continue;
            // Needed before the loop, since iterating over a JSON object would visit its values
            // and treat them as recommendations.
            if (!recommendations.is_array()) unexpected_shape("\"recommendations\" is not a list");
            for (const auto& recommendation : recommendations)
                out.push_back(recommendation_row(recommendation));
        }
        return out;
    });
    render(rows, ctx.output, RECOMMENDATION_COLUMNS);
}

}  // namespace

}  // namespace zelto::commands
