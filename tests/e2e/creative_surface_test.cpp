// `zelto ads creative ...`: the help pages, the command-line checks of all
// five commands, and list, get and delete against the fake server.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/helpers.h"

namespace {

namespace fs = std::filesystem;
using e2e::Args;
using e2e::concat;
using e2e::CREATIVE_FIELDS;
using e2e::Env;
using e2e::Result;
using fake_velquor::Json;

// Joins the items with newlines between them and none after the last, so {"a", "", "b"} becomes
// "a\n\nb" and an empty list gives an empty string. The help pages below rely on empty items
// turning into blank lines.
std::string lines(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) text += (i ? "\n" : "") + items[i];
    return text;
}

// A folder with a regular file, a folder, a FIFO and a link to the file.
class Fixtures {
public:
    // Builds the folder on disk under a name holding the process id, so test processes running
    // side by side don't share files. The folder and the FIFO carry a .jpg ending too, so only the
    // kind of file, not its name, can be the reason a path is refused.
    Fixtures() {
        dir_ = fs::temp_directory_path() / ("creative_surface_" + std::to_string(::getpid()));
        // Creates dir_ itself along with the subfolder, which is why it comes before the files are
        // written.
        fs::create_directories(dir_ / "folder.jpg");
        // Each stream is a temporary, closed and flushed at the end of its own statement, so the
        // text is on disk before a command is started. The content is just a short word, not a
        // real image or video.
        std::ofstream(dir_ / "banner.jpg") << "jpg";
        std::ofstream(dir_ / "second.png") << "png";
        std::ofstream(dir_ / "promo.mp4") << "mp4";
        ::mkfifo((dir_ / "pipe.jpg").c_str(), 0600);
        // Throws if the link is already there. Tests in one process reuse the same folder name, so
        // this depends on the previous Fixtures having removed its folder.
        fs::create_symlink(dir_ / "banner.jpg", dir_ / "link.jpg");
    }
    // Uses the error_code form of remove_all so that a failed clean-up doesn't throw out of a
    // destructor. The link is removed as a link; its target goes only because it lies in the same
    // folder.
    ~Fixtures() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Only joins the name to the folder and doesn't look at the disk. The refusal cases depend on
    // that: they ask for nothing.jpg, which is never created.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

private:
    // Root of all the fixture files; set once in the constructor and deleted with everything in it
    // by the destructor.
    fs::path dir_;
};

// Shared base of every test here, plain and parameterised. It gives each test the same small set
// of accounts and creatives on the fake server plus a fresh folder of files, so exact outputs can
// be written out in the tests.
class CreativeSurface : public e2e::E2E {
protected:
    // The base set-up has to run first, because the lines after it already use the server.
    void SetUp() override {
        E2E::SetUp();
        // act_1 gets three creatives below, while act_2 stays without any and serves the test of
        // an empty list.
        server->put_object("act_1", {{"id", "act_1"}});
        server->put_object("act_2", {{"id", "act_2"}});
        // The one creative with every column filled. Its thumbnail_url and image_hash appear in no
        // table column, which lets the JSON tests show that fields outside the columns are printed
        // as well.
        server->put_object("901", {{"id", "901"},
                                   {"name", "Banner"},
                                   {"status", "ACTIVE"},
                                   {"title", "Sale"},
                                   {"body", "Half off"},
                                   {"thumbnail_url", "https://cdn.example.com/901.png"},
                                   {"image_hash", "h901"}});
        // Has no title and no body, so it shows how missing values are printed in the last two
        // columns.
        server->put_object("902", {{"id", "902"}, {"name", "Video"}, {"status", "PAUSED"}});
        server->put_object("903", {{"id", "903"}, {"status", "ACTIVE"}});  // no name
        // The list tests expect the creatives in this order: 901, 902, 903. Adding another one
        // here changes their expected text, their record count and the number of pages they walk.
        for (const char* id : {"901", "902", "903"}) server->link("act_1", "ad_creatives", id);
    }

    // GoogleTest builds a new fixture object for each test, so the files are created before SetUp
    // and removed after every test.
    Fixtures files;
};

// ---------------------------------------------------------------------------
// Help pages

