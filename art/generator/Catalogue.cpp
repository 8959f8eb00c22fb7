/*
 * Names every picture of the program's art and renders all of them into one map keyed by name.
 * styleRows lists the styles in a fixed order. Each row holds a full-face name, six mouth names
 * and five overlay names, all built from prefixes. renderPictures reads those rows by position and
 * fills each named slot with a cartoon, New Quorp or portrait drawing, then adds the sick picture,
 * the previews and the toy sprites. Because of this, reordering styleRows changes which look draws
 * which row.
 */
#include "art/generator/Catalogue.h"

#include "art/generator/Cartoon.h"
#include "art/generator/NewQuorp.h"
#include "art/generator/Portrait.h"
#include "art/generator/Toys.h"

namespace quorp::art::gen {

namespace {

const QSize kSmall(78, 55);
const QSize kLarge(312, 220);
const QSize kPortrait(320, 240);
const QSize kPreview(156, 110);

// The two lists pair by index: overlay name i is drawn with eye state i. Both must keep the same
// order and five entries, since addCartoon and renderPictures loop over five.
const QStringList kOverlaySuffixes{"eyesclosed", "eyesnarrow", "lookleft", "lookdown", "lookup"};
const QList<Eyes> kOverlayEyes{Eyes::Closed, Eyes::Narrow, Eyes::Left, Eyes::Down, Eyes::Up};
const QList<Mouth> kMouths{Mouth::Rest, Mouth::Wide, Mouth::Round, Mouth::Bite, Mouth::Teeth, Mouth::Tongue};

// Gives six names, one per entry of kMouths; for example "imgmouth" yields "imgmouth1" to
// "imgmouth6".
QStringList numbered(const QString& prefix) {
    QStringList names;
    for (int i = 1; i <= 6; ++i)
        names << prefix + QString::number(i);
    return names;
}

QStringList overlayNames(const QString& prefix) {
    QStringList names;
    for (const QString& suffix : kOverlaySuffixes)
        names << prefix + suffix;
    return names;
}

StyleRow row(QString key, QString title, QString full, QString mouthPrefix, QString overlayPrefix) {
    return StyleRow{
        std::move(key), std::move(title), std::move(full), numbered(mouthPrefix), overlayNames(overlayPrefix),
        false};
}

// Adds a cartoon style's face frames, and its mouths when it owns them.
void addCartoon(QMap<QString, QImage>& out, const StyleRow& r, const Look& look, QSize size, bool ownMouths) {
    out.insert(r.full, cartoonFace(look, Eyes::Open, size));
    for (int i = 0; i < 5; ++i)
        out.insert(r.overlays[i], cartoonFace(look, kOverlayEyes[i], size));
    // GRADIENT and PSYCHEDELIC share the "imgmouth" names with NORMAL and are called without
    // mouths of their own. Since QMap::insert replaces, drawing their mouths would overwrite
    // NORMAL's with their look.
    if (ownMouths)
        for (int i = 0; i < 6; ++i)
            out.insert(r.mouths[i], cartoonMouth(look, kMouths[i], size));
}

} // namespace

QList<StyleRow> styleRows() {
    QList<StyleRow> rows{
        row("NORMAL", "Normal", "imgquorpfull", "imgmouth", "img"),
        row("BW", "Original", "bwquorpfull", "bwmouth", "bw"),
        row("GRADIENT", "Classic Gradient", "gradientquorpfull", "imgmouth", "gradient"),
        row("GIRL", "Mrs. Quorp", "girlquorpfull", "girlmouth", "girl"),
        row("PSYCHEDELIC", "Psychedelic!", "psyquorpfull", "imgmouth", "psy"),
        row("BIG", "Big Quorp", "bigquorpfull", "bigmouth", "big"),
        row("NEWQUORP", "New Quorp!", "newquorpfull", "newquorpmouth", "newquorp"),
    };
    // The portrait row has no overlays, and its full name equals its first mouth name,
    // "imgzando1", so the first portrait serves as the full face.
    rows << StyleRow{"ZANDO", "hidden portrait style", "imgzando1", numbered("imgzando"), {}, true};
    return rows;
}

QString scaledName(const QString& name, int scale) {
    return scale == 1 ? name : QString("%1@%2x").arg(name).arg(scale);
}

QMap<QString, QImage> renderPictures(int scale) {
    // These local sizes shadow the namespace ones and are multiplied by scale: at scale 2 the
    // small frame becomes 156 x 110.
    const QSize kSmall = ::quorp::art::gen::kSmall * scale;
    const QSize kLarge = ::quorp::art::gen::kLarge * scale;
    const QSize kPortrait = ::quorp::art::gen::kPortrait * scale;
    const QSize kPreview = ::quorp::art::gen::kPreview * scale;
    QMap<QString, QImage> out;
    const QList<StyleRow> rows = styleRows();
    // The indices follow the order of styleRows: 0 is NORMAL through 6 NEWQUORP, and 7 is the
    // portrait row.
    addCartoon(out, rows[0], normalLook(), kSmall, true);
    addCartoon(out, rows[1], bwLook(), kSmall, true);
    addCartoon(out, rows[2], gradientLook(), kSmall, false);
    addCartoon(out, rows[3], girlLook(), kSmall, true);
    addCartoon(out, rows[4], psychedelicLook(), kSmall, false);
    addCartoon(out, rows[5], bigLook(), kLarge, true);

    const StyleRow& modern = rows[6];
    out.insert(modern.full, newQuorpFace(Eyes::Open, kLarge));
    for (int i = 0; i < 5; ++i)
        out.insert(modern.overlays[i], newQuorpFace(kOverlayEyes[i], kLarge));
    for (int i = 0; i < 6; ++i)
        out.insert(modern.mouths[i], newQuorpMouth(kMouths[i], kLarge));

    // Only the six portraits are drawn for row 7; its full name is the first of them, so no
    // separate full face exists.
    for (int i = 0; i < 6; ++i)
        out.insert(rows[7].mouths[i], portrait(kMouths[i], kPortrait));

    out.insert("imgvoiceerr", sickPicture(kSmall));
    out.insert("pnlquorp", previewPicture(bigLook(), kPreview));
    out.insert("pnlmrsquorp", previewPicture(girlLook(), kPreview));

    // The toys: the race's birds (with transparency as their mask), badges and track, the oracle's backdrop.
    out.insert("birdsprites", birdSheet(true, scale));
    out.insert("retbirdsprites", birdSheet(false, scale));
    out.insert("fpsprite", placeBadge(1, scale));
    out.insert("spsprite", placeBadge(2, scale));
    out.insert("tpsprite", placeBadge(3, scale));
    out.insert("brtrack", raceTrack(scale));
    out.insert("psychicback", psychicBackdrop(scale));
    return out;
}

QList<int> iconSizes() {
    return {16, 22, 24, 32, 48, 64, 128, 256};
}

QImage renderIcon(int px) {
    return iconPicture(px);
}

} // namespace quorp::art::gen
