/*
 * Writes a delivery medium's PHOTO.XML and index in Shift_JIS, copies photos and drawings under
 * sequence names, and fills the thumbnail caches beside them. A run calls ResetCounters, then for
 * each medium BeginMedium and AddPhoto per photo, then Close, and at the end WriteIndexXml once
 * the number of media is known. Both XML files go through the same line writer, open file, element
 * stack and failure flag, so one has to be finished before the other is opened. Thumbnails are
 * decoded on a pool but pass through a queue that this thread writes out in photo order. Reading
 * is handed to CDeliveryXmlReader, whose folders and names are taken over afterwards.
 */
#include "deliveryxmlfile.h"

#include "appmsgbox.h"
#include "apppaths.h"
#include "codec.h"
#include "datetime.h"
#include "deliverycheck.h"
#include "deliverymediumcopier.h"
#include "deliveryxmlreader.h"
#include "drawhelpers.h"
#include "imaging/imaging.h"
#include "photocategory.h"
#include "projectstore.h"
#include "qzimagelistfile.h"
#include "settings.h"
#include "texthelpers.h"
#include "thumbnailpool.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <cstdint>

using namespace DeliveryLayout;

namespace {

const QString kCopyCaption = QStringLiteral("デジタル写真管理ファイル出力");
const QString kPhotoCopyFailed = QStringLiteral("写真ファイルのコピーに失敗しました。\n出力先の容量またはフォ"
                                                "ルダの読み込み専用等、セキュリティを確認して下さい。");
// %1 takes the names that could not be written, one to a line, as BeginMedium joins them.
const QString kViewerCopyFailed = QStringLiteral(
    "ビューアーのファイルのコピーに失敗しました。\n出力先の容量またはフォルダの読み込み専用等、"
    "セキュリティを確認して下さい。\n%1");
const QString kDrawingCopyFailed = QStringLiteral("参考図ファイルのコピーに失敗しました。\n出力先の容量または"
                                                  "フォルダの読み込み専用等、セキュリティを確認して下さい。");
// The software maker's tag: the maker, the product title in half-width characters and this version.
const QString kMakerName = QStringLiteral("Brevanix");
const QString kTagVersion = QStringLiteral("3.00.000");

// Thumbnails on the medium: first shrunk into the large box, then into the cache's box.
constexpr int kThumbWidth = 250;
constexpr int kThumbHeight = 225;
// Both boxes also decide through ThumbnailSize whether a stored thumbnail can be reused: after a
// change here, stored ones of another size no longer match and are decoded anew.
constexpr int kLargeWidth = 500;
constexpr int kLargeHeight = 450;

// Thumbnails being decoded at once, at most; beyond this AddPhoto waits for the oldest.
constexpr size_t kMaxPendingThumbnails = 32;

// "&", "<" and ">" escaped; a CR or LF becomes a blank so that a value stays on its line. A character
// Shift_JIS has no form for (CP932's NEC and IBM extensions among them) goes as a character reference, so
// that a strict reader reads the file; the check before the output lists such values.
QString EscapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    // The mapping comes first, so that the strict test below judges the forms that would really be
    // written.
    const QString mapped = Sjis::ToCp932Forms(value);
    for (qsizetype i = 0; i < mapped.size(); ++i) {
        const QChar c = mapped.at(i);
        if (c.unicode() >= 0x80) {
            QString character(c);
            if (c.isHighSurrogate() && i + 1 < mapped.size() && mapped.at(i + 1).isLowSurrogate())
                character += mapped.at(++i);
            else if (c.isSurrogate())
                character = QChar(QChar::ReplacementCharacter); // half a pair is no character
            // The test needs a whole character, so a surrogate pair has been joined by now: D83D
            // DE00 goes out as the single reference &#x1F600; and not as two halves. A lone half
            // has become U+FFFD.
            if (CDeliveryCheck::IsStrictShiftJis(character))
                out += character;
            else
                out +=
                    QStringLiteral("&#x%1;").arg(QString::number(character.toUcs4().value(0), 16).toUpper());
            continue;
        }
        // Quotes need no escape because values are written as element text and not as attributes.
        // A CR LF pair gives two blanks, one for each character.
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '\r':
        case '\n':
            out += QLatin1Char(' ');
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The new name on the medium: prefix, seven figures, the source's extension in capitals; a JPEG file is
// always ".JPG", the one name the standards give it.
QString SequenceName(QChar prefix, int number, const QString& sourceName)
{
    // For 'P', 12 and "img.jpeg" the result is "P0000012.JPG"; a source without a dot gives a name
    // without an extension. Seven is the least width, so a number above 9999999 makes the name
    // longer instead of being cut.
    const qsizetype dot = sourceName.lastIndexOf(QLatin1Char('.'));
    QString ext = dot < 0 ? QString() : sourceName.mid(dot).toUpper();
    if (ext == QLatin1String(".JPEG") || ext == QLatin1String(".JPE") || ext == QLatin1String(".JFIF"))
        ext = QStringLiteral(".JPG");
    return QStringLiteral("%1%2%3").arg(prefix).arg(number, 7, 10, QLatin1Char('0')).arg(ext);
}

// The date as written on the medium; empty when the date is not a valid date (day 0 = month only).
QString DeliveryDateText(const SYSTEMTIME& date)
{
    // Day 0 would fail the validity test, so a copy is tested with day 1; the date formatted below
    // still has its day 0.
    SYSTEMTIME check = date;
    if (check.wDay == 0)
        check.wDay = 1;
    if (!IsValidSystemTime(check))
        return QString();
    return CProjectStore::FormatDate(date);
}

// The size of a picture's thumbnail: fitted into 500 x 450, then into 250 x 225 (never enlarged).
QSize ThumbnailSize(int width, int height)
{
    // A 4000 x 2400 picture becomes 500 x 300 here and 250 x 150 in the second step. The two steps
    // follow MakeThumbnail, because SourceThumbnail compares a stored thumbnail's size with this
    // result and a different way of rounding would reject good ones.
    if (width > kLargeWidth || height > kLargeHeight) {
        int boxWidth = kLargeWidth;
        int boxHeight = kLargeHeight;
        FitSize(width, height, boxWidth, boxHeight, false);
        width = boxWidth;
        height = boxHeight;
    }
    if (width > kThumbWidth || height > kThumbHeight) {
        int boxWidth = kThumbWidth;
        int boxHeight = kThumbHeight;
        FitSize(width, height, boxWidth, boxHeight, false);
        width = boxWidth;
        height = boxHeight;
    }
    return QSize(width, height);
}

} // namespace

// Runs as a pool job, so it works on the path alone and uses no member of the writer. A null image
// means the picture could not be read or shrunk; FinishThumbnails then leaves the entry out and
// the photo itself is still delivered.
QImage CDeliveryXmlFile::MakeThumbnail(const QString& path)
{
    KitFileInfo info;
    if (KitGetFileInfo(path, &info) < KitError::Success)
        return QImage();
    KitBitmap bitmap;
    // The size is known before the picture is loaded, so one beyond the large box in either
    // direction is asked for already shrunk; FitSize turns the box in width and height into the
    // fitted size.
    if (info.width > kLargeWidth || info.height > kLargeHeight) {
        int width = kLargeWidth;
        int height = kLargeHeight;
        FitSize(info.width, info.height, width, height, false);
        if (KitLoadFileScaled(path, &bitmap, width, height) < KitError::Success)
            return QImage();
    } else if (KitLoadFile(path, &bitmap) < KitError::Success) {
        return QImage();
    }
    // Starts from the size as loaded: a picture that came in at 500 x 300 has just the second step
    // left, to 250 x 150. One that fits the small box already is not resized.
    const QSize size = ThumbnailSize(bitmap.Width(), bitmap.Height());
    if (size != QSize(bitmap.Width(), bitmap.Height()) &&
        KitResizeBitmap(&bitmap, size.width(), size.height(), KitResize::Quality) < KitError::Success)
        return QImage();
    return bitmap.Image();
}

// One place in the queue that keeps the caches in photo order. Either ticket is set and encoded is
// empty, or ticket is 0 and encoded holds the finished bytes.
struct CDeliveryXmlFile::PendingThumbnail
{
    // Points to one of the writer's two medium caches and does not own it.
    QZImageListFile* cache;
    // Details of the source file, but under the new name on the medium.
    QZImageListFileInfo key;
    quint64 ticket;     // being made from the picture on the pool, or 0 and
    QByteArray encoded; // taken ready-made from the source folder's cache
};

CDeliveryXmlFile::CDeliveryXmlFile()
    : m_photoCache(std::make_unique<QZImageListFile>()), m_drawingCache(std::make_unique<QZImageListFile>()),
      m_thumbnailMaker(CThumbnailPool::Instance().NewClient())
{
}

// Finishes an open PHOTO.XML and writes the waiting thumbnails. A caller that must know whether
// this worked has to call Close itself, since the result cannot be asked for afterwards.
CDeliveryXmlFile::~CDeliveryXmlFile()
{
    Close();
}

// Keeps the first message of a run, as later ones tend to follow from it; with reporting on, each
// one is still shown.
void CDeliveryXmlFile::Fail(const QString& message)
{
    if (m_lastError.isEmpty())
        m_lastError = message;
    if (m_reportFailures)
        AppMsgBox(message, kCopyCaption, MB_ICONERROR);
}

// With reporting off the message is collected for the caller and its caption and icon are dropped.
// CDeliveryOutput::Run works this way, as it may run off the user-interface thread.
void CDeliveryXmlFile::Warn(const QString& message, const QString& caption, unsigned icon)
{
    if (m_reportFailures)
        AppMsgBox(message, caption, icon);
    else
        m_warnings.append(message);
}

// Belongs to the start of a run, not of a medium: photo and drawing numbers go on from one medium
// to the next. Clearing the first root makes the next run copy the viewer afresh instead of
// linking to a folder of an earlier run.
void CDeliveryXmlFile::ResetCounters()
{
    m_lastError.clear();
    m_warnings.clear();
    m_photoCounter = 0;
    m_drawingCounter = 0;
    m_firstRootDir.clear();
    m_mediumNo = 0;
    m_mediumCount = 0;
    // Close sets this only when a file was open, so it has to start as true for the check before
    // the first medium to pass.
    m_lastCloseOk = true;
}

// ---------------------------------------------------------------------------------------------------
// Writing

bool CDeliveryXmlFile::WriteLine(const QByteArray& line)
{
    // A failure sticks: after one short write every further line is refused until BeginMedium or
    // WriteIndexXml clears the flag, so no later line can follow a gap in the file.
    if (!m_file || m_writeFailed)
        return false;
    QByteArray bytes = line;
    bytes += "\r\n";
    if (m_file->write(bytes) != bytes.size())
        m_writeFailed = true;
    return !m_writeFailed;
}

// The name goes on the stack even when the line fails, so the stack can hold names after an error;
// it is cleared before the next file is written.
bool CDeliveryXmlFile::OpenElement(const QString& name)
{
    m_elementStack.append(name);
    return WriteLine(Sjis::Encode(QLatin1Char('<') + name + QLatin1Char('>')));
}

// Closes the innermost open element. The root elements are written as plain lines and are not on
// the stack, so CloseElement cannot end them.
bool CDeliveryXmlFile::CloseElement()
{
    if (m_elementStack.isEmpty())
        return true;
    const QString name = m_elementStack.takeLast();
    return WriteLine(Sjis::Encode(QStringLiteral("</%1>").arg(name)));
}

// An empty value is left out when optional and written as an empty element, such as <工事番号></工事番号>,
// when required.
bool CDeliveryXmlFile::WriteElement(const QString& name, const QString& value, bool required)
{
    if (!required && value.isEmpty())
        return true;
    // The two-argument arg fills both places in one pass, so a "%1" typed into a value stays as
    // text.
    return WriteLine(Sjis::Encode(QStringLiteral("<%1>%2</%1>").arg(name, EscapeValue(value))));
}

// The product title in half-width letters and figures; its katakana stay full-width, since the standards
// allow no half-width katakana in any element.
QString CDeliveryXmlFile::SoftwareMakerTag() const
{
    QString title = kProductTitle;
    for (QChar& c : title) {
        // Full-width forms lie at a fixed distance from ASCII: "Ａ" is U+FF21, and FF21 - FF01 + 21
        // gives 41, "A".
        if (CDeliveryCheck::IsFullWidthLetterOrFigure(c))
            c = QChar(char16_t(c.unicode() - 0xFF01 + 0x21));
    }
    return QStringLiteral("%1 %2 %3").arg(kMakerName, title, kTagVersion);
}

// Ends the open file, whichever of the two it is, and removes it when anything failed, so no
// partial XML stays behind. With ok false it serves as a plain discard.
bool CDeliveryXmlFile::FinishFile(bool ok)
{
    if (!m_file)
        return false;
    ok = ok && m_file->flush();
    m_file->close();
    // close() returns nothing, so its failure has to be read from the error state; the flush was
    // tested separately before it.
    ok = ok && m_file->error() == QFileDevice::NoError;
    if (!ok)
        m_file->remove();
    m_file.reset();
    return ok;
}

// The whole length so far, including what is still buffered. CDeliveryOutput::Run adds it anew at
// every photo because it subtracts just the photo bytes from the remaining room. It is 0 when no
// file is open.
qint64 CDeliveryXmlFile::PhotoXmlLength() const
{
    return m_file ? m_file->pos() : 0;
}

// Prepares the folders, viewer, photo cache and document type, then leaves PHOTO.XML open after
// its basic information for AddPhoto. The caller sets m_mediumNo, which goes into each photo's
// record. Gives 1, or 0 with nothing left open.
int CDeliveryXmlFile::BeginMedium(const QString& mediumFolder, CProjectStore* store)
{
    // Ends the previous medium while the folder fields and caches still belong to it.
    Close();
    m_elementStack.clear();
    m_standardCode = kStandard200601;

    m_rootDir = SlashEnded(mediumFolder);
    m_indexDir = m_rootDir + kPhotoFolder + QLatin1Char('/');
    m_photoDir = m_indexDir + kPicFolder + QLatin1Char('/');
    m_drawingDir = m_indexDir + kDraFolder + QLatin1Char('/');
    for (const QString& folder : {m_rootDir, m_indexDir, m_photoDir, m_drawingDir}) {
        if (!QDir().mkpath(folder))
            return 0;
    }
    // The photos go on without a viewer; what it lacks is said once the medium is open.
    const QStringList viewerFailures = CDeliveryMediumCopier(m_rootDir, m_firstRootDir).CopyViewerFiles();
    // The first medium of a run gets full copies, as the shared root is still empty then; later
    // ones link to them. Its folder must therefore keep its name until the last medium is begun.
    if (m_firstRootDir.isEmpty())
        m_firstRootDir = m_rootDir;

    m_photoCache->Open(m_photoDir + kPhotoCacheName, true, false);
    // Lets DrawingCache open a new cache in this medium's folder. Left true from the medium
    // before, it would hand back the closed cache and the drawings would get no thumbnails.
    m_drawingCacheBegun = false;

    if (!CDeliveryMediumCopier(m_rootDir).CopyProgramFile(kPhotoDtd,
                                                          kPhotoFolder + QLatin1Char('/') + kPhotoDtd)) {
        // Unlike the viewer, the document type is required. No message is set here, so the caller
        // falls back to its general one; Close also releases the photo cache opened above.
        Close();
        return 0;
    }

    // The store is borrowed and has to outlive the AddPhoto calls, which look photos up in it by
    // index.
    m_store = store;
    // Has to be cleared before the first line, or a failure on an earlier medium would block this
    // one.
    m_writeFailed = false;
    m_file = std::make_unique<QFile>(m_indexDir + kPhotoXml);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Dropped before Close, which would otherwise try to write the closing tags into a file
        // that never opened.
        m_file.reset();
        Close();
        return 0;
    }
    bool ok = WriteLine("<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>");
    ok = ok && WriteLine("<!DOCTYPE photodata SYSTEM \"" + kPhotoDtd.toLatin1() + "\">");
    // Written as a plain line because OpenElement takes no attribute; Close writes the matching
    // end tag.
    ok = ok && WriteLine("<photodata DTD_version=\"04\">") && WriteLine(QByteArray());
    ok = ok && OpenElement(QStringLiteral("基礎情報"));
    ok = ok && WriteElement(QStringLiteral("写真フォルダ名"), QStringLiteral("PHOTO/PIC"), false);
    ok = ok && WriteElement(QStringLiteral("参考図フォルダ名"), QStringLiteral("PHOTO/DRA"), false);
    ok = ok && WriteElement(QStringLiteral("適用要領基準"), QStringLiteral("土木200601-01"), false);
    ok = ok && CloseElement();
    // Puts the opening lines into the file now, so a full disk shows before any photo is copied,
    // and the bytes Run counts below the folder next include them.
    ok = ok && m_file->flush();
    if (!ok) {
        // Removes the file first, so that Close finds none open and does not add an ending to it.
        FinishFile(false);
        Close();
        return 0;
    }
    if (!viewerFailures.isEmpty())
        Warn(kViewerCopyFailed.arg(viewerFailures.join(QLatin1Char('\n'))), kCopyCaption, MB_ICONEXCLAMATION);
    return 1;
}

