// The SDK layer on the wire: paging, refusals, path encoding, the token,
// retries, timeouts, the base-URL check, connection reuse and uploads. Most
// cases run the zelto binary; writes and uploads, which need commands with
// many options, drive the SDK in-process against the same fake server.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "api/client.h"
#include "e2e/harness.h"
#include "e2e/helpers.h"
#include "fake_velquor/http.h"
#include "trellan_business/objects.h"

namespace {

using e2e::campaign_get;
using e2e::campaign_list;
using e2e::Env;
using e2e::NOT_AUTHENTICATED;
using fake_velquor::Fault;
using fake_velquor::Json;
namespace tb = trellan_business;

const std::string kAccount = "act_1";  // the account campaign_get() and campaign_list() name

// Fixture for these tests. Each one starts with account act_1, which belongs to business b9 and
// has five paused campaigns, c1 to c5, in the fake server. A test either runs the zelto binary or
// calls session() and uses the SDK objects in this process; both talk to the same server, so one
// request log covers both.
class SdkTest : public e2e::E2E {
protected:
    // The base SetUp has to run first, as everything below writes into server. The counts and
    // cursors that the tests expect rest on this data: changing the number or order of the
    // campaigns changes page counts, the cursors c2, c3 and c4, and the edge sizes.
    void SetUp() override {
        E2E::SetUp();
        server->put_object(kAccount,
                           {{"name", "Account"}, {"business", {{"id", "b9"}, {"name", "Biz"}}}});
        // The campaigns are linked in the order c1, c2 and so on to c5, and the server lists an
        // edge in link order, so a page of two ends at c2 and the next one at c4.
        for (int i = 1; i <= 5; ++i) {
            const std::string id = std::string("c").append(std::to_string(i));
            std::string name = "Campaign ";
            name += std::to_string(i);
            server->put_object(id, {{"name", name}, {"status", "PAUSED"}});
            server->link(kAccount, "campaigns", id);
        }
    }

    // An in-process session on the fake server, also the provided session.
    tb::Session& session(long timeout = 60) {
        // The address and token are read from the server at this moment. A test that replaces
        // server must call session() again, or its requests go to the address of the server that
        // is gone.
        tb::SessionSettings settings{server->token(), server->base_url(), timeout,
                                     std::string("zelto-ads/") + ZELTO_VERSION};
        // Assigning here destroys the session of an earlier call, so an SDK object built on that
        // session must not be used after a second session() in the same test.
        sdk_ = std::make_unique<tb::Session>(settings);
        // The provider looks up sdk_ when it is called, not now, so objects built without a
        // session, such as AdImage(kAccount), get the newest one. It captures this fixture and
        // must not outlive it.
        tb::set_session_provider([this] { return sdk_.get(); });
        return *sdk_;
    }

    // The provider goes first because it points into this fixture and would otherwise hand out a
    // session that no longer exists. The session goes before the base class takes down its part.
    void TearDown() override {
        tb::set_session_provider(nullptr);
        sdk_.reset();
        E2E::TearDown();
    }

    // Returns copies of the log entries with this method and path, in arrival order. The path is
    // compared decoded and without the base, so callers pass "/c1" and not "/v1/c1".
    std::vector<fake_velquor::LoggedRequest> requests_to(const std::string& method,
                                                         const std::string& path) {
        std::vector<fake_velquor::LoggedRequest> out;
        for (auto& r : requests())
            if (r.method == method && r.path == path) out.push_back(r);
        return out;
    }

