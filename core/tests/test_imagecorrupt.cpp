// Damaged, misnamed and missing files: the right error code, never a crash.

#include "imagefixtures.h"
#include "imaging/imaging.h"
#include "sandbox.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace Fixtures;

namespace {

struct Corrupt
{
    const char* name;
    QByteArray bytes;
    int infoResult; // header only
    int loadResult; // whole picture and thumbnail
    int format;     // reported even when loading fails
};

QByteArray saved(const QImage& image, int format)
{
    QByteArray bytes;
    EXPECT_EQ(KitSaveMemory(KitBitmap(image), &bytes, format, 0, 41), 1);
    return bytes;
}

// A whole PNG with a text chunk before its end that claims far more bytes than follow (found by fuzzing:
// the reader asked for 1.4 GB for a file of 278 bytes).
QByteArray pngWithLongText()
{
    QByteArray bytes = saved(TwoTone(9, 7), KitFormat::Png);
    bytes.insert(bytes.size() - 12, QByteArray("\x58\x00\x00\x25tEXtdate:modify", 19));
    return bytes;
}

QByteArray bmpHeader(qint32 width, qint32 height)
{
    QByteArray bytes = saved(TwoTone(4, 4), KitFormat::Bmp);
    memcpy(bytes.data() + 18, &width, 4);
    memcpy(bytes.data() + 22, &height, 4);
    return bytes;
}

TEST(ImagingCorrupt, DamagedAndMisnamedFilesGiveTheRightCode)
{
    const QByteArray jpeg = saved(PhotoLike(200, 150), KitFormat::Jfif);
    const QByteArray png = saved(PhotoLike(200, 150), KitFormat::Png);
    const QByteArray gif = saved(TwoTone(200, 150), KitFormat::Gif);
    const QByteArray psd = saved(PhotoLike(200, 150), KitFormat::Psd);
    using namespace KitError;
    using namespace KitFormat;
    const Corrupt cases[] = {
        {"empty.jpg", QByteArray(), FileFormat, FileFormat, Unknown},
        {"text.jpg", "This is not a picture at all.\n", FileFormat, FileFormat, Unknown},
        {"truncated.jpg", jpeg.left(jpeg.size() / 2), Success, FileRead, Jfif},
        {"markers-only.jpg", jpeg.left(20), FileRead, FileRead, Jfif},
        {"png-named.jpg", png, Success, Success, Png},
        {"jpeg-named.png", jpeg, Success, Success, Jfif},
        {"truncated.png", png.left(png.size() / 2), Success, FileRead, Png},
        {"noise.png", QByteArray(3000, '\x5A'), FileFormat, FileFormat, Unknown},
        {"long-text.png", pngWithLongText(), FileRead, FileRead, Png},
        {"truncated.gif", gif.left(gif.size() / 2), Success, FileRead, Gif},
        {"truncated.psd", psd.left(psd.size() / 3), Success, FileFormat, Psd},
        {"huge.bmp", bmpHeader(1000000, 1000000), FileFormat, FileFormat, Bmp},
        {"negative.bmp", bmpHeader(-5, 0), FileFormat, FileFormat, Bmp},
        {"flashpix.fpx", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 0), NotSupported,
         NotSupported, FlashPix},
        {"drawing.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nshowpage\n", NotSupported,
         NotSupported, Eps},
        {"photo.mpt", QByteArray(100, 'x'), NotSupported, NotSupported, Mpt},
        {"noise.flc", QByteArray(100, 'x'), FileFormat, FileFormat, Unknown},
        // Picture formats known here that nothing reads: recognised and refused.
        {"anim.flc", QByteArray(4, 0) + QByteArray("\x12\xAF", 2) + QByteArray(120, 0), NotSupported,
         NotSupported, Flc},
        {"cursor.ani", QByteArray("RIFF\0\0\0\0ACONanih", 16) + QByteArray(40, 0), NotSupported, NotSupported,
         Ani},
        {"vector.emf", QByteArray("\x01\0\0\0", 4) + QByteArray(36, 0) + " EMF" + QByteArray(60, 0),
         NotSupported, NotSupported, Emf},
        {"amiga.iff", QByteArray("FORM\0\0\0\x40ILBM", 12) + QByteArray(64, 0), NotSupported, NotSupported,
         Iff},
        {"clip.clp", QByteArray(64, 1), NotSupported, NotSupported, Clp},
        {"scan.itg", QByteArray(64, 1), NotSupported, NotSupported, Itg},
    };
    const QString folder = TestSandbox::NewFolder("corrupt");
    for (const Corrupt& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder + c.name;
        ASSERT_TRUE(WriteAll(path, c.bytes) || c.bytes.isEmpty());
        KitFileInfo info;
        EXPECT_EQ(KitGetFileInfo(path, &info), c.infoResult);
        EXPECT_EQ(info.format, c.format);
        KitBitmap bitmap;
        EXPECT_EQ(KitLoadFile(path, &bitmap, 0, &info), c.loadResult);
        EXPECT_EQ(bitmap.IsNull(), c.loadResult != Success);
        EXPECT_EQ(KitLoadFileScaled(path, &bitmap, 32, 24), c.loadResult);
        KitComments comments;
        EXPECT_LE(KitReadComments(path, &comments), 1); // no crash, no invented fields
    }
}