// Copies the photo, queues its thumbnail and writes its record with its drawings. Gives 0 on
// failure; a message is set when a copy failed, while a failed write leaves it to the caller.
int CDeliveryXmlFile::AddPhoto(int index, const QString& projectFolder)
{
    if (!m_store || !m_file || index < 0 || index >= m_store->Photos().size())
        return 0;
    const _PHOTODATA& photo = m_store->Photos().at(index);
    const QString source = SlashEnded(projectFolder) + photo.FileName;
    const QString newName = SequenceName(QLatin1Char('P'), m_photoCounter + 1, photo.FileName);
    // The name uses the counter plus one, and the counter is raised after the copy, so a failed
    // copy uses up no number.
    if (!CDeliveryMediumCopier::CopyFileKeepTime(source, m_photoDir + newName)) {
        Fail(kPhotoCopyFailed + QLatin1Char('\n') + QDir::toNativeSeparators(source));
        return 0;
    }
    // The result is ignored on purpose: a picture that yields no thumbnail is still delivered.
    AddThumbnail(m_photoCache.get(), source, newName);
    ++m_photoCounter;
    if (!WriteLine(QByteArray()))
        return 0;
    return WritePhoto04(photo, SlashEnded(projectFolder), newName);
}

// Writes one record with its drawings in the middle, so copying drawings and writing lines
// alternate. m_photoCounter already counts this photo and serves as its serial number, matching
// the figures in newName.
int CDeliveryXmlFile::WritePhoto04(const _PHOTODATA& photo, const QString& projectFolder,
                                   const QString& newName)
{
    bool ok = OpenElement(QStringLiteral("写真情報"));
    ok = ok && OpenElement(QStringLiteral("写真ファイル情報"));
    ok = ok && WriteElement(QStringLiteral("シリアル番号"), QString::number(m_photoCounter), false);
    ok = ok && WriteElement(QStringLiteral("写真ファイル名"), newName, false);
    ok = ok && WriteElement(QStringLiteral("写真ファイル日本語名"), photo.JapaneseName, false);
    ok = ok && WriteElement(QStringLiteral("メディア番号"), QString::number(m_mediumNo), false);
    ok = ok && CloseElement();

    ok = ok && OpenElement(QStringLiteral("撮影工種区分"));
    ok = ok && WriteElement(QStringLiteral("写真-大分類"), photo.MajorClass, true);
    ok = ok && WriteElement(QStringLiteral("写真区分"), PhotoCategory::Delivered(photo.Category), false);
    ok = ok && WriteElement(QStringLiteral("工種"), photo.WorkType, false);
    ok = ok && WriteElement(QStringLiteral("種別"), photo.WorkKind, false);
    ok = ok && WriteElement(QStringLiteral("細別"), photo.WorkDetail, false);
    ok = ok && WriteElement(QStringLiteral("写真タイトル"), photo.Title, true);
    ok = ok && WriteElement(QStringLiteral("工種区分予備"), photo.WorkSpare1, false);
    ok = ok && CloseElement();
    // Stops before any drawing is copied for a record that could not be written.
    if (!ok)
        return 0;

    for (const _PHOTOADD& drawing : photo.Refs) {
        const QString source = projectFolder + drawing.FileNameAdd;
        // Drawings have their own numbers across the run. A drawing listed by two photos is copied
        // once for each, under two numbers.
        const QString drawingName = SequenceName(QLatin1Char('D'), m_drawingCounter + 1, drawing.FileNameAdd);
        if (!CDeliveryMediumCopier::CopyFileKeepTime(source, m_drawingDir + drawingName)) {
            Fail(kDrawingCopyFailed + QLatin1Char('\n') + QDir::toNativeSeparators(source));
            return 0;
        }
        AddThumbnail(DrawingCache(), source, drawingName);
        ++m_drawingCounter;
        ok = OpenElement(QStringLiteral("付加情報"));
        ok = ok && WriteElement(QStringLiteral("参考図ファイル名"), drawingName, true);
        ok = ok && WriteElement(QStringLiteral("参考図ファイル日本語名"), drawing.JapaneseName, false);
        ok = ok && WriteElement(QStringLiteral("参考図タイトル"), drawing.Title, true);
        ok = ok && WriteElement(QStringLiteral("付加情報予備"), drawing.Spare, false);
        ok = ok && CloseElement();
        if (!ok)
            return 0;
    }

    ok = OpenElement(QStringLiteral("撮影情報"));
    ok = ok && WriteElement(QStringLiteral("撮影箇所"), photo.Place, false);
    // A date that is not valid gives an empty element and not a missing one, since the element is
    // required.
    ok = ok && WriteElement(QStringLiteral("撮影年月日"), DeliveryDateText(photo.ShotDate), true);
    ok = ok && CloseElement();
    // Written for the value 1 alone; for any other the element is left out instead of being
    // written as 0.
    if (photo.Representative == 1)
        ok = ok && WriteElement(QStringLiteral("代表写真"), QStringLiteral("1"), true);
    ok = ok && WriteElement(QStringLiteral("施工管理値"), photo.ControlValue, false);
    ok = ok && WriteElement(QStringLiteral("請負者説明文"), photo.ContractorNote, false);
    ok = ok && CloseElement();
    return ok ? 1 : 0;
}

