// Helpers shared by the end-to-end tests of the command groups and the SDK tests.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace e2e {

using Args = std::vector<std::string>;

// `a` followed by `b`.
Args concat(Args a, const Args& b);
// `pairs` followed by `more`.
fake_velquor::Pairs with(fake_velquor::Pairs pairs, const fake_velquor::Pairs& more);

// The shared message lines as they reach standard error.
extern const std::string NO_AD_ACCOUNT;      // "Error: No ad account configured.\n..."
extern const std::string NO_BUSINESS;        // "Error: No business ID available.\n..."
extern const std::string NOT_AUTHENTICATED;  // "Error: Not authenticated. Set the ACCESS_TOKEN..."

// The fields a creative is read with when none are chosen.
extern const std::string CREATIVE_FIELDS;

// A refusal body with a user message, and the short line it gives.
extern const std::string REFUSAL_BODY;  // code 100, "Invalid parameter", user msg "Budget too low."
extern const std::string REFUSAL_LINE;  // "Error: API error (100): Invalid parameter\n"
extern const std::string REFUSAL_LINE_WITH_USER_MESSAGE;  // ... + "Budget too low.\n"

// A scripted answer of `status` and `body` for the nth matching request (and
// `times` in a row from it).
fake_velquor::Fault answer(std::string method, std::string path, int nth, int times, int status,
                           std::string body);
// A 400 refusal (REFUSAL_BODY unless another body is given) of the nth
// matching request.
fake_velquor::Fault refuse(std::string method, std::string path, int nth = 1,
                           std::string body = REFUSAL_BODY);

// An environment with AD_ACCOUNT_ID (when given) and standard input.
Env with_account(std::optional<std::string> account = "act_1", std::string input = "");

// An environment that sets `vars` (a value of nullopt removes the variable)
// and feeds `input`; without the access token when `with_token` is false.
using Vars = std::map<std::string, std::optional<std::string>>;
Env env_with(Vars vars, std::string input = "", bool with_token = true);

// `ads --ad-account-id act_1 campaign list --limit <limit>`, and
// `... campaign get <id>`.
Args campaign_list(int limit);
Args campaign_get(const std::string& id);

// The SHA-256 of `data` in lower-case hex, as the fake server reports uploads.
std::string sha256(const std::string& data);

// The name generator of a parameterized suite whose cases have a `label`:
// each instance is named after its case's label.
inline constexpr auto by_label = [](const auto& instance) {
    return std::string(instance.param.label);
};

// `prefix`, `n` in decimal, `suffix`. (Built by appending: GCC 12 sees a
// false overlap in `"literal" + std::to_string(n)` once it is inlined.)
std::string numbered(const std::string& prefix, int n, const std::string& suffix = "");

// Whether `text` ends with `tail`.
bool ends_with(const std::string& text, const std::string& tail);

// Help text as the help page shows it: every non-empty line indented by two.
std::string indented(const std::string& text);

// The lines of the help block that starts with "Examples:" (or another
// heading), without the indentation the help page gives that block.
std::vector<std::string> examples_block(const std::string& page,
                                        const std::string& heading = "Examples:");

// One help page: `args` print a page holding `usage` (when given), then each
// of `blocks` (indented as the page shows help text), then each of `options`
// in that order, exactly the defaults in `shown_defaults` ("[default: X]"),
// and, when `examples` is given, exactly that "Examples:" block.
struct HelpCase {
    Args args;
    std::string usage;
    std::vector<std::string> blocks;
    std::vector<std::string> options;
    std::vector<std::string> shown_defaults;
    std::vector<std::string> examples;
};
void expect_help(const Result& r, const HelpCase& c);
// Each of `cases` run against `server` and checked with expect_help.
void expect_help_pages(const fake_velquor::Server& server, const std::vector<HelpCase>& cases);

// A check that ends the run with status 2 before any request. The run has
// `args` after `ads`, AD_ACCOUNT_ID when `account` is given, and no token (a
// check made after the session was reached would end with 3).
struct CheckCase {
    const char* label;
    Args args;
    std::optional<std::string> account;
    std::string err;  // whole standard error; "" checks only the status, output and requests
};
void PrintTo(const CheckCase& c, std::ostream* os);
// Runs `c` against `server`, whose request log is empty, and checks it.
void expect_check_stops(const fake_velquor::Server& server, const CheckCase& c);

// An update as the server saw it: the POST of `form` to `path`, then the
// re-read of the same path with `fields`.
void expect_update_requests(const std::vector<fake_velquor::LoggedRequest>& log,
                            const std::string& path, const fake_velquor::Pairs& form,
                            const std::string& fields);

// The delete flow of a group: read the name, ask, delete, success line.
struct DeleteCase {
    const char* label;
    Args extra;         // after `<group> delete <id>`
    std::string input;  // standard input
    bool deletes;       // confirmed (or forced): the DELETE is sent
    bool asks;          // the question is asked
};
// The answers every delete takes: declined, empty answer, end of input, yes,
// nonsense then yes, --force, -f.
const std::vector<DeleteCase>& delete_answers();

struct DeleteFlow {
    Args command;          // e.g. {"ads", "campaign", "delete"}
    std::string id;        // the object deleted (restored between cases)
    std::string question;  // whole question before " [y/N]: "
    std::string success;   // whole success line, without the line break
    std::string read_fields = "name,id";
    std::string delete_path;  // defaults to "/" + id
    Env env;                  // base environment (input is set per case)
};
// Runs every case of delete_answers() against `server`, checking the output,
// the status and the requests the server received. The object is put back
// after each case and at the end, and the request log is cleared.
void expect_delete_flow(fake_velquor::Server& server, const DeleteFlow& flow);

}  // namespace e2e
