/*
 * Builds the control panel's Qt window: a header, a tab bar over a stack of five frames, and Apply
 * and Cancel buttons. It then wires each control's signal to a ControlPanel handler and fills the
 * controls from the settings. The window only shows values and relays events; ControlPanel changes
 * the settings and decides what is said. Filling runs between BeginOpening and EndOpening, so the
 * signals fired by setting the controls' values reach the handlers while PanelLoading is set.
 * Closing the window by any route calls Closing before the dialog closes and deletes itself.
 */
#include "panel/qt/frmQuorpPanel.h"

#include "animation/FrameSet.h"
#include "animation/qt/QtAnimation.h"
#include "art/ArtCatalogue.h"
#include "platform/qt/Accessible.h"
#include "platform/qt/Utf8.h"
#include "platform/qt/WindowFit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorp::panel {

namespace {

QLabel* label(QWidget* parent, const char* caption) {
    return new QLabel(ui::toQt(caption), parent);
}

// A slider with its range; it reports a new value when it is let go or moved by keys, not while dragged.
QSlider* slider(QWidget* parent, const char* name, const QString& caption, int minimum, int maximum,
                int initial) {
    auto* s = ui::named(new QSlider(Qt::Horizontal, parent), name, caption);
    s->setRange(minimum, maximum);
    s->setValue(initial);
    // With tracking off, valueChanged fires only on release or on a key move, so each handler runs
    // once per choice and not for every step of a drag.
    s->setTracking(false);
    // A page step of 1 makes Page Up and Page Down move a single position, like the arrow keys.
    // The opacity slider sets its own page step afterwards.
    s->setPageStep(1);
    s->setTickPosition(QSlider::TicksBelow);
    return s;
}

QComboBox* comboBox(QWidget* parent, const char* name, const QString& caption) {
    auto* c = ui::named(new QComboBox(parent), name, caption);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}

template <std::size_t N> void fill(QComboBox* list, const std::array<const char*, N>& items) {
    list->clear();
    for (const char* item : items)
        list->addItem(ui::toQt(item));
    // No entry is left selected. fillControls then picks the entry that matches the setting, and a
    // setting with no match leaves the list blank.
    list->setCurrentIndex(-1);
}

QFrame* frame(QWidget* parent, const char* name, const char* caption) {
    auto* f = ui::named(new QFrame(parent), name, ui::toQt(caption));
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

// The screen behind the position options: a monitor with the desktop's blue on it.
QPixmap screenPicture(QSize size) {
    QPixmap pixmap(size);
    // The pixmap starts transparent, so only the drawn monitor shows.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bezel leaves 20 pixels at the bottom for the stand: a neck 10 high starts at the bezel's
    // bottom, and a foot 7 high overlaps it and ends 2 pixels above the pixmap's edge.
    const QRectF bezel(2, 2, size.width() - 4, size.height() - 20);
    painter.setBrush(QColor(0x3c, 0x3c, 0x44));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(bezel, 8, 8);
    QLinearGradient sky(0, 0, 0, bezel.height());
    sky.setColorAt(0, QColor(0x3a, 0x7b, 0xd5));
    sky.setColorAt(1, QColor(0x8e, 0xc5, 0xfc));
    painter.setBrush(sky);
    // The screen area is inset 10 pixels inside the bezel.
    painter.drawRect(bezel.adjusted(10, 10, -10, -10));
    painter.setBrush(QColor(0x3c, 0x3c, 0x44));
    painter.drawRect(QRectF(size.width() / 2.0 - 12, bezel.bottom(), 24, 10));
    painter.drawRoundedRect(QRectF(size.width() / 2.0 - 40, bezel.bottom() + 9, 80, 7), 3, 3);
    return pixmap;
}

// The weather picture: a sun behind a cloud.
QPixmap weatherPicture(QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Every shape is a proportion of the requested size, so the picture scales with it.
    const double w = size.width(), h = size.height();
    painter.setPen(QPen(QColor(0xf5, 0xa6, 0x23), w * 0.04, Qt::SolidLine, Qt::RoundCap));
    const QPointF sun(w * 0.62, h * 0.36);
    // Eight rays 45 degrees apart, each drawn only from 72% to 100% of its length of 0.3·w. At
    // 0.216·w from the centre, the rays leave a gap around the sun disc of radius 0.18·w.
    for (int ray = 0; ray < 8; ++ray) {
        QLineF line(sun, sun + QPointF(w * 0.3, 0));
        line.setAngle(ray * 45.0);
        painter.drawLine(line.pointAt(0.72), line.p2());
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xcc, 0x33));
    painter.drawEllipse(sun, w * 0.18, w * 0.18);
    const auto ellipse = [](QPointF centre, double rx, double ry) {
        QPainterPath path;
        path.addEllipse(centre, rx, ry);
        return path;
    };
    // The cloud is a single path, the union of a rectangle and three ellipses, so its outline is
    // stroked once around the whole shape and it covers the sun drawn before it.
    QPainterPath base;
    base.addRect(QRectF(w * 0.3, h * 0.66, w * 0.36, h * 0.15));
    const QPainterPath cloud = base.united(ellipse(QPointF(w * 0.3, h * 0.66), w * 0.17, h * 0.15))
                                   .united(ellipse(QPointF(w * 0.48, h * 0.56), w * 0.2, h * 0.2))
                                   .united(ellipse(QPointF(w * 0.66, h * 0.68), w * 0.16, h * 0.13));
    painter.setBrush(QColor(0xf4, 0xf6, 0xf9));
    painter.setPen(QPen(QColor(0x8a, 0x96, 0xa8), w * 0.02));
    painter.drawPath(cloud);
    return pixmap;
}

} // namespace

