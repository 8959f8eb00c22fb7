/*
 * Declares the Qt dialog that wraps a ControlPanel. The dialog owns the panel logic, the
 * colour-chooser function and the version text. Every control is reached through a plain widget
 * pointer, and these are grouped by the frame that shows them. A private build method exists for
 * the header and for each of the five frames, alongside handler wiring and control filling.
 */
#pragma once
#include "panel/ControlPanel.h"

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

// Forward declarations are enough because the class only holds pointers to these widgets, so
// includers of this header need not pull in the Qt widget headers.
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace quorp::panel {

// The control panel: a header, five tabs of settings, "Apply" and "Cancel". A fixed-size dialog, centred
// on the screen, modeless and deleted when closed. Creating it opens it: it speaks and fills its controls
// from the settings.
class frmQuorpPanel final : public QDialog {
    Q_OBJECT
public:
    // Everything the dialog takes from outside, passed by value to the constructor; `panel` feeds
    // the ControlPanel logic.
    struct Parts {
        ControlPanel::Parts panel;
        std::string version;
        // The colour dialog; returns the colour number chosen, 0 for none. Unset: QColorDialog.
        std::function<std::uint32_t(std::uint32_t current)> chooseColour;
    };
    explicit frmQuorpPanel(Parts parts, QWidget* parent = nullptr);

    // Read-only view of the settings logic behind the widgets.
    const ControlPanel& logic() const { return panel_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildSettingsFrame();
    void buildVoiceFrame();
    void buildStyleFrame();
    void buildPositionFrame();
    void buildWeatherFrame();
    void connectHandlers();
    void fillControls(); // the opening sequence
    void showPreview(const StyleEntry& entry);
    void setPitch(const PitchState& pitch);

    // The logic whose state the controls display and edit.
    ControlPanel panel_;
    // Taken from Parts::chooseColour; called with the current colour number, it yields the chosen
    // number, 0 for none.
    std::function<std::uint32_t(std::uint32_t)> chooseColour_;
    std::string version_;

    // Header labels; the pointers after the buttons belong to the settings, voice, style, position
    // and weather frames, in that order.
    QLabel* lbltitle;
    QLabel* lblby;
    QLabel* lblpast;
    QTabBar* QuorpTab;
    QStackedWidget* frames_;
    QFrame* fraSettings;
    QFrame* fraVoice;
    QFrame* frastyle;
    QFrame* fraquorppos;
    QFrame* fraweather;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    QCheckBox* chkquorpon;
    QCheckBox* chkontop;
    QCheckBox* chkcaptions;
    QCheckBox* chkinterrupt;
    QCheckBox* chktimeannounce;
    QCheckBox* chkspkwin;
    QCheckBox* chkInIdle;
    QCheckBox* chkQuietWhenBusy;
    QCheckBox* chkstartup;
    QSlider* sldvolume;
    QLabel* lblvolinc;
    QSlider* sldidle;
    QLabel* lblidleinc;
    QSlider* sldrate;
    QLabel* lblrateinc;
    QSlider* sldpitch;

    QComboBox* cmbvoice;
    QPushButton* cmdvoicetest;

    QCheckBox* chkanimation;
    QCheckBox* chkeyeflag;
    QListWidget* lstanimations;
    QLabel* imgpreview;
    QPushButton* cmdbgcolor;
    QSlider* sldopacity;
    QPushButton* cmdTestAnim;

    QLabel* imgquorppos;
    QRadioButton* optupperleft;
    QRadioButton* optupperright;
    QRadioButton* optlowerleft;
    QRadioButton* optlowerright;
    QRadioButton* optrandom;

    QLineEdit* txtzipcode;
    QComboBox* cmbwstyle;
    QComboBox* cmbtemp;
    QComboBox* cmbwind;
    QComboBox* cmbpressure;
    QCheckBox* chkhumid;
    QCheckBox* chkdew;
    QCheckBox* chkvisi;
    QSlider* sldwidle;
    QLabel* lblwidle;
    QPushButton* cmdweathertest;
    QToolButton* imgweather;
};

} // namespace quorp::panel
