// The command-line facility: declarations of groups, commands, arguments and
// options; the parser that runs the callbacks root -> ads -> group -> command;
// help pages; usage errors; the yes/no confirmation; styled printing.
//
// A command's values are one struct. Each option and argument names the
// field it fills with .into(), and the parser fills the struct (command line,
// else environment, else default) before the body runs:
//
//     struct ListValues {
//         std::string account_id;             // a required argument
//         long long limit;                    // has a default: always a value
//         std::optional<std::string> fields;  // may be absent
//         bool force;
//     };
//     void list(const Context& ctx, const ListValues& v);
//
//     using V = ListValues;
//     auto cmd = facility::command<V>("list", LIST_HELP, list);
//     cmd.add(Argument::text("ACCOUNT_ID").into(&V::account_id));
//     cmd.add(Option::integer({"-l", "--limit"}, "How many.").def(10).into(&V::limit));
//     cmd.add(Option::text({"--fields"}, "Fields to show.").into(&V::fields));
//     cmd.add(Option::flag({"-f", "--force"}, "Ask nothing.").into(&V::force));
//     group->add(cmd);
//
// The builders carry the option's kind, and .def()/.req()/.many() change
// their type, so a field that does not fit (an optional field for an option
// with a default, a long long for a text option) does not compile; FieldOf
// says which type fits. Only options bound to fields of V can be
// added to `cmd`. A group whose callback reads its own options is declared
// with facility::group<V>(name, help, callback), the callback taking
// `Context&` to write the context.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace zelto {

struct Context;  // context.h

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

template <Type K, bool HasValue, bool Many>
class OptionBuilder;
template <bool Required>
class ArgumentBuilder;

// An option as the parser and the help pages see it. Declarations build one
// with the typed builders below, which keep its kind in their type.
struct Option {
    std::vector<std::string> names;      // e.g. {"-l", "--limit"}
    std::vector<std::string> off_names;  // FlagPair: e.g. {"--no-x"}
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

    static OptionBuilder<Type::Text, false, false> text(std::vector<std::string> names,
                                                        std::string help);
    static OptionBuilder<Type::Integer, false, false> integer(std::vector<std::string> names,
                                                              std::string help);
    static OptionBuilder<Type::Flag, false, false> flag(std::vector<std::string> names,
                                                        std::string help);
    static OptionBuilder<Type::FlagPair, false, false> flag_pair(std::string on, std::string off,
                                                                 std::string help);
    static OptionBuilder<Type::Choice, false, false> choice(std::vector<std::string> names,
                                                            std::vector<std::string> choices,
                                                            std::string help,
                                                            bool ignore_case = false);
    static OptionBuilder<Type::DateTime, false, false> datetime(std::vector<std::string> names,
                                                                std::vector<std::string> formats,
                                                                std::string help);
    static OptionBuilder<Type::File, false, false> file(std::vector<std::string> names,
                                                        std::string help);
};

struct Argument {
    std::string metavar;  // e.g. "CAMPAIGN_ID"
    bool required = true;
    Type type = Type::Text;

    // A text argument shown as `metavar` in usage lines; required unless
    // made .optional().
    static ArgumentBuilder<true> text(std::string metavar);
};

// What the parser delivered to one command, in declaration order: for each
// option and each argument its values in delivered form (integers in
// decimal, flags "true" or "false", choices in declared form, date-times
// normalised, files absolute), empty when it has none. A repeatable option
// has each of its values, any other one value.
struct Received {
    std::vector<std::vector<std::string>> options;
    std::vector<std::vector<std::string>> arguments;
};

// ---------------------------------------------------------------------------
// Binding: the field each declaration fills

namespace detail {

template <Type K>
inline constexpr bool takes_value = !(K == Type::Flag || K == Type::FlagPair);

template <Type K>
using scalar_t = std::conditional_t<K == Type::Integer, long long, std::string>;

template <Type K, bool HasValue, bool Many>
struct field_of {
    using type =
        std::conditional_t<Many, std::vector<scalar_t<K>>,
                           std::conditional_t<HasValue, scalar_t<K>, std::optional<scalar_t<K>>>>;
};
template <bool HasValue, bool Many>
struct field_of<Type::Flag, HasValue, Many> {
    using type = bool;
};
template <bool HasValue, bool Many>
struct field_of<Type::FlagPair, HasValue, Many> {
    using type = std::optional<bool>;
};

// A field from the delivered values of its option or argument. A plain
// field is only bound where the parser guarantees a value; its absence is a
// programming error (std::logic_error).
void fill(std::string& field, const std::vector<std::string>& delivered);
void fill(std::optional<std::string>& field, const std::vector<std::string>& delivered);
void fill(long long& field, const std::vector<std::string>& delivered);
void fill(std::optional<long long>& field, const std::vector<std::string>& delivered);
void fill(bool& field, const std::vector<std::string>& delivered);
void fill(std::optional<bool>& field, const std::vector<std::string>& delivered);
void fill(std::vector<std::string>& field, const std::vector<std::string>& delivered);
void fill(std::vector<long long>& field, const std::vector<std::string>& delivered);

}  // namespace detail

