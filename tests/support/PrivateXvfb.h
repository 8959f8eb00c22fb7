#pragma once
// An X server of a test suite's own: Xvfb on a free display, which it reports on a pipe once it is ready.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorp::testing {

class PrivateXvfb {
public:
    // Starts the server; the display name, or empty (with a test failure) when it did not start.
    std::string start() {
        int fds[2];
        if (pipe(fds) != 0) return fail("no pipe");
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen", "0",
                              "640x480x24", "-nolisten",  "tcp",      nullptr};
        const int spawned =
            posix_spawnp(&server_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ);
        close(fds[1]);
        char number[16] = {};
        pollfd ready{fds[0], POLLIN, 0};
        const bool told =
            spawned == 0 && poll(&ready, 1, 10000) > 0 && read(fds[0], number, sizeof number - 1) > 0;
        close(fds[0]);
        if (!told) return fail("Xvfb did not start");
        return ":" + std::to_string(std::atoi(number));
    }

    void stop() {
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
            server_ = 0;
        }
    }

private:
    static std::string fail(const char* why) {
        ADD_FAILURE() << why;
        return {};
    }
    pid_t server_ = 0;
};

} // namespace quorp::testing
