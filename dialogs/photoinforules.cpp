/*
 * Converts photo and drawing records to grid text and back, and checks typed text against an
 * item-master row before it is stored. No state is kept between calls: everything works on the
 * record, row or list passed in. TextField and DrawingTextField turn a field value into a pointer
 * into the record, and reading and storing of text share them, so both always reach the same
 * member. CheckText only gives a verdict and the normalised text; nothing reaches a record until a
 * store method is called. The date and the representative flag are not text and take their own
 * branch in each method that reads or writes a photo.
 */
#include "photoinforules.h"

#include "codec.h"
#include "datetime.h"
#include "projectstore.h"
#include "texthelpers.h"

#include <climits>
#include <iterator>

namespace {

const QString kStandard200601 = QStringLiteral("土木200601-01");
const QString kStandard200406 = QStringLiteral("土木200406-01");

// Returns a pointer into the caller's record, so it is valid only as long as that record. ShotDate
// and Representative give null, and FieldText and StoreField dereference the result untested: both
// must deal with those two fields first. A new Field value needs a case here for the same reason.
QString* TextField(_PHOTODATA* photo, CPhotoInfoRules::Field field)
{
    using R = CPhotoInfoRules;
    switch (field) {
    case R::JapaneseName:
        return &photo->JapaneseName;
    case R::FileInfoSpare:
        return &photo->FileInfoSpare;
    case R::Title:
        return &photo->Title;
    case R::MajorClass:
        return &photo->MajorClass;
    case R::Category:
        return &photo->Category;
    case R::WorkType:
        return &photo->WorkType;
    case R::WorkKind:
        return &photo->WorkKind;
    case R::WorkDetail:
        return &photo->WorkDetail;
    case R::WorkSpare1:
        return &photo->WorkSpare1;
    case R::WorkSpare2:
        return &photo->WorkSpare2;
    case R::Place:
        return &photo->Place;
    case R::ShotSpare:
        return &photo->ShotSpare;
    case R::ControlValue:
        return &photo->ControlValue;
    case R::ControlSpare:
        return &photo->ControlSpare;
    case R::Situation:
        return &photo->Situation;
    case R::ContractorNote:
        return &photo->ContractorNote;
    case R::PhotoInfoSpare:
        return &photo->PhotoInfoSpare;
    case R::ShotDate:
    case R::Representative:
        break;
    }
    return nullptr;
}

QString* DrawingTextField(_PHOTOADD* drawing, CPhotoInfoRules::DrawingField field)
{
    switch (field) {
    case CPhotoInfoRules::DrawingJapaneseName:
        return &drawing->JapaneseName;
    case CPhotoInfoRules::DrawingTitle:
        return &drawing->Title;
    case CPhotoInfoRules::DrawingSpare:
        return &drawing->Spare;
    }
    return nullptr;
}

// The limit is put into the text as a number of characters, so a caller that measures in bytes
// converts it first, as the double-byte branch of CheckText does.
QString TooLong(const _ITEMROW& item, int limit)
{
    return QStringLiteral("[%1]は%2文字以内で入力して下さい。").arg(item.name).arg(limit);
}

} // namespace

QList<CPhotoInfoRules::Field> CPhotoInfoRules::PhotoLayout(const QString& standardCode)
{
    // The position in the list is the grid row less one, so the order matters as much as the
    // content. This layout drops FileInfoSpare, WorkSpare2, ShotSpare, ControlSpare and Situation
    // and is the only one with Representative: 19 fields less 5 make 14 rows.
    if (standardCode == kStandard200601 || standardCode == kStandard200406)
        return {JapaneseName,   Title,        MajorClass,     Category,      WorkType,
                WorkKind,       WorkDetail,   WorkSpare1,     Place,         ShotDate,
                Representative, ControlValue, ContractorNote, PhotoInfoSpare};
    return {JapaneseName, FileInfoSpare, Title,        MajorClass, Category,       WorkType,
            WorkKind,     WorkDetail,    WorkSpare1,   WorkSpare2, Place,          ShotDate,
            ShotSpare,    ControlValue,  ControlSpare, Situation,  ContractorNote, PhotoInfoSpare};
}

QList<CPhotoInfoRules::DrawingField> CPhotoInfoRules::DrawingLayout()
{
    return {DrawingJapaneseName, DrawingTitle, DrawingSpare};
}

QString CPhotoInfoRules::FieldText(const _PHOTODATA& photo, Field field)
{
    // Both non-text fields must return before the last line, because TextField has no pointer for
    // them.
    if (field == ShotDate)
        return CProjectStore::FormatDate(photo.ShotDate);
    if (field == Representative)
        return QString::number(photo.Representative);
    // The cast only lets one lookup serve reading and writing: the string is copied out and the
    // record is not changed.
    return *TextField(const_cast<_PHOTODATA*>(&photo), field);
}