    std::unique_ptr<tb::Session> sdk_;
};

// Five campaigns at two a page make three requests: c1 and c2, then c3 and c4 after cursor c2,
// then c5 after cursor c4. The first request carries no cursor at all.
TEST_F(SdkTest, PagesAreWalkedWithTheCursorOverOneConnection) {
    auto r = zelto(campaign_list(2));
    ASSERT_EQ(r.status, 0) << r.err;
    for (int i = 1; i <= 5; ++i)
        EXPECT_NE(r.out.find("Campaign " + std::to_string(i)), std::string::npos);

    auto pages = requests();
    ASSERT_EQ(pages.size(), 3u);
    std::vector<std::optional<std::string>> afters;
    for (const auto& p : pages) {
        EXPECT_EQ(p.path, "/act_1/campaigns");  // the `next` URL is never followed
        EXPECT_EQ(p.param("limit"), "2");
        EXPECT_EQ(p.param("fields"), pages[0].param("fields"));
        EXPECT_EQ(p.connection, 1);
        afters.push_back(p.param("after"));
    }
    // A missing parameter is nullopt and not an empty string, so this also proves that the first
    // request did not send an empty "after".
    EXPECT_EQ(afters, (std::vector<std::optional<std::string>>{std::nullopt, "c2", "c4"}));
    // The check in the loop sees only connections that carried a logged request; this count would
    // also show one that was opened and left unused.
    EXPECT_EQ(server->connections(), 1);
}

TEST_F(SdkTest, RefusalOnALaterPageEndsTheWalk) {
    // With nth at 3 the first two pages come from the store and only the third request is refused.
    server->add_fault({.method = "GET",
                       .path = "/act_1/campaigns",
                       .nth = 3,
                       .status = 400,
                       .body = R"({"error": {"message": "Page three refused", "code": 613}})"});
    auto r = zelto(campaign_list(2));
    EXPECT_EQ(r.status, 4);
    // Two pages had been read by then, yet none of their rows may be printed: a partial list could
    // be taken for the whole one.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("API error (613): Page three refused"), std::string::npos) << r.err;
    EXPECT_EQ(requests().size(), 3u);
}

TEST_F(SdkTest, RepeatedCursorEndsTheWalk) {
    // A server that answers every page with the same cursor (and a `next`
    // on another host) must neither be followed there nor forever.
    server->add_fault({.method = "GET",
                       .path = "/act_1/campaigns",
                       .nth = 0,
                       .status = 200,
                       .body = R"({"data": [{"id": "c1", "name": "Loop"}],
                                  "paging": {"cursors": {"after": "same"},
                                             "next": "http://192.0.2.1/v1/act_1/campaigns?after=same"}})"});
    auto r = zelto(campaign_list(1));
    EXPECT_EQ(r.status, 0) << r.err;
    auto log = requests();
    // The first request has no cursor and receives "same"; the second asks with "same" and
    // receives it again. That repeat ends the walk, and the run still counts as a success with
    // status 0.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].param("after"), "same");
}

// Each refusal is checked twice, through the binary and through the exception in this process, and
// both must give the same error line.
TEST_F(SdkTest, EveryShapeOfRefusal) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string content_type;
        std::string line;  // the error line of the binary
        // The code in the error body wins over the HTTP status, even on a 2xx answer: status 200
        // with code 2 gives 2. Without a usable code the HTTP status takes its place, so "Gone"
        // with status 404 gives 404.
        long long code;    // api_error_code()
        // Whether the exception carries a parsed body. It is false for HTML, an empty body and
        // JSON followed by further bytes; a body such as {"error": 17} is still JSON and is kept.
        bool body_is_json;
    };
    const std::vector<Case> cases = {
        {"full", 400,
         R"({"error": {"message": "Invalid parameter", "type": "OAuthException", "code": 100,
             "error_subcode": 1487, "error_user_title": "Title", "error_user_msg": "Fix it",
             "trace_id": "t1"}})",
         "application/json", "Error: API error (100): Invalid parameter", 100, true},
        {"no user message", 400, R"({"error": {"message": "Bad field", "code": 100}})",
         "application/json", "Error: API error (100): Bad field", 100, true},
        {"no code", 404, R"({"error": {"message": "Gone"}})", "application/json",
         "Error: API error (404): Gone", 404, true},
        {"html page", 403, "<html><body>Forbidden by proxy</body></html>", "text/html",
         "Error: API error (403): HTTP 403 Forbidden", 403, false},
        {"empty body", 401, "", "text/plain", "Error: API error (401): HTTP 401 Unauthorized", 401,
         false},
        {"2xx not JSON", 200, "this is not json", "text/plain",
         "Error: API error (200): The answer of the Velquor API could not be read (HTTP 200, not "
         "JSON).",
         200, false},
        {"2xx with error", 200, R"({"error": {"message": "Quiet failure", "code": 2}})",
         "application/json", "Error: API error (2): Quiet failure", 2, true},
        // An error that is no map holds no code; a text is its message.
        {"error as text", 400, R"({"error": "Something odd"})", "application/json",
         "Error: API error (400): Something odd", 400, true},
        {"error as a number", 400, R"({"error": 17})", "application/json",
         "Error: API error (400): HTTP 400 Bad Request", 400, true},
        // A NUL byte is no JSON: neither the rest nor its refusal is dropped.
        {"2xx cut by a NUL byte", 200,
         std::string(R"({"id": "c1", "name": "Half"})") + '\0' + R"({"error": {"code": 9}})",
         "application/json",
         "Error: API error (200): The answer of the Velquor API could not be read (HTTP 200, not "
         "JSON).",
         200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is scripted for every match because two requests ask for it in each pass: one
        // from the binary and one from the in-process read below.
        server->add_fault({.method = "GET",
                           .path = "/c1",
                           .nth = 0,
                           .status = c.status,
                           .body = c.body,
                           .content_type = c.content_type});
        auto r = zelto(campaign_get("c1"));
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.out, "");
        // Only the first line is compared, since a refusal with a user message prints more lines
        // after it, as the "full" case has one.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.line);

        try {
            // session() is called anew in each pass because the server is replaced at the end of
            // the pass and the new session must be built from its address.
            tb::Campaign("c1", &session()).api_get({"name"});
            ADD_FAILURE() << "no refusal";
        } catch (const tb::TrellanRequestError& e) {
            EXPECT_EQ(e.api_error_code(), c.code);
            EXPECT_EQ(e.http_status(), c.status);
            EXPECT_EQ(e.body().has_value(), c.body_is_json);
            // Rebuilds the binary's line from the parts of the exception, so the message and the
            // code are tied to what the user sees.
            EXPECT_EQ("Error: API error (" + std::to_string(e.api_error_code()) +
                          "): " + e.api_error_message(),
                      c.line);
        }
        // The next case scripts its own answer for every request.
        server = std::make_unique<fake_velquor::Server>();
        server->start();
        // The new server has neither the objects of SetUp nor the fault of the last case; c1 is
        // the only node these cases ask for.
        server->put_object("c1", {{"name", "Campaign 1"}});
    }
}