// A medium without drawings gets no drawings' cache: one made and then deleted as empty would cost a
// discard of its block, which waits behind the medium's write-back.
QZImageListFile* CDeliveryXmlFile::DrawingCache()
{
    if (!m_drawingCacheBegun) {
        // Set before the attempt, so a cache that cannot be opened is not tried again for each
        // drawing; AddThumbnail sees that it is closed and does nothing.
        m_drawingCacheBegun = true;
        m_drawingCache->Open(m_drawingDir + kDrawingCacheName, true, false);
    }
    return m_drawingCache.get();
}

// Queues a thumbnail, ready-made when the source folder has a fitting one, else as a pool job.
// Gives 0 when there is no open cache or the source's details cannot be read.
int CDeliveryXmlFile::AddThumbnail(QZImageListFile* cache, const QString& sourcePath, const QString& newName)
{
    if (!cache->IsOpen())
        return 0;
    QZImageListFileInfo key;
    if (!QZImageListFile::GetFileInfo(sourcePath, &key))
        return 0;
    // The copy keeps the source's size and time, so the source's details also fit the file on the
    // medium once the name is changed.
    key.name = newName;
    // With this limit the call does not wait: it writes what is ready at the front and returns at
    // the first picture still being made.
    FinishThumbnails(SIZE_MAX);
    const QString cacheName = cache == m_photoCache.get() ? kPhotoCacheName : kDrawingCacheName;
    QByteArray encoded = SourceThumbnail(sourcePath, cacheName);
    if (!encoded.isEmpty()) {
        // Queued instead of written at once, so that it stays behind earlier pictures that are
        // still being decoded.
        m_pendingThumbnails.push_back({cache, key, 0, encoded});
        return 1;
    }
    // Decoding runs on the thumbnail pool beside the copying; the cache is only written from this thread,
    // in the order of the photos.
    FinishThumbnails(kMaxPendingThumbnails - 1);
    // At most 31 entries are left at this point, so this one brings the queue to no more than 32.
    ThumbnailJob job;
    // A ticket may not be 0, which marks a ready-made entry.
    job.ticket = m_nextThumbnailTicket++;
    job.path = sourcePath;
    job.make = &CDeliveryXmlFile::MakeThumbnail;
    m_pendingThumbnails.push_back({cache, key, job.ticket, {}});
    m_thumbnailMaker->Submit(std::move(job));
    return 1;
}

