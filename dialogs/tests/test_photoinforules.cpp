/*
 * Checks the rules behind the photo information grid without a dialog: which fields a standard
 * shows and in what order, how typed text is accepted or refused, how it is written into a record
 * and read back, and which photos are paged. CheckText returns the normalised text or a message,
 * while StoreField and StoreDrawingField change a record and FieldText gives the text a row
 * displays. The tests share no state: each builds its own rows and records, and most run a table
 * of cases through one rule.
 */
#include "codec.h"
#include "photoinforules.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using PhotoRules = CPhotoInfoRules;

// Builds a master row with just the three members the text check is given here. The name is what
// the length messages show in brackets, and the expression code selects the conversion applied to
// the typed text.
_ITEMROW Item(const char* name, const char* code, int length)
{
    _ITEMROW item;
    item.name = QString::fromUtf8(name);
    item.expressionCode = QString::fromUtf8(code);
    item.length = short(length);
    return item;
}

} // namespace

// Grid rows count from 1 and the layout list from 0, so row 2 is at(1), row 10 is at(9) and row 11
// is at(10).
TEST(PhotoInfoRules, LayoutFollowsTheStandardExactly)
{
    struct Case
    {
        const char* code;
        int rows;
        PhotoRules::Field row2, row10, row11;
    };
    // Two codes select the 14-row layout. A different code, a trailing space or an empty code
    // falls back to 18 rows.
    const Case cases[] = {
        {"土木200601-01", 14, PhotoRules::Title, PhotoRules::ShotDate, PhotoRules::Representative},
        {"土木200406-01", 14, PhotoRules::Title, PhotoRules::ShotDate, PhotoRules::Representative},
        {"土木200207-01", 18, PhotoRules::FileInfoSpare, PhotoRules::WorkSpare2, PhotoRules::Place},
        {"土木200601-01 ", 18, PhotoRules::FileInfoSpare, PhotoRules::WorkSpare2,
         PhotoRules::Place}, // compared exactly
        {"", 18, PhotoRules::FileInfoSpare, PhotoRules::WorkSpare2, PhotoRules::Place},
    };
    for (const Case& c : cases) {
        const QList<PhotoRules::Field> layout = PhotoRules::PhotoLayout(QString::fromUtf8(c.code));
        // The size is asserted before any indexing, because at(10) on a shorter list would be out
        // of range.
        ASSERT_EQ(layout.size(), c.rows) << c.code;
        EXPECT_EQ(layout.at(0), PhotoRules::JapaneseName) << c.code;
        EXPECT_EQ(layout.at(1), c.row2) << c.code;
        EXPECT_EQ(layout.at(9), c.row10) << c.code;
        EXPECT_EQ(layout.at(10), c.row11) << c.code;
        EXPECT_EQ(layout.last(), PhotoRules::PhotoInfoSpare) << c.code;
    }
    // Every field of the long layout appears once; the short one has no spare rows of the older set.
    const QList<PhotoRules::Field> full = PhotoRules::PhotoLayout(QString());
    // A set drops duplicates, so 18 distinct values mean that no field takes two rows.
    EXPECT_EQ(QSet<PhotoRules::Field>(full.begin(), full.end()).size(), 18);
    EXPECT_FALSE(full.contains(PhotoRules::Representative));
    const QList<PhotoRules::Field> newer = PhotoRules::PhotoLayout(QStringLiteral("土木200601-01"));
    // Situation goes along with the four spare fields, whereas PhotoInfoSpare stays as the last
    // row of both layouts.
    for (PhotoRules::Field older : {PhotoRules::FileInfoSpare, PhotoRules::WorkSpare2, PhotoRules::ShotSpare,
                                    PhotoRules::ControlSpare, PhotoRules::Situation})
        EXPECT_FALSE(newer.contains(older));
}

