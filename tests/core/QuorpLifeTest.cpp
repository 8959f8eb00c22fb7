#include "CoreFakes.h"
#include "tests/support/FakeTray.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/RecordingSettingsEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace quorp;
using namespace quorp::testing;

namespace {

struct LifeFixture : PipelineParts {
    LifeFixture() : PipelineParts(3) {}
    FakeTray tray;
    RecordingSettingsEffects effects;
    FakeProgress progress;
    // The socket is closed in the window's log, so that its place among the window's steps shows.
    core::QuorpLife life{{mod, window, tray, voice, pipeline, random, clock, pump, effects, progress,
                          [this] { window.log.push_back("closeSocket"); }}};

    bool windowDid(const std::string& what) {
        return std::find(window.log.begin(), window.log.end(), what) != window.log.end();
    }
};

} // namespace

TEST_F(LifeFixture, FirstStartInAnEmptyFolderGreetsAndWritesOnlyThePhraseFile) {
    ASSERT_TRUE(life.Start());
    EXPECT_EQ(read("phrases.phraseFile"),
              "PHRASES\r\nPAUSE\r\nThe more you run over a dead cat, the flatter it "
              "gets.\r\n\r\nHELLO\r\nHello!\r\n\r\nGOODBYE\r\nGoodbye.\r\n");
    EXPECT_FALSE(std::filesystem::exists(mod.file("quorp.ini")));
    EXPECT_EQ(state.spoken, std::vector<std::string>{"<pitch middle=\" 1\">Hello!</pitch>"});
    EXPECT_EQ(window.log, (std::vector<std::string>{"hideCharacter", "moveToOrigin", "loadFrames",
                                                    "showAndRepaint", "schedulerOn"}));
    EXPECT_EQ(tray.log, std::vector<std::string>{"add:Right click for Quorp Options"});
    EXPECT_FALSE(mod.StartupRunning);
    EXPECT_FALSE(mod.VoiceFailed);
    EXPECT_EQ(progress.shows, 0); // no file, so no loading window
}

TEST_F(LifeFixture, StartUpRemovesTemporariesOfSavesWhoseProcessEnded) {
    const std::string leftOver = "quorp.ini.tmp-" + std::to_string(::getpid()) + "-42"; // not saving now
    const std::string running = "phrases.phraseFile.tmp-1-42";                          // pid 1 runs
    write(leftOver.c_str(), "[Quorp");
    write(running.c_str(), "PHRASES");
    ASSERT_TRUE(life.Start());
    EXPECT_FALSE(std::filesystem::exists(mod.file(leftOver)));
    EXPECT_TRUE(std::filesystem::exists(mod.file(running)));
}

TEST_F(LifeFixture, PhraseFileThatCannotBeReadIsNeverReplaced) {
    const std::string mine = "PHRASES\r\nHELLO\r\nMy own greeting\r\n";
    write("phrases.phraseFile", mine);
    std::filesystem::permissions(mod.file("phrases.phraseFile"), std::filesystem::perms::none);
    std::filesystem::permissions(mod.ProgramFolder, std::filesystem::perms::all); // a save could replace it
    const int result = RunAsOrdinaryUser([&] {
        if (!life.Start()) return 1;
        if (mod.PhraseBook.greetings.texts != std::vector<std::string>{"Hello!"}) return 2;
        return state.spoken.back().find("Hello!") == std::string::npos ? 3 : 0;
    });
    EXPECT_EQ(result, 0); // started with the defaults in memory
    EXPECT_EQ(read("phrases.phraseFile"), mine);
    EXPECT_FALSE(std::filesystem::exists(mod.file("phrases.phraseFile.old")));
}

TEST_F(LifeFixture, PhraseFileThatYieldsTooLittleIsKeptBesideBeforeItIsRewritten) {
    std::string randomBytes(20 * 1024, '\0');
    for (std::size_t i = 0; i < randomBytes.size(); ++i)
        randomBytes[i] = static_cast<char>((i * 2654435761u) >> 11);
    write("phrases.phraseFile", randomBytes);
    ASSERT_TRUE(life.Start());
    EXPECT_TRUE(read("phrases.phraseFile.old") == randomBytes); // no 20 KB of bytes in the failure message
    EXPECT_EQ(read("phrases.phraseFile"), phrases::FormatPhrases(mod.PhraseBook));
    EXPECT_EQ(mod.PhraseBook.greetings.texts, std::vector<std::string>{"Hello!"});
}