// A small JPEG whose frame header claims width x height pixels; its data ends long before such a picture.
// Marked as arithmetic-coded, its data is read as such: no size of data is too small for that coding.
QByteArray jpegClaiming(quint16 width, quint16 height, bool progressive, bool arithmetic)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setOptimizedWrite(true);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(TwoTone(16, 8)));
    const qsizetype frame = bytes.indexOf(progressive ? "\xFF\xC2" : "\xFF\xC0");
    EXPECT_GT(frame, 0);
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width);
    if (arithmetic)
        bytes[frame + 1] = progressive ? '\xCA' : '\xC9';
    return bytes;
}

// Holds the process's address space to what it uses now plus a margin, for the life of the object.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(rlim_t margin)
    {
        getrlimit(RLIMIT_AS, &m_saved);
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        const QByteArray text = status.readAll();
        const qsizetype at = text.indexOf("VmSize:");
        const rlim_t used =
            rlim_t(text.mid(at + 7, text.indexOf('\n', at) - at - 7).trimmed().split(' ')[0].toULongLong()) *
            1024;
        rlimit limited = m_saved;
        limited.rlim_cur = std::min<rlim_t>(used + margin, m_saved.rlim_max);
        setrlimit(RLIMIT_AS, &limited);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_saved); }

private:
    rlimit m_saved{};
};

// Found by fuzzing: 212 bytes that claim 50842 x 55245 pixels (11 GB) must be refused as a damaged file
// before the pixels, or the decoder's coefficient buffers, are allocated: whole, scaled (a thumbnail) and
// from memory (a thumbnail cache entry). A progressive picture of 32508 x 39923 keeps its coefficients
// within the memory limit, but a few hundred bytes cannot hold it either; nor can they hold an
// arithmetic-coded picture of gigabytes (found by fuzzing: 900 MB allocated for a few hundred bytes).
TEST(ImagingCorrupt, AFrameHeaderClaimingGigabytesIsRefusedBeforeAllocating)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "sanitizers reserve more address space than the limit leaves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    GTEST_SKIP() << "sanitizers reserve more address space than the limit leaves";
#endif
#endif
    const QString folder = TestSandbox::NewFolder("claiming");
    const struct
    {
        int width, height;
        bool progressive, arithmetic;
    } cases[] = {{50842, 55245, false, false},
                 {50842, 55245, true, false},
                 {32508, 39923, true, false},
                 {30000, 30000, false, true},
                 {14000, 14000, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2 %3 %4")
                         .arg(c.width)
                         .arg(c.height)
                         .arg(c.progressive ? "progressive" : "baseline")
                         .arg(c.arithmetic ? "arithmetic" : "Huffman")
                         .toStdString());
        const QByteArray bytes = jpegClaiming(c.width, c.height, c.progressive, c.arithmetic);
        ASSERT_LT(bytes.size(), 1000);
        const QString path =
            folder + QStringLiteral("%1-%2-%3.jpg").arg(c.width).arg(c.progressive).arg(c.arithmetic);
        ASSERT_TRUE(WriteAll(path, bytes));

        KitFileInfo info;
        ASSERT_EQ(KitGetFileInfo(path, &info), KitError::Success);
        EXPECT_EQ(QSize(info.width, info.height), QSize(c.width, c.height));

        // A scaled picture of 1/8 (175 MB) fits the margin; the whole picture or every coefficient does not.
        const AddressSpaceLimit limit(rlim_t(512) << 20);
        KitBitmap bitmap;
        EXPECT_EQ(KitLoadFile(path, &bitmap), KitError::FileRead);
        EXPECT_EQ(KitLoadFileScaled(path, &bitmap, 160, 120), KitError::FileRead);
        EXPECT_EQ(KitLoadMemory(bytes, &bitmap), KitError::FileRead);
        EXPECT_TRUE(bitmap.IsNull());
    }
    // Without a limit: refused before any large buffer is touched (a gigabyte would show in the peak).
    for (const auto& c : cases) {
        const QString path =
            folder + QStringLiteral("%1-%2-%3.jpg").arg(c.width).arg(c.progressive).arg(c.arithmetic);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        KitBitmap bitmap;
        EXPECT_EQ(KitLoadFileScaled(path, &bitmap, 160, 120), KitError::FileRead);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024) << c.width << " x " << c.height; // KiB
    }
}