// The limit is counted in Shift-JIS bytes after conversion. A "Z" row allows two bytes per unit of
// length, so length 10 takes 10 kana or 20 Latin letters; a "9" row allows one, so length 4 takes
// four digits.
TEST(PhotoInfoRules, TypedTextIsCheckedAgainstItsRow)
{
    const _ITEMROW date = Item("撮影年月日", "9", 10);
    const _ITEMROW title = Item("写真タイトル", "Z", 10);
    const _ITEMROW figures = Item("番号", "9", 4);
    const _ITEMROW code = Item("工事番号", "A9", 6);
    const _ITEMROW wide = Item("写真-大分類", "Z", 60); // the master allows more than the field keeps
    const _ITEMROW narrowField = Item("番号", "9", 40);
    const QString tooLong10 = QStringLiteral("[写真タイトル]は10文字以内で入力して下さい。");
    // The cases point at the rows above, which must outlive the table. A width of 0 sets no cap
    // from the record; otherwise one byte of it is held back, so 17 leaves 16 bytes, or 8 kanji.
    struct Case
    {
        const _ITEMROW* item;
        bool dateRow;
        int width;
        QString typed;
        bool accepted;
        QString kept;    // when accepted
        QString message; // when refused (a prefix)
    };
    // Conversion comes before the length check: full-width digits become half-width, a "9" row
    // drops everything that is not a digit, and an "A9" row also turns letters to upper case. An
    // empty date is accepted, but a day missing from the calendar, such as 30 February, is
    // refused.
    const Case cases[] = {
        {&date, true, 0, "2005/3/7", true, "2005-03-07", {}},
        {&date, true, 0, "2005-03-07", true, "2005-03-07", {}},
        {&date, true, 0, "", true, "", {}},
        {&date, true, 0, "2005/2/30", false, {}, "正しい日付を入力して下さい。"},
        {&date, true, 0, "昨日", false, {}, "正しい日付を入力して下さい。"},
        {&title, false, 129, QString(10, QChar(u'あ')), true, QString(10, QChar(u'あ')), {}},
        {&title, false, 129, QString(11, QChar(u'あ')), false, {}, tooLong10},
        {&title, false, 129, QString(20, 'a'), true, QString(20, 'a'), {}}, // bytes, not characters
        {&title, false, 129, QString(21, 'a'), false, {}, tooLong10},
        {&title, false, 129, QStringLiteral("東京〜大阪"), true, QStringLiteral("東京〜大阪"), {}},
        {&title, false, 129, QStringLiteral("한글"), false, {}, "使用できない文字が含まれています。\n한글"},
        {&figures, false, 0, QStringLiteral("１２３４"), true, "1234", {}},
        {&figures, false, 0, QStringLiteral("No.１２ｱ"), true, "12", {}},
        {&figures, false, 0, QStringLiteral("１２３４５"), false, {}, "[番号]は4文字以内で入力して下さい。"},
        {&code, false, 0, QStringLiteral("ｈ１８－ab"), true, "H18-AB", {}},
        // The record's width caps a longer LENGTH, and the message names the real limit.
        {&wide, false, 17, QString(8, QChar(u'工')), true, QString(8, QChar(u'工')), {}},
        {&wide, false, 17, QString(9, QChar(u'工')), false, {}, "[写真-大分類]は8文字以内で入力して下さい。"},
        {&narrowField, false, 13, QString(12, '7'), true, QString(12, '7'), {}},
        {&narrowField, false, 13, QString(13, '7'), false, {}, "[番号]は12文字以内で入力して下さい。"},
    };
    for (const Case& c : cases) {
        const PhotoRules::Check check = PhotoRules::CheckText(*c.item, c.dateRow, c.width, c.typed);
        EXPECT_EQ(check.accepted, c.accepted) << qPrintable(c.typed);
        if (c.accepted) {
            EXPECT_EQ(check.text, c.kept) << qPrintable(c.typed);
        } else {
            EXPECT_TRUE(check.message.startsWith(c.message)) << qPrintable(check.message);
        }
    }
}

TEST(PhotoInfoRules, FieldsReadAsGridTextAndBack)
{
    _PHOTODATA photo;
    PhotoRules::StoreField(&photo, PhotoRules::ShotDate, QStringLiteral("2006-06-15"));
    EXPECT_EQ(PhotoRules::FieldText(photo, PhotoRules::ShotDate), QStringLiteral("2006-06-15"));
    PhotoRules::StoreField(&photo, PhotoRules::ShotDate, QString());
    // Empty text clears the whole date structure, time of day included.
    EXPECT_EQ(photo.ShotDate, SYSTEMTIME{});
    EXPECT_EQ(PhotoRules::FieldText(photo, PhotoRules::ShotDate), QString());
    PhotoRules::StoreField(&photo, PhotoRules::Representative, QStringLiteral("1"));
    EXPECT_EQ(photo.Representative, 1);
    EXPECT_EQ(PhotoRules::FieldText(photo, PhotoRules::Representative), QStringLiteral("1"));
    // A text is cut to its field on a character boundary.
    PhotoRules::StoreField(&photo, PhotoRules::MajorClass, QString(20, QChar(u'工')));
    // Twenty kanji need 40 bytes; the field keeps 16, which is 8 whole characters.
    EXPECT_EQ(photo.MajorClass, QString(8, QChar(u'工')));
    for (PhotoRules::Field field : PhotoRules::PhotoLayout(QString())) {
        // The sample text is not a date, so the date row is left to the checks above.
        if (field == PhotoRules::ShotDate)
            continue;
        // A fresh record for each field keeps a value stored by an earlier pass from hiding a
        // field that is written to the wrong member.
        _PHOTODATA record;
        PhotoRules::StoreField(&record, field, QStringLiteral("値"));
        EXPECT_EQ(PhotoRules::FieldText(record, field), QStringLiteral("値")) << int(field);
        EXPECT_FALSE(PhotoRules::FieldName(field).isEmpty());
    }
    _PHOTOADD drawing;
    for (PhotoRules::DrawingField field : PhotoRules::DrawingLayout())
        PhotoRules::StoreDrawingField(&drawing, field,
                                      QString::number(int(field)) + QString(200, QChar(u'図')));
    // The title is stored again without its leading digit. Two-byte characters alone must then
    // fill the field up to its width less one byte.
    PhotoRules::StoreDrawingField(&drawing, PhotoRules::DrawingTitle, QString(200, QChar(u'図')));
    EXPECT_EQ(Sjis::ByteCount(drawing.Title), RefWidth::Title - 1);
    EXPECT_TRUE(drawing.JapaneseName.startsWith('0'));
    EXPECT_TRUE(drawing.Spare.startsWith('2'));
}

