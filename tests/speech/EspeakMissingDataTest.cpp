// espeak-ng without its voice data, in a process of its own: espeak-ng is brought up once per process.
#include "speech/espeak/EspeakSpeechEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorp::platform;

TEST(EspeakWithoutVoiceData, CreationFailsAsWhenNoEngineIsInstalledAndALaterOneSucceeds) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    ASSERT_TRUE(QDir(data.path()).mkdir(QStringLiteral("espeak-ng-data")));

    EspeakSpeechEngineFactory broken({data.path().toStdString(), false});
    try {
        broken.create();
        FAIL() << "created an engine without voice data";
    } catch (const SpeechError& e) {
        EXPECT_EQ(e.number, EspeakSpeechEngineFactory::EngineNotInstalled);
        EXPECT_EQ(e.source, "espeak-ng");
    }
    EXPECT_THROW(broken.create(), SpeechError); // every time

    // Once the data is there (here: the installed data), the next creation brings espeak-ng up.
    EspeakSpeechEngineFactory installed({"", false});
    auto engine = installed.create();
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->getVoices("Name=English (America)", "").empty());
    engine->speak("Hi.", 0);
    EXPECT_TRUE(engine->waitUntilDone(0));
}
