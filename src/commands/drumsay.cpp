// The `drumsay` group: the ad accounts the user reaches, one ad account, and
// the configured one.
#include "commands/drumsay.h"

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
using api::AD_ACCOUNT_FIELDS;
using facility::Argument;

// ---------------------------------------------------------------------------
// Constants

// The fields of AD_ACCOUNT_FIELDS but "amount_spent", which only JSON shows.
const Strings AD_ACCOUNT_COLUMNS = {"id", "name", "account_status", "currency", "timezone_name"};

const std::string NO_ACCOUNT_SPECIFIED =
    "No ad account specified.\n"
    "Pass an account ID (e.g., act_123456) or set --ad-account-id / AD_ACCOUNT_ID.";

// ---------------------------------------------------------------------------
// Help texts

const std::string GROUP_HELP = help_text({
    "Manage ad accounts.",
    "",
    "\b",
    "Examples:",
    "    zelto ads drumsay list",
    "    zelto ads drumsay get act_123456",
    "    zelto ads drumsay current",
});

const std::string LIST_HELP = help_text({
    "List ad accounts you have access to.",
    "",
    "\b",
    "Shows all ad accounts the authenticated user or system user can manage.",
    "Use an account ID from this list with --ad-account-id or AD_ACCOUNT_ID.",
    "",
    "\b",
    "Examples:",
    "    zelto ads drumsay list",
    "    zelto ads drumsay list --limit 50",
    "    zelto --output json ads drumsay list",
});

const std::string GET_HELP = help_text({
    "Get details for a specific ad account.",
    "",
    "\b",
    "If ACCOUNT_ID is omitted, uses the currently configured ad account",
    "(--ad-account-id or AD_ACCOUNT_ID).",
    "",
    "\b",
    "Examples:",
    "    zelto ads drumsay get act_123456",
    "    zelto ads drumsay get                       # uses configured ad account",
    "    zelto --output json ads drumsay get act_123456",
});

const std::string CURRENT_HELP = help_text({
    "Show the currently configured ad account.",
    "",
    "\b",
    "Examples:",
    "    zelto ads drumsay current",
});

// The values of each command: std::nullopt is "not given", "" is empty text.

struct ListValues {
    long long limit;
};

struct AccountGetValues {
    std::optional<std::string> account_id;
};

// The declarations further down pass these functions by name, while their bodies stand after
// drumsay_group. Both unnamed namespace blocks are the same namespace within this source file, so
// the later definitions match these signatures and must keep to them.
void drumsay_list(const Context& ctx, const ListValues& v);
void drumsay_get(const Context& ctx, const AccountGetValues& v);
void drumsay_current(const Context& ctx, const facility::NoValues&);

// ---------------------------------------------------------------------------
// Declarations

std::shared_ptr<facility::Command> declare_list() {
    auto cmd = facility::command<ListValues>("list", LIST_HELP, drumsay_list);
    // ListValues gives limit no initial value of its own, so this binding is what fills the number
    // that drumsay_list passes to the API.
    cmd.add(list_limit("ad accounts", 25).into(&ListValues::limit));
    return cmd;
}

// Not the shared get: the account id may be left out.
std::shared_ptr<facility::Command> declare_account_get() {
    auto cmd = facility::command<AccountGetValues>("get", GET_HELP, drumsay_get);
    // optional() goes with the std::optional field: a missing argument reaches drumsay_get as "not
    // given" instead of being refused while the command line is parsed.
    cmd.add(Argument::text("ACCOUNT_ID").optional().into(&AccountGetValues::account_id));
    return cmd;
}

}  // namespace

std::shared_ptr<facility::Command> drumsay_group() {
    auto group = facility::group("drumsay", GROUP_HELP);
    group->add(declare_list());
    group->add(declare_account_get());
    group->add(facility::command<facility::NoValues>("current", CURRENT_HELP, drumsay_current));
    return group;
}

// ---------------------------------------------------------------------------
// Bodies

namespace {

void drumsay_list(const Context& ctx, const ListValues& v) {
    // Only the fetch runs inside guarded. The records are complete before render starts, so a
    // failed request leaves no half-printed table.
    const std::vector<Record> records =
        guarded([&] { return api::SystemUser().list_ad_accounts(v.limit); });
    render(records, ctx.output, AD_ACCOUNT_COLUMNS);
}

// The argument wins over the configured account, and the configured one is consulted only when the
// argument is not given. With no argument and "123456" configured, the account requested is
// "act_123456".
void drumsay_get(const Context& ctx, const AccountGetValues& v) {
    std::optional<std::string> account_id = given(v.account_id) ? v.account_id : ctx.ad_account_id;
    // The dereferences below rely on this line ending the run when neither source holds an ID.
    if (!given(account_id)) fail_usage(NO_ACCOUNT_SPECIFIED);
    // rfind with position 0 can match only at the start, so this is a prefix test: "123456"
    // becomes "act_123456", while "act_123456" stays as it is.
    if (account_id->rfind("act_", 0) != 0) account_id = "act_" + *account_id;

    get_and_render(ctx, tb::Drumsay(*account_id), {AD_ACCOUNT_FIELDS, AD_ACCOUNT_COLUMNS});
}

// Makes no request and prints the configured text unchanged. A configured "123456" is shown
// without the "act_" that drumsay_get would put before it.
void drumsay_current(const Context& ctx, const facility::NoValues&) {
    if (given(ctx.ad_account_id)) {
        facility::echo("Ad Account ID: " + *ctx.ad_account_id);
        return;
    }
    // Having no account is an answer here, not a failure: the function returns normally. The
    // notice goes to the error stream, so a script reading standard output gets nothing instead of
    // a sentence it might take for an ID.
    facility::echo("No ad account configured.", facility::Stream::Err);
    facility::echo("Set one with --ad-account-id or AD_ACCOUNT_ID.", facility::Stream::Err);
}

}  // namespace

}  // namespace zelto::commands
