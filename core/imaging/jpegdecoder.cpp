#include "jpegdecoder.h"

#include "imaging.h"
#include "kitimagebuffer.h"
#include "kitlimits.h"

#include <csetjmp>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

namespace {

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool truncated = false;
    bool tooLarge = false; // the decoder's own buffers would pass the memory limit
};

constexpr qint64 kMemoryLimitBytes = qint64(kKitAllocationLimitMB) * 1024 * 1024;

void onError(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    const int code = errors->base.msg_code;
    errors->tooLarge = code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY;
    std::longjmp(errors->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level)
{
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && errors->base.msg_code == JWRN_JPEG_EOF) {
        errors->truncated = true;
    }
}

// Everything the decoder touches lives here, outside the frame that setjmp marks.
struct DecodeState
{
    jpeg_decompress_struct cinfo;
    ErrorManager errors;
    QImage image;
    QImage cmykRow;
    bool created = false;
};

void convertCmykRow(const uchar* cmyk, QRgb* out, int width, bool adobeInverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!adobeInverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

// Returns a KitError code. No object with a destructor may live in this frame: longjmp skips them.
int decodeInto(DecodeState& s, const uchar* data, qint64 size, int minWidth, int minHeight, bool forceColour)
{
    if (setjmp(s.errors.jump)) {
        return s.errors.truncated || s.errors.tooLarge ? KitError::FileRead : KitError::FileFormat;
    }
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    // Progressive and multi-scan pictures keep every coefficient of the whole picture, even when the
    // output is scaled down: those buffers stay within the same limit (there is no backing store).
    s.cinfo.mem->max_memory_to_use = long(kMemoryLimitBytes);
    jpeg_mem_src(&s.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&s.cinfo, TRUE);

    const int width = int(s.cinfo.image_width);
    const int height = int(s.cinfo.image_height);
    if (width <= 0 || height <= 0) {
        return KitError::FileFormat;
    }
    // One Huffman-coded scan holds every block of the picture, each in at least two bits (its DC
    // difference and the end of its AC coefficients); a progressive picture's first DC scans hold every
    // block in at least one bit. Fewer bytes cannot be this picture, and a few bytes must not make the
    // decoder set up the coefficient buffers of a gigapixel picture.
    if (!s.cinfo.arith_code) {
        qint64 blocks = 0;
        for (int c = 0; c < s.cinfo.num_components; ++c) {
            blocks += qint64(s.cinfo.comp_info[c].width_in_blocks) * s.cinfo.comp_info[c].height_in_blocks;
        }
        const qint64 blocksPerByte = jpeg_has_multiple_scans(&s.cinfo) ? 8 : 4;
        if (blocks / blocksPerByte > size) {
            return KitError::FileRead;
        }
    } else if (KitClaimsTooMuch(qint64(width) * height * 4, size)) {
        // Arithmetic coding can hold a block in less than a bit: such a picture is judged as the formats
        // that decode whole are.
        return KitError::FileRead;
    }
    s.cinfo.scale_num = 8;
    s.cinfo.scale_denom = 8;
    if (minWidth > 0 && minHeight > 0) {
        for (int num = 1; num <= 8; ++num) {
            const qint64 w = (qint64(width) * num + 7) / 8;
            const qint64 h = (qint64(height) * num + 7) / 8;
            if (w >= minWidth && h >= minHeight) {
                s.cinfo.scale_num = unsigned(num);
                break;
            }
        }
    }

    const bool grey = s.cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
    if (cmyk) {
        s.cinfo.out_color_space = JCS_CMYK;
    } else if (grey && !forceColour) {
        s.cinfo.out_color_space = JCS_GRAYSCALE;
    } else {
        s.cinfo.out_color_space = JCS_EXT_BGRX;
    }
    // A few bytes can claim a picture of gigabytes: the size is checked before anything is allocated.
    jpeg_calc_output_dimensions(&s.cinfo);
    const qint64 bytesPerPixel = s.cinfo.out_color_space == JCS_GRAYSCALE ? 1 : 4;
    if (qint64(s.cinfo.output_width) * qint64(s.cinfo.output_height) * bytesPerPixel > kMemoryLimitBytes) {
        return KitError::FileRead;
    }
    jpeg_start_decompress(&s.cinfo);

    const int outWidth = int(s.cinfo.output_width);
    const int outHeight = int(s.cinfo.output_height);
    const QImage::Format format =
        s.cinfo.out_color_space == JCS_GRAYSCALE ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    // A full-size photo's rows go to memory that is reused or mapped in huge pages.
    s.image = KitNewImage(QSize(outWidth, outHeight), format);
    if (s.image.isNull()) {
        return KitError::NoMemory;
    }
    if (cmyk) {
        s.cmykRow = QImage(outWidth * 4, 1, QImage::Format_Grayscale8);
        if (s.cmykRow.isNull()) {
            return KitError::NoMemory;
        }
    }
    // Adobe writes CMYK inverted; its marker tells.
    const bool adobeInverted = s.cinfo.saw_Adobe_marker;
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        const int y = int(s.cinfo.output_scanline);
        if (cmyk) {
            JSAMPROW row = s.cmykRow.bits();
            jpeg_read_scanlines(&s.cinfo, &row, 1);
            convertCmykRow(row, reinterpret_cast<QRgb*>(s.image.scanLine(y)), outWidth, adobeInverted);
        } else {
            JSAMPROW row = s.image.scanLine(y);
            jpeg_read_scanlines(&s.cinfo, &row, 1);
        }
        if (s.errors.truncated) {
            return KitError::FileRead;
        }
    }
    // The picture is complete; what follows it is of no interest.
    jpeg_abort_decompress(&s.cinfo);
    return KitError::Success;
}

quint16 be16(const uchar* p)
{
    return quint16(p[0] << 8 | p[1]);
}

} // namespace

int JpegReadHeader(const uchar* data, qint64 size, JpegHeader* out)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        return KitError::FileFormat;
    }
    qint64 pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF) {
            return KitError::FileFormat;
        }
        const uchar marker = data[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) {
            return KitError::FileFormat; // no frame header before the data
        }
        const qint64 length = be16(data + pos + 2);
        if (length < 2) {
            return KitError::FileFormat;
        }
        const bool frameHeader =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (pos + 10 > size) {
                return KitError::FileRead;
            }
            out->height = be16(data + pos + 5);
            out->width = be16(data + pos + 7);
            out->components = data[pos + 9];
            return out->width > 0 && out->height > 0 ? KitError::Success : KitError::FileFormat;
        }
        pos += 2 + length;
    }
    return KitError::FileRead;
}

int JpegDecode(const uchar* data, qint64 size, int minWidth, int minHeight, bool forceColour, QImage* out)
{
    DecodeState s;
    s.cinfo.err = jpeg_std_error(&s.errors.base);
    s.errors.base.error_exit = onError;
    s.errors.base.emit_message = onMessage;
    const int result = decodeInto(s, data, size, minWidth, minHeight, forceColour);
    if (s.created) {
        jpeg_destroy_decompress(&s.cinfo);
    }
    if (result == KitError::Success) {
        *out = std::move(s.image);
    }
    return result;
}
