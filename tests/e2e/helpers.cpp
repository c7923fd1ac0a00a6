/*
 * Builds command lines, environments and scripted server answers for the tests, and holds the
 * longer checks that command groups share. Some expect_ functions judge a finished result or
 * request log; others run the program against the given server first and then compare its output,
 * status and log. expect_delete_flow takes the longest path: for each entry of delete_answers() it
 * restores the object, clears the log, runs the command and checks both the text and the requests.
 */
#include "e2e/helpers.h"

#include <algorithm>
#include <utility>

#include "fake_velquor/http.h"

namespace e2e {

using fake_velquor::Fault;

Args concat(Args a, const Args& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

fake_velquor::Pairs with(fake_velquor::Pairs pairs, const fake_velquor::Pairs& more) {
    pairs.insert(pairs.end(), more.begin(), more.end());
    return pairs;
}

const std::string NO_AD_ACCOUNT =
    "Error: No ad account configured.\n"
    "Use --ad-account-id or set the AD_ACCOUNT_ID environment variable.\n";

const std::string NO_BUSINESS =
    "Error: No business ID available.\n"
    "Use --business-id, set BUSINESS_ID, or configure an ad account\n"
    "with --ad-account-id / AD_ACCOUNT_ID so the business can be resolved.\n";

const std::string NOT_AUTHENTICATED =
    "Error: Not authenticated. Set the ACCESS_TOKEN environment variable.\n";

const std::string CREATIVE_FIELDS =
    "name,id,effective_object_story_id,status,thumbnail_url,image_hash,object_story_spec,"
    "asset_feed_spec,title,body";

const std::string REFUSAL_BODY =
    R"({"error": {"message": "Invalid parameter", "type": "OAuthException", "code": 100,
        "error_user_title": "Bad budget", "error_user_msg": "Budget too low."}})";
const std::string REFUSAL_LINE = "Error: API error (100): Invalid parameter\n";
const std::string REFUSAL_LINE_WITH_USER_MESSAGE =
    "Error: API error (100): Invalid parameter\nBudget too low.\n";

Fault answer(std::string method, std::string path, int nth, int times, int status,
             std::string body) {
    Fault fault;
    fault.method = std::move(method);
    fault.path = std::move(path);
    fault.nth = nth;
    fault.times = times;
    fault.status = status;
    fault.body = std::move(body);
    return fault;
}

Fault refuse(std::string method, std::string path, int nth, std::string body) {
    return answer(std::move(method), std::move(path), nth, 1, 400, std::move(body));
}

Env with_account(std::optional<std::string> account, std::string input) {
    Env env;
    // Without an account the variable is absent altogether, since run_program builds the
    // environment from nothing and takes over only PATH from the test process.
    if (account) env.vars["AD_ACCOUNT_ID"] = *account;
    env.input = std::move(input);
    return env;
}

std::string numbered(const std::string& prefix, int n, const std::string& suffix) {
    std::string text = prefix;
    text.append(std::to_string(n)).append(suffix);
    return text;
}

Env env_with(Vars vars, std::string input, bool with_token) {
    Env env;
    env.vars = std::move(vars);
    env.input = std::move(input);
    env.with_token = with_token;
    return env;
}

Args campaign_list(int limit) {
    return {"ads",     "--ad-account-id",    "act_1", "campaign", "list",
            "--limit", std::to_string(limit)};
}

Args campaign_get(const std::string& id) {
    return {"ads", "--ad-account-id", "act_1", "campaign", "get", id};
}

std::string sha256(const std::string& data) {
    fake_velquor::http::Sha256 digest;
    digest.update(data.data(), data.size());
    return digest.hex();
}

bool ends_with(const std::string& text, const std::string& tail) {
    // The size test comes first because the subtraction is unsigned and would wrap for a tail
    // longer than the text.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string indented(const std::string& text) {
    std::string out;
    bool line_start = true;
    for (char ch : text) {
        // The indent waits for the first character of a line, so empty lines stay empty: "a\n\nb"
        // becomes "  a\n\n  b".
        if (line_start && ch != '\n') out += "  ";
        out += ch;
        line_start = ch == '\n';
    }
    return out;
}

std::vector<std::string> examples_block(const std::string& page, const std::string& heading) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // The <= lets a final empty line through: "a\n" gives "a" and then "" at pos 2, after which
    // pos is 3 and the loop ends.
    while (pos <= page.size()) {
        std::size_t end = page.find('\n', pos);
        if (end == std::string::npos) end = page.size();
        lines.push_back(page.substr(pos, end - pos));
        pos = end + 1;
    }
    std::vector<std::string> block;
    std::string indent;
    bool inside = false;
    for (const auto& line : lines) {
        if (!inside) {
            std::size_t at = line.find(heading);
            // The heading must stand alone on its line, with nothing but spaces before it; the
            // same words inside a sentence do not start the block.
            if (at != std::string::npos && line.find_first_not_of(' ') == at &&
                line.size() == at + heading.size()) {
                inside = true;
                indent = line.substr(0, at);
                block.push_back(heading);
            }
            continue;
        }
        // The first empty line closes the block. A page without the heading never gets here and
        // gives an empty list.
        if (line.empty()) break;
        // With an indent of two, "    zelto ads" becomes "  zelto ads", which keeps the nesting
        // inside the block; a line indented less is kept as it is.
        block.push_back(line.rfind(indent, 0) == 0 ? line.substr(indent.size()) : line);
    }
    return block;
}

