/*
 * Lays out catalogue pictures as captioned cells on paper-coloured images so they can be inspected
 * side by side. contactSheetSections walks styleRows and looks each name up in the picture map. It
 * builds one section image per style, one for the extra pictures with the icons, and one for the
 * toys. stack then joins the sections top to bottom into one sheet. section sizes each image from
 * its cells before anything is drawn on it.
 */
#include "art/generator/ContactSheet.h"

#include "art/generator/Canvas.h"

#include <QFont>
#include <QPainter>
#include <algorithm>

namespace quorp::art::gen {

namespace {

constexpr int kGap = 12;
constexpr int kMargin = 16;
constexpr int kCaption = 18;
constexpr int kTitle = 30;
const QColor kPaper(0xee, 0xee, 0xec);
const QColor kInk(0x30, 0x30, 0x38);

struct Cell {
    QImage image;
    QString caption;
};

QFont font(int px, bool bold = false) {
    QFont f("DejaVu Sans");
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Small frames are shown twice as large, pixel for pixel, so their detail can be judged.
QImage shown(const QImage& image) {
    // Only narrow frames are doubled, with nearest-neighbour scaling: a 78 x 55 frame becomes 156
    // x 110, while a 312 x 220 frame is left as is.
    if (image.width() >= 150) return image;
    return image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// One section: a title and rows of captioned cells.
QImage section(const QString& title, const QList<QList<Cell>>& rows) {
    // The first pass only measures. A row's width is the sum of its cell widths plus one gap per
    // cell, and its height is the tallest cell plus a caption band and a gap. The image then adds
    // a margin left, right and below.
    int width = 0, height = kTitle;
    for (const auto& r : rows) {
        int w = 0, h = 0;
        for (const Cell& c : r) {
            w += c.image.width() + kGap;
            h = std::max(h, c.image.height());
        }
        width = std::max(width, w);
        height += h + kCaption + kGap;
    }
    QImage out(width + 2 * kMargin, height + kMargin, QImage::Format_RGB32);
    out.fill(kPaper);
    QPainter p(&out);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(kInk);
    p.setFont(font(17, true));
    p.drawText(QRect(kMargin, 4, width, kTitle - 4), Qt::AlignLeft | Qt::AlignVCenter, title);
    int y = kTitle;
    p.setFont(font(12));
    // This second pass advances x and y exactly as the first pass measured, so the cells land
    // inside the image.
    for (const auto& r : rows) {
        int x = kMargin, h = 0;
        for (const Cell& c : r) {
            p.drawImage(x, y, c.image);
            p.drawText(QRect(x, y + c.image.height(), c.image.width(), kCaption), Qt::AlignCenter, c.caption);
            x += c.image.width() + kGap;
            h = std::max(h, c.image.height());
        }
        y += h + kCaption + kGap;
    }
    return out;
}

} // namespace

QList<QImage> contactSheetSections(const QMap<QString, QImage>& pics, const QMap<int, QImage>& icons) {
    QList<QImage> sections;
    const QStringList overlayCaptions{"eyes closed", "eyes narrowed", "look left", "look down", "look up"};
    for (const StyleRow& r : styleRows()) {
        const QString title = r.key + "  -  \"" + r.title + "\"";
        if (r.portraits) {
            QList<Cell> cells;
            for (int i = 0; i < 6; ++i)
                cells << Cell{fillMask(pics[r.mouths[i]], Qt::white), r.mouths[i]};
            sections << section(title, {cells.mid(0, 3), cells.mid(3)});
            continue;
        }
        // A name missing from the const map yields a null QImage from operator[].
        const QImage& full = pics[r.full];
        QList<Cell> faces{Cell{shown(compose(pics[r.mouths[0]], full, Qt::white)), "full face"}};
        for (int i = 0; i < 6; ++i)
            faces << Cell{shown(compose(pics[r.mouths[i]], full, Qt::white)),
                          "mouth " + QString::number(i + 1)};
        QList<Cell> eyes;
        for (int i = 0; i < 5; ++i)
            eyes << Cell{shown(compose(pics[r.mouths[0]], pics[r.overlays[i]], Qt::white)),
                         overlayCaptions[i]};
        // Wide frames get their faces and eye overlays in separate rows, while narrow ones share
        // one row of 12 cells. At scale 2 the small frames are 156 wide, so every style takes the
        // two-row layout.
        if (full.width() >= 150)
            sections << section(title, {faces, eyes});
        else
            sections << section(title, {faces + eyes});
    }
    QList<Cell> extras{Cell{shown(pics["imgvoiceerr"]), "imgvoiceerr"}, Cell{pics["pnlquorp"], "pnlquorp"},
                       Cell{pics["pnlmrsquorp"], "pnlmrsquorp"}};
    // QMap iterates keys in ascending order, so the icons appear from the smallest size to the
    // largest. Each is drawn on paper so its transparent parts show the paper colour.
    for (auto it = icons.begin(); it != icons.end(); ++it) {
        QImage onPaper(it.value().size(), QImage::Format_RGB32);
        onPaper.fill(kPaper);
        QPainter p(&onPaper);
        p.drawImage(0, 0, it.value());
        p.end();
        extras << Cell{onPaper, QString::number(it.key())};
    }
    sections << section("Other pictures and the program icon", {extras});

    // The toys: the birds' two sheets and the badges on paper (their transparency shows it), the track and
    // the oracle's backdrop.
    auto onPaper = [](const QImage& sprite) {
        QImage out(sprite.size(), QImage::Format_RGB32);
        out.fill(kPaper);
        QPainter p(&out);
        p.drawImage(0, 0, sprite);
        return out;
    };
    sections << section("Bird race and oracle",
                        {{Cell{onPaper(pics["birdsprites"]), "birdsprites: frames 1-9"}},
                         {Cell{onPaper(pics["retbirdsprites"]), "retbirdsprites: frames 1-9"}},
                         {Cell{shown(onPaper(pics["fpsprite"])), "fpsprite"},
                          Cell{shown(onPaper(pics["spsprite"])), "spsprite"},
                          Cell{shown(onPaper(pics["tpsprite"])), "tpsprite"}},
                         {Cell{pics["brtrack"], "brtrack"}, Cell{pics["psychicback"], "psychicback"}}});
    return sections;
}

QImage stack(const QList<QImage>& sections) {
    int width = 0, height = 0;
    for (const QImage& s : sections) {
        width = std::max(width, s.width());
        height += s.height();
    }
    QImage out(width, height, QImage::Format_RGB32);
    out.fill(kPaper);
    QPainter p(&out);
    int y = 0;
    // Each separator is drawn on the last pixel row of the section just placed, over its bottom
    // margin. Sections narrower than the widest one leave paper showing at their right.
    for (const QImage& s : sections) {
        p.drawImage(0, y, s);
        y += s.height();
        p.setPen(QColor(0xc8, 0xc8, 0xc4));
        p.drawLine(0, y - 1, width, y - 1);
    }
    return out;
}

} // namespace quorp::art::gen