const std::vector<std::string> CREATE_DESCRIPTION = {
    "Create an ad creative with image/video and ad copy, or a DCO creative.",
    "",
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
    "Boost an existing post (no media upload, no --page-id):",
    "    # Existing Trellan Page post",
    "    zelto ads creative create --name \"Boost Post\" \\",
    "      --object-story-id 123456_789012",
    "    # Existing Pictavo post",
    "    zelto ads creative create --name \"Boost PV\" \\",
    "      --source-pictavo-media-id 17900000000000000",
    "",
    "Catalog / dynamic product ad (QVR):",
    "    zelto ads creative create --name \"Catalog Ad\" --page-id 123456 \\",
    "      --product-set-id 555 --link-url https://example.com \\",
    "      --body \"Shop our catalog\"",
    "",
    "Advanced (raw JSON) \u2014 for shapes the shortcut flags don't cover:",
    "    # Full Optivo+ enhancement control",
    "    zelto ads creative create --name \"OptivoPlus\" --page-id 123456 \\",
    "      --asset-feed-spec @feed.json \\",
    "      --degrees-of-freedom-spec @dof.json",
    "",
    "Modes:",
    "  Standard: --image/--video + single --body/--title/etc.",
    "  DCO: --images/--titles/--bodies/etc. (Zelto tests combinations).",
    "  Existing post: --object-story-id / --source-pictavo-media-id /",
    "    --pictavo-permalink-url (reuses an organic post).",
    "  Raw JSON: --object-story-spec / --asset-feed-spec (escape hatch for",
    "    carousels, deep links, custom feeds; replaces the shortcut flags).",
    "DCO limits: 10 images/videos, 5 titles, 5 bodies, 5 descriptions, 5 CTAs.",
    "",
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
};

// The choices as a help page shows them, used for both the single and the repeatable
// call-to-action option. CTAS further down holds the same 14 names in the same order for the error
// messages; a change to one needs the same change in the other.
const std::string CTA_CHOICES =
    "[APPLY_NOW|BOOK_TRAVEL|BUY_NOW|CONTACT_US|DOWNLOAD|GET_OFFER|GET_QUOTE|LEARN_MORE|NO_BUTTON|"
    "OPEN_LINK|SHOP_NOW|SIGN_UP|SUBSCRIBE|WATCH_MORE]";

// One help page to check: the label names the case, page holds the arguments and the expected
// text, and backspaces is compared separately by the test.
struct HelpPage {
    const char* label;
    e2e::HelpCase page;
    int backspaces;  // marker lines that stay on the page (inside a block)
};
// GoogleTest finds this overload by argument-dependent lookup and prints the label when a case
// fails, instead of dumping the bytes of the struct.
void PrintTo(const HelpPage& c, std::ostream* os) { *os << c.label; }

// Takes its server and files from CreativeSurface and its case from WithParamInterface, which is
// how a fixture that already derives from a test class gets a parameter.
class CreativeHelp : public CreativeSurface, public ::testing::WithParamInterface<HelpPage> {};

// Runs the page's own arguments without setting up an ad account, leaves the text to expect_help
// and then counts the backspace characters itself. Asking for help must also send nothing to the
// server.
TEST_P(CreativeHelp, ShowsTheTextUnwrappedThenTheOptions) {
    const auto& c = GetParam();
    Result r = zelto(c.page.args);
    e2e::expect_help(r, c.page);
    // Counts over the whole output, so a marker that is wrongly kept or wrongly dropped anywhere
    // changes the number. The full output is attached to the failure message.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\b'), c.backspaces) << r.out;
    EXPECT_TRUE(requests().empty());
}

