#pragma once
// The imaging layer: every picture the program reads, writes, shrinks, rotates or paints goes through here.
//
// How to call it
//   - Results: every call returns 1 (KitError::Success) or more on success and 0 or a negative KitError code
//     on failure. Show a failure with GetImageErrorText(code) (imagehelpers.h), a line feed and the path.
//   - KitBitmap is a value (a QImage inside); copies are cheap and independent. "Freeing" is KitFreeBitmap
//     or simply letting it go out of scope.
//   - Header only:  KitGetFileInfo(path, &info)          format code, width, height, bits, size, flags
//   - Load:         KitLoadFile(path, &bmp)               the whole picture at its own size
//   - Thumbnail:    KitLoadFileScaled(path, &bmp, w, h)   exactly w x h; JPEG decodes at 1/2..1/8 first
//   - Save:         KitSaveFile(path, bmp, KitFormat::Jfif, 24, qualityFactor)   written whole or not at all
//                   (SaveImageFile in imagehelpers.h adds the write-protection handling callers want)
//   - Memory:       KitSaveMemory(bmp, &bytes, KitFormat::Compressed, 24, -5) / KitLoadMemory(bytes, &bmp)
//   - Change:       KitResizeBitmap(&bmp, w, h, KitResize::Quality), KitRotateBitmap(&bmp, 9000, 0, 0xFFFFFF)
//   - Paint:        KitPaintBitmap(&painter, bmp, src, dst, clip) / KitPaintBitmapTransparent(...)
//   - Comments:     KitReadComments(path, &comments)      Exif fields under the comment numbers below
//   - Lists:        KitBitmapList
// Beside it: imagehelpers.h (IsSupportedImageFile, GetKitFileFormat, GetImageErrorText, SaveImageFile over
// protected files, ConvertImageFile) and imagefileinfo.h (GetImageFileInfo and _IMGFILEINFO).
// Every function may be called from any thread; a KitBitmap or KitBitmapList is not shared between threads
// without the caller's own lock.
//
// Format codes: the ones callers name are the program's own numbers. A JPEG file reports Exif (98) when it
// carries an Exif block, JFIF (10) otherwise; every JPEG code is the same format when saving or comparing
// (KitIsJpegFormat). Compressed (5) is the cache format: JPEG bytes.
// Quality factor: 2 (best) .. 255 (smallest); JPEG quality = clamp((200 - q) * 100 / 198, 1, 100).
// A negative factor asks for the layer's standard quality.

#include "wintypes.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

class QPainter;

namespace KitFormat {
constexpr int Unknown = -1;
constexpr int Pcx = 1;
constexpr int Gif = 2;
constexpr int Tiff = 3;
constexpr int Tga = 4;
constexpr int Compressed = 5; // the cache format (JPEG bytes)
constexpr int Bmp = 6;
constexpr int Jfif = 10;
constexpr int Wmf = 15;
constexpr int Eps = 16;
constexpr int Wpg = 54;
constexpr int Pict = 56;
constexpr int Png = 75;
constexpr int Psd = 76;
constexpr int FlashPix = 83;
constexpr int Ico = 91;
constexpr int Cur = 92;
constexpr int JpegFamily96 = 96;
constexpr int JpegFamily97 = 97;
constexpr int Exif = 98; // also the code the extension table gives for jpg, jpeg and jpe
constexpr int JpegFamily101 = 101;
constexpr int Emf = 116;
// Formats no caller names; numbered here.
constexpr int Xpm = 200;
constexpr int Xbm = 201;
constexpr int Pnm = 202;
constexpr int WebP = 203;
constexpr int Dcx = 204;
constexpr int Sgi = 205;
constexpr int SunRaster = 206;
constexpr int Xwd = 207;
constexpr int PhotoCd = 208;
constexpr int DrHalo = 209;
constexpr int MacPaint = 210;
constexpr int Ani = 211;
constexpr int Clp = 212;
constexpr int Iff = 213;
constexpr int Flc = 214;
constexpr int Itg = 215;
constexpr int Mpt = 216;
} // namespace KitFormat

bool KitIsJpegFormat(int format);

namespace KitError {
constexpr int Success = 1;
constexpr int General = 0;
constexpr int NoMemory = -1;
constexpr int InvalidBitmap = -2;
constexpr int FileWrite = -5;
constexpr int FileRead = -7; // also: the file ends before the picture does
constexpr int InvalidFileName = -8;
constexpr int FileFormat = -9; // not a picture, or a picture too damaged to read
constexpr int FileNotFound = -10;
constexpr int InvalidSize = -11;
constexpr int InvalidParameter = -13;
constexpr int FileOpen = -14;
constexpr int NotSupported = -16; // a picture format this system recognises but cannot read or write
constexpr int InvalidQualityFactor = -21;
constexpr int InvalidBitsPerPixel = -27;
} // namespace KitError

namespace KitInfoFlag {
constexpr unsigned Transparency = 0x800;
}

namespace KitResize {
constexpr unsigned Fast = 0;
constexpr unsigned Quality = 4;
} // namespace KitResize

