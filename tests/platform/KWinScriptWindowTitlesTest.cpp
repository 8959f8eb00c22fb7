// The program's side of the KWin script, on a bus daemon of the test's own, with a stand-in for KWin's
// scripting interface that records what it is asked and makes the script's calls itself: the order of
// loading, what is accepted from whom, the bounds on what arrives, and KWin coming and going. The script
// itself runs in a real KWin in tests/e2e/test_kwin_windows.py.
#include "platform/qt/KWinScriptWindowTitles.h"

#include "tests/support/PrivateSessionBus.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>

namespace quorp::platform {
namespace {

// KWin's scripting interface as far as the program uses it: every call is recorded.
class FakeScripting : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")
public:
    QStringList calls;
public slots:
    int loadScript(const QString& path, const QString& plugin) {
        calls << QStringLiteral("load ") + plugin;
        loadedPath = path;
        return 7;
    }
    bool unloadScript(const QString& plugin) {
        calls << QStringLiteral("unload ") + plugin;
        return true;
    }

public:
    QString loadedPath;
};

// A loaded script's object, under the name KWin 5 gives it.
class FakeScript : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Script")
public:
    explicit FakeScript(QStringList& calls) : calls_(calls) {}
public slots:
    void run() { calls_ << QStringLiteral("run"); }

private:
    QStringList& calls_;
};

class KWinScriptWindowTitlesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bus_ = new testing::PrivateSessionBus;
        ASSERT_TRUE(bus_->started()) << "dbus-daemon did not start";
    }
    static void TearDownTestSuite() { delete bus_; }

    static QDBusConnection connect(const QString& name) { return bus_->connect(name); }

    static bool within(const std::function<bool()>& condition) { return testing::within(condition, 3000); }

    // A call of the script's from `from` to the program; the error it was answered with ("" for none).
    static QString report(QDBusConnection from, const QDBusConnection& program, const QString& method,
                          const QVariantList& arguments) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(program.baseService(), QStringLiteral("/org/quorp/KWinWindows"),
                                           QStringLiteral("org.quorp.KWinWindows"), method);
        call.setArguments(arguments);
        QDBusPendingCall pending = from.asyncCall(call);
        within([&] { return pending.isFinished(); });
        return pending.isError() ? pending.error().name() : QString();
    }

    static std::vector<std::string> sorted(std::vector<std::string> titles) {
        std::sort(titles.begin(), titles.end());
        return titles;
    }

    testing::TempFolder folder_;
    static inline testing::PrivateSessionBus* bus_ = nullptr;
};

