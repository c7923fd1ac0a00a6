// `zelto ads creative create` through the real binary against the fake
// server: the choice of path, each path's checks and request, and the image
// and video uploads (recorded by the server by part, name, size and digest).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/helpers.h"

namespace {

namespace fs = std::filesystem;
using e2e::Args;
using e2e::concat;
using e2e::Env;
using e2e::Result;
using e2e::sha256;
using fake_velquor::Json;
using fake_velquor::LoggedRequest;

// The three paths belong to the account `act_1` that `SetUp` stores. They serve both to filter the
// log and to aim faults at one kind of request.
const std::string CREATES = "/act_1/ad_creatives";
const std::string IMAGES = "/act_1/ad_images";
const std::string VIDEOS = "/act_1/ad_videos";

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text. One caller turns "/gone.json" into
    // "/.//gone.json/", which contains the searched text again, so searching from the same place
    // would never end. `from` must not be empty, since an empty text matches at every position.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// "@" and `path`: a JSON option naming a file.
std::string at_file(const std::string& path) {
    std::string value = "@";
    value.append(path);
    return value;
}

// The form of a request as one JSON object, in the order sent; values that
// hold a JSON map or list are parsed.
Json form_json(const LoggedRequest& request) {
    Json out = Json::object();
    for (const auto& [key, value] : request.form) {
        // Just values that start like a map or a list are parsed, so an id such as "123" stays
        // text and is not taken for a number. The `false` turns parse exceptions off: broken JSON
        // comes back as a discarded value, and the next line then keeps the original text.
        Json parsed = !value.empty() && (value[0] == '{' || value[0] == '[')
                          ? Json::parse(value, nullptr, false)
                          : Json(value);
        out[key] = parsed.is_discarded() ? Json(value) : parsed;
    }
    return out;
}

// Media files of the tests: small files with distinct contents.
class Media {
public:
    Media() {
        // The process id keeps test programs that run at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("creative_create_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    // The overload with an error code does not throw. An exception leaving a destructor would end
    // the whole test program over a leftover folder.
    ~Media() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A file named `name` holding its own name (or `content`).
    std::string file(const std::string& name, std::optional<std::string> content = std::nullopt) {
        const fs::path path = dir_ / name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and the program under test finds it complete. An existing file of the same
        // name is overwritten.
        std::ofstream(path, std::ios::binary) << content.value_or("bytes of " + name);
        return path.string();
    }
    // This must produce the same text as the default in `file`, because the digests expected by
    // the tests are calculated from it and not from the file on disk.
    static std::string content(const std::string& name) { return "bytes of " + name; }
    // Holds for files written without content of their own. Different names give different bytes,
    // so a digest tells which file was uploaded.
    static std::string digest(const std::string& name) { return sha256(content(name)); }
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
};

// A typical test builds options, runs them through `create` and then looks at the log: `to` picks
// out the requests of one kind, and `sent` turns the one create request into JSON. Both look at
// the whole log, so a test with several runs has to clear it in between.
class CreativeCreate : public e2e::E2E {
protected:
    // One account is enough, since creatives, images and videos are all posted to its edges.
    void SetUp() override {
        E2E::SetUp();
        server->put_object("act_1", {{"id", "act_1"}, {"name", "Account"}});
    }

    // The name is fixed to "N", which is why the success lines below say 'N'. Tests that need
    // another name or an option before `ads` call `zelto` directly.
    Result create(const Args& extra, const Env& env = e2e::with_account()) {
        return zelto(concat({"ads", "creative", "create", "--name", "N"}, extra), env);
    }

    std::vector<LoggedRequest> to(const std::string& path) const {
        std::vector<LoggedRequest> out;
        // Only POSTs count, so a GET on the same path would not be mistaken for an upload or a
        // create. The order of the log is kept.
        for (const auto& r : requests())
            if (r.method == "POST" && r.path == path) out.push_back(r);
        return out;
    }

    // The one create request's form as JSON.
    Json sent() const {
        auto creates = to(CREATES);
        // ASSERT_EQ works just in functions that return nothing, so this one records the failure
        // and carries on. The next line then returns a null value when there is no request,
        // because `front` on an empty vector is undefined.
        EXPECT_EQ(creates.size(), 1u);
        return creates.empty() ? Json() : form_json(creates.front());
    }

    // The ids of the videos uploaded, in order.
    std::vector<std::string> video_ids() const { return server->edge("act_1", "ad_videos"); }