// Storing compares the new text with what the row already shows, so an untouched row must not lose
// data that the grid leaves out.
TEST(PhotoInfoRules, AnEditKeepsWhatTheGridDoesNotShow)
{
    SYSTEMTIME shot;
    shot.wYear = 2026;
    shot.wMonth = 11;
    shot.wDay = 3;
    shot.wHour = 9;
    shot.wMinute = 13;
    struct Case
    {
        const char* text;
        const char* stored; // FormatSystemTime-like "YYYY-MM-DD hh:mm:ss", empty for no date
    } const cases[] = {
        {"2026-11-03", "2026-11-03 09:13:00"}, // shown as it was: unchanged
        {"2026/11/4", "2026-11-04 09:13:00"},  // another day keeps the time of day
        {"2026-11-05 17:30", "2026-11-05 17:30:00"},
        {"", ""},
    };
    for (const Case& c : cases) {
        _PHOTODATA photo;
        photo.ShotDate = shot;
        PhotoRules::StoreField(&photo, PhotoRules::ShotDate, QString::fromUtf8(c.text));
        const SYSTEMTIME& t = photo.ShotDate;
        // Year 0 stands for no date, matching the empty expected text.
        const QString stored = t.wYear == 0
                                   ? QString()
                                   : QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth,
                                                       t.wDay, t.wHour, t.wMinute, t.wSecond);
        EXPECT_EQ(stored, QString::fromUtf8(c.stored)) << c.text;
    }

    // A text longer than its field (an older record) stays whole while its row is not edited.
    _PHOTODATA photo;
    photo.Title = QString(200, QChar(u'長'));
    // Writing back the displayed text counts as no edit. The 200 characters take 400 bytes, far
    // over the field, and would be cut if they were stored as new text.
    PhotoRules::StoreField(&photo, PhotoRules::Title, PhotoRules::FieldText(photo, PhotoRules::Title));
    EXPECT_EQ(photo.Title.size(), 200);
    _PHOTOADD drawing;
    drawing.Title = QString(200, QChar(u'図'));
    PhotoRules::StoreDrawingField(&drawing, PhotoRules::DrawingTitle, drawing.Title);
    EXPECT_EQ(drawing.Title.size(), 200);
}

// Fewer than two selected items page the whole list. The start is the position of the key item
// within the paged list, or 0 when it is not there.
TEST(PhotoInfoRules, PagedItemsAreTheSelectionOfTwoOrMore)
{
    auto items = [](std::initializer_list<bool> selected) {
        QList<PhotoRules::ListItem> list;
        int i = 0;
        for (bool s : selected) {
            // The second value is 10 more than the index, so confusing the two would show up in
            // the results.
            list.append({QStringLiteral("/p/%1.JPG").arg(i), 10 + i, i, s});
            ++i;
        }
        return list;
    };
    struct Case
    {
        QList<PhotoRules::ListItem> list;
        int key;
        QList<int> paged; // item indexes
        int start;
    };
    // With items 1 and 3 paged, key 3 starts at position 1. With only item 1 selected, all five
    // are paged and key 3 starts at 3: the key decides, not the selection.
    const Case cases[] = {
        {items({false, true, false, true, false}), 3, {1, 3}, 1},
        {items({false, true, false, true, false}), 2, {1, 3}, 0}, // the key is not paged
        {items({false, true, false, false, false}), 3, {0, 1, 2, 3, 4}, 3},
        {items({false, false, false}), -1, {0, 1, 2}, 0},
        {items({}), 0, {}, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that the start is written even for an empty list, where 0 is
        // expected.
        int start = -1;
        const QList<PhotoRules::ListItem> paged = PhotoRules::PagedItems(c.list, c.key, &start);
        QList<int> indexes;
        for (const PhotoRules::ListItem& item : paged)
            indexes << item.index;
        EXPECT_EQ(indexes, c.paged) << c.key;
        EXPECT_EQ(start, c.start) << c.key;
    }
}