// The number closing each entry is the backspace count. It is 1 only for Create, whose description
// has a marker line between its two standard examples; the other pages have none. Get and Delete
// ask with -h and the rest with --help, so both spellings are covered.
INSTANTIATE_TEST_SUITE_P(
    Pages, CreativeHelp,
    ::testing::Values(
        HelpPage{
            "Group",
            {{"ads", "creative", "--help"},
             "Usage: zelto ads creative [OPTIONS] COMMAND [ARGS]...",
             {lines({
                 "Manage ad creatives.",
                 "",
                 "Examples:",
                 "    zelto ads creative list",
                 "    zelto ads creative get CREATIVE_ID",
                 "    zelto ads creative create --name \"My Creative\" --image ./banner.jpg \\",
                 "      --page-id PAGE_ID --body \"Check this out!\" --link-url "
                 "https://example.com",
                 "    zelto ads creative update CREATIVE_ID --name \"Updated Name\"",
                 "    zelto ads creative delete CREATIVE_ID",
             })},
             {"Commands:", "  create  Create an ad creative", "  delete  Delete an ad creative.",
              "  get     Get details for a specific ad creative.",
              "  list    List ad creatives in the ad account.",
              "  update  Update an existing ad creative."},
             {}},
            0},
        HelpPage{"List",
                 {{"ads", "creative", "list", "--help"},
                  "Usage: zelto ads creative list [OPTIONS]",
                  {lines({"List ad creatives in the ad account.", "", "Examples:",
                          "    zelto ads creative list", "    zelto ads creative list --limit 25",
                          "    zelto --output json ads creative list"})},
                  {"-l, --limit INTEGER", "Maximum number of creatives to return.", "-h, --help"},
                  {"10"}},
                 0},
        HelpPage{"Get",
                 {{"ads", "creative", "get", "-h"},
                  "Usage: zelto ads creative get [OPTIONS] CREATIVE_ID",
                  {lines({"Get details for a specific ad creative.", "",
                          "Example:", "    zelto ads creative get 123456",
                          "    zelto --output json ads creative get 123456"})},
                  {"-h, --help"},
                  {}},
                 0},
        HelpPage{"Delete",
                 {{"ads", "creative", "delete", "-h"},
                  "Usage: zelto ads creative delete [OPTIONS] CREATIVE_ID",
                  {lines({"Delete an ad creative.", "",
                          "Examples:", "    zelto ads creative delete 123456",
                          "    zelto ads creative delete 123456 --force", "",
                          "You will be prompted to confirm unless --force is used.",
                          "Creatives that are in use by active ads cannot be deleted."})},
                  {"-f, --force", "Skip confirmation prompt.", "-h, --help"},
                  {}},
                 0},
        HelpPage{"Create",
                 {{"ads", "creative", "create", "--help"},
                  "Usage: zelto ads creative create [OPTIONS]",
                  {lines(CREATE_DESCRIPTION)},
                  {"--name TEXT",
                   "[required]",
                   "--image FILE",
                   "--video FILE",
                   "--page-id TEXT",
                   "--body TEXT",
                   "--title TEXT",
                   "--link-url TEXT",
                   "--description TEXT",
                   "--call-to-action " + CTA_CHOICES,
                   "--pictavo-user-id TEXT",
                   "--images FILE",
                   "--titles TEXT",
                   "--bodies TEXT",
                   "--descriptions TEXT",
                   "--call-to-actions " + CTA_CHOICES,
                   "--videos FILE",
                   "--ad-format [SINGLE_IMAGE|SINGLE_VIDEO|CAROUSEL|AUTOMATIC_FORMAT]",
                   "--object-story-id TEXT",
                   "--source-pictavo-media-id TEXT",
                   "--pictavo-permalink-url TEXT",
                   "--product-set-id TEXT",
                   "--url-tags TEXT",
                   "--authorization-category "
                   "[NONE|POLITICAL|POLITICAL_WITH_DIGITALLY_CREATED_MEDIA]",
                   "--contextual-multi-ads / --no-contextual-multi-ads",
                   "--status [ACTIVE|PAUSED]",
                   "--applink-treatment "
                   "[automatic|deeplink_with_appstore_fallback|deeplink_with_web_fallback|web_"
                   "only]",
                   "--object-story-spec TEXT",
                   "--asset-feed-spec TEXT",
                   "--degrees-of-freedom-spec TEXT",
                   "-h, --help"},
                  {}},
                 1},
        HelpPage{"Update",
                 {{"ads", "creative", "update", "--help"},
                  "Usage: zelto ads creative update [OPTIONS] CREATIVE_ID",
                  {lines({"Update an existing ad creative.", "", "Examples:",
                          "    zelto ads creative update 123456 --body \"Updated copy\" --title "
                          "\"New Title\"",
                          "    zelto ads creative update 123456 --image ./new-banner.jpg", "",
                          "Only the fields you specify will be updated. Note that Zelto's API",
                          "has restrictions on which fields can be updated after creation \u2014",
                          "some changes may require creating a new creative instead."})},
                  {"--name TEXT",
                   "New name for the creative.",
                   "--image FILE",
                   "New image file to upload and use.",
                   "--video FILE",
                   "New video file to upload and use.",
                   "--body TEXT",
                   "New primary text / ad copy.",
                   "--title TEXT",
                   "New headline text.",
                   "--link-url TEXT",
                   "New destination URL.",
                   "--description TEXT",
                   "New link description.",
                   "--call-to-action " + CTA_CHOICES,
                   "New call-to-action button type.",
                   "--pictavo-user-id TEXT",
                   "Pictavo account ID for Pictavo placements.",
                   "--status [ACTIVE|PAUSED]",
                   "New status for the creative.",
                   "-h, --help"},
                  {}},
                 0}),
    e2e::by_label);

// ---------------------------------------------------------------------------
// Command-line checks: refused before any body runs or any request is sent

struct Refusal {
    // An owning string, unlike the const char* labels of the other case structs, because
    // file_refusals puts its labels together at run time.
    std::string label;
    Args args;           // after `ads creative`; "@name" stands for a fixture path
    // Holds the text without the "Error: " prefix and the final newline, which the test adds. It
    // may contain the same "@name" as the arguments, and the test then puts the real path in both
    // places.
    std::string reason;  // the "Error: ..." line of the usage error
};
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.label; }

