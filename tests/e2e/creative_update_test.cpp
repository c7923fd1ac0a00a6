// `zelto ads creative update` through the real binary against the fake
// server: its checks, the read of the stored creative, the one upload, the
// update and the creative shown again, and the story rebuilt from the stored
// one.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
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
using e2e::sha256;
using fake_velquor::Json;
using fake_velquor::LoggedRequest;

// The complete stderr text expected when no option brings a change. It is compared as a whole, so
// a new option in the real message, or a moved line break, has to be repeated here. Options given
// with an empty value lead to it too: `--name ""` by itself is not a change.
const std::string NO_FIELDS =
    "Error: No fields to update. Provide at least one of:\n"
    "  --name, --body, --title, --link-url, --description,\n"
    "  --call-to-action, --image, --video, --pictavo-user-id, --status\n";

// The stored creative 555 with `story` as its object_story_spec (none when
// `story` is empty).
Json stored_creative(const std::string& story) {
    // The top-level title differs from the title inside the stories ("Stored title" against
    // "stored title"), so a table that shows the first one cannot have taken it from the story.
    // There is no top-level body, which is why the BODY column stays blank even when the story has
    // a message.
    Json creative = {
        {"id", "555"}, {"name", "Old"}, {"status", "ACTIVE"}, {"title", "Stored title"}};
    // With an empty `story` the key is left out altogether instead of being stored as null or as
    // an empty object, so the command meets a creative that never had a story.
    if (!story.empty()) creative["object_story_spec"] = Json::parse(story);
    return creative;
}

// Holds two things that must not come back: `picture` inside link_data, and a photo_data block
// next to it. The expected stories built from this one lack both, which also shows that link_data
// is chosen over photo_data when a stored story has the two.
const std::string LINK_STORY = R"({
    "page_id": "9", "pictavo_user_id": "p1",
    "link_data": {"link": "https://stored.example", "message": "stored body", "name": "stored title",
                  "description": "stored desc", "image_hash": "h0",
                  "call_to_action": {"type": "LEARN_MORE", "value": {"link": "https://stored.example"}},
                  "picture": "dropped"},
    "photo_data": {"caption": "dropped"}})";

// The stored button has a type but no `value`. A rebuild that keeps this button must send it just
// like that, while a button given on the command line gains a value with the stored link_url.
// There is no pictavo_user_id either, so none may appear in what is sent.
const std::string VIDEO_STORY = R"({
    "page_id": "9",
    "video_data": {"video_id": "v0", "message": "stored body", "title": "stored title",
                   "description": "stored desc", "link_url": "https://stored.example",
                   "image_hash": "h0", "call_to_action": {"type": "WATCH_MORE"}}})";

// The page id is a number here and a string in the other stories, and the Pictavo id is present
// but empty. Both must be passed on unchanged: 9 may not become "9", and the empty id may not be
// dropped.
const std::string PHOTO_STORY = R"({
    "page_id": 9, "pictavo_user_id": "",
    "photo_data": {"image_hash": "h0", "caption": "stored caption"}})";

// Gives each test a server holding account act_1 and creative 555, plus a scratch directory for
// media files. A test calls update() to run the command, then reads the request log through sent()
// and trail(). The log keeps growing over several runs in one test, so a test that looks at a
// later run by index, or through sent(), has to clear the log first.
class CreativeUpdate : public e2e::E2E {
protected:
    void SetUp() override {
        // The base set-up has to come first, because the next lines already store objects through
        // the inherited `server`.
        E2E::SetUp();
        server->put_object("act_1", {{"id", "act_1"}});
        server->put_object("555", stored_creative(LINK_STORY));
        // The process id keeps test programs that run at the same time out of each other's
        // directory. Tests within one process share the name, which works because they run one
        // after another and TearDown removes the directory in between.
        dir_ = fs::temp_directory_path() / ("creative_update_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error_code, remove_all reports a file system failure through `ec` instead of
        // throwing, so a failed clean-up neither fails the test nor keeps the base TearDown from
        // running.
        std::error_code ec;
        fs::remove_all(dir_, ec);
        E2E::TearDown();
    }

    // The creative id is fixed to 555, so callers pass only the options that follow it. The
    // default environment configures act_1, as the upload paths show; the account checks pass
    // another environment.
    Result update(const Args& options, const Env& env = e2e::with_account()) {
        return zelto(concat({"ads", "creative", "update", "555"}, options), env);
    }

    // Writes a media file whose contents depend only on its name. A test can therefore work out
    // the digest without reading the file back: sha256("bytes of pic.png") for pic.png. The
    // extension comes from the name as well, and that is what the format check judges. The
    // temporary stream is closed at the end of its statement, so the bytes are written before the
    // path is returned.
    std::string file(const std::string& name) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << "bytes of " << name;
        return path.string();
    }

