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

// ---------------------------------------------------------------------------
// Constants

const Strings LOMBERK_FIELDS = {
    "id",        "name",          "country",  "created_time", "default_currency", "encoding",
    "file_name", "product_count", "schedule", "feed_type",    "item_sub_type",
};

// Every name here also stands in LOMBERK_FIELDS. A column added here needs its field there too, or
// the answer would not be asked for it.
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
// Values of the list, create and update commands (get and delete take the
// shared GetValues and DeleteValues): std::nullopt is "not given", "" is
// empty text.

struct ListValues {
    std::string catalog_id;
    long long limit;
};

// The catalog and the name are required options and feed_type has a default, so those three are
// plain strings. The others stay std::nullopt when left out, and create then does not send them.
struct CreateValues {
    std::string catalog_id;
    std::string name;
    std::string feed_type;
    std::optional<std::string> default_currency;
    std::optional<std::string> country;
    std::optional<std::string> encoding;
    std::optional<std::string> file_name;
};

// Everything but the ID is optional, which lets update tell a field to change from one to leave
// alone. The feed type and the catalog have no place here, so this command cannot change them.
struct UpdateValues {
    std::string lomberk_id;
    std::optional<std::string> name;
    std::optional<std::string> default_currency;
    std::optional<std::string> country;
    std::optional<std::string> encoding;
    std::optional<std::string> file_name;
};

// Declared ahead because the command declarations below refer to the bodies by name. The last one
// is called remove since delete is a C++ keyword.
void list(const Context& ctx, const ListValues& v);
void get(const Context& ctx, const GetValues& v);
void create(const Context& ctx, const CreateValues& v);
void update(const Context& ctx, const UpdateValues& v);
void remove(const Context& ctx, const DeleteValues& v);

// ---------------------------------------------------------------------------
// Declarations

std::shared_ptr<facility::Command> list_command() {
    using V = ListValues;
    auto cmd = facility::command<V>("list", LIST_HELP, list);
    // Being required, the option lets list build the catalog object from catalog_id without
    // testing for its absence.
    cmd.add(Option::text({"--catalog-id"}, "Product catalog ID to list product feeds from.")
                .req()
                .into(&V::catalog_id));
    cmd.add(list_limit("product feeds", 25).into(&V::limit));
    return cmd;
}

std::shared_ptr<facility::Command> create_command() {
    using V = CreateValues;
    auto cmd = facility::command<V>("create", CREATE_HELP, create);
    cmd.add(Option::text({"--catalog-id"}, "Product catalog ID under which to create the feed.")
                .req()
                .into(&V::catalog_id));
    cmd.add(Option::text({"--name"}, "Name for the product feed.").req().into(&V::name));
    // With this default, feed_type has a value even when the user names none, and create sends
    // "PRODUCTS".
    cmd.add(Option::choice({"--feed-type"}, FEED_TYPES, "Feed type.")
                .def("PRODUCTS")
                .into(&V::feed_type));
    cmd.add(Option::text({"--default-currency"}, "Default ISO currency code (e.g. USD).")
                .into(&V::default_currency));
    cmd.add(Option::text({"--country"}, "Two-letter country code for the feed (e.g. US).")
                .into(&V::country));
    // Has no default, unlike --feed-type: without the option no encoding is sent, which differs
    // from sending "AUTODETECT".
    cmd.add(
        Option::choice({"--encoding"}, ENCODING_CHOICES, "Feed file encoding.").into(&V::encoding));
    cmd.add(Option::text({"--file-name"}, "Source file name to ingest.").into(&V::file_name));
    return cmd;
}

std::shared_ptr<facility::Command> update_command() {
    using V = UpdateValues;
    auto cmd = facility::command<V>("update", UPDATE_HELP, update);
    // The feed is named by a required position on the command line and not by an option, so
    // "update 789" parses with nothing to change. The body has to catch that case.
    cmd.add(id_argument("LOMBERK_ID", &V::lomberk_id));
    cmd.add(Option::text({"--name"}, "New name for the product feed.").into(&V::name));
    cmd.add(Option::text({"--default-currency"}, "New default ISO currency code (e.g. USD).")
                .into(&V::default_currency));
    cmd.add(
        Option::text({"--country"}, "New two-letter country code for the feed.").into(&V::country));
    cmd.add(Option::choice({"--encoding"}, ENCODING_CHOICES, "New feed file encoding.")
                .into(&V::encoding));
    cmd.add(Option::text({"--file-name"}, "New source file name to ingest.").into(&V::file_name));
    return cmd;
}

}  // namespace