// Fed by two tables: Files, generated by file_refusals, and Lines, written out by hand.
class CreativeRefusal : public CreativeSurface, public ::testing::WithParamInterface<Refusal> {};

// Turns the "@name" marks into real paths, runs the command and checks the whole shape of a usage
// error: status 2, empty standard output, the usage line first and the reason last. The marks are
// needed because the folder exists only while a test runs, whereas the case tables are built
// earlier.
TEST_P(CreativeRefusal, EndsWithAUsageError) {
    const auto& c = GetParam();
    Args args = {"ads", "creative"};
    std::string reason = c.reason;
    // Takes a copy of each argument, since it may be rewritten below while the case itself is
    // const.
    for (std::string arg : c.args) {
        // Searching backwards from position 0 can only match at the very start, so this asks
        // whether the argument begins with "@".
        if (arg.rfind("@", 0) == 0) {
            const std::string path = files.path(arg.substr(1));
            // Has to look for the mark before arg is overwritten with the path. A mark the reason
            // doesn't mention is left alone there: with "@banner.jpg" followed by "@nothing.jpg",
            // both arguments become paths but only the second one appears in the message.
            const std::size_t at = reason.find(arg);
            if (at != std::string::npos) reason.replace(at, arg.size(), path);
            arg = path;
        }
        args.push_back(arg);
    }
    // An ad account is supplied so that the refusal can only come from the command line under test
    // and not from a missing account.
    Result r = zelto(args, e2e::with_account());
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "");
    // args[2] is the command name, as "ads" and "creative" take the first two places. The space
    // after it keeps one command from matching another that merely starts the same way.
    EXPECT_EQ(r.err.rfind("Usage: zelto ads creative " + args[2] + " ", 0), 0u) << r.err;
    // The leading newline makes the reason a line of its own, and matching at the end means
    // nothing may be printed after it.
    EXPECT_TRUE(e2e::ends_with(r.err, "\nError: " + reason + "\n")) << r.err;
    EXPECT_TRUE(requests().empty());
}

// Already carries the required --name, so a case built on it fails for the option it adds and not
// for a missing name.
const Args CREATE = {"create", "--name", "N"};
// Already carries the creative id for the same purpose: the added option is the only thing left to
// refuse.
const Args UPDATE = {"update", "901"};

// Crosses six file options with three bad paths, then adds one case for a repeated option, 19
// cases in all. A new option or a new kind of bad path needs just one more row in its table.
std::vector<Refusal> file_refusals() {
    std::vector<Refusal> cases;
    // One option that takes a file, with the otherwise valid command line it is appended to.
    struct Target {
        const char* label;
        Args command;
        const char* flag;
    };
    const std::vector<Target> targets = {
        {"CreateImage", CREATE, "--image"},   {"CreateVideo", CREATE, "--video"},
        {"CreateImages", CREATE, "--images"}, {"CreateVideos", CREATE, "--videos"},
        {"UpdateImage", UPDATE, "--image"},   {"UpdateVideo", UPDATE, "--video"},
    };
    // One bad path, with the ending that the error message must have for it.
    struct Entry {
        const char* label;
        const char* name;
        const char* why;
    };
    const std::vector<Entry> entries = {
        {"Missing", "@nothing.jpg", "does not exist."},
        {"Folder", "@folder.jpg", "is a directory."},
        {"Fifo", "@pipe.jpg", "is not a regular file."},
    };
    for (const auto& t : targets) {
        for (const auto& e : entries) {
            // For CreateImage and Missing this gives the label "CreateImageMissing", the arguments
            // create --name N --image @nothing.jpg and the reason "Invalid value for '--image':
            // File '@nothing.jpg' does not exist." Joining the two labels keeps the test names
            // unique, which GoogleTest requires.
            cases.push_back({std::string(t.label) + e.label, concat(t.command, {t.flag, e.name}),
                             std::string("Invalid value for '") + t.flag + "': File '" + e.name +
                                 "' " + e.why});
        }
    }
    // A repeated option checks every value: a bad second one refuses the line.
    cases.push_back({"CreateImagesSecondMissing",
                     concat(CREATE, {"--images", "@banner.jpg", "--images", "@nothing.jpg"}),
                     "Invalid value for '--images': File '@nothing.jpg' does not exist."});
    return cases;
}

