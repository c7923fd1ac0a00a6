// The command-line facility: declarations of groups, commands, arguments and
// options; the parser that runs the callbacks root -> ads -> group -> command;
// help pages; usage errors; the yes/no confirmation; styled printing.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelto {

// Thrown by a body after it printed its message; zelto::run returns `status`.
struct Exit {
    int status;
};

// The three standard streams of a run and what is known about them.
struct Io {
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
    std::istream* in = nullptr;
    bool out_tty = false;
    bool err_tty = false;
    int columns = 80;  // terminal width used for help pages
};

// The Io of the current run (set by zelto::run, or by a test).
Io& io();
void set_io(const Io& io);

// The context object of a run.
struct Context {
    std::optional<std::string> output;  // "table", "json" or "plain"
    bool no_color = false;
    bool no_input = false;
    bool debug = false;
    std::optional<std::string> ad_account_id;  // absent for `auth status`
    std::optional<std::string> business_id;

    std::string output_format() const { return output.value_or("table"); }
};

}  // namespace zelto

namespace zelto::facility {

enum class Type {
    Text,      // any text
    Integer,   // signed 64-bit integer; negative values accepted
    Flag,      // on when given, off otherwise
    FlagPair,  // --x / --no-x: on, off, or unset
    Choice,    // one of `choices`; with ignore_case the declared form is delivered
    DateTime,  // parsed against `formats`; delivered as normalised text
    File,      // an existing file that is no directory; delivered as absolute path
};

struct Option {
    std::vector<std::string> names;      // e.g. {"-l", "--limit"}
    std::vector<std::string> off_names;  // FlagPair: e.g. {"--no-x"}
    std::string param;                   // defaults to the longest name, '-' -> '_'
    Type type = Type::Text;
    std::vector<std::string> choices;
    bool ignore_case = false;
    std::optional<std::string> default_value;  // as text, parsed like a given value
    bool show_default = false;
    bool required = false;
    bool multiple = false;  // repeatable: every value is kept, in order; a default
                            // holds its values separated by blanks
    std::string envvar;     // fallback when the option is not given
    std::string help;
    std::string metavar;               // overrides the type's metavar in help
    std::vector<std::string> formats;  // DateTime: strptime formats, tried in order

    // Builders that keep declarations short.
    static Option text(std::vector<std::string> names, std::string help);
    static Option integer(std::vector<std::string> names, std::string help);
    static Option flag(std::vector<std::string> names, std::string help);
    static Option flag_pair(std::string on, std::string off, std::string help);
    static Option choice(std::vector<std::string> names, std::vector<std::string> choices,
                         std::string help, bool ignore_case = false);
    static Option datetime(std::vector<std::string> names, std::vector<std::string> formats,
                           std::string help);
    static Option file(std::vector<std::string> names, std::string help);

    Option& def(std::string value, bool shown = true);
    Option& req();
    Option& many();
    Option& env(std::string name);
    Option& dest(std::string param_name);
    Option& meta(std::string name);
};

struct Argument {
    std::string param;    // e.g. "campaign_id"
    std::string metavar;  // e.g. "CAMPAIGN_ID"; defaults to upper-cased param
    bool required = true;
    Type type = Type::Text;
};

// The values a command received, by parameter name. Asking for a name the
// command does not declare is a programming error: it throws
// std::logic_error, so a misspelt name fails at once instead of reading as
// "not given".
class Values {
public:
    // Text of an option or argument (choices in declared form, files absolute);
    // nullopt when neither given, nor from the environment, nor defaulted.
    std::optional<std::string> text(const std::string& param) const;
    std::optional<long long> integer(const std::string& param) const;
    // The value of an option that always has one (a default, or required):
    // its absence is a programming error (std::logic_error).
    std::string required_text(const std::string& param) const;
    long long required_integer(const std::string& param) const;
    bool flag(const std::string& param) const;                     // Flag
    std::optional<bool> toggle(const std::string& param) const;    // FlagPair
    std::vector<std::string> all(const std::string& param) const;  // repeatable
    bool given(const std::string& param) const;  // on the command line or from env

    // Used by the parser.
    void declare(const std::string& param);
    void set(const std::string& param, std::string value, bool from_user);
    void add(const std::string& param, std::string value);
    void set_from_user(const std::string& param, bool from_user);

private:
    void check(const std::string& param) const;

    std::map<std::string, std::vector<std::string>> values_;
    std::map<std::string, bool> from_user_;
    std::set<std::string> declared_;
};

using Body = std::function<void(Context&, const Values&)>;

// A group or a command. A group has `commands` and runs `body` as its
// callback before the chosen command runs.
struct Command {
    std::string name;
    std::string help;  // lines joined by '\n'; "\b" alone on a line marks a
                       // block printed without re-wrapping
    std::vector<Option> options;
    std::vector<Argument> arguments;
    Body body;
    std::vector<std::shared_ptr<Command>> commands;
    bool group = false;
    std::string version;  // root only: enables --version

    Command() = default;
    Command(std::string name, std::string help, bool is_group = false)
        : name(std::move(name)), help(std::move(help)), group(is_group) {}

    Command& add(Option option);
    Command& add(Argument argument);
    Command& add(std::shared_ptr<Command> child);
};

std::shared_ptr<Command> group(std::string name, std::string help);
std::shared_ptr<Command> command(std::string name, std::string help, Body body);

// Raised by a body for a bad parameter: printed like the parser's own errors
// (usage line, hint, "Error: ..."), status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses `args` (without the program name) against `root`, prints help,
// version or usage errors, and runs the callbacks in order. Returns the exit
// status; a body's Exit is returned as its status. `prog` is the name shown
// in usage lines.
int main(Command& root, const std::string& prog, const std::vector<std::string>& args);

// The help page of `cmd`, shown under `path` (program name and the words down
// to it), laid out for a terminal of `columns` columns.
std::string help_page(const Command& cmd, const std::string& path, int columns);

// Asks `question` + " [y/N]: " on standard error and reads an answer from
// standard input; "y"/"yes" go on, "n"/"no"/empty decline, anything else asks
// again. Declined or end of input: prints "Aborted!" and throws Exit{1}.
void confirm(const std::string& question);

enum class Color { None, Red, Green, Yellow };
enum class Stream { Out, Err };

// Prints `text` and one line break, flushed at once. The colour wraps the whole
// text as one span and is dropped when the stream is not a terminal.
void echo(const std::string& text, Stream stream = Stream::Out, Color color = Color::None);

}  // namespace zelto::facility

namespace zelto::facility {

// Raised when standard output refuses what is written (a full disk, a closed
// stream): records that never arrived must not end the run as a success.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws WriteError when `os`, standard output, has failed since errno was
// last cleared; the error names the system's reason when it gave one.
void check_written(std::ostream& os);

}  // namespace zelto::facility
