#pragma once
#include "animation/Placement.h"
#include "core/QuorpLife.h"
#include "core/qt/TrayMenuEntries.h"
#include "platform/SpeechEngine.h"
#include "settings/SettingsFile.h"

#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

namespace quorp::core {

// Window geometry in twips (1/1440 inch), as the character's placement computes it; 15 twips a pixel.
using animation::TwipsRect;
class CharacterAnimator;

// The message a second copy of the program shows before it ends; returns when it has been closed.
void ShowAlreadyRunning();

// The main window: the character's picture and caption, the tray menu and the scheduler timer. It lives
// for the whole run; between utterances it is hidden.
class frmQuorpMain final : public QWidget,
                           public MainWindowPort,
                           public settings::SettingsEffects,
                           public platform::SpeechEvents {
    Q_OBJECT
public:
    explicit frmQuorpMain(ProgramState& mod);

    QMenu* popupMenu() { return mpopupsys; }
    // What a menu entry does.
    void setMenuHandler(MenuEntry entry, std::function<void()> handler);
    // Chooses an entry as the menu would, from the event loop right after this returns; false (and nothing
    // happens) when the entry is switched off.
    bool chooseEntry(MenuEntry entry);
    void setPictureClickHandler(std::function<void()> handler) { onPictureClick_ = std::move(handler); }
    void setSchedulerTick(std::function<void()> tick) { onTick_ = std::move(tick); }
    // Called with the phone symbols captured so far when a phoneme capture has something new to show.
    void setPhonemeCaptureHandler(std::function<void(const std::string&)> handler) {
        onPhonemesCaptured_ = std::move(handler);
    }
    // The character's frames, lip sync and placement; until one is attached the window shows nothing.
    void setAnimator(CharacterAnimator* animator) { animator_ = animator; }

    // Geometry in twips; a window of zero size is not on screen. A window of some size cancels a hide
    // that is still waiting out its grace period.
    void setGeometryTwips(const TwipsRect& rect);
    // HideCharacter at the end of an utterance: after a short grace period, so that the next queued
    // utterance, placing the window before then, keeps it up without a flicker.
    void hideCharacterAfterGrace();
    static constexpr int HideGraceMs = 300;
    const TwipsRect& geometryTwips() const { return twips_; }
    QLabel* picture() { return picTheQuorp; }
    QLabel* caption() { return lblthought; }
    void setSickPicture(const QImage& picture) { sickPicture_ = picture; }

    // MainWindowPort
    void clearCaption() override;
    void showVoiceError() override;
    void showAndRepaint() override;
    void hideCharacter() override;
    void moveToOrigin() override;
    void loadFrames() override;
    void bringToForeground() override;
    void setSchedulerEnabled(bool enabled) override;
    void closeToolWindows() override;
    void quit() override;

    // SettingsEffects
    void setMayInterrupt(bool mayInterrupt) override;
    void setBackColor(std::uint32_t colour) override;
    void clearOpacity() override;
    void setOpacity(int alpha) override;
    void setSecuritySwitches(const settings::SecuritySwitches& switches) override;

    // SpeechEvents: handed on to the animator.
    void onStartStream() override;
    void onWord(int characterPosition, int length) override;
    void onPhoneme(int phoneId) override;
    void onViseme(int visemeId) override;
    void onEndStream() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildMenu();
    QAction* action(MenuEntry entry) const;

    ProgramState& mod_;
    QLabel* picTheQuorp;
    QLabel* lblthought;
    QTimer* timRandomPhrase;
    QTimer* hideGrace_; // single shot: the pending hide at the end of an utterance
    QMenu* mpopupsys;
    std::array<QAction*, MenuEntryCount> entries_{};
    TwipsRect twips_;
    QImage sickPicture_;
    std::function<void()> onPictureClick_, onTick_;
    std::vector<QPointer<QWidget>> closedWindows_; // closed by the shutdown, deleted after quit
    void keepUntilQuit(QWidget* window);
    std::function<void(const std::string&)> onPhonemesCaptured_;
    CharacterAnimator* animator_ = nullptr;
};

} // namespace quorp::core