// The type of the field that takes an option of kind K:
//   text, choice, date-time, file    std::string / std::optional<std::string>
//   integer                          long long / std::optional<long long>
//   repeatable                       std::vector<std::string> (integers: long long)
//   flag                             bool
//   flag pair                        std::optional<bool> (unset, on, off)
// The plain form when the option always has a value (a default, or
// required), the optional form when it may be absent.
template <Type K, bool HasValue, bool Many>
using FieldOf = typename detail::field_of<K, HasValue, Many>::type;

// Writes a field of the values struct V from what the parser delivered.
template <class V>
using Fill = std::function<void(V& values, const std::vector<std::string>& delivered)>;

template <class V>
struct BoundOption {
    Option option;
    Fill<V> fill;
};

template <class V>
struct BoundArgument {
    Argument argument;
    Fill<V> fill;
};

// An option under declaration: its kind K, whether it always has a value,
// and whether it is repeatable. .into() ends the declaration with the field
// it fills, whose type must be FieldOf<K, HasValue, Many>.
template <Type K, bool HasValue = false, bool Many = false>
class OptionBuilder {
public:
    using Field = FieldOf<K, HasValue, Many>;

    explicit OptionBuilder(Option option) : option_(std::move(option)) {}

    // A default, parsed like a given value; a repeatable option's default
    // holds its values separated by blanks. `shown` puts it on the help page.
    OptionBuilder<K, true, Many> def(std::string value,
                                     bool shown = true) const requires detail::takes_value<K> {
        Option o = option_;
        o.default_value = std::move(value);
        o.show_default = shown;
        return OptionBuilder<K, true, Many>(std::move(o));
    }
    OptionBuilder<K, true, Many> def(long long value, bool shown = true) const
        requires(K == Type::Integer && !Many) {
        return def(std::to_string(value), shown);
    }
    // Missing from the command line, the environment and a default: a usage error.
    OptionBuilder<K, true, Many> req() const requires detail::takes_value<K> {
        Option o = option_;
        o.required = true;
        return OptionBuilder<K, true, Many>(std::move(o));
    }
    OptionBuilder<K, HasValue, true> many() const requires detail::takes_value<K> {
        Option o = option_;
        o.multiple = true;
        return OptionBuilder<K, HasValue, true>(std::move(o));
    }
    // The variable read when the option is not given; an empty one is not read.
    OptionBuilder env(std::string name) const {
        Option o = option_;
        o.envvar = std::move(name);
        return OptionBuilder(std::move(o));
    }
    OptionBuilder meta(std::string name) const {
        Option o = option_;
        o.metavar = std::move(name);
        return OptionBuilder(std::move(o));
    }

    template <class V>
    BoundOption<V> into(Field V::*field) const {
        return {option_, [field](V& values, const std::vector<std::string>& delivered) {
                    detail::fill(values.*field, delivered);
                }};
    }

private:
    Option option_;
};

// An argument under declaration; .into() ends it with the field it fills:
// std::string when required, std::optional<std::string> when optional.
template <bool Required = true>
class ArgumentBuilder {
public:
    using Field = std::conditional_t<Required, std::string, std::optional<std::string>>;

    explicit ArgumentBuilder(Argument argument) : argument_(std::move(argument)) {}

    ArgumentBuilder<false> optional() const requires Required {
        Argument a = argument_;
        a.required = false;
        return ArgumentBuilder<false>(std::move(a));
    }

    template <class V>
    BoundArgument<V> into(Field V::*field) const {
        return {argument_, [field](V& values, const std::vector<std::string>& delivered) {
                    detail::fill(values.*field, delivered);
                }};
    }

private:
    Argument argument_;
};

// Runs a group's callback or a command's body with what the parser delivered
// to it.
using Run = std::function<void(Context&, const Received&)>;