// The thumbnail the project's own list left in the picture's folder, when it was made from this very
// file (same time and size) by the same rule: a JPEG of the size this writer would make.
QByteArray CDeliveryXmlFile::SourceThumbnail(const QString& sourcePath, const QString& cacheName)
{
    const QFileInfo source(sourcePath);
    KitFileInfo info;
    if (KitGetFileInfo(sourcePath, &info) < KitError::Success || !KitIsJpegFormat(info.format))
        return QByteArray();
    const QString cachePath = SlashEnded(source.absolutePath()) + cacheName;
    // A reference into the map, so the cache opened below stays for the folder's next picture. One
    // that failed to open stays as well, which spares a new attempt for every photo.
    std::unique_ptr<QZImageListFile>& sourceCache = m_sourceCaches[cachePath];
    if (!sourceCache) {
        sourceCache = std::make_unique<QZImageListFile>();
        sourceCache->Open(cachePath, false, true);
    }
    if (!sourceCache->IsOpen())
        return QByteArray();
    const int index = sourceCache->FindItem(source.fileName());
    QZImageListFileInfo stored;
    QByteArray bytes;
    if (index < 0 || !sourceCache->ReadItemData(index, &stored, &bytes))
        return QByteArray();
    QZImageListFileInfo current;
    // A picture edited after its thumbnail was made differs in size or time, and its old thumbnail
    // must not go onto the medium.
    if (!QZImageListFile::GetFileInfo(sourcePath, &current) || stored.fileSize != current.fileSize ||
        !(stored.lastWrite == current.lastWrite))
        return QByteArray();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // Takes the size from the encoded data without making the image: for a 4000 x 2400 source it
    // must be 250 x 150. Bytes that are no readable picture give an invalid size and are refused
    // too.
    if (reader.size() != ThumbnailSize(info.width, info.height))
        return QByteArray();
    return bytes;
}

