// The parser of the command line, the help pages and the usage errors.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string_view>

#include "facility/facility.h"
#include "facility/layout.h"
#include "text_form.h"

namespace zelto::facility {

namespace {

// These two texts fill the rows help_page adds for -h, --help and --version. Those names are not
// in a command's `options`; parse_words adds them to its own table.
const char* const HELP_TEXT = "Show this message and exit.";
const char* const VERSION_TEXT = "Show the version and exit.";

// A usage error found while parsing: the reason, told about `cmd`.
struct Failure {
    // convert_option and resolve_argument catch the bare reason of a conversion and throw it again
    // with the option or argument named in front; main prints the final text.
    std::string reason;
};

// Shared by parse_words and help_page, so an option that consumes a value is also one shown with a
// metavar.
bool takes_value(const Option& o) { return o.type != Type::Flag && o.type != Type::FlagPair; }

using text_form::join;

// `items`, each in single quotes, joined with `sep`.
std::string quoted(std::vector<std::string> items, const std::string& sep) {
    // The list is taken by value, so the quotes go into a copy: a and b with ", " become 'a', 'b'.
    for (auto& item : items) item = "'" + item + "'";
    return join(items, sep);
}

// All names of an option, each in single quotes, joined by " / ".
std::string hint_of(const Option& o) {
    // Off names come after the on names, so a pair reads '--color' / '--no-color' in an error.
    std::vector<std::string> names = o.names;
    names.insert(names.end(), o.off_names.begin(), o.off_names.end());
    return quoted(std::move(names), " / ");
}

// A metavar set on the option wins over the one made from its type. Choices red and blue give
// [red|blue], so the help page lists what is accepted.
std::string metavar_of(const Option& o) {
    if (!o.metavar.empty()) return o.metavar;
    switch (o.type) {
        case Type::Text: return "TEXT";
        case Type::Integer: return "INTEGER";
        case Type::File: return "FILE";
        case Type::Choice: return "[" + join(o.choices, "|") + "]";
        case Type::DateTime: return "[" + join(o.formats, "|") + "]";
        case Type::Flag:
        case Type::FlagPair: return "";
    }
    // An enum can hold a value that no case names, and running off the end of a function that
    // returns a string is undefined.
    return "";
}

// Folds byte by byte. The cast to unsigned char matters: std::tolower is undefined for the
// negative values a plain char can have in UTF-8 text.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s) {
    return std::string(text_form::trim(s, text_form::Spaces::Ascii));
}

// A run of blanks counts as one separator and the ends yield no empty items: " a  b " gives a and
// b, and a text of blanks alone gives an empty list.
std::vector<std::string> split_blanks(const std::string& s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t b = s.find_first_not_of(" \t\r\n\v\f", i);
        if (b == std::string::npos) break;
        std::size_t e = s.find_first_of(" \t\r\n\v\f", b);
        out.push_back(s.substr(b, e == std::string::npos ? std::string::npos : e - b));
        i = e == std::string::npos ? s.size() : e;
    }
    return out;
}

// Delivers the number in canonical decimal form: " +007 " becomes 7 and "-0" becomes 0. The error
// quotes the value as it was given, before trimming.
std::string to_integer(const std::string& value) {
    std::string t = trim(value);
    bool digits = !t.empty();
    std::size_t start = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    // Catches the empty text (0 == 0) and a lone sign (1 == 1). The loop below would run zero
    // times for them and strtoll would then yield 0.
    if (start == t.size()) digits = false;
    for (std::size_t i = start; i < t.size() && digits; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) digits = false;
    }
    if (digits) {
        // strtoll sets errno on overflow but leaves it alone on success, so an old ERANGE would
        // refuse a good number. On overflow it returns the nearest limit, so without the check
        // 9223372036854775808 would be delivered as one less.
        errno = 0;
        long long v = std::strtoll(t.c_str(), nullptr, 10);
        if (errno != ERANGE) return std::to_string(v);
    }
    throw Failure{"'" + value + "' is not a valid integer."};
}

// Reduces the accepted spellings to "true" or "false", whatever their case. The words parse_words
// records for flags pass through here too, as do flag values from the environment and defaults.
std::string to_boolean(const std::string& value) {
    std::string t = lower(trim(value));
    if (t == "1" || t == "true" || t == "t" || t == "yes" || t == "y" || t == "on") return "true";
    if (t == "0" || t == "false" || t == "f" || t == "no" || t == "n" || t == "off") return "false";
    throw Failure{"'" + value + "' is not a valid boolean."};
}