    // It belongs to the fixture, so the folder is removed when the test ends, even after a failed
    // ASSERT.
    Media media;
};

// ---------------------------------------------------------------------------
// Before any path: the ad account, the degrees-of-freedom spec, the choice

TEST_F(CreativeCreate, WithoutAnAdAccountNothingIsReadOrSent) {
    const std::string image = media.file("banner.jpg");
    // These option sets hold mistakes that have messages of their own, such as two media at once,
    // a missing file or a mixed choice of paths. All must still give the message about the ad
    // account, which shows that this check comes first.
    const std::vector<Args> option_sets = {
        {},
        {"--image", image, "--video", image},
        {"--degrees-of-freedom-spec", "@/nowhere/dof.json"},
        {"--object-story-id", "1_2", "--titles", "T"},
        {"--object-story-spec", "{}", "--object-story-id", "1_2"},
        {"--images", image, "--page-id", "9", "--link-url", "https://example.com"},
    };
    for (const Args& options : option_sets) {
        SCOPED_TRACE(::testing::PrintToString(options));
        Result r = create(options, e2e::with_account(std::nullopt));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, e2e::NO_AD_ACCOUNT);
        EXPECT_EQ(r.out, "");
    }
    // One check after the loop is enough: the log is never cleared here, so a request from any of
    // the runs would still be in it.
    EXPECT_TRUE(requests().empty());
}

struct Refusal {
    const char* label;
    Args options;
    // An empty text marks the case whose message ends in the JSON parser's own words; there the
    // test compares just the beginning.
    std::string error;  // whole standard error
};

// Which path runs shows in which message refuses the options: raw specs win
// over an existing post, an existing post over the dynamic creative, and the
// standard creative takes whatever is left. The degrees-of-freedom spec is
// read before any of them.
TEST_F(CreativeCreate, PathPrecedenceAndTheChecksBeforeAnyRequest) {
    // The file exists, so a refusal in a case that uses it must come from the combination of
    // options and not from a missing file.
    const std::string image = media.file("banner.jpg");
    const std::string raw_with_post =
        "Error: Raw spec flags (--object-story-spec / --asset-feed-spec) cannot be combined with "
        "existing-post flags.\n";
    const std::string raw_with_dco =
        "Error: --asset-feed-spec replaces the --images/--titles/--bodies/... shortcuts; don't "
        "combine them.\n";
    const std::string raw_with_shortcuts =
        "Error: --object-story-spec is the complete story spec; omit the "
        "--page-id/--image/--video/--body/--title/--link-url/--description/--call-to-action "
        "shortcuts (set them inside the JSON instead).\n";
    const std::string post_with_dco =
        "Error: Existing-post flags (--object-story-id, --source-pictavo-media-id, "
        "--pictavo-permalink-url) cannot be combined with DCO flags.\n";
    const std::string dco_page = "Error: --page-id is required for DCO creatives.\n";
    const std::string standard_page = "Error: --page-id is required for image/video creatives.\n";
    const std::string dof = "--degrees-of-freedom-spec";
    // This file is never created. Cases that name it beside another mistake show whether the file
    // or the combination is looked at first.
    const std::string missing = (media.dir() / "gone.json").string();

    // Most cases give options that would fit two paths, and the message tells which one took them.
    // The first offers a raw spec, a post and images, and the raw path answers. An empty post id
    // or raw spec does not select its path, yet an empty title does select the dynamic creative,
    // because there the number of values counts and not their text.
    const std::vector<Refusal> cases = {
        {"raw spec and a post",
         {"--asset-feed-spec", "{}", "--object-story-id", "1_2", "--images", image},
         raw_with_post},
        {"raw spec file is not read before the conflict",
         {"--object-story-spec", at_file(missing), "--source-pictavo-media-id", "77"},
         raw_with_post},
        {"asset feed and dynamic lists",
         {"--asset-feed-spec", "{}", "--titles", "T"},
         raw_with_dco},
        {"story spec and dynamic lists",
         {"--object-story-spec", "{}", "--images", image},
         raw_with_dco},
        {"story spec and a shortcut",
         {"--object-story-spec", "{}", "--call-to-action", "SHOP_NOW"},
         raw_with_shortcuts},
        {"story spec and a page id",
         {"--object-story-spec", "{}", "--page-id", "9"},
         raw_with_shortcuts},
        {"story spec and an image",
         {"--object-story-spec", "{}", "--image", image},
         raw_with_shortcuts},
        {"a post and dynamic lists", {"--object-story-id", "1_2", "--titles", "T"}, post_with_dco},
        {"an empty post id selects no post", {"--object-story-id", "", "--titles", "T"}, dco_page},
        {"one empty title selects the dynamic creative", {"--titles", ""}, dco_page},
        {"an ad format alone selects the standard creative",
         {"--ad-format", "CAROUSEL", "--image", image},
         standard_page},
        {"a Pictavo id alone selects the standard creative",
         {"--pictavo-user-id", "7"},
         standard_page},
        {"an empty raw spec selects no raw path",
         {"--object-story-spec", "", "--body", "B"},
         standard_page},
        {"the dof spec is read first",
         {dof, at_file(missing), "--object-story-id", "1_2", "--images", image},
         "Error: " + dof + ": file not found: " + missing + "\n"},
        {"a missing dof file is named in its normal form",
         {dof, at_file(replaced(missing, "/gone.json", "/.//gone.json/"))},
         "Error: " + dof + ": file not found: " + missing + "\n"},
        {"a relative missing dof file",
         {dof, "@./a//b/./c.json"},
         "Error: " + dof + ": file not found: a/b/c.json\n"},
        {"@ alone names the working folder",
         {dof, "@"},
         "Error: " + dof + ": cannot read file: .\n"},
        {"a dof spec that is a list",
         {dof, "[1]"},
         "Error: " + dof + ": expected a JSON object (e.g. '{...}').\n"},
        {"a dof spec that is text",
         {dof, "\"x\""},
         "Error: " + dof + ": expected a JSON object (e.g. '{...}').\n"},
        {"a blank before @ is inline JSON", {dof, " @x"}, ""},
        {"a raw story spec that is a list",
         {"--object-story-spec", "[]"},
         "Error: --object-story-spec: expected a JSON object (e.g. '{...}').\n"},
        {"an unreadable asset feed file",
         {"--asset-feed-spec", at_file(media.dir().string())},
         "Error: --asset-feed-spec: cannot read file: " + media.dir().string() + "\n"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        Result r = create(c.options);
        EXPECT_EQ(r.status, 2);
        // `rfind` with start 0 can match at the beginning alone, so this tests for a prefix. The
        // case behind it is " @x": the blank keeps the `@` from being first, so the text is parsed
        // as JSON and fails there instead of being opened as a file.
        if (c.error.empty())
            EXPECT_EQ(r.err.rfind("Error: " + dof + ": invalid JSON (", 0), 0u) << r.err;
        else
            EXPECT_EQ(r.err, c.error);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(requests().empty());
    }
}

TEST_F(CreativeCreate, CommonParametersStandAfterTheStoryInTheirOrder) {
    // The options are given in a different order from the expected form, so the order of the
    // command line must not decide what is sent.
    Result r =
        create({"--page-id", "9", "--body", "B", "--contextual-multi-ads", "--applink-treatment",
                "WEB_ONLY", "--status", "PAUSED", "--degrees-of-freedom-spec",
                R"({"creative_features_spec": {"text_improvements": {"enroll_status": "OPT_IN"}}})",
                "--product-set-id", "123", "--authorization-category", "POLITICAL", "--url-tags",
                "utm_source=z"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Several options change on their way: the product set id goes out as `sarvish_id`, "WEB_ONLY"
    // becomes lower case, and the bare `--contextual-multi-ads` becomes a map with an enroll
    // status.
    EXPECT_EQ(sent(), Json::parse(R"({
        "name": "N",
        "object_story_spec": {"page_id": "9", "photo_data": {"caption": "B"}},
        "url_tags": "utm_source=z",
        "authorization_category": "POLITICAL",
        "sarvish_id": "123",
        "degrees_of_freedom_spec": {"creative_features_spec": {"text_improvements": {"enroll_status": "OPT_IN"}}},
        "status": "PAUSED",
        "applink_treatment": "web_only",
        "contextual_multi_ads": {"enroll_status": "OPT_IN"}})"));

    server->clear_log();
    // Being switched off is different from not being given: `--no-contextual-multi-ads` sends
    // OPT_OUT explicitly. In the same way `{}` is a real spec and is sent as an empty map, while
    // the empty `--url-tags` is left out.
    r = create({"--page-id", "9", "--body", "B", "--no-contextual-multi-ads",
                "--degrees-of-freedom-spec", "{}", "--url-tags", ""});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sent(), Json::parse(R"({
        "name": "N",
        "object_story_spec": {"page_id": "9", "photo_data": {"caption": "B"}},
        "degrees_of_freedom_spec": {},
        "contextual_multi_ads": {"enroll_status": "OPT_OUT"}})"));

    server->clear_log();
    // An empty text counts as no spec and the parameter is dropped, unlike `{}` in the run before.
    r = create({"--page-id", "9", "--body", "B", "--degrees-of-freedom-spec", ""});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(sent().contains("degrees_of_freedom_spec"));
}

// ---------------------------------------------------------------------------
// The shared submission

TEST_F(CreativeCreate, SuccessLineAndTheReturnedRecord) {
    // The answer is given by the test, so the new id is known beforehand and the whole output can
    // be compared as text, including the indentation of the JSON.
    server->add_fault(
        e2e::answer("POST", CREATES, 1, 1, 200, R"({"id": "123", "name": "Spring Sale"})"));
    Result r = zelto({"--output", "json", "ads", "creative", "create", "--name", "Spring Sale",
                      "--object-story-id", "1_2"},
                     e2e::with_account());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Created creative 'Spring Sale' (ID: 123)\n");
    EXPECT_EQ(r.out, "[\n  {\n    \"id\": \"123\",\n    \"name\": \"Spring Sale\"\n  }\n]\n");

    // An answer without an id: "None", and the record is still shown.
    server->add_fault(e2e::answer("POST", CREATES, 1, 1, 200, R"({"name": "Spring Sale"})"));
    r = create({"--object-story-id", "1_2"});
    EXPECT_EQ(r.status, 0);
    // The name in this line comes from the command line, while the table below shows the name in
    // the answer. The two differ here, so mixing them up would be noticed. The record has one
    // field, and the table therefore has one column.
    EXPECT_EQ(r.err, "Created creative 'N' (ID: None)\n");
    EXPECT_EQ(r.out, "NAME       \n-----------\nSpring Sale\n");
}

TEST_F(CreativeCreate, RefusedCreateShowsTheUserMessageWhenThereIsOne) {
    server->add_fault(e2e::refuse("POST", CREATES));
    Result r = create({"--page-id", "9", "--body", "B"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, e2e::REFUSAL_LINE_WITH_USER_MESSAGE);
    EXPECT_EQ(r.out, "");

    // The second refusal carries an empty user message, which must not add a blank line after the
    // error.
    server->add_fault(e2e::refuse(
        "POST", CREATES, 1, R"({"error": {"message": "Bad", "code": 7, "error_user_msg": ""}})"));
    r = create({"--object-story-id", "1_2"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "Error: API error (7): Bad\n");
    EXPECT_EQ(r.out, "");
}

// ---------------------------------------------------------------------------
// Existing post

struct Sent {
    const char* label;
    Args options;
    // In the tests of the standard and the dynamic creative this holds just the part that varies,
    // the story or the asset feed. Marks such as `<hash>` or `<v>` in it are replaced after the
    // run, when the ids are known.
    std::string params;  // the create request's form, as JSON
};

TEST_F(CreativeCreate, ExistingPostSendsTheReferencesAfterTheCommonParameters) {
    const std::string image = media.file("banner.jpg");
    // The post's references follow the common parameters in a fixed order, whatever order the
    // options had. Story options such as an image or a body are accepted beside a post but neither
    // sent nor refused, as the last case shows.
    const std::vector<Sent> cases = {
        {"post id alone",
         {"--object-story-id", "123456_789012"},
         R"({"name": "N", "object_story_id": "123456_789012"})"},
        {"common parameters first",
         {"--object-story-id", "1_2", "--status", "PAUSED", "--url-tags", "a=b"},
         R"({"name": "N", "url_tags": "a=b", "status": "PAUSED", "object_story_id": "1_2"})"},
        {"all references",
         {"--pictavo-user-id", "44", "--pictavo-permalink-url", "https://p.example/x",
          "--source-pictavo-media-id", "33", "--object-story-id", "1_2"},
         R"({"name": "N", "object_story_id": "1_2", "source_pictavo_media_id": "33",
             "pictavo_permalink_url": "https://p.example/x", "pictavo_user_id": "44"})"},
        {"an empty reference is not sent",
         {"--object-story-id", "", "--source-pictavo-media-id", "33"},
         R"({"name": "N", "source_pictavo_media_id": "33"})"},
        {"shortcuts do not reach the path",
         {"--object-story-id", "1_2", "--page-id", "9", "--image", image, "--body", "B",
          "--link-url", "https://e.example", "--call-to-action", "SHOP_NOW"},
         R"({"name": "N", "object_story_id": "1_2"})"},
    };
    for (const Sent& c : cases) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        Result r = create(c.options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(sent(), Json::parse(c.params));
        // One request means that the image in the last case was not uploaded either.
        EXPECT_EQ(requests().size(), 1u);  // no upload
        // The newest entry on the account's edge is the creative just made, so the printed id is
        // checked against the server's own.
        EXPECT_EQ(r.err, "Created creative 'N' (ID: " +
                             server->edge("act_1", "ad_creatives").back() + ")\n");
    }
}

// ---------------------------------------------------------------------------
// Raw specs

TEST_F(CreativeCreate, RawSpecsAreSentAsWritten) {
    const std::string image = media.file("banner.jpg");
    // The page id is a number above 2^53, where a double can no longer hold every integer, so
    // reading it through a double could change its last digits.
    const std::string story_file =
        media.file("story.json",
                   R"({"page_id": 12345678901234567, "link_data": {"link": "https://e.example"}})");
    const std::string feed = R"({"ad_formats": ["CAROUSEL"], "bodies": [{"text": "B"}]})";
    // Beside an asset feed a page id or a Pictavo id becomes a small story spec of its own. With a
    // story spec given, that spec stays as written: the Pictavo id is not merged into it, and a
    // page id is tolerated only when empty. Other shortcuts beside an asset feed have no effect.
    const std::vector<Sent> cases = {
        {"asset feed with a page id",
         {"--asset-feed-spec", feed, "--page-id", "123456", "--status", "ACTIVE"},
         R"({"name": "N", "status": "ACTIVE", "object_story_spec": {"page_id": "123456"}, "asset_feed_spec": )" +
             feed + "}"},
        {"asset feed with a Pictavo id",
         {"--asset-feed-spec", feed, "--pictavo-user-id", "7788"},
         R"({"name": "N", "object_story_spec": {"pictavo_user_id": "7788"}, "asset_feed_spec": )" +
             feed + "}"},
        {"asset feed alone",
         {"--asset-feed-spec", feed},
         R"({"name": "N", "asset_feed_spec": )" + feed + "}"},
        {"both specs, the story first",
         {"--asset-feed-spec", feed, "--object-story-spec", R"({"page_id": "1"})"},
         R"({"name": "N", "object_story_spec": {"page_id": "1"}, "asset_feed_spec": )" + feed +
             "}"},
        {"a story spec keeps no Pictavo id",
         {"--object-story-spec", R"({"page_id": "1"})", "--pictavo-user-id", "7"},
         R"({"name": "N", "object_story_spec": {"page_id": "1"}})"},
        {"an empty page id is ignored",
         {"--object-story-spec", R"({"page_id": "1"})", "--page-id", ""},
         R"({"name": "N", "object_story_spec": {"page_id": "1"}})"},
        {"shortcuts beside an asset feed are not used",
         {"--asset-feed-spec", feed, "--image", image, "--body", "B", "--ad-format", "CAROUSEL"},
         R"({"name": "N", "asset_feed_spec": )" + feed + "}"},
        {"a story spec from a file",
         {"--object-story-spec", at_file(story_file)},
         R"({"name": "N", "object_story_spec": {"page_id": 12345678901234567, "link_data": {"link": "https://e.example"}}})"},
    };
    for (const Sent& c : cases) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        Result r = create(c.options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(sent(), Json::parse(c.params));
        EXPECT_EQ(requests().size(), 1u);  // nothing uploaded
    }
}

// Long ids inside a raw spec travel digit for digit, never through a double.
TEST_F(CreativeCreate, IdsInsideRawSpecsAreSentExactly) {
    // The post id 98765432109876543210 is larger than 18446744073709551615, the highest value of
    // an unsigned 64-bit number. It could be kept just as a rounded double, so the spec is
    // refused.
    Result r = create(
        {"--object-story-spec",
         R"({"page_id": 12345678901234567, "link_data": {"child_attachments": [{"post_id": 98765432109876543210}]}})"});
    EXPECT_EQ(r.status, 2);  // beyond 64 bits: refused, not rounded
    EXPECT_EQ(r.err.rfind("Error: --object-story-spec: invalid JSON (", 0), 0u) << r.err;

    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot represent; rounding
    // would turn it into 9007199254740992. The quoted "00017" must keep its zeros and 0.1 its
    // short form.
    r = create({"--object-story-spec",
                R"({"page_id": 12345678901234567, "x": {"id": "00017"}, "rate": 0.1})",
                "--asset-feed-spec", R"({"videos": [{"video_id": 9007199254740993}]})"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto creates = to(CREATES);
    ASSERT_EQ(creates.size(), 1u);
    // The raw text of the parameter is compared here, not parsed JSON as in `sent`, so a change in
    // the digits cannot be hidden by parsing both sides the same way. It also shows that blanks
    // between the elements are removed.
    EXPECT_EQ(creates[0].param("object_story_spec"),
              R"({"page_id":12345678901234567,"x":{"id":"00017"},"rate":0.1})");
    EXPECT_EQ(creates[0].param("asset_feed_spec"), R"({"videos":[{"video_id":9007199254740993}]})");
}

// ---------------------------------------------------------------------------
// Standard creative

TEST_F(CreativeCreate, StandardChecksInTheirOrder) {
    const std::string image = media.file("banner.jpg");
    const std::string video = media.file("promo.mp4");
    const std::string page = "Error: --page-id is required for image/video creatives.\n";
    const std::string both = "Error: Provide --image or --video, not both.\n";
    const std::string nothing =
        "Error: Provide at least --image, --video, or --body for the creative.\n";
    const std::string images = "Supported: .bmp, .gif, .jpeg, .jpg, .png, .webp\n";
    const std::string videos = "Supported: .avi, .mkv, .mov, .mp4, .wmv\n";
    // The order is page id, then both media, then missing content, then the file suffix; where a
    // case breaks two rules, the earlier one answers. An empty body is no content. For ".jpg" the
    // whole name is the stem, so there is no suffix, and "banner." has an empty one.
    const std::vector<Refusal> cases = {
        {"no page id", {"--body", "B"}, page},
        {"the page id before both media", {"--image", image, "--video", video}, page},
        {"an empty page id", {"--page-id", "", "--body", "B"}, page},
        {"both media", {"--page-id", "9", "--image", image, "--video", video}, both},
        {"no content", {"--page-id", "9"}, nothing},
        {"a link and texts are no content",
         {"--page-id", "9", "--link-url", "https://e.example", "--title", "T", "--description", "D",
          "--call-to-action", "SHOP_NOW", "--body", ""},
         nothing},
        {"an image suffix outside the set",
         {"--page-id", "9", "--image", media.file("photo.tiff")},
         "Error: Unsupported format '.tiff'.\n" + images},
        {"a video suffix outside the set",
         {"--page-id", "9", "--video", media.file("clip.webm")},
         "Error: Unsupported format '.webm'.\n" + videos},
        {"a video given as the image",
         {"--page-id", "9", "--image", video},
         "Error: Unsupported format '.mp4'.\n" + images},
        {"no suffix",
         {"--page-id", "9", "--image", media.file("banner")},
         "Error: Unsupported format ''.\n" + images},
        {"a hidden file",
         {"--page-id", "9", "--image", media.file(".jpg")},
         "Error: Unsupported format ''.\n" + images},
        {"a final dot",
         {"--page-id", "9", "--image", media.file("banner.")},
         "Error: Unsupported format ''.\n" + images},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        Result r = create(c.options);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.error);  // no progress line either
        EXPECT_TRUE(requests().empty());
    }
}

TEST_F(CreativeCreate, StandardStoryPerMedium) {
    const std::string image = media.file("banner.jpg");
    const std::string video = media.file("promo.mp4");
    // The fake server answers an image upload with a hash that equals the SHA-256 of the bytes, so
    // the expected value can be worked out before the run. Video ids are known only afterwards.
    const std::string hash = Media::digest("banner.jpg");
    // The link decides the shape: an image or a body without one becomes `photo_data` with a
    // caption, and with one it becomes `link_data` with a message. A photo has no place for
    // headline, description or button, so these are dropped. A video always uses `video_data`, and
    // its button gets a `value` just when there is a link to put in.
    const std::vector<Sent> cases = {
        {"body only", {"--body", "B"}, R"({"page_id": "9", "photo_data": {"caption": "B"}})"},
        {"body and link",
         {"--body", "B", "--link-url", "https://e.example"},
         R"({"page_id": "9", "link_data": {"link": "https://e.example", "message": "B"}})"},
        {"image without a link drops headline, description and button",
         {"--image", image, "--title", "T", "--description", "D", "--call-to-action", "SHOP_NOW"},
         R"({"page_id": "9", "photo_data": {"image_hash": "<hash>"}})"},
        {"image and link",
         {"--image", image, "--link-url", "https://e.example", "--call-to-action", "SHOP_NOW",
          "--body", "B", "--title", "T", "--description", "D"},
         R"({"page_id": "9", "link_data": {"link": "https://e.example", "message": "B", "name": "T",
             "description": "D", "image_hash": "<hash>",
             "call_to_action": {"type": "SHOP_NOW", "value": {"link": "https://e.example"}}}})"},
        {"video with a button and no link",
         {"--video", video, "--call-to-action", "LEARN_MORE"},
         R"({"page_id": "9", "video_data": {"video_id": "<video>", "call_to_action": {"type": "LEARN_MORE"}}})"},
        {"video with everything",
         {"--video", video, "--body", "B", "--title", "T", "--description", "D", "--link-url",
          "https://e.example", "--call-to-action", "SIGN_UP", "--pictavo-user-id", "77"},
         R"({"page_id": "9", "video_data": {"video_id": "<video>", "message": "B", "title": "T",
             "description": "D", "link_url": "https://e.example",
             "call_to_action": {"type": "SIGN_UP", "value": {"link": "https://e.example"}}},
             "pictavo_user_id": "77"})"},
        {"an empty Pictavo id adds nothing",
         {"--body", "B", "--pictavo-user-id", ""},
         R"({"page_id": "9", "photo_data": {"caption": "B"}})"},
    };
    for (const Sent& c : cases) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        Result r = create(concat({"--page-id", "9", "--status", "ACTIVE"}, c.options));
        ASSERT_EQ(r.status, 0) << r.err;
        std::string story = replaced(c.params, "<hash>", hash);
        // The list stays empty until the first video case has run. The cases before that have no
        // `<video>` mark, so nothing is left unreplaced.
        if (!video_ids().empty()) story = replaced(story, "<video>", video_ids().back());
        EXPECT_EQ(sent(), Json::parse(R"({"name": "N", "object_story_spec": )" + story +
                                      R"(, "status": "ACTIVE"})"));
    }
}

// The upload itself: the part, the file name, the bytes, the progress line.
TEST_F(CreativeCreate, UploadsAreReceivedWholeWithTheirProgressLines) {
    // The suffix is in capitals, so this also shows that the format check ignores case, while the
    // name must arrive exactly as it was.
    const std::string image = media.file("Photo.JPG");
    Result r = create({"--page-id", "9", "--image", image, "--link-url", "https://e.example"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto uploads = to(IMAGES);
    ASSERT_EQ(uploads.size(), 1u);
    // The complete list of files is compared, so a second part would fail the test too. The
    // expected size is 18: nine bytes for "bytes of " and nine for the name.
    EXPECT_EQ(uploads[0].files,
              Json::parse(R"([{"field": "filename", "name": "Photo.JPG", "size": )" +
                          std::to_string(Media::content("Photo.JPG").size()) + R"(, "sha256": ")" +
                          Media::digest("Photo.JPG") + "\"}]"));
    const std::string id = server->edge("act_1", "ad_creatives").back();
    EXPECT_EQ(r.err, "Uploading image Photo.JPG...\nCreated creative 'N' (ID: " + id + ")\n");
    // One request for the upload and one for the create; the command reads nothing back.
    EXPECT_EQ(requests().size(), 2u);

    server->clear_log();
    // The name contains a blank, which has to survive both in the part's header and in the
    // progress line.
    const std::string video = media.file("launch film.mov");
    r = create({"--page-id", "9", "--video", video, "--body", "B"});
    ASSERT_EQ(r.status, 0) << r.err;
    uploads = to(VIDEOS);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].files[0]["field"], "source");
    EXPECT_EQ(uploads[0].files[0]["name"], "launch film.mov");
    EXPECT_EQ(uploads[0].files[0]["sha256"], Media::digest("launch film.mov"));
    // The id that follows is chosen by the server, so the comparison ends just before it.
    EXPECT_EQ(r.err.rfind("Uploading video launch film.mov...\nCreated creative 'N' (ID: ", 0), 0u)
        << r.err;
}

struct UploadFault {
    const char* label;
    Args options;
    std::string path;  // the upload refused or answered oddly
    // Status 200 does not mean that the upload counts: most of the cases use it with an answer
    // that has no usable hash or id, and they must fail as a refusal does.
    int status;        // the answer's status
    std::string body;  // the answer
    std::string err;   // whole standard error
};

TEST_F(CreativeCreate, FailedUploadsEndTheRunBeforeTheCreate) {
    const std::string image = media.file("banner.jpg");
    const std::string video = media.file("promo.mp4");
    // A refusal shows the code, the message and, if there is one, the user message. Among the
    // accepted answers, just a non-empty text counts as a hash; a map or `true` in its place must
    // not be turned into text and sent on in the creative.
    const std::vector<UploadFault> cases = {
        {"refused image, with the user message",
         {"--image", image},
         IMAGES,
         400,
         e2e::REFUSAL_BODY,
         "Uploading image banner.jpg...\nError: Image upload failed (100): Invalid "
         "parameter\nBudget too low.\n"},
        {"refused video",
         {"--video", video},
         VIDEOS,
         400,
         R"({"error": {"message": "Too big", "code": 352}})",
         "Uploading video promo.mp4...\nError: Video upload failed (352): Too big\n"},
        {"no images map",
         {"--image", image},
         IMAGES,
         200,
         R"({"success": true})",
         "Uploading image banner.jpg...\nError: Image upload failed: the answer holds no image "
         "hash\n"},
        {"an image without hash",
         {"--image", image},
         IMAGES,
         200,
         R"({"images": {"banner.jpg": {"url": "u"}}})",
         "Uploading image banner.jpg...\nError: Image upload failed: the answer holds no image "
         "hash\n"},
        {"an empty hash",
         {"--image", image},
         IMAGES,
         200,
         R"({"images": {"banner.jpg": {"hash": ""}}})",
         "Uploading image banner.jpg...\nError: Image upload failed: the answer holds no image "
         "hash\n"},
        {"a hash that is no text",
         {"--image", image},
         IMAGES,
         200,
         R"({"images": {"banner.jpg": {"hash": {"value": "abc"}}}})",
         "Uploading image banner.jpg...\nError: Image upload failed: the answer holds no image "
         "hash\n"},
        {"a hash that is true",
         {"--image", image},
         IMAGES,
         200,
         R"({"images": {"banner.jpg": {"hash": true}}})",
         "Uploading image banner.jpg...\nError: Image upload failed: the answer holds no image "
         "hash\n"},
        {"a video without id",
         {"--video", video},
         VIDEOS,
         200,
         R"({"success": true})",
         "Uploading video promo.mp4...\nError: Video upload failed: the answer holds no video "
         "id\n"},
    };
    for (const UploadFault& c : cases) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        server->add_fault(e2e::answer("POST", c.path, 1, 1, c.status, c.body));
        // The body alone would be enough content for a creative. A command that ignored the failed
        // upload could therefore go on and create one without the medium, which the last check
        // rules out.
        Result r = create(concat({"--page-id", "9", "--body", "B"}, c.options));
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(to(CREATES).empty());
    }
}

// A file the process cannot read (it passed the checks by name and kind) is
// an upload failure with its reason, not a crash.
TEST_F(CreativeCreate, AnUnreadableFileIsAnUploadFailure) {
    // The file gets a folder of its own, separate from `Media`, so that its permissions can be
    // opened without touching the other files.
    const fs::path dir =
        fs::temp_directory_path() / ("creative_unreadable_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The other user must be able to enter the folder. Otherwise the failure would come from the
    // folder and not from the file's own mode.
    fs::permissions(dir, fs::perms::all);
    const std::string image = (dir / "secret.png").string();
    // The content is written before the mode is set to 0, since afterwards an ordinary user could
    // not open the file for writing either.
    std::ofstream(image) << "png";
    ::chmod(image.c_str(), 0);

    Args args = {"ads", "creative", "create", "--name", "N", "--page-id", "9", "--image", image};
    Env env = e2e::with_account();
    Result r;
    // Mode bits do not stop root, so under root the file would be read and the upload would
    // succeed. The groups are dropped as well, to leave the process no rights beyond those of the
    // new user.
    if (::geteuid() == 0) {
        // root reads any file: run as nobody.
        r = e2e::run_program(
            "/usr/bin/setpriv",
            concat({"--reuid=65534", "--regid=65534", "--clear-groups", e2e::zelto_path()}, args),
            env, server.get());
    } else {
        r = zelto(args, env);
    }
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err,
              "Uploading image secret.png...\nError: Image upload failed: cannot read the file '" +
                  image + "'\n");
    // The file is opened before anything is sent, so not even the beginning of an upload is in the
    // log.
    EXPECT_TRUE(requests().empty());
    // Removing a file needs write permission on its folder, not on the file, so mode 0 is no
    // obstacle.
    fs::remove_all(dir);
}

// A file that changes while it is sent: exactly the bytes its part announced
// go out or none. A file grown by a request's text must not let that text
// reach the server as a request of its own (with the token), and a file cut
// short must not leave the server waiting for the rest.
TEST_F(CreativeCreate, AFileThatChangesWhileItIsSentIsAnUploadFailure) {
    // 64 << 20 is 67108864, and half of it is 33554432. Both numbers are written out in the
    // expected reasons below, so they have to change together with this size.
    constexpr off_t kSize = 64 << 20;  // more than the connection buffers hold
    // This is a complete request with an empty body. Should it get through behind the announced
    // bytes, the server could carry it out at once, and the victim record and the log would show
    // it.
    const std::string smuggled = "DELETE /v1/victim HTTP/1.1\r\nContent-Length: 0\r\n\r\n";
    struct Case {
        const char* label;
        std::function<void(const std::string& path)> change;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"grows",
         [&](const std::string& path) {
             // Sixty-four copies of 49 bytes add 3136 bytes to the end of the file, behind the
             // size that was announced.
             std::string tail;
             for (int i = 0; i < 64; ++i) tail += smuggled;
             std::ofstream(path, std::ios::binary | std::ios::app) << tail;
         },
         "it holds more than the 67108864 bytes announced"},
        {"shrinks", [](const std::string& path) { ::truncate(path.c_str(), kSize / 2); },
         "it ended after 33554432 of the 67108864 bytes announced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        // The record is stored anew for both cases, so the check at the end does not depend on the
        // case before.
        server->put_object("victim", {{"name", "Victim"}});
        // Rewriting the file as empty also undoes the change made by the previous case. The
        // `truncate` below then extends it to the full size with zero bytes, without the test
        // having to write 64 MiB.
        const std::string image = media.file("changing.png", "");
        ASSERT_EQ(::truncate(image.c_str(), kSize), 0);
        // The message names the resolved path, which can differ from the one given when the
        // temporary folder is reached through a symbolic link.
        const std::string sent_path = fs::canonical(image).string();
        // The change is made when the head of the upload has arrived. By then the client has
        // announced the size, and the file is too large to have been sent completely, so the
        // change falls into the middle of the transfer.
        server->on_request_head([&](const std::string& method, const std::string& path) {
            if (method == "POST" && path == IMAGES) c.change(image);
        });
        Result r = create({"--page-id", "9", "--image", image, "--link-url", "https://e.example"});
        // The callback refers to `c` and `image`, which end with this loop pass, so it has to be
        // removed before they do.
        server->on_request_head(nullptr);
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.err, "Uploading image changing.png...\nError: Image upload failed: the file '" +
                             sent_path + "' changed while it was sent: " + c.reason + "\n");
        EXPECT_EQ(r.out, "");
        // Neither the appended text nor a create may appear as a request. The upload itself may be
        // in the log, as its head did arrive, so the log is not expected to be empty.
        for (const auto& request : requests()) {
            EXPECT_NE(request.method, "DELETE");
            EXPECT_NE(request.path, CREATES);
        }
        EXPECT_TRUE(server->object("victim"));
        // An upload that broke off must leave no image on the account.
        EXPECT_TRUE(server->edge("act_1", "ad_images").empty());
    }
}

