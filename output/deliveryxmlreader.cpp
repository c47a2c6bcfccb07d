/*
 * Turns a PHOTO.XML, or an INDEX_C.XML together with its photo index, into photo records, project
 * information and the folders the files lie in. The text is decoded first and then walked once as
 * a stream; each element without children is handed to the leaf function of the innermost open
 * drawing, photo or project. Once the photo list is complete, names are matched to the files on
 * disk and entries leading out of the XML's folder are dropped, in that order, since the second
 * step tests the paths made by the first. The first failure is kept in m_error and ends the read
 * with empty content, while entries left out singly are collected as names for the warnings.
 */
#include "deliveryxmlreader.h"

#include "codec.h"
#include "datetime.h"
#include "filehelpers.h"
#include "projectstore.h"
#include "texthelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

using namespace DeliveryLayout;

namespace {

const QString kRefusedNames =
    QStringLiteral("ファイル名が正しくないため、次の写真または参考図を読み込みませんでした。\n%1");
const QString kOutsideNames =
    QStringLiteral("リンクが媒体の外を指しているため、次の写真または参考図を読み込みませんでした。\n%1");

const QString kMisplaced = QStringLiteral("「%1」の要素が正しい位置にありません。");

// Longest file name taken from a medium, in CP932 bytes (the longest name a file system allows).
constexpr int kMaxMediumNameBytes = 255;

// A date read from the medium: "YYYY-MM" and "YYYY-MM-00" are month-only dates (day 0); shorter texts
// are ignored; anything else must parse as a full date.
void ReadDeliveryDate(const QString& value, SYSTEMTIME& date)
{
    // Lengths are measured in CP932 bytes, so "2006-1" (6 bytes) is ignored and "2006-04" (7
    // bytes) is a month. On an ignored or unparsable text the date keeps the value it had.
    const QByteArray bytes = Sjis::Encode(value);
    if (bytes.size() <= 6)
        return;
    SYSTEMTIME parsed;
    if (bytes.size() == 7 || bytes.endsWith("00")) {
        // The parser needs a day, so the first is lent: "2006-04-00" becomes "2006-04" and then
        // "2006-04-01".
        const QString monthText = Sjis::Decode(bytes.left(7)) + QStringLiteral("-01");
        if (!ParseDateTimeToSystemTime(monthText, &parsed))
            return;
        // The weekday belonged to the lent first of the month, so it is cleared together with the
        // day.
        parsed.wDay = 0;
        parsed.wDayOfWeek = 0;
        date = parsed;
        return;
    }
    if (ParseDateTimeToSystemTime(value, &parsed))
        date = parsed;
}

// One plain file name: no folder separator, no drive, not "." or "..". It is kept whole, never cut:
// a cut name would name another file.
bool IsPlainMediumName(const QString& name)
{
    // An empty name is refused too, so a photo or drawing whose file name element is absent is
    // left out.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    // Counted in bytes, not characters: 127 double-byte characters make 254 bytes and pass, 128
    // make 256 and are refused.
    return Sjis::ByteCount(name) <= kMaxMediumNameBytes;
}

// The name of an entry of the folder that equals the given one without regard to case (the exact
// name when it exists); the given name when there is none.
QString ResolveEntry(const QString& folder, const QString& name)
{
    // The folder is joined to the name as it is, so it must end in '/'. The exact name is tried
    // first, which spares the listing in the usual case and prefers it over an entry differing in
    // case.
    if (name.isEmpty() || QFileInfo::exists(folder + name))
        return name;
    // Folders are listed as well as files, because the PHOTO, PIC and DRA folders are looked up
    // here and not just PHOTO.XML.
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return name;
}

} // namespace

// Gives one message per reason, with the names one to a line; the list is empty when no record was
// left out.
CoreErrors DeliveryXmlContent::Warnings() const
{
    CoreErrors warnings;
    if (!refusedNames.isEmpty())
        warnings.append({kRefusedNames.arg(refusedNames.join(QLatin1Char('\n')))});
    if (!outsideNames.isEmpty())
        warnings.append({kOutsideNames.arg(outsideNames.join(QLatin1Char('\n')))});
    return warnings;
}

