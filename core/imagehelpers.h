#pragma once
// The program's side of the imaging layer: which files are pictures, which format code an extension
// stands for, the text of each error code, saving over protected files, converting files, and the small
// geometry routines of the tracker code (MapRange and GetPointDistance are with the number helpers).

#include "imaging/imaging.h"

#include <QPoint>
#include <QSize>
#include <QString>

// True when the text after the last '.' is one of the supported picture extensions (at most 5 characters,
// case ignored).
BOOL IsSupportedImageFile(const QString& fileName);
// The format code for an extension (with or without its dot, case ignored); -1 for any other.
int GetKitFileFormat(const QString& extension);
// The Japanese text for an imaging error code.
QString GetImageErrorText(int code);

// Saves through the imaging layer; a write-protected target is unprotected for the save and protected again
// afterwards, whether the save worked or not. Returns the layer's result.
int SaveImageFile(const QString& path, const KitBitmap& bitmap, int format, int bitsPerPixel,
                  int qualityFactor, unsigned flags = 0);
// Converts source into target with the format, depth, quality factor and, when size is given, that size.
// Every JPEG is the same format: a JPEG that needs no resizing is copied byte for byte, and a camera
// JPEG written anew keeps its Exif fields (pixel size updated). A JPEG reduced in size is decoded at the
// smallest DCT scale that covers the size. Returns 1 or the layer's error code; *sourceRead tells whether
// the source was read whole as a picture, so that a failure after it is the target's.
int ConvertImageFile(const QString& source, const QString& target, int format, int bitsPerPixel,
                     int qualityFactor, const QSize* size = nullptr, bool* sourceRead = nullptr);
// Whether the imaging layer reads the file as a whole picture: its format told by its bytes and every
// pixel decoded (a JPEG at its smallest scale, which still reads the whole stream). Returns 1 or the
// layer's error code; *format gets the format code the bytes show.
int CheckImageFile(const QString& path, int* format = nullptr);
// A picture of the program's resources (":/...") as a bitmap.
BOOL LoadBitmapResource(KitBitmap* out, const QString& resourceName);

// Direction from point 1 to point 2 in hundredths of a degree, 0..35999, counter-clockwise on screen.
// Two equal points give 0.
int GetLineAngle(int x1, int y1, int x2, int y2);
// Turns (x, y) around the centre by the angle in degrees (screen coordinates), truncating.
void RotatePoint(float degrees, int centreX, int centreY, int* x, int* y);
QPoint GetMidPoint(int x1, int y1, int x2, int y2);
int GetDistance(int x1, int y1, int x2, int y2);
