// quorp_artgen: draws every picture of the program's art and writes them as PNG files.
//
//   quorp_artgen --out DIR                 frames/<name>.png, icons/quorp-<size>.png and quorp_art.qrc
//   quorp_artgen --contact-sheet FILE      a sheet of every picture as the program shows it
//   quorp_artgen --sections DIR            the same sheet, one file per style (handy while drawing)
//
// The drawings are vector paths rendered by QPainter's raster engine, so the output depends only on this
// source and the Qt version.
#include "art/generator/Catalogue.h"
#include "art/generator/ContactSheet.h"
#include "platform/posix/AtomicFile.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

namespace {

using namespace quorp::art::gen;

bool writePng(const QString& path, const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return false;
    return quorp::platform::writeFileAtomically(path.toStdString(),
                                                std::string_view(bytes.data(), bytes.size()));
}

bool writeText(const QString& path, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return quorp::platform::writeFileAtomically(path.toStdString(),
                                                std::string_view(bytes.data(), bytes.size()));
}

QMap<int, QImage> renderIcons() {
    QMap<int, QImage> icons;
    for (int px : iconSizes())
        icons.insert(px, renderIcon(px));
    return icons;
}

bool writeCatalogue(const QString& dir, const QMap<QString, QImage>& pictures,
                    const QMap<int, QImage>& icons) {
    if (!QDir().mkpath(dir + "/frames") || !QDir().mkpath(dir + "/icons")) return false;
    QString qrc = "<RCC>\n  <qresource prefix=\"/quorp/art\">\n";
    for (auto it = pictures.begin(); it != pictures.end(); ++it) {
        if (!writePng(dir + "/frames/" + it.key() + ".png", it.value())) return false;
        qrc += QString("    <file alias=\"%1.png\">frames/%1.png</file>\n").arg(it.key());
    }
    qrc += "  </qresource>\n  <qresource prefix=\"/quorp/icons\">\n";
    for (auto it = icons.begin(); it != icons.end(); ++it) {
        const QString name = QString("quorp-%1.png").arg(it.key());
        if (!writePng(dir + "/icons/" + name, it.value())) return false;
        qrc += QString("    <file alias=\"%1\">icons/%1</file>\n").arg(name);
    }
    qrc += "  </qresource>\n</RCC>\n";
    return writeText(dir + "/quorp_art.qrc", qrc);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Draws the Quorp's pictures.");
    parser.addHelpOption();
    const QCommandLineOption out("out", "Write the catalogue (frames, icons, resource list) into <dir>.",
                                 "dir");
    const QCommandLineOption sheet("contact-sheet", "Write the contact sheet to <file>.", "file");
    const QCommandLineOption sections("sections", "Write the contact sheet's sections into <dir>.", "dir");
    parser.addOptions({out, sheet, sections});
    parser.process(app);
    if (!parser.isSet(out) && !parser.isSet(sheet) && !parser.isSet(sections)) parser.showHelp(2);

    const QMap<QString, QImage> pictures = renderPictures();
    const QMap<int, QImage> icons = renderIcons();
    // The catalogue also holds every picture drawn at twice its size ("<name>@2x"), shown pixel for pixel
    // on screens of two device pixels to a pixel.
    QMap<QString, QImage> catalogue = pictures;
    if (parser.isSet(out)) {
        const QMap<QString, QImage> doubled = renderPictures(2);
        for (auto it = doubled.begin(); it != doubled.end(); ++it)
            catalogue.insert(scaledName(it.key(), 2), it.value());
    }
    if (parser.isSet(out) && !writeCatalogue(parser.value(out), catalogue, icons)) {
        std::fprintf(stderr, "quorp_artgen: cannot write the catalogue into %s\n",
                     qPrintable(parser.value(out)));
        return 1;
    }
    if (parser.isSet(sheet) || parser.isSet(sections)) {
        const QList<QImage> parts = contactSheetSections(pictures, icons);
        if (parser.isSet(sheet) && !writePng(parser.value(sheet), stack(parts))) {
            std::fprintf(stderr, "quorp_artgen: cannot write %s\n", qPrintable(parser.value(sheet)));
            return 1;
        }
        if (parser.isSet(sections)) {
            QDir().mkpath(parser.value(sections));
            for (int i = 0; i < parts.size(); ++i)
                if (!writePng(QString("%1/section-%2.png").arg(parser.value(sections)).arg(i), parts[i]))
                    return 1;
        }
    }
    return 0;
}
