#pragma once
// JPEG through libjpeg-turbo: header reading without decoding, and decoding at a reduced DCT scale.
// Internal to the imaging layer.

#include <QImage>

struct JpegHeader
{
    int width = 0;
    int height = 0;
    int components = 0;
};

// Reads the frame header from the stream's markers. Returns a KitError code.
int JpegReadHeader(const uchar* data, qint64 size, JpegHeader* out);

// Decodes the stream. With minWidth and minHeight above 0 the picture is decoded at the smallest scale
// (1/8 .. 8/8) that still gives at least that size; the result is not resized further.
// Grey pictures give Grayscale8 unless colour is asked for (forceColour); colour gives RGB32.
// Returns a KitError code; a stream that ends before the picture does is a read error, and so is a
// picture larger than the imaging layer's memory limit (refused before its pixels are allocated).
int JpegDecode(const uchar* data, qint64 size, int minWidth, int minHeight, bool forceColour, QImage* out);
