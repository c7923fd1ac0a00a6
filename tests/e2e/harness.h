// End-to-end harness: the real `zelto` binary against the fake server.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_velquor/server.h"

namespace e2e {

struct Result {
    std::string out;
    std::string err;
    int status = -1;  // exit status; 128 + signal when killed; -1 when it timed out
};

struct Env {
    // Variables set for the run; a value of nullopt removes the variable.
    std::map<std::string, std::optional<std::string>> vars;
    std::string input;         // standard input (closed after it)
    bool with_token = true;    // ACCESS_TOKEN set to the server's token
    bool tty = false;          // stdout and stderr are (two separate) pseudo-terminals
    int timeout_seconds = 30;  // a run still going after this is killed and fails the test
};

// Path of the zelto binary under test (ZELTO_BIN, set by CMake).
std::string zelto_path();

// Runs zelto with `args`; the environment holds only PATH, HOME (a temporary
// folder, so no user configuration leaks in), ZELTO_CONFIG=/dev/null,
// ZELTO_API_URL pointing at `server` (when given), ACCESS_TOKEN (the server's
// token, "test-token" without a server) and what `env` sets.
Result run_zelto(const std::vector<std::string>& args, const Env& env = {},
                 const fake_velquor::Server* server = nullptr);

// Runs any program the same way (used for the binary's neighbours in tests).
Result run_program(const std::string& path, const std::vector<std::string>& args,
                   const Env& env = {}, const fake_velquor::Server* server = nullptr);

// A test fixture with a started fake server (empty store, token "test-token").
class E2E : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Result zelto(const std::vector<std::string>& args, const Env& env = {}) {
        return run_zelto(args, env, server.get());
    }
    // Requests received since the last clear.
    std::vector<fake_velquor::LoggedRequest> requests() const { return server->requests(); }

    std::unique_ptr<fake_velquor::Server> server;
};

// Writes `content` to a new file in a temporary folder; returns its path.
std::string temp_file(const std::string& name, const std::string& content);

}  // namespace e2e
