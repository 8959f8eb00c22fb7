#include "core/Scheduler.h"

#include "core/ErrorLog.h"
#include "core/IdleTime.h"
#include "core/ProgramState.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

namespace quorp::core {

namespace {

using settings::Settings;

template <typename Step> void runStep(Step&& step) noexcept {
    try {
        std::forward<Step>(step)();
    } catch (...) {
        // A failing step is skipped; the next one runs.
    }
}

struct WeatherRule {
    bool never = false;
    std::optional<std::int32_t> thresholdMinutes; // none: nothing happens
};

WeatherRule weatherRule(std::string_view widle) {
    static constexpr std::pair<std::string_view, std::int32_t> thresholds[] = {
        {"15 Minutes", 15}, {"30 Minutes", 30}, {"45 Minutes", 45}, {"1 Hour", 60},
        {"2 Hours", 120},   {"3 Hours", 180},   {"4 Hours", 240},
    };
    if (widle == "Never") return {true, std::nullopt};
    for (const auto& [text, minutes] : thresholds)
        if (widle == text) return {false, minutes};
    return {};
}

void holdBackOnce(std::int32_t& phraseTicks) {
    phraseTicks = phraseTicks < 10 ? 0 : phraseTicks - 10;
}

} // namespace

std::string QuietTip(const platform::LocalTime& until) {
    char text[32];
    std::snprintf(text, sizeof text, "Quiet until %02d:%02d", until.hour % 24, until.minute % 60);
    return text;
}

// What keeps the inbox from being read (a link or another file in its place) goes as one line into the error
// log, which lives in the program's folder beside the inbox.
Scheduler::Scheduler(Parts parts) : p_(parts), startTick_(parts.clock.tickCountMs()) {
    if (!p_.inbox) return;
    errorLog_ = p_.inbox->path().parent_path() / ErrorLogFileName;
    p_.inbox->setReporter([&clock = p_.clock, log = errorLog_](const std::string& line) {
        AppendErrorLog(log, ErrorLogLine(clock.localNow(), {"Inbox", 0, line})); // failure: nothing to do
    });
}

void Scheduler::StartWeatherQuiet() {
    state_.WeatherQuiet = true;
    state_.WeatherQuietTicks = 0;
}

std::optional<platform::LocalTime> Scheduler::ToggleQuietHour() {
    if (quietUntilTick_) {
        quietUntilTick_.reset();
        return std::nullopt;
    }
    quietUntilTick_ = p_.clock.tickCountMs() + QuietHourMs;
    platform::LocalTime until = p_.clock.localNow();
    until.hour = (until.hour + 1) % 24;
    return until;
}

void Scheduler::Tick() {
    if (p_.actions.SpeechBeingStopped()) return;
    runStep([this] { busy_ = UserBusy(); });
    runStep([this] { ReadInbox(); });
    runStep([this] { CheckWindowsUnlessBusy(); });
    runStep([this] { CountWeatherQuiet(); });
    bool endTick = false;
    runStep([this, &endTick] { endTick = UserActive(); });
    if (endTick) return;
    runStep([this] { TimeText(p_.clock.localNow(), p_.time); });
    runStep([this] { AnnounceHour(); });
    runStep([this] { HoldBack(); });
    runStep([this] { CountTick(); });
    runStep([this] { AutomaticWeather(); });
    runStep([this] { RandomPhrase(); });
}

// The quiet hour ends on the first tick at or after its end (the tick count may wrap meanwhile). A sign
// that cannot be read counts as not holding.
bool Scheduler::UserBusy() {
    if (quietUntilTick_ && static_cast<std::int32_t>(p_.clock.tickCountMs() - *quietUntilTick_) >= 0) {
        quietUntilTick_.reset();
        p_.actions.QuietHourEnded();
    }
    if (quietUntilTick_) return true;
    if (!Settings::isOn(p_.settings.QuietWhenBusy)) return false;
    for (const platform::BusySignal* signal : p_.busySignals)
        if (signal && signal->isAvailable() && signal->isBusy()) return true;
    return false;
}

// While the user is busy the windows are not looked at, so that a window that opened meanwhile is named
// once the user is free again. Every BusyWaitTicks they are passed over without a word: what opened
// earlier than that is not named any more.
void Scheduler::CheckWindowsUnlessBusy() {
    if (!Settings::isOn(p_.settings.SpeakWindows)) return;
    if (!busy_) {
        windowsWaitTicks_ = 0;
        p_.actions.CheckWindows();
        return;
    }
    if (++windowsWaitTicks_ < BusyWaitTicks) return;
    windowsWaitTicks_ = 0;
    p_.actions.PassOverWindows();
}

// The inbox is emptied before its text is spoken: an item that cannot be spoken (the voice failed) is
// dropped all the same, and one that makes Speak throw is not spoken again on every tick.
// Texts that other programs queue in the inbox are said one after the other: the next one waits until the
// one before it has been spoken, instead of cutting it off a tick later.
// Where the desktop reports changes to the file, an inbox that has not changed is not read again (a safety
// look every few seconds aside): an idle program then makes no file system calls at all.
void Scheduler::ReadInbox() {
    if (!p_.inbox) return;
    if (++ticksSinceInboxLook_ >= InboxSafetyLookTicks) inboxLookAgain_ = true;
    if (p_.inboxChanges && p_.inboxChanges->mayHaveChanged()) inboxLookAgain_ = true;
    if (p_.inboxChanges && !inboxLookAgain_) return;
    if (inboxSpeaking_ && p_.actions.IsSpeaking()) return; // looked at again once it has been said
    inboxSpeaking_ = false;
    inboxLookAgain_ = false;
    ticksSinceInboxLook_ = 0;
    if (const auto text = p_.inbox->TakeNext()) {
        inboxSpeaking_ = true;
        inboxLookAgain_ = true; // more texts may be queued behind it
        p_.actions.Speak(*text);
    }
}

void Scheduler::CountWeatherQuiet() {
    if (!state_.WeatherQuiet) return;
    if (++state_.WeatherQuietTicks >= WeatherQuietTickCount) state_.WeatherQuiet = false;
}

// While the user is active the rest of the tick does not run, and both the minute count and the minute in
// progress start again: a random phrase then needs `IdleMinutes` of idleness without a break. Were only
// the minutes reset, the ticks of the minute in progress would carry over the user's activity, and with
// "1 Minute" a phrase would come whenever a minute happened to end in a pause of half a second.
bool Scheduler::UserActive() {
    if (!Settings::isOn(p_.settings.IdleOn)) return false;
    const IdleState idle = UpdateIdleTime(p_.clock, p_.idle);
    if (!idle.Known) ReportNoIdleTime();
    state_.IdleSeconds = idle.IdleSeconds;
    state_.UserIdle = idle.UserIdle;
    if (state_.UserIdle) return false;
    state_.PhraseMinutes = 0;
    state_.PhraseTicks = 0;
    return true;
}

// A desktop that does not tell the idle time leaves the user active for good, and with IdleOn the character
// silent: the error log says why, once a run. The desktop's services may answer a moment after the program
// starts (or start after it), so the line waits until none has answered for NoIdleTimeGraceMs.
void Scheduler::ReportNoIdleTime() {
    if (noIdleTimeReported_ || errorLog_.empty()) return;
    if (p_.clock.tickCountMs() - startTick_ < NoIdleTimeGraceMs) return; // modulo 2^32
    noIdleTimeReported_ = true;
    AppendErrorLog(errorLog_, ErrorLogLine(p_.clock.localNow(), {"IdleTime", 0, NoIdleTimeLogText}));
}

// The flag is set before speaking, so that a Speak that throws does not repeat the time on each of the ten
// ticks of the hour's first second. With IdleOn, a user who touched keyboard or mouse within the last ten
// seconds counts as present: a mouse moved every few seconds leaves pauses of a second or two, and the
// hour must not fall into one of them. The hour is then skipped, unless the ten seconds are reached
// within its first second.
//
// An hour that falls due while the user is busy waits for the rest of its first minute (the time text still
// reads the full hour then) and is skipped when the user is still busy when the minute is over.
void Scheduler::AnnounceHour() {
    if (!Settings::isOn(p_.settings.TimeAnnounce)) {
        hourWaiting_ = false;
        return;
    }
    if (p_.time.CurrentMinute == 0 && p_.time.CurrentSecond == 0) {
        if (state_.HourAnnounced) return;
        if (Settings::isOn(p_.settings.IdleOn) && state_.IdleSeconds < HourAnnounceIdleSeconds) return;
        state_.HourAnnounced = true;
        if (busy_) {
            hourWaiting_ = true;
            return;
        }
        p_.actions.Speak("It's " + p_.time.TimeSpoken);
    } else {
        state_.HourAnnounced = false;
        if (!hourWaiting_ || (busy_ && p_.time.CurrentMinute == 0)) return;
        hourWaiting_ = false;
        if (p_.time.CurrentMinute == 0) p_.actions.Speak("It's " + p_.time.TimeSpoken);
    }
}

// No scheduler minute ends in the last ten seconds before the hour, the first eleven after it, or in the
// minutes before the quarters: the minute in progress starts again once the window closes.
void Scheduler::HoldBack() {
    const int minute = p_.time.CurrentMinute;
    const int second = p_.time.CurrentSecond;
    if ((minute == 59 && second >= 50) || minute == 14 || minute == 29 || minute == 44)
        holdBackOnce(state_.PhraseTicks);
    if (minute == 0 && second <= 10) holdBackOnce(state_.PhraseTicks);
}

void Scheduler::CountTick() {
    if (++state_.PhraseTicks < TicksPerSchedulerMinute) return;
    state_.PhraseTicks = 0;
    ++state_.PhraseMinutes;
    ++state_.WeatherMinutes;
}

// The counters are reset before the report starts: the report waits for the network and lets ticks run
// meanwhile, and those must not start a second report, nor must a report that throws be retried on every
// tick. A report that falls due while the user is busy waits up to BusyWaitTicks; one still held back then
// is skipped, and the interval starts again.
void Scheduler::AutomaticWeather() {
    const WeatherRule rule = weatherRule(p_.settings.WIdle);
    if (rule.never) {
        state_.WeatherMinutes = 0;
        return;
    }
    if (!rule.thresholdMinutes || state_.WeatherMinutes < *rule.thresholdMinutes) {
        weatherWaitTicks_ = 0;
        return;
    }
    if (busy_) {
        if (++weatherWaitTicks_ < BusyWaitTicks) return;
        weatherWaitTicks_ = 0;
        state_.WeatherMinutes = 0;
        return;
    }
    weatherWaitTicks_ = 0;
    --state_.PhraseMinutes;
    state_.WeatherMinutes = 0;
    p_.actions.WeatherQuorp(p_.settings.ZipCode);
}

// The count is reset before RandSay for the same reason: a phrase that throws is not retried every tick.
// A phrase that falls due while the user is busy waits up to BusyWaitTicks and is then skipped like one
// held off by a weather report.
void Scheduler::RandomPhrase() {
    if (!Settings::isOn(p_.settings.QuorpOn) || state_.PhraseMinutes < p_.settings.IdleMinutes) {
        phraseWaitTicks_ = 0;
        return;
    }
    if (busy_ && !state_.WeatherQuiet && ++phraseWaitTicks_ < BusyWaitTicks) return;
    phraseWaitTicks_ = 0;
    state_.PhraseMinutes = 0;
    if (!state_.WeatherQuiet && !busy_) p_.actions.RandSay();
}

} // namespace quorp::core
