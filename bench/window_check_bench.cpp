// One pass of the window announcer with 256 titles in its list and 50 windows on the desktop, as the
// scheduler runs it ten times a second while SpeakWindows is on: with the window list kept from the X
// server's reports (what the program does), and, for comparison, with a look-up that asks the server for
// the client list and every title on each pass. Both read and match the same list file.
//
// Needs an X display ($DISPLAY; `xvfb-run -a bench_window_check` will do). With no window manager on the
// display the benchmark publishes the client list on the root window itself, as one would.

#include "announcer/WindowAnnouncer.h"
#include "platform/x11/X11WindowTitles.h"
#include "platform/x11/XcbAtom.h"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace quorp;

constexpr int WindowCount = 50;

// Fifty windows with titles, half with _NET_WM_NAME and half with WM_NAME only, on the client list.
struct Desktop {
    xcb_connection_t* connection = nullptr;
    std::vector<xcb_window_t> windows;

    Desktop() {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_atom_t netWmName = platform::InternAtom(connection, "_NET_WM_NAME");
        const xcb_atom_t utf8 = platform::InternAtom(connection, "UTF8_STRING");
        for (int i = 0; i < WindowCount; ++i) {
            const xcb_window_t window = xcb_generate_id(connection);
            xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
            const std::string title = "Some program, window " + std::to_string(i);
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window,
                                i % 2 ? netWmName : xcb_atom_t{XCB_ATOM_WM_NAME},
                                i % 2 ? utf8 : xcb_atom_t{XCB_ATOM_STRING}, 8,
                                static_cast<std::uint32_t>(title.size()), title.data());
            windows.push_back(window);
        }
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, screen->root,
                            platform::InternAtom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32,
                            WindowCount, windows.data());
        sync();
    }
    void sync() {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    ~Desktop() {
        if (connection) xcb_disconnect(connection);
    }
};

// The look-up without a kept list: the server is asked on every pass.
struct AskingTitles final : platform::WindowTitles {
    std::vector<std::string> last;
    std::uint64_t count = 0;
    bool isAvailable() const override { return true; }
    const std::vector<std::string>& titles() override {
        last = platform::AskServerForTitles();
        ++count;
        return last;
    }
    std::uint64_t revision() const override { return count; }
};

std::filesystem::path listWith256Titles() {
    const auto folder =
        std::filesystem::temp_directory_path() / ("quorp-window-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / announcer::WindowListFileName, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 256; ++i)
        out << "\"Listed window number " << i << "\"\r\n";
    return folder / announcer::WindowListFileName;
}

// The desktop of both benchmarks, made once.
Desktop& desktop() {
    static Desktop made;
    return made;
}

void runPasses(benchmark::State& state, platform::WindowTitles& windows) {
    const auto list = listWith256Titles();
    bool startupRunning = false;
    long long spoken = 0;
    announcer::WindowAnnouncer announcer(
        {list, windows, startupRunning, [&](const std::string&) { ++spoken; }});
    announcer.CheckWindows();
    if (windows.titles().size() < WindowCount) state.SkipWithError("the windows are not on the list");
    for (auto _ : state)
        announcer.CheckWindows();
    state.counters["windows"] = static_cast<double>(windows.titles().size());
    state.counters["titles"] = static_cast<double>(announcer.WindowTitles().size());
    std::filesystem::remove_all(list.parent_path());
}

bool haveDesktop(benchmark::State& state) {
    if (desktop().connection && !xcb_connection_has_error(desktop().connection)) return true;
    state.SkipWithError("no X display");
    return false;
}

void BM_PassWithKeptWindowList(benchmark::State& state) {
    if (!haveDesktop(state)) return;
    platform::X11WindowTitles windows;
    runPasses(state, windows);
}
BENCHMARK(BM_PassWithKeptWindowList)->Unit(benchmark::kMicrosecond);

void BM_PassAskingTheServerForEveryTitle(benchmark::State& state) {
    if (!haveDesktop(state)) return;
    AskingTitles windows;
    runPasses(state, windows);
}
BENCHMARK(BM_PassAskingTheServerForEveryTitle)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