// Integers beyond 64 bits (ids, say) are shown and sent back with the
// digits the platform wrote, not rounded to floating point.
TEST_F(SdkTest, IntegersBeyondSixtyFourBitsKeepTheirDigits) {
    // This is 2^64, one more than the largest unsigned 64-bit integer. The value
    // 18446744073709551615 in the list below is that largest one and must come through as well.
    const std::string big = "18446744073709551616";
    // This is -2^63 - 1, one less than the smallest signed 64-bit integer.
    const std::string low = "-9223372036854775809";
    const std::string record = R"({"id": )" + big + R"(, "name": "Big", "spend_cap": )" + low +
                               R"(, "ids": [)" + big + R"(, 1.5, 18446744073709551615]})";
    // The record is scripted as text and not stored with put_object, because the JSON library
    // would turn integers of this size into floating point before they were ever sent.
    server->add_fault({.method = "GET", .path = "/c1", .nth = 0, .status = 200, .body = record});
    auto json = zelto({"--output", "json", "ads", "--ad-account-id", kAccount, "campaign", "get",
                       "c1", "--fields", "id,name,spend_cap,ids"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out, "[\n  {\n    \"id\": " + big +
                            ",\n    \"name\": \"Big\",\n    \"spend_cap\": " + low +
                            ",\n    \"ids\": [\n      " + big +
                            ",\n      1.5,\n      18446744073709551615\n    ]\n  }\n]\n");
    auto table = zelto({"--output", "plain", "ads", "--ad-account-id", kAccount, "campaign", "get",
                        "c1", "--fields", "id,ids"});
    ASSERT_EQ(table.status, 0) << table.err;
    // The plain form separates fields with a tab and puts a space after each comma in a list. The
    // wire form checked further down has no such spaces.
    EXPECT_EQ(table.out, big + "\t[" + big + ", 1.5, 18446744073709551615]\n");

    server->add_fault({.method = "POST",
                       .path = "/act_1/campaigns",
                       .status = 200,
                       .body = R"({"id": )" + big + "}"});
    auto created = zelto({"ads", "--ad-account-id", kAccount, "campaign", "create", "--name", "X",
                          "--objective", "OUTCOME_SALES"});
    EXPECT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(created.err, "Created campaign 'X' (ID: " + big + ")\n");

    // Sent back as parameters, the digits stay as they came.
    tb::Campaign campaign("c1", &session());
    // Only the id is asked for, but the scripted answer to every GET of /c1 holds the whole
    // record, so spend_cap and ids are there for the update. The POST does not match that fault
    // and reaches the store.
    campaign.api_get({"id"});
    server->clear_log();
    campaign.api_update({{"spend_cap", campaign.get("spend_cap")}, {"ids", campaign.get("ids")}});
    auto posts = requests_to("POST", "/c1");
    ASSERT_EQ(posts.size(), 1u);
    // A big integer on its own goes out as bare digits without quotes; a list goes out as compact
    // JSON with the digits unchanged inside.
    EXPECT_EQ(posts[0].form,
              (fake_velquor::Pairs{{"spend_cap", low},
                                   {"ids", "[" + big + ",1.5,18446744073709551615]"}}));

    // The id of an object read from a page.
    server->add_fault({.method = "GET",
                       .path = "/act_1/campaigns",
                       .status = 200,
                       .body = R"({"data": [{"id": )" + big + "}]}"});
    std::vector<std::string> ids;
    for (const auto& object : tb::Drumsay(kAccount, &session()).get_campaigns({"id"}))
        ids.push_back(object.get_id());
    // The page holds the id as a JSON number, while get_id() gives a string with exactly the same
    // digits.
    EXPECT_EQ(ids, std::vector<std::string>{big});
}

// An id may hold characters that have a meaning in a URL. Left bare, "a/b" would name two
// segments, "x?fields=token" would add a query, and ".." would be removed as a dot segment, so a
// request could reach another node.
TEST_F(SdkTest, AnyIdIsExactlyOnePathSegment) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a/b", "a%2Fb"},
        {"x?fields=token", "x%3Ffields%3Dtoken"},
        {"p#frag", "p%23frag"},
        {"100%", "100%25"},
        {"..", "%2E%2E"},
        {".", "%2E"},
        {"a b", "a%20b"},
        {"caf\xc3\xa9", "caf%C3%A9"},
        {"../../me", "%2E%2E%2F%2E%2E%2Fme"},
    };
    for (const auto& [id, encoded] : cases) {
        SCOPED_TRACE(id);
        server->clear_log();
        // The object is stored under the plain id, so the run can only succeed if the server
        // decodes the path back to exactly that id.
        server->put_object(id, {{"name", "Odd"}});
        auto r = zelto(campaign_get(id));
        EXPECT_EQ(r.status, 0) << r.err;
        auto log = requests();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].segments, std::vector<std::string>{id});
        // The decoded segment shows that the id arrived whole; the raw path shows how it was
        // written, for example that the dots of ".." travel as %2E%2E.
        EXPECT_EQ(log[0].raw_path, "/v1/" + encoded);
    }
}

