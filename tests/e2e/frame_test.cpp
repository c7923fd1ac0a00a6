// The frame of `zelto`: help pages, usage errors, option placement, the
// configuration file, `auth status` and colour, through the real binary.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/helpers.h"

namespace {

using e2e::Env;
using e2e::Result;
using Args = std::vector<std::string>;

// Goes to standard error with status 3, which sets a missing token apart from the usage and
// setting errors with status 2.
const std::string NOT_AUTHENTICATED =
    "Not authenticated. Set the ACCESS_TOKEN environment variable.\n";

// Compared byte for byte, so spacing counts. Descriptions start after 34 characters; the --output
// entry is 33 long with its indent, which leaves no gap, so its description moves to the next
// line.
const std::string ROOT_HELP =
    "Usage: zelto [OPTIONS] COMMAND [ARGS]...\n"
    "\n"
    "  zelto - CLI for Zelto APIs.\n"
    "\n"
    "  Examples:\n"
    "      zelto ads campaign list\n"
    "      zelto ads campaign create --name \"Sales Campaign\" --objective OUTCOME_SALES \\\n"
    "        --daily-budget 5000\n"
    "\n"
    "Options:\n"
    "  --version                       Show the version and exit.\n"
    "  -o, --output [table|json|plain]\n"
    "                                  Output format.\n"
    "  --no-color                      Disable colored output.\n"
    "  --no-input                      Disable interactive prompts.\n"
    "  --debug                         Enable debug output.\n"
    "  -h, --help                      Show this message and exit.\n"
    "\n"
    "Commands:\n"
    "  ads   Commands for the Zelto Velquor API.\n"
    "  auth  Manage authentication with Zelto.\n";

// `zelto ads -h` down to its command listing, which the groups fill.
const std::string ADS_HELP_HEAD =
    "Usage: zelto ads [OPTIONS] COMMAND [ARGS]...\n"
    "\n"
    "  Commands for the Zelto Velquor API.\n"
    "\n"
    "  Examples:\n"
    "      zelto ads campaign list\n"
    "      zelto --output json ads pellock get 123456\n"
    "      zelto ads insights get --date-preset last_7d\n"
    "\n"
    "Options:\n"
    "  --ad-account-id TEXT  Zelto Ad Account ID (e.g. act_123456). [env:\n"
    "                        AD_ACCOUNT_ID]\n"
    "  --business-id TEXT    Zelto Business ID. Used by dataset commands. [env:\n"
    "                        BUSINESS_ID]\n"
    "  -h, --help            Show this message and exit.\n"
    "\n"
    "Commands:\n";

// Also what a bare `zelto auth` prints: a group without a command shows its help and succeeds.
const std::string AUTH_HELP =
    "Usage: zelto auth [OPTIONS] COMMAND [ARGS]...\n"
    "\n"
    "  Manage authentication with Zelto.\n"
    "\n"
    "  Examples:\n"
    "      zelto auth status           Check current auth status\n"
    "\n"
    "Options:\n"
    "  -h, --help  Show this message and exit.\n"
    "\n"
    "Commands:\n"
    "  status  Check current authentication status.\n";

const std::string AUTH_STATUS_HELP =
    "Usage: zelto auth status [OPTIONS]\n"
    "\n"
    "  Check current authentication status.\n"
    "\n"
    "  Example:\n"
    "      zelto auth status\n"
    "\n"
    "Options:\n"
    "  -h, --help  Show this message and exit.\n";

// Every group word under `ads`, in the order the listing sorts them.
const std::vector<std::string> ADS_GROUPS = {
    "ad",       "campaign", "catalog", "creative",     "dataset",      "drumsay",     "guidance",
    "insights", "page",     "pellock", "product-feed", "product-item", "product-set", "study"};

// Builds the whole of standard error for a usage error. `path` appears twice, in the usage line
// and in the hint. `usage_tail` brings its own leading blank, as in " COMMAND [ARGS]...", or is
// empty for a command without arguments.
std::string usage_error(const std::string& path, const std::string& usage_tail,
                        const std::string& reason) {
    return "Usage: " + path + " [OPTIONS]" + usage_tail + "\nTry '" + path +
           " -h' for help.\n\nError: " + reason + "\n";
}

// Adds nothing to the base fixture; tests that need objects put them on the server themselves.
class FrameTest : public e2e::E2E {};

TEST_F(FrameTest, HelpPages) {
    struct Case {
        Args args;
        std::string out;
    };
    // The word that -h follows decides the page: in "--no-color -h ads" it still belongs to the
    // root, so ads is not reached. In "-hz" the h acts before the z is looked at, and in "-h -o"
    // the missing value of -o goes unnoticed.
    const std::vector<Case> cases = {
        {{"--help"}, ROOT_HELP},
        {{"-h"}, ROOT_HELP},
        {{}, ROOT_HELP},
        {{"--no-color", "-h", "ads"}, ROOT_HELP},
        {{"auth"}, AUTH_HELP},
        {{"auth", "-h"}, AUTH_HELP},
        {{"auth", "status", "-h"}, AUTH_STATUS_HELP},
        {{"--output", "json", "auth", "status", "--help"}, AUTH_STATUS_HELP},
        // Help acts as soon as it is read: what follows it is not examined.
        {{"auth", "status", "-h", "--bogus"}, AUTH_STATUS_HELP},
        {{"auth", "status", "-hz"}, AUTH_STATUS_HELP},
        {{"-h", "-o"}, ROOT_HELP},
        {{"--help", "--output", "xml", "auth"}, ROOT_HELP},
    };
    for (const auto& c : cases) {
        Result r = zelto(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
    EXPECT_TRUE(requests().empty());
}

TEST_F(FrameTest, AdsHelpListsEveryGroupAndEachGroupAnswers) {
    // The third form has an option but no command, and still counts as asking for help.
    for (const Args& args : {Args{"ads", "-h"}, Args{"ads"}, Args{"ads", "--ad-account-id", "1"}}) {
        Result r = zelto(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // Must stop the test on a mismatch: substr below throws if the output is shorter than the
        // head.
        ASSERT_EQ(r.out.substr(0, ADS_HELP_HEAD.size()), ADS_HELP_HEAD);
        std::vector<std::string> listed;
        std::istringstream rest(r.out.substr(ADS_HELP_HEAD.size()));
        for (std::string line; std::getline(rest, line);) {
            // A command row is indented by exactly two blanks. A wrapped description is indented
            // further, so its third character is a blank and the line is skipped. The size test
            // protects line[2].
            if (line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ') {
                // Takes the word up to the next blank: for "  ad   ..." the blank is at 4, so two
                // characters are taken from position 2. Without a blank the rest of the line is
                // taken.
                listed.push_back(line.substr(2, line.find(' ', 2) - 2));
            }
        }
        // Comparing whole vectors catches a missing group, an additional one and a changed order.
        EXPECT_EQ(listed, ADS_GROUPS);
    }
    for (const auto& word : ADS_GROUPS) {
        Result r = zelto({"ads", word, "-h"});
        EXPECT_EQ(r.status, 0) << word << ": " << r.err;
        // rfind with position 0 can match at the start only, so this is a "starts with" test. It
        // shows that the word opens a group page, not merely that it is listed.
        EXPECT_EQ(r.out.rfind("Usage: zelto ads " + word + " [OPTIONS] COMMAND [ARGS]...\n", 0), 0u)
            << r.out;
    }
}

TEST_F(FrameTest, VersionLine) {
    Result r = zelto({"--version"});
    EXPECT_EQ(r.status, 0);
    // regex_match must cover the whole output, line break included, while the numbers stay open so
    // that a new version does not break the test.
    EXPECT_TRUE(std::regex_match(r.out, std::regex("zelto, version [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << r.out;
    EXPECT_EQ(r.err, "");
    // Nothing after it is examined.
    Result later = zelto({"--version", "--bogus", "-o"});
    EXPECT_EQ(later.status, 0) << later.err;
    EXPECT_EQ(later.out, r.out);
    // Only the root knows it.
    r = zelto({"auth", "--version"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, usage_error("zelto auth", " COMMAND [ARGS]...", "No such option: --version"));
}

TEST_F(FrameTest, UsageErrors) {
    struct Case {
        Args args;
        std::string path;
        std::string usage_tail;
        std::string reason;
    };
    // Usage tail of a word that expects a command after it. Commands at the end of the path have
    // an empty tail or name their argument, as in " CAMPAIGN_ID".
    const std::string group = " COMMAND [ARGS]...";
    // `path` is the level at which the error is noticed: --output after ads is reported by "zelto
    // ads", though the root knows that option. The wording also changes with the number of extra
    // arguments, one giving "argument (extra)" and two "arguments (a b)".
    const std::vector<Case> cases = {
        {{"--foo"}, "zelto", group, "No such option: --foo"},
        {{"nope"}, "zelto", group, "No such command 'nope'."},
        {{"--output"}, "zelto", group, "Option '--output' requires an argument."},
        {{"-o", "xml", "auth", "status"},
         "zelto",
         group,
         "Invalid value for '-o' / '--output': 'xml' is not one of 'table', 'json', 'plain'."},
        {{"--debug=1", "auth", "status"},
         "zelto",
         group,
         "Option '--debug' does not take a value."},
        // Options belong to the word they follow.
        {{"ads", "--output", "json", "campaign", "list"},
         "zelto ads",
         group,
         "No such option: --output"},
        {{"auth", "--no-color", "status"}, "zelto auth", group, "No such option: --no-color"},
        {{"ads", "campaign", "list", "--ad-account-id", "act_1"},
         "zelto ads campaign list",
         "",
         "No such option: --ad-account-id"},
        {{"ads", "--ad-account-id"},
         "zelto ads",
         group,
         "Option '--ad-account-id' requires an argument."},
        {{"ads", "drumsay", "nope"}, "zelto ads drumsay", group, "No such command 'nope'."},
        {{"auth", "status", "extra"},
         "zelto auth status",
         "",
         "Got unexpected extra argument (extra)"},
        {{"auth", "status", "a", "b"},
         "zelto auth status",
         "",
         "Got unexpected extra arguments (a b)"},
        {{"ads", "campaign", "get"},
         "zelto ads campaign get",
         " CAMPAIGN_ID",
         "Missing argument 'CAMPAIGN_ID'."},
        {{"ads", "campaign", "list", "-l", "abc"},
         "zelto ads campaign list",
         "",
         "Invalid value for '-l' / '--limit': 'abc' is not a valid integer."},
    };
    for (const auto& c : cases) {
        Result r = zelto(c.args);
        EXPECT_EQ(r.status, 2) << c.reason;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, usage_error(c.path, c.usage_tail, c.reason));
    }
    // Nothing clears the log between the cases, so this holds for the whole table.
    EXPECT_TRUE(requests().empty());
}

TEST_F(FrameTest, UsageLinesNameTheProgramAsStarted) {
    // The process id keeps test processes running at the same time out of each other's folder.
    auto dir =
        std::filesystem::temp_directory_path() / ("frame_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto link = dir / "zt";
    // create_symlink throws if the name is taken, for instance by a run that broke off. Removing a
    // name that does not exist is no error.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(e2e::zelto_path(), link);
    // run_program takes the path to start, which has to be the link here; the usage line must then
    // say zt and not zelto.
    Result r = e2e::run_program(link.string(), {"ads", "--bogus"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, usage_error("zt ads", " COMMAND [ARGS]...", "No such option: --bogus"));
    r = e2e::run_program(link.string(), {"auth", "status", "-h"});
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Usage: zt auth status [OPTIONS]");
    // Removes the link itself and does not follow it, so the real binary stays.
    std::filesystem::remove_all(dir);
}

// Up to 12 characters the token is hidden completely; from 13 on the first eight and the last four
// are shown. So "abcdefghijkl" gives ****, and one more letter gives abcdefgh...jklm, with just
// the i left out.
TEST_F(FrameTest, AuthStatus) {
    struct Case {
        Args args;
        std::optional<std::string> token;  // nullopt: ACCESS_TOKEN unset
        std::string out;
        int status;
    };
    // The accented rows would differ if bytes were counted: twelve é are 24 bytes but still short,
    // and the other token has 14 characters, of which the last four are öööY.
    const std::vector<Case> cases = {
        {{"auth", "status"}, std::nullopt, "", 3},
        {{"auth", "status"}, "", "", 3},
        {{"auth", "status"}, "a", "Authenticated (token: ****)\n", 0},
        {{"auth", "status"}, "abcdefghijkl", "Authenticated (token: ****)\n", 0},
        {{"auth", "status"}, "abcdefghijklm", "Authenticated (token: abcdefgh...jklm)\n", 0},
        {{"--output", "JSON", "auth", "status"},
         "abcdefghijklm",
         "Authenticated (token: abcdefgh...jklm)\n",
         0},
        {{"--no-color", "--no-input", "--debug", "-o", "plain", "auth", "status"},
         "abcdefghijklm",
         "Authenticated (token: abcdefgh...jklm)\n",
         0},
        // Characters, not bytes: 12 two-byte characters are still short.
        {{"auth", "status"}, "éééééééééééé", "Authenticated (token: ****)\n", 0},
        {{"auth", "status"}, "ééééééééXööööY", "Authenticated (token: éééééééé...öööY)\n", 0},
        {{"--output", "json", "auth", "status"}, std::nullopt, "", 3},
    };
    for (const auto& c : cases) {
        Env env;
        // The harness's own token is switched off, so that the table alone decides whether
        // ACCESS_TOKEN is set, empty or unset.
        env.with_token = false;
        env.vars["ACCESS_TOKEN"] = c.token;
        Result r = zelto(c.args, env);
        EXPECT_EQ(r.status, c.status) << c.token.value_or("(unset)");
        EXPECT_EQ(r.out, c.out);
        // An empty variable gives the same message as an unset one; both are status 3.
        EXPECT_EQ(r.err, c.status == 3 ? NOT_AUTHENTICATED : "");
    }
    EXPECT_TRUE(requests().empty());
}

// A token that no command could send is refused by `auth status` as by
// every command that needs it: the same line, status 2, nothing shown of it.
TEST_F(FrameTest, AuthStatusRefusesATokenNoCommandCouldSend) {
    const std::string refused =
        "Error: ACCESS_TOKEN holds a line break or another control character.\n";
    // The control character stands at the start, in the middle or at the end, so looking at one
    // place is not enough. DEL (0x7f) lies above the printable ASCII range, and a test for values
    // below 0x20 alone would miss it.
    for (const std::string& token :
         {std::string("EAAtok3n\nabcdefe123"), std::string("EAAtok3nab\tcdefe123"),
          std::string("EAA\x1b[2Jtok3nabcdefe123"), std::string("EAAtok3nabcdefe12\x7f"),
          std::string("\rEAAtok3nabcdefe123"), std::string("EAAtok3n\x01")}) {
        SCOPED_TRACE(token);
        for (const Args& args : {Args{"auth", "status"}, e2e::campaign_get("7")}) {
            Result r = zelto(args, e2e::env_with({{"ACCESS_TOKEN", token}}));
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            // The exact comparison also shows that no part of the token is repeated, not even in
            // masked form.
            EXPECT_EQ(r.err, refused);
        }
    }
    EXPECT_TRUE(requests().empty());
}

// Whatever a setting holds, its error is one line: the control characters
// of the value it quotes are shown as escapes, piped as on a terminal.
TEST_F(FrameTest, EverySettingErrorIsOneLine) {
    // Common start of the two timeout messages; each case adds the quoted value as it must be
    // shown.
    const std::string timeout_error =
        "Error: ZELTO_TIMEOUT must be a whole number of seconds from 1 to 86400, not ";
    // A folder whose name holds a line break, with a folder where the
    // configuration file would be.
    const std::string name = "frame_settings_" + std::to_string(::getpid());
    const std::string base = std::filesystem::temp_directory_path().string() + "/" + name;
    // The name holds a real line break followed by text that looks like a second error line.
    // Printed raw, it would pass for a message of its own.
    const std::string folder = base + "\nError: fake";
    // Creates `config` itself as a folder, so the path exists but cannot be read as a file.
    std::filesystem::create_directories(folder + "/zelto/config");
    // The same name as it must appear in the message: a backslash and an n in place of the break.
    const std::string shown = base + "\\nError: fake";
    struct Case {
        const char* label;
        e2e::Vars vars;
        std::string err;
    };
    // Quoted values and paths follow one rule: a line break is shown as \n and the escape
    // character as \x1b, while the characters after it stay as they are, so "\x1b[31m5" is shown
    // as '\x1b[31m5' and colours nothing.
    const std::vector<Case> cases = {
        {"timeout", {{"ZELTO_TIMEOUT", "5\nError: fake"}}, timeout_error + "'5\\nError: fake'.\n"},
        {"timeout escape", {{"ZELTO_TIMEOUT", "\x1b[31m5"}}, timeout_error + "'\\x1b[31m5'.\n"},
        {"relative config",
         {{"ZELTO_CONFIG", "conf\nError: fake"}},
         "Error: ZELTO_CONFIG must be an absolute path, not 'conf\\nError: fake'\n"},
        {"config folder",
         {{"ZELTO_CONFIG", folder + "/zelto/config"}},
         "Error: " + shown + "/zelto/config: is a directory\n"},
        {"config home",
         {{"ZELTO_CONFIG", std::nullopt}, {"XDG_CONFIG_HOME", folder}},
         "Error: " + shown + "/zelto/config: is a directory\n"},
    };
    // The same text is expected both ways, so setting errors stay without colour on a terminal
    // too.
    for (bool tty : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (tty ? " on a terminal" : " piped"));
            Env env = e2e::env_with(c.vars);
            env.tty = tty;
            Result r = zelto(e2e::campaign_get("7"), env);
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, c.err);
        }
    }
    // The line break is part of a single folder name, so this removes everything the test made;
    // `base` without the ending was never created.
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(requests().empty());
}

// An empty id is the user's input: every command whose id names the object
// it acts on refuses it before any request (also before a business or user
// lookup), with status 2 like a usage error.
TEST_F(FrameTest, AnEmptyIdIsRefusedBeforeAnyRequest) {
    // Eight groups with three commands each and five single ones make 29 command lines.
    std::vector<Args> commands;
    for (const char* group : {"campaign", "pellock", "ad", "creative", "catalog", "product-set",
                              "product-feed", "product-item"}) {
        commands.push_back({"ads", group, "get", ""});
        // The new name gives the update something to change, which leaves the empty id as the
        // thing to refuse.
        commands.push_back({"ads", group, "update", "", "--name", "x"});
        commands.push_back({"ads", group, "delete", "", "--force"});
    }
    commands.push_back({"ads", "dataset", "get", ""});
    commands.push_back({"ads", "page", "get", ""});
    // Here --ad-account-id is an option of the command itself. `campaign list` rejects it in the
    // same position.
    commands.push_back({"ads", "dataset", "connect", "", "--ad-account-id", "act_1"});
    commands.push_back({"ads", "dataset", "disconnect", "", "--ad-account-id", "act_1", "--force"});
    commands.push_back({"ads", "dataset", "assign-user", ""});
    for (const auto& args : commands) {
        SCOPED_TRACE(args[1] + " " + args[2]);
        // An account is configured so that its absence cannot be the reason for the refusal.
        Result r = zelto(args, e2e::env_with({{"AD_ACCOUNT_ID", "act_1"}}));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Error: an empty id cannot be sent to the Velquor API\n");
    }
    EXPECT_TRUE(requests().empty());
}

// A folder of its own for each configuration test.
class ConfigFile {
public:
    // The process id separates test processes and the counter separates objects within one, giving
    // names such as frame_config_4242_0 and frame_config_4242_1.
    ConfigFile() {
        dir_ = std::filesystem::temp_directory_path() /
               ("frame_config_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::create_directories(dir_);
    }
    // Uses the overload that reports through an error code: an exception leaving a destructor
    // would end the whole test process.
    ~ConfigFile() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // Creates the folders in between, so "home/.config/zelto/config" works in one call, and
    // returns the full path for use in ZELTO_CONFIG.
    std::string write(const std::string& relative, const std::string& content) const {
        auto path = dir_ / relative;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream is closed at the end of this statement, so the content is in the
        // file before a program is started on it.
        std::ofstream(path) << content;
        return path.string();
    }
    std::string dir() const { return dir_.string(); }

private:
    // Shared by all objects of the class, so that two in the same process get different folders.
    static inline int counter_ = 0;
    std::filesystem::path dir_;
};

TEST_F(FrameTest, ConfigurationFileFeedsTheEnvironment) {
    const std::string file_token = "file-token-0123456789";
    // The masked form of file_token: its first eight characters and its last four.
    const std::string shown_file = "Authenticated (token: file-tok...6789)\n";
    struct Case {
        const char* label;
        std::string content;
        std::optional<std::string> env_token;
        std::string out;
        int status;
    };
    // Blanks around the key, the equals sign and the value are dropped, as are the quotes. A line
    // with another key, such as OTHER=1, is accepted. A token already in the environment is kept,
    // and an empty file is the same as having no token.
    const std::vector<Case> cases = {
        {"plain", "ACCESS_TOKEN=" + file_token + "\n", std::nullopt, shown_file, 0},
        {"comments, blanks and quotes", "# settings\n\n  ACCESS_TOKEN = \"" + file_token + "\"  \n",
         std::nullopt, shown_file, 0},
        {"single quotes", "ACCESS_TOKEN='" + file_token + "'\n", std::nullopt, shown_file, 0},
        {"last line without a break", "OTHER=1\nACCESS_TOKEN=" + file_token, std::nullopt,
         shown_file, 0},
        {"environment wins", "ACCESS_TOKEN=" + file_token + "\n", "env-token-abcdefghij",
         "Authenticated (token: env-toke...ghij)\n", 0},
        {"empty file", "", std::nullopt, "", 3},
    };
    for (const auto& c : cases) {
        // Lives until the end of the iteration, so the file is there while the program runs and is
        // gone before the next case.
        ConfigFile cfg;
        Env env;
        env.with_token = false;
        env.vars["ACCESS_TOKEN"] = c.env_token;
        env.vars["ZELTO_CONFIG"] = cfg.write("config", c.content);
        Result r = zelto({"auth", "status"}, env);
        EXPECT_EQ(r.status, c.status) << c.label << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.label;
    }
}

TEST_F(FrameTest, ConfigurationFileIsFoundInTheUsualPlaces) {
    // Three files with three different tokens, so the masked output tells which one was read.
    // ZELTO_CONFIG goes before XDG_CONFIG_HOME, and that before .config under HOME.
    ConfigFile cfg;
    const std::string home_cfg =
        cfg.write("home/.config/zelto/config", "ACCESS_TOKEN=home-token-0001\n");
    cfg.write("xdg/zelto/config", "ACCESS_TOKEN=xdg-token-00000002\n");
    // The current folder is never searched: a file there changes nothing.
    cfg.write("config", "ACCESS_TOKEN=cwd-token-00000003\n");
    struct Case {
        std::map<std::string, std::optional<std::string>> vars;
        std::string out;
        int status;
    };
    // A named file that does not exist is no error: the run goes on without it and ends with
    // status 3 for want of a token. A relative name is refused outright with status 2.
    const std::vector<Case> cases = {
        {{{"ZELTO_CONFIG", std::nullopt}, {"HOME", cfg.dir() + "/home"}},
         "Authenticated (token: home-tok...0001)\n",
         0},
        {{{"ZELTO_CONFIG", std::nullopt},
          {"HOME", cfg.dir() + "/home"},
          {"XDG_CONFIG_HOME", cfg.dir() + "/xdg"}},
         "Authenticated (token: xdg-toke...0002)\n",
         0},
        {{{"ZELTO_CONFIG", home_cfg}, {"XDG_CONFIG_HOME", cfg.dir() + "/xdg"}},
         "Authenticated (token: home-tok...0001)\n",
         0},
        {{{"ZELTO_CONFIG", cfg.dir() + "/missing/config"}}, "", 3},
        // Not even when named: a relative path would be looked up there.
        {{{"ZELTO_CONFIG", "config"}}, "", 2},
        {{{"ZELTO_CONFIG", "./config"}}, "", 2},
        {{{"ZELTO_CONFIG", std::nullopt}, {"HOME", cfg.dir() + "/nowhere"}}, "", 3},
    };
    for (const auto& c : cases) {
        Env env;
        env.with_token = false;
        env.vars = c.vars;
        // Has to come after `vars` is assigned, since that assignment replaces the whole map and
        // would drop this entry.
        env.vars["ACCESS_TOKEN"] = std::nullopt;
        // The shell changes into the folder that holds the stray `config` and then becomes the
        // program. "sh" fills $0 and the folder $1; after the shift, "$@" is the program with its
        // arguments, and exec hands its exit status straight back.
        Result r = e2e::run_program("/bin/sh",
                                    {"-c", "cd \"$1\" && shift && exec \"$@\"", "sh", cfg.dir(),
                                     e2e::zelto_path(), "auth", "status"},
                                    env, server.get());
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(FrameTest, MalformedConfigurationEndsTheRunNamingFileAndLine) {
    struct Case {
        std::string content;
        int line;
    };
    const std::vector<Case> cases = {
        {"GOOD=1\nsecret-without-equals\n", 2},
        {"# ok\n\nACCESS_TOKEN=\"secret-unterminated\n", 3},
        {"ACCESS_TOKEN='secret' trailing\n", 1},
        {"BAD NAME=secret\n", 1},
        {"=secret\n", 1},
        {"ACCESS_TOKEN='secret'# no blank before the comment\n", 1},
    };
    for (const auto& c : cases) {
        ConfigFile cfg;
        Env env;
        env.vars["ZELTO_CONFIG"] = cfg.write("config", c.content);
        Result r = zelto({"auth", "status"}, env);
        EXPECT_EQ(r.status, 2) << c.content;
        EXPECT_EQ(r.out, "");
        // The message starts with file and line, as in "Error: /tmp/x/config:2: ".
        const std::string prefix =
            "Error: " + *env.vars["ZELTO_CONFIG"] + ":" + std::to_string(c.line) + ": ";
        // The start alone is compared, so the wording of the reason can change without breaking
        // the test.
        EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // The line's text may hold a secret: it is never repeated.
        EXPECT_EQ(r.err.find("secret"), std::string::npos) << r.err;
    }
}

// A configuration path that names no text file is refused at once, not read
// forever or waited on.
TEST_F(FrameTest, ConfigurationThatIsNoTextFileEndsTheRun) {
    ConfigFile cfg;
    const std::string fifo = cfg.dir() + "/fifo";
    // Opening a fifo for reading normally blocks until somebody opens it for writing, and nobody
    // does here, so the type has to be noticed without such an open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // 2 << 20 is 2,097,152 bytes, all '#', which makes one long comment. The content itself would
    // be valid, so the size is the sole ground for refusal.
    const std::string big = cfg.write("big", std::string(2 << 20, '#'));
    struct Case {
        std::string path;
        std::string reason;
    };
    // /dev/zero delivers bytes without end and is expected to fail for its size, not for its type
    // as the fifo does.
    const std::vector<Case> cases = {
        {cfg.dir(), "is a directory"},
        {fifo, "is not a regular file"},
        {"/dev/zero", "is too large"},
        {big, "is too large"},
    };
    for (const auto& c : cases) {
        Env env;
        env.vars["ZELTO_CONFIG"] = c.path;
        Result r = zelto({"auth", "status"}, env);
        EXPECT_EQ(r.status, 2) << c.path;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Error: " + c.path + ": " + c.reason + "\n");
    }
}

// A '#' after a blank begins a comment, after a plain value as after a
// quoted one; a '#' inside a word or inside quotes is part of the value.
TEST_F(FrameTest, ConfigurationCommentsFollowABlank) {
    // In act#1000 no blank stands before the '#', so it belongs to the value, and the same goes
    // for #1000 directly after the equals sign. With "act_1000 # kept" in quotes, the comment
    // begins at the second '#'.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"AD_ACCOUNT_ID=act_1000 # inline\n", "act_1000"},
        {"AD_ACCOUNT_ID=act_1000\t# inline\n", "act_1000"},
        {"AD_ACCOUNT_ID=\"act_1000\" # inline\n", "act_1000"},
        {"AD_ACCOUNT_ID='act 1000'\t#\n", "act 1000"},
        {"AD_ACCOUNT_ID=act#1000\n", "act#1000"},
        {"AD_ACCOUNT_ID=\"act_1000 # kept\" # dropped\n", "act_1000 # kept"},
        {"AD_ACCOUNT_ID=#1000\n", "#1000"},
    };
    for (const auto& [content, account] : cases) {
        SCOPED_TRACE(content);
        ConfigFile cfg;
        Env env;
        env.vars["ZELTO_CONFIG"] = cfg.write("config", content);
        // This command prints the configured account unchanged and sends no request, so the parsed
        // value can be read directly from the output.
        Result r = zelto({"ads", "drumsay", "current"}, env);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Ad Account ID: " + account + "\n");
    }
}

TEST_F(FrameTest, ConfigurationIsLoadedBeforeTheAdsOptionsFallBack) {
    server->put_object("act_from_file", {{"id", "act_from_file"}});
    ConfigFile cfg;
    Env env;
    env.vars["ZELTO_CONFIG"] = cfg.write("config", "AD_ACCOUNT_ID=act_from_file\n");
    // No account is given on the command line, so the option has to fall back to AD_ACCOUNT_ID.
    // The path checked below shows that the file had supplied it by then.
    Result r = zelto({"ads", "campaign", "list"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    auto log = requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "/act_from_file/campaigns");
}

// The output format is stored in its declared form whatever case was typed,
// and the three global flags change nothing that is printed.
TEST_F(FrameTest, GlobalOptionsAsTheCommandSeesThem) {
    server->put_object("act_1", {{"id", "act_1"}});
    server->put_object("11", {{"id", "11"}, {"name", "Café"}});
    server->link("act_1", "campaigns", "11");
    // Goes behind the root options of each case, because those are accepted only before the word
    // `ads`.
    const Args tail = {"ads",  "--ad-account-id", "act_1",  "campaign",
                       "list", "--fields",        "id,name"};
    const std::string json = "[\n  {\n    \"id\": \"11\",\n    \"name\": \"Caf\\u00e9\"\n  }\n]\n";
    // The rule under NAME has four dashes: Café counts as four characters although it takes five
    // bytes in UTF-8.
    const std::string table = "ID  NAME\n--  ----\n11  Café\n";
    struct Case {
        Args root_options;
        std::string out;
    };
    // The value may follow as a separate word, after an equals sign or directly after -o, in
    // upper, lower or mixed case.
    const std::vector<Case> cases = {
        {{}, table},
        {{"--no-color", "--no-input", "--debug"}, table},
        {{"--output", "JSON"}, json},
        {{"-o", "Json", "--debug"}, json},
        {{"--output=PLAIN", "--no-input"}, "11\tCafé\n"},
        {{"-oTABLE", "--no-color"}, table},
    };
    for (const auto& c : cases) {
        Args args = c.root_options;
        args.insert(args.end(), tail.begin(), tail.end());
        Result r = zelto(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(FrameTest, ColourOnlyOnATerminal) {
    struct Case {
        Args args;
        bool tty;
        bool coloured;
    };
    const std::vector<Case> cases = {
        // The error line of a command is red on a terminal only.
        {{"ads", "campaign", "list"}, true, true},
        {{"ads", "campaign", "list"}, false, false},
        // Usage errors and the not-authenticated line stay plain.
        {{"--foo"}, true, false},
        {{"auth", "status"}, true, false},
    };
    for (const auto& c : cases) {
        Env env;
        env.tty = c.tty;
        // The auth case needs the token missing in order to fail; the others keep it, so that they
        // fail for their own reason.
        env.with_token = c.args[0] != "auth";
        // With no account configured, `campaign list` ends in the error line whose colour is being
        // checked.
        env.vars["AD_ACCOUNT_ID"] = std::nullopt;
        Result r = zelto(c.args, env);
        EXPECT_NE(r.status, 0);
        ASSERT_FALSE(r.err.empty());
        if (c.coloured) {
            // The red sequence must be the very first thing on standard error, so the word "Error:
            // " is coloured too.
            EXPECT_EQ(r.err.rfind("\x1b[31mError: ", 0), 0u) << r.err;
        } else {
            EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
        }
    }
}

// The harness itself: on request each stream is a terminal of its own (the
// error line comes coloured), and the terminal adds no carriage returns.
TEST_F(FrameTest, HarnessGivesBothStreamsATerminalOnRequest) {
    for (bool tty : {false, true}) {
        SCOPED_TRACE(tty);
        // No object named "missing" exists, so the request fails with status 4 and gives an error
        // line to look at.
        auto r = zelto(e2e::campaign_get("missing"), {.tty = tty});
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.out, "");
        // On a terminal the sequence stands at position 0; when piped it must not occur at all.
        EXPECT_EQ(r.err.find("\x1b["), tty ? 0u : std::string::npos) << r.err;
        // A terminal by default turns each line feed into carriage return and line feed, which
        // would upset the exact comparisons in other tests.
        EXPECT_EQ(r.err.find('\r'), std::string::npos);
    }
}

// Output that never reached standard output is no success: a full disk or a
// closed stream ends the run with status 1 and says so on standard error.
// Records go out in blocks: a list larger than a block comes whole in
// every format, and a message line written before the records stays before
// them when both streams go to one place.
TEST_F(FrameTest, RecordsGoOutWholeAndInOrder) {
    server->put_object("act_1", {{"id", "act_1"}});
    // The columns are as wide as their longest cell: seven for the ids 1000001 to 1005000 and 13
    // for "Campaign 5000". The heading is padded to the same width.
    std::string table = "ID       NAME         \n-------  -------------\n";
    std::string plain;
    std::string json;
    for (int i = 1; i <= 5000; ++i) {
        const std::string id = std::to_string(1000000 + i);
        const std::string name = e2e::numbered("Campaign ", i);
        server->put_object(id, {{"id", id}, {"name", name}});
        server->link("act_1", "campaigns", id);
        // The last column is padded as well: "Campaign 1" has ten characters and gets three
        // blanks. The subtraction is unsigned, so a number with five digits would make it wrap
        // around.
        table += id + "  " + name + std::string(13 - name.size(), ' ') + "\n";
        plain += id + "\t" + name + "\n";
        // The first record opens the array and each later one puts the comma in front of itself,
        // so none is left over after the last.
        json += std::string(i == 1 ? "[\n" : ",\n") + "  {\n    \"id\": \"" + id +
                "\",\n    \"name\": \"" + name + "\"\n  }";
    }
    json += "\n]\n";
    const Args list = {"ads",      "--ad-account-id", "act_1",   "campaign", "list",
                       "--fields", "id,name",         "--limit", "5000"};
    for (const auto& [format, expected] : std::vector<std::pair<std::string, std::string>>{
             {"table", table}, {"plain", plain}, {"json", json}}) {
        SCOPED_TRACE(format);
        Args args = {"--output", format};
        args.insert(args.end(), list.begin(), list.end());
        Result r = zelto(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // Compared inside EXPECT_TRUE so that a failure prints the two sizes instead of thousands
        // of records.
        EXPECT_TRUE(r.out == expected) << r.out.size() << " bytes, expected " << expected.size();
    }

    // The argument after the script text becomes $0, here the program's path. 2>&1 sends both
    // streams to one place, where their order can be seen.
    Args both = {"-c",
                 "exec \"$0\" \"$@\" 2>&1",
                 e2e::zelto_path(),
                 "--output",
                 "plain",
                 "ads",
                 "campaign",
                 "update",
                 "1000001",
                 "--name",
                 "Renamed"};
    Result r = e2e::run_program("/bin/sh", both, {}, server.get());
    EXPECT_EQ(r.status, 0);
    // The message has to come first even though records are buffered. The two tabs in a row
    // enclose a column that is empty because the object has no such field.
    EXPECT_EQ(r.out.rfind("Updated campaign 1000001.\nRenamed\t\t1000001\t", 0), 0u) << r.out;
}

TEST_F(FrameTest, StandardOutputThatRefusesWritesFailsTheRun) {
    server->put_object("act_1", {{"id", "act_1"}});
    server->put_object("11", {{"id", "11"}, {"name", "A"}});
    server->link("act_1", "campaigns", "11");
    const Args list = {"ads",  "--ad-account-id", "act_1",  "campaign",
                       "list", "--fields",        "id,name"};
    struct Case {
        // Shell text added after the command, so that the program starts with its standard output
        // already redirected or closed.
        const char* redirect;
        Args args;
        std::string err;
    };
    // On Linux each write to /dev/full fails as on a full disk, whereas >&- closes the descriptor,
    // so there is nothing to write to.
    const std::string full = "Error: cannot write to standard output: No space left on device\n";
    const std::string closed = "Error: cannot write to standard output: Bad file descriptor\n";
    Args json = {"--output", "json"};
    json.insert(json.end(), list.begin(), list.end());
    // Help, version and `auth status` are included because they too produce their result on
    // standard output and must not report success when it is lost.
    const std::vector<Case> cases = {
        {">/dev/full", list, full},
        {">/dev/full", json, full},
        {">/dev/full", {"--help"}, full},
        {">/dev/full", {"--version"}, full},
        {">/dev/full", {"auth", "status"}, full},
        {">&-", list, closed},
        {">&-", {"auth", "status"}, closed},
    };
    for (const auto& c : cases) {
        Args args = {"-c", std::string("exec \"$0\" \"$@\" ") + c.redirect, e2e::zelto_path()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = e2e::run_program("/bin/sh", args, {}, server.get());
        // Status 1 replaces the 0 these commands would otherwise end with.
        EXPECT_EQ(r.status, 1) << c.redirect << " " << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.redirect << " " << c.args[0];
    }
    // Messages on standard error are not part of the result: a success with
    // standard error refused still ends with status 0 and its records.
    Args args = {"-c", "exec \"$0\" \"$@\" 2>/dev/full", e2e::zelto_path()};
    args.insert(args.end(), list.begin(), list.end());
    Result r = e2e::run_program("/bin/sh", args, {}, server.get());
    EXPECT_EQ(r.status, 0) << r.err;
    // The cell A is padded to the four characters of its heading, hence the three blanks before
    // the line break.
    EXPECT_EQ(r.out, "ID  NAME\n--  ----\n11  A   \n");
}

}  // namespace
