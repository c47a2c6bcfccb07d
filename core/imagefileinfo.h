#pragma once
// What the program knows about one picture file: name, dates and size from the file system, the pixel size
// from the picture's header and, for JPEG pictures, the camera's Exif fields.

#include "wintypes.h"

#include <QString>

// Texts keep the byte widths of the design (counted in CP932 bytes, cut on a character boundary).
struct _IMGFILEINFO
{
    QString fileName; // 253 bytes: the last element of the path
    FILETIME lastWriteTime;
    FILETIME shootingTime;  // creation time; for JPEG pictures the Exif original date (zero when missing)
    FILETIME storingTime;   // creation time; for JPEG pictures the Exif digitized date (zero when missing)
    QString artist;         // 69 bytes
    QString copyright;      // 69 bytes
    QString description;    // 99 bytes (a new photo takes it as its title)
    QString make;           // 69 bytes
    QString model;          // 69 bytes
    float exifVersion = 0;  // "0220" gives 2.20
    float exposureBias = 0; // rationals with one decimal
    float maxAperture = 0;
    float subjectDistance = 0;
    quint8 meteringMode = 0;
    quint8 lightSource = 0;
    quint8 flash = 0;
    float focalLength = 0;
    QString exposureTime; // "numerator/denominator", 15 bytes
    float fNumber = 0;
    quint8 exposureProgram = 0;
    quint16 isoSpeed = 0;
    QString userComment; // 199 bytes
    int width = 0;
    int height = 0;
    int fileSize = 0;
};

// Levels: 0 the file system only; 2 adds the picture's header; 1 adds that and, for JPEG pictures, the
// Exif fields. 0 when the file cannot be opened or, at levels 1 and 2, its header cannot be read; fields
// filled before the failure stay filled.
BOOL GetImageFileInfo(const QString& path, _IMGFILEINFO* info, int level);