TEST_F(SdkTest, TokenTravelsOnlyInTheHeader) {
    // A refusal that echoes the token (in its message or its user message)
    // must not bring it onto the screen.
    const std::string echoed = R"({"error": {"message": "Refused token )" + server->token() +
                               R"(", "code": 1, "error_user_msg": "Token )" + server->token() +
                               R"( is invalid"}})";
    server->add_fault({.method = "GET", .path = "/c2", .status = 400, .body = echoed});
    server->add_fault(
        {.method = "POST", .path = "/act_1/campaigns", .status = 400, .body = echoed});
    // The order matters, as the checks below pick runs by index: runs[2] is the refused read of c2
    // and runs[4] the refused create. The other three succeed against the store or walk its pages.
    std::vector<e2e::Result> runs = {
        zelto(campaign_list(2)), zelto(campaign_get("c1")), zelto(campaign_get("c2")),
        zelto(
            {"ads", "--ad-account-id", kAccount, "campaign", "update", "c3", "--name", "Renamed"}),
        zelto({"ads", "--ad-account-id", kAccount, "campaign", "create", "--name", "X",
               "--objective", "OUTCOME_SALES"})};
    // The rest of the message must still be there. Without this check the test would also pass if
    // the binary dropped the whole refusal text instead of blanking the token in it.
    EXPECT_EQ(runs[2].err.rfind("Error: API error (1): Refused token ", 0), 0u) << runs[2].err;
    EXPECT_NE(runs[4].err.find("\nToken "), std::string::npos) << runs[4].err;
    for (const auto& r : runs) {
        EXPECT_EQ(r.out.find(server->token()), std::string::npos);
        EXPECT_EQ(r.err.find(server->token()), std::string::npos) << r.err;
    }
    // A proxy named by the environment never sees a plain-http request.
    fake_velquor::Server proxy;
    // A second fake server plays the proxy. It needs no objects, since all that counts is whether
    // anyone connects to it.
    proxy.start();
    const std::string proxy_url = "http://127.0.0.1:" + std::to_string(proxy.port());
    runs.push_back(zelto(campaign_get("c1"), {.vars = {{"http_proxy", proxy_url},
                                                       {"HTTP_PROXY", proxy_url},
                                                       {"ALL_PROXY", proxy_url}}}));
    EXPECT_EQ(runs.back().status, 0) << runs.back().err;
    EXPECT_EQ(proxy.connections(), 0);

    // Keeps the loop below from passing on an empty log. The list alone makes three requests, for
    // c1 and c2, c3 and c4, and c5, and each other run adds at least one.
    ASSERT_GE(requests().size(), 7u);
    for (const auto& req : requests()) {
        SCOPED_TRACE(req.method + " " + req.path);
        EXPECT_TRUE(req.token_ok);
        EXPECT_EQ(req.user_agent, std::string("zelto-ads/") + ZELTO_VERSION);
        EXPECT_EQ((req.raw_path + "?" + req.raw_query).find(server->token()), std::string::npos);
        for (const auto& [k, v] : req.form) EXPECT_EQ(v.find(server->token()), std::string::npos);
    }
}

