#pragma once
// The item master of the information grids: what each row asks for, how it is typed and how much of
// it fits. Rows come from the project's own table MItem when it has one, else from Common.mdb.

#include <QList>
#include <QString>

class CDatabase;
class CProjectStore;

// One row of the item master, its texts cut to the widths the grids keep.
struct _ITEMROW
{
    QString name;           // 項目名, 30 bytes
    QString content;        // 記入内容, 127 bytes
    QString expressionName; // ﾃﾞｰﾀ表現名, 26 bytes
    QString expressionCode; // ﾃﾞｰﾀ表現, 5 bytes: Z, A, a and 9 count
    short length = 0;       // LENGTH: characters (half-width ones for codes without Z)
    short necessity = 0;    // 必要度
    short necessity2 = 0;   // 必要度2: 1 required, 2 required under conditions, 0 optional

    QString example; // 記入例, 101 bytes

    bool operator==(const _ITEMROW&) const = default;
};

namespace ItemMaster {

inline const QString kPhotoCategory = QStringLiteral("PHOTO");
inline const QString kDrawingCategory = QStringLiteral("ADD");
inline const QString kProjectCategory = QStringLiteral("TOVIK");

// Reads the rows of one category in Renban order from a table ("MItem" or "M項目") of an open
// database. False on a database error, with its text in error; the rows read so far stay in rows.
bool ReadRows(CDatabase& db, const QString& table, const QString& category, QList<_ITEMROW>* rows,
              QString* error);

// The rows of the photo dialog's grids: the project's MItem when it has one, else Common.mdb's
// M項目 (opened read-only for the call). False when Common.mdb cannot be opened (no rows) or on a
// database error; error holds the engine's text.
bool ReadPhotoRows(CProjectStore* store, const QString& category, QList<_ITEMROW>* rows, QString* error);

// The mark of column 0 and its label colour (COLORREF) by 必要度2; an unknown value gets no mark.
QString NecessityMark(int necessity2);
unsigned NecessityColour(int necessity2);

} // namespace ItemMaster
