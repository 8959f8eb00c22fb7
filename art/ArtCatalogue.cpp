/*
 * Looks pictures and icons up in the Qt resource tree built into the binary, and registers that
 * resource once, on the first call to any accessor. picture and sprite share one name check and
 * differ only in the pixel format they return; pictureNames lists the stored PNG files, and
 * programIcon gathers the fixed icon sizes into one QIcon.
 */
#include "art/ArtCatalogue.h"

#include <QDir>
#include <QRegularExpression>

// The resource's initialiser lives in a static library, so nothing would pull it into the program unless
// it is called by name.
static void registerArtResources() {
    Q_INIT_RESOURCE(quorp_art);
}

namespace quorp::art {

namespace {

const QString kPictures = QStringLiteral(":/quorp/art/");
const QString kIcons = QStringLiteral(":/quorp/icons/");
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

void ensureRegistered() {
    // A function-local static is initialised exactly once, even when several threads make the
    // first call together, so the resource is registered a single time.
    static const bool registered = (registerArtResources(), true);
    (void)registered;
}

} // namespace

QImage picture(const QString& name) {
    ensureRegistered();
    static const QRegularExpression plainName(QStringLiteral("^[a-z0-9]+(@2x)?$"));
    // Only lower-case letters and digits, optionally followed by "@2x", pass; a path separator, an
    // extension or upper case gives a null image before the resource tree is touched.
    if (!plainName.match(name).hasMatch()) return {};
    const QImage image(kPictures + name + QStringLiteral(".png"));
    if (image.isNull()) return {};
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage sprite(const QString& name) {
    ensureRegistered();
    static const QRegularExpression plainName(QStringLiteral("^[a-z0-9]+(@2x)?$"));
    if (!plainName.match(name).hasMatch()) return {};
    const QImage image(kPictures + name + QStringLiteral(".png"));
    if (image.isNull()) return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QStringList pictureNames() {
    ensureRegistered();
    QStringList names;
    for (const QString& file : QDir(kPictures).entryList(QDir::Files, QDir::Name))
        if (!file.contains(QLatin1Char('@'))) names << file.chopped(4);
    return names;
}

QIcon programIcon() {
    ensureRegistered();
    QIcon icon;
    for (int px : kIconSizes)
        icon.addFile(kIcons + QStringLiteral("quorp-%1.png").arg(px), QSize(px, px));
    return icon;
}

} // namespace quorp::art
