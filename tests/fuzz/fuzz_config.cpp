// The configuration reader: any file content named by ZELTO_CONFIG.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config.h"

namespace {

std::string config_path() {
    static std::string path = [] {
        char name[] = "/tmp/zelto-fuzz-config-XXXXXX";
        int fd = ::mkstemp(name);
        if (fd < 0) std::abort();
        ::close(fd);
        static std::string made = name;
        std::atexit([] { ::unlink(made.c_str()); });
        return made;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = config_path();
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    // Each run starts from the same environment: what the file set is gone.
    ::clearenv();
    ::setenv("ZELTO_CONFIG", path.c_str(), 1);
    try {
        zelto::load_config();
        (void)zelto::get_access_token();
        (void)zelto::setting("ZELTO_TIMEOUT", "60");
    } catch (const zelto::ConfigError&) {
    }
    return 0;
}
