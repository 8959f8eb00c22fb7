#pragma once
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>

// The program's pictures, built into the binary: the frames of every art style, the sick picture, the
// control-panel previews and the program icon.
//
// Frames keep the mask colour, pure magenta (FF00FF), where another frame must show through: mouth frames
// are magenta outside the muzzle, face frames in the mouth window (and around the head for the styles
// that take the user's background colour). No other pixel is near magenta.
namespace quorp::art {

// The picture with this name (for example "imgquorpfull", "bigmouth3", "imgvoiceerr") in
// QImage::Format_RGB32; a null image when there is no such picture. Every picture is also there drawn at
// twice its size, for screens of two device pixels to a pixel, under its name with "@2x" appended.
QImage picture(const QString& name);

// A picture that carries its own transparency (the birds, the badges), in
// QImage::Format_ARGB32_Premultiplied; a null image when there is no such picture. "@2x" works as above.
QImage sprite(const QString& name);

// Every picture name, sorted (the names of the pictures at their own size).
QStringList pictureNames();

// The program icon, with images for 16, 22, 24, 32, 48, 64, 128 and 256 pixels.
QIcon programIcon();

} // namespace quorp::art
