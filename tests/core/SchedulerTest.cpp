// The scheduler's tick driven by a clock that moves 100 ms a tick, with recording call-outs.
#include "core/Scheduler.h"
#include "core/IdleTime.h"
#include "tests/support/FakeBusySignal.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeIdleSource.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <tuple>

namespace quorp::core {
namespace {

// Converts a time of day to milliseconds since midnight; at(10, 1, 0) is (601 * 60) * 1000 =
// 36,060,000, and each tenth adds 100 ms.
long long at(int hour, int minute, int second, int tenth = 0) {
    return ((hour * 60LL + minute) * 60 + second) * 1000 + tenth * 100;
}

// Formats milliseconds of day as HH:MM:SS.t, the form the recorded calls carry; 36,060,000 gives
// "10:01:00.0". Hours are taken modulo 24, so a time pushed past midnight by a whole day still
// reads as the right hour.
std::string clockText(long long msOfDay) {
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%lld", msOfDay / 3600000 % 24,
                  msOfDay / 60000 % 60, msOfDay / 1000 % 60, msOfDay / 100 % 10);
    return text;
}

// The local time of day starts at 10:00 and the tick count close to its wrap; both move together.
struct SchedulerClock : quorp::testing::FakeClock {
    SchedulerClock() {
        now = {}; // 1 January 2000
        setTimeOfDay(at(10, 0, 0));
        // The tick counter starts 250,000 ms short of its 32-bit wrap, so any run longer than
        // about 2,500 ticks carries the idle-time arithmetic across the wrap.
        ticks = 0xFFFFFFFFu - 250000u;
    }
};

using quorp::testing::FakeIdleSource;

// One recorded call-out together with the tick, clock text and scheduler minute it happened on.
// Defaulted equality lets whole call sequences be compared.
struct Call {
    std::string what; // "Speak", "RandSay", "CheckWindows", "WeatherQuorp"
    std::string text;
    long long tick = 0; // 1-based number of the tick it happened on
    std::string time;
    long long minute = 0; // the number of the scheduler minute that ends on that tick, if one ends
    bool operator==(const Call&) const = default;
};

// Records every call-out (before failing, when `failing` names it).
struct RecordingActions : SchedulerActions {
    // Every call-out, in the order it was made.
    std::vector<Call> calls;
    // The name of the call-out that throws after it is recorded; an empty name matches none.
    std::string failing;
    // Fills in the tick, time and minute of each call; it must be set before any call-out runs,
    // because record calls it unconditionally.
    std::function<Call()> stamp;
    // Runs inside WeatherQuorp so a test can re-enter the scheduler while a report is still on the
    // stack.
    std::function<void()> duringWeather;

    // The call is stamped and stored before the throw, so a run with a failing call-out records
    // the same sequence as one without it.
    void record(const std::string& what, const std::string& text) {
        Call call = stamp();
        call.what = what;
        call.text = text;
        calls.push_back(call);
        if (what == failing) throw std::runtime_error(what + " failed");
    }
    void Speak(const std::string& text) override { record("Speak", text); }
    void RandSay() override { record("RandSay", ""); }
    void CheckWindows() override { record("CheckWindows", ""); }
    void PassOverWindows() override { record("PassOverWindows", ""); }
    void QuietHourEnded() override { record("QuietHourEnded", ""); }
    // IsSpeaking and SpeechBeingStopped report flags the tests flip by hand to stand for speech in
    // progress or being cut off.
    bool IsSpeaking() override { return speaking; }
    bool SpeechBeingStopped() override { return stopping; }
    bool speaking = false;
    bool stopping = false;
    void WeatherQuorp(const std::string& zipCode) override {
        // When WeatherQuorp is the failing call-out, record throws first, so duringWeather does
        // not run.
        record("WeatherQuorp", zipCode);
        if (duringWeather) duringWeather();
    }

    // Filters the calls by name and keeps their order.
    std::vector<Call> only(const std::string& what) const {
        std::vector<Call> found;
        for (const Call& call : calls)
            if (call.what == what) found.push_back(call);
        return found;
    }
};

class SchedulerTest : public ::testing::Test {
protected:
    SchedulerTest() {
        // Window speaking is off by default so that CheckWindows calls stay out of most tests; the
        // busy and failure tests turn it on.
        settings.SpeakWindows = "OFF";
        actions.stamp = [this] {
            // Stamps are taken while Tick runs and before the clock advances, so the time is the
            // moment of that tick. The minute is minuteEnds + 1, the scheduler minute still in
            // progress.
            return Call{"", "", tickNumber, clockText(clock.msOfDay()), minuteEnds + 1};
        };
    }

    // A fresh start at the given time of day.
    void startAt(long long msOfDay) {
        clock.setTimeOfDay(msOfDay);
        // Only the fixture's counters and records are reset; the scheduler keeps its own state, so
        // tests that need a clean one build a fresh scheduler.
        actions.calls.clear();
        tickNumber = 0;
        minuteEnds = 0;
    }

