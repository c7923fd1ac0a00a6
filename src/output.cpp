#include "output.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "facility/facility.h"
#include "text_form.h"

namespace zelto {

const std::string FIELDS_HELP =
    "Comma-separated list of API fields to fetch, overriding the default set "
    "(e.g. 'name,status,created_time'). Master escape hatch for requesting any Velquor API "
    "field the dedicated flags/columns don't cover; names are passed straight to the API, "
    "which errors on unknown fields.";

namespace {

using facility::Stream;

// The values of a record under each column, in column order (nullptr where
// the record lacks one). A record's members are kept in a list, so finding a
// column there is a scan: a record with many members is indexed once
// instead, so that rendering takes time linear in members and columns.
class Columns {
public:
    explicit Columns(const std::vector<std::string>& names) : names_(names) {}

    const std::vector<const Record*>& of(const Record& record) {
        values_.assign(names_.size(), nullptr);
        if (!record.is_object()) return values_;
        if (record.size() * names_.size() <= kScan) {
            for (std::size_t i = 0; i < names_.size(); ++i) {
                auto it = record.find(names_[i]);
                if (it != record.end()) values_[i] = &*it;
            }
            return values_;
        }
        index_.clear();
        index_.reserve(record.size());
        // The first of repeated keys is the one a lookup finds.
        for (auto it = record.begin(); it != record.end(); ++it) index_.emplace(it.key(), &*it);
        for (std::size_t i = 0; i < names_.size(); ++i) {
            auto found = index_.find(names_[i]);
            if (found != index_.end()) values_[i] = found->second;
        }
        return values_;
    }

private:
    static constexpr std::size_t kScan = 64;
    const std::vector<std::string>& names_;
    std::vector<const Record*> values_;
    std::unordered_map<std::string_view, const Record*> index_;
};

std::vector<std::string> first_record_keys(const Record& record) {
    std::vector<std::string> keys;
    if (!record.is_object()) return keys;
    keys.reserve(record.size());
    for (auto it = record.begin(); it != record.end(); ++it) keys.push_back(it.key());
    return keys;
}

// The cell text of `value`; on a terminal its control characters are shown
// as escapes (piped output keeps the bytes as they are).
void append_cell(std::string& out, const Record& value, bool tty) {
    if (!tty) {
        text_form::append_cell_text(out, value);
        return;
    }
    std::string cell;
    text_form::append_cell_text(cell, value);
    out += text_form::visible_controls(cell, text_form::Kept::Nothing);
}

std::string shown(std::string text, bool tty) {
    return tty ? text_form::visible_controls(text, text_form::Kept::Nothing) : text;
}

void pad(std::string& line, std::size_t used, std::size_t width) {
    if (used < width) line.append(width - used, ' ');
}

// Standard output gathered into blocks, so that a long list goes out in a
// few writes rather than one per line. Whatever is left is written by
// finish(), which render calls before it returns: no message line or
// question on standard error can come between, so the two streams keep
// their order. A refused write ends the run as an unbuffered line would.
class Block {
public:
    std::string text;

    // Called after each line (or JSON item) has been appended to `text`.
    void written() {
        if (text.size() >= kBytes) finish();
    }
    void finish() {
        if (!text.empty()) facility::write_out(text);
        text.clear();
    }

private:
    static constexpr std::size_t kBytes = 64 * 1024;
};

void render_json(const std::vector<Record>& data) {
    Block block;
    for (std::size_t i = 0; i < data.size(); ++i) {
        text_form::append_json_array_item(block.text, data[i], i == 0);
        block.written();
    }
    text_form::append_json_array_end(block.text, data.empty());
    block.text += '\n';
    block.finish();
}

void render_plain(const std::vector<Record>& data, const std::vector<std::string>& columns) {
    const bool tty = io().out_tty;
    Columns lookup(columns);
    Block block;
    for (const Record& record : data) {
        const auto& values = lookup.of(record);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i) block.text += '\t';
            if (values[i]) append_cell(block.text, *values[i], tty);
        }
        block.text += '\n';
        block.written();
    }
    block.finish();
}

