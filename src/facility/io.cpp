#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <ostream>
#include <string>

#include "facility/facility.h"

namespace zelto {

namespace {
Io& current() {
    static Io value{&std::cout, &std::cerr, &std::cin, false, false, 80};
    return value;
}
}  // namespace

Io& io() { return current(); }
void set_io(const Io& value) { current() = value; }

}  // namespace zelto

namespace zelto::facility {

void echo(const std::string& text, Stream stream, Color color) {
    Io& streams = io();
    std::ostream& os = stream == Stream::Out ? *streams.out : *streams.err;
    bool tty = stream == Stream::Out ? streams.out_tty : streams.err_tty;
    const char* code = nullptr;
    switch (color) {
        case Color::Red: code = "\x1b[31m"; break;
        case Color::Green: code = "\x1b[32m"; break;
        case Color::Yellow: code = "\x1b[33m"; break;
        case Color::None: break;
    }
    errno = 0;
    if (!(code && tty) && text.size() > 65536) {
        // A large text (a JSON document) is not copied.
        os << text << '\n';
        os.flush();
        if (stream == Stream::Out) check_written(os);
        return;
    }
    // A line goes out in one write, so it stays whole beside other writers.
    std::string line;
    line.reserve(text.size() + 10);
    if (code && tty) {
        line += code;
        line += text;
        line += "\x1b[0m\n";
    } else {
        line += text;
        line += '\n';
    }
    os.write(line.data(), static_cast<std::streamsize>(line.size()));
    os.flush();
    // Only standard output is checked: it holds the records scripts read.
    // A message that standard error refuses changes nothing of the result.
    if (stream == Stream::Out) check_written(os);
}

void write_out(std::string_view text) {
    std::ostream& os = *io().out;
    errno = 0;
    os.write(text.data(), static_cast<std::streamsize>(text.size()));
    os.flush();
    check_written(os);
}

void check_written(std::ostream& os) {
    if (os) return;
    const int reason = errno;
    os.clear();
    std::string what = "cannot write to standard output";
    if (reason != 0) {
        what += ": ";
        what += std::strerror(reason);
    }
    throw WriteError(what);
}

namespace {

[[noreturn]] void abort_run(std::ostream& err, bool line_open) {
    if (line_open) err << '\n';
    err << "Aborted!\n";
    err.flush();
    throw Exit{1};
}

// Longer than any answer: a line past it (an input such as /dev/zero, which
// never ends a line) is not read further and counts as no answer.
constexpr std::size_t MAX_ANSWER = 4096;

enum class Answer { Line, End, TooLong };

// One line of input without its line break, like std::getline, but never
// longer than MAX_ANSWER.
Answer read_answer(std::istream& in, std::string& line) {
    line.clear();
    char c;
    while (in.get(c)) {
        if (c == '\n') return Answer::Line;
        if (line.size() >= MAX_ANSWER) return Answer::TooLong;
        line += c;
    }
    return line.empty() ? Answer::End : Answer::Line;
}

}  // namespace

void confirm(const std::string& question) {
    Io& streams = io();
    std::ostream& err = *streams.err;
    while (true) {
        err << question << " [y/N]: ";
        err.flush();
        std::string line;
        if (!streams.in || read_answer(*streams.in, line) != Answer::Line) abort_run(err, true);
        // The answer's line break is the terminal's echo; input that ended
        // without one leaves the question's line open.
        bool line_open = streams.in->eof();
        std::size_t b = line.find_first_not_of(" \t\r");
        std::size_t e = line.find_last_not_of(" \t\r");
        std::string answer = b == std::string::npos ? "" : line.substr(b, e - b + 1);
        std::transform(answer.begin(), answer.end(), answer.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (answer == "y" || answer == "yes") return;
        if (answer.empty() || answer == "n" || answer == "no") abort_run(err, line_open);
        err << "Error: invalid input\n";
        err.flush();
    }
}

}  // namespace zelto::facility