std::string to_choice(const Option& o, const std::string& value) {
    // Exact matches are tried before folded ones: with choices a and A and case ignored, the value
    // A yields A, not the earlier a. The result is the declared spelling, so the command can
    // compare against its own choices.
    for (const auto& c : o.choices) {
        if (c == value) return c;
    }
    if (o.ignore_case) {
        std::string folded = lower(value);
        for (const auto& c : o.choices) {
            if (lower(c) == folded) return c;
        }
    }
    if (o.choices.size() == 1) throw Failure{"'" + value + "' is not '" + o.choices[0] + "'."};
    throw Failure{"'" + value + "' is not one of " + quoted(o.choices, ", ") + "."};
}

// strptime is laxer than the formats say: it takes a year of one to four
// digits, blanks before a number and no blank where the format has one. A
// value must hold %Y as four digits, %m %d %H %M %S as one or two, and every
// other character of the format as it stands. Other directives are left to
// strptime alone.
bool exact_widths(const std::string& format, const std::string& value) {
    // `at` walks the value while `f` walks the format. With %Y-%m-%d, 2024-1-5 passes: four
    // digits, a dash, one digit, a dash, one digit, and `at` ends at 8, the value's size. 24-01-05
    // fails at once, with two digits where %Y needs four.
    std::size_t at = 0;
    for (std::size_t f = 0; f < format.size(); ++f) {
        char want = format[f];
        if (want == '%' && f + 1 < format.size()) {
            char spec = format[++f];
            // A doubled %% stands for one percent sign, so it falls through to the literal
            // comparison below.
            if (spec == '%') {
                want = '%';
            } else if (std::string_view("YmdHMS").find(spec) != std::string_view::npos) {
                const std::size_t least = spec == 'Y' ? 4 : 1;
                const std::size_t most = spec == 'Y' ? 4 : 2;
                std::size_t n = 0;
                while (at + n < value.size() && n < most &&
                       std::isdigit(static_cast<unsigned char>(value[at + n]))) {
                    ++n;
                }
                if (n < least) return false;
                at += n;
                continue;
            } else {
                // How many characters another directive takes is not known here, so the check
                // stops and accepts the rest, which strptime has already matched.
                return true;
            }
        }
        if (at >= value.size() || value[at] != want) return false;
        ++at;
    }
    return at == value.size();
}

// Formats are tried in declared order and the first that fits wins. Whichever it is, the command
// gets the same form: 2024-1-5 read by %Y-%m-%d is delivered as 2024-01-05 00:00:00.
std::string to_datetime(const Option& o, const std::string& value) {
    for (const auto& format : o.formats) {
        std::tm tm{};
        const char* end = strptime(value.c_str(), format.c_str(), &tm);
        // strptime returns null on a mismatch, else a pointer to the first character it did not
        // read, so anything left over refuses the format.
        if (!end || *end != '\0' || !exact_widths(format, value)) continue;
        // strptime takes 31 for any month; a day the month lacks is refused.
        std::tm check = tm;
        // timegm normalises the copy in place: 2023-02-31 turns into 2023-03-03, so the month
        // differs and the format is refused. It works in UTC, so a local clock change cannot shift
        // the hour and refuse a good value.
        check.tm_isdst = 0;
        timegm(&check);
        if (check.tm_year != tm.tm_year || check.tm_mon != tm.tm_mon ||
            check.tm_mday != tm.tm_mday || check.tm_hour != tm.tm_hour ||
            check.tm_min != tm.tm_min || check.tm_sec != tm.tm_sec) {
            continue;
        }
        char buf[64];
        if (std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm) == 0) continue;
        return buf;
    }
    if (o.formats.size() == 1) {
        throw Failure{"'" + value + "' does not match the format '" + o.formats[0] + "'."};
    }
    throw Failure{"'" + value + "' does not match the formats " + quoted(o.formats, ", ") + "."};
}

