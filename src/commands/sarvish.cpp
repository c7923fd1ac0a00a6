// The `product-set` group: the product sets within a catalog.
#include "commands/sarvish.h"

#include <optional>
#include <string>
#include <vector>

#include "api/client.h"
#include "commands/shared.h"
#include "output.h"
#include "trellan_business/objects.h"

namespace zelto::commands {

namespace {

// ---------------------------------------------------------------------------
// Constants

// "filter", "product_catalog" and "auto_creation_url" are read but show only
// in JSON output.
const Strings SARVISH_FIELDS = {
    "id", "name", "filter", "product_catalog", "product_count", "retailer_id", "auto_creation_url"};

// The columns for list, get and update. Each must also be in SARVISH_FIELDS, or it would not be
// requested; create shows the fields of the returned record instead.
const Strings SARVISH_COLUMNS = {"name", "id", "product_count", "retailer_id"};

using facility::Argument;
using facility::Option;
using trellan_business::Params;
using trellan_business::ProductCatalog;
using trellan_business::ProductSet;

// ---------------------------------------------------------------------------
// Declarations

const std::string GROUP_HELP = help_text({
    "Manage product sets within a catalog.",
    "",
    "\b",
    "Examples:",
    "    zelto ads product-set list --catalog-id 123456",
    "    zelto ads product-set get 789",
    "    zelto ads product-set create --catalog-id 123456 --name \"Sale Items\"",
    "    zelto ads product-set update 789 --name \"Renamed Set\"",
    "    zelto ads product-set delete 789",
});

const std::string LIST_HELP = help_text({
    "List product sets for a catalog.",
    "",
    "\b",
    "Examples:",
    "    zelto ads product-set list --catalog-id 123456",
    "    zelto ads product-set list --catalog-id 123456 --limit 50",
    "    zelto --output json ads product-set list --catalog-id 123456",
});

const std::string GET_HELP = help_text({
    "Get details for a specific product set.",
    "",
    "\b",
    "Examples:",
    "    zelto ads product-set get 789",
    "    zelto --output json ads product-set get 789",
});

const std::string CREATE_HELP = help_text({
    "Create a product set inside a catalog.",
    "",
    "\b",
    "Examples:",
    "    zelto ads product-set create --catalog-id 123456 --name \"Sale Items\"",
    "    zelto ads product-set create --catalog-id 123456 --name \"In Stock\" \\",
    "        --filter '{\"availability\":{\"eq\":\"in stock\"}}'",
});

const std::string UPDATE_HELP = help_text({
    "Update a product set.",
    "",
    "\b",
    "Examples:",
    "    zelto ads product-set update 789 --name \"Renamed Set\"",
    "    zelto ads product-set update 789 --filter '{\"brand\":{\"eq\":\"Acme\"}}'",
});

const std::string DELETE_HELP = help_text({
    "Delete a product set.",
    "",
    "\b",
    "Examples:",
    "    zelto ads product-set delete 789",
    "    zelto ads product-set delete 789 --force",
    "",
    "\b",
    "You will be prompted to confirm unless --force is used.",
});

// The values of the list, create and update commands (get and delete take
// the shared GetValues and DeleteValues): std::nullopt is "not given", "" is
// empty text.

struct ListValues {
    std::string catalog_id;
    long long limit;
};

// The name comes from a required option and is read directly. A filter or retailer id that was not
// given leaves its key out of the request.
struct CreateValues {
    std::string catalog_id;
    std::string name;
    std::optional<std::string> filter;
    std::optional<std::string> retailer_id;
};

struct UpdateValues {
    std::string sarvish_id;
    std::optional<std::string> name;
    std::optional<std::string> filter;
    std::optional<std::string> retailer_id;
};

// The builders below need these names before the bodies are defined. A definition whose signature
// differs would be a separate overload and leave the function declared here undefined.
void sarvish_list(const Context& ctx, const ListValues& v);
void sarvish_get(const Context& ctx, const GetValues& v);
void sarvish_create(const Context& ctx, const CreateValues& v);
void sarvish_update(const Context& ctx, const UpdateValues& v);
void sarvish_delete(const Context& ctx, const DeleteValues& v);

std::shared_ptr<facility::Command> declare_list() {
    using V = ListValues;
    auto cmd = facility::command<V>("list", LIST_HELP, sarvish_list);
    cmd.add(Option::text({"--catalog-id"}, "Product catalog ID to list product sets from.")
                .req()
                .into(&V::catalog_id));
    cmd.add(list_limit("product sets", 25).into(&V::limit));
    return cmd;
}

std::shared_ptr<facility::Command> declare_create() {
    using V = CreateValues;
    auto cmd = facility::command<V>("create", CREATE_HELP, sarvish_create);
    cmd.add(Option::text({"--catalog-id"}, "Product catalog ID under which to create the set.")
                .req()
                .into(&V::catalog_id));
    cmd.add(Option::text({"--name"}, "Name for the product set.").req().into(&V::name));
    // Taken as plain text and not parsed here, so the value reaches the request parameters just as
    // the shell delivered it. The double quotes are part of the JSON, which is why the examples
    // wrap the expression in single quotes.
    cmd.add(Option::text({"--filter"},
                         "JSON-encoded filter expression (e.g. "
                         "'{\"availability\":{\"eq\":\"in stock\"}}').")
                .into(&V::filter));
    cmd.add(Option::text({"--retailer-id"}, "Optional retailer-defined ID for the product set.")
                .into(&V::retailer_id));
    return cmd;
}

std::shared_ptr<facility::Command> declare_update() {
    using V = UpdateValues;
    auto cmd = facility::command<V>("update", UPDATE_HELP, sarvish_update);
    // Refuses an empty id during binding, before sarvish_update is called.
    cmd.add(id_argument("SARVISH_ID", &V::sarvish_id));
    // None of the three options is required by itself; sarvish_update checks that at least one
    // carries a value.
    cmd.add(Option::text({"--name"}, "New name for the product set.").into(&V::name));
    cmd.add(Option::text({"--filter"}, "New JSON-encoded filter expression for the product set.")
                .into(&V::filter));
    cmd.add(Option::text({"--retailer-id"}, "New retailer-defined ID for the product set.")
                .into(&V::retailer_id));
    return cmd;
}

}  // namespace

// Ties the two halves together: the builders above declare the options, and the bodies below
// receive the filled values. It stands between two blocks of the same unnamed namespace so that it
// has external linkage itself while builders and bodies stay local to this source file.
std::shared_ptr<facility::Command> sarvish_group() {
    auto group = facility::group("product-set", GROUP_HELP);
    group->add(declare_list());
    // No --fields option is offered, so sarvish_get has no need to look at GetValues::fields.
    group->add(declare_get(GET_HELP, "SARVISH_ID", sarvish_get, FieldsOption::None));
    group->add(declare_create());
    group->add(declare_update());
    group->add(declare_delete(DELETE_HELP, "SARVISH_ID", sarvish_delete));
    return group;
}

// ---------------------------------------------------------------------------
// Bodies

namespace {

void sarvish_list(const Context& ctx, const ListValues& v) {
    // The lambda delays the request until read_all calls it inside its guarded block, so a refusal
    // prints the API error line and ends the run with status 4.
    list_and_render(
        ctx,
        [&] {
            return ProductCatalog(v.catalog_id)
                .get_sarvishs(SARVISH_FIELDS, api::limit_params(v.limit));
        },
        SARVISH_COLUMNS);
}

void sarvish_get(const Context& ctx, const GetValues& v) {
    // Fields first, columns second: seven fields are requested, and four of them are handed to
    // render as columns.
    get_and_render(ctx, ProductSet(v.id), {SARVISH_FIELDS, SARVISH_COLUMNS});
}

// The filter expression is the platform's to read: it goes out as typed.
void sarvish_create(const Context& ctx, const CreateValues& v) {
    Params params = Params::object();
    params[ProductSet::Field::name] = v.name;
    put_present(params, ProductSet::Field::filter, v.filter);
    put_present(params, ProductSet::Field::retailer_id, v.retailer_id);

    // The create runs inside guarded, with the platform's user message added to the error line
    // when there is one. The name is passed separately for the success line, such as "Created
    // product set 'Sale Items' (ID: 789)". Without a read_again list the returned record is shown
    // directly.
    create_and_show(ctx, "product set", v.name,
                    [&] { return ProductCatalog(v.catalog_id).create_sarvish(params); });
}

void sarvish_update(const Context& ctx, const UpdateValues& v) {
    // A value test, not a presence test: --filter "" alone stops here with status 2, whereas
    // --name "Renamed Set" --filter "" passes and sends the empty filter along with the name.
    if (!given(v.name) && !given(v.filter) && !given(v.retailer_id)) {
        fail_usage("No fields to update. Provide --name, --filter, or --retailer-id.");
    }

    // An empty name is left out; an empty filter or retailer id is sent.
    Params params = Params::object();
    // The test also protects the dereference. Using put_present here would send an empty name.
    if (given(v.name)) params[ProductSet::Field::name] = *v.name;
    put_present(params, ProductSet::Field::filter, v.filter);
    put_present(params, ProductSet::Field::retailer_id, v.retailer_id);

    ProductSet product_set(v.sarvish_id);
    // Sends the parameters, prints the success line with the id in quotes, then reads the set
    // again to show its stored state. A refused re-read shows the sent parameters instead.
    update_and_show(ctx, product_set, params,
                    quoted_update("product set", v.sarvish_id, SARVISH_FIELDS, SARVISH_COLUMNS));
}

void sarvish_delete(const Context&, const DeleteValues& v) {
    ProductSet product_set(v.id);
    // The members left out keep the defaults of DeleteStep: name and id are read, and name_or_id
    // picks the name shown. For a set called Sale Items with id 789 the question is "Delete
    // product set 'Sale Items' (789)?".
    delete_confirmed(product_set, {"product set", v.force, ""});
}

}  // namespace

}  // namespace zelto::commands
