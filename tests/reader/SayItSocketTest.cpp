// "GO!" in the Say it window through the real socket, against a real HTTP server on loopback.
#include "reader/qt/frmQuorpSpeak.h"

#include <QWidget> // used by the shared test support below

#include "../net/NetTestSupport.h"
#include "net/qt/QtNetFetcher.h"
#include "net/qt/frmNetStat.h"
#include "tests/support/DrivenWait.h"
#include "tests/support/GeneratedPages.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <set>
#include <string>
#include <vector>

namespace quorp::reader {
namespace {

using net::test::LoopbackServer;
using net::test::ServerScript;
using quorp::testing::DrivenWait;

QByteArray bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

class SayItSocketTest : public net::test::QtTest {
protected:
    // "GO!" with `typed` in the URL box against the server on `port`; what the text box holds afterwards.
    std::string go(quint16 port, const std::string& typed = "127.0.0.1") {
        net::QtNetFetcher socket(state, wait, wait, {&wait, port});
        wait.duringPump = [&] {
            if (const net::frmNetStat* window = socket.statusWindow())
                shown.insert(window->lblnetstat->text().toStdString() + " " +
                             std::to_string(window->netprogbar->value()));
        };
        auto* window =
            new frmQuorpSpeak({MayInterrupt, [this](const std::string& text) { said.push_back(text); },
                               [](const std::string&) {}, socket});
        window->show();
        window->findChild<QLineEdit*>("txturl")->setText(QString::fromStdString(typed));
        QTest::mouseClick(window->findChild<QPushButton*>("cmdret"), Qt::LeftButton);
        EXPECT_EQ(socket.statusWindow(), nullptr);
        const std::string text = window->findChild<QPlainTextEdit*>("txtspeak")->toPlainText().toStdString();
        window->close();
        return text;
    }

    bool MayInterrupt = true;
    std::vector<std::string> said;
    net::NetState state;
    DrivenWait wait;
    std::set<std::string> shown; // "status bar" pairs seen while the fetch waited
};

TEST_F(SayItSocketTest, APageInManyPiecesIsFilteredAndRead) {
    const std::string page = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html><title>T</title><body>"
                             "<p>Caf\xC3\xA9 &amp; garden</p><script>hidden()</script></body></html>";
    LoopbackServer server(ServerScript::answer(bytes(page), 5, 2));
    EXPECT_EQ(go(server.port()), "Caf\u00E9 and garden");
    EXPECT_TRUE(server.request().startsWith("GET / HTTP/1.0\r\nAccept: text/html\r\nHost: 127.0.0.1\r\n"))
        << server.request().toStdString();
    EXPECT_EQ(said, std::vector<std::string>{"Caf\u00E9 and garden"});
    EXPECT_FALSE(MayInterrupt);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const std::string& s) { return s.rfind("Connecting... ", 0) == 0; }));
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const std::string& s) { return s.rfind("Retrieving Web Page... ", 0) == 0; }));
}

TEST_F(SayItSocketTest, FailuresShowTheMessageAndSayNothing) {
    const std::string page = "HTTP/1.0 200 OK\r\n\r\n<p>text</p>";
    struct Case {
        const char* what;
        ServerScript script;
    } cases[] = {
        {"never closed", ServerScript::answer(bytes(page), 1, 0, true)},
        {"silent", ServerScript::silent()},
        {"larger than 16 MiB", ServerScript::answer(bytes(page + std::string(net::MaxReplyBytes, ' ')), 8)},
    };
    for (const Case& c : cases) {
        LoopbackServer server(c.script);
        EXPECT_EQ(go(server.port()), "There was a problem connecting to the site!") << c.what;
    }
    EXPECT_EQ(go(LoopbackServer::refusingPort()), "There was a problem connecting to the site!") << "refused";
    EXPECT_EQ(go(LoopbackServer::refusingPort(), "https://127.0.0.1/"),
              "There was a problem connecting to the site!");
    EXPECT_TRUE(said.empty());
}