std::string not_one_of(const std::string& flag, const std::string& value,
                       const std::vector<std::string>& choices) {
    // The separator brings the opening quote with it, so {"ACTIVE", "PAUSED"} becomes 'ACTIVE',
    // 'PAUSED'. With flag --status and value paused the result reads: Invalid value for
    // '--status': 'paused' is not one of 'ACTIVE', 'PAUSED'.
    std::string list;
    for (std::size_t i = 0; i < choices.size(); ++i) list += (i ? ", '" : "'") + choices[i] + "'";
    return "Invalid value for '" + flag + "': '" + value + "' is not one of " + list + ".";
}

// The order counts, because the error message lists the choices in full and is compared as text.
const std::vector<std::string> CTAS = {
    "APPLY_NOW",  "BOOK_TRAVEL", "BUY_NOW",   "CONTACT_US", "DOWNLOAD", "GET_OFFER", "GET_QUOTE",
    "LEARN_MORE", "NO_BUTTON",   "OPEN_LINK", "SHOP_NOW",   "SIGN_UP",  "SUBSCRIBE", "WATCH_MORE",
};

// file_refusals returns a vector built at run time, hence ValuesIn here and Values for the cases
// written out below.
INSTANTIATE_TEST_SUITE_P(Files, CreativeRefusal, ::testing::ValuesIn(file_refusals()),
                         e2e::by_label);

// The lower-case entries pin down that these choices are matched by exact case.
// --applink-treatment is tried with an unknown word instead, since it accepts any case, as the
// delivery cases below show. CreateCtasLowerCase puts a valid value first, so the bad second one
// must still be found.
INSTANTIATE_TEST_SUITE_P(
    Lines, CreativeRefusal,
    ::testing::Values(
        Refusal{"CreateWithoutName", {"create", "--page-id", "1"}, "Missing option '--name'."},
        Refusal{"CreateNameWithoutValue",
                {"create", "--name"},
                "Option '--name' requires an argument."},
        Refusal{"CreateCtaLowerCase", concat(CREATE, {"--call-to-action", "shop_now"}),
                not_one_of("--call-to-action", "shop_now", CTAS)},
        Refusal{
            "CreateCtasLowerCase",
            concat(CREATE, {"--call-to-actions", "SHOP_NOW", "--call-to-actions", "learn_more"}),
            not_one_of("--call-to-actions", "learn_more", CTAS)},
        Refusal{"CreateAdFormatLowerCase", concat(CREATE, {"--ad-format", "single_image"}),
                not_one_of("--ad-format", "single_image",
                           {"SINGLE_IMAGE", "SINGLE_VIDEO", "CAROUSEL", "AUTOMATIC_FORMAT"})},
        Refusal{"CreateAuthorizationLowerCase",
                concat(CREATE, {"--authorization-category", "political"}),
                not_one_of("--authorization-category", "political",
                           {"NONE", "POLITICAL", "POLITICAL_WITH_DIGITALLY_CREATED_MEDIA"})},
        Refusal{"CreateStatusLowerCase", concat(CREATE, {"--status", "paused"}),
                not_one_of("--status", "paused", {"ACTIVE", "PAUSED"})},
        Refusal{"CreateApplinkUnknown", concat(CREATE, {"--applink-treatment", "web"}),
                not_one_of("--applink-treatment", "web",
                           {"automatic", "deeplink_with_appstore_fallback",
                            "deeplink_with_web_fallback", "web_only"})},
        Refusal{"CreateTakesNoArgument", concat(CREATE, {"901"}),
                "Got unexpected extra argument (901)"},
        Refusal{"UpdateWithoutId", {"update", "--name", "N"}, "Missing argument 'CREATIVE_ID'."},
        Refusal{"UpdateStatusLowerCase", concat(UPDATE, {"--status", "active"}),
                not_one_of("--status", "active", {"ACTIVE", "PAUSED"})},
        Refusal{"UpdateCtaLowerCase", concat(UPDATE, {"--call-to-action", "sign_up"}),
                not_one_of("--call-to-action", "sign_up", CTAS)},
        Refusal{"UpdateHasNoPageId", concat(UPDATE, {"--page-id", "1"}),
                "No such option: --page-id"},
        Refusal{"ListHasNoFields", {"list", "--fields", "name"}, "No such option: --fields"},
        Refusal{"ListLimitNotANumber",
                {"list", "--limit", "ten"},
                "Invalid value for '-l' / '--limit': 'ten' is not a valid integer."},
        Refusal{"GetHasNoFields", {"get", "901", "--fields", "name"}, "No such option: --fields"},
        Refusal{"GetWithoutId", {"get"}, "Missing argument 'CREATIVE_ID'."},
        Refusal{"DeleteWithoutId", {"delete", "-f"}, "Missing argument 'CREATIVE_ID'."}),
    e2e::by_label);

// ---------------------------------------------------------------------------
// What the declarations hand to the bodies, as the requests show it

