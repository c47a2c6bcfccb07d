#pragma once
// Carries a camera's Exif segment into a newly written JPEG. Internal to the imaging layer.

#include <QByteArray>

// Puts the Exif segment (marker, length, contents) into the JPEG bytes with the pixel size set to
// width x height. Pixels that were turned are written as they stand: their orientation is reset to upright;
// otherwise the camera's orientation still tells how to show them.
void KitCarryExif(QByteArray* jpeg, const QByteArray& segment, int width, int height, bool turned);
