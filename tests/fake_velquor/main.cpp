// fake_velquor_server [--seed FILE] [--port N] [--token T] [--page-size N] [--log]
//                     [--answer STATUS FILE]
// Serves the fake Velquor API on 127.0.0.1 until SIGINT or SIGTERM; the first
// line of standard output is the port. With --log every request is written to
// standard error as "<connection> <method> <path>" (the bench counts
// connections with it); no request log is kept then, so memory stays flat.
// With --answer every request is answered with STATUS and the bytes of FILE
// (the bench's hostile answers).
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "fake_velquor/server.h"

namespace {

int usage(const std::string& message) {
    std::cerr << "fake_velquor_server: " << message << "\n"
              << "usage: fake_velquor_server [--seed FILE] [--port N] [--token T] [--page-size N] "
                 "[--log] [--answer STATUS FILE]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string seed_path, token = "test-token";
    int port = 0, page_size = 25;
    bool log = false;
    std::optional<fake_velquor::Fault> answer;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--log") {
            log = true;
            continue;
        }
        if (i + 1 >= argc) return usage("missing value for " + arg);
        std::string value = argv[++i];
        if (arg == "--answer") {
            if (i + 1 >= argc) return usage("missing file for --answer");
            std::ifstream in(argv[++i], std::ios::binary);
            if (!in) return usage(std::string("cannot read ") + argv[i]);
            fake_velquor::Fault fault;
            fault.nth = 0;
            fault.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            try {
                fault.status = std::stoi(value);
            } catch (const std::exception&) {
                return usage("bad status for --answer: " + value);
            }
            answer = std::move(fault);
            continue;
        }
        try {
            if (arg == "--seed")
                seed_path = value;
            else if (arg == "--port")
                port = std::stoi(value);
            else if (arg == "--token")
                token = value;
            else if (arg == "--page-size")
                page_size = std::stoi(value);
            else
                return usage("unknown option " + arg);
        } catch (const std::exception&) {
            return usage("bad value for " + arg + ": " + value);
        }
    }
    fake_velquor::Json seed = fake_velquor::Json::object();
    if (!seed_path.empty()) {
        std::ifstream in(seed_path);
        if (!in) return usage("cannot read " + seed_path);
        seed = fake_velquor::Json::parse(in, nullptr, false);
        if (seed.is_discarded()) return usage(seed_path + " is not JSON");
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);  // the serving threads inherit the mask

    fake_velquor::Server server(seed, token);
    server.set_page_size(page_size);
    if (answer) server.add_fault(std::move(*answer));
    // A long-running server must not grow with every request: the log is
    // dropped as it is written.
    server.keep_log(false);
    server.on_request([log](const fake_velquor::LoggedRequest& r) {
        if (log) std::fprintf(stderr, "%d %s %s\n", r.connection, r.method.c_str(), r.path.c_str());
    });
    try {
        server.start(port);
    } catch (const std::exception& e) {
        std::cerr << "fake_velquor_server: " << e.what() << "\n";
        return 1;
    }
    std::cout << server.port() << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
