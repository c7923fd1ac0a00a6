// The command line: any words (split at NUL bytes) through the whole parse,
// the option checks and the command bodies. No access token is set, so a
// body that gets past its checks ends at the session with status 3 and no
// request is made.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "facility/facility.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size && args.size() <= 64; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }
    ::clearenv();
    ::setenv("ZELTO_CONFIG", "/dev/null", 1);
    ::setenv("HOME", "/nonexistent", 1);
    std::ostringstream out, err;
    std::istringstream in;
    zelto::set_io(zelto::Io{&out, &err, &in, false, false, 80});
    int status = zelto::run("zelto", args);
    if (status < 0 || status > 4) std::abort();
    return 0;
}