    // One tick of the timer, then 100 ms pass.
    void tick(Scheduler& target) {
        // Counted first so that call-outs made during this tick already see its 1-based number.
        ++tickNumber;
        // Runs before Tick so that simulated input or busy signs for this tick are in place when
        // the scheduler reads them.
        if (beforeTick) beforeTick();
        target.Tick();
        // A phrase counter back at zero after the tick marks the end of a scheduler minute.
        if (target.state().PhraseTicks == 0) ++minuteEnds;
        // Advancing after the tick means tick n runs (n - 1) * 100 ms after the start; from
        // 10:01:00.0, the 600th tick falls at 10:10:59.9.
        clock.advance(100);
    }
    void run(long long ticks, Scheduler& target) {
        for (long long i = 0; i < ticks; ++i)
            tick(target);
    }
    void run(long long ticks) { run(ticks, scheduler); }
    // Runs whole ticks until `count` scheduler minutes have ended, so the length follows the
    // scheduler's minutes rather than the wall clock.
    void runUntilMinuteEnds(long long count, Scheduler& target) {
        while (minuteEnds < count)
            tick(target);
    }
    // A new scheduler over the fixture's fakes and settings, with no inbox.
    Scheduler freshScheduler() { return Scheduler({clock, idle, settings, time, actions, nullptr}); }

