/*
 * Runs a program as a child process in a controlled environment, feeds its standard input and
 * collects both output streams and the exit status. run_zelto only picks the binary and hands over
 * to run_program, which builds the environment and the arguments, forks, and serves all three
 * descriptors from one poll loop until both outputs end or the deadline passes. Each run gets its
 * own HOME folder, removed before the result is returned. The fixture starts a server for each
 * test and stops it afterwards, while temp_file keeps one folder for the whole process.
 */
#include "e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace e2e {

namespace {

// mkdtemp replaces the six X in place, so the pattern must be a writable string, and the returned
// name is the finished folder. Nothing here removes it: run_program deletes its own after the run.
std::string make_temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelto-e2e-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

struct Pipe {
    int read = -1, write = -1;
};

// A pair of descriptors for one output stream of the child: a pipe, or a
// pseudo-terminal whose slave side writes exactly the bytes it is given.
Pipe output_channel(bool tty) {
    Pipe p;
    if (tty) {
        struct winsize size {};
        size.ws_row = 24;
        size.ws_col = 80;
        if (::openpty(&p.read, &p.write, nullptr, nullptr, &size) < 0)
            throw std::runtime_error("openpty failed");
        struct termios mode {};
        ::tcgetattr(p.write, &mode);
        mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // no "\n" -> "\r\n"
        mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(p.write, TCSANOW, &mode);
    } else {
        int fds[2];
        if (::pipe(fds) < 0) throw std::runtime_error("pipe failed");
        p.read = fds[0];
        p.write = fds[1];
    }
    ::fcntl(p.read, F_SETFD, FD_CLOEXEC);
    return p;
}

}  // namespace

std::string zelto_path() {
    if (const char* bin = std::getenv("ZELTO_BIN"); bin && *bin) return bin;
#ifdef ZELTO_BIN
    return ZELTO_BIN;
#else
    return "zelto";
#endif
}

