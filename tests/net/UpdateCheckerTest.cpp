// "Check for Updates" against a real HTTP server on loopback, with recording message boxes; and the real
// message boxes and browser opener.
#include "net/UpdateChecker.h"
#include "net/UpdateCheck.h"
#include "net/qt/QtMessageBoxes.h"
#include "net/qt/QtNetFetcher.h"
#include "net/qt/frmNetStat.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/SystemClock.h"
#include "tests/support/DrivenWait.h"
#include "text/IncomingText.h"

#include "NetTestSupport.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace quorp::net {
namespace {

using quorp::testing::DrivenWait;
using test::LoopbackServer;
using test::RecordingBoxes;
using test::RecordingBrowser;
using test::ServerScript;

// The fixed titles and texts the pure report tests expect; the recorded boxes must carry them
// unchanged.
const std::string UpToDateTitle = "QuorpNet: Your version is up to date!";
const std::string UpToDateText = "You have the lastest version of The Quorp XP!";
const std::string AvailableTitle = "QuorpNet: Update available!";
const std::string NotConnectedTitle = "QuorpNet: Not connected!";
const std::string NotConnectedText = "There was a problem connecting to the server!";

// Same layout as the expected offer in the pure tests: the version, an empty line, the notes, then
// the question.
std::string offer(const std::string& version, const std::string& notes) {
    return "The Quorp XP version " + version + " is now available!  \r\n\r\n" + notes +
           "\r\nWould you like to go to The Quorp website and download the update?";
}

// Bytes 0x21 to 0xFF hold no blanks or control characters, so no trimming applies. Bytes from 0x80
// on are not valid UTF-8 here, which sends the notes through Windows-1252.
QByteArray highBytes() {
    QByteArray bytes;
    for (int b = 0x21; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}

// The boxes and browser record what they are given instead of showing it; `state` is the NetState
// each test's fetcher is built on.
class UpdateCheckerTest : public test::QtTest {
protected:
    // Runs one check against `port` on loopback and checks what every check leaves behind.
    void check(QtNetFetcher& net) {
        UpdateChecker checker(net, boxes, browser, "127.0.0.1");
        // Runs at the moment a box is shown. By then the status window must be unloaded, the reply
        // emptied and the socket closed.
        boxes.onBox = [&] {
            EXPECT_EQ(net.statusWindow(), nullptr) << "the status window is gone before the message";
            EXPECT_EQ(state.NetReply, "");
            EXPECT_EQ(net.socket()->state(), QAbstractSocket::UnconnectedState);
        };
        checker.CheckForUpdates();
        // After the box has been answered, the fetcher is free again.
        EXPECT_FALSE(net.busy());
    }
    NetState state;
    RecordingBoxes boxes;
    RecordingBrowser browser;
};

// A body for the server to send in `pieces` writes, the Yes or No answer to give, and the one box
// expected.
struct ServerCase {
    const char* name;
    QByteArray body;
    int pieces;
    bool answerYes;
    std::string kind;
    std::string title;
    std::string text;
};

class UpdateCheckAgainstServer : public UpdateCheckerTest,
                                 public ::testing::WithParamInterface<ServerCase> {};

TEST_P(UpdateCheckAgainstServer, ShowsTheRightBox) {
    const ServerCase& c = GetParam();
    // More than one piece means writes 2 ms apart.
    LoopbackServer server(ServerScript::answer(test::httpReply(c.body), c.pieces, c.pieces > 1 ? 2 : 0));
    platform::QtEventPump pump;
    platform::SystemClock clock;
    QtNetFetcher net(state, pump, clock, NetOptions{nullptr, server.port()});
    boxes.answerYes = c.answerYes;

    check(net);

    // The check asks for /quorp/quorp.upd over HTTP/1.1.
    EXPECT_EQ(server.request().toStdString(),
              BuildRequest("127.0.0.1", "/quorp/quorp.upd", HttpVersion::Http11));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].kind, c.kind);
    EXPECT_EQ(boxes.boxes[0].title, c.title);
    EXPECT_EQ(boxes.boxes[0].text, c.text);
    // The product page opens only when an update was offered and answered Yes. A No, or an
    // information box, opens nothing.
    const bool opens = c.kind == "yesno" && c.answerYes;
    EXPECT_EQ(browser.opened, opens ? std::vector<std::string>{ProductPageUrl} : std::vector<std::string>{});
}