// ---------------------------------------------------------------------------
// Dynamic creative

TEST_F(CreativeCreate, DynamicChecksInTheirOrder) {
    const std::string image = media.file("banner.jpg");
    const std::string video = media.file("promo.mp4");
    // These options satisfy the first two checks, so the cases built on them reach the later ones.
    const Args link = {"--page-id", "9", "--link-url", "https://e.example"};
    // Builds the list as the command line repeats it: two times "--titles" and "T" gives `--titles
    // T --titles T`.
    auto repeat = [](const std::string& flag, const std::string& value, int times) {
        Args out;
        for (int i = 0; i < times; ++i) out.insert(out.end(), {flag, value});
        return out;
    };
    // Cases that break two rules fix the order: eleven images without a page id report the page
    // id, and eleven videos with six titles report the videos. The cases with six texts have no
    // media at all, so the limits are checked before the need for an image or a video. The limits
    // are 10 for each kind of media and 5 for each kind of text.
    const std::vector<Refusal> cases = {
        {"no page id", concat({"--link-url", "https://e.example"}, repeat("--images", image, 11)),
         "Error: --page-id is required for DCO creatives.\n"},
        {"no link", concat({"--page-id", "9", "--link-url", ""}, repeat("--images", image, 11)),
         "Error: --link-url is required for DCO creatives.\n"},
        {"eleven images", concat(link, repeat("--images", image, 11)),
         "Error: DCO supports up to 10 images (got 11).\n"},
        {"eleven videos first of the rest",
         concat(concat(link, repeat("--videos", video, 11)), repeat("--titles", "T", 6)),
         "Error: DCO supports up to 10 videos (got 11).\n"},
        {"six titles", concat(link, repeat("--titles", "T", 6)),
         "Error: DCO supports up to 5 titles (got 6).\n"},
        {"six bodies",
         concat(concat(link, repeat("--bodies", "B", 6)), repeat("--descriptions", "D", 6)),
         "Error: DCO supports up to 5 body texts (got 6).\n"},
        {"six descriptions", concat(link, repeat("--descriptions", "D", 6)),
         "Error: DCO supports up to 5 descriptions (got 6).\n"},
        {"six buttons", concat(link, repeat("--call-to-actions", "SHOP_NOW", 6)),
         "Error: DCO supports up to 5 CTAs (got 6).\n"},
        {"texts without media", concat(link, {"--titles", "T", "--bodies", "B"}),
         "Error: DCO requires at least one --images or --videos asset.\n"},
        {"both media without a format", concat(link, {"--images", image, "--videos", video}),
         "Error: DCO with both --images and --videos needs an explicit --ad-format (e.g. "
         "SINGLE_VIDEO or "
         "AUTOMATIC_FORMAT) \u2014 an asset feed allows only one ad format.\n"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        Result r = create(c.options);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.error);
        EXPECT_TRUE(requests().empty());
    }
}

