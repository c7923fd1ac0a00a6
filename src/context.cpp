/*
 * Keeps the output format names and their values in one table, from which both the ordered name
 * list and the lookup by name are derived, so a new row extends both.
 */
#include "context.h"

#include <utility>

namespace zelto {

namespace {

const std::vector<std::pair<std::string, OutputFormat>>& formats() {
    // Built on first use, so it is ready even for a caller that runs during static initialization.
    static const std::vector<std::pair<std::string, OutputFormat>> table = {
        {"table", OutputFormat::Table},
        {"json", OutputFormat::Json},
        {"plain", OutputFormat::Plain},
    };
    return table;
}

}  // namespace

const std::vector<std::string>& output_format_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& [name, format] : formats()) list.push_back(name);
        return list;
    }();
    return names;
}

OutputFormat output_format_named(const std::string& name) {
    for (const auto& [known, format] : formats()) {
        if (known == name) return format;
    }
    return OutputFormat::Table;
}

}  // namespace zelto
