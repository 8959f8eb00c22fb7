#include "platform/pulse/PulseMicrophoneSignal.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/subscribe.h>

namespace quorp::platform {

PulseMicrophoneSignal::PulseMicrophoneSignal() {
    reconnect_.setSingleShot(true);
    reconnect_.setInterval(ReconnectMs);
    QObject::connect(&reconnect_, &QTimer::timeout, [this] { connect(); });
    connect();
}

PulseMicrophoneSignal::~PulseMicrophoneSignal() {
    disconnect();
}

void PulseMicrophoneSignal::connect() {
    disconnect();
    context_ = pa_context_new(loop_.api(), "Quorp");
    if (!context_) {
        reconnect_.start();
        return;
    }
    pa_context_set_state_callback(context_, &PulseMicrophoneSignal::onState, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        disconnect();
        reconnect_.start();
    }
}

void PulseMicrophoneSignal::disconnect() {
    available_ = recording_ = looking_ = lookAgain_ = false;
    if (!context_) return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

void PulseMicrophoneSignal::onState(pa_context* context, void* data) {
    auto* self = static_cast<PulseMicrophoneSignal*>(data);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        pa_context_set_subscribe_callback(
            context,
            [](pa_context*, pa_subscription_event_type_t, std::uint32_t, void* me) {
                static_cast<PulseMicrophoneSignal*>(me)->lookAgain();
            },
            self);
        const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE |
                                                              PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT);
        if (pa_operation* operation = pa_context_subscribe(context, mask, nullptr, nullptr))
            pa_operation_unref(operation);
        self->lookAgain();
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // Not from inside the library's own call: the context is let go on the next pass of the loop.
        QTimer::singleShot(0, &self->reconnect_, [self] {
            self->disconnect();
            self->reconnect_.start();
        });
        break;
    default:
        break;
    }
}

// One look reads the sources (to know the monitors), then the source outputs. Reports that arrive during a
// look are answered by one more look after it.
void PulseMicrophoneSignal::lookAgain() {
    if (!context_) return;
    if (looking_) {
        lookAgain_ = true;
        return;
    }
    looking_ = true;
    lookAgain_ = false;
    monitors_.clear();
    recordingSeen_ = false;
    auto sources = [](pa_context* context, const pa_source_info* info, int eol, void* me) {
        auto* self = static_cast<PulseMicrophoneSignal*>(me);
        if (eol == 0 && info) {
            if (info->monitor_of_sink != PA_INVALID_INDEX) self->monitors_.insert(info->index);
            return;
        }
        auto outputs = [](pa_context*, const pa_source_output_info* output, int last, void* me2) {
            auto* signal = static_cast<PulseMicrophoneSignal*>(me2);
            if (last == 0 && output) {
                if (!output->corked && !signal->monitors_.contains(output->source))
                    signal->recordingSeen_ = true;
                return;
            }
            signal->recording_ = signal->recordingSeen_;
            signal->available_ = last > 0; // a failed look leaves the sign unknown
            signal->looking_ = false;
            if (signal->lookAgain_) signal->lookAgain();
        };
        if (pa_operation* operation = pa_context_get_source_output_info_list(context, outputs, self))
            pa_operation_unref(operation);
        else
            self->looking_ = false;
    };
    if (pa_operation* operation = pa_context_get_source_info_list(context_, sources, this))
        pa_operation_unref(operation);
    else
        looking_ = false;
}

} // namespace quorp::platform
