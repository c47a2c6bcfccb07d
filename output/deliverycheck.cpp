/*
 * Collects delivery problems as findings, one line of text each, without changing the store.
 * CheckPhoto and CheckProject pass text values through CheckText, which reports a missing value or
 * the characters that may not be delivered; dates, the category and the picture file have tests of
 * their own. Findings pile up over calls until Clear, so one object can check many photos and the
 * project before the list or PhotoCount is asked for.
 */
#include "deliverycheck.h"

#include "codec.h"
#include "datetime.h"
#include "imagehelpers.h"
#include "photocategory.h"
#include "projectstore.h"

#include <QSet>

namespace {

const QString kMissing = QStringLiteral("[%1]が入力されていません。");
const QString kFullWidthCharacters = QStringLiteral("[%1]の英数字は半角で入力して下さい。（%2）");
const QString kBadCharacters = QStringLiteral("[%1]に電子納品で使用できない文字が含まれています。（%2）");

// These encode as one byte in CP932, so IsStrictShiftJis lets them through and
// NonStandardCharacters needs this test of its own. The range starts with the half-width
// punctuation at U+FF61.
bool IsHalfWidthKatakana(char16_t c)
{
    return c >= 0xFF61 && c <= 0xFF9F;
}

// A CP932 double-byte code outside JIS X 0208: NEC special row 13, the NEC-selected and IBM extensions
// and the user-defined area.
bool IsExtensionLeadByte(unsigned char lead)
{
    // For example ① is 0x87 0x40 in CP932: its lead byte is 0x87, so it counts as an extension.
    return lead == 0x87 || lead == 0xED || lead == 0xEE || lead >= 0xF0;
}

bool IsFullDate(const SYSTEMTIME& date)
{
    return date.wYear >= 1900 && date.wMonth >= 1 && date.wMonth <= 12 && date.wDay >= 1 &&
           CProjectStore::FormatDate(date).size() == 10 && IsValidSystemTime(date);
}

} // namespace

bool CDeliveryCheck::IsStrictShiftJis(const QString& character)
{
    const QString mapped = Sjis::ToCp932Forms(character);
    // Text without a CP932 form stops here, so the bytes below are a real encoding. A one-byte
    // result has no lead byte to test and passes.
    if (!Sjis::CanEncode(mapped))
        return false;
    const QByteArray bytes = Sjis::Encode(mapped);
    return !(bytes.size() == 2 && IsExtensionLeadByte(uchar(bytes.at(0))));
}

QString CDeliveryCheck::NonStandardCharacters(const QString& text)
{
    QString found;
    const QString mapped = Sjis::ToCp932Forms(text);
    for (qsizetype i = 0; i < mapped.size(); ++i) {
        QString character = mapped.mid(i, 1);
        // A surrogate pair is taken as one character and the extra i++ steps over its second half;
        // otherwise each half would be tested alone. A high surrogate at the very end has no
        // partner and is tested by itself.
        if (mapped.at(i).isHighSurrogate() && i + 1 < mapped.size())
            character = mapped.mid(i++, 2);
        const bool refused = IsHalfWidthKatakana(character.at(0).unicode()) || !IsStrictShiftJis(character);
        if (refused && !found.contains(character))
            found += character;
    }
    return found;
}

bool CDeliveryCheck::IsFullWidthLetterOrFigure(QChar c)
{
    const char16_t u = c.unicode();
    // Figures, capitals and small letters, in that order. They all lie in the basic plane, so
    // FullWidthLettersAndFigures can go through single QChars without pairing surrogates; it turns
    // “ＡＢＡ１” into “ＡＢ１”.
    return (u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A);
}

QString CDeliveryCheck::FullWidthLettersAndFigures(const QString& text)
{
    QString found;
    for (const QChar c : text) {
        if (IsFullWidthLetterOrFigure(c) && !found.contains(c))
            found += c;
    }
    return found;
}

void CDeliveryCheck::Add(const QString& path, int index, const QString& field, const QString& note)
{
    m_findings.append({path, index, field, note});
}

void CDeliveryCheck::CheckText(const QString& path, int index, const QString& field, const QString& value,
                               bool required)
{
    // An empty optional value gives nothing and an empty required one gives a single finding.
    // Other values go through both tests below, so “①Ａ” gives two findings, one for ① and one for
    // Ａ.
    if (value.isEmpty()) {
        if (required)
            Add(path, index, field, kMissing.arg(field));
        return;
    }
    const QString bad = NonStandardCharacters(value);
    if (!bad.isEmpty())
        Add(path, index, field, kBadCharacters.arg(field, bad));
    const QString wide = FullWidthLettersAndFigures(value);
    if (!wide.isEmpty())
        Add(path, index, field, kFullWidthCharacters.arg(field, wide));
}

