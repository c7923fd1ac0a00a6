// The `guidance` group (recommendations) through the real binary against the fake server.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/helpers.h"

namespace {

using e2e::Args;
using e2e::Env;
using e2e::Result;
using fake_velquor::Json;

// Runs the zelto binary's `ads guidance list` command against a fake server and checks exit
// status, stdout, stderr and the requests made. The fixture seeds five wrapper objects linked to
// act_1; a wrapper holds zero or more recommendations, and the command flattens them into one row
// per recommendation. The tests share this seed and change it through the server where a case
// needs other data, paging or a refused request. Between them they cover JSON, plain and table
// output, empty results, usage errors, API refusals, malformed data and help text.
class Guidance : public e2e::E2E {
protected:
    void SetUp() override {
        // The base set-up has to come first, because the seeding below already uses `server`.
        E2E::SetUp();
        // Wrappers as the platform returns them: a list under "recommendations".
        server->seed(Json::parse(R"({
            "objects": {
                "act_1": {"id": "act_1"},
                "w1": {"recommendations": [
                    {"type": "BUDGET", "body": "own body", "recommendation_stage": "PRE",
                     "recommendation_content": {"lift_estimate": "5%", "body": "content body",
                                                "link": "https://x"},
                     "blame_field": "daily_budget"},
                    {"type": "CREATIVE", "opportunity_score_lift": 2}
                ]},
                "w2": {"name": "no recommendations"},
                "w3": {"recommendations": null},
                "w4": {"recommendations": []},
                "w5": {"recommendations": [
                    {"type": "AUDIENCE", "recommendation_content": null},
                    {"type": "PLACEMENT", "recommendation_content": {}, "body": "b"}
                ]}
            },
            "edges": {"act_1/recommendations": ["w1", "w2", "w3", "w4", "w5"]}
        })"));
    }
};

// Five wrappers yield four rows: w1 and w5 give two each, while a missing (w2), null (w3) or empty
// (w4) list adds none and is no error. Null or empty content in w5 leaves the recommendation as it
// was, without a "recommendation_content" key.
TEST_F(Guidance, EachRecommendationMergedWithItsContent) {
    server->set_page_size(2);  // the wrappers come over three pages
    Result r = zelto({"--output", "json", "ads", "guidance", "list"}, e2e::with_account("act_1"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The content's "body" takes the recommendation's place; its other keys follow.
    EXPECT_EQ(Json::parse(r.out).dump(),
              R"([{"type":"BUDGET","body":"content body","recommendation_stage":"PRE",)"
              R"("blame_field":"daily_budget","lift_estimate":"5%","link":"https://x"},)"
              R"({"type":"CREATIVE","opportunity_score_lift":2},)"
              R"({"type":"AUDIENCE"},)"
              R"({"type":"PLACEMENT","body":"b"}])");

    // Two wrappers per page split five as 2, 2 and 1, hence three requests. Each must repeat the
    // same path and fields, and none may send a limit, so the page size stays the server's choice.
    auto log = requests();
    ASSERT_EQ(log.size(), 3u);
    for (const auto& req : log) {
        EXPECT_EQ(req.method, "GET");
        EXPECT_EQ(req.path, "/act_1/recommendations");
        EXPECT_EQ(req.param("fields"), "recommendations");
        EXPECT_FALSE(req.param("limit"));
    }
}

TEST_F(Guidance, ColumnsOfTableAndPlain) {
    Result r = zelto({"--output", "plain", "ads", "--ad-account-id", "act_1", "guidance", "list"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Plain output has no header and keeps a tab for every absent value, so fields stay in fixed
    // positions: CREATIVE has no stage, which leaves two tabs before its lift of 2.
    EXPECT_EQ(r.out,
              "BUDGET\tPRE\t\t5%\tcontent body\n"
              "CREATIVE\t\t2\t\t\n"
              "AUDIENCE\t\t\t\t\n"
              "PLACEMENT\t\t\t\tb\n");

    r = zelto({"ads", "--ad-account-id", "act_1", "guidance", "list"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string header = r.out.substr(0, r.out.find('\n'));
    std::size_t at = 0;
    for (const char* column :
         {"TYPE", "RECOMMENDATION_STAGE", "OPPORTUNITY_SCORE_LIFT", "LIFT_ESTIMATE", "BODY"}) {
        // Searching from the previous match checks the order of the columns as well as their
        // presence. Once one is missing, `at` becomes npos and the later columns fail too.
        std::size_t found = header.find(column, at);
        EXPECT_NE(found, std::string::npos) << column << " in " << header;
        at = found;
    }
    // The BUDGET row does carry a blame field and a link, so this proves that the table leaves
    // them out; the JSON output keeps both.
    EXPECT_EQ(r.out.find("BLAME_FIELD"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("https://x"), std::string::npos) << r.out;
}

TEST_F(Guidance, NoRecommendations) {
    server->put_object("act_2", {{"id", "act_2"}});
    // w2 exists but has no "recommendations" key, so act_2 gets a wrapper without rows, unlike
    // act_9.
    server->link("act_2", "recommendations", "w2");
    for (const char* account : {"act_2", "act_9"}) {  // act_9: no wrapper at all
        SCOPED_TRACE(account);
        Result r = zelto({"ads", "--ad-account-id", account, "guidance", "list"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        // The notice goes to stderr, which keeps stdout empty for scripts, and the status stays 0.
        EXPECT_EQ(r.err, "No results.\n");
    }
}

TEST_F(Guidance, NoAccountAndRefusals) {
    // An unset account and an empty one must end the same way, before anything is sent.
    for (const auto& env : {Env{}, e2e::with_account("")}) {
        Result r = zelto({"ads", "guidance", "list"}, env);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, e2e::NO_AD_ACCOUNT);
    }
    EXPECT_TRUE(requests().empty());

    // A refusal on a later page drops the rows already built; no user message.
    server->set_page_size(2);
    // With two wrappers per page, request 3 is the last one. By then w1's two rows have arrived
    // with page one, so the empty stdout shows that nothing is printed until all pages are in.
    for (int nth : {1, 3}) {
        SCOPED_TRACE(nth);
        server->clear_log();
        server->add_fault(e2e::refuse("GET", "/act_1/recommendations", nth));
        Result r = zelto({"ads", "guidance", "list"}, e2e::with_account("act_1"));
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, e2e::REFUSAL_LINE);
    }

    // The command has no --limit option, so this is a usage error with status 2, not an API
    // failure with status 4.
    Result r = zelto({"ads", "guidance", "list", "--limit", "5"}, e2e::with_account("act_1"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--limit"), std::string::npos) << r.err;
}

TEST_F(Guidance, UnexpectedShapesEndWithOneErrorLine) {
    struct Case {
        const char* label;
        const char* wrapper;
    };
    const std::vector<Case> cases = {
        {"recommendations not a list", R"({"recommendations": {"type": "X"}})"},
        {"recommendation not a map", R"({"recommendations": ["X"]})"},
        {"content not a map",
         R"({"recommendations": [{"type": "X", "recommendation_content": "c"}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Replaces w1 alone; w5 stays valid, yet one malformed wrapper must fail the whole run
        // with no partial output.
        server->put_object("w1", Json::parse(c.wrapper));
        Result r =
            zelto({"--output", "json", "ads", "guidance", "list"}, e2e::with_account("act_1"));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        // Calling rfind with position 0 can match only at the start, so this is a prefix test; the
        // rest of the message is left open.
        EXPECT_EQ(r.err.rfind("Error: The recommendations of the Velquor API came in an unexpected "
                              "form: ",
                              0),
                  0u)
            << r.err;
        // The first newline must be the last character, so the error is exactly one line. Empty
        // stderr would also pass here, as both sides become npos; the prefix check above rules
        // that out.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

TEST_F(Guidance, HelpPages) {
    const std::vector<e2e::HelpCase> cases = {
        {{"ads", "guidance", "--help"},
         "ads guidance [OPTIONS] COMMAND [ARGS]...\n",
         {"Get ad recommendations and guidance.\n\n"
          "Surfaces OAH (Orvane Advice Hub) recommendations for the\n"
          "configured ad account. Designed to read pre-flight and mid-flight\n"
          "guidance before or after creating campaigns, ad sets, and ads.\n\n"
          "Examples:\n    zelto ads guidance list\n    zelto --output json ads guidance list\n"},
         {"list"}},
        // The examples of list are prose: re-wrapped into one flowing line.
        {{"ads", "guidance", "list", "--help"},
         "ads guidance list [OPTIONS]\n",
         {"List account-level ad recommendations.\n\n"
          "Examples: zelto ads guidance list zelto --output json ads guidance list\n"},
         {"--help"}},
    };
    e2e::expect_help_pages(*server, cases);
    // Help has to be answered locally, without contacting the server.
    EXPECT_TRUE(requests().empty());
}

}  // namespace
