// Text layout of help pages: re-wrapping of help texts, definition lists and
// the short help shown for a command in its group's listing. Lengths count
// code points of UTF-8 text.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace zelto::facility::layout {

// Number of code points in UTF-8 text.
std::size_t length(const std::string& text);

// The page width for a terminal of `columns` columns.
int page_width(int columns);

// Help text with the indentation common to its lines removed, leading and
// trailing empty lines dropped, and lines of blanks emptied.
std::vector<std::string> dedent(const std::string& text);

// The words of `text` filled greedily into lines of at most `width` code
// points, each line starting with `indent`; blanks between words on one line
// stay as written, a word longer than a line is cut.
std::vector<std::string> fill(const std::string& text, std::size_t width,
                              const std::string& indent);

// A help text laid out for a page of `width` columns: blocks separated by one
// empty line; a block opened by a "\b" line printed as it stands, every other
// block re-wrapped with its own leading indentation kept; every line
// prefixed with `indent`.
std::vector<std::string> paragraphs(const std::string& text, std::size_t width,
                                    const std::string& indent);

// Rows of terms and help texts as a two-column list, indented by two blanks,
// for a page of `width` columns; each line ends with a line break.
std::string definition_list(const std::vector<std::pair<std::string, std::string>>& rows,
                            int width);

// The one-line summary of a help text, at most `limit` code points long
// (see help_page for how it is cut).
std::string short_help(const std::string& help, std::size_t limit);

}  // namespace zelto::facility::layout