QString DeliveryXmlError::Reason() const
{
    return line > 0 ? QStringLiteral("%1行目: %2").arg(line).arg(reason) : reason;
}

QString DeliveryXmlError::Text() const
{
    return QDir::toNativeSeparators(file) + QLatin1Char('\n') + Reason();
}

// Returns false so that a failing step can record its error and leave in one statement. A later
// call replaces the error of an earlier one.
bool CDeliveryXmlReader::Refuse(const QString& path, qint64 line, const QString& reason)
{
    m_error = {path, line, reason};
    return false;
}

DeliveryXmlContent CDeliveryXmlReader::Read(const QString& xmlPath)
{
    DeliveryXmlContent content;
    // Success never touches m_error, so the error of an earlier read has to be cleared here.
    m_error = {};
    const QString path = QDir::fromNativeSeparators(xmlPath);
    const QFileInfo file(path);
    // The kind of file is told by its name alone: anything containing "INDEX_" in either case is a
    // project index, and any other name is read as a photo index.
    if (!file.fileName().contains(QLatin1String("INDEX_"), Qt::CaseInsensitive)) {
        ReadPhotoList(content, path);
    } else {
        const QString folder = SlashEnded(file.absolutePath());
        const QString photoFolder = folder + ResolveEntry(folder, kPhotoFolder) + QLatin1Char('/');
        ReadPhotoList(content, photoFolder + ResolveEntry(photoFolder, kPhotoXml));
        // The project index must come second: both files fill the same project information, and
        // where both carry a field the later one stands. It is not opened when the photo index
        // failed.
        if (!m_error.IsSet())
            ReadXmlFile(content, path, XmlFile::Index);
    }
    if (m_error.IsSet()) {
        // A failed read may have left half-built records in the content; they are thrown away so
        // that the caller gets the error and nothing else.
        const DeliveryXmlError error = m_error;
        content = {};
        content.error = error;
        return content;
    }
    content.refusedNames = m_refusedNames;
    content.outsideNames = m_outsideNames;
    return content;
}

// Sets the folders, the standard code and the lists of left-out names before the file is parsed,
// because the later steps rely on them. On failure it returns at once with m_error set, leaving
// the names unresolved.
void CDeliveryXmlReader::ReadPhotoList(DeliveryXmlContent& content, const QString& path)
{
    m_refusedNames.clear();
    m_outsideNames.clear();
    const QString folder = SlashEnded(QFileInfo(path).absolutePath());
    m_rootDir = folder;
    m_indexDir = folder;
    m_photoDir = folder + ResolveEntry(folder, kPicFolder) + QLatin1Char('/');
    m_drawingDir = folder + ResolveEntry(folder, kDraFolder) + QLatin1Char('/');
    // The starting value, kept when the root element has no version number or one that ReadVersion
    // does not know.
    m_standardCode = kStandard200207;
    if (!ReadXmlFile(content, path, XmlFile::Photos))
        return;
    ResolveReadNames(content.photos);
    RefuseLinksOutside(content);
    // The records belong to the XML's folder: root and archive above it.
    const QFileInfo parentFolder(QFileInfo(QDir::cleanPath(folder)).path());
    // For "D:/out/M1/PHOTO/PHOTO.XML" the parent folder is "D:/out/M1", which gives the root
    // "D:/out/" and the archive "M1"; ReadPhotoXml adds the folder name "PHOTO".
    content.libRoot = SlashEnded(parentFolder.path());
    content.archive = parentFolder.fileName();
}