namespace KitRotate {
constexpr unsigned Resize = 0x1;   // the bitmap grows to hold the whole rotated picture
constexpr unsigned Resample = 0x2; // smooth edges
} // namespace KitRotate

namespace KitDisplay {
constexpr unsigned Mask = 1538;
constexpr unsigned Draft = 2;
constexpr unsigned Resample = 512;
constexpr unsigned Quality = 1024;
} // namespace KitDisplay

// Comment numbers: which Exif field each stands for.
namespace KitComment {
constexpr int Artist = 0;
constexpr int Copyright = 1;
constexpr int ImageDescription = 3;
constexpr int Make = 5;
constexpr int Model = 6;
constexpr int ExifVersion = 21;      // 4 bytes, "0220"
constexpr int DateTimeOriginal = 22; // "YYYY:MM:DD HH:MM:SS"
constexpr int DateTimeDigitized = 23;
constexpr int ExposureBias = 27; // rationals: 8 bytes, numerator then denominator, 32-bit little-endian
constexpr int MaxAperture = 28;
constexpr int SubjectDistance = 29;
constexpr int MeteringMode = 30; // shorts: 2 bytes little-endian
constexpr int LightSource = 31;
constexpr int Flash = 32;
constexpr int FocalLength = 33;
constexpr int ExposureTime = 34;
constexpr int FNumber = 35;
constexpr int UserComment = 37; // raw: 8-byte character-code prefix, then the text
constexpr int ExposureProgram = 160;
constexpr int IsoSpeed = 162;
} // namespace KitComment

using KitComments = QHash<int, QByteArray>;

struct KitFileInfo
{
    int format = KitFormat::Unknown;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    qint64 fileSize = 0;
    unsigned flags = 0; // KitInfoFlag
};

class KitBitmap
{
public:
    KitBitmap() = default;
    explicit KitBitmap(QImage image) : m_image(std::move(image)) {}

    bool IsNull() const { return m_image.isNull(); }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    // 1, 8, 24 (opaque colour) or 32 (colour with transparency).
    int BitsPerPixel() const;
    bool HasTransparency() const { return m_image.hasAlphaChannel(); }

    const QImage& Image() const { return m_image; }
    QImage& Image() { return m_image; }

    // The camera's Exif segment of a loaded JPEG; written back when the bitmap is saved as Exif (98),
    // with the pixel size of what is written.
    const QByteArray& ExifSegment() const { return m_exif; }
    void SetExifSegment(const QByteArray& segment) { m_exif = segment; }
    // True once the pixels were turned: the camera's orientation no longer applies and the saved Exif
    // says upright. A resize or a conversion keeps the camera's orientation.
    bool ExifTurned() const { return m_exifTurned; }
    void SetExifTurned(bool turned) { m_exifTurned = turned; }

private:
    QImage m_image;
    QByteArray m_exif;
    bool m_exifTurned = false;
};

// Header only: no pixels are decoded.
int KitGetFileInfo(const QString& path, KitFileInfo* info);
// For threads that load one picture file after another (the thumbnail workers): files are read into one
// buffer the thread keeps, instead of being mapped, which costs page-table work on every core the
// process runs on each time a file is let go.
void KitKeepFileBuffer(bool keep);
// For programs that keep a few decoded pictures and replace them one after another (the album editor's
// pages): for the whole process, every thread, pictures under 32 MB come from the heap, and up to 64 MB
// freed there stays held for the next ones instead of going back to the system. Without it the C library
// maps each picture fresh (its pages cost about as much to fault in as decoding) only until the first one
// is freed; after that it serves pictures up to that size from the heap too, but hands free memory back
// sooner, so that a picture's pages are faulted in again now and then.
void KitReusePictureMemory();
// While one lives, large pictures (full-size photos) that are freed keep their memory for the next ones
// of about the same size, which then cost no page faults: for a dialog or a viewer that goes from photo to
// photo. The memory of pictures made meanwhile goes back to the system once no keeper wants it.
class KitKeepPictureBuffers
{
public:
    KitKeepPictureBuffers();
    ~KitKeepPictureBuffers();
    KitKeepPictureBuffers(const KitKeepPictureBuffers&) = delete;
    KitKeepPictureBuffers& operator=(const KitKeepPictureBuffers&) = delete;
};
// bitsPerPixel 0 keeps the file's own depth; 24 gives opaque colour, 32 colour with transparency, 8 grey.
int KitLoadFile(const QString& path, KitBitmap* out, int bitsPerPixel = 0, KitFileInfo* info = nullptr);
// Loads at exactly width x height (aspect as the caller asks). A JPEG is decoded at the smallest DCT scale
// that is not smaller than the target, then resized smoothly.
int KitLoadFileScaled(const QString& path, KitBitmap* out, int width, int height,
                      KitFileInfo* info = nullptr);
// Loads for a caller that resizes afterwards: a JPEG at the smallest DCT scale (1/8 .. 8/8) that still gives
// at least minWidth x minHeight, other formats whole. info tells the picture's own size.
int KitLoadFileReduced(const QString& path, KitBitmap* out, int minWidth, int minHeight,
                       KitFileInfo* info = nullptr);