// A group or a command. A group has `commands` and runs its callback before
// the chosen command runs.
struct Command {
    std::string name;
    std::string help;  // lines joined by '\n'; "\b" alone on a line marks a
                       // block printed without re-wrapping
    std::vector<Option> options;
    std::vector<Argument> arguments;
    Run run;  // none for a group without options
    std::vector<std::shared_ptr<Command>> commands;
    bool group = false;
    std::string version;  // root only: enables --version

    Command() = default;
    Command(std::string command_name, std::string help_text, bool is_group = false)
        : name(std::move(command_name)), help(std::move(help_text)), group(is_group) {}

    // Options and arguments come only through Declared, which binds each to
    // the field it fills.
    Command& add(std::shared_ptr<Command> child);
};

namespace detail {

// The fields of V a command's declarations fill, each with where its values are.
template <class V>
class Fills {
public:
    void add(bool argument, std::size_t index, Fill<V> fill) {
        entries_.push_back({argument, index, std::move(fill)});
    }
    void apply(V& values, const Received& received) const {
        for (const auto& e : entries_) {
            e.fill(values, e.argument ? received.arguments[e.index] : received.options[e.index]);
        }
    }

private:
    struct Entry {
        bool argument;
        std::size_t index;
        Fill<V> fill;
    };
    std::vector<Entry> entries_;
};

}  // namespace detail

// A group or command whose values are the struct V. Only options and
// arguments bound to fields of V can be added.
template <class V>
class Declared {
public:
    Declared(std::shared_ptr<Command> command, std::shared_ptr<detail::Fills<V>> fills)
        : command_(std::move(command)), fills_(std::move(fills)) {}

    Declared& add(BoundOption<V> bound) {
        command_->options.push_back(std::move(bound.option));
        fills_->add(false, command_->options.size() - 1, std::move(bound.fill));
        return *this;
    }
    Declared& add(BoundArgument<V> bound) {
        command_->arguments.push_back(std::move(bound.argument));
        fills_->add(true, command_->arguments.size() - 1, std::move(bound.fill));
        return *this;
    }
    Declared& add(std::shared_ptr<Command> child) {
        command_->add(std::move(child));
        return *this;
    }
    // Root only: enables --version, which prints `text`.
    Declared& version(std::string text) {
        command_->version = std::move(text);
        return *this;
    }

    const std::shared_ptr<Command>& node() const { return command_; }
    operator std::shared_ptr<Command>() const { return command_; }

private:
    std::shared_ptr<Command> command_;
    std::shared_ptr<detail::Fills<V>> fills_;
};

namespace detail {

template <class V, class Body>
Declared<V> declare(std::shared_ptr<Command> c, Body body) {
    auto fills = std::make_shared<Fills<V>>();
    c->run = [fills, body = std::move(body)](Context& ctx, const Received& received) mutable {
        V values{};
        fills->apply(values, received);
        const V& filled = values;
        body(ctx, filled);
    };
    return Declared<V>(std::move(c), std::move(fills));
}

}  // namespace detail

// The values struct of a command without options or arguments.
struct NoValues {};

// A command whose body, void(const Context&, const V&), receives the filled
// values struct.
template <class V, std::invocable<Context&, const V&> Body>
Declared<V> command(std::string name, std::string help, Body body) {
    return detail::declare<V>(std::make_shared<Command>(std::move(name), std::move(help), false),
                              std::move(body));
}

// A group whose callback, void(Context&, const V&), reads the group's own
// options before the chosen command runs.
template <class V, std::invocable<Context&, const V&> Callback>
Declared<V> group(std::string name, std::string help, Callback callback) {
    return detail::declare<V>(std::make_shared<Command>(std::move(name), std::move(help), true),
                              std::move(callback));
}

// A group without options of its own.
std::shared_ptr<Command> group(std::string name, std::string help);

// Raised by a body for a bad parameter: printed like the parser's own errors
// (usage line, hint, "Error: ..."), status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses `args` (without the program name) against `root`, prints help,
// version or usage errors, and runs the callbacks in order with `ctx`.
// Returns the exit status; a body's Exit is returned as its status. `prog` is
// the name shown in usage lines.
int main(Command& root, Context& ctx, const std::string& prog,
         const std::vector<std::string>& args);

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

// Writes `text` as it is (no line break added) on standard output, flushed
// at once; WriteError when standard output refuses it.
void write_out(std::string_view text);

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
