#pragma once

#include <QString>

#include <string>
#include <string_view>

// The windows' one conversion between the rules' text (UTF-8 in standard strings) and Qt's: one name for each
// direction.
namespace quorp::ui {

// UTF-8 text for Qt; an invalid sequence shows as the replacement character.
inline QString toQt(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Qt's text as UTF-8 for the rules.
inline std::string toUtf8(const QString& text) {
    return text.toStdString();
}

} // namespace quorp::ui