TEST_F(LifeFixture, PartialPhraseFileGetsDefaultsInMemoryButIsNotRewritten) {
    const std::string file = "PHRASES\r\nHELLO\r\nHi there\r\nGOODBYE\r\nSee you\r\nBye\r\n";
    write("phrases.phraseFile", file);
    mod.Settings.QuorpVoice = "English (America)";
    write("quorp.ini", "[Quorp Voice]\r\nQuorpVoice=English (America)\r\n");
    ASSERT_TRUE(life.Start());
    EXPECT_EQ(read("phrases.phraseFile"), file);
    EXPECT_EQ(mod.PhraseBook.randomPhrases.texts,
              std::vector<std::string>{"The more you run over a dead cat, the flatter it gets."});
    EXPECT_EQ(state.spoken, std::vector<std::string>{"Hi there"});
}

// Start-up waits for its greeting, but not for a text that cut into it: the tray icon comes as soon as the
// greeting is over, however long the text that replaced it goes on.
TEST_F(LifeFixture, TrayComesWhenTheGreetingIsOverNotWhenWhatCutIntoItIs) {
    struct Case {
        const char* name;
        bool cutIn; // an inbox text is spoken at the first event let through while the greeting is heard
        bool mayInterrupt; // whether that text may cut into the greeting
        int trayAtPump;    // events let through before the tray icon is added
    } cases[] = {
        {"greeting alone", false, true, 5},
        {"text cuts into the greeting", true, true, 3}, // one event more: the cut's own purge lets them run
        {"text may not cut in and is dropped", true, false, 5},
    };
    constexpr int greetingEndsAt = 5, cutInTextEndsAt = 40;
    state.pollsPerUtterance = FakeSpeechState::UntilFinished;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::ProgramState freshMod;
        freshMod.ProgramFolder = mod.ProgramFolder;
        FakePump eventPump;
        FakeTray trayIcon;
        speech::VoiceEngine engine{factory, eventPump, freshMod.Settings, events};
        core::SpeakingPipeline speaking{freshMod, engine, window, clock, random};
        core::QuorpLife starting{
            {freshMod, window, trayIcon, engine, speaking, random, clock, eventPump, effects, progress, {}}};
        bool cutIn = false, triedToCutIn = false;
        eventPump.onPump = [&] {
            // Events run before the greeting too (while an earlier utterance is purged): wait for the
            // greeting.
            if (c.cutIn && !triedToCutIn && state.speaking()) {
                triedToCutIn = true;
                freshMod.MayInterrupt = c.mayInterrupt;
                speaking.Speak("A long text from the inbox");
                cutIn = state.spoken.back().find("A long text from the inbox") != std::string::npos;
            }
            if (eventPump.pumps == (cutIn ? cutInTextEndsAt : greetingEndsAt)) state.finishSpeaking();
        };
        ASSERT_TRUE(starting.Start());
        EXPECT_EQ(eventPump.pumps, c.trayAtPump);
        EXPECT_TRUE(trayIcon.shown);
        EXPECT_FALSE(freshMod.StartupRunning);
        EXPECT_EQ(cutIn, c.cutIn && c.mayInterrupt);
    }
}

TEST_F(LifeFixture, NoSpeechEngineTakesTheErrorPathButKeepsTheTray) {
    state.failOn(FakeSpeechState::Operation::Create, FakeSpeechEngineFactory::notInstalled());
    ASSERT_TRUE(life.Start());
    EXPECT_TRUE(mod.VoiceFailed);
    EXPECT_TRUE(mod.StartupRunning);
    EXPECT_TRUE(tray.shown);
    EXPECT_EQ(window.log.back(), "showVoiceError");
    EXPECT_EQ(read("quorperr.log"),
              "6-3-2008: quorp Error #91 Object variable or With block variable not set\n");

    life.ShutDown(); // no goodbye while speech has failed
    EXPECT_FALSE(tray.shown);
    EXPECT_FALSE(windowDid("closeSocket"));
    EXPECT_EQ(window.log.back(), "quit");
}

TEST_F(LifeFixture, AskedToEndDuringTheGreetingEndsWithoutTheSickPicture) {
    pump.onPump = [&] { life.ShutDown(); }; // SIGTERM arrives while the greeting is awaited
    EXPECT_FALSE(life.Start());
    EXPECT_FALSE(mod.VoiceFailed);
    EXPECT_FALSE(windowDid("showVoiceError"));
    EXPECT_FALSE(tray.shown);
    EXPECT_FALSE(std::filesystem::exists(mod.file("quorperr.log")));
    EXPECT_EQ(window.log.back(), "quit");
}

TEST_F(LifeFixture, GoodbyeIsSpokenAndAwaitedThenTheEngineIsReleased) {
    ASSERT_TRUE(life.Start());
    mod.PhraseBook.goodbyes.texts = {"So long"};
    life.ShutDown();
    EXPECT_EQ(state.spoken.back(), "<pitch middle=\" 1\">So long</pitch>");
    EXPECT_FALSE(voice.hasEngine());
    EXPECT_FALSE(mod.MayInterrupt);
    EXPECT_FALSE(tray.shown);
    EXPECT_TRUE(windowDid("closeToolWindows"));
    EXPECT_TRUE(windowDid("closeSocket"));
    EXPECT_EQ(window.log.back(), "quit");
    life.ShutDown(); // a second request (another signal) changes nothing
    EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "quit"), 1);
}