std::string to_file(const std::string& value) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file passes and a dangling one is
    // reported as missing.
    if (value.empty() || ::stat(value.c_str(), &st) != 0) {
        throw Failure{"File '" + value + "' does not exist."};
    }
    if (S_ISDIR(st.st_mode)) throw Failure{"File '" + value + "' is a directory."};
    // A pipe, socket or device would block or never end when the command reads it.
    if (!S_ISREG(st.st_mode)) throw Failure{"File '" + value + "' is not a regular file."};
    // Absolute, with symbolic links followed: the delivered path names the target.
    std::error_code ec;
    // This overload reports failure through `ec` instead of throwing, so a file that vanished
    // since the stat above still ends as an ordinary usage error.
    std::filesystem::path p = std::filesystem::canonical(value, ec);
    if (ec) throw Failure{"File '" + value + "' does not exist."};
    return p.string();
}

// The value of an option or argument of type `type` in the form delivered to
// the command; throws Failure with the reason (without the option's hint).
std::string convert(Type type, const Option* o, const std::string& value) {
    switch (type) {
        case Type::Text: return value;
        case Type::Integer: return to_integer(value);
        case Type::Flag:
        case Type::FlagPair: return to_boolean(value);
        // resolve_argument passes no Option, so there are no choices or formats to check against
        // and the text of such an argument is delivered as given.
        case Type::Choice: return o ? to_choice(*o, value) : value;
        case Type::DateTime: return o ? to_datetime(*o, value) : value;
        case Type::File: return to_file(value);
    }
    return value;
}

std::string convert_option(const Option& o, const std::string& value) {
    try {
        return convert(o.type, &o, value);
    } catch (const Failure& f) {
        throw Failure{"Invalid value for " + hint_of(o) + ": " + f.reason};
    }
}

// A required argument is shown bare and an optional one in brackets, as in "prog copy [OPTIONS]
// SOURCE [TARGET]". A group ends with its command word instead.
std::string usage_of(const Command& c, const std::string& path) {
    std::string line = path + " [OPTIONS]";
    if (c.group) return line + " COMMAND [ARGS]...";
    for (const auto& a : c.arguments) line += a.required ? " " + a.metavar : " [" + a.metavar + "]";
    return line;
}

void print_usage_error(const Command& c, const std::string& path, const std::string& reason) {
    std::ostream& err = *io().err;
    err << "Usage: " << usage_of(c, path) << "\n"
        << "Try '" << path << " -h' for help.\n\n"
        << "Error: " << reason << "\n";
    err.flush();
}

// What the words of one group or command held.
struct Parsed {
    // The first of help or version to be read is kept and ends the parsing; main then prints it
    // before anything is resolved, so a missing required option does not block the help.
    enum class Eager { None, Help, Version };
    std::vector<std::vector<std::string>> raw;  // per option, the values in order
    // May hold more words than the command has arguments; resolve reports the surplus.
    std::vector<std::string> positionals;
    std::vector<std::pair<bool, std::size_t>> order;  // first appearance: (is option, index)
    Eager eager = Eager::None;
    std::size_t next = 0;  // groups: index of the command word
};

// Negative, so that neither marker can be mistaken for an index into `options`.
constexpr long HELP = -1;
constexpr long VERSION = -2;