// These cases repeat parts of the pure cases over the socket: exact text comparison, a blank
// before CR LF kept, and blanks before ENDMNOTES dropped even across 30 writes. They also cover
// Windows-1252 notes and files that cannot be read, which give the not-connected box.
INSTANTIATE_TEST_SUITE_P(
    Files, UpdateCheckAgainstServer,
    ::testing::Values(
        ServerCase{"up_to_date", "CURRENTVERSION=5.1\r\nMNOTES:\r\nNothing new.\r\nENDMNOTES\r\n", 1, false,
                   "information", UpToDateTitle, UpToDateText},
        ServerCase{"newer_5_10_yes", "CURRENTVERSION=5.10\r\nMNOTES:\r\nFaster.\r\nENDMNOTES\r\n", 1, true,
                   "yesno", AvailableTitle, offer("5.10", "Faster.\r\n")},
        ServerCase{"older_5_0_no", "CURRENTVERSION=5.0\r\nMNOTES:\r\nOlder.\r\nENDMNOTES\r\n", 1, false,
                   "yesno", AvailableTitle, offer("5.0", "Older.\r\n")},
        ServerCase{"blank_before_crlf", "CURRENTVERSION=5.1 \r\nMNOTES:\r\nSame.\r\nENDMNOTES\r\n", 1, false,
                   "yesno", AvailableTitle, offer("5.1 ", "Same.\r\n")},
        ServerCase{"notes_over_lines_in_many_pieces",
                   "CURRENTVERSION=6.0\r\nMNOTES:\r\n  New voice.\r\nNew art.\r\n\r\nFixes.  ENDMNOTES\r\n",
                   30, true, "yesno", AvailableTitle, offer("6.0", "New voice.\r\nNew art.\r\n\r\nFixes.")},
        ServerCase{"windows_1252_notes", "CURRENTVERSION=6.0\r\nMNOTES:\r\n" + highBytes() + "ENDMNOTES", 1,
                   false, "yesno", AvailableTitle,
                   offer("6.0", text::Windows1252ToUtf8(highBytes().toStdString()))},
        ServerCase{"endmnotes_without_mnotes", "CURRENTVERSION=5.1\r\nNotes.\r\nENDMNOTES\r\n", 1, false,
                   "information", NotConnectedTitle, NotConnectedText},
        ServerCase{"no_currentversion", "VERSION=5.1\r\nMNOTES:\r\nx\r\nENDMNOTES\r\n", 1, false,
                   "information", NotConnectedTitle, NotConnectedText},
        ServerCase{"empty_reply_body", "", 1, false, "information", NotConnectedTitle, NotConnectedText}),
    [](const auto& param) { return std::string(param.param.name); });

