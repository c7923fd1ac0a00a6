// The `catalog` group: the product catalogs a business owns.
#include "commands/catalog.h"

#include <optional>
#include <string>
#include <vector>

#include "api/client.h"
#include "commands/shared.h"
#include "output.h"
#include "text_form.h"
#include "trellan_business/objects.h"

namespace zelto::commands {

namespace {

// ---------------------------------------------------------------------------
// Constants

const Strings CATALOG_FIELDS = {"id",         "name",    "vertical", "product_count",
                                "feed_count", "business"};

// "business" is read but is no column.
const Strings CATALOG_COLUMNS = {"name", "id", "vertical", "product_count", "feed_count"};

// Entries must stay lower case, because catalog_create lower-cases the chosen value before sending
// it, and "commerce" must stay in the list as the default of --vertical.
const Strings VERTICALS = {
    "adoptable_pets",
    "commerce",
    "destinations",
    "flights",
    "generic",
    "home_listings",
    "hotels",
    "local_service_businesses",
    "offer_items",
    "offline_commerce",
    "transactable_items",
    "vehicles",
};

using facility::Argument;
using facility::Option;
using trellan_business::Business;
using trellan_business::Params;
using trellan_business::ProductCatalog;

// ---------------------------------------------------------------------------
// Declarations

const std::string GROUP_HELP = help_text({
    "Manage product catalogs.",
    "",
    "\b",
    "Examples:",
    "    zelto ads catalog list",
    "    zelto ads catalog get 123456",
    "    zelto ads catalog create --name \"My Catalog\"",
    "    zelto ads catalog update 123456 --name \"Renamed Catalog\"",
    "    zelto ads catalog delete 123456",
});

const std::string LIST_HELP = help_text({
    "List product catalogs for a business.",
    "",
    "\b",
    "Examples:",
    "    zelto ads catalog list",
    "    zelto ads --business-id 123456 catalog list",
    "    zelto ads catalog list --limit 50",
    "    zelto --output json ads catalog list",
});

const std::string GET_HELP = help_text({
    "Get details for a specific product catalog.",
    "",
    "\b",
    "Examples:",
    "    zelto ads catalog get 123456",
    "    zelto --output json ads catalog get 123456",
});

const std::string CREATE_HELP = help_text({
    "Create a product catalog.",
    "",
    "\b",
    "Examples:",
    "    zelto ads catalog create --name \"My Catalog\"",
    "    zelto ads catalog create --name \"Hotel Catalog\" --vertical hotels",
    "",
    "\b",
    "Catalogs are owned by a business. If --business-id is not provided,",
    "the business is resolved from the configured ad account.",
});

const std::string UPDATE_HELP = help_text({
    "Update a product catalog.",
    "",
    "\b",
    "Examples:",
    "    zelto ads catalog update 123456 --name \"Renamed Catalog\"",
});

const std::string DELETE_HELP = help_text({
    "Delete a product catalog.",
    "",
    "\b",
    "Examples:",
    "    zelto ads catalog delete 123456",
    "    zelto ads catalog delete 123456 --force",
    "",
    "\b",
    "You will be prompted to confirm unless --force is used.",
    "Catalogs with active product feeds or ads may not be deletable.",
});

// The values of the list, create and update commands (get and delete take
// the shared GetValues and DeleteValues): std::nullopt is "not given", "" is
// empty text.

struct ListValues {
    // Has no initial value of its own; the option declared by list_limit is what fills it.
    long long limit;
};

// Neither member needs to be optional: --name is required and --vertical falls back to "commerce".
struct CreateValues {
    std::string name;
    std::string vertical;
};

// The name is optional even though it is the one thing that can be changed, so that catalog_update
// can answer a missing name with its own message.
struct UpdateValues {
    std::string catalog_id;
    std::optional<std::string> name;
};

// Needed ahead of the declare_ functions and catalog_group, which pass these names on before the
// bodies appear. Keep each signature the same as its body further down.
void catalog_list(const Context& ctx, const ListValues& v);
void catalog_get(const Context& ctx, const GetValues& v);
void catalog_create(const Context& ctx, const CreateValues& v);
void catalog_update(const Context& ctx, const UpdateValues& v);
void catalog_delete(const Context& ctx, const DeleteValues& v);

std::shared_ptr<facility::Command> declare_list() {
    auto cmd = facility::command<ListValues>("list", LIST_HELP, catalog_list);
    cmd.add(list_limit("catalogs", 25).into(&ListValues::limit));
    return cmd;
}

std::shared_ptr<facility::Command> declare_create() {
    using V = CreateValues;
    auto cmd = facility::command<V>("create", CREATE_HELP, catalog_create);
    cmd.add(Option::text({"--name"}, "Name for the product catalog.").req().into(&V::name));
    // Case is ignored when matching, so "Hotels" is accepted here and turned into "hotels" by
    // catalog_create.
    cmd.add(Option::choice({"--vertical"}, VERTICALS, "Catalog vertical (type of products).",
                           /*ignore_case=*/true)
                .def("commerce")
                .into(&V::vertical));
    return cmd;
}

std::shared_ptr<facility::Command> declare_update() {
    using V = UpdateValues;
    auto cmd = facility::command<V>("update", UPDATE_HELP, catalog_update);
    cmd.add(id_argument("CATALOG_ID", &V::catalog_id));
    // Not marked as required, unlike --name on create; catalog_update makes that check itself.
    cmd.add(Option::text({"--name"}, "New name for the catalog.").into(&V::name));
    return cmd;
}

}  // namespace

// Must run after this file's namespace-scope help texts and lists have been built, so not from a
// static initializer in another file.
std::shared_ptr<facility::Command> catalog_group() {
    auto group = facility::group("catalog", GROUP_HELP);
    group->add(declare_list());
    // FieldsOption::None goes with catalog_get, which uses the fixed field and column lists and
    // does not look at the fields value. Offering a field choice here would have no effect unless
    // that body changed too.
    group->add(declare_get(GET_HELP, "CATALOG_ID", catalog_get, FieldsOption::None));
    group->add(declare_create());
    group->add(declare_update());
    group->add(declare_delete(DELETE_HELP, "CATALOG_ID", catalog_delete));
    return group;
}

// ---------------------------------------------------------------------------
// Bodies

namespace {

// Catalogs belong to a business, so this resolves a business id where the campaign commands
// resolve an ad account. That happens before the request is set up, outside the lambda.
void catalog_list(const Context& ctx, const ListValues& v) {
    const std::string business_id = require_business(ctx);
    list_and_render(
        ctx,
        [&] {
            // Reads business_id and v through references, so the lambda must be called before
            // catalog_list returns.
            return Business(business_id)
                .get_owned_product_catalogs(CATALOG_FIELDS, api::limit_params(v.limit));
        },
        CATALOG_COLUMNS);
}

// Needs no business id, because the catalog id is enough to address the object.
void catalog_get(const Context& ctx, const GetValues& v) {
    get_and_render(ctx, ProductCatalog(v.id), {CATALOG_FIELDS, CATALOG_COLUMNS});
}

// Resolves the owning business first, then builds the two params. Both keys are set on each
// create, since the parser supplies a vertical even when the user does not.
void catalog_create(const Context& ctx, const CreateValues& v) {
    const std::string business_id = require_business(ctx);

    Params params = Params::object();
    params[ProductCatalog::Field::name] = v.name;
    params[ProductCatalog::Field::vertical] = text_form::lower_text(v.vertical);

    // Passes no field list, unlike campaign_create, because this command declares no option for
    // one.
    create_and_show(ctx, "catalog", v.name,
                    [&] { return Business(business_id).create_owned_product_catalog(params); });
}

void catalog_update(const Context& ctx, const UpdateValues& v) {
    // Has to come before the dereference of v.name below: fail_usage ends the run, so that line is
    // reached only with a name to send.
    if (!given(v.name)) fail_usage("No fields to update. Provide --name.");

    Params params = Params::object();
    params[ProductCatalog::Field::name] = *v.name;

    ProductCatalog catalog(v.catalog_id);
    // The catalog is named by its id in the arguments, not by its new name. The field and column
    // lists are the same ones that get uses.
    update_and_show(ctx, catalog, params,
                    quoted_update("catalog", v.catalog_id, CATALOG_FIELDS, CATALOG_COLUMNS));
}

void catalog_delete(const Context&, const DeleteValues& v) {
    ProductCatalog catalog(v.id);
    // The last value is empty where campaign_delete passes a warning about child objects, so no
    // such extra text is supplied for catalogs.
    delete_confirmed(catalog, {"catalog", v.force, ""});
}

}  // namespace

}  // namespace zelto::commands
