// Hostile and broken answers: whatever the platform (or anything on the
// network path) sends back, the run ends with one clear line and the
// documented status, without crashing, showing the token, running without
// end or growing without bound.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/helpers.h"
#include "trellan_business/objects.h"

namespace {

using e2e::campaign_get;
using e2e::campaign_list;
using e2e::Env;
using fake_velquor::Fault;
using fake_velquor::Json;
namespace tb = trellan_business;

const std::string kAccount = "act_1";  // the account campaign_get() and campaign_list() name

std::vector<std::string> campaign_create(const std::string& name) {
    return {"ads", "--ad-account-id", kAccount,       "campaign", "create", "--name",
            name,  "--objective",     "OUTCOME_SALES"};
}

// nested(3) is "[[[]]]": the innermost list is empty, so the depth equals the number of opening
// brackets.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Fixture with a small known store: one account and three paused campaigns, c1 to c3. A test
// scripts what the server answers, runs the program or uses the library against it, and compares
// status, output and often the number of requests. Tests that need another token call restart()
// before they add their faults.
class Hostile : public e2e::E2E {
protected:
    void SetUp() override {
        // The base creates and starts the server that seed() fills, so it has to run first.
        E2E::SetUp();
        seed(*server);
    }

    // Static and given its server, so that SetUp() and restart() fill their servers alike. The
    // links are made in the order c1, c2, c3, so a page of two ends at c2, which a test below
    // looks for as the cursor.
    static void seed(fake_velquor::Server& s) {
        s.put_object(kAccount, {{"name", "Account"}});
        for (int i = 1; i <= 3; ++i) {
            const std::string id = e2e::numbered("c", i);
            s.put_object(id, {{"name", e2e::numbered("Campaign ", i)}, {"status", "PAUSED"}});
            s.link(kAccount, "campaigns", id);
        }
    }

    // A fresh server (another token, say) with the same store.
    void restart(const std::string& token) {
        // The assignment destroys the previous server. Faults added to that one do not carry over,
        // and zelto() uses the new one from the next call on, because it asks for the pointer each
        // time.
        server = std::make_unique<fake_velquor::Server>(Json::object(), token);
        server->start();
        seed(*server);
    }

    std::size_t count(const std::string& method, const std::string& path) {
        auto log = requests();
        return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const auto& r) {
            return r.method == method && r.path == path;
        }));
    }
};