void CDeliveryCheck::CheckPhoto(const CProjectStore& store, int index, const QString& folder)
{
    if (index < 0 || index >= store.Photos().size())
        return;
    const _PHOTODATA& photo = store.Photos().at(index);
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const QString path = base + photo.FileName;

    CheckText(path, index, QStringLiteral("写真・大分類"), photo.MajorClass, true);
    CheckText(path, index, QStringLiteral("写真タイトル"), photo.Title, true);
    // A 工事 photo is delivered under one of the standard's categories; a tab's short name becomes its
    // category on the medium.
    const bool construction = photo.MajorClass == QStringLiteral("工事");
    CheckText(path, index, QStringLiteral("写真区分"), photo.Category, construction);
    // An empty category was reported just above, so only a filled one is looked up.
    if (construction && !photo.Category.isEmpty() &&
        !PhotoCategory::IsStandard(PhotoCategory::Delivered(photo.Category)))
        Add(path, index, QStringLiteral("写真区分"),
            QStringLiteral("[写真区分]が電子納品の写真区分ではありません。（%1）").arg(photo.Category));
    CheckText(path, index, QStringLiteral("工種"), photo.WorkType, false);
    CheckText(path, index, QStringLiteral("種別"), photo.WorkKind, false);
    CheckText(path, index, QStringLiteral("細別"), photo.WorkDetail, false);
    CheckText(path, index, QStringLiteral("工種区分予備"), photo.WorkSpare1, false);
    CheckText(path, index, QStringLiteral("写真ファイル日本語名"), photo.JapaneseName, false);
    CheckText(path, index, QStringLiteral("撮影箇所"), photo.Place, false);
    CheckText(path, index, QStringLiteral("施工管理値"), photo.ControlValue, false);
    CheckText(path, index, QStringLiteral("請負者説明文"), photo.ContractorNote, false);

    const SYSTEMTIME& date = photo.ShotDate;
    // All three parts zero means no date was entered; a partly filled one, such as 2024-03-00,
    // fails IsFullDate and gets the other message.
    if (date.wYear == 0 && date.wMonth == 0 && date.wDay == 0)
        Add(path, index, QStringLiteral("撮影年月日"), kMissing.arg(QStringLiteral("撮影年月日")));
    else if (!IsFullDate(date))
        Add(path, index, QStringLiteral("撮影年月日"),
            QStringLiteral("[撮影年月日]が年月日の揃った日付ではありません。"));

    // The whole picture is read: a JPEG header before bytes no viewer can show is no photo.
    int format = KitFormat::Unknown;
    if (CheckImageFile(path, &format) < KitError::Success || !KitIsJpegFormat(format))
        Add(path, index, QStringLiteral("写真ファイル"),
            QStringLiteral("[写真ファイル]が読み込めるJPEG形式ではありません。"));

    for (const _PHOTOADD& drawing : photo.Refs) {
        const QString label = QStringLiteral("参考図タイトル");
        // The note carries the drawing's file name because path names only the photo, and one
        // photo can have several drawings without a title.
        if (drawing.Title.isEmpty())
            Add(path, index, label,
                QStringLiteral("[参考図タイトル]が入力されていません。（%1）").arg(drawing.FileNameAdd));
        else
            CheckText(path, index, label, drawing.Title, true);
        CheckText(path, index, QStringLiteral("参考図ファイル日本語名"), drawing.JapaneseName, false);
        CheckText(path, index, QStringLiteral("付加情報予備"), drawing.Spare, false);
    }
}

void CDeliveryCheck::CheckProject(const CProjectStore& store)
{
    const _TOVIKINFO& info = store.m_info;
    // Values that are not text are turned into it first, and a year of zero or an incomplete date
    // becomes an empty string. CheckText then reports it as missing, like any other empty item.
    const struct
    {
        const char* label;
        QString value;
    } required[] = {
        {"発注年度", info.OrderYear > 0 ? QString::number(info.OrderYear) : QString()},
        {"工事番号", info.ProjectNo},
        {"工事名称", info.ProjectName},
        {"工事実績システム登録番号", info.RegistrationNo},
        {"工事分野", info.ProjectField},
        {"工事業種", info.ProjectIndustry},
        {"工種", info.WorkType},
        {"工法型式", info.WorkMethod},
        {"住所コード", info.AddressCode},
        {"住所", info.ProjectPlace},
        {"工期開始日", IsFullDate(info.StartDate) ? CProjectStore::FormatDate(info.StartDate) : QString()},
        {"工期終了日", IsFullDate(info.EndDate) ? CProjectStore::FormatDate(info.EndDate) : QString()},
        {"工事内容", info.ProjectContent},
        {"西側境界座標経度", info.WestLon},
        {"東側境界座標経度", info.EastLon},
        {"北側境界座標緯度", info.NorthLat},
        {"南側境界座標緯度", info.SouthLat},
        {"発注者-大分類", info.ClientClass1},
        {"発注者-中分類", info.ClientClass2},
        {"発注者-小分類", info.ClientClass3},
        {"発注者コード", info.ClientCode},
        {"請負者名", info.Contractor},
        {"請負者コード", info.ContractorCode},
    };
    for (const auto& item : required)
        CheckText(QString(), -1, QString::fromUtf8(item.label), item.value, true);
}

int CDeliveryCheck::PhotoCount() const
{
    // One photo can have many findings, so the indexes go into a set: findings for 3, 3, 7 and -1
    // count as two photos.
    QSet<int> photos;
    for (const Finding& finding : m_findings) {
        if (finding.index >= 0)
            photos.insert(finding.index);
    }
    return int(photos.size());
}