Parsed parse_words(const Command& c, const std::vector<std::string>& args, std::size_t pos) {
    // name -> (option index or HELP/VERSION, is an off name)
    std::map<std::string, std::pair<long, bool>> names;
    for (std::size_t i = 0; i < c.options.size(); ++i) {
        // Plain assignment: if two options share a name, the one declared later gets it.
        for (const auto& n : c.options[i].names) names[n] = {static_cast<long>(i), false};
        for (const auto& n : c.options[i].off_names) names[n] = {static_cast<long>(i), true};
    }
    // try_emplace leaves an existing entry alone, so a command that declares its own -h or
    // --version keeps it.
    names.try_emplace("-h", HELP, false);
    names.try_emplace("--help", HELP, false);
    if (!c.version.empty()) names.try_emplace("--version", VERSION, false);

    Parsed p;
    p.raw.resize(c.options.size());
    auto record = [&](long index, std::string value) {
        if (index == HELP || index == VERSION) {
            if (p.eager == Parsed::Eager::None) {
                p.eager = index == HELP ? Parsed::Eager::Help : Parsed::Eager::Version;
            }
            return;
        }
        auto i = static_cast<std::size_t>(index);
        // An option enters `order` once, at its first value; later values only grow its list.
        // Every use pushes a value, even an empty one, so an empty list means the option was not
        // written.
        if (p.raw[i].empty()) p.order.emplace_back(true, i);
        p.raw[i].push_back(std::move(value));
    };
    // The sign is tested first because HELP and VERSION must not be used to index `options`.
    auto value_option = [&](long index) { return index >= 0 && takes_value(c.options[index]); };

    bool only_positionals = false;
    // Help and version act as soon as they are read: the words after them
    // are not looked at, so they cannot turn the run into a usage error.
    while (pos < args.size() && p.eager == Parsed::Eager::None) {
        const std::string& word = args[pos];
        // A lone "-" and an empty word count as positionals. In a group the first such word is the
        // command name: it stays unread, so options after it belong to that command.
        if (only_positionals || word == "-" || word.empty() || word[0] != '-') {
            if (c.group) break;
            p.order.emplace_back(false, p.positionals.size());
            p.positionals.push_back(word);
            ++pos;
            continue;
        }
        if (word == "--") {
            // Stepping past "--" comes before the group test, so that `next` points at the command
            // word and not at the dashes.
            ++pos;
            if (c.group) break;
            only_positionals = true;
            continue;
        }
        if (word.compare(0, 2, "--") == 0) {
            // Splits at the first "=": --name=a=b gives the value a=b and --name= an empty one.
            // Without "=" find returns npos and substr takes the whole word.
            std::size_t eq = word.find('=');
            std::string name = word.substr(0, eq);
            auto it = names.find(name);
            if (it == names.end()) throw Failure{"No such option: " + name};
            auto [index, off] = it->second;
            if (value_option(index)) {
                if (eq != std::string::npos) {
                    record(index, word.substr(eq + 1));
                } else if (pos + 1 < args.size()) {
                    // The next word is taken whatever it looks like, even if it starts with a
                    // dash. The increment here and the one after the branches together skip both
                    // words.
                    record(index, args[++pos]);
                } else {
                    throw Failure{"Option '" + name + "' requires an argument."};
                }
            } else {
                if (eq != std::string::npos)
                    throw Failure{"Option '" + name + "' does not take a value."};
                record(index, off ? "false" : "true");
            }
            ++pos;
            continue;
        }
        // A cluster of short options: flags, the last one may take a value
        // (the rest of the word, else the next word).
        std::size_t j = 1;
        while (j < word.size()) {
            std::size_t len = 1;
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so the name covers a whole
            // character and an error message does not cut one in half.
            while (j + len < word.size() &&
                   (static_cast<unsigned char>(word[j + len]) & 0xC0) == 0x80)
                ++len;
            std::string name = "-" + word.substr(j, len);
            j += len;
            auto it = names.find(name);
            if (it == names.end()) throw Failure{"No such option: " + name};
            auto [index, off] = it->second;
            if (!value_option(index)) {
                record(index, off ? "false" : "true");
                // Stops inside the word too: -hx prints the help even if x is unknown, while -xh
                // fails on x first.
                if (p.eager != Parsed::Eager::None) break;
                continue;
            }
            // If n takes a value and v is a flag, -vn5 gives v and then n with 5, while -vn 5
            // takes 5 from the next word. Either way the cluster ends here.
            if (j < word.size()) {
                record(index, word.substr(j));
            } else if (pos + 1 < args.size()) {
                record(index, args[++pos]);
            } else {
                throw Failure{"Option '" + name + "' requires an argument."};
            }
            break;
        }
        ++pos;
    }
    p.next = pos;
    return p;
}

// The values of option `o` in delivered form: from `raw`, else the
// environment, else the default; none when it has none of them.
std::vector<std::string> resolve_option(const Option& o, const std::vector<std::string>& raw) {
    std::vector<std::string> delivered;
    // Words on the command line replace the environment and the default altogether; values from
    // different sources are not merged.
    if (!raw.empty()) {
        if (o.multiple) {
            for (const auto& v : raw) delivered.push_back(convert_option(o, v));
        } else {
            // The last one written wins. Earlier ones are dropped unconverted, so a bad value that
            // was overridden causes no error.
            delivered.push_back(convert_option(o, raw.back()));
        }
        return delivered;
    }
    if (!o.envvar.empty()) {
        const char* env = std::getenv(o.envvar.c_str());
        // A variable that is set but empty counts as unset, so the default still applies.
        if (env && *env) {
            if (o.multiple) {
                for (const auto& v : split_blanks(env)) delivered.push_back(convert_option(o, v));
            } else {
                delivered.push_back(convert_option(o, env));
            }
            return delivered;
        }
    }
    if (o.default_value) {
        if (o.multiple) {
            // A repeatable option's default is its values separated by blanks.
            for (const auto& v : split_blanks(*o.default_value)) {
                delivered.push_back(convert_option(o, v));
            }
        } else {
            // Defaults are converted like typed values, so a default that does not fit its type is
            // reported as a usage error when it is used.
            delivered.push_back(convert_option(o, *o.default_value));
        }
        return delivered;
    }
    // Reached when no source gave a value, so the environment or a default satisfies a required
    // option.
    if (o.required) throw Failure{"Missing option " + hint_of(o) + "."};
    return delivered;
}