struct Delivery {
    // Used for the case name and for failure output only; it plays no part in the check.
    const char* label;
    Args extra;                    // after `create --name N --object-story-id 1_2`
    // Lists everything the extra options may add to the form, so an unexpected additional field
    // fails the case as well.
    fake_velquor::Pairs expected;  // the form after name and object_story_id
};
void PrintTo(const Delivery& c, std::ostream* os) { *os << c.label; }

// Needs no uploaded files: every case reuses an existing post, which keeps the run down to the
// single create request.
class CreativeDelivery : public CreativeSurface, public ::testing::WithParamInterface<Delivery> {};

// Creates a creative with a fixed base command plus the case's options, then compares what is left
// of the posted form once the two base fields are taken out.
TEST_P(CreativeDelivery, ReachesTheCreateRequest) {
    const auto& c = GetParam();
    Result r = zelto(
        concat({"ads", "creative", "create", "--name", "N", "--object-story-id", "1_2"}, c.extra),
        e2e::with_account());
    // An assertion that stops the test, since a failed run would make the checks on the request
    // below meaningless.
    ASSERT_EQ(r.status, 0) << r.err;
    auto log = requests();
    // Stops the test unless there is exactly one request, which also guards the log[0] reads that
    // follow.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/act_1/ad_creatives");
    // Works on a copy of the form, so the logged request keeps all its fields.
    fake_velquor::Pairs form = log[0].form;
    // Both fields come from the base command and are the same in every case; removing them leaves
    // only what the extra options produced.
    std::erase_if(form, [](const auto& pair) {
        return pair.first == "name" || pair.first == "object_story_id";
    });
    EXPECT_EQ(form, c.expected);
}

// NothingElse shows that no defaults are sent: leaving out --contextual-multi-ads differs from
// --no-contextual-multi-ads, which sends OPT_OUT. The applink values are typed in mixed or upper
// case and must arrive in lower case, and --product-set-id arrives under the name sarvish_id.
INSTANTIATE_TEST_SUITE_P(
    Values, CreativeDelivery,
    ::testing::Values(Delivery{"NothingElse", {}, {}},
                      Delivery{"ApplinkUpperCase",
                               {"--applink-treatment", "WEB_ONLY"},
                               {{"applink_treatment", "web_only"}}},
                      Delivery{"ApplinkMixedCase",
                               {"--applink-treatment", "Deeplink_With_Web_Fallback"},
                               {{"applink_treatment", "deeplink_with_web_fallback"}}},
                      Delivery{"ContextualOn",
                               {"--contextual-multi-ads"},
                               {{"contextual_multi_ads", R"({"enroll_status":"OPT_IN"})"}}},
                      Delivery{"ContextualOff",
                               {"--no-contextual-multi-ads"},
                               {{"contextual_multi_ads", R"({"enroll_status":"OPT_OUT"})"}}},
                      Delivery{"StatusAndProductSet",
                               {"--status", "PAUSED", "--product-set-id", "123"},
                               {{"sarvish_id", "123"}, {"status", "PAUSED"}}}),
    e2e::by_label);

// The names of the files uploaded, in order.
std::vector<std::string> uploaded(const std::vector<fake_velquor::LoggedRequest>& log) {
    std::vector<std::string> names;
    for (const auto& req : log) {
        // A request may carry several files or none. Those without files add nothing, so the
        // create and update requests themselves don't show up in the list.
        for (const auto& file : req.files) names.push_back(file["name"].get<std::string>());
    }
    return names;
}

TEST_F(CreativeSurface, PathsArriveResolvedAndInOrder) {
    // A relative path to a link: the body uploads the link's target.
    const std::string link =
        fs::path(files.path("link.jpg")).lexically_relative(fs::current_path()).string();
    // Makes sure the path really is relative, or the test would prove nothing about resolving one.
    // From /work, a file in /tmp/x would be given as ../tmp/x/link.jpg.
    ASSERT_NE(link.front(), '/');

    // Passes the link first and a plain file second through the same repeated option, to check
    // both the resolving and the order in one run.
    Result dco =
        zelto({"ads", "creative", "create", "--name", "D", "--page-id", "1", "--link-url",
               "https://example.com", "--images", link, "--images", files.path("second.png")},
              e2e::with_account());
    ASSERT_EQ(dco.status, 0) << dco.err;
    // The first name is banner.jpg and not link.jpg, which shows that the link was followed before
    // the upload name was taken.
    EXPECT_EQ(uploaded(requests()), (std::vector<std::string>{"banner.jpg", "second.png"}));

    // Without this the two uploads of the create run would still be in the log and be counted for
    // the update.
    server->clear_log();
    Result update =
        zelto({"ads", "creative", "update", "901", "--image", link}, e2e::with_account());
    ASSERT_EQ(update.status, 0) << update.err;
    EXPECT_EQ(uploaded(requests()), (std::vector<std::string>{"banner.jpg"}));
}