void CPhotoInfoRules::StoreField(_PHOTODATA* photo, Field field, const QString& text)
{
    // The grid shows less than a field holds (the date without its time of day): a text left as shown
    // leaves the field as it was.
    if (text == FieldText(*photo, field))
        return;
    if (field == ShotDate) {
        SYSTEMTIME date;
        // Emptied or unreadable text clears the whole date, time of day included. A caller that
        // wants bad dates refused has to run CheckText first.
        if (!ParseDateTimeToSystemTime(text, &date) || text.isEmpty()) {
            photo->ShotDate = SYSTEMTIME{};
            return;
        }
        // Another day typed without a time keeps the time of day the photo was taken at.
        if (!text.contains(QLatin1Char(':'))) {
            // With 2024-05-01 14:30:00 in the field, typing 2024-05-02 gives 2024-05-02 14:30:00.
            // The old time is still in the record here, since the record is overwritten only after
            // this block.
            date.wHour = photo->ShotDate.wHour;
            date.wMinute = photo->ShotDate.wMinute;
            date.wSecond = photo->ShotDate.wSecond;
        }
        photo->ShotDate = date;
        return;
    }
    if (field == Representative) {
        photo->Representative = short(ParseInt(text));
        return;
    }
    *TextField(photo, field) = FitField(text, FieldWidth(field));
}

// The five work fields share one width. The default covers the spare fields and also ControlValue,
// Situation and ContractorNote, so a new field gets the spare width unless it has its own case.
// The 0 of the date and the flag also means "no cap" when it is passed to CheckText.
int CPhotoInfoRules::FieldWidth(Field field)
{
    switch (field) {
    case JapaneseName:
        return PhotoWidth::JapaneseName;
    case FileInfoSpare:
        return PhotoWidth::FileInfoSpare;
    case Title:
        return PhotoWidth::Title;
    case MajorClass:
        return PhotoWidth::MajorClass;
    case Category:
        return PhotoWidth::Category;
    case WorkType:
    case WorkKind:
    case WorkDetail:
    case WorkSpare1:
    case WorkSpare2:
        return PhotoWidth::WorkType;
    case Place:
        return PhotoWidth::Place;
    case ShotDate:
    case Representative:
        return 0;
    default:
        return PhotoWidth::Spare;
    }
}

QString CPhotoInfoRules::FieldName(Field field)
{
    // Indexed directly by the enum value, so the names must stand in the order of Field.
    static const char16_t* const kNames[] = {u"写真ファイル日本語名",
                                             u"写真ファイル情報予備",
                                             u"写真タイトル",
                                             u"写真-大分類",
                                             u"写真区分",
                                             u"工種",
                                             u"種別",
                                             u"細別",
                                             u"工種区分予備１",
                                             u"工種区分予備２",
                                             u"撮影箇所",
                                             u"撮影年月日",
                                             u"撮影情報予備",
                                             u"代表写真",
                                             u"施工管理値",
                                             u"施工管理値予備",
                                             u"状況説明",
                                             u"請負者説明",
                                             u"写真情報予備"};
    // PhotoInfoSpare is 18, so 19 names are required. This catches a missing or extra name but not
    // two swapped ones, and it relies on PhotoInfoSpare staying the last enumerator.
    static_assert(std::size(kNames) == PhotoInfoSpare + 1);
    return QString::fromUtf16(kNames[field]);
}

QString CPhotoInfoRules::DrawingFieldName(DrawingField field)
{
    // Also indexed by the enum value; here no assertion ties the count to DrawingField.
    static const char16_t* const kNames[] = {u"参考図ファイル日本語名", u"参考図タイトル", u"付加情報予備"};
    return QString::fromUtf16(kNames[field]);
}

QString CPhotoInfoRules::DrawingText(const _PHOTOADD& drawing, DrawingField field)
{
    return *DrawingTextField(const_cast<_PHOTOADD*>(&drawing), field);
}

void CPhotoInfoRules::StoreDrawingField(_PHOTOADD* drawing, DrawingField field, const QString& text)
{
    // Text left as shown is not passed through FitField again, so the field stays exactly as it
    // was.
    if (text == DrawingText(*drawing, field))
        return;
    *DrawingTextField(drawing, field) = FitField(text, DrawingFieldWidth(field));
}

int CPhotoInfoRules::DrawingFieldWidth(DrawingField field)
{
    switch (field) {
    case DrawingJapaneseName:
        return RefWidth::JapaneseName;
    case DrawingTitle:
        return RefWidth::Title;
    case DrawingSpare:
        return RefWidth::Spare;
    }
    return 0;
}

