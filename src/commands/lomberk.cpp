// The `product-feed` group: the data feeds of a product catalog.
#include "commands/lomberk.h"

#include <optional>
#include <string>

#include "api/client.h"
#include "commands/shared.h"
#include "output.h"
#include "text_form.h"
#include "trellan_business/objects.h"

namespace zelto::commands {

namespace {

namespace tb = trellan_business;
using facility::Argument;
using facility::Option;
using facility::Values;

// ---------------------------------------------------------------------------
// Constants

const Strings LOMBERK_FIELDS = {
    "id",        "name",          "country",  "created_time", "default_currency", "encoding",
    "file_name", "product_count", "schedule", "feed_type",    "item_sub_type",
};

const Strings LOMBERK_COLUMNS = {
    "name", "id", "feed_type", "country", "default_currency", "product_count",
};

const Strings FEED_TYPES = {
    "PRODUCTS",      "AUTOMOTIVE_MODEL", "DESTINATION", "FLIGHT", "HOME_LISTING",       "HOTEL",
    "HOTEL_ROOM",    "LOCAL_INVENTORY",  "MEDIA_TITLE", "OFFER",  "TRANSACTABLE_ITEMS", "VEHICLES",
    "VEHICLE_OFFER",
};

const Strings ENCODING_CHOICES = {
    "AUTODETECT", "UTF8", "LATIN1", "UTF16BE", "UTF16LE", "UTF32BE", "UTF32LE",
};

// ---------------------------------------------------------------------------
// Help texts

const std::string GROUP_HELP = help_text({
    "Manage product feeds within a catalog.",
    "",
    "\b",
    "Examples:",
    "    zelto ads product-feed list --catalog-id 123456",
    "    zelto ads product-feed get 789",
    "    zelto ads product-feed create --catalog-id 123456 --name \"Daily Feed\"",
    "    zelto ads product-feed update 789 --name \"Renamed Feed\"",
    "    zelto ads product-feed delete 789",
});

const std::string LIST_HELP = help_text({
    "List product feeds for a catalog.",
    "",
    "\b",
    "Examples:",
    "    zelto ads product-feed list --catalog-id 123456",
    "    zelto ads product-feed list --catalog-id 123456 --limit 50",
    "    zelto --output json ads product-feed list --catalog-id 123456",
});

const std::string GET_HELP = help_text({
    "Get details for a specific product feed.",
    "",
    "\b",
    "Examples:",
    "    zelto ads product-feed get 789",
    "    zelto --output json ads product-feed get 789",
});

const std::string CREATE_HELP = help_text({
    "Create a product feed inside a catalog.",
    "",
    "\b",
    "Examples:",
    "    zelto ads product-feed create --catalog-id 123456 --name \"Daily Feed\"",
    "    zelto ads product-feed create --catalog-id 123456 --name \"Hotels Feed\" \\",
    "        --feed-type HOTEL --default-currency USD",
});

const std::string UPDATE_HELP = help_text({
    "Update a product feed.",
    "",
    "\b",
    "Examples:",
    "    zelto ads product-feed update 789 --name \"Renamed Feed\"",
    "    zelto ads product-feed update 789 --default-currency EUR",
});

const std::string DELETE_HELP = help_text({
    "Delete a product feed.",
    "",
    "\b",
    "Examples:",
    "    zelto ads product-feed delete 789",
    "    zelto ads product-feed delete 789 --force",
    "",
    "\b",
    "You will be prompted to confirm unless --force is used.",
});

// ---------------------------------------------------------------------------
// Values of each command: std::nullopt is "not given", "" is empty text.

struct ListValues {
    std::string catalog_id;
    long long limit;
};

struct GetValues {
    std::string lomberk_id;
};

struct CreateValues {
    std::string catalog_id;
    std::string name;
    std::string feed_type;
    std::optional<std::string> default_currency;
    std::optional<std::string> country;
    std::optional<std::string> encoding;
    std::optional<std::string> file_name;
};

struct UpdateValues {
    std::string lomberk_id;
    std::optional<std::string> name;
    std::optional<std::string> default_currency;
    std::optional<std::string> country;
    std::optional<std::string> encoding;
    std::optional<std::string> file_name;
};

struct DeleteValues {
    std::string lomberk_id;
    bool force = false;
};

void list(const Context& ctx, const ListValues& v);
void get(const Context& ctx, const GetValues& v);
void create(const Context& ctx, const CreateValues& v);
void update(const Context& ctx, const UpdateValues& v);
void remove(const Context& ctx, const DeleteValues& v);

// ---------------------------------------------------------------------------
// Declarations

Argument lomberk_id_argument() { return Argument{"lomberk_id", "LOMBERK_ID"}; }

std::shared_ptr<facility::Command> list_command() {
    auto cmd = facility::command("list", LIST_HELP, [](Context& ctx, const Values& in) {
        list(ctx, {in.required_text("catalog_id"), in.required_integer("limit")});
    });
    cmd->add(
        Option::text({"--catalog-id"}, "Product catalog ID to list product feeds from.").req());
    cmd->add(limit_option("product feeds", 25));
    return cmd;
}

std::shared_ptr<facility::Command> get_command() {
    auto cmd = facility::command("get", GET_HELP, [](Context& ctx, const Values& in) {
        get(ctx, {in.required_text("lomberk_id")});
    });
    cmd->add(lomberk_id_argument());
    return cmd;
}

std::shared_ptr<facility::Command> create_command() {
    auto cmd = facility::command("create", CREATE_HELP, [](Context& ctx, const Values& in) {
        CreateValues v;
        v.catalog_id = in.required_text("catalog_id");
        v.name = in.required_text("name");
        v.feed_type = in.required_text("feed_type");
        v.default_currency = in.text("default_currency");
        v.country = in.text("country");
        v.encoding = in.text("encoding");
        v.file_name = in.text("file_name");
        create(ctx, v);
    });
    cmd->add(
        Option::text({"--catalog-id"}, "Product catalog ID under which to create the feed.").req());
    cmd->add(Option::text({"--name"}, "Name for the product feed.").req());
    cmd->add(Option::choice({"--feed-type"}, FEED_TYPES, "Feed type.").def("PRODUCTS"));
    cmd->add(Option::text({"--default-currency"}, "Default ISO currency code (e.g. USD)."));
    cmd->add(Option::text({"--country"}, "Two-letter country code for the feed (e.g. US)."));
    cmd->add(Option::choice({"--encoding"}, ENCODING_CHOICES, "Feed file encoding."));
    cmd->add(Option::text({"--file-name"}, "Source file name to ingest."));
    return cmd;
}

std::shared_ptr<facility::Command> update_command() {
    auto cmd = facility::command("update", UPDATE_HELP, [](Context& ctx, const Values& in) {
        UpdateValues v;
        v.lomberk_id = in.required_text("lomberk_id");
        v.name = in.text("name");
        v.default_currency = in.text("default_currency");
        v.country = in.text("country");
        v.encoding = in.text("encoding");
        v.file_name = in.text("file_name");
        update(ctx, v);
    });
    cmd->add(lomberk_id_argument());
    cmd->add(Option::text({"--name"}, "New name for the product feed."));
    cmd->add(Option::text({"--default-currency"}, "New default ISO currency code (e.g. USD)."));
    cmd->add(Option::text({"--country"}, "New two-letter country code for the feed."));
    cmd->add(Option::choice({"--encoding"}, ENCODING_CHOICES, "New feed file encoding."));
    cmd->add(Option::text({"--file-name"}, "New source file name to ingest."));
    return cmd;
}

std::shared_ptr<facility::Command> delete_command() {
    auto cmd = facility::command("delete", DELETE_HELP, [](Context& ctx, const Values& in) {
        remove(ctx, {in.required_text("lomberk_id"), in.flag("force")});
    });
    cmd->add(lomberk_id_argument());
    cmd->add(force_option());
    return cmd;
}

}  // namespace

std::shared_ptr<facility::Command> lomberk_group() {
    auto group = facility::group("product-feed", GROUP_HELP);
    group->add(list_command());
    group->add(get_command());
    group->add(create_command());
    group->add(update_command());
    group->add(delete_command());
    return group;
}

// ---------------------------------------------------------------------------
// Bodies

namespace {

using F = tb::ProductFeed::Field;

void list(const Context& ctx, const ListValues& v) {
    list_and_render(
        ctx,
        [&] {
            api::get_api();
            return tb::ProductCatalog(v.catalog_id)
                .get_lomberks(LOMBERK_FIELDS, limit_params(v.limit));
        },
        LOMBERK_COLUMNS);
}

void get(const Context& ctx, const GetValues& v) {
    get_and_render(ctx, tb::ProductFeed(v.lomberk_id), {LOMBERK_FIELDS, LOMBERK_COLUMNS});
}

void create(const Context& ctx, const CreateValues& v) {
    tb::Params params = tb::Params::object();
    params[F::name] = v.name;
    params[F::feed_type] = text_form::upper_text(v.feed_type);
    put_present(params, F::default_currency, v.default_currency);
    put_present(params, F::country, v.country);
    if (present(v.encoding)) params[F::encoding] = text_form::upper_text(*v.encoding);
    put_present(params, F::file_name, v.file_name);

    create_and_show(ctx, "product feed", v.name, [&] {
        api::get_api();
        return tb::ProductCatalog(v.catalog_id).create_lomberk(params);
    });
}

void update(const Context& ctx, const UpdateValues& v) {
    tb::Params params = tb::Params::object();
    put_present(params, F::name, v.name);
    put_present(params, F::default_currency, v.default_currency);
    put_present(params, F::country, v.country);
    if (given(v.encoding)) params[F::encoding] = text_form::upper_text(*v.encoding);
    put_present(params, F::file_name, v.file_name);
    if (params.empty()) {
        fail_usage(
            "No fields to update. Provide one of --name, --default-currency, --country, "
            "--encoding, --file-name.");
    }

    tb::ProductFeed feed(v.lomberk_id);
    update_and_show(ctx, feed, params,
                    quoted_update("product feed", v.lomberk_id, LOMBERK_FIELDS, LOMBERK_COLUMNS));
}

void remove(const Context&, const DeleteValues& v) {
    tb::ProductFeed feed(v.lomberk_id);
    delete_confirmed(feed, {"product feed", v.force, ""});
}

}  // namespace

}  // namespace zelto::commands