// Jobs may end in any order, so results are kept by ticket until their entry reaches the front of
// the queue.
void CDeliveryXmlFile::TakeMadeThumbnails()
{
    for (ThumbnailResult& result : m_thumbnailMaker->TakeResults())
        m_madeThumbnails.emplace(result.ticket, std::move(result.image));
}

// Writes the finished thumbnails in the order of the photos, waiting while more than `keep` are left.
void CDeliveryXmlFile::FinishThumbnails(size_t keep)
{
    // The three callers differ in keep: SIZE_MAX does not wait, 31 makes room for one more job,
    // and 0 empties the queue. Entries that are ready are written even when fewer than keep are
    // left.
    TakeMadeThumbnails();
    while (!m_pendingThumbnails.empty()) {
        PendingThumbnail& next = m_pendingThumbnails.front();
        QImage image;
        if (next.ticket != 0) {
            auto made = m_madeThumbnails.find(next.ticket);
            while (made == m_madeThumbnails.end()) {
                if (m_pendingThumbnails.size() <= keep)
                    return;
                // Nothing queued or running and still no result: it was lost, the entry is left out.
                const bool idle = m_thumbnailMaker->Busy() == 0;
                // The pool is asked whether it is idle before its results are taken. The other way
                // round, a job ending between the two steps would look lost although its result
                // had just arrived.
                TakeMadeThumbnails();
                made = m_madeThumbnails.find(next.ticket);
                if (made != m_madeThumbnails.end() || idle)
                    break;
                m_thumbnailMaker->WaitForResult(-1);
            }
            if (made != m_madeThumbnails.end()) {
                image = std::move(made->second);
                m_madeThumbnails.erase(made);
            }
        }
        // An entry whose cache is closed is dropped. Ready-made bytes go in as they are, without a
        // second encoding, and an entry with neither bytes nor image is left out.
        if (next.cache->IsOpen()) {
            if (!next.encoded.isEmpty())
                next.cache->AddEncoded(-1, next.key, next.encoded);
            else if (!image.isNull())
                next.cache->Add(-1, next.key, image);
        }
        // Comes last, because next refers to the entry that this removes.
        m_pendingThumbnails.pop_front();
    }
}