    // The form of the one update request, values that hold JSON parsed.
    Json sent() const {
        std::vector<LoggedRequest> updates;
        for (const auto& r : requests())
            if (r.method == "POST" && r.path == "/555") updates.push_back(r);
        // This has to be an EXPECT, since the ASSERT macros return without a value and cannot be
        // used in a function that returns one. The test is therefore marked as failed but goes on,
        // and the check for an empty list below keeps `updates[0]` from being read when there was
        // no update.
        EXPECT_EQ(updates.size(), 1u);
        Json out = Json::object();
        if (updates.empty()) return out;
        // A form carries text only, so the story arrives as a JSON string. Parsing it lets the
        // tests compare values instead of spacing. Values that do not start with a brace stay
        // strings, and because the whole form is copied, an extra field makes a comparison fail.
        for (const auto& [key, value] : updates[0].form)
            out[key] = !value.empty() && value[0] == '{' ? Json::parse(value) : Json(value);
        return out;
    }

    // "METHOD /path" of each request, in order.
    std::vector<std::string> trail() const {
        // Comparing the complete list proves what did not happen as well as what did: an
        // unexpected upload or second read changes the result.
        std::vector<std::string> out;
        for (const auto& r : requests()) out.push_back(r.method + " " + r.path);
        return out;
    }

    fs::path dir_;
};

// ---------------------------------------------------------------------------
// Checks before any request