TEST_F(Hostile, DeeplyNestedAnswersAreRefusedAsUnreadable) {
    const std::string deep = nested(105000);
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string line;
    };
    const std::string too_deep = "nested deeper than 512 levels).";
    // The enclosing object is one level itself: with nested(512) inside, the depth is 513 and is
    // refused, while nested(511) below makes exactly 512 and is read. The code shown is the HTTP
    // status, 200 or 400; the refusal's own code 1 does not appear, as its body is not read.
    const std::vector<Case> cases = {
        {"an answer", 200, deep,
         "Error: API error (200): The answer of the Velquor API could not be "
         "read (HTTP 200, " +
             too_deep},
        {"a field", 200, R"({"id": "c1", "name": )" + deep + "}",
         "Error: API error (200): The answer of the Velquor API could not be "
         "read (HTTP 200, " +
             too_deep},
        {"a refusal", 400, R"({"error": {"message": "x", "code": 1, "detail": )" + deep + "}}",
         "Error: API error (400): The answer of the Velquor API could not be "
         "read (HTTP 400, " +
             too_deep},
        {"one level too many", 200, R"({"id": "c1", "name": )" + nested(512) + "}",
         "Error: API error (200): The answer of the Velquor API could not be "
         "read (HTTP 200, " +
             too_deep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->add_fault({.method = "GET", .path = "/c1", .status = c.status, .body = c.body});
        auto r = zelto(campaign_get("c1"));
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.line + "\n");
    }

    // At the limit the value is read and printed.
    server->add_fault({.method = "GET",
                       .path = "/c1",
                       .status = 200,
                       .body = R"({"id": "c1", "name": )" + nested(511) + "}"});
    auto r =
        zelto({"--output", "json", "ads", "--ad-account-id", kAccount, "campaign", "get", "c1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("[]"), std::string::npos);
}

TEST_F(Hostile, TheTokenIsBlankedInWhatARefusalShowsHoweverItIsWritten) {
    // A token with a '/' and a non-ASCII letter, so that JSON can write it
    // in several ways.
    restart("t\xc3\xb6k/en-42");
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"plain", 400, R"({"error": {"message": "bad tök/en-42 here", "code": 190}})",
         "Error: API error (190): bad *** here\n"},
        {"escaped letters", 400,
         R"({"error": {"message": "bad \u0074\u00f6k\/en-42", "code": 190}})",
         "Error: API error (190): bad ***\n"},
        {"escaped key of a 2xx answer", 200,
         R"({"\u0065rror": {"message": "t\u00F6k\/en-42!", "code": 2}})",
         "Error: API error (2): ***!\n"},
        {"as the error itself", 400, R"({"error": "t\u00f6k/en-42"})",
         "Error: API error (400): ***\n"},
        {"percent-encoded, as a URL echoes it", 400,
         R"({"error": {"message": "GET /x?access_token=t%C3%B6k%2Fen-42&a=1", "code": 190}})",
         "Error: API error (190): GET /x?access_token=***&a=1\n"},
        {"percent-encoded in lower case, every byte", 400,
         R"({"error": {"message": "%74%c3%b6%6b%2f%65%6e%2d%34%32.", "code": 190}})",
         "Error: API error (190): ***.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->add_fault({.method = "GET", .path = "/c1", .status = c.status, .body = c.body});
        auto r = zelto(campaign_get("c1"));
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.err, c.err);
    }

    // The user message of a create, and a key that echoes the token.
    server->add_fault({.method = "POST",
                       .path = "/act_1/campaigns",
                       .status = 400,
                       .body = R"({"error": {"message": "No", "code": 100, "t\u00f6k/en-42": 1,
                                             "error_user_msg": "Token t\u00f6k\/en-42 expired"}})"});
    // A create also prints error_user_msg on a second line, so that text has to be blanked too.
    // The member whose key is the token is not printed; the library check at the end looks at
    // keys.
    auto r = zelto(campaign_create("X"));
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "Error: API error (100): No\nToken *** expired\n");
    // %B6 and %2f mix upper and lower case hex digits within one token.
    server->add_fault({.method = "POST",
                       .path = "/act_1/campaigns",
                       .status = 400,
                       .body = R"({"error": {"message": "No", "code": 100,
                                             "error_user_msg": "Token t%C3%B6k%2fen-42 expired"}})"});
    r = zelto(campaign_create("X"));
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "Error: API error (100): No\nToken *** expired\n");
    // Goes through the library instead of the program, because the exception gives access to the
    // parsed body. There the member named by the token must have become "***", so keys are blanked
    // and not just values.
    try {
        tb::SessionSettings settings{server->token(), server->base_url(), 60, "zelto-ads/test"};
        tb::Session session(settings);
        server->add_fault({.method = "POST",
                           .path = "/act_1/campaigns",
                           .status = 400,
                           .body = R"({"error": {"message": "No", "t\u00f6k/en-42": 1}})"});
        tb::Drumsay(kAccount, &session).create_campaign({{"name", "X"}});
        ADD_FAILURE() << "no refusal";
    } catch (const tb::TrellanRequestError& e) {
        ASSERT_TRUE(e.body());
        EXPECT_EQ(*e.body(), Json::parse(R"({"error": {"message": "No", "***": 1}})"));
    }
}

TEST_F(Hostile, BlankingEndsForTokensOfAsterisksAndForLargeRefusals) {
    // The mark *** contains each of these tokens, so a search that looked again at replaced text
    // would find a new match without end. With the token ** the message a**b** has to become
    // a***b***, one mark for each occurrence.
    for (const std::string token : {"*", "**", "***"}) {
        SCOPED_TRACE(token);
        restart(token);
        server->add_fault(
            {.method = "GET",
             .path = "/c1",
             .status = 400,
             .body = R"({"error": {"message": "a)" + token + "b" + token + R"(", "code": 1}})"});
        auto r = zelto(campaign_get("c1"), {.timeout_seconds = 10});
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.err, "Error: API error (1): a***b***\n");
    }

    // 16 MB of the token over and over beside the error: one linear pass.
    restart("test-token");
    // Adding 11 bytes at a time up to 16,777,216 gives about 1.5 million occurrences, none of them
    // in the part that is printed.
    std::string junk;
    while (junk.size() < (16u << 20)) junk += "test-token ";
    server->add_fault({.method = "GET",
                       .path = "/c1",
                       .status = 400,
                       .body = R"({"junk": ")" + junk +
                               R"(", "error": {"message": "test-token test-token", "code": 1}})"});
    auto r = zelto(campaign_get("c1"));
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "Error: API error (1): *** ***\n");
}