// Without a store nothing is read. A failed read still empties the store's information and
// records, but leaves its root, archive and folder name as they were.
int CDeliveryXmlReader::ReadPhotoXml(CProjectStore* store, const QString& xmlPath)
{
    if (!store)
        return 0;
    DeliveryXmlContent content = Read(xmlPath);
    // Settled before the photos are moved out of the content; the root and archive used further
    // down are not affected by that move.
    const bool read = !content.error.IsSet();
    store->m_info = read ? content.info : _TOVIKINFO();
    store->ReplaceContent(read ? std::move(content.photos) : QList<_PHOTODATA>());
    if (!read)
        return 0;
    store->m_szLibRoot = content.libRoot;
    store->m_szArchive = content.archive;
    store->SetFolderName(QFileInfo(QDir::cleanPath(m_rootDir)).fileName());
    return 1;
}

// Takes the first run of digits in the text, so "04" gives 4 and the 200601 code, and "02" gives
// the 200207 code. Without digits, or with a number outside 1 to 4, the code set before stands.
void CDeliveryXmlReader::ReadVersion(const QString& versionText)
{
    qsizetype start = 0;
    while (start < versionText.size() && !versionText.at(start).isDigit())
        ++start;
    qsizetype end = start;
    while (end < versionText.size() && versionText.at(end).isDigit())
        ++end;
    if (end == start)
        return;
    const int version = versionText.mid(start, end - start).toInt();
    if (version == 3 || version == 4)
        m_standardCode = kStandard200601;
    else if (version == 1 || version == 2)
        m_standardCode = kStandard200207;
}

