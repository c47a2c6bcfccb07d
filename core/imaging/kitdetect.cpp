/*
 * Recognises a picture's format from its first bytes and picks the library that decodes or encodes
 * it. Detection tries signatures in a fixed order and the first match wins; the file extension
 * counts only when none matches. Each answer joins a format number, a decoder and the name that
 * decoder knows the format by, while a refused format keeps its number but has no name. For JPEG
 * data the search for an Exif segment decides between two format numbers. The choice for writing
 * is a separate table and differs from the one for reading.
 */
#include "kitdetect.h"

#include "imaging.h"

#include <cstring>

namespace {

// The length is passed in because some signatures contain zero bytes, where strlen would stop. The
// size test comes before memcmp, so data that is too short simply does not match.
bool startsWith(const uchar* data, qint64 size, const char* magic, qint64 length, qint64 offset = 0)
{
    return size >= offset + length && std::memcmp(data + offset, magic, size_t(length)) == 0;
}

// Callers make sure that four bytes are there. Each byte is widened to unsigned first, since a top
// byte of 0x80 or more shifted by 24 would not fit an int. Bytes 00 00 00 07 give 7.
quint32 be32(const uchar* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
}

// An icon or cursor directory: type 1 or 2, at least one entry, entries whose reserved byte is 0.
// (An uncompressed TGA starts with the same four bytes but has no entries there.)
bool isIconDirectory(const uchar* data, qint64 size, uchar type)
{
    // 22 bytes are the 6-byte header plus one 16-byte entry.
    if (size < 22 || data[0] != 0 || data[1] != 0 || data[2] != type || data[3] != 0) {
        return false;
    }
    const int count = data[4] | data[5] << 8;
    // Keeps the loop below inside the data: a count of 2 needs 6 + 32 = 38 bytes.
    if (count < 1 || size < 6 + 16 * qint64(count)) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (data[6 + 16 * i + 3] != 0) {
            return false;
        }
    }
    return true;
}

KitDetected qtFormat(int format, const char* name)
{
    return {format, KitDecoder::Qt, name};
}
KitDetected magickFormat(int format, const char* name)
{
    return {format, KitDecoder::Magick, name};
}
// Keeps the format number, so a caller can still tell which format was turned down.
KitDetected refused(int format)
{
    return {format, KitDecoder::Refused, {}};
}

} // namespace

// Returns a copy of the whole segment with its marker and length, the layout KitCarryExif expects,
// or an empty array. The start marker is skipped unchecked, so the caller must have tested it.
QByteArray KitJpegExifSegment(const uchar* data, qint64 size)
{
    qint64 pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF) {
            return {};
        }
        const uchar marker = data[pos + 1];
        // A fill byte: step by one, so that the last 0xFF is paired with the real marker code.
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        // Stops at the scan or at a frame header, so an Exif segment after either is not found.
        // C4, C8 and CC lie in the same range but are not frame headers.
        if (marker == 0xDA ||
            (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)) {
            return {};
        }
        // The length counts its own two bytes but not the marker: a value of 16 means 18 bytes in
        // all, and the next marker is at pos + 18.
        const qint64 length = (qint64(data[pos + 2]) << 8) | data[pos + 3];
        // 8 is the least that holds the length field and the six identifier bytes. A segment cut
        // off by the end of the data is not returned.
        if (marker == 0xE1 && length >= 8 && pos + 2 + length <= size &&
            startsWith(data, size, "Exif\0\0", 6, pos + 4)) {
            return QByteArray(reinterpret_cast<const char*>(data + pos), qsizetype(2 + length));
        }
        pos += 2 + length;
    }
    return {};
}

