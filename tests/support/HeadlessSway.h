#pragma once
// A Wayland compositor of a test's own: sway on its headless back end, in a runtime folder of its own.
// sway refuses to run as root, so under root it runs as the user "nobody" (in a runtime folder given to
// that user, mode 0700), and so do the programs a test starts in its session (terminals, typing, swaymsg).
// The test process itself may connect as root, whom the folder's permissions do not stop; a test that runs
// as an ordinary user runs sway as itself. tests/e2e/headless_sway.py does the same for the end-to-end tests.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace quorp::testing {

class HeadlessSway {
public:
    HeadlessSway() = default;
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;
    ~HeadlessSway() { stop(); }

    enum class Xwayland { Off, On };

    // Starts the compositor (with an Xwayland server for X clients when asked: they are started with
    // command("exec ..."), which gives them its DISPLAY) and waits until it answers on its command socket;
    // false (with a test failure saying why, and sway's output) when it did not come up.
    bool start(Xwayland xwayland = Xwayland::Off, const std::string& extraConfig = {}) {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/quorp-sway-XXXXXX";
        if (!::mkdtemp(pattern)) return fail("no runtime folder");
        runtime_ = pattern;
        ::chmod(runtime_.c_str(), 0700);
        {
            std::ofstream config(runtime_ + "/config");
            if (xwayland == Xwayland::Off) config << "xwayland disable\n";
            config << "output HEADLESS-1 resolution 1024x768\n" << extraConfig;
        }
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            uid_ = nobody ? nobody->pw_uid : 65534;
            gid_ = nobody ? nobody->pw_gid : 65534;
            if (::chown(runtime_.c_str(), uid_, gid_) != 0 ||
                ::chown((runtime_ + "/config").c_str(), uid_, gid_) != 0)
                return fail("cannot give the runtime folder to nobody");
            dropTo_ = true;
        }
        server_ = launch({"sway", "-c", runtime_ + "/config"}, runtime_ + "/sway.log",
                         {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"});
        if (server_ <= 0) return fail("sway did not start");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(server_, nullptr, WNOHANG) == server_) {
                server_ = 0;
                return fail("sway ended at once");
            }
            for (const auto& entry : fs::directory_iterator(runtime_)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) display_ = name;
                if (name.rfind("sway-ipc.", 0) == 0) ipc_ = entry.path().string();
            }
            if (!display_.empty() && !ipc_.empty() && run({"swaymsg", "-t", "get_outputs"}) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return fail("sway did not answer within 30 s");
    }

    // Ends the programs started in the session, then the compositor, and removes the runtime folder.
    void stop() {
        for (const pid_t client : clients_)
            end(client);
        clients_.clear();
        if (server_ > 0) end(server_);
        server_ = 0;
        if (!runtime_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(runtime_, ignored);
            runtime_.clear();
        }
    }
    // Ends the compositor alone (its clients lose their connections).
    void killCompositor() {
        if (server_ > 0) end(server_);
        server_ = 0;
    }

    // The runtime folder ($XDG_RUNTIME_DIR of the session) and the socket's name in it ($WAYLAND_DISPLAY).
    const std::string& runtimeDir() const { return runtime_; }
    const std::string& displayName() const { return display_; }
    // The socket's full path, which also serves as $WAYLAND_DISPLAY wherever the folder can be reached.
    std::string socket() const { return runtime_ + "/" + display_; }
    // The command socket ($SWAYSOCK).
    const std::string& ipcSocket() const { return ipc_; }

    // Starts a program in the session as the compositor's user; it is ended by stop() at the latest.
    pid_t spawn(const std::vector<std::string>& argv) {
        const pid_t pid = launch(argv, runtime_ + "/clients.log", session());
        if (pid > 0) clients_.push_back(pid);
        return pid;
    }
    // Ends a program spawn() started (a window closes as its program ends).
    void stop(pid_t pid) {
        end(pid);
        std::erase(clients_, pid);
    }
    // True once a program spawn() started has ended (then it is no longer the session's to end).
    bool ended(pid_t pid) {
        if (::waitpid(pid, nullptr, WNOHANG) == 0) return false;
        std::erase(clients_, pid);
        return true;
    }
    // Runs a program in the session as the compositor's user and waits for it (at most `timeoutMs`):
    // its exit status, 128 + the signal that ended it, or -1 when it did not start or end in time.
    int run(const std::vector<std::string>& argv, int timeoutMs = 30000) {
        const pid_t pid = launch(argv, runtime_ + "/clients.log", session());
        if (pid <= 0) return -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                end(pid);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // A command for the compositor (`swaymsg COMMAND`): true when it was carried out.
    bool command(const std::string& text) { return run({"swaymsg", text}) == 0; }

    // What sway has written so far, for a failure message.
    std::string log() const {
        std::ifstream file(runtime_ + "/sway.log");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    bool fail(const std::string& why) {
        ADD_FAILURE() << "headless sway: " << why << "\n" << log();
        return false;
    }
    std::vector<std::string> session() const { return {"WAYLAND_DISPLAY=" + display_, "SWAYSOCK=" + ipc_}; }
    // Forks and runs argv with a small environment of its own (PATH, HOME, XDG_RUNTIME_DIR, and SHELL for
    // terminals, since nobody's login shell ends at once; plus `extra`), as nobody where the test runs as
    // root, its output appended to `logFile`.
    pid_t launch(const std::vector<std::string>& argv, const std::string& logFile,
                 const std::vector<std::string>& extra) {
        const char* path = std::getenv("PATH");
        std::vector<std::string> environment = {
            std::string("PATH=") + (path ? path : "/usr/local/bin:/usr/bin:/bin"), "HOME=" + runtime_,
            "XDG_RUNTIME_DIR=" + runtime_, "LANG=C.UTF-8", "SHELL=/bin/sh"};
        environment.insert(environment.end(), extra.begin(), extra.end());
        std::vector<char*> args, env;
        for (const auto& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        for (const auto& variable : environment)
            env.push_back(const_cast<char*>(variable.c_str()));
        env.push_back(nullptr);
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid != 0) return pid;
        // The child: only calls that are safe after fork() in a process with threads.
        const int out = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        if (dropTo_ && (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0))
            ::_exit(126);
        ::execvpe(args[0], args.data(), env.data());
        ::_exit(127);
    }
    static void end(pid_t pid) {
        ::kill(pid, SIGTERM);
        for (int i = 0; i < 500; ++i) {
            if (::waitpid(pid, nullptr, WNOHANG) != 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }

    std::string runtime_, display_, ipc_;
    pid_t server_ = 0;
    std::vector<pid_t> clients_;
    bool dropTo_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

} // namespace quorp::testing
