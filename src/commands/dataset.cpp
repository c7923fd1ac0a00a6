// The `dataset` group: datasets (ads pixels) of a business, their links to
// ad accounts and catalogs, and the users who may use them.
#include "commands/dataset.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "api/client.h"
#include "commands/shared.h"
#include "config.h"
#include "output.h"
#include "text_form.h"
#include "trellan_business/exceptions.h"
#include "trellan_business/objects.h"

namespace zelto::commands {

namespace {

namespace tb = trellan_business;
using facility::Argument;
using facility::Option;
using Json = nlohmann::ordered_json;

// ---------------------------------------------------------------------------
// Constants

const Strings PIXEL_FIELDS = {
    "id", "name", "creation_time", "last_fired_time", "owner_business", "is_unavailable",
};

// Each column must also be in PIXEL_FIELDS, since the table can show only what was requested. The
// owner and availability fields are requested but get no column.
const Strings PIXEL_COLUMNS = {"name", "id", "creation_time", "last_fired_time"};

// The accepted values of --tasks. UPLOAD can be granted here, though `create` does not grant it by
// itself.
const Strings ASSIGN_TASKS = {"ADVERTISE", "ANALYZE", "EDIT", "UPLOAD"};

// The tasks `create` gives the authenticated user on the new dataset.
const Strings CREATE_TASKS = {"ADVERTISE", "ANALYZE", "EDIT"};

const std::string NO_ACCOUNT_OR_BUSINESS_ERROR =
    "No ad account or business ID configured.\n"
    "Use --ad-account-id / AD_ACCOUNT_ID or --business-id / BUSINESS_ID.";

constexpr const char* DEFAULT_WEB_URL = "https://business.zelto.com";
// Used when the setting leaves no host after its scheme and path are cut away, so the link is
// never built with an empty host.
constexpr const char* DEFAULT_WEB_HOST = "business.zelto.com";
// Joined directly between the host and the "?" of the query, so it has to keep its leading slash.
constexpr const char* PIXEL_SETTINGS_PATH = "/latest/settings/events_dataset_and_pixel/";

// ---------------------------------------------------------------------------
// Help texts

const std::string GROUP_HELP = help_text({
    "Manage datasets (ads pixels).",
    "",
    "\b",
    "Examples:",
    "    zelto ads dataset list",
    "    zelto ads dataset get 123456",
    "    zelto ads dataset create --name \"My Pixel\"",
    "    zelto ads dataset connect 123456 --ad-account-id act_789",
    "    zelto ads dataset connect 123456 --catalog-id 789",
    "    zelto ads dataset assign-user 123456",
});

const std::string LIST_HELP = help_text({
    "List datasets (ads pixels).",
    "",
    "\b",
    "By default, lists datasets for the ad account. Use --business-id",
    "(global) to list all datasets owned by a business instead.",
    "",
    "\b",
    "Examples:",
    "    zelto ads dataset list",
    "    zelto ads --business-id 123456 dataset list",
    "    zelto ads dataset list --limit 50",
    "    zelto --output json ads dataset list",
});

const std::string GET_HELP = help_text({
    "Get details for a specific dataset (ads pixel).",
    "",
    "\b",
    "Examples:",
    "    zelto ads dataset get 123456",
    "    zelto --output json ads dataset get 123456",
});

const std::string CREATE_HELP = help_text({
    "Create a dataset (ads pixel) in a business.",
    "",
    "\b",
    "Examples:",
    "    zelto ads dataset create --name \"My Pixel\"",
    "    zelto ads --business-id 123456 dataset create --name \"My Pixel\"",
    "",
    "\b",
    "Datasets are owned by a business. If --business-id is not provided,",
    "the business is resolved from the configured ad account.",
    "",
    "\b",
    "After creation, the authenticated user is automatically assigned",
    "to the dataset with ADVERTISE, ANALYZE, and EDIT permissions.",
});

const std::string CONNECT_HELP = help_text({
    "Connect a dataset (ads pixel) to an ad account and/or catalog.",
    "",
    "\b",
    "Examples:",
    "    zelto ads dataset connect 123456 --ad-account-id act_789",
    "    zelto ads dataset connect 123456 --catalog-id 789",
    "    zelto ads dataset connect 123456 --ad-account-id act_789 --catalog-id 789",
    "",
    "\b",
    "Provide at least one of --ad-account-id or --catalog-id. Both can",
    "be specified to connect the dataset to an ad account and a catalog",
    "in a single command.",
});

const std::string DISCONNECT_HELP = help_text({
    "Disconnect a dataset (ads pixel) from an ad account.",
    "",
    "\b",
    "Examples:",
    "    zelto ads dataset disconnect 123456 --ad-account-id act_789",
    "    zelto ads dataset disconnect 123456 --ad-account-id act_789 --force",
});

const std::string ASSIGN_USER_HELP = help_text({
    "Assign a user to a dataset (ads pixel).",
    "",
    "\b",
    "Examples:",
    "    zelto ads dataset assign-user 123456",
    "    zelto ads dataset assign-user 123456 --user-id 789",
    "    zelto ads dataset assign-user 123456 --tasks ADVERTISE --tasks ANALYZE --tasks EDIT",
});

// ---------------------------------------------------------------------------
// Values of each command (`get` takes the shared GetValues): std::nullopt is
// "not given", "" is empty text

struct ListValues {
    long long limit;
};

struct CreateValues {
    std::string name;
};

struct ConnectValues {
    std::string pixel_id;
    // Both targets are optional to the parser; the body checks that at least one of them holds a
    // value, a rule that spans two options.
    std::optional<std::string> ad_account_id;
    std::optional<std::string> catalog_id;
};

struct DisconnectValues {
    std::string pixel_id;
    // A plain string, unlike in ConnectValues, because the option is declared as required.
    std::string ad_account_id;
    bool force = false;
};

struct AssignUserValues {
    std::string pixel_id;
    std::optional<std::string> user_id;
    Strings task_list;
};

// The bodies stand at the end of the file, but the declarations below bind their addresses, so
// they are announced here. Both unnamed namespace blocks are the same namespace, which is why the
// later definitions match.
void list(const Context& ctx, const ListValues& v);
void get(const Context& ctx, const GetValues& v);
void create(const Context& ctx, const CreateValues& v);
void connect(const Context& ctx, const ConnectValues& v);
void disconnect(const Context& ctx, const DisconnectValues& v);
void assign_user(const Context& ctx, const AssignUserValues& v);

// ---------------------------------------------------------------------------
// Declarations

std::shared_ptr<facility::Command> list_command() {
    auto cmd = facility::command<ListValues>("list", LIST_HELP, list);
    cmd.add(list_limit("datasets", 25).into(&ListValues::limit));
    return cmd;
}

std::shared_ptr<facility::Command> create_command() {
    using V = CreateValues;
    auto cmd = facility::command<V>("create", CREATE_HELP, create);
    cmd.add(Option::text({"--name"}, "Name for the dataset (pixel).").req().into(&V::name));
    return cmd;
}

std::shared_ptr<facility::Command> connect_command() {
    using V = ConnectValues;
    auto cmd = facility::command<V>("connect", CONNECT_HELP, connect);
    cmd.add(id_argument("PIXEL_ID", &V::pixel_id));
    cmd.add(Option::text({"--ad-account-id"},
                         "Ad account ID to connect the dataset to (e.g. act_123456).")
                .into(&V::ad_account_id));
    cmd.add(Option::text({"--catalog-id"}, "Product catalog ID to connect the dataset to.")
                .into(&V::catalog_id));
    return cmd;
}

std::shared_ptr<facility::Command> disconnect_command() {
    using V = DisconnectValues;
    auto cmd = facility::command<V>("disconnect", DISCONNECT_HELP, disconnect);
    cmd.add(id_argument("PIXEL_ID", &V::pixel_id));
    cmd.add(Option::text({"--ad-account-id"},
                         "Ad account ID to unshare the dataset from (e.g. act_123456).")
                .req()
                .into(&V::ad_account_id));
    cmd.add(force_flag().into(&V::force));
    return cmd;
}

std::shared_ptr<facility::Command> assign_user_command() {
    using V = AssignUserValues;
    auto cmd = facility::command<V>("assign-user", ASSIGN_USER_HELP, assign_user);
    cmd.add(id_argument("PIXEL_ID", &V::pixel_id));
    cmd.add(
        Option::text({"--user-id"}, "User ID to assign. Defaults to the authenticated user (/me).")
            .into(&V::user_id));
    // Without --tasks the user gets ADVERTISE and ANALYZE. EDIT must be asked for here, whereas
    // `create` grants it to the current user without asking.
    cmd.add(Option::choice({"--tasks"}, ASSIGN_TASKS, "Permissions to grant. Repeat for multiple.")
                .many()
                .def("ADVERTISE ANALYZE")
                .into(&V::task_list));
    return cmd;
}

}  // namespace

// The only function here that other sources can link to. Each builder ties a command's options to
// the fields of its values struct and to its body, so a new command needs a struct, a body, a
// builder and a line here.
std::shared_ptr<facility::Command> dataset_group() {
    auto group = facility::group("dataset", GROUP_HELP);
    group->add(list_command());
    group->add(declare_get(GET_HELP, "PIXEL_ID", get, FieldsOption::None));
    group->add(create_command());
    group->add(connect_command());
    group->add(disconnect_command());
    group->add(assign_user_command());
    return group;
}

// ---------------------------------------------------------------------------
// Bodies

namespace {

// An ad account id without its "act_" prefix (dropped once, lower case only).
std::string without_act_prefix(const std::string& id) {
    // rfind with start 0 can match only at the front, so "act_789" becomes "789", while "789" and
    // "x_act_7" come back unchanged.
    return id.rfind("act_", 0) == 0 ? id.substr(4) : id;
}

// `text` percent-encoded for a query value: only RFC 3986's unreserved
// characters stay as they are.
std::string query_encoded(const std::string& text) {
    static const char* const HEX = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned because a negative char would make the shift below index
    // outside HEX. Text is encoded byte by byte, so a multi-byte UTF-8 character becomes several
    // escapes.
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first, then low half: "/" is 0x2F, so 2 and 15 give "%2F".
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

// The host (and port) of the ZELTO_WEB_URL setting: what stands between its
// scheme and its path. The link's scheme and path are always our own.
std::string web_host() {
    std::string url = setting("ZELTO_WEB_URL", DEFAULT_WEB_URL);
    if (auto scheme = url.find("://"); scheme < url.find_first_of("/?#")) url.erase(0, scheme + 3);
    // Without a path the search gives npos, and erase throws for a position past the end. Clamping
    // to the size makes it erase nothing. "box:8443/x" becomes "box:8443".
    url.erase(std::min(url.find_first_of("/?#"), url.size()));
    return url.empty() ? DEFAULT_WEB_HOST : url;
}

// The business settings page where the pixel terms are accepted.
std::string pixel_terms_link(const std::string& business_id) {
    return "https://" + web_host() + PIXEL_SETTINGS_PATH +
           "?business_id=" + query_encoded(business_id);
}

// The id of the authenticated user, as read from "me" (null when the answer
// holds none).
Json current_user_id() {
    // "me" stands in for the id of whoever owns the session, so the real id has to be read back.
    // Request errors pass to the caller: `create` turns them into a warning, while `assign_user`
    // reports them as a failure.
    tb::User me("me");
    me.api_get({"id"});
    return me.get("id");
}

Json task_list_sent(const Strings& task_list) {
    // Starts as an array so that an empty list is sent as [] and not as null. Order and duplicates
    // are kept.
    Json tasks = Json::array();
    for (const auto& task : task_list) tasks.push_back(text_form::upper_text(task));
    return tasks;
}

// A business id takes precedence over an ad account, and the account is looked at only when there
// is none. With neither, the run ends before any dataset request.
void list(const Context& ctx, const ListValues& v) {
    const std::optional<std::string> business_id = _get_biz_id(ctx);
    const tb::Params params = api::limit_params(v.limit);
    if (given(business_id)) {
        list_and_render(
            ctx, [&] { return tb::Business(*business_id).get_ads_pixels(PIXEL_FIELDS, params); },
            PIXEL_COLUMNS);
        return;
    }
    if (!given(ctx.ad_account_id)) fail_usage(NO_ACCOUNT_OR_BUSINESS_ERROR);
    list_and_render(
        ctx,
        [&] {
            return api::get_ad_account(*ctx.ad_account_id).get_ads_pixels(PIXEL_FIELDS, params);
        },
        PIXEL_COLUMNS);
}

void get(const Context& ctx, const GetValues& v) {
    get_and_render(ctx, tb::AdsPixel(v.id), {PIXEL_FIELDS, PIXEL_COLUMNS});
}

// Makes the dataset, reports it, then tries to assign the current user, and finally shows the
// record. Only a failure of the first request is fatal.
void create(const Context& ctx, const CreateValues& v) {
    const std::string business_id = require_business(ctx);

    // Declared outside the try block because the success line and the final table need it after
    // the request.
    Record created;
    try {
        tb::Params params = tb::Params::object();
        params["name"] = v.name;
        created = tb::Business(business_id).create_ads_pixel(params).export_all_data();
    } catch (const tb::TrellanRequestError& error) {
        // The terms case must be told apart before fail_api, which reports any other refusal. It
        // prints the link to the settings of the business in use and ends with status 3.
        const std::string message = user_message(error);
        // The terms case is told by the user message alone, case as written.
        if (message.find("Pixel Terms of Service") != std::string::npos) {
            echo_error(
                "You must accept the Pixel Terms of Service before creating a dataset.\n"
                "Visit your Business Settings to accept the TOS:\n" +
                pixel_terms_link(business_id));
            throw Exit{3};
        }
        fail_api(error, ApiErrorLine::WithUserMessage);
    }

    // The answer may hold no id. The success line then says "None" and the assignment is skipped,
    // as there is no dataset to name in that request.
    const std::optional<std::string> pixel_id = returned_id(created);
    echo_success("Created dataset '" + v.name + "' (ID: " + pixel_id.value_or("None") + ")");

    if (given(pixel_id)) {
        // The dataset stays made whatever happens here: a refused assignment
        // is only a warning.
        try {
            // Kept inside the try block so that a refused read of the user also ends as a warning,
            // not as a failed `create`.
            const Json user_id = current_user_id();
            tb::Params params = tb::Params::object();
            params["user"] = user_id;
            params["tasks"] = CREATE_TASKS;
            tb::AdsPixel(*pixel_id).create_assigned_user(params);
            echo_message("Assigned current user (" + text_form::cell_text(user_id) +
                         ") to dataset.");
        } catch (const tb::TrellanRequestError& error) {
            echo_message("Warning: Could not assign user to dataset: " + error.api_error_message());
        }
    }
    // Shows the answer of the create request as it came. It is not read again after the
    // assignment.
    render({created}, ctx.output);
}

// The two links are separate requests, account first. Nothing is rolled back: if the catalog is
// refused, the account link already made stays, and its success line has been printed.
void connect(const Context& ctx, const ConnectValues& v) {
    if (!given(v.ad_account_id) && !given(v.catalog_id)) {
        fail_usage("Provide at least one of --ad-account-id or --catalog-id.");
    }
    // Before the business lookup, which may end the run for want of a business.
    require_session();

    if (given(v.ad_account_id)) {
        // Only the account link names a business, so connecting just a catalog works without one
        // being configured.
        const std::string business_id = require_business(ctx);
        tb::Params params = tb::Params::object();
        // The request takes the bare number, but the success line below repeats the id as the user
        // typed it.
        params["account_id"] = without_act_prefix(*v.ad_account_id);
        params["business"] = business_id;
        guarded([&] { tb::AdsPixel(v.pixel_id).create_shared_account(params); },
                ApiErrorLine::WithUserMessage);
        echo_success("Connected dataset '" + v.pixel_id + "' to ad account '" + *v.ad_account_id +
                     "'.");
    }
    if (given(v.catalog_id)) {
        tb::Params params = tb::Params::object();
        // This parameter is a list even for one dataset: id 123456 is sent as ["123456"].
        params["external_event_sources"] = Json::array({v.pixel_id});
        guarded([&] { tb::ProductCatalog(*v.catalog_id).create_external_event_source(params); },
                ApiErrorLine::WithUserMessage);
        echo_success("Connected dataset '" + v.pixel_id + "' to catalog '" + *v.catalog_id + "'.");
    }
}

// The business is resolved before the question is asked, so nobody confirms a step that then stops
// for want of one.
void disconnect(const Context& ctx, const DisconnectValues& v) {
    const std::string business_id = require_business(ctx);
    const std::string account_id = without_act_prefix(v.ad_account_id);
    // One text serves both the question and the success line, with "?" or "." added. It shows the
    // account id without its prefix, exactly as it is sent.
    const std::string what =
        "Disconnected dataset '" + v.pixel_id + "' from ad account '" + account_id + "'";
    // The result of confirm is not looked at, so the delete below relies on it not returning when
    // the user declines. --force skips the question.
    if (!v.force) confirm(what + "?");
    guarded(
        [&] {
            tb::Params params = tb::Params::object();
            params["account_id"] = account_id;
            params["business"] = business_id;
            tb::AdsPixel(v.pixel_id).delete_shared_accounts(params);
        },
        ApiErrorLine::WithUserMessage);
    echo_success(what + ".");
}

// Needs neither a business nor an output format, so the context goes unnamed. The tasks are put in
// upper case once, and the same list feeds the request and the message.
void assign_user(const Context&, const AssignUserValues& v) {
    const Json tasks = task_list_sent(v.task_list);
    const Json user_id = guarded(
        [&] {
            // The lookup of the current user sits inside the guarded call, so its refusal is
            // reported like that of the assignment. An empty --user-id also falls back to the
            // current user.
            const Json user = given(v.user_id) ? Json(*v.user_id) : current_user_id();
            tb::Params params = tb::Params::object();
            params["user"] = user;
            params["tasks"] = tasks;
            tb::AdsPixel(v.pixel_id).create_assigned_user(params);
            // Handed out so that the success line can name the user who was really assigned, even
            // when no id was given.
            return user;
        },
        ApiErrorLine::WithUserMessage);
    Strings names;
    for (const auto& task : tasks) names.push_back(task.get<std::string>());
    echo_success("Assigned user '" + text_form::cell_text(user_id) + "' to dataset '" + v.pixel_id +
                 "' with tasks: " + text_form::join(names, ", ") + ".");
}

}  // namespace

}  // namespace zelto::commands
