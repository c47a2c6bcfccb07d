#pragma once
// Carries a camera's Exif segment into a newly written JPEG. Internal to the imaging layer.

#include <QByteArray>

// Puts the Exif segment (marker, length, contents) into the JPEG bytes, with the orientation reset to upright
// and the pixel size set to width x height, since the pixels were written as they stand.
void KitCarryExif(QByteArray* jpeg, const QByteArray& segment, int width, int height);
