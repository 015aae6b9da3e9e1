// Photos of materials. A photo is kept as the bytes of a complete bitmap file; a chosen
// JPEG picture is decoded (with libjpeg) and turned into such a bitmap first.
//
// Every read of a photo (a chosen file, stored bytes, bytes received from another station)
// takes the picture's size from its header first and refuses one larger than a photo may be
// (PhotoSizeAllowed) before anything is allocated for it: a header is a few bytes anyone can
// fill in, and the size it claims decides the memory a decoder asks for.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// The largest photo read: each side at most kPhotoMaxSide pixels, and at most kPhotoMaxPixels
// pixels in all (a camera's picture of 48 million pixels passes; its image takes 4 bytes a
// pixel).
constexpr int kPhotoMaxSide = 16384;
constexpr qint64 kPhotoMaxPixels = 50'000'000;
bool PhotoSizeAllowed(const QSize &size);
// "照片太大（…×…像素），不能超过5000万像素".
QString PhotoTooLargeMessage(const QSize &size);

// Decodes JPEG data; a null image, with the reason in *error, when it is no JPEG picture or
// a larger one than a photo may be (PhotoTooLargeMessage).
QImage DecodeJpeg(const QByteArray &data, QString *error = nullptr);
// A photo file as the material window reads it: a ".bmp" file (extension compared without
// regard to case) is read as a bitmap, any other as a JPEG picture.
QImage LoadPhotoFile(const QString &path, QString *error = nullptr);
// The picture as the bytes of a bitmap file; empty for a null image.
QByteArray BitmapFileBytes(const QImage &image);
// The picture of stored photo bytes; a null image when they hold no picture or a larger one
// than a photo may be, with the reason in *error.
QImage ImageFromPhotoBytes(const QByteArray &bytes, QString *error = nullptr);
