#pragma once
#include <QImage>
#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

// Every picture of the program's art, by name, and how the styles group them.
namespace quorp::art::gen {

struct StyleRow {
    QString key;            // the style's settings key
    QString title;          // how the style is called in the control panel, or a note
    QString full;           // entry 1: the full face
    QStringList mouths;     // mouth pictures 1..6
    QStringList overlays;   // eyes closed, eyes narrowed, look left, look down, look up (may be empty)
    bool portraits = false; // the mouth pictures are complete pictures in their own right
};

QList<StyleRow> styleRows();

// Renders every picture of the catalogue (frames, the sick picture and the previews), drawn at `scale`
// times their size for screens with that many device pixels to a pixel.
QMap<QString, QImage> renderPictures(int scale = 1);

// The name of a picture drawn at `scale` times its size: "<name>@2x" for 2.
QString scaledName(const QString& name, int scale);

// The program icon's pixel sizes and the icon at one of them (with transparency).
QList<int> iconSizes();
QImage renderIcon(int px);

} // namespace quorp::art::gen
