// The microphone sign against a sound server of the test's own (PulseAudio with a null output and a null
// source standing in for a microphone), recorded from with parecord.
#include "platform/pulse/PulseMicrophoneSignal.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace quorp::platform {
namespace {

// Each test gets a PulseAudio server of its own in a fresh folder: SetUp starts it and waits for
// its socket, record adds parecord clients, and TearDown kills every recorder and then the server.
class PulseMicrophoneSignalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server's socket is made inside the test folder, and PULSE_SERVER is set both in this
        // process, for the PulseMicrophoneSignal under test, and in the environment given to every
        // child process, so all of them reach this server alone.
        const std::string socket = (folder.path() / "native").string();
        server_ = QString::fromStdString("unix:" + socket);
        qputenv("PULSE_SERVER", server_.toUtf8());
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PULSE_SERVER"), server_);
        environment.insert(QStringLiteral("HOME"), QString::fromStdString(folder.path().string()));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(folder.path().string()));
        sound.setProcessEnvironment(environment);
        // -n loads no default configuration, so only the three -L modules exist: the Unix socket
        // with anonymous access, a null sink named speakers (whose monitor source speakers.monitor
        // stands for recording what is played) and a null source named microphone; --daemonize=no
        // keeps the server a child QProcess that TearDown can kill, and --exit-idle-time=-1 keeps
        // it from quitting while no client is connected.
        sound.start(QStringLiteral("pulseaudio"),
                    {QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
                     QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                     QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
                     QString::fromStdString("module-native-protocol-unix auth-anonymous=1 socket=" + socket),
                     QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=speakers"),
                     QStringLiteral("-L"), QStringLiteral("module-null-source source_name=microphone")});
        ASSERT_TRUE(sound.waitForStarted());
        // A started process is not yet a listening server; the socket file appearing, within ten
        // seconds, is taken as the sign that it accepts clients.
        ASSERT_TRUE(within([&] { return std::filesystem::exists(socket); }, 10000)) << "no sound server";
    }
    void TearDown() override {
        for (auto& recorder : recorders) {
            recorder->kill();
            recorder->waitForFinished();
        }
        sound.kill();
        sound.waitForFinished();
    }

    // Lets the server's reports arrive until the condition holds or the time is over.
    static bool within(const std::function<bool()>& condition, int ms = 3000) {
        // The condition is checked after each wait of at most 20 ms and once more after the
        // deadline, so a state reached during the last wait still counts; a check expected to stay
        // false therefore always takes the full time.
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            if (condition()) return true;
        }
        return condition();
    }
    QProcess& record(const QString& device) {
        // Recorders are held by unique_ptr, so the returned reference stays valid when the vector
        // grows, and each one lives until TearDown kills it.
        recorders.push_back(std::make_unique<QProcess>());
        QProcess& recorder = *recorders.back();
        recorder.setProcessEnvironment(environment);
        recorder.start(QStringLiteral("parecord"),
                       {QStringLiteral("--device=") + device, QStringLiteral("/dev/null")});
        EXPECT_TRUE(recorder.waitForStarted());
        return recorder;
    }

    quorp::testing::TempFolder folder;
    QString server_;
    QProcessEnvironment environment;
    QProcess sound;
    std::vector<std::unique_ptr<QProcess>> recorders;
};

TEST_F(PulseMicrophoneSignalTest, HoldsWhileAMicrophoneIsRecordedButNotAMonitor) {
    PulseMicrophoneSignal signal;
    ASSERT_TRUE(within([&] { return signal.isAvailable(); })) << "never connected";
    EXPECT_FALSE(signal.isBusy());

    QProcess& monitor = record(QStringLiteral("speakers.monitor"));
    EXPECT_FALSE(within([&] { return signal.isBusy(); }, 1500)) << "recording what is played is no call";

    QProcess& call = record(QStringLiteral("microphone"));
    EXPECT_TRUE(within([&] { return signal.isBusy(); })) << "a microphone is recorded";
    call.kill();
    call.waitForFinished();
    EXPECT_TRUE(within([&] { return !signal.isBusy(); })) << "the call has ended";
    monitor.kill();
    monitor.waitForFinished();

    // This recorder is left running so that the loss of the server, not the end of a recording, is
    // what must clear the busy state.
    record(QStringLiteral("microphone"));
    EXPECT_TRUE(within([&] { return signal.isBusy(); }));
    sound.kill();
    sound.waitForFinished();
    EXPECT_TRUE(within([&] { return !signal.isAvailable() && !signal.isBusy(); })) << "the server has gone";
}

TEST(PulseMicrophoneSignalWithoutServerTest, IsNotAvailable) {
    qputenv("PULSE_SERVER", "unix:/nonexistent/quorp-no-sound-server");
    PulseMicrophoneSignal signal;
    // Events are served for the whole half second so that whatever the signal does on failing to
    // reach the server has happened before the checks.
    QDeadlineTimer deadline(500);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_FALSE(signal.isAvailable());
    EXPECT_FALSE(signal.isBusy());
}

} // namespace
} // namespace quorp::platform