frmQuorpPanel::frmQuorpPanel(Parts parts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      panel_(std::move(parts.panel)), chooseColour_(std::move(parts.chooseColour)),
      version_(std::move(parts.version)) {
    setObjectName(QStringLiteral("frmQuorpPanel"));
    setWindowTitle(ui::toQt(PanelTitle));
    setAccessibleName(ui::toQt(PanelTitle));
    // The dialog deletes itself once it has closed, so its pointer is not valid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    ui::installListAccessibility();
    // The dialog is non-modal, so the rest of the program keeps running while the panel is open.
    setModal(false);

    // The header comes first because the layout below places lbltitle, lblby and lblpast.
    buildHeader();
    QuorpTab = ui::named(new QTabBar(this), "QuorpTab", QStringLiteral("Tabs"));
    for (const Tab& tab : Tabs)
        QuorpTab->addTab(ui::toQt(tab.caption));
    // Frames are added to the stack in the same order as Tabs, so a tab's index is also its
    // frame's index.
    frames_ = new QStackedWidget(this);
    buildSettingsFrame();
    buildVoiceFrame();
    buildStyleFrame();
    buildPositionFrame();
    buildWeatherFrame();
    cmdOK = ui::button(this, "cmdOK", "Apply");
    cmdCancel = ui::button(this, "cmdCancel", "Cancel");
    cmdOK->setDefault(true);

    auto* header = new QHBoxLayout;
    const QPixmap icon = art::programIcon().pixmap(32, 32);
    // Two copies of the icon with the title between them: the title is added just before the
    // second picture, and its stretch of 1 gives it the spare width.
    for (int side = 0; side < 2; ++side) {
        auto* picture = new QLabel(this);
        picture->setObjectName(side == 0 ? QStringLiteral("imgiconleft") : QStringLiteral("imgiconright"));
        picture->setPixmap(icon);
        picture->setAccessibleName(QStringLiteral("The Quorp"));
        if (side == 1) header->addWidget(lbltitle, 1);
        header->addWidget(picture);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(lblby);
    layout->addWidget(lblpast);
    layout->addWidget(QuorpTab);
    layout->addWidget(frames_, 1);
    layout->addLayout(buttons);

    // Handlers are connected before fillControls, so the values set while filling reach them;
    // PanelLoading is what lets the panel tell those calls apart from the user's changes.
    connectHandlers();
    setMinimumWidth(480);
    ui::fitAndPlace(this);
    QuorpTab->setFocus(); // the arrow keys go from tab to tab
    // The controls are filled last, once every one of them exists and is connected.
    fillControls();
}

void frmQuorpPanel::buildHeader() {
    lbltitle = ui::named(new QLabel(ui::toQt(HeaderTitle), this), "lbltitle", ui::toQt(HeaderTitle));
    QFont serif(QStringLiteral("Serif"));
    serif.setStyleHint(QFont::Serif);
    // The title font is 2.2 times the dialog's own point size.
    serif.setPointSizeF(font().pointSizeF() * 2.2);
    serif.setBold(true);
    lbltitle->setFont(serif);
    lbltitle->setAlignment(Qt::AlignCenter);
    // The pointer cursor and tool tip go with the click that eventFilter passes to TitleClicked.
    lbltitle->setCursor(Qt::PointingHandCursor);
    lbltitle->setToolTip(QStringLiteral("Click for the time"));
    const QString by = QStringLiteral("Version ") + ui::toQt(version_);
    lblby = ui::named(new QLabel(by, this), "lblby", by);
    lblpast = ui::named(new QLabel(ui::toQt(CreditsText), this), "lblpast", ui::toQt(CreditsText));
    lblby->setAlignment(Qt::AlignCenter);
    lblpast->setAlignment(Qt::AlignCenter);
}

void frmQuorpPanel::buildSettingsFrame() {
    fraSettings = frame(this, "fraSettings", "Quorp Settings");
    chkquorpon = ui::checkBox(fraSettings, "chkquorpon", "Quorp On?");
    chkontop = ui::checkBox(fraSettings, "chkontop", "Always on top?");
    chkcaptions = ui::checkBox(fraSettings, "chkcaptions", "Captions On?");
    chkinterrupt = ui::checkBox(fraSettings, "chkinterrupt", "Interrupt?");
    chktimeannounce = ui::checkBox(fraSettings, "chktimeannounce", "Announce Time Every Hour?");
    chkspkwin = ui::checkBox(fraSettings, "chkspkwin", "Speak Windows?");
    chkInIdle = ui::checkBox(fraSettings, "chkInIdle", "Only speak when the system is in idle?");
    chkstartup = ui::checkBox(fraSettings, "chkstartup", StartupCaption);
    chkQuietWhenBusy = ui::checkBox(fraSettings, "chkQuietWhenBusy", "Keep quiet when I'm busy");
    // Each slider starts at its minimum, or at the middle for rate and pitch. fillControls moves
    // it to the stored value, and a text that does not convert leaves it at this start.
    sldvolume = slider(fraSettings, "sldvolume", QStringLiteral("Quorp Volume:"), VolumeMin, VolumeMax, 1);
    // The value labels start empty. Only the volume handler sets lblvolinc, while lblidleinc is
    // also set by fillControls.
    lblvolinc = ui::named(new QLabel(fraSettings), "lblvolinc", {});
    sldidle = slider(fraSettings, "sldidle", QStringLiteral("Idle Time:"), IdleMin, IdleMax, 1);
    lblidleinc = ui::named(new QLabel(fraSettings), "lblidleinc", {});
    sldrate = slider(fraSettings, "sldrate", QStringLiteral("Speech Rate:"), RateMin, RateMax, RateInitial);
    lblrateinc = ui::named(new QLabel(fraSettings), "lblrateinc", {});
    sldpitch = slider(fraSettings, "sldpitch", QStringLiteral("Pitch:"), PitchMin, PitchMax, PitchMiddle);

    // The switches in rows of two (the long ones take a row each), the sliders below them.
    auto* layout = new QGridLayout(fraSettings);
    QCheckBox* boxes[] = {chkquorpon, chkontop,  chkcaptions, chkinterrupt,    chktimeannounce,
                          chkspkwin,  chkInIdle, chkstartup,  chkQuietWhenBusy};
    constexpr int Columns = 2;
    // This is a rounded-up division: nine boxes in two columns take five rows, 0..4, so the
    // sliders begin on row 5.
    const int boxRows = (static_cast<int>(std::size(boxes)) + Columns - 1) / Columns;
    for (int i = 0; i < static_cast<int>(std::size(boxes)); ++i)
        layout->addWidget(boxes[i], i / Columns, i % Columns);
    int row = 0;
    struct SliderRow {
        const char* caption;
        QSlider* slider;
        QLabel* value;
    };
    const SliderRow rows[] = {{"Quorp Volume:", sldvolume, lblvolinc},
                              {"Idle Time:", sldidle, lblidleinc},
                              {"Speech Rate:", sldrate, lblrateinc},
                              {"Pitch:", sldpitch, nullptr}};
    auto* sliders = new QGridLayout;
    for (const SliderRow& r : rows) {
        QLabel* caption = label(fraSettings, r.caption);
        caption->setBuddy(r.slider);
        sliders->addWidget(caption, row, 0);
        sliders->addWidget(r.slider, row, 1);
        // Pitch has no value label, so its row leaves column 2 empty.
        if (r.value) {
            r.value->setMinimumWidth(90);
            sliders->addWidget(r.value, row, 2);
        }
        ++row;
    }
    sliders->setColumnStretch(1, 1);
    layout->addLayout(sliders, boxRows, 0, 1, Columns);
    // The stretch row below the sliders takes any extra height, which keeps the controls at the
    // top.
    layout->setRowStretch(boxRows + 1, 1);
    frames_->addWidget(fraSettings);
}

void frmQuorpPanel::buildVoiceFrame() {
    fraVoice = frame(this, "fraVoice", "Quorp Voice");
    cmbvoice = comboBox(fraVoice, "cmbvoice", QStringLiteral("Voice:"));
    cmbvoice->setMaxVisibleItems(20);
    cmdvoicetest = ui::button(fraVoice, "cmdvoicetest", "Test Voice");
    QLabel* caption = label(fraVoice, "Voice:");
    caption->setBuddy(cmbvoice);
    auto* layout = new QGridLayout(fraVoice);
    layout->addWidget(caption, 0, 0);
    layout->addWidget(cmbvoice, 0, 1);
    layout->addWidget(cmdvoicetest, 1, 1, Qt::AlignLeft);
    layout->setColumnStretch(1, 1);
    // The stretch in the empty row 2 keeps the list and the button at the top.
    layout->setRowStretch(2, 1);
    frames_->addWidget(fraVoice);
}

void frmQuorpPanel::buildStyleFrame() {
    frastyle = frame(this, "frastyle", "Animation");
    chkanimation = ui::checkBox(frastyle, "chkanimation", "Animation On?");
    chkeyeflag = ui::checkBox(frastyle, "chkeyeflag", "Eyes Follow Mouse?");
    lstanimations = ui::named(new QListWidget(frastyle), "lstanimations", QStringLiteral("Animations:"));
    imgpreview = ui::named(new QLabel(frastyle), "imgpreview", QStringLiteral("Preview:"));
    imgpreview->setFrameShape(QFrame::Panel);
    imgpreview->setFrameShadow(QFrame::Sunken);
    // The fixed size adds the sunken frame on both sides, so the contents area is 156 by 110
    // pixels, the size showPreview scales its picture to.
    const int border = 2 * imgpreview->frameWidth();
    imgpreview->setFixedSize(156 + border, 110 + border);
    cmdbgcolor = ui::button(frastyle, "cmdbgcolor", "Background Color");
    // The button stays disabled until a style whose entry takes a background colour is selected.
    cmdbgcolor->setEnabled(false);
    sldopacity = slider(frastyle, "sldopacity", QStringLiteral("Opacity:"), OpacityMin, OpacityMax, 1);
    // The opacity slider's 51 positions move five at a time with Page Up and Page Down, matching
    // its tick marks.
    sldopacity->setPageStep(5);
    sldopacity->setTickInterval(5);
    cmdTestAnim = ui::button(frastyle, "cmdTestAnim", "TEST");

    QLabel* listCaption = label(frastyle, "Animations:");
    listCaption->setBuddy(lstanimations);
    QLabel* previewCaption = label(frastyle, "Preview:");
    QLabel* opacityCaption = label(frastyle, "Opacity:");
    opacityCaption->setBuddy(sldopacity);
    auto* layout = new QGridLayout(frastyle);
    layout->addWidget(chkanimation, 0, 0);
    layout->addWidget(chkeyeflag, 0, 1);
    layout->addWidget(listCaption, 1, 0);
    layout->addWidget(previewCaption, 1, 1);
    layout->addWidget(lstanimations, 2, 0);
    layout->addWidget(imgpreview, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(cmdbgcolor, 3, 0);
    layout->addWidget(cmdTestAnim, 3, 1, Qt::AlignLeft);
    auto* opacity = new QHBoxLayout;
    opacity->addWidget(opacityCaption);
    opacity->addWidget(sldopacity, 1);
    layout->addLayout(opacity, 4, 0, 1, 2);
    frames_->addWidget(frastyle);
}

void frmQuorpPanel::buildPositionFrame() {
    fraquorppos = frame(this, "fraquorppos", "Screen Position");
    auto* screen = new QWidget(fraquorppos);
    const QSize size(220, 160);
    // The container is exactly the picture's size, so the corner buttons' fixed offsets land
    // inside the drawn screen.
    screen->setFixedSize(size);
    imgquorppos = ui::named(new QLabel(screen), "imgquorppos", QStringLiteral("The screen"));
    imgquorppos->setPixmap(screenPicture(size));
    imgquorppos->setGeometry(0, 0, size.width(), size.height());
    struct Corner {
        // This is a reference to the member pointer, so the loop below stores each new button in
        // the member itself.
        QRadioButton*& button;
        const char* name;
        const char* caption;
        int x, y;
    };
    const Corner corners[] = {
        {optupperleft, "optupperleft", "Upper left", 14, 14},
        {optupperright, "optupperright", "Upper right", size.width() - 30, 14},
        {optlowerleft, "optlowerleft", "Lower left", 14, size.height() - 48},
        {optlowerright, "optlowerright", "Lower right", size.width() - 30, size.height() - 48},
    };
    for (const Corner& c : corners) {
        // On the picture, inside it: the corners of the screen it shows.
        c.button = ui::named(new QRadioButton(imgquorppos), c.name, ui::toQt(c.caption));
        c.button->setToolTip(ui::toQt(c.caption));
        c.button->move(c.x, c.y);
    }
    optrandom = ui::named(new QRadioButton(QStringLiteral("Random Positions"), fraquorppos), "optrandom",
                          QStringLiteral("Random Positions"));
    // Four corners and "Random Positions" are one group: the position is one of them (or none yet).
    auto* group = new QButtonGroup(fraquorppos);
    for (QRadioButton* option : {optupperleft, optupperright, optlowerleft, optlowerright, optrandom})
        group->addButton(option);
    auto* layout = new QVBoxLayout(fraquorppos);
    layout->addWidget(screen, 0, Qt::AlignHCenter);
    layout->addWidget(optrandom, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    frames_->addWidget(fraquorppos);
}

void frmQuorpPanel::buildWeatherFrame() {
    fraweather = frame(this, "fraweather", "Weather");
    auto* note = ui::named(new QLabel(ui::toQt(WeatherNote), fraweather), "lblnote", ui::toQt(WeatherNote));
    note->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    note->setWordWrap(true);
    txtzipcode = ui::named(new QLineEdit(fraweather), "txtzipcode", QStringLiteral("Zip Code:"));
    txtzipcode->setMaxLength(static_cast<int>(ZipCodeMaxChars));
    cmbwstyle = comboBox(fraweather, "cmbwstyle", QStringLiteral("Style:"));
    cmbtemp = comboBox(fraweather, "cmbtemp", QStringLiteral("Temperature:"));
    cmbwind = comboBox(fraweather, "cmbwind", QStringLiteral("Wind:"));
    cmbpressure = comboBox(fraweather, "cmbpressure", QStringLiteral("Pressure:"));
    chkhumid = ui::checkBox(fraweather, "chkhumid", "Get Humidity?");
    chkdew = ui::checkBox(fraweather, "chkdew", "Get Dew Point?");
    chkvisi = ui::checkBox(fraweather, "chkvisi", "Get Visibility?");
    sldwidle = slider(fraweather, "sldwidle", QStringLiteral("Announce Weather:"), WIdleMin, WIdleMax, 1);
    lblwidle = ui::named(new QLabel(fraweather), "lblwidle", {});
    lblwidle->setMinimumWidth(110);
    cmdweathertest = ui::button(fraweather, "cmdweathertest", "Test Settings");
    imgweather = ui::named(new QToolButton(fraweather), "imgweather",
                           QStringLiteral("Open the weather site in the browser"));
    // The tool tip repeats the button's accessible name.
    imgweather->setToolTip(imgweather->accessibleName());
    // The icon is drawn at 96 pixels and shown at 64, so it is scaled down rather than up.
    imgweather->setIcon(QIcon(weatherPicture(QSize(96, 96))));
    imgweather->setIconSize(QSize(64, 64));
    imgweather->setAutoRaise(true);
    imgweather->setCursor(Qt::PointingHandCursor);

    auto* layout = new QGridLayout(fraweather);
    layout->addWidget(note, 0, 0, 1, 3);
    struct Row {
        const char* caption;
        QWidget* control;
    };
    const Row rows[] = {{"Zip Code:", txtzipcode},
                        {"Style:", cmbwstyle},
                        {"Temperature:", cmbtemp},
                        {"Wind:", cmbwind},
                        {"Pressure:", cmbpressure}};
    // Rows start at 1, under the note. After the loop, row is 6, which holds the interval row, and
    // the test button goes on row 7.
    int row = 1;
    for (const Row& r : rows) {
        QLabel* caption = label(fraweather, r.caption);
        caption->setBuddy(r.control);
        layout->addWidget(caption, row, 0);
        layout->addWidget(r.control, row, 1);
        ++row;
    }
    auto* checks = new QVBoxLayout;
    checks->addWidget(chkhumid);
    checks->addWidget(chkdew);
    checks->addWidget(chkvisi);
    checks->addWidget(imgweather, 0, Qt::AlignHCenter);
    // The check boxes and the picture span the five setting rows in column 2.
    layout->addLayout(checks, 1, 2, 5, 1);
    QLabel* intervalCaption = label(fraweather, "Announce Weather:");
    intervalCaption->setBuddy(sldwidle);
    auto* interval = new QHBoxLayout;
    interval->addWidget(intervalCaption);
    interval->addWidget(sldwidle, 1);
    interval->addWidget(lblwidle);
    layout->addLayout(interval, row++, 0, 1, 3);
    layout->addWidget(cmdweathertest, row, 0, 1, 3, Qt::AlignHCenter);
    frames_->addWidget(fraweather);
}

void frmQuorpPanel::connectHandlers() {
    // p refers to the member panel_. Every connection below has this dialog as its context, so the
    // lambdas that capture p by reference are disconnected when the dialog and its panel_ are
    // destroyed.
    ControlPanel& p = panel_;
    // The frame is switched before the handler runs, so the tab's frame is already showing when
    // TabClicked is called.
    connect(QuorpTab, &QTabBar::currentChanged, this, [this](int index) {
        frames_->setCurrentIndex(index);
        panel_.TabClicked(index);
    });
    // The title label has no click signal, so eventFilter watches it for mouse releases.
    lbltitle->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // Apply must run before close(), because close() reaches Closing through closeEvent.
        panel_.Apply();
        close();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        // Cancel must run before close(): close() reaches Closing through closeEvent, and Closing
        // acts on the flag that Cancel sets.
        panel_.Cancel();
        close();
    });

    connect(chkquorpon, &QCheckBox::toggled, this, [&p](bool on) { p.QuorpOnChanged(on); });
    struct Switch {
        QCheckBox* box;
        std::string settings::Settings::*key;
    };
    // Each box in this table only sets its key. The "Quorp On?", interrupt and start-up boxes have
    // handlers of their own.
    const Switch switches[] = {
        {chkontop, &settings::Settings::QuorpOnTop},
        {chkcaptions, &settings::Settings::CaptionOn},
        {chktimeannounce, &settings::Settings::TimeAnnounce},
        {chkspkwin, &settings::Settings::SpeakWindows},
        {chkInIdle, &settings::Settings::IdleOn},
        {chkQuietWhenBusy, &settings::Settings::QuietWhenBusy},
        {chkanimation, &settings::Settings::AnimationOn},
        {chkeyeflag, &settings::Settings::FollowMouse},
        {chkhumid, &settings::Settings::Humidity},
        {chkdew, &settings::Settings::DewPoint},
        {chkvisi, &settings::Settings::Visibility},
    };
    for (const Switch& s : switches)
        connect(s.box, &QCheckBox::toggled, this, [&p, key = s.key](bool on) { p.SwitchChanged(key, on); });
    connect(chkinterrupt, &QCheckBox::toggled, this, [&p](bool on) { p.InterruptChanged(on); });
    connect(chkstartup, &QCheckBox::toggled, this, [&p](bool on) { p.StartupChanged(on); });

    connect(sldvolume, &QSlider::valueChanged, this, [this](int value) {
        // The label changes only when the handler returns text; when it returns nothing, the label
        // keeps what it showed.
        if (const auto text = panel_.VolumeChanged(value)) lblvolinc->setText(ui::toQt(*text));
    });
    connect(sldidle, &QSlider::valueChanged, this, [this](int value) {
        if (const auto text = panel_.IdleChanged(value)) lblidleinc->setText(ui::toQt(*text));
    });
    connect(sldrate, &QSlider::valueChanged, this, [&p](int value) { p.RateChanged(value); });
    connect(sldpitch, &QSlider::valueChanged, this, [&p](int value) { p.PitchChanged(value); });

    // activated fires only when the user picks an item, not on setCurrentIndex, so filling the
    // list never counts as choosing a voice.
    connect(cmbvoice, &QComboBox::activated, this, [this](int index) {
        // The item's text is passed as the voice name. The returned state is applied through
        // setPitch, which does not store a pitch.
        if (const auto pitch = panel_.VoiceClicked(ui::toUtf8(cmbvoice->itemText(index)))) setPitch(*pitch);
    });
    connect(cmdvoicetest, &QPushButton::clicked, this, [&p] { p.TestVoice(); });

    // A style is picked when an entry is selected (by a click or the arrow keys), not when the list merely
    // gets the focus.
    connect(lstanimations, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> picked = lstanimations->selectedItems();
        const bool loading = panel_.PanelLoading;
        const StyleEntry* entry =
            panel_.StyleClicked(picked.isEmpty() ? -1 : lstanimations->row(picked.front()));
        if (loading || !entry) return;
        cmdbgcolor->setEnabled(entry->takesBackColor);
        showPreview(*entry);
    });
    connect(cmdbgcolor, &QPushButton::clicked, this, [this] {
        if (panel_.PanelLoading) return;
        const std::uint32_t current = panel_.settings().BackColorValue;
        std::uint32_t chosen = 0;
        // A chooseColour_ given in Parts replaces the Qt dialog. It takes the current colour and
        // returns its answer in the same packing.
        if (chooseColour_) {
            chosen = chooseColour_(current);
        } else {
            // The stored colour keeps red in the low byte, then green, then blue, and is unpacked
            // byte by byte; for example, 0x0000FF is pure red.
            const QColor start(static_cast<int>(current & 0xFF), static_cast<int>((current >> 8) & 0xFF),
                               static_cast<int>((current >> 16) & 0xFF));
            const QColor colour = QColorDialog::getColor(start, this, QStringLiteral("Background Color"),
                                                         QColorDialog::DontUseNativeDialog);
            // A cancelled dialog gives an invalid colour and leaves chosen at 0, which
            // BackColorChosen takes as no change.
            if (colour.isValid())
                chosen = static_cast<std::uint32_t>(colour.red()) +
                         256u * static_cast<std::uint32_t>(colour.green()) +
                         65536u * static_cast<std::uint32_t>(colour.blue());
        }
        panel_.BackColorChosen(chosen);
    });
    connect(sldopacity, &QSlider::valueChanged, this, [&p](int value) { p.OpacityChanged(value); });
    connect(cmdTestAnim, &QPushButton::clicked, this, [&p] { p.TestAnimation(); });

    struct Option {
        QRadioButton* button;
        const char* value;
    };
    const Option options[] = {{optupperleft, "UPPERLEFT"},
                              {optupperright, "UPPERRIGHT"},
                              {optlowerleft, "LOWERLEFT"},
                              {optlowerright, "LOWERRIGHT"},
                              {optrandom, "RANDOM"}};
    // toggled fires both for the button turned off and for the one turned on. Only the one turned
    // on reports, so each pick calls PositionChosen once.
    for (const Option& o : options)
        connect(o.button, &QRadioButton::toggled, this, [&p, value = o.value](bool on) {
            if (on) p.PositionChosen(value);
        });

    // textChanged also fires for the setText in fillControls. The returned text is not put back
    // into the edit, which keeps what was typed.
    connect(txtzipcode, &QLineEdit::textChanged, this,
            [&p](const QString& text) { p.ZipCodeChanged(ui::toUtf8(text)); });
    struct List {
        QComboBox* list;
        std::string settings::Settings::*key;
    };
    const List lists[] = {{cmbwstyle, &settings::Settings::WQuorpStyle},
                          {cmbtemp, &settings::Settings::Temperature},
                          {cmbwind, &settings::Settings::Wind},
                          {cmbpressure, &settings::Settings::Pressure}};
    for (const List& l : lists)
        connect(l.list, &QComboBox::activated, this, [&p, list = l.list, key = l.key](int index) {
            // The item's display text is passed on, and WeatherItemChosen stores it in upper case.
            p.WeatherItemChosen(key, ui::toUtf8(list->itemText(index)));
        });
    connect(sldwidle, &QSlider::valueChanged, this, [this](int value) {
        if (const auto text = panel_.WeatherIntervalChanged(value)) lblwidle->setText(ui::toQt(*text));
    });
    connect(cmdweathertest, &QPushButton::clicked, this, [&p] { p.WeatherTest(); });
    connect(imgweather, &QToolButton::clicked, this, [&p] { p.WeatherPictureClicked(); });
}

bool frmQuorpPanel::eventFilter(QObject* watched, QEvent* event) {
    // The event is never consumed: after TitleClicked it goes on to the base class.
    if (watched == lbltitle && event->type() == QEvent::MouseButtonRelease) panel_.TitleClicked();
    return QDialog::eventFilter(watched, event);
}

void frmQuorpPanel::setPitch(const PitchState& pitch) {
    // Set without its handler: picking a voice leaves the stored pitch alone.
    const QSignalBlocker quiet(sldpitch);
    sldpitch->setEnabled(pitch.enabled);
    sldpitch->setValue(pitch.position);
}

void frmQuorpPanel::showPreview(const StyleEntry& entry) {
    QImage image;
    if (entry.previewOverMouth) {
        // A full face with a mouth window: shown over the style's closed mouth, on white.
        // Frames smaller than the box are taken as drawn at twice their size, so that they fill it without
        // being blown up.
        animation::qt::QImagePictureSource art(&art::picture);
        animation::FrameSet frames;
        frames.setBackColor(16777215);
        animation::LoadFrames(frames, entry.style, art);
        // When the normal frames are narrower than the box, a second set is loaded through a
        // source that scales pictures by 2. That set is kept only if its frame 1 exists.
        if (frames.frameWidth() < imgpreview->contentsRect().width()) {
            animation::ScaledPictureSource fine(art, 2);
            animation::FrameSet fineFrames;
            fineFrames.setBackColor(16777215);
            animation::LoadFrames(fineFrames, entry.style, fine);
            if (fineFrames.frame(1) != nullptr) frames = std::move(fineFrames);
        }
        int mouthOne = 0;
        // Searches entries 2..22 for the first whose mouth picture is 1. If none has it, mouthOne
        // stays 0 and the catalogue picture is shown instead.
        for (int index = 2; index <= 22 && mouthOne == 0; ++index)
            if (animation::MouthPictureOfEntry(index) == 1) mouthOne = index;
        animation::Image composed;
        if (mouthOne != 0 && frames.ComposeFrame(mouthOne, animation::KeyFull, composed))
            image = animation::qt::wrapImage(composed).copy();
    }
    // This fallback covers styles without a full face and any face that could not be composed: the
    // catalogue's preview picture.
    if (image.isNull()) image = art::picture(ui::toQt(entry.preview));
    // The picture is scaled to fill the 156 by 110 contents exactly, ignoring its aspect ratio.
    imgpreview->setPixmap(QPixmap::fromImage(
        image.scaled(imgpreview->contentsRect().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void frmQuorpPanel::fillControls() {
    const settings::Settings& s = panel_.settings();
    // BeginOpening sets PanelLoading and yields the voices and the pitch, so it must come before
    // any control is set. s is only a reference, so every read below sees the settings as
    // BeginOpening left them.
    const ControlPanel::Opening opening = panel_.BeginOpening();
    for (const std::string& voice : opening.voices)
        cmbvoice->addItem(ui::toQt(voice));
    // No voice is shown as chosen.
    cmbvoice->setCurrentIndex(-1);
    setPitch(opening.pitch);

    // Settings::isOn decides which stored texts count as ticked.
    const auto tick = [](QCheckBox* box, const std::string& value) {
        box->setChecked(settings::Settings::isOn(value));
    };
    tick(chkquorpon, s.QuorpOn);
    tick(chkspkwin, s.SpeakWindows);
    tick(chkanimation, s.AnimationOn);
    tick(chkeyeflag, s.FollowMouse);
    // The style list is refilled each time and left without a selection. Both clear() and
    // setCurrentRow(-1) may fire itemSelectionChanged, which then reaches StyleClicked while
    // PanelLoading is set.
    lstanimations->clear();
    for (const StyleEntry& entry : StyleEntries)
        lstanimations->addItem(ui::toQt(entry.caption));
    lstanimations->setCurrentRow(-1);
    tick(chkinterrupt, s.Interrupt);
    tick(chktimeannounce, s.TimeAnnounce);
    tick(chkontop, s.QuorpOnTop);
    tick(chkcaptions, s.CaptionOn);
    // The start-up box comes from StartupOnOpening, not from a stored key.
    chkstartup->setChecked(panel_.StartupOnOpening());
    sldopacity->setValue(OpacityPositionOf(s.Transparency));
    tick(chkInIdle, s.IdleOn);
    tick(chkQuietWhenBusy, s.QuietWhenBusy);
    // A Volume or IdleTime text that does not convert leaves its slider at 1. Only a known idle
    // time sets the label here, using the stored text itself.
    if (const auto volume = VolumePositionOf(s.Volume)) sldvolume->setValue(*volume);
    if (const auto idle = IdlePositionOf(s.IdleTime)) {
        sldidle->setValue(*idle);
        lblidleinc->setText(ui::toQt(s.IdleTime));
    }
    // Adding 10 is the inverse of RateTextOf's position - 10; for example, a rate of -4 puts the
    // slider at 6.
    sldrate->setValue(s.RateValue + 10);
    struct Option {
        QRadioButton* button;
        const char* value;
    };
    for (const Option& o : {Option{optupperleft, "UPPERLEFT"}, Option{optupperright, "UPPERRIGHT"},
                            Option{optlowerleft, "LOWERLEFT"}, Option{optlowerright, "LOWERRIGHT"},
                            Option{optrandom, "RANDOM"}})
        if (s.QuorpPos == o.value) o.button->setChecked(true);

    // The lists are filled before their indices are set, and fill leaves each of them blank.
    fill(cmbwstyle, WeatherStyleItems);
    fill(cmbtemp, TemperatureItems);
    fill(cmbwind, WindItems);
    fill(cmbpressure, PressureItems);
    txtzipcode->setText(ui::toQt(s.ZipCode));
    // The weather style list always gets an entry, "Terse" for any unknown value, while the other
    // three lists stay blank when nothing matches.
    cmbwstyle->setCurrentIndex(WeatherStyleIndexOf(s.WQuorpStyle));
    if (const auto index = ItemIndexOf(TemperatureItems, s.Temperature)) cmbtemp->setCurrentIndex(*index);
    if (const auto index = ItemIndexOf(WindItems, s.Wind)) cmbwind->setCurrentIndex(*index);
    if (const auto index = ItemIndexOf(PressureItems, s.Pressure)) cmbpressure->setCurrentIndex(*index);
    tick(chkhumid, s.Humidity);
    tick(chkdew, s.DewPoint);
    tick(chkvisi, s.Visibility);
    if (const auto position = WeatherIntervalPositionOf(s.WIdle)) sldwidle->setValue(*position);
    // The label is set from the stored text even when the slider has no position for it.
    lblwidle->setText(ui::toQt(WeatherIntervalLabel(s.WIdle)));
    // Loading ends only after every control is set, so from here on each signal counts as a change
    // made by the user.
    panel_.EndOpening();
}

void frmQuorpPanel::closeEvent(QCloseEvent* event) {
    // Reached alike for Apply, Cancel and the title bar's close box, so Closing runs before the
    // dialog accepts the close and deletes itself.
    panel_.Closing();
    QDialog::closeEvent(event);
}

} // namespace quorp::panel