TEST_F(Hostile, AnAnswerThatDripsEndsAtTheOverallDeadline) {
    // Two bytes every quarter second never trip the stall limit.
    server->add_fault({.method = "POST",
                       .path = "/act_1/campaigns",
                       .status = 200,
                       .body = R"({"id": "1")" + std::string(400, ' ') + "}",
                       .drip_bytes = 2,
                       .drip_ms = 250});
    // The body is 411 bytes long; at 2 bytes every 250 ms it would need about 51 seconds. With
    // ZELTO_TIMEOUT at 1 the run has to give up after 5 seconds, well inside the harness limit of
    // 30.
    auto r = zelto(campaign_create("Slow"), {.vars = {{"ZELTO_TIMEOUT", "1"}}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Error: cannot reach the Velquor API: no complete answer "
              "within 5 seconds; the request was sent, "
              "check whether it took effect\n");
    // A write is not repeated after a broken answer, because it may already have taken effect.
    EXPECT_EQ(count("POST", "/act_1/campaigns"), 1u);
}

TEST_F(Hostile, AnEndlessWalkOfPagesStopsAtTheLimit) {
    // Pages of fresh cursors, each with numbers 500 lists deep (small to
    // send, large to hold and to print): what the walk holds reaches its
    // limit after a few pages.
    std::string deep_numbers = std::string(500, '[') + "1";
    // Adds 19,999 numbers to the first, 20,000 in all, in about 41 KB of text. Twenty such pages
    // stay under 1 MB on the wire, so the limit of 256 MB that ends the walk counts the memory
    // held, not the bytes received.
    for (int i = 1; i < 20000; ++i) deep_numbers += ",1";
    deep_numbers += std::string(500, ']');
    server->add_fault({.method = "GET",
                       .path = "/act_1/campaigns",
                       .nth = 0,
                       .endless_page_bytes = 1,
                       .endless_member = deep_numbers});
    auto r = zelto(campaign_list(1));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Error: the pages of one list would take more than 256 MB of memory to hold\n");
    EXPECT_LE(count("GET", "/act_1/campaigns"), 20u);
}

TEST_F(Hostile, AnEndlessWalkOfBlankPaddedPagesStopsAtTheSizeLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "reading 256 MB of answers takes half a minute in the sanitizer build";
#endif
    // Blanks hold nothing once read, so the total size of the answers is
    // what ends this walk.
    server->add_fault(
        {.method = "GET", .path = "/act_1/campaigns", .nth = 0, .endless_page_bytes = 4u << 20});
    auto r = zelto(campaign_list(1));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: the pages of one list come to more than 256 MB\n");
    // Pages of 4 MB: 64 of them make 256 MB, so the 65th at the latest goes over the limit.
    EXPECT_LE(count("GET", "/act_1/campaigns"), 65u);
}

TEST_F(Hostile, AReadIsSentAtMostThreeTimesInAll) {
    // The second page goes out on the reused connection, which closes
    // without answering; libcurl's own re-send counts as one of the three.
    server->add_fault(
        {.method = "GET", .path = "/act_1/campaigns", .nth = 2, .times = 10, .drop = true});
    // With a limit of 2 the first page holds c1 and c2, and the next request carries after=c2. The
    // fault begins with that second request and lasts for ten, more than the three tries allowed,
    // so no try can succeed.
    auto r = zelto(campaign_list(2));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("Error: cannot reach the Velquor API: ", 0), 0u) << r.err;
    auto log = requests();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const auto& q) { return q.param("after") == "c2"; }),
              3);
}