// Ends PHOTO.XML, then the thumbnails, then the caches. A second call finds no file, an empty
// queue and closed caches, so it may be called at any point, as BeginMedium and the destructor do.
void CDeliveryXmlFile::Close()
{
    if (m_file) {
        bool ok = !m_writeFailed;
        // Elements left open by a failed record are forgotten here, not closed.
        m_elementStack.clear();
        ok = ok && WriteElement(QStringLiteral("ソフトメーカ用TAG"), SoftwareMakerTag(), false);
        ok = ok && WriteLine("</photodata>");
        // Left untouched when no file was open, so a repeated Close keeps the result of the one
        // that ended the file.
        m_lastCloseOk = FinishFile(ok);
    }
    // Has to come before the caches are closed, since entries for a closed cache are dropped.
    FinishThumbnails(0);
    // The caches on the medium tell their first failed write; the user hears of it once per cache.
    for (QZImageListFile* cache : {m_photoCache.get(), m_drawingCache.get()}) {
        // Read while the cache is still open, and after the last thumbnails went in, so that their
        // failures count too.
        const QString error = cache->IsOpen() ? cache->WriteError() : QString();
        cache->Close();
        if (!error.isEmpty())
            Warn(error, QString(), MB_ICONERROR);
    }
    // The source folders' caches are kept for one medium; the next opens those it needs again.
    m_sourceCaches.clear();
}