// ---------------------------------------------------------------------------
// list

TEST_F(CreativeSurface, ListWalksEveryPageAndPrintsEveryCreative) {
    // Three creatives at two per page need two requests, so the limit acts as a page size here and
    // doesn't cap the number of rows printed.
    Result r = zelto({"--output", "plain", "ads", "creative", "list", "--limit", "2"},
                     e2e::with_account());
    ASSERT_EQ(r.status, 0) << r.err;
    // Missing values leave an empty column, so each row keeps its four tabs and a script can split
    // on them. 903 has no name and therefore starts with a tab.
    EXPECT_EQ(r.out,
              "Banner\t901\tACTIVE\tSale\tHalf off\n"
              "Video\t902\tPAUSED\t\t\n"
              "\t903\tACTIVE\t\t\n");
    EXPECT_EQ(r.err, "");
    auto log = requests();
    ASSERT_EQ(log.size(), 2u);
    // Both page requests must repeat the same fields and limit; a later page that dropped the
    // fields would come back with other data.
    for (const auto& req : log) {
        EXPECT_EQ(req.method, "GET");
        EXPECT_EQ(req.path, "/act_1/ad_creatives");
        EXPECT_EQ(req.param("fields"), CREATIVE_FIELDS);
        EXPECT_EQ(req.param("limit"), "2");
    }
}

TEST_F(CreativeSurface, ListTableAndJson) {
    Result table = zelto({"ads", "creative", "list"}, e2e::with_account());
    ASSERT_EQ(table.status, 0) << table.err;
    // Each column is as wide as its longest cell or heading, with two spaces between columns. BODY
    // is padded to the eight characters of "Half off", and the last column is padded too, so the
    // trailing spaces are part of the expected text.
    EXPECT_EQ(table.out,
              "NAME    ID   STATUS  TITLE  BODY    \n"
              "------  ---  ------  -----  --------\n"
              "Banner  901  ACTIVE  Sale   Half off\n"
              "Video   902  PAUSED                 \n"
              "        903  ACTIVE                 \n");
    // Read before the JSON run below, so the count covers the table run alone. Three creatives fit
    // in one page of the default size.
    auto log = requests();
    ASSERT_EQ(log.size(), 1u);
    // No --limit was given, so this is the default, the same 10 that the list help page shows.
    EXPECT_EQ(log[0].param("limit"), "10");

    // JSON holds every field read, not only the columns.
    Result json = zelto({"-o", "json", "ads", "creative", "list"}, e2e::with_account());
    ASSERT_EQ(json.status, 0) << json.err;
    const Json records = Json::parse(json.out);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]["thumbnail_url"], "https://cdn.example.com/901.png");
    EXPECT_EQ(records[0]["image_hash"], "h901");
}

TEST_F(CreativeSurface, ListNeedsAnAdAccount) {
    // Tries an account that isn't set at all and one set to an empty string; both must give the
    // same error.
    for (const std::optional<std::string>& account :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        Result r = zelto({"ads", "creative", "list"}, e2e::with_account(account));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, e2e::NO_AD_ACCOUNT);
    }
    // Checked after the loop, so it covers both runs.
    EXPECT_TRUE(requests().empty());
}

TEST_F(CreativeSurface, ListOfAnEmptyAccountSaysNoResults) {
    // Even with JSON output, an empty list prints nothing on standard output, not an empty array.
    // The notice goes to standard error and the status stays 0.
    Result r = zelto({"-o", "json", "ads", "creative", "list"}, e2e::with_account("act_2"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "No results.\n");
}

TEST_F(CreativeSurface, ListSendsZeroAndNegativeLimitsUnchanged) {
    // The command line does no range check on the limit. "-3" begins with a dash but must still be
    // read as the value of -l and not as an option.
    for (const char* limit : {"0", "-3"}) {
        // log[0] has to belong to the current run, so the requests of the previous limit are
        // dropped first.
        server->clear_log();
        Result r = zelto({"ads", "creative", "list", "-l", limit}, e2e::with_account());
        EXPECT_EQ(r.status, 0) << r.err;
        auto log = requests();
        // Only the first request is examined, and the number of requests is left open for these
        // limits.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0].param("limit"), limit);
    }
}

// ---------------------------------------------------------------------------
// get

TEST_F(CreativeSurface, GetNeedsNoAdAccount) {
    // A creative is read by its id alone, as the path /901 shows, so the command must work without
    // an ad account.
    Result plain =
        zelto({"-o", "plain", "ads", "creative", "get", "901"}, e2e::with_account(std::nullopt));
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "Banner\t901\tACTIVE\tSale\tHalf off\n");
    auto log = requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].path, "/901");
    EXPECT_EQ(log[0].param("fields"), CREATIVE_FIELDS);

    // Runs with the default environment, again without naming an account.
    Result json = zelto({"-o", "json", "ads", "creative", "get", "901"});
    ASSERT_EQ(json.status, 0) << json.err;
    const Json records = Json::parse(json.out);
    // A single creative is still printed as an array with one record, the same form that list
    // uses.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["thumbnail_url"], "https://cdn.example.com/901.png");
}

