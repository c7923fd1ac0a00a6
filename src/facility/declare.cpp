// The declaration model: option builders, received values, groups and commands.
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

Option Option::text(std::vector<std::string> names, std::string help) {
    return make(std::move(names), Type::Text, std::move(help));
}
Option Option::integer(std::vector<std::string> names, std::string help) {
    return make(std::move(names), Type::Integer, std::move(help));
}
Option Option::flag(std::vector<std::string> names, std::string help) {
    return make(std::move(names), Type::Flag, std::move(help));
}
Option Option::flag_pair(std::string on, std::string off, std::string help) {
    Option o = make({std::move(on)}, Type::FlagPair, std::move(help));
    o.off_names = {std::move(off)};
    return o;
}
Option Option::choice(std::vector<std::string> names, std::vector<std::string> choices,
                      std::string help, bool ignore_case) {
    Option o = make(std::move(names), Type::Choice, std::move(help));
    o.choices = std::move(choices);
    o.ignore_case = ignore_case;
    return o;
}
Option Option::datetime(std::vector<std::string> names, std::vector<std::string> formats,
                        std::string help) {
    Option o = make(std::move(names), Type::DateTime, std::move(help));
    o.formats = std::move(formats);
    return o;
}
Option Option::file(std::vector<std::string> names, std::string help) {
    return make(std::move(names), Type::File, std::move(help));
}

Option& Option::def(std::string value, bool shown) {
    default_value = std::move(value);
    show_default = shown;
    return *this;
}
Option& Option::req() {
    required = true;
    return *this;
}
Option& Option::many() {
    multiple = true;
    return *this;
}
Option& Option::env(std::string name) {
    envvar = std::move(name);
    return *this;
}
Option& Option::dest(std::string param_name) {
    param = std::move(param_name);
    return *this;
}
Option& Option::meta(std::string name) {
    metavar = std::move(name);
    return *this;
}

void Values::check(const std::string& param) const {
    if (!declared_.count(param)) throw std::logic_error("undeclared command value '" + param + "'");
}

void Values::declare(const std::string& param) { declared_.insert(param); }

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

bool Values::given(const std::string& param) const {
    check(param);
    auto it = from_user_.find(param);
    return it != from_user_.end() && it->second;
}

void Values::set(const std::string& param, std::string value, bool from_user) {
    declared_.insert(param);
    values_[param] = {std::move(value)};
    from_user_[param] = from_user;
}

void Values::add(const std::string& param, std::string value) {
    declared_.insert(param);
    values_[param].push_back(std::move(value));
    from_user_[param] = true;
}

void Values::set_from_user(const std::string& param, bool from_user) {
    declared_.insert(param);
    from_user_[param] = from_user;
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
    auto g = std::make_shared<Command>(std::move(name), std::move(help), true);
    g->body = [](Context&, const Values&) {};
    return g;
}

std::shared_ptr<Command> command(std::string name, std::string help, Body body) {
    auto c = std::make_shared<Command>(std::move(name), std::move(help), false);
    c->body = std::move(body);
    return c;
}

}  // namespace zelto::facility
