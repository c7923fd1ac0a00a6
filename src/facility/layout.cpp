/*
 * Lays out help text for a terminal, turning raw help strings into wrapped paragraphs, two-column
 * lists and one-line summaries. Text first passes through dedent, which strips the margin it
 * shares in the source; paragraphs then cuts it into blocks at empty lines and sends each block
 * through fill, unless a "\b" line marks it to be kept as written. The list builder runs every
 * help cell through that same path. Widths are counted in UTF-8 code points, while cuts are made
 * at byte offsets that never split a character. Nothing here keeps state between calls.
 */
#include "facility/layout.h"

#include <algorithm>

namespace zelto::facility::layout {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (is_blank(c)) {
            if (!word.empty()) words.push_back(std::move(word));
            // The moved-from string has an unspecified value, so it is cleared before it collects
            // the next word.
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// Byte offset just after the first `count` code points of `text`.
std::size_t offset_of(const std::string& text, std::size_t count) {
    std::size_t i = 0;
    // Each round takes one lead byte and its continuation bytes (10xxxxxx). For "éa" and a count
    // of 1 the result is 2; a text with fewer code points gives its full size.
    while (i < text.size() && count > 0) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        --count;
    }
    return i;
}

std::size_t leading_blanks(const std::string& line) {
    std::size_t n = 0;
    while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
    return n;
}

// A block of lines separated from the next by an empty line.
std::vector<std::vector<std::string>> blocks_of(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> blocks;
    std::vector<std::string> current;
    for (const auto& line : lines) {
        if (line.empty()) {
            if (!current.empty()) blocks.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(line);
        }
    }
    if (!current.empty()) blocks.push_back(std::move(current));
    return blocks;
}

bool is_marker(const std::string& line) {
    std::size_t start = leading_blanks(line);
    return line.compare(start, std::string::npos, "\b") == 0;
}

}  // namespace

