#pragma once
#include "core/TimeText.h"
#include "core/inbox/Inbox.h"
#include "platform/BusySignal.h"
#include "platform/Clock.h"
#include "platform/FileChangeHint.h"
#include "platform/IdleSource.h"
#include "settings/Settings.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorp::core {

// Ticks of the 100 ms scheduler timer that make one scheduler minute.
inline constexpr std::int32_t TicksPerSchedulerMinute = 600;
// Ticks after which the inbox is looked at even when no change was reported.
inline constexpr int InboxSafetyLookTicks = 50;

// With IdleOn, the hour is announced only to a user who has left keyboard and mouse alone this long: the
// one-second rule that holds back everything else would let the hour fall into any short pause.
inline constexpr std::int32_t HourAnnounceIdleSeconds = 10;

// Ticks for which a weather report holds random phrases off.
inline constexpr std::int32_t WeatherQuietTickCount = 600;

// Ticks for which what the scheduler says by itself waits for a busy user (or the quiet hour) before it is
// skipped; the hour waits at most until its first minute is over.
inline constexpr std::int32_t BusyWaitTicks = 600;
// How long "Quiet for an hour" keeps the scheduler quiet, in milliseconds of the tick count.
inline constexpr std::uint32_t QuietHourMs = 60u * 60u * 1000u;

// With IdleOn and no idle time from the desktop after this long (ms of the tick count), the error log gets
// NoIdleTimeLogText, once a run.
inline constexpr std::uint32_t NoIdleTimeGraceMs = 15000;
inline constexpr const char* NoIdleTimeLogText =
    "The desktop does not tell how long keyboard and mouse have been left alone: the user counts as active, "
    "and with \"Only speak when the system is in idle\" nothing is said by itself";

// The tray tip while the quiet hour runs: "Quiet until HH:MM" (24-hour clock).
std::string QuietTip(const platform::LocalTime& until);

// What a scheduler tick calls out to.
class SchedulerActions {
public:
    virtual ~SchedulerActions() = default;
    virtual void Speak(const std::string& text) = 0;
    virtual void RandSay() = 0;
    virtual void CheckWindows() = 0;
    // Looks at the windows like CheckWindows but names none: windows that opened while the user was busy
    // are not named long afterwards.
    virtual void PassOverWindows() {}
    virtual void WeatherQuorp(const std::string& zipCode) = 0;
    // True while the character is still speaking; queued inbox texts wait for it.
    virtual bool IsSpeaking() { return false; }
    // True while an utterance is being stopped so that another can start (the stop lets events run, and
    // with them this timer's ticks).
    virtual bool SpeechBeingStopped() { return false; }
    // The quiet hour has run out (not called when the user ends it).
    virtual void QuietHourEnded() {}
};

// The scheduler's counters and flags; all start at 0 or false.
struct SchedulerState {
    std::int32_t PhraseTicks = 0;    // ticks towards the next scheduler minute, 0..599
    std::int32_t PhraseMinutes = 0;  // scheduler minutes since the last random phrase; below 0 after weather
    std::int32_t WeatherMinutes = 0; // scheduler minutes since the last automatic weather report
    bool WeatherQuiet = false;       // a weather report started: random phrases are held off
    std::int32_t WeatherQuietTicks = 0;
    bool HourAnnounced = false; // the time was announced in the current first second of an hour
    std::int32_t IdleSeconds = 0;
    bool UserIdle = false;
};

// Everything the character does by itself over time, driven by the 100 ms timer `timRandomPhrase`: the
// inbox, the window check, the hourly time, automatic weather reports and random phrases. Time is counted
// in ticks, not read from the wall clock: when the event thread is busy and ticks come late, the scheduler
// minutes stretch with them.
class Scheduler {
public:
    struct Parts {
        const platform::Clock& clock;
        const platform::IdleSource& idle;
        const settings::Settings& settings; // read afresh on every tick
        TimeResults& time;                  // the program's time texts, refreshed by every tick
        SchedulerActions& actions;
        Inbox* inbox = nullptr; // none: no inbox is read
        // Tells whether the inbox file may have changed; none: it is looked at on every tick.
        platform::FileChangeHint* inboxChanges = nullptr;
        // Signs that the user is busy (with QuietWhenBusy on, any one holding keeps the scheduler's own
        // speech waiting); a null entry is left out.
        std::vector<const platform::BusySignal*> busySignals = {};
    };
    explicit Scheduler(Parts parts);

    // One tick of `timRandomPhrase`. A tick that comes while speech is being stopped is dropped: what it
    // would say would start inside the stop and hold up the utterance that is about to begin (the greeting
    // would wait behind an inbox text instead of being cut by it a tick later). Each step that fails
    // (throws) is skipped and the next one runs; nothing leaves this function as an exception. A tick may run
    // inside another one while a call-out lets pending events run (a weather report waits for the network);
    // it sees the counters as the outer tick left them before the call-out.
    void Tick();

    // The weather report calls this when it starts: random phrases are held off for the next 600 ticks,
    // and one that falls due meanwhile is skipped, not postponed.
    void StartWeatherQuiet();

    // "Quiet for an hour": the scheduler's own speech waits, as for a busy user, for the next 60 minutes;
    // called while the quiet hour runs, it ends it. Returns the local time the quiet hour ends at, or none
    // when it was ended.
    std::optional<platform::LocalTime> ToggleQuietHour();
    bool QuietHourRunning() const { return quietUntilTick_.has_value(); }

    // True when the last tick found the user busy or the quiet hour running: the random phrase, the hour,
    // automatic weather reports and window names wait. Texts the user asks for (the inbox among them) do not.
    bool HeldBack() const { return busy_; }

    SchedulerState& state() { return state_; }
    const SchedulerState& state() const { return state_; }

private:
    bool UserBusy();
    void CheckWindowsUnlessBusy();
    void ReadInbox();
    void CountWeatherQuiet();
    bool UserActive(); // updates the idle time; true when the tick ends here
    void ReportNoIdleTime();
    void AnnounceHour();
    void HoldBack();
    void CountTick();
    void AutomaticWeather();
    void RandomPhrase();

    Parts p_;
    SchedulerState state_;
    std::uint32_t startTick_;
    std::filesystem::path errorLog_; // beside the inbox; none without an inbox: nothing is written
    bool noIdleTimeReported_ = false;
    bool inboxSpeaking_ = false; // the last thing said was an inbox text
    bool inboxLookAgain_ = true; // the inbox may hold more than the last look saw
    int ticksSinceInboxLook_ = 0;
    std::optional<std::uint32_t> quietUntilTick_;
    bool busy_ = false;
    bool hourWaiting_ = false; // the hour fell due while the user was busy
    std::int32_t phraseWaitTicks_ = 0;
    std::int32_t weatherWaitTicks_ = 0;
    std::int32_t windowsWaitTicks_ = 0;
};

} // namespace quorp::core