bool CPhotoInfoRules::IsDateItem(const _ITEMROW& item)
{
    // A substring test on the master's name: 撮影年月日, the name FieldName gives ShotDate, matches,
    // and so does a longer name around it.
    return item.name.contains(QStringLiteral("年月日"));
}

// The result starts as refused, and each path either sets accepted or fills in the message. The
// date branch comes first and looks at neither LENGTH nor fieldWidth.
CPhotoInfoRules::Check CPhotoInfoRules::CheckText(const _ITEMROW& item, bool dateRow, int fieldWidth,
                                                  const QString& text)
{
    Check check;
    if (dateRow) {
        // The text to keep stays empty, which StoreField turns into a cleared date if the field
        // held one.
        if (text.isEmpty()) {
            check.accepted = true;
            return check;
        }
        SYSTEMTIME date;
        // Parsing alone is not enough: a date without a year, or one FormatDate cannot write,
        // would have no grid text to keep.
        if (!ParseDateTimeToSystemTime(text, &date) || date.wYear == 0 ||
            CProjectStore::FormatDate(date).isEmpty()) {
            check.message = QStringLiteral("正しい日付を入力して下さい。");
            return check;
        }
        check.accepted = true;
        check.text = CProjectStore::FormatDate(date);
        return check;
    }
    // The record keeps at most fieldWidth - 1 bytes: a larger LENGTH of the master cannot be honoured.
    const int cap = fieldWidth > 0 ? fieldWidth - 1 : INT_MAX;
    if (item.expressionCode.contains('Z')) {
        if (!Sjis::CanEncode(text)) {
            check.message =
                QStringLiteral("使用できない文字が含まれています。\n%1").arg(Sjis::Unencodable(text));
            return check;
        }
        // LENGTH counts double-byte characters here, hence two bytes each. With LENGTH 20 and
        // fieldWidth 31, cap is 30, the limit is min(40, 30) = 30 bytes and the message names
        // min(20, 15) = 15 characters.
        const int limitBytes = qMin(2 * int(item.length), cap);
        if (Sjis::ByteCount(text) > limitBytes) {
            check.message = TooLong(item, qMin(int(item.length), cap / 2));
            return check;
        }
        check.accepted = true;
        check.text = text;
        return check;
    }
    // Normalising can change the text, so encoding and length are checked on the result, which is
    // what the caller will keep.
    const QString normalised = ApplyDataFormat(text, item.expressionCode);
    if (!Sjis::CanEncode(normalised)) {
        check.message =
            QStringLiteral("使用できない文字が含まれています。\n%1").arg(Sjis::Unencodable(normalised));
        return check;
    }
    const int limit = qMin(int(item.length), cap);
    if (Sjis::ByteCount(normalised) > limit) {
        check.message = TooLong(item, limit);
        return check;
    }
    check.accepted = true;
    check.text = normalised;
    return check;
}

QList<CPhotoInfoRules::ListItem> CPhotoInfoRules::PagedItems(const QList<ListItem>& displayOrder, int key,
                                                             int* start)
{
    // A single selected item does not narrow the list, so the count is needed before any item is
    // copied.
    int selected = 0;
    for (const ListItem& item : displayOrder)
        selected += item.selected ? 1 : 0;
    QList<ListItem> paged;
    for (const ListItem& item : displayOrder)
        if (selected < 2 || item.selected)
            paged.append(item);
    // The position is counted in the paged list, not in displayOrder. If items 1 and 3 of five are
    // selected, key 3 gives start 1, while key 2 was filtered out and gives 0.
    int first = 0;
    for (int i = 0; i < paged.size(); ++i)
        if (paged.at(i).index == key) {
            first = i;
            break;
        }
    // Callers that need only the list may pass null.
    if (start)
        *start = first;
    return paged;
}

// Only the mark of ShotDate depends on the layout. Fields without a case, such as the spares and
// JapaneseName, get 0.
int CPhotoInfoRules::FieldMark(Field field, bool newer)
{
    switch (field) {
    case Title:
    case MajorClass:
        return 1;
    case ShotDate:
        return newer ? 1 : 2;
    case Category:
    case WorkType:
    case WorkKind:
    case WorkDetail:
    case WorkSpare1:
    case WorkSpare2:
    case Place:
    case Representative:
    case ControlValue:
        return 2;
    default:
        return 0;
    }
}

int CPhotoInfoRules::DrawingFieldMark(DrawingField field)
{
    return field == DrawingTitle ? 2 : 0;
}
