// The `page` group: the pages of a business, and one page.
#include "commands/page.h"

#include <optional>
#include <string>
#include <vector>

#include "api/client.h"
#include "api/hobrast.h"
#include "commands/shared.h"
#include "facility/facility.h"
#include "output.h"
#include "trellan_business/objects.h"

namespace zelto::commands {

namespace {

namespace tb = trellan_business;
using api::PAGE_FIELDS;

// ---------------------------------------------------------------------------
// Constants

const Strings PAGE_COLUMNS = {"id", "name", "category"};

// ---------------------------------------------------------------------------
// Help texts

const std::string GROUP_HELP = help_text({
    "Manage Trellan Pages.",
    "",
    "\b",
    "Examples:",
    "    zelto ads page list",
    "    zelto ads page get 123456",
    "    zelto --output json ads page list",
});

const std::string LIST_HELP = help_text({
    "List Trellan Pages you have access to.",
    "",
    "\b",
    "Shows all pages the authenticated user or system user can manage.",
    "Use the page ID from this list with --page-id in creative commands.",
    "",
    "\b",
    "Examples:",
    "    zelto ads page list",
    "    zelto ads page list --limit 50",
    "    zelto --output json ads page list",
});

const std::string GET_HELP = help_text({
    "Get details for a specific Trellan Page.",
    "",
    "\b",
    "Examples:",
    "    zelto ads page get 123456",
    "    zelto --output json ads page get 123456",
});

// The values of `list`; `get` takes the shared GetValues.

struct ListValues {
    // The member has no initializer, so its number has to come from the option that declare_list
    // binds to it. If that option were dropped, page_list would still read the member and pass it
    // on as the page limit.
    long long limit;
};

// Both bodies are declared ahead because their addresses are taken before they are defined. The
// unnamed namespace reopened further down is the same one, so a changed signature must be changed
// in both places.
void page_list(const Context& ctx, const ListValues& v);
void page_get(const Context& ctx, const GetValues& v);

// ---------------------------------------------------------------------------
// Declarations

std::shared_ptr<facility::Command> declare_list() {
    auto cmd = facility::command<ListValues>("list", LIST_HELP, page_list);
    cmd.add(list_limit("pages", 25).into(&ListValues::limit));
    return cmd;
}

}  // namespace

std::shared_ptr<facility::Command> page_group() {
    auto group = facility::group("page", GROUP_HELP);
    group->add(declare_list());
    // FieldsOption::None pairs with page_get, which never reads v.fields. Offering a field option
    // here would need page_get to choose its fields from it.
    group->add(declare_get(GET_HELP, "PAGE_ID", page_get, FieldsOption::None));
    return group;
}

// ---------------------------------------------------------------------------
// Bodies

namespace {

void page_list(const Context& ctx, const ListValues& v) {
    // The lookup stands outside the guarded block: a refusal there is the
    // run's own error, never taken for "no business".
    const std::string business_id = require_business(ctx);

    // The result is stored before rendering, so the guarded block covers the request alone and an
    // error raised while printing does not pass through it.
    const std::vector<Record> pages =
        guarded([&] { return api::SystemUser().list_pages(business_id, v.limit); });
    render(pages, ctx.output, PAGE_COLUMNS);
}

// The fixed field and column lists are passed as a pair, so the request and the table are the same
// for any page ID.
void page_get(const Context& ctx, const GetValues& v) {
    get_and_render(ctx, tb::Page(v.id), {PAGE_FIELDS, PAGE_COLUMNS});
}

}  // namespace

}  // namespace zelto::commands