// Writes a medium's index into the given folder, independent of the folders BeginMedium set. The
// caller first sets m_mediumNo and m_mediumCount, which is why it runs after the last medium is
// filled. Gives 1, or 0 without a message of its own.
int CDeliveryXmlFile::WriteIndexXml(CProjectStore* store, const QString& mediumFolder)
{
    const QString root = SlashEnded(mediumFolder);
    if (!store || !QDir().mkpath(root))
        return 0;
    {
        const QString source = AppPaths::ReadableDataFile(kIndexDtd);
        if (!QFileInfo(source).isFile() || !CDeliveryMediumCopier::CopyFileKeepTime(source, root + kIndexDtd))
            return 0;
    }
    // The line writer works on the open file; PHOTO.XML of the last medium is finished by now.
    Close();
    m_file = std::make_unique<QFile>(root + kIndexXml);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_file.reset();
        return 0;
    }
    // A failure while writing PHOTO.XML would otherwise refuse every line of the index.
    m_writeFailed = false;
    m_elementStack.clear();
    const _TOVIKINFO& info = store->m_info;
    bool ok = WriteLine("<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>");
    ok = ok && WriteLine("<!DOCTYPE constdata SYSTEM \"" + kIndexDtd.toLatin1() + "\">");
    ok = ok && WriteLine("<constdata DTD_version=\"03\">");

    ok = ok && OpenElement(QStringLiteral("基礎情報"));
    // Nearly all elements here are required, so project data left blank appears as empty elements.
    ok = ok && WriteElement(QStringLiteral("メディア番号"), QString::number(m_mediumNo), true);
    ok = ok && WriteElement(QStringLiteral("メディア総枚数"), QString::number(m_mediumCount), true);
    ok = ok && WriteElement(QStringLiteral("適用要領基準"), QStringLiteral("土木200406-01"), true);
    ok = ok && WriteElement(QStringLiteral("写真フォルダ名"), kPhotoFolder, true);
    ok = ok && CloseElement();

    ok = ok && OpenElement(QStringLiteral("工事件名等"));
    ok = ok && WriteElement(QStringLiteral("発注年度"), QString::number(info.OrderYear), true);
    ok = ok && WriteElement(QStringLiteral("工事番号"), info.ProjectNo, true);
    ok = ok && WriteElement(QStringLiteral("工事名称"), info.ProjectName, true);
    ok = ok && WriteElement(QStringLiteral("工事実績システムバージョン番号"), QStringLiteral("6.0"), true);
    ok = ok && WriteElement(QStringLiteral("工事実績システム登録番号"), info.RegistrationNo, true);
    ok = ok && WriteElement(QStringLiteral("工事分野"), info.ProjectField, true);
    ok = ok && WriteElement(QStringLiteral("工事業種"), info.ProjectIndustry, true);
    ok = ok && OpenElement(QStringLiteral("工種-工法型式"));
    ok = ok && WriteElement(QStringLiteral("工種"), info.WorkType, true);
    ok = ok && WriteElement(QStringLiteral("工法型式"), info.WorkMethod, true);
    ok = ok && CloseElement();
    ok = ok && OpenElement(QStringLiteral("住所情報"));
    ok = ok && WriteElement(QStringLiteral("住所コード"), info.AddressCode, true);
    ok = ok && WriteElement(QStringLiteral("住所"), info.ProjectPlace, true);
    ok = ok && CloseElement();
    ok = ok && WriteElement(QStringLiteral("工期開始日"), DeliveryDateText(info.StartDate), true);
    ok = ok && WriteElement(QStringLiteral("工期終了日"), DeliveryDateText(info.EndDate), true);
    ok = ok && WriteElement(QStringLiteral("工事内容"), info.ProjectContent, true);
    ok = ok && CloseElement();

    ok = ok && OpenElement(QStringLiteral("場所情報"));
    ok = ok && WriteElement(QStringLiteral("測地系"), QStringLiteral("00"), true);
    // The whole group is left out when there is no name, because its required element would
    // otherwise be written empty.
    if (!info.RiverRoute.isEmpty()) {
        ok = ok && OpenElement(QStringLiteral("水系-路線情報"));
        ok = ok && WriteElement(QStringLiteral("対象水系路線名"), info.RiverRoute, true);
        ok = ok && CloseElement();
    }
    ok = ok && OpenElement(QStringLiteral("境界座標情報"));
    ok = ok && WriteElement(QStringLiteral("西側境界座標経度"), info.WestLon, true);
    ok = ok && WriteElement(QStringLiteral("東側境界座標経度"), info.EastLon, true);
    ok = ok && WriteElement(QStringLiteral("北側境界座標緯度"), info.NorthLat, true);
    ok = ok && WriteElement(QStringLiteral("南側境界座標緯度"), info.SouthLat, true);
    ok = ok && CloseElement();
    ok = ok && CloseElement();

    ok = ok && OpenElement(QStringLiteral("発注者情報"));
    ok = ok && WriteElement(QStringLiteral("発注者-大分類"), info.ClientClass1, true);
    ok = ok && WriteElement(QStringLiteral("発注者-中分類"), info.ClientClass2, true);
    ok = ok && WriteElement(QStringLiteral("発注者-小分類"), info.ClientClass3, true);
    ok = ok && WriteElement(QStringLiteral("発注者コード"), info.ClientCode, true);
    ok = ok && CloseElement();

    ok = ok && OpenElement(QStringLiteral("請負者情報"));
    ok = ok && WriteElement(QStringLiteral("請負者名"), info.Contractor, true);
    ok = ok && WriteElement(QStringLiteral("請負者コード"), info.ContractorCode, true);
    ok = ok && CloseElement();

    ok = ok && WriteElement(QStringLiteral("ソフトメーカ用TAG"), SoftwareMakerTag(), false);
    ok = ok && WriteLine("</constdata>");
    // Called whatever ok says, since it also closes the file and removes an incomplete index.
    ok = FinishFile(ok);
    // After a failed line the stack may still hold open names, which must not reach the next file.
    m_elementStack.clear();
    return ok ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------
