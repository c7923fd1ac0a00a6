// The declaration model: option builders, the fields they fill from the
// delivered values, groups and commands.
#include <stdexcept>

#include "facility/facility.h"

namespace zelto::facility {

namespace {

// Common start of the option builders; what only some types need, such as choices or formats, is
// set by the caller afterwards.
Option make(std::vector<std::string> names, Type type, std::string help) {
    Option o;
    o.names = std::move(names);
    o.type = type;
    o.help = std::move(help);
    return o;
}

}  // namespace

// The type is given twice, as a template argument for compile time and as a member for run time.
// The two must agree here and in the builders below.
OptionBuilder<Type::Text, false, false> Option::text(std::vector<std::string> names,
                                                     std::string help) {
    return OptionBuilder<Type::Text, false, false>(
        make(std::move(names), Type::Text, std::move(help)));
}
OptionBuilder<Type::Integer, false, false> Option::integer(std::vector<std::string> names,
                                                           std::string help) {
    return OptionBuilder<Type::Integer, false, false>(
        make(std::move(names), Type::Integer, std::move(help)));
}
OptionBuilder<Type::Flag, false, false> Option::flag(std::vector<std::string> names,
                                                     std::string help) {
    return OptionBuilder<Type::Flag, false, false>(
        make(std::move(names), Type::Flag, std::move(help)));
}
OptionBuilder<Type::FlagPair, false, false> Option::flag_pair(std::string on, std::string off,
                                                              std::string help) {
    // Each side has a single spelling: the "on" name goes into `names` and the "off" name into
    // `off_names`, so the two can be told apart.
    Option o = make({std::move(on)}, Type::FlagPair, std::move(help));
    o.off_names = {std::move(off)};
    return OptionBuilder<Type::FlagPair, false, false>(std::move(o));
}
OptionBuilder<Type::Choice, false, false> Option::choice(std::vector<std::string> names,
                                                         std::vector<std::string> choices,
                                                         std::string help, bool ignore_case) {
    Option o = make(std::move(names), Type::Choice, std::move(help));
    o.choices = std::move(choices);
    o.ignore_case = ignore_case;
    return OptionBuilder<Type::Choice, false, false>(std::move(o));
}
OptionBuilder<Type::DateTime, false, false> Option::datetime(std::vector<std::string> names,
                                                             std::vector<std::string> formats,
                                                             std::string help) {
    Option o = make(std::move(names), Type::DateTime, std::move(help));
    // The formats are only stored here; no date is read or checked while an option is being
    // declared.
    o.formats = std::move(formats);
    return OptionBuilder<Type::DateTime, false, false>(std::move(o));
}
OptionBuilder<Type::File, false, false> Option::file(std::vector<std::string> names,
                                                     std::string help) {
    return OptionBuilder<Type::File, false, false>(
        make(std::move(names), Type::File, std::move(help)));
}

ArgumentBuilder<true> Argument::text(std::string metavar) {
    Argument a;
    a.metavar = std::move(metavar);
    return ArgumentBuilder<true>(std::move(a));
}

namespace detail {

namespace {

// The one value of an option or argument bound to a plain field.
const std::string& only_value(const std::vector<std::string>& delivered) {
    // Calling back() on an empty vector is undefined, so a missing value is reported first. It
    // points to a wrong declaration, not to wrong user input.
    if (delivered.empty()) throw std::logic_error("a field that always has a value got none");
    // The last value wins: "a" then "b" delivers "b".
    return delivered.back();
}

// The parser delivers integers in decimal, within range.
long long number(const std::string& delivered) { return std::stoll(delivered); }

}  // namespace

// The fill overloads are picked by the type of the bound field, which thereby decides what an
// absent or repeated value means.
void fill(std::string& field, const std::vector<std::string>& delivered) {
    field = only_value(delivered);
}
// No delivery gives nullopt, while a delivered empty text gives a present, empty string; callers
// can tell the two apart.
void fill(std::optional<std::string>& field, const std::vector<std::string>& delivered) {
    field = delivered.empty() ? std::nullopt : std::optional<std::string>(delivered.back());
}
void fill(long long& field, const std::vector<std::string>& delivered) {
    field = number(only_value(delivered));
}
void fill(std::optional<long long>& field, const std::vector<std::string>& delivered) {
    field = delivered.empty() ? std::nullopt : std::optional<long long>(number(delivered.back()));
}
// Absence counts as false here, so nothing is thrown, unlike the plain text and number fields.
// Only the exact text "true" sets the field.
void fill(bool& field, const std::vector<std::string>& delivered) {
    field = !delivered.empty() && delivered.back() == "true";
}
// Keeps a third state: a delivered "false" is a present false, and nullopt means the option was
// not used.
void fill(std::optional<bool>& field, const std::vector<std::string>& delivered) {
    field = delivered.empty() ? std::nullopt : std::optional<bool>(delivered.back() == "true");
}
// Keeps every value in the order delivered, replacing whatever the field held before.
void fill(std::vector<std::string>& field, const std::vector<std::string>& delivered) {
    field = delivered;
}
void fill(std::vector<long long>& field, const std::vector<std::string>& delivered) {
    // Drops earlier contents first, so filling the same field twice does not add up values.
    field.clear();
    for (const auto& v : delivered) field.push_back(number(v));
}

}  // namespace detail

// Adding a child turns any command into a group. Children keep the order in which they were added,
// and the returned reference allows calls to be chained.
Command& Command::add(std::shared_ptr<Command> child) {
    group = true;
    commands.push_back(std::move(child));
    return *this;
}

// Returned as a shared pointer so that the result can itself be passed to add() and nested under
// another group.
std::shared_ptr<Command> group(std::string name, std::string help) {
    return std::make_shared<Command>(std::move(name), std::move(help), true);
}

}  // namespace zelto::facility
