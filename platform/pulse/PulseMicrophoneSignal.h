#pragma once
#include "platform/BusySignal.h"
#include "platform/pulse/QtPulseMainLoop.h"

#include <QTimer>

#include <cstdint>
#include <set>

struct pa_context;

namespace quorp::platform {

// Holds while another program records from a sound source that is not the monitor of an output (a
// microphone, so most likely a call): a source output on the sound server, not paused, whose source has no
// sink it monitors. Follows the server's change reports (its subscription API) on Qt's event loop. Works
// with PulseAudio and with PipeWire's PulseAudio server. Does not start a sound server; when there is none,
// or it goes away, it tries again every ReconnectMs.
class PulseMicrophoneSignal final : public BusySignal {
public:
    static constexpr int ReconnectMs = 10000;

    PulseMicrophoneSignal();
    ~PulseMicrophoneSignal() override;
    PulseMicrophoneSignal(const PulseMicrophoneSignal&) = delete;
    PulseMicrophoneSignal& operator=(const PulseMicrophoneSignal&) = delete;

    // True once connected to a sound server and the first answer is in.
    bool isAvailable() const override { return available_; }
    bool isBusy() const override { return recording_; }

private:
    void connect();
    void disconnect();
    void lookAgain();
    static void onState(pa_context* context, void* self);

    QtPulseMainLoop loop_;
    pa_context* context_ = nullptr;
    QTimer reconnect_;
    bool available_ = false;
    bool recording_ = false;
    bool looking_ = false;             // a look at the sources and source outputs is under way
    bool lookAgain_ = false;           // something changed while it was
    std::set<std::uint32_t> monitors_; // sources that monitor an output, from the running look
    bool recordingSeen_ = false;       // the running look has found a recording
};

} // namespace quorp::platform