std::vector<std::string> resolve_argument(const Argument& a,
                                          const std::vector<std::string>& positionals,
                                          std::size_t index) {
    // Arguments and positionals are matched by index. An optional argument left out yields an
    // empty list, which differs from a list holding one empty text.
    if (index < positionals.size()) {
        try {
            return {convert(a.type, nullptr, positionals[index])};
        } catch (const Failure& f) {
            throw Failure{"Invalid value for '" + a.metavar + "': " + f.reason};
        }
    }
    if (a.required) throw Failure{"Missing argument '" + a.metavar + "'."};
    return {};
}

// Converts and checks what the words gave: first the items in the order they
// were written, then the rest (arguments, then options) in declaration order.
Received resolve(const Command& c, const Parsed& p) {
    Received received;
    // Both lists run parallel to the command's declarations: entry i belongs to option or argument
    // i.
    received.options.resize(c.options.size());
    received.arguments.resize(c.arguments.size());
    std::set<std::size_t> options_done, arguments_done;
    // Walking in written order makes the error the user sees concern the first bad item typed, not
    // the first one declared. Positionals beyond the declared arguments match neither branch and
    // are left for the check at the end.
    for (auto [is_option, index] : p.order) {
        if (is_option) {
            received.options[index] = resolve_option(c.options[index], p.raw[index]);
            options_done.insert(index);
        } else if (index < c.arguments.size() && !arguments_done.count(index)) {
            received.arguments[index] = resolve_argument(c.arguments[index], p.positionals, index);
            arguments_done.insert(index);
        }
    }
    for (std::size_t i = 0; i < c.arguments.size(); ++i) {
        if (!arguments_done.count(i)) {
            received.arguments[i] = resolve_argument(c.arguments[i], p.positionals, i);
        }
    }
    for (std::size_t i = 0; i < c.options.size(); ++i) {
        if (!options_done.count(i)) received.options[i] = resolve_option(c.options[i], {});
    }
    // Comes last, so a bad value or a missing item is reported before surplus words.
    if (p.positionals.size() > c.arguments.size()) {
        std::vector<std::string> extra(
            p.positionals.begin() + static_cast<long>(c.arguments.size()), p.positionals.end());
        throw Failure{std::string("Got unexpected extra argument") + (extra.size() > 1 ? "s" : "") +
                      " (" + join(extra, " ") + ")"};
    }
    return received;
}

void print_out(const std::string& text) {
    std::ostream& out = *io().out;
    // Cleared so that an error number left by an earlier call is not still there when the output
    // is checked. The flush pushes out buffered text first, so a failed write shows up before
    // check_written looks.
    errno = 0;
    out << text;
    out.flush();
    check_written(out);
}

}  // namespace