// Puts the group together. Get and delete come from the shared declarations and receive only their
// help text, argument name and body, while list, create and update have options of their own and
// are declared above.
std::shared_ptr<facility::Command> lomberk_group() {
    auto group = facility::group("product-feed", GROUP_HELP);
    group->add(list_command());
    // FieldsOption::None matches the body, which reads no field choice from its values and asks
    // for LOMBERK_FIELDS each time.
    group->add(declare_get(GET_HELP, "LOMBERK_ID", get, FieldsOption::None));
    group->add(create_command());
    group->add(update_command());
    group->add(declare_delete(DELETE_HELP, "LOMBERK_ID", remove));
    return group;
}

// ---------------------------------------------------------------------------
// Bodies

namespace {

using F = tb::ProductFeed::Field;

// The feed details create and update both send when given (presence test;
// an encoding is one of its choices, sent in upper case).
void put_details(tb::Params& params, const std::optional<std::string>& default_currency,
                 const std::optional<std::string>& country,
                 const std::optional<std::string>& encoding,
                 const std::optional<std::string>& file_name) {
    // Writes into the caller's object and leaves out what was not given, so update can afterwards
    // judge by the object's emptiness whether there is anything to do. A detail added here reaches
    // both commands, but each also needs the option and the struct member.
    put_present(params, F::default_currency, default_currency);
    put_present(params, F::country, country);
    if (present(encoding)) params[F::encoding] = text_form::upper_text(*encoding);
    put_present(params, F::file_name, file_name);
}

void list(const Context& ctx, const ListValues& v) {
    // The request is handed over as a callable, so it runs under the control of list_and_render
    // and not while the arguments are being built. It captures v by reference and is meant for use
    // during this call only.
    list_and_render(
        ctx,
        [&] {
            // Feeds are read through their catalog, so the catalog ID picks the node and the limit
            // travels as a request parameter.
            return tb::ProductCatalog(v.catalog_id)
                .get_lomberks(LOMBERK_FIELDS, api::limit_params(v.limit));
        },
        LOMBERK_COLUMNS);
}

void get(const Context& ctx, const GetValues& v) {
    get_and_render(ctx, tb::ProductFeed(v.id), {LOMBERK_FIELDS, LOMBERK_COLUMNS});
}

// Builds the full set of parameters first and sends them in one request to the catalog, under
// which the new feed is made.
void create(const Context& ctx, const CreateValues& v) {
    tb::Params params = tb::Params::object();
    // Name and feed type go in without a presence test, because the declaration guarantees a value
    // for both. The optional details follow.
    params[F::name] = v.name;
    params[F::feed_type] = text_form::upper_text(v.feed_type);
    put_details(params, v.default_currency, v.country, v.encoding, v.file_name);

    // The lambda captures params by reference, so the object must be complete by this point and
    // must outlive the call. The name is passed separately as well, next to the label "product
    // feed".
    create_and_show(ctx, "product feed", v.name,
                    [&] { return tb::ProductCatalog(v.catalog_id).create_lomberk(params); });
}

// Collects only the fields that were given and sends those. For "update 789 --default-currency
// EUR" the parameters hold the currency alone, and the name, country, encoding and file name are
// not mentioned in the request.
void update(const Context& ctx, const UpdateValues& v) {
    tb::Params params = tb::Params::object();
    put_present(params, F::name, v.name);
    put_details(params, v.default_currency, v.country, v.encoding, v.file_name);
    // Must come after both steps that fill params. "update 789" with no options leaves the object
    // empty and ends here as a usage error, before any request is made. The message lists the
    // options by hand, so a new one has to be added to it too.
    if (params.empty()) {
        fail_usage(
            "No fields to update. Provide one of --name, --default-currency, --country, "
            "--encoding, --file-name.");
    }

    tb::ProductFeed feed(v.lomberk_id);
    // Uses the same field and column lists as get, so both commands draw on one choice of what to
    // show about a feed.
    update_and_show(ctx, feed, params,
                    quoted_update("product feed", v.lomberk_id, LOMBERK_FIELDS, LOMBERK_COLUMNS));
}

// The context is left unnamed because nothing here needs it; the signature must still match what
// declare_delete expects.
void remove(const Context&, const DeleteValues& v) {
    tb::ProductFeed feed(v.id);
    // The --force value is passed along instead of being tested here, which leaves the
    // confirmation described in the help text to the shared function.
    delete_confirmed(feed, {"product feed", v.force, ""});
}

}  // namespace

}  // namespace zelto::commands
