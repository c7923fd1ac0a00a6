#include <iostream>
#include <ostream>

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
    if (code && tty) {
        os << code << text << "\x1b[0m\n";
    } else {
        os << text << '\n';
    }
    os.flush();
}

}  // namespace zelto::facility
