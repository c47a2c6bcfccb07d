#pragma once
// Layout templates: "layout%d.ini" files (section [layout], CP932, profile semantics) that say where a page's
// photo frames, reference-drawing frames and text frames lie. The shipped set is in the program folder's
// "Album/Layout/"; templates the user writes go to the same folder under the user's data folder, which is
// searched first.

#include "albumrecords.h"

#include <QImage>
#include <QList>
#include <QString>
#include <array>

struct LayoutTemplate
{
    int number = 0;  // n of "layout%d.ini"
    QString path;    // the user's file when there is one, else the shipped one
    QString name;    // cut to the album header's field
    QString preview; // "layout%d.png" beside it
};

namespace AlbumLayout {
constexpr int PreviewWidth = 142;
constexpr int PreviewHeight = 200;
QString ProgramFolder();
QString UserFolder();
} // namespace AlbumLayout

// Eight comma-separated integers: the corners (x1,y1) .. (x4,y4). Fewer than eight reject the entry.
BOOL ParsePoints(const QString& text, std::array<QPoint, 4>* corners);
// Hexadecimal read from the last character backwards, four bits per character; other characters count 0.
int HexToInt(const QString& text);
// Reads a template into page items: the photo frames (the frame count), then the drawing frames beyond it,
// and the text frames. 0 when the file is missing or its photo-frame count is not 1 to 63.
BOOL ReadLayoutFile(const QString& path, AlbumPageItems* out);
// Every template of both folders, by number.
QList<LayoutTemplate> ListLayoutTemplates();
// The path of the first template whose name equals the given one ignoring case; empty when none.
QString FindLayoutFile(const QString& name);
// Writes a page as a new template (without a name) into the user's folder under the first number that
// neither folder uses, with the page picture fitted into 142 x 200 as its preview. The path written, or
// empty when it could not be written.
QString WriteLayoutFile(const AlbumPageItems& page, const QImage& pagePicture);