// Pages that are no web pages, and the largest page the socket takes: each ends in text that is read.
TEST_F(SayItSocketTest, BadPagesEndInText) {
    std::string binary = "HTTP/1.0 200 OK\r\n\r\n";
    for (int i = 0; i < 1 << 18; ++i)
        binary += static_cast<char>((static_cast<unsigned>(i) * 7919u) >> 3);
    const std::string nuls = "HTTP/1.0 200 OK\r\n\r\nbefore" + std::string(1000, '\0') + "after";
    const std::string unterminated = "HTTP/1.0 200 OK\r\n\r\nbefore<script>" + std::string(1 << 18, 'x');
    const std::string huge = testing::GeneratedWebPage(16'000'000, 3);
    wait.idleStepMs = 0; // the receive phase counts passes only: a large page has time to arrive
    for (const std::string* page : std::vector<const std::string*>{&binary, &nuls, &unterminated, &huge}) {
        said.clear();
        LoopbackServer server(ServerScript::answer(bytes(*page), 16));
        const std::string text = go(server.port());
        ASSERT_EQ(said.size(), 1u);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(said[0], text); // what the box shows is what was read
    }
}

// Pages whose text is one long run without blanks (15 MiB of "<", a word of 1 MiB): what is shown and read is
// kept short enough to lay out at once, says that the rest was cut, and the window answers afterwards.
TEST_F(SayItSocketTest, LongRunsAreCutAndTheWindowAnswers) {
    wait.idleStepMs = 0;
    struct Case {
        const char* what;
        std::string page;
    } cases[] = {
        {"15 MiB of <", "HTTP/1.0 200 OK\r\n\r\n" + std::string(15u << 20, '<')},
        {"a word of 1 MiB", "HTTP/1.0 200 OK\r\n\r\nSome text and then " + std::string(1u << 20, 'w')},
    };
    for (const Case& c : cases) {
        said.clear();
        LoopbackServer server(ServerScript::answer(bytes(c.page), 16));
        const std::string text = go(server.port());
        ASSERT_EQ(said.size(), 1u) << c.what;
        EXPECT_EQ(said[0], text) << c.what;
        EXPECT_LE(text.size(), MaxShownBytes + MaxShownBytes / MaxRunBytes + 100) << c.what;
        EXPECT_NE(text.find("[The page was cut here: "), std::string::npos) << c.what;

        // A window showing the text lays it out and then handles a timer (laid out as one run, this took
        // minutes).
        auto* window = new QPlainTextEdit;
        window->setPlainText(QString::fromStdString(text));
        window->resize(520, 220);
        window->show();
        bool answered = false;
        QTimer::singleShot(0, window, [&answered] { answered = true; });
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        delete window;
    }
}

// The filters of a large page run while the window's events do: a timer started once the status says
// "Applying Filters..." fires before the filters are done, and a cancel then (what the end of the session
// does) ends the wait at once, leaving the text box as it was and saying nothing.
TEST_F(SayItSocketTest, EventsRunWhileALargePageIsFiltered) {
    wait.idleStepMs = 0;
    const std::string page = "HTTP/1.0 200 OK\r\n\r\n" + std::string(15u << 20, '<');
    for (const bool cancel : {false, true}) {
        said.clear();
        LoopbackServer server(ServerScript::answer(bytes(page), 16));
        net::QtNetFetcher socket(state, wait, wait, {&wait, server.port()});
        auto filtering = [&socket] {
            const net::frmNetStat* status = socket.statusWindow();
            return status != nullptr && status->lblnetstat->text() == "Applying Filters...";
        };
        bool armed = false;
        bool firedWhileFiltering = false;
        wait.duringPump = [&] {
            if (armed || !filtering()) return;
            armed = true;
            QTimer::singleShot(0, &socket, [&] {
                firedWhileFiltering = filtering();
                if (cancel) socket.cancel();
            });
        };
        auto* window =
            new frmQuorpSpeak({MayInterrupt, [this](const std::string& text) { said.push_back(text); },
                               [](const std::string&) {}, socket});
        window->show();
        window->findChild<QLineEdit*>("txturl")->setText(QStringLiteral("127.0.0.1"));
        QTest::mouseClick(window->findChild<QPushButton*>("cmdret"), Qt::LeftButton);
        const std::string text = window->findChild<QPlainTextEdit*>("txtspeak")->toPlainText().toStdString();
        EXPECT_TRUE(firedWhileFiltering) << "cancel " << cancel;
        if (cancel) {
            EXPECT_EQ(text, "Type or paste text here.\n");
            EXPECT_TRUE(said.empty());
            socket.unloadStatusWindow();
        } else {
            EXPECT_NE(text.find("[The page was cut here: "), std::string::npos);
            EXPECT_EQ(said, std::vector<std::string>{text});
            EXPECT_EQ(socket.statusWindow(), nullptr);
        }
        wait.duringPump = {};
        window->close();
    }
}

} // namespace
} // namespace quorp::reader