TEST_F(Hostile, ARedirectIsARefusalWithItsStatus) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Fault fault;
        std::string err;
    };
    // The first two redirects carry a Location and a body that would pass for a success. Taken at
    // face value, the create would report id 99 and the get would show "Moved"; followed, the get
    // would show c2. An answer with an error member is reported by that error, so the 302 gives
    // code 7 instead of 302.
    const std::vector<Case> cases = {
        {"create",
         campaign_create("X"),
         {.method = "POST",
          .path = "/act_1/campaigns",
          .status = 308,
          .body = R"({"id": "99"})",
          .headers = {{"Location", "/v1/act_1/campaigns"}}},
         "Error: API error (308): HTTP 308 Permanent Redirect\n"},
        {"get",
         campaign_get("c1"),
         {.method = "GET",
          .path = "/c1",
          .status = 301,
          .body = R"({"id": "c1", "name": "Moved"})",
          .headers = {{"Location", "/v1/c2"}}},
         "Error: API error (301): HTTP 301 Moved Permanently\n"},
        {"with an error member",
         campaign_get("c1"),
         {.method = "GET",
          .path = "/c1",
          .status = 302,
          .body = R"({"error": {"message": "Elsewhere", "code": 7}})"},
         "Error: API error (7): Elsewhere\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->clear_log();
        server->add_fault(c.fault);
        auto r = zelto(c.args);
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        ASSERT_EQ(requests().size(), 1u);  // never followed
    }
    // The three seeded campaigns and no fourth: the redirected create did not reach the store.
    EXPECT_EQ(server->edge(kAccount, "campaigns").size(), 3u);
}