// A read may be repeated because it changes nothing. A write may have taken effect although its
// answer was an error, so sending it again could act twice.
TEST_F(SdkTest, ReadsAreTriedAgainWritesNever) {
    struct Case {
        const char* name;
        Fault fault;
        int status;
        // Requests the server must have logged in all, the first one included: 2 means one retry,
        // and 3 is where the client gives up on a 503 that never ends.
        std::size_t tries;
    };
    // The cases named "once" leave nth at 1, so the second try reaches the stored c1 and the run
    // ends with 0. Those with nth at 0 never get a good answer: the 503 is tried three times,
    // while the 400 and the one-hour Retry-After end after the first.
    const std::vector<Case> cases = {
        {"503 once", {.method = "GET", .path = "/c1", .status = 503, .body = "busy"}, 0, 2},
        {"429 once", {.method = "GET", .path = "/c1", .status = 429, .body = "{}"}, 0, 2},
        {"dropped once", {.method = "GET", .path = "/c1", .drop = true}, 0, 2},
        {"503 every time",
         {.method = "GET", .path = "/c1", .nth = 0, .status = 503, .body = "busy"},
         4,
         3},
        {"400 is final",
         {.method = "GET", .path = "/c1", .nth = 0, .status = 400, .body = "{}"},
         4,
         1},
        {"Retry-After too long to wait",
         {.method = "GET",
          .path = "/c1",
          .nth = 0,
          .status = 429,
          .body = "{}",
          .headers = {{"Retry-After", "3600"}}},
         4,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each case drops the faults and the log of the case before; a leftover
        // fault with nth at 0 would answer this case too.
        server = std::make_unique<fake_velquor::Server>();
        server->start();
        server->put_object("c1", {{"name", "Campaign 1"}});
        server->add_fault(c.fault);
        auto r = zelto(campaign_get("c1"));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(requests().size(), c.tries);
    }

    // Writes: one request whatever the answer.
    for (const char* method : {"POST", "DELETE"}) {
        SCOPED_TRACE(method);
        server = std::make_unique<fake_velquor::Server>();
        server->start();
        server->put_object("c1", {{"name", "Campaign 1"}});
        // This is the same 503 that makes a read try again, so a single logged request shows that
        // the method decides and not the status.
        server->add_fault(
            {.method = method, .path = "/c1", .nth = 0, .status = 503, .body = "busy"});
        tb::Campaign campaign("c1", &session());
        EXPECT_THROW(std::string(method) == "POST" ? campaign.api_update({{"name", "x"}})
                                                   : campaign.api_delete(),
                     tb::TrellanRequestError);
        EXPECT_EQ(requests_to(method, "/c1").size(), 1u);
    }
}

// libcurl sends a request again on a fresh connection when a reused one
// closes without an answer; for a write the platform may already have acted.
TEST_F(SdkTest, WriteDroppedOnAReusedConnectionIsNotSentAgain) {
    // DELETE through the binary: the name is read first, on the same connection.
    server->add_fault({.method = "DELETE", .path = "/c1", .drop = true});
    auto r = zelto({"ads", "--ad-account-id", kAccount, "campaign", "delete", "c1", "--force"});
    // No answer at all ends with status 1, while a refusal by the API ends with 4.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("Error: cannot reach the Velquor API: ", 0), 0u) << r.err;
    EXPECT_EQ(requests_to("DELETE", "/c1").size(), 1u);
    // The fault covers one match only. A second DELETE would have reached the store and removed
    // c1, so its presence confirms what the log says.
    EXPECT_TRUE(server->object("c1").has_value());

    // POST in-process: a read opens the connection, the create is dropped.
    server->clear_log();
    server->add_fault({.method = "POST", .path = "/act_1/campaigns", .drop = true});
    tb::Drumsay account(kAccount, &session());
    // This read opens the connection that the create then reuses. On a fresh connection the drop
    // would not exercise the resend described above.
    account.api_get({"name"});
    try {
        account.create_campaign({{"name", "Once"}});
        ADD_FAILURE() << "the dropped create did not fail";
    } catch (const tb::TransportError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cannot reach the Velquor API: ", 0), 0u);
    }
    EXPECT_EQ(requests_to("POST", "/act_1/campaigns").size(), 1u);
    // Still the five campaigns of SetUp: a create that was sent again would have been stored as a
    // sixth.
    EXPECT_EQ(server->edge(kAccount, "campaigns").size(), 5u);

    // An upload: libcurl can rewind a file part, so only the session stops it.
    server->add_fault({.method = "POST", .path = "/act_1/ad_images", .drop = true});
    // The dropped create closed its connection, so another read is needed to have an open one for
    // the upload to reuse.
    account.api_get({"name"});
    tb::AdImage image(kAccount);
    image.set(tb::AdImage::Field::filename, e2e::temp_file("once.png", "png"));
    EXPECT_THROW(image.remote_create(), tb::TransportError);
    EXPECT_EQ(requests_to("POST", "/act_1/ad_images").size(), 1u);
}

TEST_F(SdkTest, StalledServerEndsTheRunAfterTheTimeout) {
    // The delay has to exceed the whole answer deadline, which is 5 s for a timeout of 1, and it
    // applies to every match so that a repeated read would stall too.
    server->add_fault({.method = "GET", .path = "/c1", .nth = 0, .delay_ms = 10000});
    auto r = zelto(campaign_get("c1"), {.vars = {{"ZELTO_TIMEOUT", "1"}}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("Error: cannot reach the Velquor API: ", 0), 0u) << r.err;
    // One line break means one error line, however the run got there; the next check keeps the
    // request URL out of it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_EQ(r.err.find("http://"), std::string::npos);
}

TEST_F(SdkTest, SettingsRefusedBeforeAnyRequest) {
    // The URLs below carry the port of the running server, so a setting that slipped past its
    // check would really connect and show up in the connection count.
    const std::string port = std::to_string(server->port());
    struct Case {
        std::map<std::string, std::optional<std::string>> vars;
        bool with_token;
        int status;
        std::string err_start;
    };
    const std::vector<Case> cases = {
        {{}, false, 3, NOT_AUTHENTICATED},
        {{{"ACCESS_TOKEN", ""}}, true, 3, NOT_AUTHENTICATED},
        // 0.0.0.0 reaches this host: only the check keeps the token off the wire.
        {{{"ZELTO_API_URL", "http://0.0.0.0:" + port + "/v1"}},
         true,
         2,
         "Error: ZELTO_API_URL uses plain http"},
        {{{"ZELTO_API_URL", "HTTP://0.0.0.0:" + port + "/v1"}},
         true,
         2,
         "Error: ZELTO_API_URL uses plain http"},
        {{{"ZELTO_API_URL", "http://127.0.0.1@0.0.0.0:" + port + "/v1"}},
         true,
         2,
         "Error: ZELTO_API_URL must not"},
        {{{"ZELTO_API_URL", "ftp://127.0.0.1:" + port + "/v1"}},
         true,
         2,
         "Error: ZELTO_API_URL must start"},
        {{{"ACCESS_TOKEN", "abc\r\nX-Injected: 1"}},
         true,
         2,
         "Error: ACCESS_TOKEN holds a line break"},
        {{{"ZELTO_API_URL", "notaurl"}}, true, 2, "Error: ZELTO_API_URL is not a valid URL."},
        {{{"ZELTO_API_URL", "http://velquor.example/v1"}},
         true,
         2,
         "Error: ZELTO_API_URL uses plain http for the host 'velquor.example'"},
        {{{"ZELTO_TIMEOUT", "soon"}}, true, 2, "Error: ZELTO_TIMEOUT must be a whole number"},
        {{{"ZELTO_TIMEOUT", "0"}}, true, 2, "Error: ZELTO_TIMEOUT must be a whole number"},
        {{{"ZELTO_TIMEOUT", "-1"}}, true, 2, "Error: ZELTO_TIMEOUT must be a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err_start);
        auto r = zelto(campaign_get("c1"), {.vars = c.vars, .with_token = c.with_token});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    }
    // None of the runs above may even open a connection, as the settings are checked before the
    // network is touched.
    EXPECT_EQ(server->connections(), 0);

    // Loopback names are accepted.
    auto r = zelto(campaign_get("c1"),
                   {.vars = {{"ZELTO_API_URL", "http://localhost:" + port + "/v1/"}}});
    // The base here ends in a slash, which must not lead to a doubled slash that misses c1. It
    // also shows the server was reachable all along.
    EXPECT_EQ(r.status, 0) << r.err;
}

// The base URL is parsed once and every request URL is built from its
// parts. A query or fragment, even an empty one that the URL parser reads as
// none, would drop each request path behind it: such a base is refused. A
// spelling the parser takes for plain http to this host goes straight to it,
// whatever proxy the environment names, since the proxy would see the token.
TEST_F(SdkTest, BaseUrlIsTakenFromItsParsedParts) {
    fake_velquor::Server proxy;
    proxy.start();
    const std::string proxy_url = "http://127.0.0.1:" + std::to_string(proxy.port());
    const std::vector<std::string> proxy_vars = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                                 "HTTPS_PROXY", "all_proxy",  "ALL_PROXY"};
    // The refusals are run with all six variables set at once; the accepted spellings further down
    // take them one at a time, so that each variable is tested without another one covering for
    // it.
    e2e::Vars all_proxies;
    for (const auto& name : proxy_vars) all_proxies[name] = proxy_url;

    const e2e::Args del = {"ads", "campaign", "delete", "c1", "--force"};
    // This account stays empty because the creates go to act_1. Its list is therefore one request
    // in every pass, which the exact request sequence below relies on.
    server->put_object("act_9", {{"name", "Empty"}});
    const e2e::Args list = {"ads", "--ad-account-id", "act_9", "campaign", "list"};
    const e2e::Args create = {"ads",      "--ad-account-id", kAccount,
                              "campaign", "create",          "--name",
                              "New",      "--objective",     "OUTCOME_SALES"};
    const std::string base = server->base_url();  // http://127.0.0.1:<port>/v1
    const std::string port = std::to_string(server->port());

    // Appending "/c1" to a base that ends in "#" would put the path into the fragment, so a DELETE
    // would go to /v1 itself. The same holds for "?", where the path would become the query.
    for (const std::string& url : {base + "#", base + "/#", base + "#/", base + "?", base + "/?",
                                   base + "?#", base + "?limit=1"}) {
        for (const auto& args : {del, list, create}) {
            SCOPED_TRACE(url + " " + args[2] + " " + args.back());
            e2e::Vars vars = all_proxies;
            vars["ZELTO_API_URL"] = url;
            auto r = zelto(args, e2e::env_with(vars));
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "Error: ZELTO_API_URL must not hold a query or a fragment.\n");
        }
    }
    EXPECT_EQ(server->connections(), 0);

    for (const std::string& url :
         {"http:/127.0.0.1:" + port + "/v1", "Http:/127.0.0.1:" + port + "/v1",
          "HTTP:/127.0.0.1:" + port + "/v1/", "http:/localhost:" + port + "/v1"}) {
        for (const auto& proxy_var : proxy_vars) {
            SCOPED_TRACE(url + " " + proxy_var);
            // The delete of the pass before removed c1, so it is put back each time.
            server->put_object("c1", {{"name", "First"}});
            const e2e::Vars vars = {{"ZELTO_API_URL", url}, {proxy_var, proxy_url}};
            server->clear_log();
            auto deleted = zelto(del, e2e::env_with(vars));
            EXPECT_EQ(deleted.status, 0) << deleted.err;
            // The name in this line comes from the read that precedes the delete, which is why the
            // sequence below starts with a GET.
            EXPECT_EQ(deleted.err, "Deleted campaign 'First' (c1).\n");
            auto listed = zelto(list, e2e::env_with(vars));
            EXPECT_EQ(listed.status, 0) << listed.err;
            auto created = zelto(create, e2e::env_with(vars));
            EXPECT_EQ(created.status, 0) << created.err;
            std::vector<std::string> seen;
            for (const auto& req : requests()) {
                EXPECT_TRUE(req.token_ok);
                seen.push_back(req.method + " " + req.raw_path);
            }
            // The raw paths show that the base path /v1 survives the odd spellings and the
            // trailing slash, with no slash missing or doubled.
            EXPECT_EQ(seen, (std::vector<std::string>{"GET /v1/c1", "DELETE /v1/c1",
                                                      "GET /v1/act_9/campaigns",
                                                      "POST /v1/act_1/campaigns"}));
        }
    }
    EXPECT_EQ(proxy.connections(), 0);
}

// Covers how each kind of value is written on the wire and in which order, first for a write and
// then for a read.
TEST_F(SdkTest, ParametersKeepTheirOrderAndWireText) {
    tb::Drumsay account(kAccount, &session());
    tb::Params params = tb::Params::object();
    params["name"] = "Süd & Nord=1";
    params["daily_budget"] = 5000;
    params["negative"] = -3;
    params["ratio"] = 0.1;
    params["whole"] = 2.0;
    params["enabled"] = false;
    params["nothing"] = nullptr;
    params["special_ad_categories"] = Json::array({"HOUSING", 1});
    params["targeting"] = Json::parse(R"({"geo": {"countries": ["DE"]}, "age_min": 18})");
    auto created = account.create_campaign(params);

    auto posts = requests_to("POST", "/act_1/campaigns");
    ASSERT_EQ(posts.size(), 1u);
    // A text goes out as it is and other scalars as their JSON text, except that 2.0 becomes "2".
    // Null is sent as the word null and not left out; lists and maps become compact JSON. The
    // comparison is ordered, so a changed order fails as well.
    const fake_velquor::Pairs expected = {
        {"name", "Süd & Nord=1"},
        {"daily_budget", "5000"},
        {"negative", "-3"},
        {"ratio", "0.1"},
        {"whole", "2"},
        {"enabled", "false"},
        {"nothing", "null"},
        {"special_ad_categories", R"(["HOUSING",1])"},
        {"targeting", R"({"geo":{"countries":["DE"]},"age_min":18})"},
    };
    EXPECT_EQ(posts[0].form, expected);
    EXPECT_FALSE(created.get_id().empty());
    // The new object holds only the id from the answer; the parameters sent are not copied into
    // it.
    EXPECT_EQ(created.export_all_data(), Json({{"id", created.get_id()}}));

    // Reads: fields first, joined with ',', then the parameters in order.
    server->clear_log();
    auto records =
        account.get_campaigns({"name", "status"}, {{"limit", 3}, {"effective_status", {"PAUSED"}}})
            .records();
    // Five campaigns from SetUp and the one created above. At three a page that makes two
    // requests, the second one after cursor c3.
    EXPECT_EQ(records.size(), 6u);
    auto reads = requests();
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].query, (fake_velquor::Pairs{{"fields", "name,status"},
                                                   {"limit", "3"},
                                                   {"effective_status", R"(["PAUSED"])"}}));
    EXPECT_EQ(reads[1].param("after"), "c3");
    // The id is part of the record although the fields asked for were only name and status.
    EXPECT_EQ(records[0], Json({{"name", "Campaign 1"}, {"status", "PAUSED"}, {"id", "c1"}}));
}