TEST_F(CreativeUpdate, ChecksComeBeforeAnyRequest) {
    // Both files exist and have usable extensions, so the case with two media options can fail
    // only on the rule that forbids the pair.
    const std::string image = file("new.jpg");
    const std::string video = file("new.mp4");
    struct Case {
        const char* label;
        Args options;
        Env env;
        std::string err;
    };
    // The order of the checks shows in the combined cases. Without an account, both the run with
    // no option and the run with two media files still report the missing account, so that check
    // comes first. An account set to an empty string counts as missing too.
    const std::vector<Case> cases = {
        {"no account, no option", {}, e2e::with_account(std::nullopt), e2e::NO_AD_ACCOUNT},
        {"no account, both media",
         {"--image", image, "--video", video},
         e2e::with_account(std::nullopt),
         e2e::NO_AD_ACCOUNT},
        {"no account, a name", {"--name", "X"}, e2e::with_account(""), e2e::NO_AD_ACCOUNT},
        {"both media",
         {"--image", image, "--video", video, "--name", "X"},
         e2e::with_account(),
         "Error: Provide --image or --video, not both.\n"},
        {"no option", {}, e2e::with_account(), NO_FIELDS},
        {"an empty name", {"--name", ""}, e2e::with_account(), NO_FIELDS},
        {"an empty body", {"--body", ""}, e2e::with_account(), NO_FIELDS},
        {"all empty",
         {"--name", "", "--title", "", "--link-url", "", "--pictavo-user-id", ""},
         e2e::with_account(),
         NO_FIELDS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Result r = update(c.options, c.env);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    // The log is not cleared inside the loop, so this one check covers all the cases.
    EXPECT_TRUE(requests().empty());
}

// A refused read ends the run before any file is looked at.
TEST_F(CreativeUpdate, RefusedReadComesBeforeTheFileCheck) {
    // A .txt file would end the run with status 2 by itself, so status 4 here shows that the read
    // came first. The fault is used up by this run: the second one, with the same options, gets
    // past the read and stops at the file format.
    server->add_fault(e2e::refuse("GET", "/555"));
    Result r = update({"--image", file("notes.txt")});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, e2e::REFUSAL_LINE);
    EXPECT_EQ(trail(), (std::vector<std::string>{"GET /555"}));

    Result bad = update({"--image", file("notes.txt")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(
        bad.err,
        "Error: Unsupported format '.txt'.\nSupported: .bmp, .gif, .jpeg, .jpg, .png, .webp\n");
}

// ---------------------------------------------------------------------------
// The flow: read, update, success line, the creative shown again

TEST_F(CreativeUpdate, EachOptionAloneAndTogether) {
    struct Case {
        const char* label;
        Args options;
        std::string params;
    };
    // A story option with a value makes the command send the whole story, with the untouched parts
    // copied from the stored one, not just the changed field. An empty body next to a name does
    // not count as such an option, so that update holds the name alone and no object_story_spec.
    const std::vector<Case> cases = {
        {"name", {"--name", "New"}, R"({"name": "New"})"},
        {"status", {"--status", "PAUSED"}, R"({"status": "PAUSED"})"},
        {"name and an empty body", {"--name", "New", "--body", ""}, R"({"name": "New"})"},
        {"name, status and a body",
         {"--body", "new body", "--status", "ACTIVE", "--name", "New"},
         R"({"name": "New", "status": "ACTIVE", "object_story_spec": {"page_id": "9", "pictavo_user_id": "p1",
             "link_data": {"link": "https://stored.example", "message": "new body", "name": "stored title",
                           "description": "stored desc", "image_hash": "h0",
                           "call_to_action": {"type": "LEARN_MORE", "value": {"link": "https://stored.example"}}}}})"},
        {"a Pictavo id alone is a story option",
         {"--pictavo-user-id", "p2"},
         R"({"object_story_spec": {"page_id": "9", "pictavo_user_id": "p2",
             "link_data": {"link": "https://stored.example", "message": "stored body", "name": "stored title",
                           "description": "stored desc", "image_hash": "h0",
                           "call_to_action": {"type": "LEARN_MORE", "value": {"link": "https://stored.example"}}}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The server applies updates, so the previous case has changed creative 555. It is put
        // back before each run, and the log is cleared because sent() expects exactly one update
        // in it.
        server->put_object("555", stored_creative(LINK_STORY));
        server->clear_log();
        Result r = update(c.options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(sent(), Json::parse(c.params));
        EXPECT_EQ(trail(), (std::vector<std::string>{"GET /555", "POST /555", "GET /555"}));
        // Both reads must ask for the same fields: the first supplies the stored story for the
        // rebuild, the second the row that is printed.
        for (const auto& read : {requests()[0], requests()[2]})
            EXPECT_EQ(read.param("fields"), CREATIVE_FIELDS);
    }
}

// Only the name is sent in the first run, yet the row also has the id, status and title. Those can
// only come from reading the creative again after the update.
TEST_F(CreativeUpdate, SuccessLineThenTheCreativeAsReadAgain) {
    Result r = update({"--name", "New name"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Updated creative '555'.\n");
    EXPECT_EQ(r.out,
              "NAME      ID   STATUS  TITLE         BODY\n"
              "--------  ---  ------  ------------  ----\n"
              "New name  555  ACTIVE  Stored title      \n");

    // A refused re-read: still status 0, the sent parameters as the one row.
    server->add_fault(e2e::refuse("GET", "/555", 2));
    // The fault is set for the second GET, because the first read of this run must still succeed
    // for the update to be sent. Only name and status were sent, so the ID, TITLE and BODY columns
    // stay blank in the fallback row.
    r = update({"--name", "Newer", "--status", "PAUSED"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Updated creative '555'.\n");
    EXPECT_EQ(r.out,
              "NAME   ID  STATUS  TITLE  BODY\n"
              "-----  --  ------  -----  ----\n"
              "Newer      PAUSED             \n");
}

TEST_F(CreativeUpdate, RefusedUpdateShowsTheUserMessageWhenThereIsOne) {
    server->add_fault(e2e::refuse("POST", "/555"));
    Result r = update({"--name", "X"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, e2e::REFUSAL_LINE_WITH_USER_MESSAGE);
    EXPECT_EQ(r.out, "");

    // This body has a message and a code but no user message, so the error is a single line,
    // whereas the refusal above expects the line that includes one.
    server->add_fault(
        e2e::refuse("POST", "/555", 1, R"({"error": {"message": "Locked", "code": 5}})"));
    r = update({"--name", "X"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "Error: API error (5): Locked\n");
    // The update is the last request in the log, so a refused update is not followed by a second
    // read.
    EXPECT_EQ(trail().back(), "POST /555");
}

// ---------------------------------------------------------------------------
// Uploads

TEST_F(CreativeUpdate, NewImageIsUploadedUnderTheAccountAndJoinsTheStory) {
    const std::string image = file("new-banner.jpg");
    Result r = update({"--image", image});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Uploading image new-banner.jpg...\nUpdated creative '555'.\n");
    EXPECT_EQ(trail(), (std::vector<std::string>{"GET /555", "POST /act_1/ad_images", "POST /555",
                                                 "GET /555"}));
    // The digest of the known contents is checked in two places: in the upload the server
    // received, and in the image_hash of the story sent afterwards. Together they show that the
    // uploaded file is the one the story refers to.
    const std::string hash = sha256("bytes of new-banner.jpg");
    EXPECT_EQ(requests()[1].files[0]["field"], "filename");
    EXPECT_EQ(requests()[1].files[0]["name"], "new-banner.jpg");
    EXPECT_EQ(requests()[1].files[0]["sha256"], hash);
    EXPECT_EQ(sent()["object_story_spec"]["link_data"]["image_hash"], hash);

    // Without this, requests()[1] would still be the image upload of the first run, and sent()
    // would find two updates.
    server->clear_log();
    r = update({"--video", file("clip.mov"), "--title", "T"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Uploading video clip.mov...\nUpdated creative '555'.\n");
    EXPECT_EQ(requests()[1].path, "/act_1/ad_videos");
    EXPECT_EQ(requests()[1].files[0]["field"], "source");
    // The server makes up the video id, so the expected value is the newest entry on the account's
    // ad_videos edge and not a constant.
    EXPECT_EQ(sent()["object_story_spec"]["video_data"]["video_id"],
              server->edge("act_1", "ad_videos").back());
}

TEST_F(CreativeUpdate, FailedUploadEndsTheRunWithoutAnUpdate) {
    struct Case {
        const char* label;
        Args options;
        std::string path;
        int status;
        std::string body;
        std::string err;
    };
    const std::string image = file("new-banner.jpg");
    const std::string video = file("clip.mp4");
    // Two sorts of failure must end alike. One is a 400 answer; the other is a 200 whose body
    // lacks what the story needs, such as `{"images": {}}` or an empty video id. In both, the
    // progress line has already been printed, so it comes before the error on stderr.
    const std::vector<Case> cases = {
        {"refused image",
         {"--image", image},
         "/act_1/ad_images",
         400,
         e2e::REFUSAL_BODY,
         "Uploading image new-banner.jpg...\nError: Image upload failed: Invalid parameter\n"},
        {"refused video",
         {"--video", video, "--name", "X"},
         "/act_1/ad_videos",
         400,
         e2e::REFUSAL_BODY,
         "Uploading video clip.mp4...\nError: Video upload failed: Invalid parameter\n"},
        {"an answer without a hash",
         {"--image", image},
         "/act_1/ad_images",
         200,
         R"({"images": {}})",
         "Uploading image new-banner.jpg...\nError: Image upload failed: the answer holds no image "
         "hash\n"},
        {"an answer without an id",
         {"--video", video},
         "/act_1/ad_videos",
         200,
         R"({"id": ""})",
         "Uploading video clip.mp4...\nError: Video upload failed: the answer holds no video id\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        server->clear_log();
        server->add_fault(e2e::answer("POST", c.path, 1, 1, c.status, c.body));
        Result r = update(c.options);
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.err, c.err);
        // The list ends with the upload, which shows that no update was sent and the stored
        // creative was left alone. This holds even when the run also had a new name.
        EXPECT_EQ(trail(), (std::vector<std::string>{"GET /555", "POST " + c.path}));
    }
}

// ---------------------------------------------------------------------------
// The story rebuilt from the stored one

TEST_F(CreativeUpdate, StoryRebuild) {
    // An empty option can clear a stored value, but only beside an option that does have one:
    // `--body "" --title T` on a link story sends an empty message. With a new video it falls back
    // instead, so `--video` plus `--body ""` on the stored video story sends "stored body". A
    // stored caption that is empty is left out, while `--body ""` on a photo story sends an empty
    // caption.
    struct Case {
        const char* label;
        std::string stored;  // object_story_spec of the stored creative ("" = none)
        Args options;
        std::string story;  // what is sent ("<hash>", "<video>": this run's upload)
    };
    // The files are created once and used in several cases. An upload changes only its own part of
    // the story: a new image replaces image_hash, whereas a new video over a stored one also drops
    // the old image_hash, because that picture belonged to the earlier video.
    const std::string image = file("pic.png");
    const std::string video = file("film.mp4");
    // The cases show how the kind of story is chosen. `--video` makes it a video story. A stored
    // video stays one unless `--link-url` is given, which starts a bare link story with nothing
    // carried over but the page id. A stored link_data key selects a link story even when it is
    // null. Otherwise it becomes a photo story, which takes no title, description or button. A new
    // button takes the stored link; with no link at all, a link story sends an empty one and a
    // video story sends the type alone.
    const std::vector<Case> cases = {
        {"link: a new body keeps the rest",
         LINK_STORY,
         {"--body", "new"},
         R"({"page_id": "9", "pictavo_user_id": "p1", "link_data": {"link": "https://stored.example",
             "message": "new", "name": "stored title", "description": "stored desc", "image_hash": "h0",
             "call_to_action": {"type": "LEARN_MORE", "value": {"link": "https://stored.example"}}}})"},
        {"link: an empty body clears it",
         LINK_STORY,
         {"--body", "", "--title", "T", "--description", ""},
         R"({"page_id": "9", "pictavo_user_id": "p1", "link_data": {"link": "https://stored.example",
             "message": "", "name": "T", "description": "", "image_hash": "h0",
             "call_to_action": {"type": "LEARN_MORE", "value": {"link": "https://stored.example"}}}})"},
        {"link: a button takes the stored link",
         LINK_STORY,
         {"--call-to-action", "SHOP_NOW"},
         R"({"page_id": "9", "pictavo_user_id": "p1", "link_data": {"link": "https://stored.example",
             "message": "stored body", "name": "stored title", "description": "stored desc", "image_hash": "h0",
             "call_to_action": {"type": "SHOP_NOW", "value": {"link": "https://stored.example"}}}})"},
        {"link: a button without any link",
         R"({"page_id": "9", "link_data": {"message": "m"}})",
         {"--call-to-action", "SHOP_NOW"},
         R"({"page_id": "9", "link_data": {"link": "", "message": "m",
             "call_to_action": {"type": "SHOP_NOW", "value": {"link": ""}}}})"},
        {"link: a new image and link",
         LINK_STORY,
         {"--image", image, "--link-url", "https://new.example"},
         R"({"page_id": "9", "pictavo_user_id": "p1", "link_data": {"link": "https://new.example",
             "message": "stored body", "name": "stored title", "description": "stored desc", "image_hash": "<hash>",
             "call_to_action": {"type": "LEARN_MORE", "value": {"link": "https://stored.example"}}}})"},
        {"link: an empty link entry still selects the link",
         R"({"page_id": "9", "link_data": null})",
         {"--title", "T"},
         R"({"page_id": "9", "link_data": {"link": "", "name": "T"}})"},
        {"video: a title keeps the stored video",
         VIDEO_STORY,
         {"--title", "T"},
         R"({"page_id": "9", "video_data": {"video_id": "v0", "message": "stored body", "title": "T",
             "description": "stored desc", "link_url": "https://stored.example", "image_hash": "h0",
             "call_to_action": {"type": "WATCH_MORE"}}})"},
        {"video: a new image and a button",
         VIDEO_STORY,
         {"--image", image, "--call-to-action", "BUY_NOW"},
         R"({"page_id": "9", "video_data": {"video_id": "v0", "message": "stored body", "title": "stored title",
             "description": "stored desc", "link_url": "https://stored.example", "image_hash": "<hash>",
             "call_to_action": {"type": "BUY_NOW", "value": {"link": "https://stored.example"}}}})"},
        {"video: a link turns it into a link story",
         VIDEO_STORY,
         {"--link-url", "https://new.example"},
         R"({"page_id": "9", "link_data": {"link": "https://new.example"}})"},
        {"video: a button without a link",
         R"({"page_id": "9", "video_data": {"video_id": "v0"}})",
         {"--call-to-action", "BUY_NOW", "--body", ""},
         R"({"page_id": "9", "video_data": {"video_id": "v0", "message": "", "call_to_action": {"type": "BUY_NOW"}}})"},
        {"new video on a link story",
         LINK_STORY,
         {"--video", video},
         R"({"page_id": "9", "pictavo_user_id": "p1", "video_data": {"video_id": "<video>", "message": "", "title": ""}})"},
        {"new video over a stored video",
         VIDEO_STORY,
         {"--video", video, "--body", "", "--call-to-action", "SIGN_UP"},
         R"({"page_id": "9", "video_data": {"video_id": "<video>", "message": "stored body", "title": "stored title",
             "description": "stored desc", "link_url": "https://stored.example",
             "call_to_action": {"type": "SIGN_UP", "value": {"link": "https://stored.example"}}}})"},
        {"new video with a button and no link",
         "",
         {"--video", video, "--call-to-action", "SIGN_UP", "--title", "T"},
         R"({"page_id": "", "video_data": {"video_id": "<video>", "message": "", "title": "T",
             "call_to_action": {"type": "SIGN_UP"}}})"},
        {"photo: a title is not sent",
         PHOTO_STORY,
         {"--title", "T", "--description", "D"},
         R"({"page_id": 9, "pictavo_user_id": "", "photo_data": {"image_hash": "h0", "caption": "stored caption"}})"},
        {"photo: a new image and an empty body",
         PHOTO_STORY,
         {"--image", image, "--body", ""},
         R"({"page_id": 9, "pictavo_user_id": "", "photo_data": {"image_hash": "<hash>", "caption": ""}})"},
        {"no stored story",
         "",
         {"--body", "B"},
         R"({"page_id": "", "photo_data": {"caption": "B"}})"},
        {"a Pictavo id replaces the stored one",
         PHOTO_STORY,
         {"--pictavo-user-id", "p9"},
         R"({"page_id": 9, "pictavo_user_id": "p9", "photo_data": {"image_hash": "h0", "caption": "stored caption"}})"},
        {"stored keys no rule names are dropped",
         R"({"page_id": "9", "instagram_actor_id": "x",
             "template_data": {"a": 1}, "photo_data": {"url": "u", "caption": ""}})",
         {"--call-to-action", "SHOP_NOW"},
         R"({"page_id": "9", "photo_data": {}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from its own stored story, so nothing left by the previous update can
        // slip into the rebuild.
        server->put_object("555", stored_creative(c.stored));
        server->clear_log();
        Result r = update(c.options);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string story = c.story;
        // The placeholders are filled in after the run, because a video id exists only once the
        // upload is done. The numbers 6 and 7 are the lengths of "<hash>" and "<video>". Each loop
        // ends when find() meets no further placeholder, and the video edge is read only in cases
        // that name one.
        for (std::size_t at; (at = story.find("<hash>")) != std::string::npos;)
            story.replace(at, 6, sha256("bytes of pic.png"));
        for (std::size_t at; (at = story.find("<video>")) != std::string::npos;)
            story.replace(at, 7, server->edge("act_1", "ad_videos").back());
        // The whole form is compared with an object of one key, so a story option must not cause a
        // name, a status or anything else to be sent with it.
        EXPECT_EQ(sent(), Json({{"object_story_spec", Json::parse(story)}}));
    }
}

}  // namespace