TEST_F(CreativeCreate, DynamicFeedAndStory) {
    // The different names give the three files different contents, so their digests differ and a
    // swapped order of the images would be noticed.
    const std::string a = media.file("a.png");
    const std::string b = media.file("b.gif");
    const std::string v = media.file("v.mp4");
    const Args base = {"--page-id", "9", "--link-url", "https://e.example"};
    // Without `--ad-format` the format follows from the kind of media; a given one is taken even
    // if it does not match, as with SINGLE_VIDEO for an image. The lists are sent as typed: an
    // empty title, blanks around a text and a repeated button all stay. The single `--body` and
    // `--image` are ignored beside the lists.
    const std::vector<Sent> cases = {
        {"images only",
         {"--images", a, "--images", b, "--titles", "", "--body", "ignored", "--image", a},
         R"({"ad_formats": ["SINGLE_IMAGE"], "images": [{"hash": "<a>"}, {"hash": "<b>"}],
             "titles": [{"text": ""}], "link_urls": [{"website_url": "https://e.example"}]})"},
        {"videos only",
         {"--videos", v},
         R"({"ad_formats": ["SINGLE_VIDEO"], "videos": [{"video_id": "<v>"}],
             "link_urls": [{"website_url": "https://e.example"}]})"},
        {"images with an explicit video format",
         {"--images", a, "--ad-format", "SINGLE_VIDEO"},
         R"({"ad_formats": ["SINGLE_VIDEO"], "images": [{"hash": "<a>"}],
             "link_urls": [{"website_url": "https://e.example"}]})"},
        {"everything",
         {"--videos", v, "--images", a, "--ad-format", "AUTOMATIC_FORMAT", "--call-to-actions",
          "SHOP_NOW", "--call-to-actions", "SHOP_NOW", "--descriptions", "D", "--bodies", "B1",
          "--bodies", " B2 ", "--titles", "T"},
         R"({"ad_formats": ["AUTOMATIC_FORMAT"], "images": [{"hash": "<a>"}], "videos": [{"video_id": "<v>"}],
             "titles": [{"text": "T"}], "bodies": [{"text": "B1"}, {"text": " B2 "}],
             "descriptions": [{"text": "D"}], "call_to_action_types": ["SHOP_NOW", "SHOP_NOW"],
             "link_urls": [{"website_url": "https://e.example"}]})"},
    };
    for (const Sent& c : cases) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        Result r = create(concat(base, c.options));
        ASSERT_EQ(r.status, 0) << r.err;
        // Replacing one mark after the other is harmless because a digest is made of hexadecimal
        // digits and cannot contain the next mark.
        std::string feed = replaced(replaced(c.params, "<a>", Media::digest("a.png")), "<b>",
                                    Media::digest("b.gif"));
        if (!video_ids().empty()) feed = replaced(feed, "<v>", video_ids().back());
        EXPECT_EQ(
            sent(),
            Json::parse(
                R"({"name": "N", "object_story_spec": {"page_id": "9"}, "asset_feed_spec": )" +
                feed + "}"));
    }

    // Images are all uploaded before the first video; the Pictavo id joins the story.
    server->clear_log();
    // The video stands before the images on the command line, so the order of the uploads checked
    // below cannot simply follow the order of the options.
    Result r = zelto({"ads",
                      "creative",
                      "create",
                      "--name",
                      "Spring Sale",
                      "--page-id",
                      "9",
                      "--link-url",
                      "https://e.example",
                      "--videos",
                      v,
                      "--images",
                      a,
                      "--images",
                      b,
                      "--ad-format",
                      "AUTOMATIC_FORMAT",
                      "--pictavo-user-id",
                      "77",
                      "--url-tags",
                      "u=1"},
                     e2e::with_account());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string id = server->edge("act_1", "ad_creatives").back();
    EXPECT_EQ(r.err,
              "Uploading image a.png...\nUploading image b.gif...\nUploading video v.mp4...\n"
              "Created DCO creative 'Spring Sale' (ID: " +
                  id + ")\n");
    auto log = requests();
    // Three uploads and one create. The count must hold before the entries are used by index, and
    // `log[3]` is the create.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].files[0]["name"], "a.png");
    EXPECT_EQ(log[1].files[0]["name"], "b.gif");
    EXPECT_EQ(log[2].path, VIDEOS);
    Json params = form_json(log[3]);
    EXPECT_EQ(params["object_story_spec"],
              Json::parse(R"({"page_id": "9", "pictavo_user_id": "77"})"));
    // The tags are the last parameter of the form, after the story and the asset feed.
    EXPECT_EQ(params.back(), "u=1");
}

