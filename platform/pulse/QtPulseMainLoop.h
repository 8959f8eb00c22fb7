#pragma once
#include <pulse/mainloop-api.h>

#include <memory>

namespace quorp::platform {

// The sound server's client library run on Qt's event loop: its file descriptors are watched by socket
// notifiers, its timers are single-shot Qt timers and its deferred calls run on the next pass of the loop.
// No thread of its own and no polling. Lives on the thread whose event loop runs it; outlive every context
// that uses api().
class QtPulseMainLoop {
public:
    QtPulseMainLoop();
    ~QtPulseMainLoop();
    QtPulseMainLoop(const QtPulseMainLoop&) = delete;
    QtPulseMainLoop& operator=(const QtPulseMainLoop&) = delete;

    pa_mainloop_api* api();

    struct Events; // the live events, freed with the loop

private:
    std::unique_ptr<Events> events_;
};

} // namespace quorp::platform
