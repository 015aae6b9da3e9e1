#include "fun_MaterialPhoto.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <csetjmp>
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

bool decodeInto(JpegDecodeState &s, const QByteArray &data)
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

} // namespace

QImage DecodeJpeg(const QByteArray &data, QString *error)
{
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("文件是空的");
        return QImage();
    }
    auto state = std::make_unique<JpegDecodeState>();
    if (!decodeInto(*state, data)) {
        if (error)
            *error = QStringLiteral("不是可以读取的 JPEG 图片（%1）").arg(QString::fromLocal8Bit(state->err.message));
        return QImage();
    }
    return state->image;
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
        QImage image;
        if (!image.loadFromData(data, "BMP")) {
            if (error)
                *error = QStringLiteral("不是可以读取的位图");
            return QImage();
        }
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

QImage ImageFromPhotoBytes(const QByteArray &bytes)
{
    QImage image;
    if (bytes.isEmpty() || !image.loadFromData(bytes, "BMP"))
        return QImage();
    return image;
}