TEST_F(CreativeCreate, DynamicTakesItsLimitsExactly) {
    Args options = {"--page-id", "9", "--link-url", "https://e.example"};
    for (int i = 0; i < 10; ++i) {
        // The files are named i0.png to i9.png and v0.mp4 to v9.mp4, so ten distinct files of each
        // kind are uploaded: exactly the limit, where one more would be refused.
        options.insert(options.end(), {"--images", media.file(e2e::numbered("i", i, ".png"))});
        options.insert(options.end(), {"--videos", media.file(e2e::numbered("v", i, ".mp4"))});
    }
    for (int i = 0; i < 5; ++i)
        options.insert(options.end(), {"--titles", "T", "--bodies", "B", "--descriptions", "D",
                                       "--call-to-actions", "BUY_NOW"});
    Result r = create(concat(options, {"--ad-format", "AUTOMATIC_FORMAT"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(to(IMAGES).size(), 10u);
    EXPECT_EQ(to(VIDEOS).size(), 10u);
    Json feed = sent()["asset_feed_spec"];
    EXPECT_EQ(feed["images"].size(), 10u);
    // The tenth hash belongs to the last file given, so the feed has kept the order of the
    // options.
    EXPECT_EQ(feed["images"][9]["hash"], Media::digest("i9.png"));
    EXPECT_EQ(feed["videos"].size(), 10u);
    // Five equal buttons must arrive as five, since repeated values are not merged.
    EXPECT_EQ(feed["call_to_action_types"].size(), 5u);
}

TEST_F(CreativeCreate, DynamicStopsAtTheFirstBadFileOrRefusedUpload) {
    const std::string a = media.file("a.png");
    const std::string c = media.file("c.png");
    const std::string v1 = media.file("v1.mp4");
    const std::string v2 = media.file("v2.mp4");
    const Args base = {"--page-id", "9", "--link-url", "https://e.example"};

    // The suffix of a file is checked when its turn comes, not for the whole list beforehand. So
    // a.png has already been uploaded when b.tiff stops the run, and c.png is not touched. The
    // status is nevertheless 2, as for other wrong options.
    Result r =
        create(concat(base, {"--images", a, "--images", media.file("b.tiff"), "--images", c}));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "Uploading image a.png...\nError: Unsupported format '.tiff'.\n"
              "Supported: .bmp, .gif, .jpeg, .jpg, .png, .webp\n");
    EXPECT_EQ(requests().size(), 1u);

    server->clear_log();
    // The refusal is aimed at the second video. The image and the first video are uploaded by then
    // and stay on the server, but the creative must not be made from a part of the media.
    server->add_fault(e2e::refuse("POST", VIDEOS, 2));
    r = create(concat(
        base, {"--videos", v1, "--videos", v2, "--images", a, "--ad-format", "AUTOMATIC_FORMAT"}));
    EXPECT_EQ(r.status, 4);
    // With several files the message names the one that failed, here v2.mp4, instead of giving the
    // error code as the standard creative does.
    EXPECT_EQ(r.err,
              "Uploading image a.png...\nUploading video v1.mp4...\nUploading video v2.mp4...\n"
              "Error: Video upload failed for v2.mp4: Invalid parameter\n");
    EXPECT_EQ(to(IMAGES).size(), 1u);
    EXPECT_EQ(to(VIDEOS).size(), 2u);
    EXPECT_TRUE(to(CREATES).empty());

    server->clear_log();
    // The second image is accepted with an empty map, so there is no hash for c.png. It must fail
    // like a refused upload and not be left out of the feed.
    server->add_fault(e2e::answer("POST", IMAGES, 2, 1, 200, R"({"images": {}})"));
    r = create(concat(base, {"--images", a, "--images", c}));
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err,
              "Uploading image a.png...\nUploading image c.png...\n"
              "Error: Image upload failed for c.png: the answer holds no image hash\n");
    EXPECT_TRUE(to(CREATES).empty());
}

}  // namespace