void expect_help(const Result& r, const HelpCase& c) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(c.usage), std::string::npos) << c.usage << "\nnot in:\n" << r.out;
    if (!c.examples.empty()) {
        EXPECT_EQ(examples_block(r.out), c.examples) << r.out;
    }
    std::size_t at = 0;
    for (const auto& text : c.blocks) {
        const std::string block = indented(text);
        std::size_t found = r.out.find(block);
        EXPECT_NE(found, std::string::npos) << "missing:\n" << block << "\nin:\n" << r.out;
        // Blocks may appear in any order; the largest end is kept, and the options are searched
        // only from there on.
        if (found != std::string::npos) at = std::max(at, found + block.size());
    }
    // The options (or commands) follow the help text, in declaration order.
    for (const auto& option : c.options) {
        std::size_t found = r.out.find(option, at);
        EXPECT_NE(found, std::string::npos) << option << " not after position " << at << " in:\n"
                                            << r.out;
        // The position moves to the start of the match, not past it, so an option may begin no
        // earlier than the one before.
        if (found != std::string::npos) at = found;
    }
    // "[default: <value>]", possibly wrapped.
    std::vector<std::string> defaults;
    for (std::size_t p = 0; (p = r.out.find("[default:", p)) != std::string::npos; ++p) {
        // 9 is the length of "[default:". Blanks and line breaks before the value are skipped, so
        // "[default:\n   25]" gives "25".
        const std::size_t value = r.out.find_first_not_of(" \n", p + 9);
        defaults.push_back(r.out.substr(value, r.out.find(']', value) - value));
    }
    EXPECT_EQ(defaults, c.shown_defaults) << r.out;
}

void expect_help_pages(const fake_velquor::Server& server, const std::vector<HelpCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        expect_help(run_zelto(c.args, {}, &server), c);
    }
}

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.label; }

void expect_check_stops(const fake_velquor::Server& server, const CheckCase& c) {
    Env env = with_account(c.account);
    env.with_token = false;
    Result r = run_zelto(concat({"ads"}, c.args), env, &server);
    EXPECT_EQ(r.status, 2);
    if (!c.err.empty()) {
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(server.requests().empty());
}

void expect_update_requests(const std::vector<fake_velquor::LoggedRequest>& log,
                            const std::string& path, const fake_velquor::Pairs& form,
                            const std::string& fields) {
    // An assertion rather than an expectation, since log[0] and log[1] are read below. It leaves
    // only this function; the calling test goes on.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, path);
    EXPECT_EQ(log[0].form, form);
    EXPECT_EQ(log[1].method, "GET");
    EXPECT_EQ(log[1].path, path);
    EXPECT_EQ(log[1].param("fields"), fields);
}

const std::vector<DeleteCase>& delete_answers() {
    // Fields in order: label, extra arguments, input, deletes, asks. The forced cases get no
    // input, so a question asked by mistake would meet end of input and not a waiting answer.
    static const std::vector<DeleteCase> cases = {
        {"declined", {}, "n\n", false, true},
        {"empty answer declines", {}, "\n", false, true},
        {"end of input", {}, "", false, true},
        {"yes", {}, "y\n", true, true},
        {"asked again after nonsense", {}, "maybe\nyes\n", true, true},
        {"forced", {"--force"}, "", true, false},
        {"forced short", {"-f"}, "", true, false},
    };
    return cases;
}

void expect_delete_flow(fake_velquor::Server& server, const DeleteFlow& flow) {
    // Copied before the first run, because the confirmed cases remove the object from the store.
    const std::optional<fake_velquor::Json> original = server.object(flow.id);
    ASSERT_TRUE(original) << "the fixture has no object " << flow.id;
    const std::string delete_path = flow.delete_path.empty() ? "/" + flow.id : flow.delete_path;
    for (const auto& c : delete_answers()) {
        SCOPED_TRACE(c.label);
        server.put_object(flow.id, *original);  // back after an earlier case deleted it
        server.clear_log();
        Env env = flow.env;
        env.input = c.input;
        // For example ads campaign delete c1 --force: the command, the id, then what the case
        // adds.
        Result r = run_zelto(concat(concat(flow.command, {flow.id}), c.extra), env, &server);
        EXPECT_EQ(r.status, c.deletes ? 0 : 1) << r.err;
        EXPECT_EQ(r.out, "");
        const std::string question = flow.question + " [y/N]: ";
        if (c.asks) {
            // A backward search from position 0 can only match at 0, so this checks that standard
            // error begins with the question.
            EXPECT_EQ(r.err.rfind(question, 0), 0u) << r.err;
        } else {
            EXPECT_EQ(r.err.find("[y/N]"), std::string::npos) << r.err;
        }
        const std::string ending = c.deletes ? flow.success + "\n" : "Aborted!\n";
        EXPECT_TRUE(ends_with(r.err, ending)) << r.err;
        if (c.deletes) {
            EXPECT_EQ(r.err.find("Aborted!"), std::string::npos);
        } else {
            EXPECT_EQ(r.err.find("Deleted"), std::string::npos);
        }

        auto log = server.requests();
        // The object is read first in every case, the forced ones included; only the second entry,
        // the DELETE, depends on the answer.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0].method, "GET");
        EXPECT_EQ(log[0].path, "/" + flow.id);
        EXPECT_EQ(log[0].param("fields"), flow.read_fields);
        if (c.deletes) {
            ASSERT_EQ(log.size(), 2u);
            EXPECT_EQ(log[1].method, "DELETE");
            EXPECT_EQ(log[1].path, delete_path);
        } else {
            EXPECT_EQ(log.size(), 1u);
        }
    }
    // The last case deletes, so the object is put back once more for whatever the test does next.
    server.put_object(flow.id, *original);
    server.clear_log();
}

}  // namespace e2e