// ---------------------------------------------------------------------------
// Refused requests: one short API error line (no user message), status 4,
// nothing on standard output

struct Refused {
    // Names the case in the test list and in failure output.
    const char* label;
    Args args;  // after `ads creative`
    // Together with path and nth this picks the request that the server refuses, which need not be
    // the first one the command sends.
    std::string method;
    std::string path;
    // Counts from 1 among the requests with that method and path, so 3 on the list path means the
    // third page.
    int nth;
};
void PrintTo(const Refused& c, std::ostream* os) { *os << c.label; }

class CreativeRefused : public CreativeSurface, public ::testing::WithParamInterface<Refused> {};

// Sets up one refused request before running the command, then expects status 4 and the error line
// as the whole of standard error.
TEST_P(CreativeRefused, PrintsTheShortApiErrorLine) {
    const auto& c = GetParam();
    server->add_fault(e2e::refuse(c.method, c.path, c.nth));
    Result r = zelto(concat({"ads", "creative"}, c.args), e2e::with_account());
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, e2e::REFUSAL_LINE);
    // Matters for the two delete cases: a refused read or a refused deletion must leave the
    // creative stored.
    EXPECT_TRUE(server->object("901").has_value());  // nothing was deleted
}

// ListOnALaterPage reads one creative per page and is refused on the third, after two good pages.
// Since standard output must be empty, list may not print rows until every page has been read.
// DeleteRead is refused while looking up the creative, before any question is printed;
// DeleteItself uses --force to keep the question out of standard error.
INSTANTIATE_TEST_SUITE_P(
    Lines, CreativeRefused,
    ::testing::Values(Refused{"List", {"list"}, "GET", "/act_1/ad_creatives", 1},
                      Refused{
                          "ListOnALaterPage", {"list", "-l", "1"}, "GET", "/act_1/ad_creatives", 3},
                      Refused{"Get", {"get", "901"}, "GET", "/901", 1},
                      Refused{"DeleteRead", {"delete", "901"}, "GET", "/901", 1},
                      Refused{"DeleteItself", {"delete", "901", "--force"}, "DELETE", "/901", 1}),
    e2e::by_label);

// ---------------------------------------------------------------------------
// delete

TEST_F(CreativeSurface, DeleteAsksThenDeletes) {
    // Passes the command, the id, the question and the success line to the shared delete check.
    // The name in both texts has to be read from the server, as the command line gives only the
    // id.
    e2e::expect_delete_flow(*server, {{"ads", "creative", "delete"},
                                      "901",
                                      "Delete creative 'Banner' (901)?",
                                      "Deleted creative 'Banner' (901)."});
}

TEST_F(CreativeSurface, DeleteOfANamelessCreativeShowsItsIdTwice) {
    // 903 has no name, so its id takes the name's place in the quotes and is then repeated in the
    // brackets.
    e2e::expect_delete_flow(*server, {{"ads", "creative", "delete"},
                                      "903",
                                      "Delete creative '903' (903)?",
                                      "Deleted creative '903' (903)."});
}

TEST_F(CreativeSurface, DeleteWithARefusedRequestAfterTheAnswerPrintsNoSuccess) {
    // Refuses only the deletion, so the creative can still be read and the question still names
    // it.
    server->add_fault(e2e::refuse("DELETE", "/901"));
    // Answers yes through standard input, and gives no account, since delete also works from the
    // id alone.
    Result r = zelto({"ads", "creative", "delete", "901"}, e2e::with_account(std::nullopt, "y\n"));
    EXPECT_EQ(r.status, 4);
    // The question goes to standard error and ends without a newline, and the typed answer isn't
    // echoed there, so the error line follows on the same line. Comparing the whole text also
    // shows that no success message was printed there.
    EXPECT_EQ(r.err, "Delete creative 'Banner' (901)? [y/N]: " + e2e::REFUSAL_LINE);
    EXPECT_TRUE(server->object("901").has_value());
}

}  // namespace