// Reading

void CDeliveryXmlFile::TakeReadFolders(const CDeliveryXmlReader& reader)
{
    // The reader lives just for one call, so what it found is copied here. This replaces the
    // folders BeginMedium set: a read between BeginMedium and the last AddPhoto would send later
    // copies to the folders of the file read.
    m_rootDir = reader.m_rootDir;
    m_indexDir = reader.m_indexDir;
    m_photoDir = reader.m_photoDir;
    m_drawingDir = reader.m_drawingDir;
    m_refusedNames = reader.m_refusedNames;
    m_outsideNames = reader.m_outsideNames;
    m_standardCode = reader.StandardCode();
}

// Gives the content to the caller without touching a store. The folders and names are taken over
// whatever the outcome.
DeliveryXmlContent CDeliveryXmlFile::Read(const QString& xmlPath)
{
    CDeliveryXmlReader reader;
    DeliveryXmlContent content = reader.Read(xmlPath);
    TakeReadFolders(reader);
    return content;
}

// The same reading with the store handed to the reader; the result is the reader's own, passed on
// unchanged.
int CDeliveryXmlFile::ReadPhotoXml(CProjectStore* store, const QString& xmlPath)
{
    CDeliveryXmlReader reader;
    const int result = reader.ReadPhotoXml(store, xmlPath);
    TakeReadFolders(reader);
    return result;
}
