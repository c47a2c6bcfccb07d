#pragma once
// The photo record and its reference drawings: one TPhoto row with its TPhotoAdd rows.
// Text fields hold at most (width - 1) CP932 bytes; the widths below are the record's interface.

#include "wintypes.h"

#include <QList>
#include <QString>

// One reference drawing of a photo (one TPhotoAdd row; the row also carries the photo's FileName).
struct _PHOTOADD
{
    QString FileNameAdd;  // "D%07d.JPG" or "D%07d.TIF", beside its photo
    QString JapaneseName; // the drawing's file name at its source
    QString Title;
    QString Spare;
    int Width = 0;
    int Height = 0;
    qint64 filesize = 0;

    bool operator==(const _PHOTOADD&) const = default;
};
// Every member moves by its bytes: a list of records grows by moving memory, not record by record.
Q_DECLARE_TYPEINFO(_PHOTOADD, Q_RELOCATABLE_TYPE);

// One photo of a project.
struct _PHOTODATA
{
    QString FileName;     // "P%07d.JPG", the key of the row
    QString JapaneseName; // the photo's file name at its source
    QString MediaNo;
    QString FileInfoSpare;
    QString Title;
    QString MajorClass; // "工事" for photos added from a file
    QString Category;   // one of the project's photo categories
    QString WorkType;   // folder levels below the project folder, in order
    QString WorkKind;
    QString WorkDetail;
    QString WorkSpare1;
    QString WorkSpare2;
    QString Place;
    SYSTEMTIME ShotDate; // all zero: no date
    QString ShotSpare;
    QString ControlValue;
    QString ControlSpare;
    QString Situation;
    QString ContractorNote;
    QString PhotoInfoSpare;
    short Representative = 0; // non-zero: representative photo
    int sortNo = 0;           // display order chosen by the user
    int FolderOrder = 0;      // sequence number of the photo's folder, set by the library tree (not stored)
    int Width = 0;
    int Height = 0;
    qint64 filesize = 0;
    quint8 Submit = 0;     // non-zero: for submission
    QList<_PHOTOADD> Refs; // reference drawings, in FileNameAdd order as read, new ones appended

    bool operator==(const _PHOTODATA&) const = default;
};
Q_DECLARE_TYPEINFO(_PHOTODATA, Q_RELOCATABLE_TYPE);

// Field widths in bytes, terminator included (a field keeps at most width - 1 CP932 bytes).
namespace PhotoWidth {
constexpr int FileName = 13;
constexpr int JapaneseName = 255;
constexpr int MediaNo = 9;
constexpr int FileInfoSpare = 255;
constexpr int Title = 129;
constexpr int MajorClass = 17;
constexpr int Category = 33;
constexpr int WorkType = 129; // each of the five work-type levels
constexpr int Place = 130;
constexpr int Spare = 255; // ShotSpare, ControlValue, ControlSpare, Situation, ContractorNote, PhotoInfoSpare
} // namespace PhotoWidth

namespace RefWidth {
constexpr int FileNameAdd = 13;
constexpr int JapaneseName = 255;
constexpr int Title = 129;
constexpr int Spare = 255;
} // namespace RefWidth

// The text cut to fit a field of the given width (at most width - 1 CP932 bytes, whole characters).
QString FitField(const QString& text, int width);
