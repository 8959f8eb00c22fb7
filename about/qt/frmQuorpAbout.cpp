/*
 * Builds the Qt window around an AboutBox it owns by value. The constructor creates the widgets,
 * lays them out and connects each click to an AboutBox handler or to openUrl. Only then does it
 * size the dialog and call Load. Because the dialog deletes itself on close, the AboutBox and its
 * destructor go with it.
 */
#include "about/qt/frmQuorpAbout.h"

#include "art/ArtCatalogue.h"
#include "platform/qt/WindowFit.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorp::about {

namespace {

// A picture drawn at twice its size, shown at `size` so that it stays crisp on dense screens.
QPixmap crispPicture(const QString& name, QSize size) {
    // The double-size picture is preferred and the plain one is the fallback. If both are null,
    // the pixmap is null too.
    QImage image = art::picture(name + QStringLiteral("@2x"));
    if (image.isNull()) image = art::picture(name);
    // The picture is scaled to twice the logical size with its aspect kept. For QSize(156, 110)
    // this gives at most 312 x 220 pixels, and a ratio of 2 shows them at 156 x 110.
    QPixmap pixmap =
        QPixmap::fromImage(image.scaled(size * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(2.0);
    return pixmap;
}

QToolButton* pictureButton(QWidget* parent, const char* name, const QString& what, const QPixmap& pixmap) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(what);
    button->setToolTip(what);
    button->setIcon(QIcon(pixmap));
    // The icon size is taken in logical units, so the button is not laid out at the doubled pixel
    // size.
    button->setIconSize(pixmap.deviceIndependentSize().toSize());
    button->setAutoRaise(true);
    // StrongFocus lets Tab reach the picture buttons, which a tool button does not always get by
    // default.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// The accessible name is the label's own text, so a screen reader announces what is shown.
QLabel* textLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAccessibleName(text);
    label->setWordWrap(true);
    return label;
}

} // namespace

// These flags give a fixed-size dialog with only a title and a close button.
frmQuorpAbout::frmQuorpAbout(Parts parts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      box_(std::move(parts.box)), openUrl_(std::move(parts.openUrl)) {
    setObjectName(QStringLiteral("frmQuorpAbout"));
    setWindowTitle(QString::fromLatin1(AboutTitle));
    setAccessibleName(QString::fromLatin1(AboutTitle));
    // The dialog is deleted when closed, which destroys box_ and runs its destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is modeless, so the rest of the program keeps running while it is open.
    setModal(false);

    lblabouttitle = textLabel(this, "lblabouttitle", QString::fromLatin1(AboutTitle));
    QFont titleFont = lblabouttitle->font();
    // The title font is scaled by 1.8, so a 9 pt base font becomes 16.2 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    lblabouttitle->setFont(titleFont);
    lblabouttitle->setAlignment(Qt::AlignCenter);

    imgquorpabout = pictureButton(this, "imgquorpabout", QStringLiteral("The Quorp: click for a phrase"),
                                  crispPicture(QStringLiteral("pnlquorp"), QSize(156, 110)));
    imgauthor = pictureButton(this, "imgauthor", QStringLiteral("Zando Pilkwater"),
                              crispPicture(QStringLiteral("imgzando1"), QSize(80, 60)));

    lblversion = textLabel(this, "lblversion", QString::fromLatin1(VersionText));
    QFont bold = lblversion->font();
    bold.setBold(true);
    lblversion->setFont(bold);

    auto* links = new QVBoxLayout;
    links->setSpacing(2);
    for (const Link& link : Links) {
        const QString caption = QString::fromLatin1(link.caption);
        // Drawn as a link, reached with Tab and followed with Return or Space like a button.
        auto* label = new QPushButton(caption, this);
        label->setObjectName(QString::fromLatin1(link.name));
        label->setAccessibleName(caption);
        label->setToolTip(QString::fromLatin1(link.url));
        label->setFlat(true);
        label->setCursor(Qt::PointingHandCursor);
        label->setStyleSheet(QStringLiteral("QPushButton { color: palette(link); text-decoration: underline; "
                                            "border: none; padding: 0px; text-align: left; }"
                                            "QPushButton:focus { outline: 1px dotted palette(text); }"));
        // The address is captured by value as a std::string because openUrl_ takes one.
        const std::string url = link.url;
        connect(label, &QPushButton::clicked, this, [this, url] {
            // An empty openUrl_ turns a click into a no-op.
            if (openUrl_) openUrl_(url);
        });
        links->addWidget(label, 0, Qt::AlignLeft);
    }

    lblabout = textLabel(this, "lblabout", QString::fromLatin1(HistoryText));
    lblhelp = textLabel(this, "lblhelp", QString::fromLatin1(HelpText));

    txteula = new QPlainTextEdit(this);
    txteula->setObjectName(QStringLiteral("txteula"));
    txteula->setAccessibleName(QStringLiteral("Licence agreement"));
    // CRLF becomes \n before display. ReadEulaClick reads toPlainText, so it speaks this converted
    // text.
    txteula->setPlainText(
        QString::fromUtf8(LicenceText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    txteula->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves focus instead of inserting a tab character.
    txteula->setTabChangesFocus(true);
    txteula->setFixedHeight(120);

    cmdreadeula = new QPushButton(QStringLiteral("Read EULA"), this);
    cmdreadeula->setObjectName(QStringLiteral("cmdreadeula"));
    cmdreadeula->setAccessibleName(cmdreadeula->text());
    cmdOk = new QPushButton(QString::fromLatin1(MoofText), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setAccessibleName(cmdOk->text());
    // As the default button, "Moof!" is what Return triggers.
    cmdOk->setDefault(true);

    // Title on top; the character beside the credits, links and history; help, licence and buttons below.
    auto* credits = new QVBoxLayout;
    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(imgauthor, 0, Qt::AlignTop);
    versionRow->addWidget(lblversion, 1);
    credits->addLayout(versionRow);
    credits->addLayout(links);
    credits->addStretch(1);
    auto* upper = new QHBoxLayout;
    upper->addWidget(imgquorpabout, 0, Qt::AlignTop);
    upper->addLayout(credits, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdreadeula);
    buttons->addWidget(cmdOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblabouttitle);
    layout->addLayout(upper);
    layout->addWidget(lblabout);
    layout->addWidget(lblhelp);
    layout->addWidget(txteula);
    layout->addLayout(buttons);

    // OkClick runs before accept, so "Moof!" is spoken and the flag restored before the dialog
    // closes.
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        box_.OkClick();
        accept();
    });
    connect(cmdreadeula, &QPushButton::clicked, this,
            [this] { box_.ReadEulaClick(txteula->toPlainText().toStdString()); });
    connect(imgquorpabout, &QToolButton::clicked, this, [this] { box_.PictureClick(); });
    connect(imgauthor, &QToolButton::clicked, this, [this] { box_.AuthorClick(); });

    // Fixed size: as wide as the texts read well, as tall as the layout needs for that width.
    lblabout->setMinimumWidth(520);
    ui::fitAndPlace(this);
    txteula->setReadOnly(true);
    cmdOk->setFocus();
    // Load runs last, after every widget exists and the size is set, so the speech starts only
    // once the window is complete.
    box_.Load();
}

} // namespace quorp::about