// Servers that refuse, never answer, never close, or send too much. The waits run on the driven clock.
TEST_F(UpdateCheckerTest, FailuresAndTheirWaits) {
    const QByteArray file = "CURRENTVERSION=5.1\r\nMNOTES:\r\nx\r\nENDMNOTES\r\n";
    // The point the 15-second wait is measured from; None means the check ends before the wait
    // could run out.
    enum class From { Start, Connection, FirstData, None };
    struct Case {
        const char* name;
        bool listening;
        ServerScript script;
        std::string title;
        From from; // the wait ends 15 seconds after this
    };
    // The refused case counts from the start, the silent server from its connection, and the
    // unclosed reply from its first data. The oversized replies are dropped as they come.
    const std::vector<Case> cases = {
        {"refused", false, ServerScript::silent(), NotConnectedTitle, From::Start},
        {"accepts_and_never_answers", true, ServerScript::silent(), NotConnectedTitle, From::Connection},
        // What arrived before the passes ran out is read as if complete.
        {"sends_and_never_closes", true, ServerScript::answer(test::httpReply(file), 1, 0, true),
         UpToDateTitle, From::FirstData},
        {"more_than_the_cap", true,
         ServerScript::answer(test::httpReply(file + QByteArray(qsizetype(MaxReplyBytes), ' ')), 1, 0, true),
         NotConnectedTitle, From::None},
        // Well-formed, but far larger than a version file: dropped as it arrives, never shown.
        {"a_15_MB_version", true,
         ServerScript::answer(test::httpReply("CURRENTVERSION=" + QByteArray(15'000'000, '9') +
                                              "\r\nMNOTES:\r\nx\r\nENDMNOTES\r\n")),
         NotConnectedTitle, From::None},
        {"8_MB_of_notes", true,
         ServerScript::answer(test::httpReply("CURRENTVERSION=6.0\r\nMNOTES:\r\n" +
                                              QByteArray(8'000'000, 'n') + "ENDMNOTES\r\n")),
         NotConnectedTitle, From::None},
    };
    for (const Case& c : cases) {
        boxes.boxes.clear();
        LoopbackServer server(c.script);
        DrivenWait driven;
        driven.idleStepMs = 100;
        const quint16 port = c.listening ? server.port() : LoopbackServer::refusingPort();
        QtNetFetcher net(state, driven, driven, NetOptions{&driven, port});
        std::uint32_t connectedAt = 0;
        std::uint32_t dataAt = 0;
        // Both times are taken on the driven clock from the fetcher's own socket signals; 0 means
        // the event never came.
        QObject::connect(net.socket(), &QTcpSocket::connected, [&] { connectedAt = driven.tickCountMs(); });
        QObject::connect(net.socket(), &QTcpSocket::readyRead, [&] {
            if (dataAt == 0) dataAt = driven.tickCountMs();
        });
        const std::uint32_t start = driven.tickCountMs();

        check(net);

        ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes.boxes[0].kind, "information") << c.name;
        EXPECT_EQ(boxes.boxes[0].title, c.title) << c.name;
        EXPECT_TRUE(browser.opened.empty());
        const std::uint32_t end = driven.tickCountMs();
        switch (c.from) {
        case From::Start:
            EXPECT_EQ(end - start, 15'000u) << c.name;
            break;
        case From::Connection:
            ASSERT_NE(connectedAt, 0u) << c.name;
            EXPECT_EQ(end - connectedAt, 15'000u) << c.name;
            break;
        case From::FirstData:
            ASSERT_NE(dataAt, 0u) << c.name;
            // A margin is allowed around the 15 000 ms here, unlike the exact connect-phase cases.
            EXPECT_NEAR(double(end - dataAt), 15'000.0, 600.0) << c.name;
            break;
        case From::None:
            // The cap cases end as soon as too much has come, before the 15 000 ms wait would run
            // out.
            EXPECT_LT(end - start, 15'000u) << c.name;
            break;
        }
    }
}

// Four writes 20 ms apart, so several pumps see each status.
TEST_F(UpdateCheckerTest, StatusWindowSaysWhatTheCheckIsDoing) {
    LoopbackServer server(
        ServerScript::answer(test::httpReply("CURRENTVERSION=5.1\r\nMNOTES:\r\nx\r\nENDMNOTES\r\n"), 4, 20));
    DrivenWait driven;
    driven.idleStepMs = 1;
    QtNetFetcher net(state, driven, driven, NetOptions{&driven, server.port()});
    std::vector<std::string> statuses;
    driven.duringPump = [&] {
        ASSERT_NE(net.statusWindow(), nullptr);
        EXPECT_TRUE(net.statusWindow()->isVisible());
        // The title stays "QuorpNet Connecting..." through the whole check while the label
        // changes.
        EXPECT_EQ(net.statusWindow()->windowTitle(), "QuorpNet Connecting...");
        const std::string status = net.statusWindow()->lblnetstat->text().toStdString();
        if (statuses.empty() || statuses.back() != status) statuses.push_back(status);
    };

    check(net);

    // The receive status the checker sets is "Checking for updates...".
    EXPECT_EQ(statuses, (std::vector<std::string>{"Connecting...", "Checking for updates..."}));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, UpToDateTitle);
}

// A check started while another one waits (the menu chosen twice) is refused with the not-connected
// report; it leaves the waiting check's window, socket and reply alone.
TEST_F(UpdateCheckerTest, ACheckStartedWhileOneWaitsIsRefused) {
    // Eight writes 10 ms apart keep the first check waiting after its first data, which is when
    // the inner check starts.
    LoopbackServer server(ServerScript::answer(
        test::httpReply("CURRENTVERSION=5.2\r\nMNOTES:\r\nNew.\r\nENDMNOTES\r\n"), 8, 10));
    DrivenWait driven;
    driven.idleStepMs = 1;
    QtNetFetcher net(state, driven, driven, NetOptions{&driven, server.port()});
    UpdateChecker checker(net, boxes, browser, "127.0.0.1");
    bool startedInner = false;
    // Starts the second check once, on the first pump after data arrived. Right after it returns,
    // the outer check's window and socket must still be there.
    driven.duringPump = [&] {
        if (startedInner || !state.NetDataArrived) return;
        startedInner = true;
        checker.CheckForUpdates();
        EXPECT_NE(net.statusWindow(), nullptr);
        EXPECT_NE(net.socket()->state(), QAbstractSocket::UnconnectedState);
    };

    checker.CheckForUpdates();

    // The refused inner check shows its box first, inside the outer wait, and the outer check's
    // offer follows; the server saw one connection only.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].title, NotConnectedTitle);
    EXPECT_EQ(boxes.boxes[1].title, AvailableTitle);
    EXPECT_EQ(boxes.boxes[1].text, offer("5.2", "New.\r\n"));
    EXPECT_EQ(server.connections(), 1);
}

// The real message boxes: closed by clicking their buttons as soon as they are up.
class BoxCloser : public QObject {
public:
    // Polls every 10 ms for the active modal widget. A QMessageBox runs its own event loop, so the
    // timer fires while the box is up. It copies what the box shows, then clicks the chosen
    // button, which closes the box and lets the call return.
    BoxCloser(QMessageBox::StandardButton click) : click_(click) {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            title = box->windowTitle().toStdString();
            text = box->text().toStdString();
            icon = box->icon();
            buttons = box->standardButtons();
            format = box->textFormat();
            box->button(click_)->click();
        });
        timer_.start();
    }
    std::string title;
    std::string text;
    // Starts as Critical and AutoText, values the checks below do not expect, so a box that was
    // never seen fails them.
    QMessageBox::Icon icon = QMessageBox::Critical;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;

private:
    QMessageBox::StandardButton click_;
    QTimer timer_;
};