TEST_F(LifeFixture, LongGoodbyeIsCutOffAfterTheLimit) {
    ASSERT_TRUE(life.Start());
    life.goodbyeLimitMs = 1000;
    bool goodbyeStarted = false;
    std::uint32_t start = 0;
    pump.onPump = [&] {
        if (!goodbyeStarted && state.spoken.size() == 2) {
            state.keepSpeaking(); // never ends
            goodbyeStarted = true;
            start = clock.ticks;
        }
        clock.ticks += 100;
    };
    life.ShutDown();
    EXPECT_TRUE(goodbyeStarted);
    EXPECT_LE(clock.ticks - start, 1200u); // the limit, the poll that found it passed, and the purge
    EXPECT_EQ(window.log.back(), "quit");
}

TEST_F(LifeFixture, EmptyGoodbyeSaysNothingAndStillEnds) {
    write("phrases.phraseFile", "PHRASES\r\nGOODBYE\r\n \r\n");
    ASSERT_TRUE(life.Start());
    mod.PhraseBook.goodbyes.texts = {""};
    const auto before = state.spoken.size();
    life.ShutDown();
    EXPECT_EQ(state.spoken.size(), before);
    EXPECT_EQ(window.log.back(), "quit");
}

TEST_F(LifeFixture, TrayClicksByButtonAndModifiers) {
    mod.Settings.QuorpVoice = "English (America)";
    write("quorp.ini", "[Quorp Voice]\r\nQuorpVoice=English (America)\r\n");
    write("phrases.phraseFile", "PHRASES\r\nPAUSE\r\nOnly phrase\r\n");
    ASSERT_TRUE(life.Start());
    mod.LastPhrase = "Last one";
    clock.now = {2008, 6, 3, 3, 14, 5, 0};
    using platform::KeyModifiers;
    using platform::TrayButton;
    struct Case {
        KeyModifiers keys;
        const char* spoken;
    } cases[] = {
        {{true, false, false, false}, "Last one"},
        {{false, true, false, false}, "Today is Tuesday, June 3rd 2008.  The time is  2 O  5, P M."},
        {{false, false, false, false}, "Only phrase"},
        {{true, true, false, false}, "Only phrase"}, // Shift+Ctrl: a plain click
        {{false, true, true, false}, "Only phrase"}, // Ctrl+Alt: a plain click
    };
    for (const Case& c : cases) {
        life.OnTrayClick(TrayButton::Left, c.keys);
        EXPECT_EQ(state.spoken.back(), c.spoken);
        mod.LastPhrase = "Last one";
    }
    const auto trayCalls = tray.log.size();
    window.log.clear();
    life.OnTrayClick(TrayButton::Right, {});
    EXPECT_EQ(window.log, std::vector<std::string>{"bringToForeground"});
    EXPECT_EQ(tray.log.size(), trayCalls) << "the tray opens its menu itself, once";
}

TEST_F(LifeFixture, ClickOnTheSickPictureTakesItDownOnceTheVoiceWorksWhateverTheVoice) {
    state.failOn(FakeSpeechState::Operation::Create, FakeSpeechEngineFactory::notInstalled());
    ASSERT_TRUE(life.Start());
    life.OnPictureClick(); // the engine is still missing: the picture stays
    EXPECT_TRUE(mod.VoiceFailed);
    EXPECT_EQ(window.log.back(), "showVoiceError");

    state.clearFaults();
    voice.InitVoice();
    // A voice without markup gets the empty text as it is, which raises no stream and so no end of one.
    for (const char* name : {"English (America)", "Microsoft Sam"}) {
        mod.Settings.QuorpVoice = name;
        state.rejectTexts("", platform::SpeechError(-2147200966, "Speech", "Markup is not valid"));
        pipeline.Speak("fails");
        ASSERT_EQ(window.log.back(), "showVoiceError") << name;
        state.clearFaults();
        life.OnPictureClick();
        EXPECT_FALSE(mod.VoiceFailed) << name;
        EXPECT_EQ(window.log.back(), "hideCharacter") << name;
    }

    // A click on the character while it speaks and may not be cut into leaves it speaking, and on screen.
    mod.MayInterrupt = false;
    state.keepSpeaking();
    window.log.clear();
    life.OnPictureClick();
    EXPECT_EQ(window.log, std::vector<std::string>{"clearCaption"});
}
