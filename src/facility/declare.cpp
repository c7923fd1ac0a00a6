// The declaration model: option builders, the fields they fill, received
// values, groups and commands.
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "facility/facility.h"

namespace zelto::facility {

namespace {

Option make(std::vector<std::string> names, Type type, std::string help) {
    Option o;
    o.names = std::move(names);
    o.type = type;
    o.help = std::move(help);
    return o;
}

// The parameter an option delivers when the declaration names none: its
// longest name without the dashes, with '-' turned into '_'.
std::string param_of(const Option& o) {
    std::string longest;
    for (const auto& n : o.names) {
        if (n.size() > longest.size()) longest = n;
    }
    std::size_t start = longest.find_first_not_of('-');
    std::string p = start == std::string::npos ? longest : longest.substr(start);
    std::replace(p.begin(), p.end(), '-', '_');
    return p;
}

}  // namespace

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
    if (delivered.empty()) throw std::logic_error("a field that always has a value got none");
    return delivered.back();
}

// The parser delivers integers in decimal, within range.
long long number(const std::string& delivered) { return std::stoll(delivered); }

}  // namespace

void fill(std::string& field, const std::vector<std::string>& delivered) {
    field = only_value(delivered);
}
void fill(std::optional<std::string>& field, const std::vector<std::string>& delivered) {
    field = delivered.empty() ? std::nullopt : std::optional<std::string>(delivered.back());
}
void fill(long long& field, const std::vector<std::string>& delivered) {
    field = number(only_value(delivered));
}
void fill(std::optional<long long>& field, const std::vector<std::string>& delivered) {
    field = delivered.empty() ? std::nullopt : std::optional<long long>(number(delivered.back()));
}
void fill(bool& field, const std::vector<std::string>& delivered) {
    field = !delivered.empty() && delivered.back() == "true";
}
void fill(std::optional<bool>& field, const std::vector<std::string>& delivered) {
    field = delivered.empty() ? std::nullopt : std::optional<bool>(delivered.back() == "true");
}
void fill(std::vector<std::string>& field, const std::vector<std::string>& delivered) {
    field = delivered;
}
void fill(std::vector<long long>& field, const std::vector<std::string>& delivered) {
    field.clear();
    for (const auto& v : delivered) field.push_back(number(v));
}

}  // namespace detail

Values::Values(const Command& command, const Received& received) {
    for (std::size_t i = 0; i < command.arguments.size(); ++i) {
        declared_.insert(command.arguments[i].param);
        if (!received.arguments[i].empty()) {
            values_[command.arguments[i].param] = received.arguments[i];
        }
    }
    for (std::size_t i = 0; i < command.options.size(); ++i) {
        declared_.insert(command.options[i].param);
        if (!received.options[i].empty()) values_[command.options[i].param] = received.options[i];
    }
}

void Values::check(const std::string& param) const {
    if (!declared_.count(param)) throw std::logic_error("undeclared command value '" + param + "'");
}

std::string Values::required_text(const std::string& param) const {
    auto t = text(param);
    if (!t) throw std::logic_error("command value '" + param + "' has no value");
    return *t;
}

long long Values::required_integer(const std::string& param) const {
    auto n = integer(param);
    if (!n) throw std::logic_error("command value '" + param + "' has no value");
    return *n;
}

std::optional<std::string> Values::text(const std::string& param) const {
    check(param);
    auto it = values_.find(param);
    if (it == values_.end() || it->second.empty()) return std::nullopt;
    return it->second.back();
}

std::optional<long long> Values::integer(const std::string& param) const {
    auto t = text(param);
    if (!t) return std::nullopt;
    try {
        std::size_t used = 0;
        long long v = std::stoll(*t, &used);
        if (used != t->size()) return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool Values::flag(const std::string& param) const { return toggle(param).value_or(false); }

std::optional<bool> Values::toggle(const std::string& param) const {
    auto t = text(param);
    if (!t) return std::nullopt;
    return *t == "true";
}

std::vector<std::string> Values::all(const std::string& param) const {
    check(param);
    auto it = values_.find(param);
    if (it == values_.end()) return {};
    return it->second;
}

Command& Command::add(Option option) {
    if (option.param.empty()) option.param = param_of(option);
    options.push_back(std::move(option));
    return *this;
}

Command& Command::add(Argument argument) {
    if (argument.metavar.empty()) {
        argument.metavar = argument.param;
        std::transform(argument.metavar.begin(), argument.metavar.end(), argument.metavar.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    }
    arguments.push_back(std::move(argument));
    return *this;
}

Command& Command::add(std::shared_ptr<Command> child) {
    group = true;
    commands.push_back(std::move(child));
    return *this;
}

std::shared_ptr<Command> group(std::string name, std::string help) {
    return std::make_shared<Command>(std::move(name), std::move(help), true);
}

std::shared_ptr<Command> command(std::string name, std::string help, Body body) {
    auto c = std::make_shared<Command>(std::move(name), std::move(help), false);
    // The command owns this run, so the pointer to it lives as long as the run.
    const Command* self = c.get();
    c->run = [self, body = std::move(body)](Context& ctx, const Received& received) {
        body(ctx, Values(*self, received));
    };
    return c;
}

}  // namespace zelto::facility
