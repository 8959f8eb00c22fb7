#pragma once
#include "art/generator/Catalogue.h"

#include <QImage>
#include <QList>
#include <QMap>

// A sheet of every picture as the program shows it: per style the full face, each mouth under the full
// face, and each eye or gaze overlay over the first mouth, all on white; then the extra pictures and the
// icon. One section per style, stacked.
namespace quorp::art::gen {

QList<QImage> contactSheetSections(const QMap<QString, QImage>& pictures, const QMap<int, QImage>& icons);
QImage stack(const QList<QImage>& sections);

} // namespace quorp::art::gen