// The extension is compared exactly, so it must come in lower case and without its dot.
KitDetected KitDetectFormat(const uchar* data, qint64 size, const QString& extension)
{
    using namespace KitFormat;
    if (startsWith(data, size, "\xFF\xD8\xFF", 3)) {
        // A JPEG without an Exif segment counts as Jfif, whether or not it has a JFIF header.
        return {KitJpegExifSegment(data, size).isEmpty() ? Jfif : Exif, KitDecoder::Jpeg, "jpeg"};
    }
    if (startsWith(data, size, "\x89PNG\r\n\x1A\n", 8)) {
        return qtFormat(Png, "png");
    }
    if (startsWith(data, size, "GIF87a", 6) || startsWith(data, size, "GIF89a", 6)) {
        return qtFormat(Gif, "gif");
    }
    if (startsWith(data, size, "BM", 2) && size >= 26) {
        return qtFormat(Bmp, "bmp");
    }
    if (startsWith(data, size, "II*\0", 4) || startsWith(data, size, "MM\0*", 4)) {
        return qtFormat(Tiff, "tiff");
    }
    if (isIconDirectory(data, size, 1)) {
        return qtFormat(Ico, "ico");
    }
    if (isIconDirectory(data, size, 2)) {
        return qtFormat(Cur, "cur");
    }
    // RIFF is a shared container; the kind is named at byte 8, after the four-byte size.
    if (startsWith(data, size, "RIFF", 4) && startsWith(data, size, "WEBP", 4, 8)) {
        return qtFormat(WebP, "webp");
    }
    if (startsWith(data, size, "RIFF", 4) && startsWith(data, size, "ACON", 4, 8)) {
        return refused(Ani);
    }
    if (size >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6' &&
        (data[2] == ' ' || data[2] == '\n' || data[2] == '\r' || data[2] == '\t')) {
        return qtFormat(Pnm, "ppm");
    }
    if (startsWith(data, size, "/* XPM */", 9)) {
        return qtFormat(Xpm, "xpm");
    }
    if (startsWith(data, size, "#define", 7)) {
        return qtFormat(Xbm, "xbm");
    }
    if (startsWith(data, size, "8BPS", 4)) {
        return magickFormat(Psd, "PSD");
    }
    if (startsWith(data, size, "\xB1\x68\xDE\x3A", 4)) {
        return magickFormat(Dcx, "DCX");
    }
    // One leading byte is a weak mark, so the next two must be in range and a full 128-byte header
    // present.
    if (size >= 128 && data[0] == 0x0A && data[1] <= 5 && data[2] <= 1) {
        return magickFormat(Pcx, "PCX");
    }
    if (startsWith(data, size, "\x59\xA6\x6A\x95", 4)) {
        return magickFormat(SunRaster, "SUN");
    }
    if (startsWith(data, size, "\x01\xDA", 2) && size >= 512) {
        return magickFormat(Sgi, "SGI");
    }
    if (startsWith(data, size, "\xFFWPC", 4)) {
        return magickFormat(Wpg, "WPG");
    }
    // No signature at the start: the first number must be a plausible header length, 100 to 4095,
    // and the second exactly 7.
    if (size >= 100 && be32(data + 4) == 7 && be32(data) >= 100 && be32(data) < 4096) {
        return magickFormat(Xwd, "XWD");
    }
    if (startsWith(data, size, "\xD7\xCD\xC6\x9A", 4) || startsWith(data, size, "\x01\0\x09\0\0\x03", 6) ||
        startsWith(data, size, "\x02\0\x09\0\0\x03", 6)) {
        return magickFormat(Wmf, "WMF");
    }
    // The first mark is at byte 2048, so shorter data cannot match it.
    if (startsWith(data, size, "PCD_IPI", 7, 0x800) || startsWith(data, size, "PCD_OPA", 7)) {
        return magickFormat(PhotoCd, "PCD");
    }
    if (startsWith(data, size, "%!PS", 4) || startsWith(data, size, "\xC5\xD0\xD3\xC6", 4)) {
        return magickFormat(Eps, "EPS");
    }
    if (startsWith(data, size, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        return refused(FlashPix);
    }
    if (startsWith(data, size, "\x01\0\0\0", 4) && startsWith(data, size, " EMF", 4, 40)) {
        return refused(Emf);
    }
    if (startsWith(data, size, "FORM", 4)) {
        return refused(Iff);
    }
    // The mark is at bytes 4 and 5, low byte first: 0xAF11 or 0xAF12.
    if (size >= 6 && data[5] == 0xAF && (data[4] == 0x11 || data[4] == 0x12)) {
        return refused(Flc);
    }
    // Without data the extension is not consulted, so an empty .tga file is not taken for a TGA.
    if (size == 0) {
        return {};
    }

    // Formats without a signature: the extension names them.
    if (extension == QLatin1String("tga")) {
        // Qt reads only TGA files that end in the version 2 footer; ImageMagick reads the rest.
        const bool footer = size >= 18 && startsWith(data, size, "TRUEVISION-XFILE.", 17, size - 18);
        // The compared text starts 18 bytes before the end, at 982 in a file of 1000 bytes.
        return footer ? qtFormat(Tga, "tga") : magickFormat(Tga, "TGA");
    }
    if (extension == QLatin1String("pct") || extension == QLatin1String("pic")) {
        return magickFormat(Pict, "PICT");
    }
    if (extension == QLatin1String("cut")) {
        return magickFormat(DrHalo, "CUT");
    }
    if (extension == QLatin1String("mac")) {
        return magickFormat(MacPaint, "MAC");
    }
    if (extension == QLatin1String("clp")) {
        return refused(Clp);
    }
    if (extension == QLatin1String("itg")) {
        return refused(Itg);
    }
    if (extension == QLatin1String("mpt")) {
        return refused(Mpt);
    }
    return {};
}

// Not the mirror of detection: GIF is read by Qt but written by ImageMagick, and WMF, EPS or WPG
// can be detected for reading but are refused here.
KitDetected KitEncoderFor(int format)
{
    using namespace KitFormat;
    // The result carries Jfif, not the number asked for.
    if (KitIsJpegFormat(format) || format == Compressed) {
        return qtFormat(Jfif, "jpeg");
    }
    switch (format) {
    case Png:
        return qtFormat(Png, "png");
    case Bmp:
        return qtFormat(Bmp, "bmp");
    case Tiff:
        return qtFormat(Tiff, "tiff");
    case Ico:
        return qtFormat(Ico, "ico");
    case Cur:
        return qtFormat(Cur, "cur");
    case Xpm:
        return qtFormat(Xpm, "xpm");
    case Xbm:
        return qtFormat(Xbm, "xbm");
    case Pnm:
        return qtFormat(Pnm, "ppm");
    case WebP:
        return qtFormat(WebP, "webp");
    case Gif:
        return magickFormat(Gif, "GIF");
    case Tga:
        return magickFormat(Tga, "TGA");
    case Pcx:
        return magickFormat(Pcx, "PCX");
    case Dcx:
        return magickFormat(Dcx, "DCX");
    case Psd:
        return magickFormat(Psd, "PSD");
    case Pict:
        return magickFormat(Pict, "PICT");
    case Sgi:
        return magickFormat(Sgi, "SGI");
    case SunRaster:
        return magickFormat(SunRaster, "SUN");
    case Xwd:
        return magickFormat(Xwd, "XWD");
    case PhotoCd:
        return magickFormat(PhotoCd, "PCD");
    default:
        return refused(format);
    }
}

// Compressed is not among these, which is why KitEncoderFor tests it separately.
bool KitIsJpegFormat(int format)
{
    using namespace KitFormat;
    return format == Jfif || format == JpegFamily96 || format == JpegFamily97 || format == Exif ||
           format == JpegFamily101;
}
