/*
 * Reads, decodes and encodes pictures held in memory through ImageMagick and turns its exceptions
 * into KitError codes. Reading goes through one helper that fixes the coder, asks for the first
 * frame and either pings the data or reads the pixels. Decoding then has ImageMagick write its
 * pixels straight into a 32-bit QImage, and encoding hands it a QImage's rows in the same byte
 * order. The library is initialised once, by whichever function is called first.
 */
#include "magickcodec.h"

#include "imaging.h"

#include <Magick++.h>
#include <mutex>

namespace {

void initialiseOnce()
{
    // Several threads may make the first call together: one initialises while the others wait
    // until it is done.
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

// ImageMagick refuses a coder its policy forbids or one it lacks a delegate for: not supported here.
int errorFor(const Magick::Exception& error)
{
    if (dynamic_cast<const Magick::ErrorPolicy*>(&error) ||
        dynamic_cast<const Magick::ErrorMissingDelegate*>(&error)) {
        return KitError::NotSupported;
    }
    if (dynamic_cast<const Magick::ErrorResourceLimit*>(&error)) {
        return KitError::NoMemory;
    }
    // The first letter is left out of both search texts, so "Unexpected end" and "unexpected end"
    // both match.
    const std::string what = error.what();
    if (what.find("nexpected end") != std::string::npos ||
        what.find("nsufficient image data") != std::string::npos) {
        return KitError::FileRead;
    }
    return KitError::FileFormat;
}

// Warning derives from Exception, so its handler has to come first or a mere warning would count
// as a failure.
bool readFirstFrame(Magick::Image& image, const uchar* data, qint64 size, const QByteArray& coder, bool ping,
                    int* error)
{
    initialiseOnce();
    try {
        image.quiet(true);
        image.magick(coder.toStdString());
        image.subRange(1);
        Magick::Blob blob(data, size_t(size));
        if (ping) {
            image.ping(blob);
        } else {
            image.read(blob);
        }
        return true;
    } catch (const Magick::Warning&) {
        // A warning still leaves a picture.
        return image.columns() > 0 && image.rows() > 0;
    } catch (const Magick::Exception& e) {
        *error = errorFor(e);
        return false;
    }
}

} // namespace

int MagickReadInfo(const uchar* data, qint64 size, const QByteArray& coder, KitFileInfo* info)
{
    Magick::Image image;
    // Preset because a warning that leaves no picture makes readFirstFrame return false without
    // setting the error.
    int error = KitError::FileFormat;
    if (!readFirstFrame(image, data, size, coder, true, &error)) {
        return error;
    }
    info->width = int(image.columns());
    info->height = int(image.rows());
    if (info->width <= 0 || info->height <= 0) {
        return KitError::FileFormat;
    }
    const bool grey = image.type() == Magick::GrayscaleType || image.type() == Magick::BilevelType;
    // Alpha decides first: a grey picture with alpha reports 32 bits, an opaque grey one 8 and any
    // other opaque one 24.
    info->bitsPerPixel = image.matte() ? 32 : (grey ? 8 : 24);
    if (image.matte()) {
        info->flags |= KitInfoFlag::Transparency;
    }
    return KitError::Success;
}

int MagickDecode(const uchar* data, qint64 size, const QByteArray& coder, QImage* out)
{
    Magick::Image image;
    int error = KitError::FileFormat;
    if (!readFirstFrame(image, data, size, coder, false, &error)) {
        return error;
    }
    const int width = int(image.columns());
    const int height = int(image.rows());
    if (width <= 0 || height <= 0) {
        return KitError::FileFormat;
    }
    const bool alpha = image.matte();
    // On a little-endian machine these pixels lie in memory as B, G, R, A, the order that the map
    // strings "BGRA" and "BGRP" name; P stands for a byte without alpha.
    QImage result(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // QImage reports a failed allocation by being null, not by throwing.
    if (result.isNull()) {
        return KitError::NoMemory;
    }
    try {
        // ImageMagick fills rows without padding; QImage rows of 32-bit pixels have none either.
        image.write(0, 0, size_t(width), size_t(height), alpha ? "BGRA" : "BGRP", Magick::CharPixel,
                    result.bits());
    } catch (const Magick::Exception& e) {
        return errorFor(e);
    }
    *out = std::move(result);
    return KitError::Success;
}

int MagickEncode(const QImage& source, const QByteArray& coder, QByteArray* out)
{
    initialiseOnce();
    const bool alpha = source.hasAlphaChannel();
    // Brings any source format to the layout the map strings describe: four bytes a pixel, no
    // padding between rows and colours not multiplied by alpha.
    const QImage image = source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    try {
        Magick::Image picture(size_t(image.width()), size_t(image.height()), alpha ? "BGRA" : "BGRP",
                              Magick::CharPixel, image.constBits());
        picture.quiet(true);
        picture.matte(alpha);
        // The converted image is 32-bit even for a grey source, so the source is asked and the
        // picture marked as grey again.
        if (source.format() == QImage::Format_Grayscale8) {
            picture.type(Magick::GrayscaleType);
        }
        picture.magick(coder.toStdString());
        Magick::Blob blob;
        picture.write(&blob);
        *out = QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
        return out->isEmpty() ? KitError::FileWrite : KitError::Success;
    } catch (const Magick::Exception& e) {
        const int error = errorFor(e);
        // The fallback code of errorFor speaks of a bad input format; when encoding it becomes a
        // write error, and the other codes pass through.
        return error == KitError::FileFormat ? KitError::FileWrite : error;
    }
}