// Walks one file and adds what it finds to the content, which the photo index and the project
// index share. False means m_error is set and the content may hold unfinished records, which Read
// discards.
bool CDeliveryXmlReader::ReadXmlFile(DeliveryXmlContent& read, const QString& path, XmlFile kind)
{
    const bool indexFile = kind == XmlFile::Index;
    QFile file(path);
    if (!QFileInfo::exists(path))
        return Refuse(path, 0, QStringLiteral("ファイルがありません。"));
    if (!file.open(QIODevice::ReadOnly))
        return Refuse(path, 0, QStringLiteral("ファイルを開けません。"));
    // The text is decoded here, so the reader takes it as it is whatever its declaration says.
    const QString content = Sjis::Decode(file.readAll());
    file.close();

    const QString rootName = indexFile ? QStringLiteral("constdata") : QStringLiteral("photodata");
    const QString photoName = QStringLiteral("写真情報");
    const QString drawingName = QStringLiteral("付加情報");

    // Records are built in place at the end of the list and dropped again when refused; the list is
    // sized once for the photo elements the text seems to hold.
    _TOVIKINFO& info = read.info;
    QList<_PHOTODATA>& photos = read.photos;
    // Just an estimate to avoid regrowing the list: tags written with attributes are not counted,
    // and a wrong number changes no result.
    if (!indexFile)
        photos.reserve(photos.size() + content.count(QLatin1Char('<') + photoName + QLatin1Char('>')));
    QXmlStreamReader xml(content);
    // Reset per file, so that the first river or route of the project index replaces the one from
    // the photo index and the following ones are appended.
    m_riverRead = false;
    bool inPhoto = false;
    bool inDrawing = false;
    QString text;
    bool leaf = false; // the innermost open element has no child element so far
    // Number of elements open around the current position: 0 at the root's start tag, 1 at a
    // photo's, 2 at a drawing's.
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = xml.name();
            if (depth == 0) {
                // Checked before any record is built, so another kind of XML is turned away at its
                // first element.
                if (name != rootName)
                    return Refuse(path, xml.lineNumber(),
                                  QStringLiteral("最上位の要素が「%1」ではありません。").arg(rootName));
                // The standard code follows the photo index; the project index has its own numbering.
                if (!indexFile)
                    ReadVersion(xml.attributes().value(QLatin1String("DTD_version")).toString());
            } else if (!indexFile && name == photoName) {
                // A photo is a child of the root only, a drawing a child of its photo only: any other
                // place would close records that were never opened.
                if (depth != 1)
                    return Refuse(path, xml.lineNumber(), kMisplaced.arg(photoName));
                photos.emplaceBack().Submit = 1;
                inPhoto = true;
            } else if (!indexFile && name == drawingName) {
                // The depth test also rejects a drawing wrapped in some other element of the
                // photo, which the flags alone would let through.
                if (!inPhoto || inDrawing || depth != 2)
                    return Refuse(path, xml.lineNumber(), kMisplaced.arg(drawingName));
                photos.last().Refs.emplaceBack();
                inDrawing = true;
            }
            // A new element starts as a leaf with no text; whatever its parent had gathered so
            // far, usually indentation, is dropped.
            ++depth;
            text.clear();
            leaf = true;
            break;
        }
        case QXmlStreamReader::Characters:
            // One value may arrive in several pieces, for instance around a CDATA section, so they
            // are joined and used only at the end tag.
            if (leaf)
                text += xml.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView name = xml.name();
            --depth;
            // An element that had children is skipped here, so grouping elements carry no value of
            // their own and their leaves are recognised by name alone.
            if (leaf) {
                // Only a value broken over lines is trimmed and put on one line; one already on a
                // single line keeps its outer spaces.
                if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
                    text = text.trimmed()
                               .replace(QLatin1Char('\r'), QLatin1Char(' '))
                               .replace(QLatin1Char('\n'), QLatin1Char(' '));
                // The drawing is asked first because inPhoto stays true inside a drawing; the
                // other way round its leaves would land in the photo.
                if (inDrawing)
                    ReadReferenceLeaf(photos.last().Refs.last(), name, text);
                else if (inPhoto)
                    ReadPhotoLeaf(photos.last(), name, text);
                else
                    ReadProjectLeaf(info, name, text, kind);
            }
            // The element now closing was a child, so the one around it can no longer be a leaf.
            leaf = false;
            text.clear();
            if (inDrawing && name == drawingName) {
                inDrawing = false;
                QList<_PHOTOADD>& refs = photos.last().Refs;
                // The name can be judged only at the end tag, since its element may stand anywhere
                // among the drawing's children.
                if (!IsPlainMediumName(refs.last().FileNameAdd)) {
                    m_refusedNames.append(refs.last().FileNameAdd);
                    refs.removeLast();
                }
            } else if (inPhoto && name == photoName) {
                inPhoto = false;
                // Drawings are counted only once their photo is kept: those of a refused photo go
                // with it, without being counted or listed by name.
                if (IsPlainMediumName(photos.last().FileName)) {
                    info.RefCount += int(photos.last().Refs.size());
                } else {
                    m_refusedNames.append(photos.last().FileName);
                    photos.removeLast();
                }
            }
            break;
        }
        default:
            break;
        }
    }
    // Tested before the general error so that a file cut short gets its own message. The depth
    // test covers an input that ends without a reported error while elements are still open.
    if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError || (!xml.hasError() && depth != 0))
        return Refuse(path, xml.lineNumber(), QStringLiteral("ファイルが途中で終わっています。"));
    if (xml.hasError()) {
        return Refuse(path, xml.lineNumber(),
                      QStringLiteral("XMLの書式が正しくありません（%1）。").arg(xml.errorString()));
    }
    // Taken from the list after refusals, so it counts the kept photos. The project index holds
    // none and must leave the number alone.
    if (!indexFile)
        info.PhotoCount = int(photos.size());
    return true;
}