TEST_F(SdkTest, RawCallGivesTheBodyText) {
    const std::string insights =
        R"({"data":[{"impressions":"12","spend":"3.40"}],"paging":{"cursors":{}}})";
    server->add_fault(
        {.method = "GET", .path = "/act_1/insights", .status = 200, .body = insights});
    auto& api = session();
    auto raw =
        api.call("GET", {kAccount, "insights"}, {{"level", "ad"}, {"fields", "impressions,spend"}});
    // The text is compared byte for byte, so the raw call must hand on what the server sent
    // without parsing and printing it again.
    EXPECT_EQ(raw.body(), insights);
    // Here fields is a parameter like any other and stays in second place, unlike in
    // get_campaigns, which puts it first.
    EXPECT_EQ(requests().back().query,
              (fake_velquor::Pairs{{"level", "ad"}, {"fields", "impressions,spend"}}));

    server->add_fault({.method = "GET",
                       .path = "/act_1/insights",
                       .status = 400,
                       .body = R"({"error": {"message": "Bad metric", "code": 100}})"});
    // Raw applies to good answers only: a refusal still becomes the exception and is not returned
    // as text.
    EXPECT_THROW(api.call("GET", {kAccount, "insights"}), tb::TrellanRequestError);
}

TEST_F(SdkTest, LargeUploadsAreStreamedAndHashed) {
    namespace fs = std::filesystem;
    const std::uint64_t size = 50ull * 1024 * 1024;
    std::string path = e2e::temp_file("big banner.png", "");
    {
        int fd = ::open(path.c_str(), O_WRONLY);
        // Setting the length without writing gives a file that reads as zeros and takes hardly any
        // disk space.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);  // sparse: zeros
        ::close(fd);
    }
    fake_velquor::http::Sha256 sha;
    std::string zeros(1 << 20, '\0');
    // Hashes the same content without reading the file: 50 rounds of 1 MiB make exactly 50 MiB.
    // The size has to stay a multiple of the block, or the last round would hash bytes that the
    // file does not have.
    for (std::uint64_t done = 0; done < size; done += zeros.size())
        sha.update(zeros.data(), zeros.size());
    const std::string digest = sha.hex();

    // Called for its side effect: the image and the video below are built without a session and
    // take the provided one.
    session();
    tb::AdImage image(kAccount);
    image.set(tb::AdImage::Field::filename, path);
    image.remote_create();
    EXPECT_EQ(image.get(tb::AdImage::Field::hash), digest);

    tb::AdVideo video(kAccount);
    video.set(tb::AdVideo::Field::filepath, path);
    video.remote_create();
    EXPECT_FALSE(video.get_id().empty());

    auto log = requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].path, "/act_1/ad_images");
    // The name sent is the last part of the path, without the directory. Size and digest are
    // worked out by the server from what arrived, so they show that the whole file came through.
    EXPECT_EQ(log[0].files, Json::array({{{"field", "filename"},
                                          {"name", "big banner.png"},
                                          {"size", size},
                                          {"sha256", digest}}}));
    EXPECT_EQ(log[1].path, "/act_1/ad_videos");
    // The video's path is set as filepath, but its form field on the wire is "source".
    EXPECT_EQ(log[1].files[0]["field"], "source");
    EXPECT_EQ(log[1].files[0]["size"], size);
    EXPECT_EQ(server->connections(), 1);

    tb::AdImage missing(kAccount);
    missing.set(tb::AdImage::Field::filename, path + ".gone");
    EXPECT_THROW(missing.remote_create(), std::runtime_error);
    // The log still holds just the two uploads, so the missing file was noticed before a request
    // went out.
    EXPECT_EQ(requests().size(), 2u);
    fs::remove(path);
}