// Writes the file whole or not at all (a temporary file renamed over the target). Saved as Exif (98), a
// bitmap loaded from a camera picture keeps the camera's Exif fields; saved as JFIF (10) it has none
// (ConvertImageFile in imagehelpers.h keeps them whenever a camera JPEG becomes a JPEG).
int KitSaveFile(const QString& path, const KitBitmap& bitmap, int format, int bitsPerPixel, int qualityFactor,
                unsigned flags = 0);
int KitSaveMemory(const KitBitmap& bitmap, QByteArray* out, int format, int bitsPerPixel, int qualityFactor);
// The format is told by the bytes themselves.
int KitLoadMemory(const QByteArray& bytes, KitBitmap* out, int bitsPerPixel = 0, KitFileInfo* info = nullptr);
// For the screen: a JPEG is decoded at the smallest DCT scale (1/8 .. 8/8) that still gives at least
// minWidth x minHeight and is not resized further; other formats, and sizes of 0, give the whole picture.
int KitLoadMemoryReduced(const QByteArray& bytes, KitBitmap* out, int minWidth, int minHeight);

// Reads the Exif fields of a picture under their comment numbers; a missing field is simply absent.
// Returns the number of fields found (0 is no failure), or an error code when the file cannot be read.
int KitReadComments(const QString& path, KitComments* out);
// One comment: the number of bytes put into out, 0 when the file lacks it.
int KitReadComment(const QString& path, int number, QByteArray* out);

int KitCopyBitmap(KitBitmap* dest, const KitBitmap& source);
void KitFreeBitmap(KitBitmap* bitmap);
// A copy of an image painted elsewhere (a screen capture, a resource picture).
int KitBitmapFromImage(KitBitmap* out, const QImage& image);

int KitResizeBitmap(KitBitmap* bitmap, int width, int height, unsigned flags = KitResize::Fast);
// Angle in hundredths of a degree, positive = clockwise on screen. Quarter turns are exact and always give
// the whole picture (width and height swap). Other angles keep the bitmap's size unless KitRotate::Resize is
// set; uncovered corners get the fill colour.
int KitRotateBitmap(KitBitmap* bitmap, int angle, unsigned flags, COLORREF fill);
// A part of the bitmap (same coordinates, clipped); an empty rectangle gives InvalidSize.
int KitTrimBitmap(KitBitmap* bitmap, const QRect& rect);

// Colour corrections in place, as the correction dialog gives its values.
// Each channel stretched so that 0.5 % of the pixels lie below and above the new range.
int KitAutoColorLevel(KitBitmap* bitmap);
// Noise removal: every channel the median of a window x window box (edges repeated); window 1..64.
int KitMedianFilter(KitBitmap* bitmap, int window);
// Brightness -1000..1000: every channel moved that many thousandths of its way to white (or black).
int KitChangeBrightness(KitBitmap* bitmap, int change);
// Contrast -1000..1000: distances from middle grey scaled by 2^(3 x change / 1000).
int KitChangeContrast(KitBitmap* bitmap, int change);
// Hue -360..360 degrees, turned about the grey axis (luma kept).
int KitChangeHue(KitBitmap* bitmap, int degrees);
// Saturation -1000..1000: distances from each pixel's grey scaled by 1 + change / 1000.
int KitChangeSaturation(KitBitmap* bitmap, int change);
// A palette (8 or 4 bits: 256 colours, dithered; grey pictures stay grey) or black and white (1 bit).
int KitReduceColors(KitBitmap* bitmap, int bitsPerPixel);

// Bitmaps here are always stored top-down: view and bitmap orientation are the same.
inline QRect KitRectToBitmap(const KitBitmap&, const QRect& rect)
{
    return rect;
}
inline QRect KitRectToView(const KitBitmap&, const QRect& rect)
{
    return rect;
}

// Process-wide paint mode. Returns the previous mode.
unsigned KitSetDisplayMode(unsigned mask, unsigned value);
unsigned KitGetDisplayMode();

// Paints source (bitmap pixels) into dest (painter coordinates), limited to clip (an empty clip = no limit).
// The ordinary form ignores transparency; the transparent form lets the background show through.
int KitPaintBitmap(QPainter* painter, const KitBitmap& bitmap, const QRect& source, const QRect& dest,
                   const QRect& clip = QRect());
int KitPaintBitmapTransparent(QPainter* painter, const KitBitmap& bitmap, const QRect& source,
                              const QRect& dest, const QRect& clip = QRect());

// An ordered list of bitmaps (the thumbnail lists keep their pictures in one).
class KitBitmapList
{
public:
    int Count() const { return int(m_items.size()); }
    // index -1 or Count() appends. Returns the index used.
    int Insert(int index, const KitBitmap& bitmap);
    int Get(int index, KitBitmap* out) const;
    int Set(int index, const KitBitmap& bitmap);
    // Deletes count items from index (clipped to the list).
    int Delete(int index, int count);
    void Clear() { m_items.clear(); }

private:
    std::vector<KitBitmap> m_items;
};