// Stores one value of the project information. The same element name can count in one file and not
// in the other, so the kind decides along with the name; names found nowhere are passed over
// silently.
void CDeliveryXmlReader::ReadProjectLeaf(_TOVIKINFO& info, QStringView name, const QString& value,
                                         XmlFile kind)
{
    const bool indexFile = kind == XmlFile::Index;
    struct TextField
    {
        const char16_t* name;
        QString _TOVIKINFO::*field;
        int cap;
        bool photoFile; // read from PHOTO.XML
        bool indexFile; // read from INDEX_C.XML
    };
    // The two flags keep the files apart: 工事箇所 of the photo index and 住所 of the project index fill
    // the same field, so after both are read a 住所 present in the project index stands.
    static const TextField kFields[] = {
        {u"工事番号", &_TOVIKINFO::ProjectNo, TovikInfoCap::ProjectNo, true, true},
        {u"河川-路線名等", &_TOVIKINFO::RiverRoute, TovikInfoCap::RiverRoute, true, false},
        {u"工事名称", &_TOVIKINFO::ProjectName, TovikInfoCap::ProjectName, true, true},
        {u"工事箇所", &_TOVIKINFO::ProjectPlace, TovikInfoCap::ProjectPlace, true, false},
        {u"住所", &_TOVIKINFO::ProjectPlace, TovikInfoCap::ProjectPlace, false, true},
        {u"発注者-大分類", &_TOVIKINFO::ClientClass1, TovikInfoCap::ClientClass, true, true},
        {u"発注者-中分類", &_TOVIKINFO::ClientClass2, TovikInfoCap::ClientClass, true, true},
        {u"発注者-小分類", &_TOVIKINFO::ClientClass3, TovikInfoCap::ClientClass, true, true},
        {u"発注者コード", &_TOVIKINFO::ClientCode, TovikInfoCap::ClientCode, true, true},
        {u"請負者名", &_TOVIKINFO::Contractor, TovikInfoCap::Contractor, true, true},
        {u"請負者コード", &_TOVIKINFO::ContractorCode, TovikInfoCap::ContractorCode, true, true},
        {u"工事実績システム登録番号", &_TOVIKINFO::RegistrationNo, TovikInfoCap::RegistrationNo, false, true},
        {u"請負者備考", &_TOVIKINFO::Remarks, TovikInfoCap::Remarks, true, false},
        // The rest of what the project index carries, so that a medium reads back whole.
        {u"工事分野", &_TOVIKINFO::ProjectField, TovikInfoCap::ProjectField, false, true},
        {u"工事業種", &_TOVIKINFO::ProjectIndustry, TovikInfoCap::ProjectIndustry, false, true},
        {u"工種", &_TOVIKINFO::WorkType, TovikInfoCap::WorkType, false, true},
        {u"工法型式", &_TOVIKINFO::WorkMethod, TovikInfoCap::WorkMethod, false, true},
        {u"住所コード", &_TOVIKINFO::AddressCode, TovikInfoCap::AddressCode, false, true},
        {u"工事内容", &_TOVIKINFO::ProjectContent, TovikInfoCap::ProjectContent, false, true},
        {u"西側境界座標経度", &_TOVIKINFO::WestLon, TovikInfoCap::Coordinate, false, true},
        {u"東側境界座標経度", &_TOVIKINFO::EastLon, TovikInfoCap::Coordinate, false, true},
        {u"北側境界座標緯度", &_TOVIKINFO::NorthLat, TovikInfoCap::Coordinate, false, true},
        {u"南側境界座標緯度", &_TOVIKINFO::SouthLat, TovikInfoCap::Coordinate, false, true},
    };
    // The order year and the two dates below are taken from either file, as they need conversion
    // and do not fit the table of texts.
    if (name == QStringLiteral("発注年度")) {
        info.OrderYear = ParseInt(value);
        return;
    }
    // With "X" from the photo index and then "A" and "B" here, the route becomes "A" and then
    // "A、B". An empty value adds no separator, but as the first one it still clears the photo
    // index's route.
    if (indexFile && name == QStringLiteral("対象水系路線名")) {
        // One name per river or route: the index's names replace the photo index's, joined in order.
        QString names = m_riverRead ? info.RiverRoute : QString();
        if (!names.isEmpty() && !value.isEmpty())
            names += QStringLiteral("、");
        info.RiverRoute = Sjis::Truncate(names + value, TovikInfoCap::RiverRoute);
        m_riverRead = true;
        return;
    }
    if (name == QStringLiteral("工期開始日")) {
        ReadDeliveryDate(value, info.StartDate);
        return;
    }
    if (name == QStringLiteral("工期終了日")) {
        ReadDeliveryDate(value, info.EndDate);
        return;
    }
    for (const TextField& field : kFields) {
        // An entry not meant for this file is skipped and the search goes on, so one name could
        // have separate entries for the two files.
        if ((indexFile ? field.indexFile : field.photoFile) && name == QStringView(field.name)) {
            info.*field.field = Sjis::Truncate(value, field.cap);
            return;
        }
    }
}

