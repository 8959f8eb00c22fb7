#include "CoreFakes.h"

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
    FakeInstance instance;
    FakeEffects effects;
    FakeProgress progress;
    core::QuorpLife life{{mod, window, instance, tray, voice, pipeline, random, clock, pump, effects, progress}};

    bool windowDid(const std::string& what) {
        return std::find(window.log.begin(), window.log.end(), what) != window.log.end();
    }
};

} // namespace

TEST_F(LifeFixture, FirstStartInAnEmptyFolderGreetsAndWritesOnlyThePhraseFile) {
    ASSERT_TRUE(life.Start());
    EXPECT_EQ(read("phrases.phraseFile"), "PHRASES\r\nPAUSE\r\nThe more you run over a dead cat, the flatter it "
                                          "gets.\r\n\r\nHELLO\r\nHello!\r\n\r\nGOODBYE\r\nGoodbye.\r\n");
    EXPECT_FALSE(std::filesystem::exists(mod.file("quorp.ini")));
    EXPECT_EQ(factory.last->spoken(), std::vector<std::string>{"<pitch middle=\" 1\">Hello!</pitch>"});
    EXPECT_EQ(window.log, (std::vector<std::string>{"hideCharacter", "moveToOrigin", "loadFrames", "showAndRepaint",
                                                    "schedulerOn"}));
    EXPECT_EQ(tray.log, std::vector<std::string>{"add:Right click for Quorp Options"});
    EXPECT_FALSE(mod.StartupRunning);
    EXPECT_FALSE(mod.VoiceFailed);
    EXPECT_EQ(progress.shows, 0); // no file, so no loading window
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
    EXPECT_EQ(factory.last->spoken(), std::vector<std::string>{"Hi there"});
}

TEST_F(LifeFixture, SecondCopyShowsTheMessageAndEndsWithoutTrayOrGoodbye) {
    instance.first = false;
    EXPECT_FALSE(life.Start());
    EXPECT_TRUE(windowDid("showAlreadyRunning"));
    EXPECT_TRUE(windowDid("quit"));
    EXPECT_FALSE(windowDid("loadFrames"));
    EXPECT_TRUE(std::none_of(tray.log.begin(), tray.log.end(), [](auto& e) { return e.rfind("add", 0) == 0; }));
    EXPECT_EQ(factory.last, nullptr); // no engine was ever created, so nothing was said
    EXPECT_FALSE(std::filesystem::exists(mod.file("phrases.phraseFile")));
}

TEST_F(LifeFixture, NoSpeechEngineTakesTheErrorPathButKeepsTheTray) {
    factory.installed = false;
    ASSERT_TRUE(life.Start());
    EXPECT_TRUE(mod.VoiceFailed);
    EXPECT_TRUE(mod.StartupRunning);
    EXPECT_TRUE(tray.shown);
    EXPECT_EQ(window.log.back(), "showVoiceError");
    EXPECT_EQ(read("quorperr.log"), "6-3-2008: quorp Error #91 Object variable or With block variable not set\n");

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
    EXPECT_EQ(factory.history.back(), "<pitch middle=\" 1\">So long</pitch>");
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
    FakeEngine* engine = factory.last;
    life.goodbyeLimitMs = 1000;
    bool goodbyeStarted = false;
    std::uint32_t start = 0;
    pump.onPump = [&] {
        if (!goodbyeStarted && engine->spoken().size() == 2) {
            engine->busy = goodbyeStarted = true; // never ends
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
    const auto before = factory.history.size();
    life.ShutDown();
    EXPECT_EQ(factory.history.size(), before);
    EXPECT_EQ(window.log.back(), "quit");
}

TEST_F(LifeFixture, TrayClicksByButtonAndModifiers) {
    mod.Settings.QuorpVoice = "English (America)";
    write("quorp.ini", "[Quorp Voice]\r\nQuorpVoice=English (America)\r\n");
    write("phrases.phraseFile", "PHRASES\r\nPAUSE\r\nOnly phrase\r\n");
    ASSERT_TRUE(life.Start());
    FakeEngine* engine = factory.last;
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
        {{true, true, false, false}, "Only phrase"},  // Shift+Ctrl: a plain click
        {{false, true, true, false}, "Only phrase"},  // Ctrl+Alt: a plain click
    };
    for (const Case& c : cases) {
        life.OnTrayClick(TrayButton::Left, c.keys);
        EXPECT_EQ(engine->spoken().back(), c.spoken);
        mod.LastPhrase = "Last one";
    }
    life.OnTrayClick(TrayButton::Right, {});
    EXPECT_EQ(tray.log.back(), "menu");
}

TEST_F(LifeFixture, ClickOnTheSickPictureTakesItDownOnceTheVoiceWorksWhateverTheVoice) {
    factory.installed = false;
    ASSERT_TRUE(life.Start());
    life.OnPictureClick(); // the engine is still missing: the picture stays
    EXPECT_TRUE(mod.VoiceFailed);
    EXPECT_EQ(window.log.back(), "showVoiceError");

    factory.installed = true;
    voice.InitVoice();
    // A voice without markup gets the empty text as it is, which raises no stream and so no end of one.
    for (const char* name : {"English (America)", "Microsoft Sam"}) {
        mod.Settings.QuorpVoice = name;
        factory.last->failSpeak = true;
        pipeline.Speak("fails");
        ASSERT_EQ(window.log.back(), "showVoiceError") << name;
        factory.last->failSpeak = false;
        life.OnPictureClick();
        EXPECT_FALSE(mod.VoiceFailed) << name;
        EXPECT_EQ(window.log.back(), "hideCharacter") << name;
    }

    // A click on the character while it speaks and may not be cut into leaves it speaking, and on screen.
    mod.MayInterrupt = false;
    factory.last->busy = true;
    window.log.clear();
    life.OnPictureClick();
    EXPECT_EQ(window.log, std::vector<std::string>{"clearCaption"});
}