// The deadline of an answer runs from the end of the upload: a platform that
// asks for the body with "100 Continue" does not start it early, so a long
// upload over a slow uplink is not cut.
TEST_F(SdkTest, ASlowUploadIsNotCutByTheAnswerDeadline) {
    // Read in pieces of 256 KiB, 80 MiB takes 320 reads, and 320 pauses of 20 ms make 6.4 s, which
    // is beyond the 5 s deadline. A smaller file or a faster rate would let the test pass without
    // testing anything.
    const std::uint64_t size = 80ull * 1024 * 1024;  // about 6.5 s at the rate below
    std::string path = e2e::temp_file("slow.png", "");
    {
        int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        ::close(fd);
    }
    server->read_bodies_slowly(256 * 1024, 20);
    session(1);  // ZELTO_TIMEOUT=1: an answer must come within 5 s
    tb::AdImage image(kAccount);
    image.set(tb::AdImage::Field::filename, path);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(image.remote_create());
    // Confirms that the upload really took longer than the deadline; otherwise the success above
    // would prove nothing.
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    auto log = requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].files[0]["size"], size);
    std::filesystem::remove(path);
}

// Only a regular file is uploaded: a pipe or a device would block the run
// or send without end.
TEST_F(SdkTest, UploadOfWhatIsNoRegularFileIsRefused) {
    std::string fifo = e2e::temp_file("pipe.png", "");
    // The helper leaves a regular file at this path, and mkfifo fails when the name is taken, so
    // the file is removed and only its name is used.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        // Runs in a program of its own with a limit of 10 s. Opening a pipe that nobody writes to
        // blocks, and /dev/zero never ends, so a failure here would otherwise hang the whole test
        // run.
        auto r = e2e::run_program(ZELTO_UPLOAD_PROBE, {path, kAccount}, {.timeout_seconds = 10},
                                  server.get());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Error: cannot read the file '" + path + "': it is not a regular file\n");
    }
    EXPECT_EQ(server->connections(), 0);
    std::filesystem::remove(fifo);
}