// Counts the bytes that start a code point, so "é" is 1 although it takes two bytes. A
// double-width character also counts as 1.
std::size_t length(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

// The result stays between 50 and 78: 120 columns give 78, 60 give 58, 40 give 50, and zero or
// less is treated as 80.
int page_width(int columns) {
    int c = columns > 0 ? columns : 80;
    return std::max(std::min(c, 80) - 2, 50);
}

std::vector<std::string> dedent(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Trimming first turns lines of blanks into empty ones, so they neither lower the common
        // margin nor hide a paragraph break.
        while (!line.empty() &&
               (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Stays npos when every line is empty; the erase below skips empty lines, so it is then never
    // used.
    std::size_t common = std::string::npos;
    for (const auto& line : lines) {
        if (!line.empty()) common = std::min(common, leading_blanks(line));
    }
    for (auto& line : lines) {
        if (!line.empty()) line.erase(0, common);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    auto first =
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); });
    lines.erase(lines.begin(), first);
    return lines;
}

std::vector<std::string> fill(const std::string& text, std::size_t width,
                              const std::string& indent) {
    // Chunks alternate between words and runs of blanks; a run of blanks
    // inside a line is kept as written, at a line break it is dropped.
    std::vector<std::string> chunks;
    for (std::size_t i = 0; i < text.size();) {
        bool blank = is_blank(text[i]);
        std::size_t j = i;
        while (j < text.size() && is_blank(text[j]) == blank) ++j;
        // Every blank becomes a space, a tab or line break included, so the loop below can tell a
        // gap from a word by its first character.
        chunks.push_back(blank ? std::string(j - i, ' ') : text.substr(i, j - i));
        i = j;
    }
    std::size_t indent_len = length(indent);
    // At least 1 even when the indent fills the width: with 0 the splitting loop below would take
    // nothing off a long word and never end.
    std::size_t avail = width > indent_len ? width - indent_len : 1;
    std::vector<std::string> lines;
    std::string current;
    std::size_t current_len = 0;
    std::string pending;  // blanks waiting for the next word of the line
    auto flush = [&] {
        lines.push_back(indent + current);
        current.clear();
        current_len = 0;
        pending.clear();
    };
    // Taken by value because a long word is shortened while it is spread over lines.
    for (std::string chunk : chunks) {
        if (chunk[0] == ' ') {
            if (current_len > 0) pending = chunk;
            continue;
        }
        std::size_t len = length(chunk);
        std::size_t gap = pending.size();
        if (current_len > 0) {
            if (current_len + gap + len <= avail) {
                current += pending + chunk;
                current_len += gap + len;
                pending.clear();
                continue;
            }
            // With 10 columns, "abc" on the line and a 20-letter word next, the room is 10 - 3 - 1
            // = 6. Six letters finish this line, ten fill the next, and the last four start a line
            // that later words can join.
            if (len > avail && current_len + gap < avail) {
                // A word longer than a whole line starts in the room left.
                std::size_t room = avail - current_len - gap;
                std::size_t cut = offset_of(chunk, room);
                current += pending + chunk.substr(0, cut);
                chunk.erase(0, cut);
                len -= room;
            }
            flush();
        }
        while (len > avail) {
            std::size_t cut = offset_of(chunk, avail);
            current = chunk.substr(0, cut);
            current_len = avail;
            flush();
            chunk.erase(0, cut);
            len -= avail;
        }
        current = chunk;
        current_len = len;
        pending.clear();
    }
    if (current_len > 0) flush();
    return lines;
}

std::vector<std::string> paragraphs(const std::string& text, std::size_t width,
                                    const std::string& indent) {
    std::vector<std::string> out;
    for (const auto& block : blocks_of(dedent(text))) {
        std::vector<std::string> lines;
        if (is_marker(block.front())) {
            for (std::size_t i = 1; i < block.size(); ++i) lines.push_back(indent + block[i]);
        } else {
            // The whole block takes the indent of its first line, since the lines are joined
            // before wrapping and their own indents are dropped.
            std::string own(leading_blanks(block.front()), ' ');
            std::string running;
            for (const auto& line : block) {
                std::size_t b = leading_blanks(line);
                if (!running.empty()) running += ' ';
                running += line.substr(b);
            }
            lines = fill(running, width, indent + own);
        }
        // A marker with nothing under it yields no lines; skipping it avoids a doubled separator.
        if (lines.empty()) continue;
        if (!out.empty()) out.emplace_back();
        out.insert(out.end(), lines.begin(), lines.end());
    }
    return out;
}

std::string definition_list(const std::vector<std::pair<std::string, std::string>>& rows,
                            int width) {
    std::size_t longest = 0;
    for (const auto& row : rows) longest = std::max(longest, length(row.first));
    // The term column is capped at 30 plus a gap of 2, so one long term cannot squeeze the help.
    // With a longest term of 12 and a width of 78, help starts at column 16 and has 62 columns.
    const std::size_t first_col = std::min<std::size_t>(longest, 30) + 2;
    const std::string hang(2 + first_col, ' ');
    // Computed signed, because a narrow width would wrap around to a huge number if unsigned; the
    // floor is 10.
    const std::size_t text_width =
        std::max<long>(static_cast<long>(width) - static_cast<long>(first_col) - 2, 10);
    std::string out;
    for (const auto& [term, help] : rows) {
        out += "  " + term;
        std::vector<std::string> lines = paragraphs(help, text_width, "");
        if (lines.empty()) {
            out += "\n";
            continue;
        }
        std::size_t term_len = length(term);
        // A term over 30 does not fit its column, so its help starts on the next line at the same
        // hanging indent.
        if (term_len <= first_col - 2) {
            out += std::string(first_col - term_len, ' ');
        } else {
            out += "\n" + hang;
        }
        out += lines[0] + "\n";
        for (std::size_t i = 1; i < lines.size(); ++i) {
            out += lines[i].empty() ? "\n" : hang + lines[i] + "\n";
        }
    }
    return out;
}

std::string short_help(const std::string& help, std::size_t limit) {
    std::vector<std::string> words;
    for (const auto& line : dedent(help)) {
        // dedent has removed leading empty lines, so this stops after the first paragraph.
        if (line.empty()) break;
        auto w = split_words(line);
        words.insert(words.end(), w.begin(), w.end());
    }
    if (!words.empty() && words.front() == "\b") words.erase(words.begin());
    if (words.empty()) return "";

    auto join = [&](std::size_t count) {
        std::string s;
        for (std::size_t i = 0; i < count; ++i) {
            if (i) s += ' ';
            s += words[i];
        }
        return s;
    };
    std::size_t total = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        total += length(words[i]) + (i > 0 ? 1 : 0);
        if (total > limit) break;
        // The summary ends with the first word that closes in a full stop, provided everything up
        // to it fits the limit.
        if (words[i].back() == '.') return join(i + 1);
        if (i + 1 == words.size()) return join(words.size());
    }
    // Too long: keep the words that leave room for the ellipsis.
    std::size_t keep = 0;
    std::size_t len = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::size_t next = len + length(words[i]) + (i > 0 ? 1 : 0);
        // Three columns stay reserved for the dots. With a limit of 10, "Show all campaigns"
        // becomes "Show...", as "Show all" would need 11. If even the first word does not fit,
        // only the dots remain.
        if (next + 3 > limit) break;
        len = next;
        keep = i + 1;
    }
    return join(keep) + "...";
}

}  // namespace zelto::facility::layout
