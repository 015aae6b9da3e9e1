#include "fun_MaterialPhoto.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <jpeglib.h>

namespace {

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void jpegErrorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

extern "C" void jpegSilentMessage(j_common_ptr, int) {}

// Everything that must survive a longjmp lives outside the function that calls setjmp.
struct JpegDecodeState {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    QImage image;
    QByteArray line;
};

// *claimed: the size the picture's header claims, read before anything is allocated for it
// (a JPEG side is at most 65535 pixels).
bool decodeInto(JpegDecodeState &s, const QByteArray &data, QSize *claimed)
{
    s.cinfo.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = jpegErrorExit;
    s.err.pub.emit_message = jpegSilentMessage;
    s.err.message[0] = '\0';
    if (setjmp(s.err.jump)) {
        jpeg_destroy_decompress(&s.cinfo);
        s.image = QImage();
        return false;
    }
    jpeg_create_decompress(&s.cinfo);
    jpeg_mem_src(&s.cinfo, reinterpret_cast<const unsigned char *>(data.constData()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&s.cinfo, TRUE);
    const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
    s.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // The size comes from the header, which any file can fill in: a larger picture than a
    // photo may be is refused before its image (or libjpeg's own buffers) is allocated.
    jpeg_calc_output_dimensions(&s.cinfo);
    *claimed = QSize(int(s.cinfo.output_width), int(s.cinfo.output_height));
    if (!PhotoSizeAllowed(*claimed)) {
        jpeg_destroy_decompress(&s.cinfo);
        return false;
    }
    jpeg_start_decompress(&s.cinfo);
    const int width = int(s.cinfo.output_width);
    const int height = int(s.cinfo.output_height);
    const int comps = s.cinfo.output_components;
    s.image = QImage(width, height, QImage::Format_RGB32);
    if (s.image.isNull()) {
        std::snprintf(s.err.message, sizeof s.err.message, "picture too large");
        jpeg_destroy_decompress(&s.cinfo);
        return false;
    }
    s.line.resize(qsizetype(width) * comps);
    auto *row = reinterpret_cast<JSAMPLE *>(s.line.data());
    // Adobe writes CMYK inverted; other writers rarely write CMYK at all.
    const bool inverted = cmyk && s.cinfo.saw_Adobe_marker;
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        const int y = int(s.cinfo.output_scanline);
        jpeg_read_scanlines(&s.cinfo, &row, 1);
        auto *out = reinterpret_cast<QRgb *>(s.image.scanLine(y));
        const auto *in = reinterpret_cast<const unsigned char *>(s.line.constData());
        for (int x = 0; x < width; ++x) {
            if (cmyk) {
                int c = in[4 * x], m = in[4 * x + 1], ye = in[4 * x + 2], k = in[4 * x + 3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    ye = 255 - ye;
                    k = 255 - k;
                }
                out[x] = qRgb(c * k / 255, m * k / 255, ye * k / 255);
            } else {
                out[x] = qRgb(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
            }
        }
    }
    jpeg_finish_decompress(&s.cinfo);
    jpeg_destroy_decompress(&s.cinfo);
    return true;
}

// Reads bitmap bytes; a bitmap whose header claims more than a photo may be is refused from
// its header, before its image is allocated, with the message in *tooLarge.
// The size the bitmap file's header claims (a bottom-up bitmap's height counted as it is
// drawn); an invalid size when the bytes hold no bitmap header.
QSize bitmapClaimedSize(const QByteArray &bytes)
{
    if (bytes.size() < 26 || !bytes.startsWith("BM"))
        return QSize();
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const quint32 header = qFromLittleEndian<quint32>(p + 14);
    qint64 width = 0;
    qint64 height = 0;
    if (header == 12) { // the old core header: two 16-bit sides
        width = qFromLittleEndian<quint16>(p + 18);
        height = qFromLittleEndian<quint16>(p + 20);
    } else {
        width = qFromLittleEndian<qint32>(p + 18);
        height = qFromLittleEndian<qint32>(p + 22);
    }
    width = std::llabs(width);
    height = std::llabs(height);
    return QSize(int(std::min<qint64>(width, INT_MAX)), int(std::min<qint64>(height, INT_MAX)));
}

QImage readBitmap(const QByteArray &bytes, QString *tooLarge)
{
    const QSize claimed = bitmapClaimedSize(bytes);
    if (claimed.isValid() && !claimed.isEmpty() && !PhotoSizeAllowed(claimed)) {
        *tooLarge = PhotoTooLargeMessage(claimed);
        return QImage();
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    // The bound above is the one that holds, not the reader's own default.
    reader.setAllocationLimit(int(kPhotoMaxPixels * 4 / (1024 * 1024)) + 1);
    QImage image;
    if (!reader.read(&image))
        return QImage();
    return image;
}

} // namespace

QImage DecodeJpeg(const QByteArray &data, QString *error)
{
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("文件是空的");
        return QImage();
    }
    auto state = std::make_unique<JpegDecodeState>();
    QSize claimed;
    if (!decodeInto(*state, data, &claimed)) {
        if (error) {
            if (claimed.isValid() && !PhotoSizeAllowed(claimed))
                *error = PhotoTooLargeMessage(claimed);
            else {
                // The decoder's own words are English: the user reads what the file is not.
                qWarning().noquote() << "JPEG not decoded:" << QString::fromLocal8Bit(state->err.message);
                *error = QStringLiteral("不是可以读取的 JPEG 图片");
            }
        }
        return QImage();
    }
    return state->image;
}

bool PhotoSizeAllowed(const QSize &size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= kPhotoMaxSide && size.height() <= kPhotoMaxSide
           && qint64(size.width()) * size.height() <= kPhotoMaxPixels;
}

QString PhotoTooLargeMessage(const QSize &size)
{
    return QStringLiteral("照片太大（%1×%2像素），不能超过%3万像素").arg(size.width()).arg(size.height()).arg(kPhotoMaxPixels / 10000);
}

QImage LoadPhotoFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("无法打开文件“%1”").arg(path);
        return QImage();
    }
    const QByteArray data = file.readAll();
    if (QFileInfo(path).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0) {
        QString tooLarge;
        const QImage image = readBitmap(data, &tooLarge);
        if (image.isNull() && error)
            *error = tooLarge.isEmpty() ? QStringLiteral("不是可以读取的位图") : tooLarge;
        return image;
    }
    return DecodeJpeg(data, error);
}

QByteArray BitmapFileBytes(const QImage &image)
{
    if (image.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QImage ImageFromPhotoBytes(const QByteArray &bytes, QString *error)
{
    if (bytes.isEmpty())
        return QImage();
    QString tooLarge;
    const QImage image = readBitmap(bytes, &tooLarge);
    if (error)
        *error = image.isNull() ? (tooLarge.isEmpty() ? QStringLiteral("照片不是可以读取的位图") : tooLarge) : QString();
    return image;
}