TEST_F(SdkTest, BusinessIdIsLookedUpOnlyWhenNoneIsGiven) {
    ::setenv("ACCESS_TOKEN", server->token().c_str(), 1);
    ::setenv("ZELTO_API_URL", server->base_url().c_str(), 1);
    ::unsetenv("ZELTO_TIMEOUT");
    server->put_object("act_2", {{"name", "No business"}});
    zelto::api::get_api();
    EXPECT_EQ(zelto::api::get_ad_account(kAccount).get_id(), kAccount);
    // Setting up the API and making an account handle must not send anything; the lookup counts
    // below start from that.
    EXPECT_TRUE(requests().empty());

    using Id = std::optional<std::string>;
    struct Case {
        Id business, account, expected;
        std::size_t lookups;
    };
    // A given id wins without a request, and an empty text counts as not given. With no account
    // there is nothing to ask, so the result is empty at no cost. The account act_2 has no
    // business, so one lookup is made and still finds none.
    const std::vector<Case> cases = {
        {"b1", kAccount, "b1", 0},
        {"", kAccount, "b9", 1},
        {std::nullopt, kAccount, "b9", 1},
        {"", "", std::nullopt, 0},
        {std::nullopt, std::nullopt, std::nullopt, 0},
        {std::nullopt, "act_2", std::nullopt, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.business.value_or("-") + " " + c.account.value_or("-"));
        server->clear_log();
        EXPECT_EQ(zelto::api::resolve_business_id(c.business, c.account), c.expected);
        auto log = requests();
        ASSERT_EQ(log.size(), c.lookups);
        // The account is dereferenced only inside this branch, which is reached only by cases that
        // name one; the others may hold nullopt.
        if (c.lookups) {
            EXPECT_EQ(log[0].method + " " + log[0].path + "?" + log[0].raw_query,
                      "GET /" + *c.account + "?fields=business");
        }
    }
}

}  // namespace
