#pragma once
// Rare picture formats through ImageMagick. Internal to the imaging layer.

#include <QByteArray>
#include <QImage>

struct KitFileInfo;

// All three return a KitError code. The coder name is ImageMagick's ("PCX", "PSD", ...); the bytes are read
// only with that coder, never by a guess of ImageMagick's own.
int MagickReadInfo(const uchar* data, qint64 size, const QByteArray& coder, KitFileInfo* info);
int MagickDecode(const uchar* data, qint64 size, const QByteArray& coder, QImage* out);
int MagickEncode(const QImage& image, const QByteArray& coder, QByteArray* out);
