// The `product-item` group: the single products of a product catalog.
#include "commands/quindle.h"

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

const Strings QUINDLE_FIELDS = {
    "id",    "retailer_id", "name",         "description", "url",   "image_url",
    "brand", "category",    "availability", "condition",   "price", "currency",
};

// Handed to render as the columns for list, get and update. Each name must also be in
// QUINDLE_FIELDS, because a request asks only for those fields; the other fetched fields, such as
// description and condition, are not passed as columns.
const Strings QUINDLE_COLUMNS = {
    "name", "id", "retailer_id", "availability", "price", "currency",
};

// Entries stay in lower case because create and update lower the chosen text before sending it: an
// entry with a capital letter would go out in a spelling that differs from this list.
const Strings AVAILABILITY_CHOICES = {
    "in stock",     "out of stock", "preorder",     "available for order",
    "discontinued", "pending",      "mark_as_sold",
};

// Used by both create and update, and kept in lower case for the same reason as the availability
// list.
const Strings CONDITION_CHOICES = {
    "new", "refurbished", "used", "used_like_new", "used_good", "used_fair", "cpo", "open_box_new",
};

// ---------------------------------------------------------------------------
// Help texts

const std::string GROUP_HELP = help_text({
    "Manage product items within a catalog.",
    "",
    "\b",
    "Examples:",
    "    zelto ads product-item list --catalog-id 123456",
    "    zelto ads product-item get 789",
    "    zelto ads product-item create --catalog-id 123456 \\",
    "        --retailer-id sku_1 --name \"Sneaker\" --url https://example.com/p \\",
    "        --image-url https://example.com/i.jpg --price \"2999\" --currency \"USD\"",
    "    zelto ads product-item update 789 --name \"New Name\"",
    "    zelto ads product-item delete 789",
});

const std::string LIST_HELP = help_text({
    "List product items in a catalog.",
    "",
    "\b",
    "Examples:",
    "    zelto ads product-item list --catalog-id 123456",
    "    zelto ads product-item list --catalog-id 123456 --limit 50",
    "    zelto --output json ads product-item list --catalog-id 123456",
});

const std::string GET_HELP = help_text({
    "Get details for a specific product item.",
    "",
    "\b",
    "Examples:",
    "    zelto ads product-item get 789",
    "    zelto --output json ads product-item get 789",
});

const std::string CREATE_HELP = help_text({
    "Create a product item inside a catalog.",
    "",
    "\b",
    "Examples:",
    "    zelto ads product-item create --catalog-id 123456 \\",
    "        --retailer-id sku_1 --name \"Sneaker\" \\",
    "        --url https://example.com/p --image-url https://example.com/i.jpg \\",
    "        --price 2999 --currency \"USD\"",
});

const std::string UPDATE_HELP = help_text({
    "Update a product item.",
    "",
    "\b",
    "Examples:",
    "    zelto ads product-item update 789 --name \"Renamed\"",
    "    zelto ads product-item update 789 --availability \"out of stock\"",
    "    zelto ads product-item update 789 --price 1999 --currency \"USD\"",
});