void render_table(const std::vector<Record>& data, const std::vector<std::string>& columns) {
    const bool tty = io().out_tty;
    const std::size_t ncols = columns.size();
    std::vector<std::string> headers(ncols);
    std::vector<std::size_t> widths(ncols);
    for (std::size_t i = 0; i < ncols; ++i) {
        headers[i] = shown(text_form::upper_text(columns[i]), tty);
        widths[i] = text_form::code_points(shown(columns[i], tty));
    }

    // The first pass settles the widths, the second writes the rows. Each
    // cell text is made in both rather than kept in between, so that a long
    // list is held once, in its records.
    Columns lookup(columns);
    std::string cell;
    for (const Record& record : data) {
        const auto& values = lookup.of(record);
        for (std::size_t i = 0; i < ncols; ++i) {
            if (!values[i]) continue;
            cell.clear();
            append_cell(cell, *values[i], tty);
            widths[i] = std::max(widths[i], text_form::code_points(cell));
        }
    }

    Block block;
    std::string& line = block.text;
    for (std::size_t i = 0; i < ncols; ++i) {
        if (i) line += "  ";
        line += headers[i];
        pad(line, text_form::code_points(headers[i]), widths[i]);
    }
    line += '\n';
    for (std::size_t i = 0; i < ncols; ++i) {
        if (i) line += "  ";
        line.append(widths[i], '-');
    }
    line += '\n';
    block.written();

    for (const Record& record : data) {
        const auto& values = lookup.of(record);
        for (std::size_t i = 0; i < ncols; ++i) {
            if (i) line += "  ";
            const std::size_t offset = line.size();
            if (values[i]) append_cell(line, *values[i], tty);
            pad(line, text_form::code_points(std::string_view(line).substr(offset)), widths[i]);
        }
        line += '\n';
        block.written();
    }
    block.finish();
}

}  // namespace

void render(const std::vector<Record>& data, OutputFormat format,
            const std::optional<std::vector<std::string>>& columns) {
    if (data.empty()) {
        facility::echo("No results.", Stream::Err);
        return;
    }
    if (format == OutputFormat::Json) {
        render_json(data);
        return;
    }
    std::vector<std::string> keys;
    if (!columns) keys = first_record_keys(data.front());
    const std::vector<std::string>& cols = columns ? *columns : keys;
    if (format == OutputFormat::Plain) {
        render_plain(data, cols);
    } else {
        render_table(data, cols);
    }
}

void echo_message(const std::string& text, facility::Color color, text_form::Kept kept) {
    facility::echo(io().err_tty ? text_form::visible_controls(text, kept) : text, Stream::Err,
                   color);
}

void echo_error(const std::string& message) {
    echo_message("Error: " + message, facility::Color::Red);
}

void echo_success(const std::string& message, text_form::Kept kept) {
    echo_message(message, facility::Color::Green, kept);
}

void echo_body(const std::string& text) {
    facility::echo(io().out_tty
                       ? text_form::visible_controls(text, text_form::Kept::LinesTabsAndReturns)
                       : text,
                   Stream::Out);
}

void confirm(const std::string& question) {
    facility::confirm(io().err_tty ? text_form::visible_controls(question, text_form::Kept::Nothing)
                                   : question);
}

std::optional<std::vector<std::string>> parse_fields(const std::optional<std::string>& fields) {
    if (!fields || fields->empty()) return std::nullopt;
    std::string_view text(*fields);
    std::vector<std::string> names;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = text.find(',', start);
        std::string_view piece = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::string_view name = text_form::trim(piece, text_form::Spaces::Unicode);
        if (!name.empty()) names.emplace_back(name);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (names.empty()) return std::nullopt;
    return names;
}

}  // namespace zelto