// Stores one value of the photo being read. It is called only between a photo's tags and outside
// its drawings, so 工種 here is the photo's own and not the project's.
void CDeliveryXmlReader::ReadPhotoLeaf(_PHOTODATA& photo, QStringView name, const QString& value)
{
    struct TextField
    {
        const char16_t* name;
        QString _PHOTODATA::*field;
        int width;
    };
    // Width 0 marks the file name, which is stored uncut for the check at the photo's end tag.
    // Both 請負者説明 and 請負者説明文 fill the contractor's note, and the later one stands.
    static const TextField kFields[] = {
        {u"写真ファイル名", &_PHOTODATA::FileName, 0},
        {u"写真ファイル日本語名", &_PHOTODATA::JapaneseName, PhotoWidth::JapaneseName},
        {u"メディア番号", &_PHOTODATA::MediaNo, PhotoWidth::MediaNo},
        {u"写真ファイル情報予備", &_PHOTODATA::FileInfoSpare, PhotoWidth::FileInfoSpare},
        {u"写真-大分類", &_PHOTODATA::MajorClass, PhotoWidth::MajorClass},
        {u"写真区分", &_PHOTODATA::Category, PhotoWidth::Category},
        {u"工種", &_PHOTODATA::WorkType, PhotoWidth::WorkType},
        {u"種別", &_PHOTODATA::WorkKind, PhotoWidth::WorkType},
        {u"細別", &_PHOTODATA::WorkDetail, PhotoWidth::WorkType},
        {u"写真タイトル", &_PHOTODATA::Title, PhotoWidth::Title},
        {u"撮影箇所", &_PHOTODATA::Place, PhotoWidth::Place},
        {u"撮影情報予備", &_PHOTODATA::ShotSpare, PhotoWidth::Spare},
        {u"施工管理値", &_PHOTODATA::ControlValue, PhotoWidth::Spare},
        {u"施工管理値予備", &_PHOTODATA::ControlSpare, PhotoWidth::Spare},
        {u"状況説明予備", &_PHOTODATA::Situation, PhotoWidth::Spare},
        {u"請負者説明", &_PHOTODATA::ContractorNote, PhotoWidth::Spare},
        {u"請負者説明文", &_PHOTODATA::ContractorNote, PhotoWidth::Spare},
        {u"写真情報予備", &_PHOTODATA::PhotoInfoSpare, PhotoWidth::Spare},
    };
    // The element may repeat and has no number, so the place follows from what is filled: with
    // "A", "B", "C" the first field takes "A", and the second takes "B" and then "C".
    if (name == QStringLiteral("工種区分予備")) {
        QString& target = photo.WorkSpare1.isEmpty() ? photo.WorkSpare1 : photo.WorkSpare2;
        target = FitField(value, PhotoWidth::WorkType);
        return;
    }
    if (name == QStringLiteral("撮影年月日")) {
        ReadDeliveryDate(value, photo.ShotDate);
        return;
    }
    if (name == QStringLiteral("代表写真")) {
        photo.Representative = short(ParseInt(value));
        return;
    }
    for (const TextField& field : kFields) {
        if (name == QStringView(field.name)) {
            // A file name is taken whole: one that does not fit is refused, not cut.
            photo.*field.field = field.width ? FitField(value, field.width) : value;
            return;
        }
    }
}

