#include "cli.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "api/client.h"
#include "commands/ad.h"
#include "commands/auth.h"
#include "commands/campaign.h"
#include "commands/catalog.h"
#include "commands/creative.h"
#include "commands/dataset.h"
#include "commands/drumsay.h"
#include "commands/guidance.h"
#include "commands/insights.h"
#include "commands/lomberk.h"
#include "commands/page.h"
#include "commands/pellock.h"
#include "commands/quindle.h"
#include "commands/sarvish.h"
#include "commands/shared.h"
#include "commands/study.h"
#include "config.h"
#include "context.h"
#include "text_form.h"
#include "trellan_business/exceptions.h"
#include "trellan_business/session.h"

namespace zelto {

namespace {

using facility::Option;

const char* const ROOT_HELP =
    "zelto - CLI for Zelto APIs.\n"
    "\n"
    "\b\n"
    "Examples:\n"
    "    zelto ads campaign list\n"
    "    zelto ads campaign create --name \"Sales Campaign\" --objective OUTCOME_SALES \\\n"
    "      --daily-budget 5000";

const char* const ADS_HELP =
    "Commands for the Zelto Velquor API.\n"
    "\n"
    "\b\n"
    "Examples:\n"
    "    zelto ads campaign list\n"
    "    zelto --output json ads pellock get 123456\n"
    "    zelto ads insights get --date-preset last_7d";

struct RootValues {
    std::optional<std::string> output;  // absent: the context's own default
    bool no_color = false;
    bool no_input = false;
    bool debug = false;
};

void root_callback(Context& ctx, const RootValues& v) {
    if (v.output) ctx.output = output_format_named(*v.output);
    ctx.no_color = v.no_color;
    ctx.no_input = v.no_input;
    ctx.debug = v.debug;
}

struct AdsValues {
    std::optional<std::string> ad_account_id;
    std::optional<std::string> business_id;
};

void ads_callback(Context& ctx, const AdsValues& v) {
    ctx.ad_account_id = v.ad_account_id;
    ctx.business_id = v.business_id;
}

// COLUMNS when it holds a positive number, else the width of the terminal on
// standard output, else 80.
int terminal_columns() {
    if (const char* env = std::getenv("COLUMNS")) {
        char* end = nullptr;
        long n = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && n > 0 && n < 100000) return static_cast<int>(n);
    }
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}

// A standard stream the run was started without is given /dev/null opened
// for reading: no socket or file of the run can take its number (records
// would go into the API connection), reads find the end of input and
// writes fail as they would on the closed stream.
void hold_closed_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int held = ::open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

}  // namespace

std::shared_ptr<facility::Command> build_cli() {
    auto root = facility::group<RootValues>("cli", ROOT_HELP, root_callback);
    root.version(ZELTO_VERSION);
    root.add(Option::choice({"-o", "--output"}, output_format_names(), "Output format.", true)
                 .into(&RootValues::output));
    root.add(Option::flag({"--no-color"}, "Disable colored output.").into(&RootValues::no_color));
    root.add(
        Option::flag({"--no-input"}, "Disable interactive prompts.").into(&RootValues::no_input));
    root.add(Option::flag({"--debug"}, "Enable debug output.").into(&RootValues::debug));

    auto ads = facility::group<AdsValues>("ads", ADS_HELP, ads_callback);
    ads.add(Option::text({"--ad-account-id"},
                         "Zelto Ad Account ID (e.g. act_123456). [env: AD_ACCOUNT_ID]")
                .env("AD_ACCOUNT_ID")
                .into(&AdsValues::ad_account_id));
    ads.add(Option::text({"--business-id"},
                         "Zelto Business ID. Used by dataset commands. [env: BUSINESS_ID]")
                .env("BUSINESS_ID")
                .into(&AdsValues::business_id));

    ads.add(commands::drumsay_group());
    ads.add(commands::page_group());
    ads.add(commands::campaign_group());
    ads.add(commands::pellock_group());
    ads.add(commands::ad_group());
    ads.add(commands::creative_group());
    ads.add(commands::catalog_group());
    ads.add(commands::sarvish_group());
    ads.add(commands::quindle_group());
    ads.add(commands::lomberk_group());
    ads.add(commands::dataset_group());
    ads.add(commands::guidance_group());
    ads.add(commands::insights_group());
    ads.add(commands::study_group());

    root.add(commands::auth_group());
    root.add(ads);
    return root;
}

namespace {

// One "Error: ..." line for a failure no command handles (its text may come
// from the platform).
void print_unhandled(const std::string& message) { echo_message("Error: " + message); }

}  // namespace

int run(const std::string& prog, const std::vector<std::string>& args) {
    try {
        load_config();
        // SDK objects built from an id reach the run's one session through
        // the API client, which makes it on first use.
        trellan_business::set_session_provider(&api::run_session);
        auto root = build_cli();
        Context ctx;
        return facility::main(*root, ctx, prog, args);
    } catch (const Exit& e) {
        return e.status;
    } catch (const trellan_business::NoSessionError&) {
        echo_error(api::NOT_AUTHENTICATED);
        return 3;
    } catch (const ConfigError& e) {
        // A setting that cannot be used, like a usage error.
        print_unhandled(e.what());
        return 2;
    } catch (const trellan_business::EmptyIdError& e) {
        // The user's input, like a usage error.
        print_unhandled(e.what());
        return 2;
    } catch (const trellan_business::TrellanRequestError& e) {
        // A refusal outside any guarded block (the business lookup).
        print_unhandled(commands::api_error_text(e));
        return 1;
    } catch (const std::exception& e) {
        print_unhandled(e.what());
        return 1;
    } catch (...) {
        print_unhandled("unexpected failure");
        return 1;
    }
}

int run(int argc, char** argv) {
    hold_closed_standard_streams();
    Io streams;
    streams.out = &std::cout;
    streams.err = &std::cerr;
    streams.in = &std::cin;
    streams.out_tty = ::isatty(STDOUT_FILENO) == 1;
    streams.err_tty = ::isatty(STDERR_FILENO) == 1;
    streams.columns = terminal_columns();
    set_io(streams);

    std::string prog = "zelto";
    if (argc > 0 && argv[0] && *argv[0]) {
        prog = argv[0];
        std::size_t slash = prog.find_last_of('/');
        if (slash != std::string::npos && slash + 1 < prog.size()) prog = prog.substr(slash + 1);
    }
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return run(prog, args);
}

}  // namespace zelto
