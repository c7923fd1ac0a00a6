// The context of a run: what the root and `ads` callbacks take from their
// options, read by every command body after them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zelto {

// How records are written on standard output.
enum class OutputFormat { Table, Json, Plain };

// The names of the formats, in the order -o/--output lists them.
const std::vector<std::string>& output_format_names();

// The format named exactly `name`; the table for any other name.
OutputFormat output_format_named(const std::string& name);

struct Context {
    OutputFormat output = OutputFormat::Table;  // unless -o/--output names another
    bool no_color = false;
    bool no_input = false;
    bool debug = false;
    std::optional<std::string> ad_account_id;  // absent for `auth status`
    std::optional<std::string> business_id;
};

}  // namespace zelto