// The file name is stored whole because ReadXmlFile judges it when the drawing closes; the other
// texts are fitted to their widths.
void CDeliveryXmlReader::ReadReferenceLeaf(_PHOTOADD& drawing, QStringView name, const QString& value)
{
    if (name == QStringLiteral("参考図ファイル名"))
        drawing.FileNameAdd = value;
    else if (name == QStringLiteral("参考図ファイル日本語名"))
        drawing.JapaneseName = FitField(value, RefWidth::JapaneseName);
    else if (name == QStringLiteral("参考図タイトル"))
        drawing.Title = FitField(value, RefWidth::Title);
    else if (name == QStringLiteral("付加情報予備"))
        drawing.Spare = FitField(value, RefWidth::Spare);
}

// A medium copied by a system that changed the case of names still opens: each photo and drawing
// takes the name its file has on disk.
void CDeliveryXmlReader::ResolveReadNames(QList<_PHOTODATA>& records) const
{
    // Lists a folder once and answers every record from memory, instead of searching the disk for
    // each photo and drawing.
    struct FolderNames
    {
        QSet<QString> exact;
        QHash<QString, QString> byFoldedName;

        explicit FolderNames(const QString& folder)
        {
            const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            for (const QString& entry : entries) {
                exact.insert(entry);
                // Of two files differing only in case, the one listed last answers for the folded
                // name; each is still found under its exact name.
                byFoldedName.insert(entry.toCaseFolded(), entry);
            }
        }
        QString Resolve(const QString& name) const
        {
            // An exact match wins over a folded one. A name with no file is returned unchanged, so
            // its record stays in the list.
            return exact.contains(name) ? name : byFoldedName.value(name.toCaseFolded(), name);
        }
    };
    // The folder members must already be set; a folder that does not exist gives an empty listing
    // and leaves the names as they are.
    const FolderNames photos(m_photoDir);
    const FolderNames drawings(m_drawingDir);
    for (_PHOTODATA& photo : records) {
        photo.FileName = photos.Resolve(photo.FileName);
        for (_PHOTOADD& drawing : photo.Refs)
            drawing.FileNameAdd = drawings.Resolve(drawing.FileNameAdd);
    }
}

// A photo or drawing is taken only when it lies inside the XML's folder once links are resolved: a linked
// PIC or DRA folder, or a linked file, may lead anywhere.
void CDeliveryXmlReader::RefuseLinksOutside(DeliveryXmlContent& content)
{
    // The folders are resolved once for all records; when one leads outside, everything in it is
    // left out.
    const bool photoFolderInside = IsSameOrInside(m_photoDir, m_rootDir);
    const bool drawingFolderInside = IsSameOrInside(m_drawingDir, m_rootDir);
    // The names hold no separators by now, so an ordinary file lies directly in its folder and the
    // folder's answer holds for it. Only a file that is itself a link needs resolving.
    const auto inside = [this](bool folderInside, const QString& path) {
        return folderInside && (!QFileInfo(path).isSymLink() || IsSameOrInside(path, m_rootDir));
    };
    QList<_PHOTODATA>& photos = content.photos;
    int drawings = 0;
    // The index moves on only past a kept photo; after a removal the next one has slid into the
    // same place.
    for (qsizetype i = 0; i < photos.size();) {
        _PHOTODATA& photo = photos[i];
        if (!inside(photoFolderInside, m_photoDir + photo.FileName)) {
            // The photo's drawings leave with it and are not listed by name.
            m_outsideNames.append(photo.FileName);
            photos.removeAt(i);
            continue;
        }
        photo.Refs.removeIf([&](const _PHOTOADD& drawing) {
            if (inside(drawingFolderInside, m_drawingDir + drawing.FileNameAdd))
                return false;
            m_outsideNames.append(drawing.FileNameAdd);
            return true;
        });
        drawings += int(photo.Refs.size());
        ++i;
    }
    // The counts from ReadXmlFile still hold when nothing was left out here. Otherwise they are
    // set anew from what remains: two photos with three drawings each, one drawing of them
    // outside, give 2 and 5.
    if (!m_outsideNames.isEmpty()) {
        content.info.PhotoCount = int(photos.size());
        content.info.RefCount = drawings;
    }
}
