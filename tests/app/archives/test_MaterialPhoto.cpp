// Reading a photo whose header claims a picture larger than a photo may be: refused from the
// header, with the size in the message, before the decoder is asked for its pixels. The
// pictures are a real JPEG and a real bitmap with the size in their headers written over.
#include "TestHarness.h"

#include "fun_MaterialPhoto.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <jpeglib.h>

namespace {

// A small grey JPEG picture, written by libjpeg.
QByteArray smallJpeg()
{
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 16;
    cinfo.image_height = 8;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    unsigned char line[16] = {};
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = line;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

// The JPEG with the frame header claiming width x height; withImage false ends it right
// after the scan header, so it holds no picture at all.
QByteArray claimingJpeg(int width, int height, bool withImage)
{
    QByteArray bytes = smallJpeg();
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    const qsizetype scan = bytes.indexOf(QByteArray("\xFF\xDA", 2));
    if (frame < 0 || scan < 0)
        return QByteArray();
    qToBigEndian<quint16>(quint16(height), bytes.data() + frame + 5);
    qToBigEndian<quint16>(quint16(width), bytes.data() + frame + 7);
    if (!withImage)
        bytes.truncate(scan + 2 + qFromBigEndian<quint16>(bytes.constData() + scan + 2));
    return bytes;
}

// A small bitmap file with the size in its header written over (no pixels beyond its own).
QByteArray claimingBitmap(int width, int height)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes = BitmapFileBytes(image);
    qToLittleEndian<qint32>(width, bytes.data() + 18);
    qToLittleEndian<qint32>(height, bytes.data() + 22);
    return bytes;
}

enum class TRead { JpegFile, BitmapFile, StoredBytes };

struct TLargePhoto {
    const char *name;
    TRead read;
    QByteArray bytes;
    QSize claimed;
};

const TLargePhoto kLargePhotos[] = {
    // 26445 x 28782 pixels claimed in a couple of hundred bytes: 3 GB asked for, nothing there.
    {"jpeg_claiming_three_gigabytes_without_an_image", TRead::JpegFile, claimingJpeg(26445, 28782, false), {26445, 28782}},
    {"jpeg_just_over_the_pixels_allowed", TRead::JpegFile, claimingJpeg(10000, 5001, true), {10000, 5001}},
    {"jpeg_one_side_too_long", TRead::JpegFile, claimingJpeg(20000, 16, false), {20000, 16}},
    {"bitmap_file_claiming_three_gigabytes", TRead::BitmapFile, claimingBitmap(30000, 30000), {30000, 30000}},
    {"stored_bitmap_claiming_three_gigabytes", TRead::StoredBytes, claimingBitmap(30000, 30000), {30000, 30000}},
    {"stored_bitmap_drawn_top_down_too_tall", TRead::StoredBytes, claimingBitmap(16, -20000), {16, 20000}},
};

class LargePhotos : public ::testing::TestWithParam<TLargePhoto> {};

TEST_P(LargePhotos, AreRefusedFromTheirHeaderWithTheirSize)
{
    const TLargePhoto &c = GetParam();
    ASSERT_FALSE(c.bytes.isEmpty());
    QString error;
    QImage image;
    if (c.read == TRead::StoredBytes) {
        image = ImageFromPhotoBytes(c.bytes, &error);
    } else {
        QTemporaryDir dir;
        const QString file = dir.filePath(c.read == TRead::JpegFile ? QStringLiteral("大.jpg") : QStringLiteral("大.bmp"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        image = LoadPhotoFile(file, &error);
    }
    EXPECT_TRUE(image.isNull()) << image.width() << "x" << image.height();
    EXPECT_EQ(error, PhotoTooLargeMessage(c.claimed));
    EXPECT_EQ(error, QStringLiteral("照片太大（%1×%2像素），不能超过5000万像素").arg(c.claimed.width()).arg(c.claimed.height()));
}

INSTANTIATE_TEST_SUITE_P(Rows, LargePhotos, ::testing::ValuesIn(kLargePhotos), mvtest::RowName());

// The largest pictures a photo may be still read, and the small ones as before.
TEST(PhotoSizes, TheLargestAllowedStillReads)
{
    EXPECT_TRUE(PhotoSizeAllowed({kPhotoMaxSide, int(kPhotoMaxPixels / kPhotoMaxSide)}));
    EXPECT_FALSE(PhotoSizeAllowed({kPhotoMaxSide + 1, 1}));
    EXPECT_FALSE(PhotoSizeAllowed({10000, 5001}));
    EXPECT_TRUE(PhotoSizeAllowed({10000, 5000}));
    EXPECT_FALSE(PhotoSizeAllowed({0, 10}));

    QString error;
    const QImage small = DecodeJpeg(smallJpeg(), &error);
    EXPECT_EQ(small.size(), QSize(16, 8)) << error.toStdString();
    QImage bitmap(40, 30, QImage::Format_RGB32);
    bitmap.fill(Qt::darkGreen);
    EXPECT_EQ(ImageFromPhotoBytes(BitmapFileBytes(bitmap), &error).size(), QSize(40, 30));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

} // namespace

namespace {

// A file that is no JPEG at all is told so in Chinese; the decoder's English goes to the log.
TEST(PhotoSizes, AnUnreadableJpegIsToldInTheUsersWords)
{
    QString error;
    EXPECT_TRUE(DecodeJpeg(QByteArray("not a picture at all"), &error).isNull());
    EXPECT_EQ(error, QStringLiteral("不是可以读取的 JPEG 图片"));
    QByteArray cut = smallJpeg();
    cut.truncate(cut.size() / 3);
    error.clear();
    EXPECT_TRUE(DecodeJpeg(cut, &error).isNull());
    EXPECT_EQ(error, QStringLiteral("不是可以读取的 JPEG 图片"));
}

} // namespace