    settings::Settings settings;
    SchedulerClock clock;
    FakeIdleSource idle;
    TimeResults time;
    RecordingActions actions;
    // Declared after every member it refers to, so those members are constructed first.
    Scheduler scheduler{{clock, idle, settings, time, actions, nullptr}};
    long long tickNumber = 0;
    long long minuteEnds = 0;
    // Optional per-tick hook that tests use for input or busy signs.
    std::function<void()> beforeTick;
};

std::vector<long long> ticksOf(const std::vector<Call>& calls) {
    std::vector<long long> ticks;
    for (const Call& call : calls)
        ticks.push_back(call.tick);
    return ticks;
}

std::vector<long long> minutesOf(const std::vector<Call>& calls) {
    std::vector<long long> minutes;
    for (const Call& call : calls)
        minutes.push_back(call.minute);
    return minutes;
}

TEST_F(SchedulerTest, RandomPhraseComesEveryIdleMinutesOfTicksOutsideTheHoldBackWindows) {
    struct Case {
        std::string idleTime;
        int idleMinutes;
        long long period;
    };
    // 600 ticks of 100 ms make a minute, so the period is IdleMinutes * 600; with "2 Minutes" the
    // expected ticks are 1200, 2400, ... 7200.
    for (const Case& c : {Case{"1 Minute", 1, 600}, Case{"2 Minutes", 2, 1200}, Case{"5 Minutes", 5, 3000}}) {
        SCOPED_TRACE(c.idleTime);
        settings.IdleTime = c.idleTime;
        settings.IdleMinutes = c.idleMinutes;
        Scheduler fresh = freshScheduler();
        startAt(at(10, 1, 0)); // 10:01:00 to 10:14:00 holds no hold-back window
        // 7800 ticks are 13 minutes, ending at 10:13:59.9, just short of the minute-14 hold-back.
        run(7800, fresh);
        std::vector<long long> expected;
        for (long long t = c.period; t <= 7800; t += c.period)
            expected.push_back(t);
        EXPECT_EQ(ticksOf(actions.only("RandSay")), expected);
    }
}

TEST_F(SchedulerTest, PhraseDueAtQuarterPastHoldBackComesAboutAMinuteAndAHalfLater) {
    // Starting at 10:13:30 puts the first due phrase inside the quarter-hour hold-back, so it has
    // to come later.
    startAt(at(10, 13, 30)); // the 600th tick would fall at 10:14:29.9
    run(2000);
    const auto phrases = actions.only("RandSay");
    ASSERT_FALSE(phrases.empty());
    // 599 ticks after minute 14 ends.
    EXPECT_EQ(phrases.front().time, "10:15:59.8");
}

TEST_F(SchedulerTest, NoPhraseStartsInTheLastTenSecondsBeforeTheHourTheFirstElevenAfterOrBeforeTheQuarters) {
    startAt(at(9, 50, 0));
    // 78,000 ticks are 2 hours 10 minutes, so 9:50 to 12:00 crosses two full hours and every
    // quarter mark in between.
    run(2 * 36000 + 6000);
    const auto phrases = actions.only("RandSay");
    ASSERT_GT(phrases.size(), 100u);
    // Starting at -600 lets the first phrase pass the spacing check on any tick.
    long long previous = -600;
    for (const Call& phrase : phrases) {
        // In "HH:MM:SS.t" the minutes start at index 3 and the seconds at index 6.
        const int minute = std::stoi(phrase.time.substr(3, 2));
        const int second = std::stoi(phrase.time.substr(6, 2));
        SCOPED_TRACE(phrase.time);
        EXPECT_FALSE(minute == 59 && second >= 50);
        EXPECT_FALSE(minute == 0 && second <= 10);
        EXPECT_NE(minute, 14);
        EXPECT_NE(minute, 29);
        EXPECT_NE(minute, 44);
        // Consecutive phrases must be at least a minute of ticks apart.
        EXPECT_GE(phrase.tick - previous, 600);
        previous = phrase.tick;
    }
}

TEST_F(SchedulerTest, TheHourIsAnnouncedOnceInItsFirstSecond) {
    struct Case {
        int hour;
        std::string spoken;
    };
    settings.QuorpOn = "OFF";
    for (const Case& c : {Case{14, "It's  2 O'clock , P M"}, Case{0, "It's  12 O'clock , Midnight"},
                          Case{12, "It's  12 O'clock , Noon"}}) {
        SCOPED_TRACE(c.spoken);
        actions.calls.clear();
        // The start is two seconds before the hour. For midnight, at(0, 0, 0) - 2000 would be
        // negative, so a day is added to start at 23:59:58.
        startAt(at(c.hour, 0, 0) - 2000 + (c.hour == 0 ? quorp::testing::FakeClock::MsPerDay : 0));
        // Fifty ticks cover five seconds, so the hour's first second and the seconds around it are
        // all seen; the announcement must fall on the 21st tick, exactly at the hour.
        run(50);
        const auto spoken = actions.only("Speak");
        ASSERT_EQ(spoken.size(), 1u);
        EXPECT_EQ(spoken[0].text, c.spoken);
        EXPECT_EQ(spoken[0].time, clockText(at(c.hour, 0, 0)));
    }
}

TEST_F(SchedulerTest, EveryHourIsAnnouncedAndNoneWhenTimeAnnounceIsOff) {
    settings.QuorpOn = "OFF";
    startAt(at(13, 59, 0));
    // Two hours from 13:59 cross 14:00 and 15:00, and the run ends at 15:59:00.
    run(2 * 36000);
    EXPECT_EQ(actions.only("Speak").size(), 2u);

    // The setting is changed on the running scheduler, and the next hour, 16:00, must then stay
    // silent.
    settings.TimeAnnounce = "OFF";
    actions.calls.clear();
    run(36000);
    EXPECT_TRUE(actions.only("Speak").empty());
}

TEST_F(SchedulerTest, WhileTheUserTypesNothingIsSpoken) {
    settings.IdleOn = "ON";
    startAt(at(13, 55, 0));
    beforeTick = [this] {
        // Input lands every fourth tick, so the time since the last input never goes past 300 ms
        // and the user never counts as idle.
        if (tickNumber % 4 == 0) idle.lastInput = clock.ticks; // a key every 0.4 s
    };
    run(6000);
    EXPECT_TRUE(actions.only("RandSay").empty());
    EXPECT_TRUE(actions.only("Speak").empty());
    // The phrase minute count stays at zero because each input restarts it; the run from 13:55
    // also crosses 14:00, which stays unannounced.
    EXPECT_EQ(scheduler.state().PhraseMinutes, 0);
}

TEST_F(SchedulerTest, MouseMovedEveryFewSecondsKeepsRandomPhrasesAway) {
    settings.IdleOn = "ON";
    settings.TimeAnnounce = "OFF";
    startAt(at(10, 1, 0));
    beforeTick = [this] {
        // Ticks 1, 31, 61 and so on carry input; between them idleness grows to 2.9 s, which is
        // enough to count as idle but not enough to reach a phrase.
        if (tickNumber % 30 == 1) idle.lastInput = clock.ticks; // every 3 s
    };
    run(6000);
    EXPECT_TRUE(actions.only("RandSay").empty());
    EXPECT_TRUE(scheduler.state().UserIdle); // most ticks fall between two moves
}

// A mouse moved every few seconds leaves most ticks a second or two of idleness, so the hour would fall
// into such a pause: with IdleOn the hour needs ten seconds without input.
TEST_F(SchedulerTest, WithIdleOnTheHourIsAnnouncedOnlyAfterTenSecondsWithoutInput) {
    struct Case {
        std::string name;
        std::string idleOn;
        int inputEveryTicks;   // 0: none but the one before each hour
        long long quietMs;     // with no rhythm: the last input comes this long before each full hour
        std::size_t announced; // of the three hours
    };
    settings.QuorpOn = "OFF";
    for (const Case& c :
         {Case{"mouse every 3 s", "ON", 30, 0, 0}, Case{"mouse every 3 s, IdleOn off", "OFF", 30, 0, 3},
          Case{"quiet for 10 s", "ON", 0, 10000, 3}, Case{"quiet for 8.4 s", "ON", 0, 8400, 0}}) {
        SCOPED_TRACE(c.name);
        settings.IdleOn = c.idleOn;
        Scheduler fresh = freshScheduler();
        startAt(at(13, 30, 0));
        // The run starts with input on the current tick, so no idleness carries over from before
        // the start.
        idle.lastInput = clock.ticks;
        beforeTick = [&] {
            const bool rhythm = c.inputEveryTicks > 0 && tickNumber % c.inputEveryTicks == 1;
            const bool beforeHour =
                c.inputEveryTicks == 0 && clock.msOfDay() % 3600000 == 3600000 - c.quietMs;
            if (rhythm || beforeHour) idle.lastInput = clock.ticks;
        };
        run(3 * 36000, fresh);
        const auto spoken = actions.only("Speak");
        EXPECT_EQ(spoken.size(), c.announced);
        for (const Call& call : spoken)
            EXPECT_EQ(call.time.substr(2), ":00:00.0");
    }
}

// Without idle time from the desktop the user counts as active: with IdleOn nothing is said by itself, and
// the error log beside the inbox says why, once, after the desktop's services have had NoIdleTimeGraceMs to
// answer.
TEST_F(SchedulerTest, WithoutIdleTimeFromTheDesktopTheUserCountsAsActiveAndTheLogSaysSoOnce) {
    struct Case {
        std::string name;
        bool available;
        std::string idleOn;
        long long ticks;
        std::vector<long long> phrases;
        std::size_t logLines;
    };
    const std::vector<Case> cases = {
        // The first 0.6 s count as activity and restart the minute.
        {"idle desktop", true, "ON", 1800, {606, 1206}, 0},
        {"no idle time", false, "ON", 1800, {}, 1},
        {"no idle time, within the grace", false, "ON", NoIdleTimeGraceMs / 100 - 1, {}, 0},
        {"no idle time, IdleOn off", false, "OFF", 1800, {600, 1200, 1800}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quorp::testing::TempFolder folder;
        // The error log is expected as quorperr.log in the same folder as the inbox file.
        Inbox inbox(folder.file(InboxFileName));
        settings.IdleOn = c.idleOn;
        // The fake desktop either reports input times or says it cannot.
        idle.available = c.available;
        idle.lastInput = clock.ticks;
        Scheduler fresh({clock, idle, settings, time, actions, &inbox});
        startAt(at(10, 1, 0));
        // The inbox is passed in so the scheduler has somewhere to write its log.
        run(c.ticks, fresh);
        EXPECT_EQ(ticksOf(actions.only("RandSay")), c.phrases);
        // With idle time available, the single input at the start is long past by the end; without
        // it, the user stays active.
        EXPECT_EQ(fresh.state().UserIdle, c.available);
        // The last tick runs (ticks - 1) * 100 ms after the input, so 1800 ticks give 179.9 s,
        // which rounds to 180.
        EXPECT_EQ(fresh.state().IdleSeconds, c.available ? c.ticks / 10 : 0);
        std::ifstream in(folder.file("quorperr.log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        ASSERT_EQ(lines.size(), c.logLines);
        for (const std::string& line : lines)
            EXPECT_EQ(line, std::string("1-1-2000: IdleTime Error #0 ") + NoIdleTimeLogText);
    }
}

TEST_F(SchedulerTest, AutomaticWeatherComesAtItsThresholdOfSchedulerMinutes) {
    struct Case {
        std::string widle;
        std::vector<long long> reportMinutes;
        long long runMinutes;
    };
    settings.QuorpOn = "OFF";
    settings.ZipCode = "90210";
    for (const Case& c :
         {Case{"Never", {}, 100}, Case{"15 Minutes", {15, 30, 45}, 50}, Case{"1 Hour", {60, 120}, 150},
          Case{"4 Hours", {240}, 300}, Case{"1 hour", {}, 100}}) {
        SCOPED_TRACE(c.widle);
        settings.WIdle = c.widle;
        Scheduler fresh = freshScheduler();
        // Starting at 10:00:30 keeps the first minutes away from the hour's hold-back.
        startAt(at(10, 0, 30));
        runUntilMinuteEnds(c.runMinutes, fresh);
        EXPECT_EQ(minutesOf(actions.only("WeatherQuorp")), c.reportMinutes);
        for (const Call& report : actions.only("WeatherQuorp"))
            EXPECT_EQ(report.text, "90210");
        if (c.widle == "Never") {
            // With "Never" the weather counter does not run at all.
            EXPECT_EQ(fresh.state().WeatherMinutes, 0);
        }
    }
}

TEST_F(SchedulerTest, AfterAnAutomaticReportTheNextPhraseComesOneMinuteLater) {
    settings.WIdle = "15 Minutes";
    startAt(at(10, 0, 30));
    runUntilMinuteEnds(17, scheduler);
    // Minute 15 carries the report in place of a phrase, and phrases go on from minute 16.
    EXPECT_EQ(minutesOf(actions.only("WeatherQuorp")), std::vector<long long>{15});
    EXPECT_EQ(minutesOf(actions.only("RandSay")),
              (std::vector<long long>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17}));
}

TEST_F(SchedulerTest, WeatherQuietSkipsThePhraseThatFallsDueInsteadOfPostponingIt) {
    startAt(at(10, 1, 0));
    run(300);
    // Quiet starts at tick 300, so it covers ticks 301 to 900, and the phrase due at tick 600
    // falls inside it.
    scheduler.StartWeatherQuiet();
    run(299);
    EXPECT_TRUE(scheduler.state().WeatherQuiet);
    run(1); // tick 600: the phrase falls due while quiet
    EXPECT_TRUE(actions.only("RandSay").empty());
    // The minute count is back at zero: the skipped phrase restarts the count rather than waiting.
    EXPECT_EQ(scheduler.state().PhraseMinutes, 0);
    run(299);
    EXPECT_TRUE(scheduler.state().WeatherQuiet);
    run(1);
    // Quiet ends exactly 600 ticks after it began.
    EXPECT_FALSE(scheduler.state().WeatherQuiet);
    run(600);
    // Over 1500 ticks, the only phrase is the one a minute after the skipped one, at 1200.
    EXPECT_EQ(ticksOf(actions.only("RandSay")), std::vector<long long>{1200});
}

// Each call-out that throws is skipped and costs nothing else: the calls made are the same as without the
// failure, and a failing call is not retried on every tick.
TEST(SchedulerFailureTest, AFailingStepIsSkippedAndTheOthersRun) {
    auto scenario = [](const std::string& failing) {
        // Everything is local, so each run starts from the same state and its call list can be
        // compared with the baseline.
        settings::Settings settings;
        settings.SpeakWindows = "ON";
        settings.WIdle = "15 Minutes";
        SchedulerClock clock;
        // Twenty minutes from 10:58 cross 11:00 for one announcement and reach the 15-minute
        // weather threshold once.
        clock.setTimeOfDay(at(10, 58, 0));
        FakeIdleSource idle;
        TimeResults time;
        RecordingActions actions;
        actions.failing = failing;
        long long tick = 0;
        // Only the tick is stamped; the time stays empty and the minute stays 0, which keeps the
        // comparison to call order and tick.
        actions.stamp = [&] { return Call{"", "", tick, ""}; };
        Scheduler scheduler({clock, idle, settings, time, actions, nullptr});
        // 12,000 ticks of 100 ms make 20 minutes.
        for (tick = 1; tick <= 20 * 600; ++tick) {
            EXPECT_NO_THROW(scheduler.Tick());
            clock.advance(100);
        }
        return actions.calls;
    };
    // The empty name fails nothing and gives the baseline sequence.
    const auto expected = scenario("");
    ASSERT_EQ(
        std::count_if(expected.begin(), expected.end(), [](const Call& c) { return c.what == "Speak"; }), 1);
    ASSERT_EQ(std::count_if(expected.begin(), expected.end(),
                            [](const Call& c) { return c.what == "WeatherQuorp"; }),
              1);
    for (const std::string failing : {"Speak", "RandSay", "CheckWindows", "WeatherQuorp"}) {
        SCOPED_TRACE(failing);
        // Because a failing call is recorded before it throws, any extra retry or any lost
        // follow-up call would show up as a difference.
        EXPECT_EQ(scenario(failing), expected);
    }
}

TEST_F(SchedulerTest, TicksThatRunDuringAWeatherReportStartNoSecondReport) {
    settings.WIdle = "15 Minutes";
    startAt(at(10, 0, 30));
    // The nested ticks bypass the fixture's tick, so they do not add to tickNumber or minuteEnds.
    actions.duringWeather = [this] {
        scheduler.StartWeatherQuiet();
        // Fifty nested ticks cover five seconds while the report is still running.
        for (int nested = 0; nested < 50; ++nested) {
            scheduler.Tick();
            clock.advance(100);
        }
    };
    runUntilMinuteEnds(16, scheduler);
    // Sixteen minutes reach the 15-minute threshold once; the nested ticks must not start a second
    // report.
    EXPECT_EQ(actions.only("WeatherQuorp").size(), 1u);
}

// The inbox file in `folder`, holding `content` (none: no file).
std::filesystem::path inboxHolding(const quorp::testing::TempFolder& folder, const char* content) {
    // A null content leaves no file; the path is returned either way.
    if (content) folder.write(InboxFileName, content);
    return folder.file(InboxFileName);
}

TEST_F(SchedulerTest, TheInboxTextIsSpokenOnTheTickAndTheFileEmptied) {
    const quorp::testing::TempFolder folder;
    // The quotes and the CRLF line end are not part of what is spoken.
    const auto file = inboxHolding(folder, "\"Hello, world\"\r\n");
    Inbox inbox(file);
    Scheduler withInbox({clock, idle, settings, time, actions, &inbox});
    startAt(at(10, 1, 0));
    withInbox.Tick();
    ASSERT_EQ(actions.only("Speak").size(), 1u);
    EXPECT_EQ(actions.only("Speak")[0].text, "Hello, world");
    // The file is kept but emptied, so the second tick has nothing to say.
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    withInbox.Tick();
    EXPECT_EQ(actions.only("Speak").size(), 1u);
}

// A tick inside the stop that comes before an utterance would start its text in the middle of that stop,
// and the utterance would then wait behind it: the tick is dropped and the text is said a tick later.
TEST_F(SchedulerTest, NothingIsSaidWhileSpeechIsBeingStopped) {
    const quorp::testing::TempFolder folder;
    Inbox inbox(inboxHolding(folder, "\"Hello, world\"\r\n"));
    Scheduler withInbox({clock, idle, settings, time, actions, &inbox});
    startAt(at(10, 1, 0));
    actions.stopping = true;
    // Twenty ticks with speech being stopped must make no call-out of any kind.
    for (int tick = 0; tick < 20; ++tick)
        withInbox.Tick();
    EXPECT_TRUE(actions.calls.empty());
    actions.stopping = false;
    withInbox.Tick();
    ASSERT_EQ(actions.only("Speak").size(), 1u);
    EXPECT_EQ(actions.only("Speak")[0].text, "Hello, world");
}

TEST_F(SchedulerTest, AnInboxThatIsASymbolicLinkIsNotSpokenNorEmptiedAndLoggedOnce) {
    const quorp::testing::TempFolder folder;
    const auto file = inboxHolding(folder, nullptr);
    const auto target = file.parent_path() / "someone-elses.txt";
    const auto log = file.parent_path() / "quorperr.log";
    // The target holds 13 + 12 = 25 bytes, the size checked afterwards to show it was left
    // untouched.
    std::ofstream(target, std::ios::binary) << "\"first line\"\nsecond line\n";
    std::filesystem::create_symlink(target, file);
    Inbox inbox(file);
    Scheduler withInbox({clock, idle, settings, time, actions, &inbox});
    startAt(at(10, 1, 0));

    // A hundred ticks keep finding the link, but only one log line may result.
    run(100, withInbox);

    EXPECT_TRUE(actions.only("Speak").empty());
    EXPECT_EQ(std::filesystem::file_size(target), 25u);
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 tests that the line starts with the prefix.
    EXPECT_EQ(lines[0].rfind("1-1-2000: Inbox Error #", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(file.string() + " is a symbolic link"), std::string::npos) << lines[0];
}

// A change hint the test sets by hand. Each true is reported once and then cleared, and every
// question is counted.
struct ScriptedHint : platform::FileChangeHint {
    bool changed = false;
    int questions = 0;
    bool mayHaveChanged() override {
        ++questions;
        return std::exchange(changed, false);
    }
};

TEST_F(SchedulerTest, AnUnchangedInboxIsNotReadAgainButLookedAtEveryFewSeconds) {
    const quorp::testing::TempFolder folder;
    const auto file = inboxHolding(folder, nullptr);
    Inbox inbox(file);
    ScriptedHint hint;
    Scheduler withInbox({clock, idle, settings, time, actions, &inbox, &hint});
    startAt(at(10, 1, 0));
    withInbox.Tick();                                               // the first look always happens
    std::ofstream(file, std::ios::binary) << "\"Unannounced\"\r\n"; // written where no change is reported
    // Together with the first look, these make InboxSafetyLookTicks ticks with no change reported,
    // and none of them reads the new text.
    for (int tick = 1; tick < InboxSafetyLookTicks; ++tick)
        withInbox.Tick();
    EXPECT_TRUE(actions.only("Speak").empty());
    withInbox.Tick();
    ASSERT_EQ(actions.only("Speak").size(), 1u); // the safety look finds it

    std::ofstream(file, std::ios::binary) << "\"Announced\"\r\n";
    // Once a change is reported, the new text is spoken within two ticks rather than waiting for
    // the next safety look.
    hint.changed = true;
    withInbox.Tick();
    withInbox.Tick();
    ASSERT_EQ(actions.only("Speak").size(), 2u);
    EXPECT_EQ(actions.only("Speak")[1].text, "Announced");
}

TEST_F(SchedulerTest, QueuedInboxTextsWaitUntilTheOneBeforeHasBeenSpoken) {
    const quorp::testing::TempFolder folder;
    const auto file = inboxHolding(folder, "\"First\"\r\n\"Second\"\r\n");
    Inbox inbox(file);
    Scheduler withInbox({clock, idle, settings, time, actions, &inbox});
    startAt(at(10, 1, 0));
    // The first text is spoken on the first tick.
    withInbox.Tick();
    // While speech is in progress the second text has to wait.
    actions.speaking = true;
    withInbox.Tick();
    withInbox.Tick();
    ASSERT_EQ(actions.only("Speak").size(), 1u);
    actions.speaking = false;
    withInbox.Tick();
    ASSERT_EQ(actions.only("Speak").size(), 2u);
    EXPECT_EQ(actions.only("Speak")[1].text, "Second");
    // The whole file is emptied even though its texts are spoken one at a time.
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST(IdleTimeTest, SecondsAreRoundedToTwoDecimalsThenToWholeWithHalvesToEven) {
    struct Case {
        std::uint32_t elapsedMs;
        std::int32_t seconds;
    };
    // Both steps round halves to even: 505 ms gives 0.50 and then 0, 1495 gives 1.50 and then 2,
    // 2505 gives 2.50 and then 2, and 1485 gives 1.48 and then 1.
    for (const Case& c : {Case{0, 0}, Case{499, 0}, Case{505, 0}, Case{506, 1}, Case{515, 1}, Case{1485, 1},
                          Case{1494, 1}, Case{1495, 2}, Case{1500, 2}, Case{2500, 2}, Case{2505, 2},
                          Case{2506, 3}, Case{3500, 4}, Case{60000, 60}, Case{0xFFFFFFFFu, 4294967}}) {
        SCOPED_TRACE(c.elapsedMs);
        // In the last case 1000 + 0xFFFFFFFF wraps to 999 in unsigned arithmetic, so the result
        // rests on the modular difference of 0xFFFFFFFF ms.
        EXPECT_EQ(IdleSecondsBetween(1000, 1000 + c.elapsedMs), c.seconds);
    }
}

TEST(IdleTimeTest, TheTickCounterMayWrapBetweenLastInputAndNow) {
    struct Case {
        std::uint32_t lastInput;
        std::uint32_t now;
        std::int32_t seconds;
    };
    // The differences, taken modulo 2^32, are 768 ms (rounds to 1), 2500 ms (2.50, to 2), 1 ms (to
    // 0) and 0xFFFFFFFF ms.
    for (const Case& c : {Case{0xFFFFFF00u, 0x200u, 1}, Case{0xFFFFFFFFu - 999u, 1500, 2},
                          Case{0xFFFFFFFFu, 0, 0}, Case{0x80000000u, 0x7FFFFFFFu, 4294967}}) {
        SCOPED_TRACE(c.lastInput);
        EXPECT_EQ(IdleSecondsBetween(c.lastInput, c.now), c.seconds);
    }
}

TEST(IdleTimeTest, TheUserCountsAsIdleFromAboutHalfASecondWithoutInputAndActiveWhenTheDesktopCannotTell) {
    struct Case {
        bool available;
        std::uint32_t elapsedMs;
        bool idle;
    };
    SchedulerClock clock;
    FakeIdleSource source;
    // A desktop that cannot tell leaves the user active, however long the input it last told of is past.
    for (const Case& c : {Case{true, 505, false}, Case{true, 506, true}, Case{true, 0, false},
                          Case{false, 0, false}, Case{false, 5000, false}}) {
        SCOPED_TRACE(c.elapsedMs);
        source.available = c.available;
        // Sets the last input elapsedMs before the clock's current tick count.
        source.lastInput = clock.ticks - c.elapsedMs;
        const IdleState state = UpdateIdleTime(clock, source);
        EXPECT_EQ(state.UserIdle, c.idle);
        EXPECT_EQ(state.Known, c.available);
        // With no idle time known, the seconds are reported as 0.
        EXPECT_EQ(state.IdleSeconds, c.available ? IdleSecondsBetween(source.lastInput, clock.ticks) : 0);
    }
}

// With QuietWhenBusy on, what the scheduler says by itself waits while a sign of a busy user holds, and is
// skipped once it has waited BusyWaitTicks; the busy signs themselves are only read, never waited on.
class SchedulerBusyTest : public SchedulerTest {
protected:
    Scheduler busyAware() {
        // Only the first and third busy signs are wired; the second is null.
        return Scheduler(
            {clock, idle, settings, time, actions, nullptr, nullptr, {&fullScreen, nullptr, &call}});
    }
    // The first sign holds from the first tick up to (not including) tick `freeAt`.
    void busyUntil(long long freeAt) {
        // Set before each tick, so the sign holds on ticks 1 to freeAt - 1.
        beforeTick = [this, freeAt] { fullScreen.busy = tickNumber < freeAt; };
    }
    quorp::testing::FakeBusySignal fullScreen;
    quorp::testing::FakeBusySignal call;
};

TEST_F(SchedulerBusyTest, OwnSpeechWaitsForTheUserAndIsSkippedWhenItsMomentHasPassed) {
    struct Case {
        std::string name;
        std::string what; // the call-out looked at
        long long freeAt; // the tick from which the user is free
        long long start;  // time of day
        long long ticks;
        std::vector<long long> expected; // ticks of the call-out
        std::string quietWhenBusy = "ON";
        bool available = true;
    };
    const std::vector<Case> cases = {
        // IdleTime 5 Minutes: due at tick 3000.
        {"phrase waits", "RandSay", 3300, at(10, 1, 0), 6000, {3300, 6000}},
        {"phrase waits to the last tick", "RandSay", 3599, at(10, 1, 0), 6000, {3599, 6000}},
        {"phrase skipped", "RandSay", 3600, at(10, 1, 0), 6000, {6000}},
        {"setting off", "RandSay", 6001, at(10, 1, 0), 6000, {3000, 6000}, "OFF"},
        {"sign not offered", "RandSay", 6001, at(10, 1, 0), 6000, {3000, 6000}, "ON", false},
        // The hour waits out its first minute.
        {"hour waits", "Speak", 600, at(13, 59, 30), 1500, {600}},
        {"hour skipped", "Speak", 901, at(13, 59, 30), 1500, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.IdleTime = "5 Minutes";
        settings.IdleMinutes = 5;
        // Only the call-out under test is switched on, so the others do not affect its timing.
        settings.QuorpOn = c.what == "RandSay" ? "ON" : "OFF";
        settings.WIdle = c.what == "WeatherQuorp" ? "15 Minutes" : "Never";
        settings.QuietWhenBusy = c.quietWhenBusy;
        fullScreen.available = c.available;
        busyUntil(c.freeAt);
        Scheduler target = busyAware();
        startAt(c.start);
        run(c.ticks, target);
        EXPECT_EQ(ticksOf(actions.only(c.what)), c.expected);
        if (c.what == "Speak" && !c.expected.empty()) {
            EXPECT_EQ(actions.only("Speak")[0].text, "It's  2 O'clock , P M");
        }
    }
}

// A report that waited or was skipped starts the interval again; the scheduler minutes keep their beat, so
// the next report comes when it would have come anyway.
TEST_F(SchedulerBusyTest, AutomaticWeatherWaitsForTheUserOrIsSkipped) {
    settings.QuorpOn = "OFF";
    settings.WIdle = "15 Minutes";
    // Each call builds a fresh scheduler and restarts the fixture's counters, so the runs are
    // independent.
    auto reports = [this](long long freeAt) {
        busyUntil(freeAt);
        Scheduler target = busyAware();
        startAt(at(10, 1, 0));
        run(22000, target);
        return ticksOf(actions.only("WeatherQuorp"));
    };
    // A baseline with no busy sign gives the due tick of the first report and the tick of the
    // second.
    const auto free = reports(0);
    ASSERT_EQ(free.size(), 2u);
    const long long due = free[0];
    const auto waited = reports(due + 100);
    ASSERT_EQ(waited.size(), 2u);
    EXPECT_EQ(waited, (std::vector<long long>{due + 100, free[1]}));
    EXPECT_EQ(reports(due + 599), (std::vector<long long>{due + 599, free[1]})) << "the last tick it waits";
    // At 600 ticks past due the report is dropped, and the next one still comes at its usual tick.
    EXPECT_EQ(reports(due + 600), std::vector<long long>{free[1]}) << "skipped, not made later";
}

TEST_F(SchedulerBusyTest, WhatTheUserAsksForThroughTheInboxIsSpokenWhileBusy) {
    const quorp::testing::TempFolder folder;
    folder.write(InboxFileName, "\"Call me back\"\r\n");
    Inbox inbox(folder.file(InboxFileName));
    call.busy = true;
    Scheduler target({clock, idle, settings, time, actions, &inbox, nullptr, {&call}});
    startAt(at(10, 1, 0));
    run(5, target);
    EXPECT_EQ(actions.only("Speak").size(), 1u);
    // The call sign still holds back the scheduler's own speech even though the inbox text got
    // through.
    EXPECT_TRUE(target.HeldBack());
}

// While busy the windows are not looked at, so that a window that opens then is named once the user is free;
// every BusyWaitTicks they are passed over without a word.
TEST_F(SchedulerBusyTest, WindowsAreLookedAtAgainWhenTheUserIsFreeAndPassedOverMeanwhile) {
    settings.SpeakWindows = "ON";
    settings.QuorpOn = "OFF";
    // Busy from tick 1 to 1300.
    busyUntil(1301);
    Scheduler target = busyAware();
    startAt(at(10, 1, 0));
    run(1310, target);
    EXPECT_EQ(ticksOf(actions.only("PassOverWindows")), (std::vector<long long>{600, 1200}));
    const auto checks = ticksOf(actions.only("CheckWindows"));
    // Once free, the windows are checked on each of the ten ticks from 1301 to 1310.
    ASSERT_EQ(checks.size(), 10u);
    EXPECT_EQ(checks.front(), 1301);
}

TEST_F(SchedulerBusyTest, TheQuietHourHoldsBackOwnSpeechForAnHourWhateverTheSetting) {
    settings.QuietWhenBusy = "OFF";
    Scheduler target = busyAware();
    startAt(at(10, 1, 0));
    // Toggling after 100 ticks starts the quiet hour at 10:01:10.
    run(100, target);
    const auto until = target.ToggleQuietHour();
    ASSERT_TRUE(until.has_value());
    EXPECT_EQ(QuietTip(*until), "Quiet until 11:01");
    // The last of these ticks falls at 11:01:09.9, still inside the hour.
    run(36000, target);
    EXPECT_TRUE(target.QuietHourRunning());
    EXPECT_TRUE(actions.only("RandSay").empty());
    EXPECT_TRUE(actions.only("Speak").empty()); // 11:00 was held back too
    run(1, target);                             // 11:01:10
    EXPECT_EQ(ticksOf(actions.only("QuietHourEnded")), std::vector<long long>{36101});
    EXPECT_FALSE(target.QuietHourRunning());
    run(600, target);
    EXPECT_EQ(actions.only("RandSay").size(), 1u);

    // Chosen again while it runs, it ends at once and says nothing about it.
    actions.calls.clear();
    // The first toggle starts a quiet hour and the second ends it at once.
    ASSERT_TRUE(target.ToggleQuietHour().has_value());
    EXPECT_FALSE(target.ToggleQuietHour().has_value());
    run(600, target);
    EXPECT_EQ(actions.only("RandSay").size(), 1u);
    EXPECT_TRUE(actions.only("QuietHourEnded").empty());
}

// QuietTip always pads the hour and the minute to two digits.
TEST(QuietTipTest, ShowsTheEndOnTheTwentyFourHourClock) {
    platform::LocalTime until;
    for (const auto& [hour, minute, tip] : {std::tuple{0, 5, "Quiet until 00:05"},
                                            {13, 0, "Quiet until 13:00"},
                                            {23, 59, "Quiet until 23:59"}}) {
        until.hour = hour;
        until.minute = minute;
        EXPECT_EQ(QuietTip(until), tip);
    }
}

} // namespace
} // namespace quorp::core
