#pragma once
// The rules of the photo information grids that need no window: which record field each grid row
// fills (by the project's applied standard), how a field reads as grid text and back, how typed text
// is checked against its item-master row, and which list items a dialog pages through.

#include "itemmaster.h"
#include "photodata.h"

#include <QList>
#include <QString>

class CPhotoInfoRules
{
public:
    // The record fields a photo grid row can fill.
    enum Field
    {
        JapaneseName,
        FileInfoSpare,
        Title,
        MajorClass,
        Category,
        WorkType,
        WorkKind,
        WorkDetail,
        WorkSpare1,
        WorkSpare2,
        Place,
        ShotDate,
        ShotSpare,
        Representative,
        ControlValue,
        ControlSpare,
        Situation,
        ContractorNote,
        PhotoInfoSpare
    };
    // The fields a drawing grid row fills (rows 1 to 3).
    enum DrawingField
    {
        DrawingJapaneseName,
        DrawingTitle,
        DrawingSpare
    };

    // The fields of grid rows 1, 2, ... for a standard code (compared exactly): 14 rows for the two
    // newer standards, 18 for every other.
    static QList<Field> PhotoLayout(const QString& standardCode);
    static QList<DrawingField> DrawingLayout();

    // A field as the grid shows it (the date "%04d-%02d-%02d", the representative flag as a number).
    static QString FieldText(const _PHOTODATA& photo, Field field);
    // Stores grid text into a field: texts cut to the field, the date and the flag parsed. A text equal
    // to FieldText leaves the field unchanged; a date typed without a time keeps the field's time of day.
    static void StoreField(_PHOTODATA* photo, Field field, const QString& text);
    // The field's width in bytes with its terminator (at most width - 1 CP932 bytes); 0 for the
    // date and the flag, which are not text.
    static int FieldWidth(Field field);

    // The item name a row shows when the item master has no row for it.
    static QString FieldName(Field field);
    // The fixed mark of a field where no item master is read: 1 ◎, 2 ○, 0 △ (newer: the 14-row layout).
    static int FieldMark(Field field, bool newer);
    static int DrawingFieldMark(DrawingField field);
    static QString DrawingFieldName(DrawingField field);

    static QString DrawingText(const _PHOTOADD& drawing, DrawingField field);
    static void StoreDrawingField(_PHOTOADD* drawing, DrawingField field, const QString& text);
    static int DrawingFieldWidth(DrawingField field);

    // The outcome of checking a typed text: accepted with the text to keep (normalised), or refused
    // with the message to show.
    struct Check
    {
        bool accepted = false;
        QString text;
        QString message;
    };
    // Checks a typed text against its item row. A date row takes any date the common parser reads and
    // gives it as "%04d-%02d-%02d" (empty is accepted). Other rows: codes with Z keep the text and allow
    // 2 x LENGTH bytes, other codes are normalised by ApplyDataFormat and allow LENGTH bytes; neither
    // beyond fieldWidth - 1 bytes when fieldWidth is above 0. Text CP932 cannot hold is refused.
    static Check CheckText(const _ITEMROW& item, bool dateRow, int fieldWidth, const QString& text);
    // Whether an item of the photo grid is a date item (its name holds "年月日").
    static bool IsDateItem(const _ITEMROW& item);

    // One item of the opener's list, in display order.
    struct ListItem
    {
        QString path;
        int row = -1;   // the photo's index into the store's records, -1 for none
        int index = -1; // the item's own index in the list
        bool selected = false;
    };
    // The items a dialog pages through: the selected ones when two or more are selected, else all;
    // start is the position of the item whose index is key, or 0.
    static QList<ListItem> PagedItems(const QList<ListItem>& displayOrder, int key, int* start);
};