const std::string DELETE_HELP = help_text({
    "Delete a product item.",
    "",
    "\b",
    "Examples:",
    "    zelto ads product-item delete 789",
    "    zelto ads product-item delete 789 --force",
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

// The plain members belong to options that are required or carry a default, so create reads them
// without a test. The std::optional ones may be absent and go through put_present.
struct CreateValues {
    std::string catalog_id;
    std::string retailer_id;
    std::string name;
    std::optional<std::string> description;
    std::string url;
    std::string image_url;
    std::optional<std::string> brand;
    std::optional<std::string> category;
    std::string availability;
    std::string condition;
    long long price = 0;
    std::string currency;
};

// Each member but the id is optional, so that update can tell an option left out, which stays out
// of the request, from one given as empty text or 0, which is sent.
struct UpdateValues {
    std::string quindle_id;
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> url;
    std::optional<std::string> image_url;
    std::optional<std::string> brand;
    std::optional<std::string> category;
    std::optional<std::string> availability;
    std::optional<std::string> condition;
    std::optional<long long> price;
    std::optional<std::string> currency;
};

// Declared ahead because the command builders below take the addresses of these bodies. The
// definitions sit in a later unnamed namespace block, which is the same namespace within one
// source file, so a signature changed in one place only would be another overload and leave this
// one undefined.
void list(const Context& ctx, const ListValues& v);
void get(const Context& ctx, const GetValues& v);
void create(const Context& ctx, const CreateValues& v);
void update(const Context& ctx, const UpdateValues& v);
// Named remove because delete is a C++ keyword; the user still types "delete".
void remove(const Context& ctx, const DeleteValues& v);

// ---------------------------------------------------------------------------
// Declarations

std::shared_ptr<facility::Command> list_command() {
    using V = ListValues;
    // V ties the options to the body: each .into() names the member of ListValues that its option
    // fills before list is called.
    auto cmd = facility::command<V>("list", LIST_HELP, list);
    cmd.add(Option::text({"--catalog-id"}, "Product catalog ID to list product items from.")
                .req()
                .into(&V::catalog_id));
    cmd.add(list_limit("product items", 25).into(&V::limit));
    return cmd;
}

std::shared_ptr<facility::Command> create_command() {
    using V = CreateValues;
    auto cmd = facility::command<V>("create", CREATE_HELP, create);
    cmd.add(
        Option::text({"--catalog-id"}, "Product catalog ID under which to create the product item.")
            .req()
            .into(&V::catalog_id));
    cmd.add(Option::text({"--retailer-id"}, "Retailer-defined unique product ID (SKU).")
                .req()
                .into(&V::retailer_id));
    cmd.add(Option::text({"--name"}, "Product name.").req().into(&V::name));
    cmd.add(Option::text({"--description"}, "Product description.").into(&V::description));
    cmd.add(Option::text({"--url"}, "Landing page URL for the product.").req().into(&V::url));
    cmd.add(Option::text({"--image-url"}, "Primary image URL for the product.")
                .req()
                .into(&V::image_url));
    cmd.add(Option::text({"--brand"}, "Brand name.").into(&V::brand));
    cmd.add(Option::text({"--category"}, "Product category string.").into(&V::category));
    // A create always sends an availability: matching ignores case, and with nothing typed the
    // default "in stock" is stored, which is why the member is not optional.
    cmd.add(Option::choice({"--availability"}, AVAILABILITY_CHOICES, "Availability state.",
                           /*ignore_case=*/true)
                .def("in stock")
                .into(&V::availability));
    cmd.add(Option::choice({"--condition"}, CONDITION_CHOICES, "Product condition.",
                           /*ignore_case=*/true)
                .def("new")
                .into(&V::condition));
    cmd.add(Option::integer({"--price"}, "Price in minor units (e.g. cents), e.g. 999 for $9.99.")
                .req()
                .into(&V::price));
    cmd.add(Option::text({"--currency"}, "ISO 4217 currency code, e.g. 'USD'.")
                .req()
                .into(&V::currency));
    return cmd;
}

std::shared_ptr<facility::Command> update_command() {
    using V = UpdateValues;
    auto cmd = facility::command<V>("update", UPDATE_HELP, update);
    // An empty id is refused while the arguments are being bound, so update is not entered with
    // one.
    cmd.add(id_argument("QUINDLE_ID", &V::quindle_id));
    cmd.add(Option::text({"--name"}, "New product name.").into(&V::name));
    cmd.add(Option::text({"--description"}, "New product description.").into(&V::description));
    cmd.add(Option::text({"--url"}, "New product landing URL.").into(&V::url));
    cmd.add(Option::text({"--image-url"}, "New primary image URL.").into(&V::image_url));
    cmd.add(Option::text({"--brand"}, "New brand.").into(&V::brand));
    cmd.add(Option::text({"--category"}, "New category.").into(&V::category));
    // No default here, unlike in create: a default would count as given, so an update of the name
    // alone would also reset the item to "in stock", and the test for an update without fields
    // would never fire.
    cmd.add(Option::choice({"--availability"}, AVAILABILITY_CHOICES, "New availability state.",
                           /*ignore_case=*/true)
                .into(&V::availability));
    cmd.add(Option::choice({"--condition"}, CONDITION_CHOICES, "New condition.",
                           /*ignore_case=*/true)
                .into(&V::condition));
    // Declared as optional on its own; the rule that it comes together with --currency is checked
    // in update.
    cmd.add(
        Option::integer({"--price"}, "New price in minor units (e.g. cents), e.g. 999 for $9.99.")
            .into(&V::price));
    cmd.add(
        Option::text({"--currency"}, "New ISO 4217 currency code, e.g. 'USD'.").into(&V::currency));
    return cmd;
}

}  // namespace

// The one function here with external linkage; the builders and bodies stay in the unnamed
// namespace. The get and delete commands come from the shared builders, which bind the id and call
// the bodies with GetValues and DeleteValues, while the other three have options of their own and
// are built above.
std::shared_ptr<facility::Command> quindle_group() {
    auto group = facility::group("product-item", GROUP_HELP);
    group->add(list_command());
    // FieldsOption::None leaves out --fields, so GetValues::fields stays nullopt and get can use
    // its two fixed lists without looking at it.
    group->add(declare_get(GET_HELP, "QUINDLE_ID", get, FieldsOption::None));
    group->add(create_command());
    group->add(update_command());
    group->add(declare_delete(DELETE_HELP, "QUINDLE_ID", remove));
    return group;
}

// ---------------------------------------------------------------------------
// Bodies

namespace {

using F = tb::ProductItem::Field;

void list(const Context& ctx, const ListValues& v) {
    // The read is passed as a lambda so that it runs inside the guarded block of read_all, where a
    // refused request ends the run with status 4. Capturing v by reference works because the
    // lambda is called before this body returns.
    list_and_render(
        ctx,
        [&] {
            return tb::ProductCatalog(v.catalog_id)
                .get_products(QUINDLE_FIELDS, api::limit_params(v.limit));
        },
        QUINDLE_COLUMNS);
}

void get(const Context& ctx, const GetValues& v) {
    // The braces build a FieldChoice: the fields to request first, the columns to show second.
    // Both are lists of strings, so swapping them would still compile.
    get_and_render(ctx, tb::ProductItem(v.id), {QUINDLE_FIELDS, QUINDLE_COLUMNS});
}

void create(const Context& ctx, const CreateValues& v) {
    tb::Params params = tb::Params::object();
    params[F::retailer_id] = v.retailer_id;
    params[F::name] = v.name;
    params[F::url] = v.url;
    params[F::image_url] = v.image_url;
    // The option accepts any case, so the text is brought to the listed spelling here: "In Stock"
    // goes out as "in stock".
    params[F::availability] = text_form::lower_text(v.availability);
    params[F::condition] = text_form::lower_text(v.condition);
    params[F::price] = v.price;  // minor units, sent as given (0 included)
    params[F::currency] = v.currency;
    // An option that was not given leaves its key out altogether, while --description "" sends an
    // empty text.
    put_present(params, F::description, v.description);
    put_present(params, F::brand, v.brand);
    put_present(params, F::category, v.category);

    // No read_again list is passed, so the record the create returned is shown with its own fields
    // and no second read is made.
    create_and_show(ctx, "product item", v.name,
                    [&] { return tb::ProductCatalog(v.catalog_id).create_product(params); });
}

void update(const Context& ctx, const UpdateValues& v) {
    // A price means nothing without its currency, and the other way round.
    if (present(v.price) != present(v.currency)) {
        // Reached when exactly one of the two is present: --price 1999 alone compares true with
        // false. Since presence is tested and not the value, --price 0 --currency "USD" passes.
        // The run ends with status 2 before any request.
        fail_usage("--price and --currency must be provided together.");
    }

    tb::Params params = tb::Params::object();
    put_present(params, F::name, v.name);
    put_present(params, F::description, v.description);
    put_present(params, F::url, v.url);
    put_present(params, F::image_url, v.image_url);
    put_present(params, F::brand, v.brand);
    put_present(params, F::category, v.category);
    // put_present would send the text as typed, so the two choices are handled by hand: present
    // first, since an empty optional may not be dereferenced, then lowered.
    if (present(v.availability)) params[F::availability] = text_form::lower_text(*v.availability);
    if (present(v.condition)) params[F::condition] = text_form::lower_text(*v.condition);
    put_present(params, F::price, v.price);
    put_present(params, F::currency, v.currency);
    // Looks at the built object and not at the options, so --description "" counts as a change:
    // its key is there with an empty text. A run that gives just the id stops here.
    if (params.empty()) {
        fail_usage(
            "No fields to update. Provide one of --name, --description, --url, --image-url, "
            "--brand, --category, --availability, --condition, --price/--currency.");
    }

    tb::ProductItem item(v.quindle_id);
    // With id 789 the success line reads "Updated product item '789'." The item is then read again
    // with QUINDLE_FIELDS; if that read is refused, the parameters just sent are shown in its
    // place.
    update_and_show(ctx, item, params,
                    quoted_update("product item", v.quindle_id, QUINDLE_FIELDS, QUINDLE_COLUMNS));
}

// The item's name when it has one, else its retailer id, else its id; an
// empty, null or zero field gives way to the next.
std::string name_or_retailer_id(const tb::Object& item) {
    // The order of this list is the order of preference. With name "" and retailer_id "sku_1", the
    // first pass finds nothing to show and the second returns "sku_1".
    for (const char* field : {F::name, F::retailer_id}) {
        const auto value = item.get(field);
        if (truthy(value)) return text_form::cell_text(value);
    }
    return item.get_id();
}

void remove(const Context&, const DeleteValues& v) {
    tb::ProductItem item(v.id);
    // retailer_id is added to the fields read because name_or_retailer_id looks at it; without it,
    // an item with no name would be shown by its id. The "" is the question's tail, written out
    // because the members after it are set too.
    delete_confirmed(
        item, {"product item", v.force, "", {"name", "id", "retailer_id"}, name_or_retailer_id});
}

}  // namespace

}  // namespace zelto::commands