Result run_program(const std::string& path, const std::vector<std::string>& args, const Env& env,
                   const fake_velquor::Server* server) {
    std::string home = make_temp_dir();
    std::map<std::string, std::string> vars;
    const char* path_var = std::getenv("PATH");
    vars["PATH"] = path_var ? path_var : "/usr/bin:/bin";
    vars["HOME"] = home;
    vars["ZELTO_CONFIG"] = "/dev/null";
    if (server) vars["ZELTO_API_URL"] = server->base_url();
    if (env.with_token) vars["ACCESS_TOKEN"] = server ? server->token() : "test-token";
    // Applied last, so a test can replace or remove the defaults above, PATH and HOME included.
    for (const auto& [k, v] : env.vars) {
        if (v)
            vars[k] = *v;
        else
            vars.erase(k);
    }
    std::vector<std::string> env_text;
    for (const auto& [k, v] : vars) env_text.push_back(k + "=" + v);
    // The pointers are taken only after env_text is complete: a later push_back could move the
    // strings and leave them dangling. Both arrays end in a null pointer, as execve requires; argv
    // below is built the same way.
    std::vector<char*> envp;
    for (auto& s : env_text) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_text{path};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_text) argv.push_back(s.data());
    argv.push_back(nullptr);

    Pipe out = output_channel(env.tty);
    Pipe err = output_channel(env.tty);
    int in_fds[2];
    if (::pipe(in_fds) < 0) throw std::runtime_error("pipe failed");
    ::fcntl(in_fds[1], F_SETFD, FD_CLOEXEC);

    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::setsid();
        // setsid has to come before this, because only a session leader that has no terminal yet
        // can take one as its controlling terminal.
        if (env.tty) ::ioctl(out.write, TIOCSCTTY, 0);
        ::dup2(in_fds[0], 0);
        ::dup2(out.write, 1);
        ::dup2(err.write, 2);
        // The originals are duplicates by now and would stay open in the program; one that already
        // is 0, 1 or 2 must be kept.
        for (int fd : {in_fds[0], out.write, err.write})
            if (fd > 2) ::close(fd);
        ::signal(SIGPIPE, SIG_DFL);
        ::execve(path.c_str(), argv.data(), envp.data());
        // Reached only if execve failed. The message goes out through descriptor 2, and _exit ends
        // the child without running the parent's exit handlers or flushing its copied buffers.
        std::string message = "exec " + path + ": " + std::strerror(errno) + "\n";
        (void)!::write(2, message.data(), message.size());
        ::_exit(127);
    }
    ::close(in_fds[0]);
    ::close(out.write);
    ::close(err.write);

    // Standard input is fed while the output is read, so a child that
    // writes much before it reads cannot block either side; a child that
    // stops reading early is no error.
    struct sigaction ignore {
    }, old_pipe{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old_pipe);
    ::fcntl(in_fds[1], F_SETFL, O_NONBLOCK);
    std::size_t sent = 0;
    int input_fd = in_fds[1];
    if (env.input.empty()) {
        ::close(input_fd);
        // The close gives the child end of file at once; poll skips negative descriptors.
        input_fd = -1;
    }

    Result result;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(env.timeout_seconds);
    bool timed_out = false;
    int open_fds = 2;
    struct pollfd fds[3] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}, {input_fd, POLLOUT, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    while (open_fds > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            timed_out = true;
            break;
        }
        // Waits at most 200 ms at a time, so the terminal check below runs even when no output
        // arrives: 5000 ms left waits 200, 50 ms left waits 50.
        int ready = ::poll(fds, 3, static_cast<int>(std::min<long long>(left, 200)));
        if (ready < 0 && errno != EINTR) break;
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = ::write(fds[2].fd, env.input.data() + sent, env.input.size() - sent);
            if (n > 0) sent += static_cast<std::size_t>(n);
            // EAGAIN and EINTR keep the descriptor for another round. Closing after the last byte
            // is what tells the child that its input has ended.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || sent == env.input.size()) {
                ::close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[65536];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // EOF; a pseudo-terminal reports EIO once the child is gone.
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open_fds;
            }
        }
        // A pseudo-terminal stays open while a grandchild holds it; stop
        // reading once the child itself has ended and nothing is pending.
        if (env.tty && open_fds > 0) {
            int status;
            // This call reaps the child, so the branch must finish the cleanup and return by
            // itself; the waitpid after the loop would find no child.
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                for (int i = 0; i < 2; ++i) {
                    if (fds[i].fd < 0) continue;
                    char buffer[65536];
                    ::fcntl(fds[i].fd, F_SETFL, O_NONBLOCK);
                    ssize_t n;
                    // The descriptor no longer blocks, so the loop ends once the buffered bytes
                    // are read, even if a grandchild still holds the terminal.
                    while ((n = ::read(fds[i].fd, buffer, sizeof buffer)) > 0)
                        sinks[i]->append(buffer, static_cast<std::size_t>(n));
                    ::close(fds[i].fd);
                    fds[i].fd = -1;
                }
                open_fds = 0;
                if (fds[2].fd >= 0) ::close(fds[2].fd);
                ::sigaction(SIGPIPE, &old_pipe, nullptr);
                result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                std::error_code ignored;
                std::filesystem::remove_all(home, ignored);
                return result;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    ::sigaction(SIGPIPE, &old_pipe, nullptr);
    if (timed_out) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    if (timed_out) {
        ADD_FAILURE() << "zelto did not end within " << env.timeout_seconds << " s; killed";
        result.status = -1;
        return result;
    }
    // An exit code of 4 gives 4; a child ended by SIGKILL (9) gives 128 + 9 = 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

Result run_zelto(const std::vector<std::string>& args, const Env& env,
                 const fake_velquor::Server* server) {
    return run_program(zelto_path(), args, env, server);
}

void E2E::SetUp() {
    server = std::make_unique<fake_velquor::Server>();
    server->start();
}

void E2E::TearDown() {
    if (server) server->stop();
}

std::string temp_file(const std::string& name, const std::string& content) {
    // Made on the first call and shared by later ones. The counter gives each call its own
    // subfolder, so two files both named a.json become 1/a.json and 2/a.json.
    static std::string root = make_temp_dir();
    static int counter = 0;
    std::filesystem::path dir = std::filesystem::path(root) / std::to_string(++counter);
    std::filesystem::create_directories(dir);
    std::filesystem::path file = dir / name;
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
}

}  // namespace e2e