TEST_F(Hostile, AnAnswerCutInsideItsHeadersIsATransportError) {
    const std::string cut = "HTTP/1.1 200 OK\r\nContent-Type: applic";
    // nth = 0 covers every matching request, so the repeats get the same cut answer and the read
    // gives up after its third try.
    server->add_fault({.method = "GET", .path = "/c1", .nth = 0, .raw = cut});
    auto r = zelto(campaign_get("c1"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "Error: cannot reach the Velquor API: the answer was cut "
              "off inside its headers\n");
    EXPECT_EQ(count("GET", "/c1"), 3u);

    server->add_fault({.method = "POST", .path = "/act_1/campaigns", .raw = cut});
    r = zelto(campaign_create("X"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "Error: cannot reach the Velquor API: the answer was cut "
              "off inside its headers; the request was "
              "sent, check whether it took effect\n");
    EXPECT_EQ(count("POST", "/act_1/campaigns"), 1u);
}

TEST_F(Hostile, LargeAnswersKeepOnlyWhatIsUsed) {
    // 2 MB of small numbers; and numbers 500 lists deep, small to send but
    // large to hold and to print.
    std::string numbers = "[0";
    while (numbers.size() < (2u << 20)) numbers += ",1";
    numbers += "]";
    std::string deep_numbers = std::string(500, '[') + "1";
    // Makes 300,000 numbers in about 0.6 MB of text, far below the 256 MB that holding them would
    // exceed.
    for (int i = 1; i < 300000; ++i) deep_numbers += ",1";
    deep_numbers += std::string(500, ']');
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Fault fault;
        int status;
        std::string err;
    };
    // The same 2 MB list stands once beside the error and once inside it. Beside it, the list is
    // dropped and the error is reported with its code 5. Inside it, the error passes 1 MB and is
    // not read, so the line falls back to the HTTP status 400 as the code. The third case is a
    // success that cannot be held, and it ends with status 1 instead of 4.
    const std::vector<Case> cases = {
        {"a refusal beside a large member",
         campaign_get("c1"),
         {.method = "GET",
          .path = "/c1",
          .status = 400,
          .body = R"({"junk": )" + numbers + R"(, "error": {"message": "Refused", "code": 5}})"},
         4,
         "Error: API error (5): Refused\n"},
        {"a refusal whose error is large",
         campaign_get("c1"),
         {.method = "GET",
          .path = "/c1",
          .status = 400,
          .body = R"({"error": {"message": "Refused", "code": 5, "junk": )" + numbers + "}}"},
         4,
         "Error: API error (400): The answer of the Velquor API could not be "
         "read (HTTP 400, its error is "
         "larger than 1 MB).\n"},
        {"a 2xx answer too large to hold",
         campaign_create("X"),
         {.method = "POST",
          .path = "/act_1/campaigns",
          .status = 200,
          .body = R"({"id": "7", "x": )" + deep_numbers + "}"},
         1,
         "Error: the answer of the Velquor API would take more than 256 MB of "
         "memory to hold\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->add_fault(c.fault);
        auto r = zelto(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }

    // The body of a refusal is its "error" member alone.
    tb::SessionSettings settings{server->token(), server->base_url(), 60, "zelto-ads/test"};
    tb::Session session(settings);
    // The members before and after the error, junk and more, both have to be gone from the body.
    server->add_fault({.method = "GET",
                       .path = "/c1",
                       .status = 400,
                       .body = R"({"junk": )" + numbers +
                               R"(, "error": {"message": "Refused", "code": 5}, "more": {}})"});
    try {
        tb::Campaign("c1", &session).api_get({"name"});
        ADD_FAILURE() << "no refusal";
    } catch (const tb::TrellanRequestError& e) {
        ASSERT_TRUE(e.body());
        EXPECT_EQ(*e.body(), Json::parse(R"({"error": {"message": "Refused", "code": 5}})"));
    }
}

TEST_F(Hostile, ControlCharactersReachATerminalOnlyAsEscapes) {
    // The literal is split after \x9b because the hex escape would otherwise take in the digits 31
    // that follow. \xc2\x9b is U+009B in UTF-8, a single character that some terminals treat like
    // ESC followed by [.
    const std::string evil =
        "Evil\x1b]0;owned\x07\x1b[2J\xc2\x9b"
        "31m\rX";
    server->put_object("c1", {{"name", evil}, {"status", "PAUSED"}});
    server->add_fault({.method = "GET",
                       .path = "/c2",
                       .nth = 0,
                       .status = 400,
                       .body = R"({"error": {"message": "bad\u001b[2Jthing\u0007", "code": 1}})"});
    // What a terminal gets: each control character as visible text. U+009B becomes \x9b, one
    // escape for the character rather than two for its bytes.
    const std::string shown = "Evil\\x1b]0;owned\\x07\\x1b[2J\\x9b31m\\rX";

    for (const std::string format : {"table", "plain"}) {
        SCOPED_TRACE(format);
        auto args = campaign_get("c1");
        args.insert(args.begin(), {"--output", format});
        auto tty = zelto(args, {.tty = true});
        EXPECT_EQ(tty.status, 0) << tty.err;
        EXPECT_NE(tty.out.find(shown), std::string::npos) << tty.out;
        EXPECT_EQ(tty.out.find('\x1b'), std::string::npos);
        EXPECT_EQ(tty.out.find('\x07'), std::string::npos);
        // The harness turns off output processing on its pseudo-terminal, so a carriage return
        // found here could only come from the program.
        EXPECT_EQ(tty.out.find('\r'), std::string::npos);
        auto piped = zelto(args);
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_NE(piped.out.find(evil), std::string::npos);  // scripts get the bytes
    }

    auto tty = zelto(campaign_get("c2"), {.tty = true});
    EXPECT_EQ(tty.status, 4);
    // The red colour codes are the program's own and stay real escape bytes, while those of the
    // message are spelled out. The whole line is compared, since a search for ESC would find the
    // colours.
    EXPECT_EQ(tty.err, "\x1b[31mError: API error (1): bad\\x1b[2Jthing\\x07\x1b[0m\n");
    auto piped = zelto(campaign_get("c2"));
    EXPECT_EQ(piped.err, "Error: API error (1): bad\x1b[2Jthing\x07\n");

    // The success line of a create shows the id the platform returned.
    server->add_fault({.method = "POST",
                       .path = "/act_1/campaigns",
                       .nth = 0,
                       .status = 200,
                       .body = R"({"id": "9\u001b[2J"})"});
    // The id appears twice, in the success line on standard error and in the record on standard
    // output, and both need escaping.
    tty = zelto(campaign_create("X"), {.tty = true});
    EXPECT_EQ(tty.status, 0) << tty.err;
    EXPECT_EQ(tty.err, "\x1b[32mCreated campaign 'X' (ID: 9\\x1b[2J)\x1b[0m\n");
    EXPECT_NE(tty.out.find("9\\x1b[2J"), std::string::npos) << tty.out;
    EXPECT_EQ(tty.out.find('\x1b'), std::string::npos);

    // The delete question names the object as the platform does.
    tty = zelto({"ads", "campaign", "delete", "c1"}, {.input = "n\n", .tty = true});
    EXPECT_EQ(tty.status, 1);
    // Only the start is compared, which is the question with the name in it; the prompt and the
    // abort message come after it.
    EXPECT_EQ(tty.err.rfind("Delete campaign '" + shown + "' (c1)?", 0), 0u) << tty.err;
    piped = zelto({"ads", "campaign", "delete", "c1"}, {.input = "n\n"});
    EXPECT_EQ(piped.err.rfind("Delete campaign '" + evil + "' (c1)?", 0), 0u) << piped.err;

    // A refusal that no command handles (the business lookup) is one line.
    server->add_fault({.method = "GET",
                       .path = "/act_1",
                       .nth = 0,
                       .status = 400,
                       .body = R"({"error": {"message": "no\u001b[2J", "code": 2}})"});
    // The listing first looks up the business of act_1 and fails there. This path ends with 1
    // rather than 4 and prints its line without colour, yet the text is escaped in the same way.
    tty = zelto({"ads", "--ad-account-id", "act_1", "catalog", "list"}, {.tty = true});
    EXPECT_EQ(tty.status, 1);
    EXPECT_EQ(tty.err, "Error: API error (2): no\\x1b[2J\n");
    piped = zelto({"ads", "--ad-account-id", "act_1", "catalog", "list"});
    EXPECT_EQ(piped.err, "Error: API error (2): no\x1b[2J\n");
}

// Every line that carries text from the platform shows its control
// characters as escapes on a terminal, and keeps the bytes when piped.
TEST_F(Hostile, EveryLineWithPlatformTextIsShownSafelyOnATerminal) {
    const std::string evil = "\x1b]0;owned\x07\x1b[2J";
    const std::string shown = "\\x1b]0;owned\\x07\\x1b[2J";
    // One command that prints platform text, with the ending expected on a terminal and in a pipe.
    // Only endings are compared, so a case need not spell out earlier lines such as the one for
    // the created dataset.
    struct Case {
        const char* label;
        std::function<void(fake_velquor::Server&)> setup;
        std::vector<std::string> args;
        std::string tty_tail;    // how standard error (or output) ends on a terminal
        std::string piped_tail;  // how it ends when piped
        bool on_stdout = false;
    };
    const std::vector<Case> cases = {
        {"the delete success line keeps the name on one line",
         [&](auto& s) {
             // A line break inside the name is escaped as well on a terminal, or the success line
             // would be split in two.
             s.put_object("c9", {{"name", "two\nlines" + evil}});
         },
         {"ads", "campaign", "delete", "c9", "--force"},
         "\x1b[32mDeleted campaign 'two\\nlines" + shown + "' (c9).\x1b[0m\n",
         "Deleted campaign 'two\nlines" + evil + "' (c9).\n"},
        {"the user assigned to a new dataset",
         [&](auto& s) {
             s.put_object("me", {{"id", "u" + evil}});
         },
         {"ads", "--business-id", "b1", "dataset", "create", "--name", "X"},
         "\nAssigned current user (u" + shown + ") to dataset.\n",
         "\nAssigned current user (u" + evil + ") to dataset.\n"},
        {"the warning of a refused assignment",
         [&](auto& s) {
             s.put_object("me", {{"id", "u1"}});
             // The dataset itself is created by the first POST. The second is the assignment, and
             // its refusal leaves only a warning: the run still ends with 0.
             s.add_fault({.method = "POST",
                          .nth = 2,
                          .status = 400,
                          .body = R"({"error": {"message": "No\u001b[2J rights", "code": 10}})"});
         },
         {"ads", "--business-id", "b1", "dataset", "create", "--name", "X"},
         "\nWarning: Could not assign user to dataset: No\\x1b[2J rights\n",
         "\nWarning: Could not assign user to dataset: No\x1b[2J rights\n"},
        {"an insights body keeps its line breaks, tabs and returns",
         [&](auto& s) {
             // Unlike a name, this body is a text of its own: \r, \n and \t pass through while
             // ESC, BEL and U+009B are escaped. The program adds the final line break, and the
             // text goes to standard output, hence the true at the end.
             s.add_fault({.method = "GET",
                          .path = "/act_1/insights",
                          .status = 200,
                          .body = "{\"data\": []}\r\n\tnote " + evil + " \xc2\x9b"});
         },
         {"ads", "--ad-account-id", kAccount, "insights", "get"},
         "{\"data\": []}\r\n\tnote " + shown + " \\x9b\n",
         "{\"data\": []}\r\n\tnote " + evil + " \xc2\x9b\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (bool tty : {true, false}) {
            SCOPED_TRACE(tty ? "terminal" : "piped");
            // Set up again for each of the two runs: the first delete has removed c9, and a
            // scripted answer may have been used up.
            c.setup(*server);
            auto r = zelto(c.args, {.tty = tty});
            EXPECT_EQ(r.status, 0) << r.err;
            const std::string& text = c.on_stdout ? r.out : r.err;
            EXPECT_TRUE(e2e::ends_with(text, tty ? c.tty_tail : c.piped_tail)) << text;
        }
    }
}

// A write whose body is large enough for a client to ask leave with
// "Expect: 100-continue", refused with a 417 and an error: the refusal is
// reported as such, and the request goes out once.
TEST_F(Hostile, A417ToALargeWriteIsARefusal) {
    // A value of 3 MB would not fit into one command-line argument on Linux, so it is passed as @
    // and the path of a file.
    const std::string targeting =
        e2e::temp_file("targeting.json", R"({"geo_locations": {"countries": ["US"]}, "note": ")" +
                                             std::string(3 << 20, 'x') + "\"}");
    server->add_fault({.method = "POST",
                       .path = "/act_1/ad_sets",
                       .status = 417,
                       .body = R"({"error": {"message": "Expectation refused", "code": 417}})",
                       .refuse_expectation = true});
    auto r = zelto({"ads", "--ad-account-id", kAccount, "pellock", "create", "c1", "--name", "S",
                    "--optimization-goal", "LINK_CLICKS", "--billing-event", "IMPRESSIONS",
                    "--targeting", "@" + targeting});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "Error: API error (417): Expectation refused\n");
    // A client that dropped the Expect header and sent the request again would show up here as 2.
    EXPECT_EQ(count("POST", "/act_1/ad_sets"), 1u);
    std::filesystem::remove(targeting);
}

// A JSON option file is read in linear time, and what it may hold is bounded:
// an object of many keys is sent whole and in order; a file of many small
// values that would take gigabytes to hold is refused before any request.
TEST_F(Hostile, AJsonOptionFileIsReadInLinearTimeAndBoundedMemory) {
    const std::vector<std::string> pellock_create = {"ads",
                                                     "--ad-account-id",
                                                     kAccount,
                                                     "pellock",
                                                     "create",
                                                     "c1",
                                                     "--name",
                                                     "S",
                                                     "--optimization-goal",
                                                     "LINK_CLICKS",
                                                     "--billing-event",
                                                     "IMPRESSIONS",
                                                     "--targeting"};

    std::string keys =
        R"({"geo_locations":{"countries":["US"]},"targeting_automation":{"optivo_audience":0})";
    // The first key added is k199999 with value 0, the last k0 with 199999. The falling order
    // exposes a reader that sorts its keys, since the text sent would then differ from the file.
    for (int i = 0; i < 200000; ++i)
        keys += ",\"k" + std::to_string(199999 - i) + "\":" + std::to_string(i);
    keys += "}";
    const std::string many_keys = e2e::temp_file("many_keys.json", keys);
    auto args = pellock_create;
    args.push_back("@" + many_keys);
    auto r = zelto(args);
    EXPECT_EQ(r.status, 0) << r.err;
    auto log = requests();
    ASSERT_EQ(log.size(), 1u);
    // The file is written without spaces, so it must equal the sent parameter byte for byte, which
    // covers order and completeness at once.
    EXPECT_TRUE(log[0].param("targeting") == keys);  // not printed: 3 MB
    std::filesystem::remove(many_keys);

    server->clear_log();
    // The loop builds about 21 million empty lists in 60 MB of text: three bytes each in the file,
    // but a whole value each once parsed. So the file is below the limit and its parsed form above
    // it.
    std::string lists = "[[]";
    while (lists.size() < (60u << 20)) lists += ",[]";
    lists += "]";
    const std::string many_lists = e2e::temp_file("many_lists.json", lists);
    args = pellock_create;
    args.push_back("@" + many_lists);
    r = zelto(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "Error: --targeting: the JSON would take more than 256 MB of memory to hold.\n");
    EXPECT_TRUE(requests().empty());
    std::filesystem::remove(many_lists);
}

// A created record is shown with its own fields as the columns: one of
// 150,000 fields is rendered whole, in every format, in time linear in its
// fields.
TEST_F(Hostile, ARecordOfManyFieldsIsRenderedWhole) {
    constexpr int kFields = 150000;
    // Written out as text: the JSON library's ordered objects would take
    // quadratic time to build here.
    std::string body = R"({"id":"1")", json = "[\n  {\n    \"id\": \"1\"";
    // The expected text of each format grows along with the body. The id column is two wide
    // because of its header, so its value is padded to "1 "; in the others a header such as F12
    // and its value v12 are equally long and need no padding.
    std::string header = "ID", dashes = "--", row = "1 ", plain = "1";
    for (int i = 0; i < kFields; ++i) {
        const std::string n = std::to_string(i);
        body += ",\"f" + n + "\":\"v" + n + "\"";
        json += ",\n    \"f" + n + "\": \"v" + n + "\"";
        header += "  F" + n;
        dashes += "  " + std::string(n.size() + 1, '-');
        row += "  v" + n;
        plain += "\tv" + n;
    }
    body += "}";
    json += "\n  }\n]";
    // nth = 0, because the same answer serves the runs of all three formats.
    server->add_fault(
        {.method = "POST", .path = "/act_1/campaigns", .nth = 0, .status = 200, .body = body});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"table", header + "\n" + dashes + "\n" + row + "\n"},
        {"plain", plain + "\n"},
        {"json", json + "\n"},
    };
    for (const auto& [format, out] : cases) {
        SCOPED_TRACE(format);
        auto args = campaign_create("Wide");
        args.insert(args.begin(), {"-o", format});
        auto r = zelto(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "Created campaign 'Wide' (ID: 1)\n");
        EXPECT_TRUE(r.out == out) << r.out.substr(0, 200);  // not printed whole: 4 MB
    }
}

TEST_F(Hostile, AnErrorCodeKeepsTheDigitsThePlatformSent) {
    tb::SessionSettings settings{server->token(), server->base_url(), 60, "zelto-ads/test"};
    tb::Session session(settings);
    struct Case {
        std::string code;
        long long value;
    };
    // The text is kept digit for digit while the number is clamped to the range of long long:
    // 18446744073709551616 gives 9223372036854775807, and -9223372036854775809 gives the lowest
    // value. That one is written as -9223372036854775807LL - 1 because 9223372036854775808, which
    // the minus sign would apply to, does not fit a long long.
    const std::vector<Case> cases = {{"18446744073709551615", 9223372036854775807LL},
                                     {"-5", -5},
                                     {"100", 100},
                                     {"9223372036854775807", 9223372036854775807LL},
                                     {"18446744073709551616", 9223372036854775807LL},
                                     {"-9223372036854775809", -9223372036854775807LL - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        server->add_fault({.method = "GET",
                           .path = "/c1",
                           .status = 400,
                           .body = R"({"error": {"message": "m", "code": )" + c.code + "}}"});
        try {
            tb::Campaign("c1", &session).api_get({"name"});
            ADD_FAILURE() << "no refusal";
        } catch (const tb::TrellanRequestError& e) {
            EXPECT_EQ(e.api_error_code_text(), c.code);
            EXPECT_EQ(e.api_error_code(), c.value);
        }
        // The error line shows the code as the platform sent it.
        server->add_fault({.method = "GET",
                           .path = "/c1",
                           .status = 400,
                           .body = R"({"error": {"message": "m", "code": )" + c.code + "}}"});
        auto r = zelto(campaign_get("c1"));
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.err, "Error: API error (" + c.code + "): m\n");
    }
}

}  // namespace