// Drives the real QtMessageBoxes with a BoxCloser: information is answered Ok, and askYesNo is
// answered Yes and then No.
TEST_F(UpdateCheckerTest, RealBoxesShowPlainTextWithTheirIconsAndButtons) {
    QtMessageBoxes real;
    {
        BoxCloser closer(QMessageBox::Ok);
        real.information(NotConnectedTitle, "<b>not bold</b>\r\nsecond line");
        EXPECT_EQ(closer.title, NotConnectedTitle);
        // Markup is shown as plain text, and CR LF becomes a single line feed.
        EXPECT_EQ(closer.text, "<b>not bold</b>\nsecond line");
        EXPECT_EQ(closer.icon, QMessageBox::Information);
        EXPECT_EQ(closer.buttons, QMessageBox::Ok);
        EXPECT_EQ(closer.format, Qt::PlainText);
    }
    for (QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
        BoxCloser closer(answer);
        const bool yes = real.askYesNo(AvailableTitle, offer("6.0", "caf\xc3\xa9 \xe2\x82\xac"
                                                                    "5\r\n"));
        EXPECT_EQ(yes, answer == QMessageBox::Yes);
        EXPECT_EQ(closer.title, AvailableTitle);
        // The UTF-8 bytes come out as é and €, and each CR LF of the offer becomes one line feed.
        EXPECT_EQ(
            QString::fromStdString(closer.text),
            QStringLiteral("The Quorp XP version 6.0 is now available!  \n\ncaf\u00e9 \u20ac5\n\nWould you "
                           "like to go to The Quorp website and download the update?"));
        // The question box has no icon and just the Yes and No buttons.
        EXPECT_EQ(closer.icon, QMessageBox::NoIcon);
        EXPECT_EQ(closer.buttons, QMessageBox::Yes | QMessageBox::No);
    }
}

// QDesktopServices hands addresses of a scheme with a registered handler to that handler instead of the
// desktop's browser; that is how this test sees what would be opened.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // The addresses passed to open, in order.
    std::vector<QUrl> urls;
public slots:
    // A slot, since setUrlHandler calls the handler by the method name given; Q_OBJECT and the moc
    // include at the end of the file provide that.
    void open(const QUrl& url) { urls.push_back(url); }
};

TEST_F(UpdateCheckerTest, AddressesOpenThroughTheDesktopServices) {
    UrlCatcher catcher;
    // Both schemes go to the catcher, so nothing reaches the real browser; they are unset again
    // before the checks.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    QDesktopServices::setUrlHandler("http", &catcher, "open");
    DesktopUrlOpener opener;
    opener.openUrl(ProductPageUrl);
    opener.openUrl("http://caf\xc3\xa9.example/cr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
                   "e"); // typed into "Browse"
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
    ASSERT_EQ(catcher.urls.size(), 2u);
    EXPECT_EQ(catcher.urls[0], QUrl(ProductPageUrl));
    // The UTF-8 address is read as Unicode: é, è and û come out as characters, and the blank stays
    // in the decoded path.
    EXPECT_EQ(catcher.urls[1], QUrl(QStringLiteral("http://caf\u00e9.example/cr\u00e8me br\u00fbl\u00e9e")));
    EXPECT_EQ(catcher.urls[1].path(), QStringLiteral("/cr\u00e8me br\u00fbl\u00e9e"));
}

} // namespace
} // namespace quorp::net

#include "UpdateCheckerTest.moc"
