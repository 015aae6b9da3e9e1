// Photos of materials. A photo is kept as the bytes of a complete bitmap file; a chosen
// JPEG picture is decoded (with libjpeg) and turned into such a bitmap first.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decodes JPEG data; a null image, with the reason in *error, when it is no JPEG picture.
QImage DecodeJpeg(const QByteArray &data, QString *error = nullptr);
// A photo file as the material window reads it: a ".bmp" file (extension compared without
// regard to case) is read as a bitmap, any other as a JPEG picture.
QImage LoadPhotoFile(const QString &path, QString *error = nullptr);
// The picture as the bytes of a bitmap file; empty for a null image.
QByteArray BitmapFileBytes(const QImage &image);
// The picture of stored photo bytes; a null image when they hold no picture.
QImage ImageFromPhotoBytes(const QByteArray &bytes);
