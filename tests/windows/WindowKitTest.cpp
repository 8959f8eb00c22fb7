// The windows' shared helpers: the conversion between the rules' UTF-8 and Qt's text, and controls named for
// screen readers and tests.
#include "platform/qt/Accessible.h"
#include "platform/qt/Utf8.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorp::ui {
namespace {

// One row of the round-trip table: a label that is streamed into the failure message, the UTF-8
// bytes, and the QString they must convert to and from.
struct Utf8Case {
    const char* name;
    std::string utf8;
    QString qt;
};

TEST(Utf8, ConvertsEveryCharacterBothWays) {
    // The inner-NUL row is built with an explicit length of 3, because a plain literal would end
    // at the NUL and the row would test only "a".
    const std::vector<Utf8Case> cases = {
        {"empty", "", QString()},
        {"ascii", "Quorp 1.0", QStringLiteral("Quorp 1.0")},
        {"two bytes", "Caf\xC3\xA9", QStringLiteral(u"Caf\u00E9")},
        {"three bytes", "\xE2\x82\xAC 5", QStringLiteral(u"\u20AC 5")},
        {"four bytes (a surrogate pair in Qt)", "\xF0\x9F\x98\x80", QString::fromUcs4(U"\U0001F600")},
        {"an inner NUL is a character", std::string("a\0b", 3),
         QString(QStringLiteral("a")) + QChar(0) + 'b'},
    };
    // Each row is checked in both directions, so a conversion that drops or adds a character fails
    // one way or the other.
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(toQt(c.utf8), c.qt) << c.name;
        EXPECT_EQ(toUtf8(c.qt), c.utf8) << c.name;
    }
    // Only the view's own characters are read, not what follows them.
    EXPECT_EQ(toQt(std::string_view("abc").substr(0, 2)), QStringLiteral("ab"));
    // A sequence that is not UTF-8 shows as the replacement character.
    EXPECT_EQ(toQt("a\xE9z"), QStringLiteral(u"a\uFFFDz"));
}

class NamedControlsTest : public ::testing::Test {
protected:
    // Qt allows one QApplication per process, so one is made only if none exists. argc and argv
    // are static because QApplication keeps referring to them for as long as it lives. Each test
    // gets a new window_, and deleting it with the fixture also deletes the controls parented to
    // it.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "window_kit_test";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) new QApplication(argc, argv);
        window_ = std::make_unique<QWidget>();
    }
    std::unique_ptr<QWidget> window_;
};

TEST_F(NamedControlsTest, ControlsCarryTheirControlNameAndTheirCaptionAsAccessibleName) {
    const QString caption = QStringLiteral(u"Caf\u00E9?");
    // Each helper takes the parent, the object name and the caption. The loop then checks that all
    // three controls share the parent and read the caption as their accessible name.
    QPushButton* ok = button(window_.get(), "cmdOK", caption);
    QCheckBox* tick = checkBox(window_.get(), "chkquorpon", caption);
    QLabel* label = named(new QLabel(window_.get()), "lblwidle", caption);
    for (QWidget* control : std::vector<QWidget*>{ok, tick, label}) {
        EXPECT_EQ(control->parentWidget(), window_.get()) << control->objectName().toStdString();
        EXPECT_EQ(control->accessibleName(), caption) << control->objectName().toStdString();
    }
    EXPECT_EQ(ok->objectName(), QStringLiteral("cmdOK"));
    EXPECT_EQ(ok->text(), caption);
    EXPECT_EQ(tick->objectName(), QStringLiteral("chkquorpon"));
    EXPECT_EQ(tick->text(), caption);
    EXPECT_EQ(label->objectName(), QStringLiteral("lblwidle"));
}

TEST_F(NamedControlsTest, WithoutACaptionTheAccessibleNameIsLeftAlone) {
    auto* value = new QLabel(window_.get());
    value->setAccessibleName(QStringLiteral("Idle Time:"));
    // An empty caption still sets the object name and returns the same control, but an accessible
    // name set earlier survives.
    EXPECT_EQ(named(value, "lblidleinc", QString()), value);
    EXPECT_EQ(value->objectName(), QStringLiteral("lblidleinc"));
    EXPECT_EQ(value->accessibleName(), QStringLiteral("Idle Time:"));
}

} // namespace
} // namespace quorp::ui