TEST_F(KWinScriptWindowTitlesTest, LoadsItsScriptAndFollowsWhatKWinReports) {
    QDBusConnection kwin = connect(QStringLiteral("kwin"));
    FakeScripting scripting;
    FakeScript script(scripting.calls);
    ASSERT_TRUE(
        kwin.registerObject(QStringLiteral("/Scripting"), &scripting, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(kwin.registerObject(QStringLiteral("/7"), &script, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(kwin.registerService(QStringLiteral("org.kde.KWin")));

    QDBusConnection program = connect(QStringLiteral("program"));
    {
        KWinScriptWindowTitles windows(program, folder_.path());
        ASSERT_TRUE(within([&] { return windows.isAvailable(); }));
        // A stale script of the same name goes first; the new one is loaded and run.
        EXPECT_EQ(scripting.calls,
                  (QStringList{QStringLiteral("unload quorp-window-titles"),
                               QStringLiteral("load quorp-window-titles"), QStringLiteral("run")}));
        const std::string scriptText = folder_.read("quorp-window-titles.js");
        EXPECT_NE(scriptText.find('"' + program.baseService().toStdString() + '"'), std::string::npos);
        EXPECT_EQ(scripting.loadedPath.toStdString(), folder_.file("quorp-window-titles.js").string());
        struct stat info {};
        ASSERT_EQ(::stat(folder_.file("quorp-window-titles.js").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 077, 0u) << "the script is the user's alone";

        const QString longTitle = QString(1500, QChar(0xe9)); // 3000 bytes of UTF-8
        for (const QVariantList& call : std::vector<QVariantList>{
                 {QStringLiteral("1"), QStringLiteral("Editor"), QStringLiteral("kate"), false},
                 {QStringLiteral("2"), QStringLiteral("Character"), QStringLiteral("QUORP"), false},
                 {QStringLiteral("3"), QString(), QStringLiteral("plasmashell"), false},
                 {QStringLiteral("4"), longTitle, QStringLiteral("long"), false},
                 {QStringLiteral("5"), QStringLiteral("Film"), QStringLiteral("mpv"), true}})
            EXPECT_EQ(report(kwin, program, QStringLiteral("Window"), call), QString());
        std::vector<std::string> titles = sorted(windows.titles());
        ASSERT_EQ(titles.size(), 3u) << "no title for the program's own window nor the untitled one";
        EXPECT_EQ(titles[0], "Editor");
        EXPECT_EQ(titles[1], "Film");
        EXPECT_EQ(titles[2], QString(512, QChar(0xe9)).toStdString()) << "cut to 1 KiB, between characters";
        EXPECT_FALSE(windows.isBusy());

        report(kwin, program, QStringLiteral("Activated"), {QStringLiteral("5")});
        EXPECT_TRUE(windows.isBusy()) << "the full-screen window is active";
        report(kwin, program, QStringLiteral("Window"),
               {QStringLiteral("5"), QStringLiteral("Film"), QStringLiteral("mpv"), false});
        EXPECT_FALSE(windows.isBusy()) << "it left full screen";
        report(kwin, program, QStringLiteral("Window"),
               {QStringLiteral("5"), QStringLiteral("Film"), QStringLiteral("mpv"), true});
        report(kwin, program, QStringLiteral("Activated"), {QStringLiteral("1")});
        EXPECT_FALSE(windows.isBusy()) << "another window is active";
        report(kwin, program, QStringLiteral("Activated"), {QStringLiteral("5")});
        const std::uint64_t before = windows.revision();
        report(kwin, program, QStringLiteral("Removed"), {QStringLiteral("5")});
        EXPECT_FALSE(windows.isBusy()) << "the full-screen window closed";
        EXPECT_NE(windows.revision(), before);
        EXPECT_EQ(sorted(windows.titles()).size(), 2u);

        // Nobody but KWin reports windows.
        QDBusConnection other = connect(QStringLiteral("other"));
        EXPECT_EQ(report(other, program, QStringLiteral("Window"),
                         {QStringLiteral("9"), QStringLiteral("Forged"), QStringLiteral("x"), true}),
                  QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        EXPECT_EQ(report(other, program, QStringLiteral("Reset"), {}),
                  QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
        EXPECT_EQ(sorted(windows.titles()).size(), 2u);
        QDBusConnection::disconnectFromBus(QStringLiteral("other"));

        // At most MaxWindows windows.
        for (int i = 0; i < 1100; ++i)
            kwin.send(QDBusMessage::createMethodCall(
                          program.baseService(), QStringLiteral("/org/quorp/KWinWindows"),
                          QStringLiteral("org.quorp.KWinWindows"), QStringLiteral("Window"))
                      << QStringLiteral("many%1").arg(i) << QStringLiteral("Window %1").arg(i)
                      << QStringLiteral("app") << false);
        report(kwin, program, QStringLiteral("Activated"), {QString()}); // after the others
        EXPECT_EQ(windows.titles().size(), KWinScriptWindowTitles::MaxWindows - 2)
            << "the untitled and the program's own windows count too";

        report(kwin, program, QStringLiteral("Reset"), {});
        EXPECT_TRUE(windows.titles().empty()) << "the script started over";
        scripting.calls.clear();
    }
    EXPECT_TRUE(within([&] {
        return scripting.calls == QStringList{QStringLiteral("unload quorp-window-titles")};
    })) << "unloaded as the program ends";
    EXPECT_FALSE(std::filesystem::exists(folder_.file("quorp-window-titles.js")));
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
    QDBusConnection::disconnectFromBus(QStringLiteral("kwin"));
}

TEST_F(KWinScriptWindowTitlesTest, UnavailableWithoutKWinOrItsScriptingAndOnceKWinLeaves) {
    QDBusConnection program = connect(QStringLiteral("program"));
    KWinScriptWindowTitles windows(program, folder_.path());
    EXPECT_FALSE(within([&] { return windows.isAvailable(); })) << "no KWin";

    {
        QDBusConnection bare = connect(QStringLiteral("bare"));
        ASSERT_TRUE(bare.registerService(QStringLiteral("org.kde.KWin")));
        EXPECT_FALSE(within([&] { return windows.isAvailable(); })) << "a KWin without scripting";
        QDBusConnection::disconnectFromBus(QStringLiteral("bare"));
    }

    {
        QDBusConnection kwin = connect(QStringLiteral("kwin"));
        FakeScripting scripting;
        FakeScript script(scripting.calls);
        ASSERT_TRUE(
            kwin.registerObject(QStringLiteral("/Scripting"), &scripting, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(kwin.registerObject(QStringLiteral("/Scripting/Script7"), &script,
                                        QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(kwin.registerService(QStringLiteral("org.kde.KWin")));
        EXPECT_TRUE(within([&] { return windows.isAvailable(); })) << "KWin came, with the newer object path";
        report(kwin, program, QStringLiteral("Window"),
               {QStringLiteral("1"), QStringLiteral("Film"), QStringLiteral("mpv"), true});
        report(kwin, program, QStringLiteral("Activated"), {QStringLiteral("1")});
        EXPECT_TRUE(windows.isBusy());
        QDBusConnection::disconnectFromBus(QStringLiteral("kwin"));
    }
    EXPECT_TRUE(within([&] { return !windows.isAvailable(); })) << "KWin left";
    EXPECT_TRUE(windows.titles().empty());
    EXPECT_FALSE(windows.isBusy());
    QDBusConnection::disconnectFromBus(QStringLiteral("program"));
}

} // namespace
} // namespace quorp::platform

#include "KWinScriptWindowTitlesTest.moc"