// A 35-byte GIF of one pixel on a screen it claims to be 14000 x 14000 (784 MB at full size): its size,
// the picture and a thumbnail of it, from a file or from memory, are refused as a file too short for its
// picture before the screen is allocated. A real picture the decoder must decode whole still loads.
TEST(ImagingCorrupt, ATinyPictureClaimingAHugeSizeThumbnailsWithinASmallBudget)
{
    QByteArray gif("GIF89a", 6);
    const quint16 side = 14000;
    gif += char(side & 0xFF);
    gif += char(side >> 8);
    gif += char(side & 0xFF);
    gif += char(side >> 8);
    gif += QByteArray("\x00\x00\x00", 3);                              // no global palette
    gif += QByteArray("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x80", 10); // one pixel, 2 colours
    gif += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);                  // its palette
    gif += QByteArray("\x02\x02\x44\x01\x00\x3B", 6);                  // clear, 0, end; trailer
    ASSERT_EQ(gif.size(), 35);
    const QString folder = TestSandbox::NewFolder("tiny");
    ASSERT_TRUE(WriteAll(folder + "screen.gif", gif));
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    KitFileInfo info;
    EXPECT_EQ(KitGetFileInfo(folder + "screen.gif", &info), KitError::FileRead);
    KitBitmap bitmap;
    EXPECT_EQ(KitLoadFileScaled(folder + "screen.gif", &bitmap, 160, 120), KitError::FileRead);
    EXPECT_EQ(KitLoadMemoryReduced(gif, &bitmap, 160, 120), KitError::FileRead);
    EXPECT_EQ(KitLoadFile(folder + "screen.gif", &bitmap), KitError::FileRead);
    EXPECT_TRUE(bitmap.IsNull());
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64L * 1024); // KiB

    const QByteArray png = saved(PhotoLike(3000, 2000), KitFormat::Png);
    ASSERT_TRUE(WriteAll(folder + "real.png", png));
    EXPECT_EQ(KitLoadFileScaled(folder + "real.png", &bitmap, 150, 100), KitError::Success);
    EXPECT_EQ(bitmap.Image().size(), QSize(150, 100));
}

TEST(ImagingCorrupt, MissingAndUnopenableFiles)
{
    const QString folder = TestSandbox::NewFolder("missing");
    struct Case
    {
        QString path;
        int result;
    } cases[] = {
        {folder + "nothing-here.jpg", KitError::FileNotFound},
        {folder, KitError::FileOpen},
        {QString(), KitError::InvalidFileName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        KitFileInfo info;
        KitBitmap bitmap;
        EXPECT_EQ(KitGetFileInfo(c.path, &info), c.result);
        EXPECT_EQ(KitLoadFile(c.path, &bitmap), c.result);
        EXPECT_EQ(KitLoadFileScaled(c.path, &bitmap, 10, 10), c.result);
    }
}

} // namespace