std::string help_page(const Command& c, const std::string& path, int columns) {
    const int width = layout::page_width(columns);
    std::string page = "Usage: " + usage_of(c, path) + "\n";
    auto description = layout::paragraphs(c.help, static_cast<std::size_t>(width), "  ");
    if (!description.empty()) {
        page += "\n";
        for (const auto& line : description) page += line + "\n";
    }

    std::vector<std::pair<std::string, std::string>> rows;
    // Same condition as in parse_words, so the row appears exactly when a version is set.
    if (!c.version.empty()) rows.emplace_back("--version", VERSION_TEXT);
    for (const auto& o : c.options) {
        std::string term = join(o.names, ", ");
        if (!o.off_names.empty()) term += " / " + join(o.off_names, ", ");
        if (takes_value(o)) {
            term += ' ';
            term += metavar_of(o);
        }
        std::vector<std::string> extra;
        if (o.show_default && o.default_value) {
            std::string shown = "default: ";
            shown += o.multiple ? join(split_blanks(*o.default_value), ", ") : *o.default_value;
            extra.push_back(std::move(shown));
        }
        if (o.required) extra.emplace_back("required");
        std::string help = o.help;
        // The notes go behind the help text: "Copies to make" with default 3 and required set
        // becomes "Copies to make  [default: 3; required]".
        if (!extra.empty()) {
            std::string note = "[";
            note += join(extra, "; ");
            note += "]";
            help = help.empty() ? note : help + "  " + note;
        }
        rows.emplace_back(term, help);
    }
    rows.emplace_back("-h, --help", HELP_TEXT);
    page += "\nOptions:\n" + layout::definition_list(rows, width);

    if (!c.commands.empty()) {
        std::vector<const Command*> children;
        // Sorting pointers leaves the command's own list in its declared order.
        for (const auto& child : c.commands) children.push_back(child.get());
        std::stable_sort(children.begin(), children.end(),
                         [](const Command* a, const Command* b) { return a->name < b->name; });
        std::size_t longest = 0;
        for (const auto* child : children) longest = std::max(longest, layout::length(child->name));
        // Kept signed because a narrow page or a long name can push it below zero; cast directly
        // to size_t it would become a huge limit. With width 80 and a longest name of 7 the limit
        // is 67.
        long limit = width - 6 - static_cast<long>(longest);
        std::vector<std::pair<std::string, std::string>> listing;
        for (const auto* child : children) {
            listing.emplace_back(
                child->name,
                layout::short_help(child->help, static_cast<std::size_t>(std::max(limit, 0L))));
        }
        page += "\nCommands:\n" + layout::definition_list(listing, width);
    }
    return page;
}

// Works in two passes. The first parses and resolves each level from the root down to the final
// command, the second runs them in that order. A usage error or a help request at a deeper level
// therefore ends the run before any group has acted.
int main(Command& root, Context& ctx, const std::string& prog,
         const std::vector<std::string>& args) {
    struct Step {
        Command* cmd;
        std::string path;
        Received received;
    };
    std::vector<Step> chain;
    // `current` and `path` live outside the try block, so the handler can name the command that
    // was being read when the error arose.
    Command* current = &root;
    std::string path = prog;
    std::size_t pos = 0;
    try {
        while (true) {
            Parsed parsed = parse_words(*current, args, pos);
            if (parsed.eager == Parsed::Eager::Help) {
                print_out(help_page(*current, path, io().columns));
                return 0;
            }
            if (parsed.eager == Parsed::Eager::Version) {
                echo("zelto, version " + current->version);
                return 0;
            }
            // `path` is copied because it grows with each level, while a later usage error must
            // show the path of its own step.
            chain.push_back({current, path, resolve(*current, parsed)});
            if (!current->group) break;
            pos = parsed.next;
            // A group without a command word prints its help and returns 0, but its own options
            // were resolved just above, so a bad one is still reported first.
            if (pos >= args.size()) {
                print_out(help_page(*current, path, io().columns));
                return 0;
            }
            const std::string& word = args[pos];
            Command* child = nullptr;
            for (const auto& c : current->commands) {
                if (c->name == word) {
                    child = c.get();
                    break;
                }
            }
            // Thrown before `current` moves on, so the usage shown is that of the group which
            // lacks the command.
            if (!child) throw Failure{"No such command '" + word + "'."};
            current = child;
            path += " " + child->name;
            ++pos;
        }
    } catch (const Failure& f) {
        print_usage_error(*current, path, f.reason);
        return 2;
    }

    for (const auto& step : chain) {
        try {
            // `run` may be unset, for example for a group that just holds commands; such a step is
            // skipped.
            if (step.cmd->run) step.cmd->run(ctx, step.received);
        } catch (const UsageError& e) {
            // A command can refuse its values while running; the error is shown with that step's
            // usage and the remaining steps do not run. Steps before it have already taken effect.
            print_usage_error(*step.cmd, step.path, e.what());
            return 2;
        } catch (const Exit& e) {
            // Ends the whole chain with the given status, even if it is zero. Exceptions of other
            // types pass on to the caller.
            return e.status;
        }
    }
    return 0;
}

}  // namespace zelto::facility
