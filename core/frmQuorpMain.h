#pragma once
#include "core/QuorpLife.h"
#include "platform/SpeechEngine.h"
#include "settings/SettingsFile.h"

#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>

namespace quorp::core {

// Window geometry in twips (1/1440 inch), as the character's placement computes it; 15 twips a pixel.
struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// The main window: the character's picture and caption, the tray menu and the scheduler timer. It lives
// for the whole run; between utterances it is hidden.
class frmQuorpMain final : public QWidget,
                           public MainWindowPort,
                           public settings::SettingsEffects,
                           public platform::SpeechEvents {
    Q_OBJECT
public:
    explicit frmQuorpMain(QuorpMod& mod);

    QMenu* popupMenu() { return mpopupsys; }
    QTimer* schedulerTimer() { return timRandomPhrase; }
    // What a menu entry does (by its name, e.g. "mPopSysExit").
    void setMenuHandler(const QString& entry, std::function<void()> handler);
    void setPictureClickHandler(std::function<void()> handler) { onPictureClick_ = std::move(handler); }
    void setSchedulerTick(std::function<void()> tick) { onTick_ = std::move(tick); }
    void setFrameLoader(std::function<void()> loader) { loadFrames_ = std::move(loader); }
    void setSocketCloser(std::function<void()> closer) { closeSocket_ = std::move(closer); }
    void setSpeechEventSink(platform::SpeechEvents* sink) { speechSink_ = sink; }

    // Geometry in twips; a window of zero size is not on screen.
    void setGeometryTwips(const TwipsRect& rect);
    const TwipsRect& geometryTwips() const { return twips_; }
    void showFrame(const QImage& frame);
    QLabel* picture() { return picTheQuorp; }
    QLabel* caption() { return lblthought; }
    std::uint32_t backColor() const { return backColor_; }
    void setSickPicture(const QImage& picture) { sickPicture_ = picture; }

    // MainWindowPort
    void clearCaption() override;
    void showVoiceError() override;
    void showAndRepaint() override;
    void focusSayItWindow() override;
    void hideCharacter() override;
    void moveToOrigin() override;
    void showAlreadyRunning() override;
    void loadFrames() override;
    void bringToForeground() override;
    void setSchedulerEnabled(bool enabled) override;
    void closeToolWindows() override;
    void closeSocket() override;
    void quit() override;

    // SettingsEffects
    void setMayInterrupt(bool mayInterrupt) override;
    void setBackColor(std::uint32_t colour) override;
    void clearOpacity() override;
    void setOpacity(int alpha) override;
    void setMenuEntryEnabled(const std::string& entry, bool enabled) override;

    // SpeechEvents: handed on to the animation when one is attached.
    void onStartStream() override;
    void onWord(int characterPosition, int length) override;
    void onPhoneme(int phoneId) override;
    void onViseme(int visemeId) override;
    void onEndStream() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildMenu();

    QuorpMod& mod_;
    QLabel* picTheQuorp;
    QLabel* lblthought;
    QTimer* timRandomPhrase;
    QMenu* mpopupsys;
    std::map<QString, QAction*> entries_;
    TwipsRect twips_;
    QImage sickPicture_;
    std::uint32_t backColor_ = 0xFFFFFF;
    std::function<void()> onPictureClick_, onTick_, loadFrames_, closeSocket_;
    platform::SpeechEvents* speechSink_ = nullptr;
};

// The placeholder picture of the character, drawn by the program.
QImage placeholderFace(int width, int height, bool sick);

} // namespace quorp::core
