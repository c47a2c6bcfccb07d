#include "deliveryxmlfile.h"

#include "appmsgbox.h"
#include "apppaths.h"
#include "codec.h"
#include "datetime.h"
#include "drawhelpers.h"
#include "imaging/imaging.h"
#include "projectstore.h"
#include "qzimagelistfile.h"
#include "texthelpers.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPhotoFolder = QStringLiteral("PHOTO");
const QString kPicFolder = QStringLiteral("PIC");
const QString kDraFolder = QStringLiteral("DRA");
const QString kViewerFolder = QStringLiteral("Markscope");
const QString kPhotoXml = QStringLiteral("PHOTO.XML");
const QString kIndexXml = QStringLiteral("INDEX_C.XML");
const QString kPhotoDtd = QStringLiteral("PHOTO04.DTD");
const QString kIndexDtd = QStringLiteral("INDE_C03.DTD");
const QString kPhotoCacheName = QStringLiteral("zorpmage.tmb");
const QString kDrawingCacheName = QStringLiteral("sankou.tmb");

const QString kCopyCaption = QStringLiteral("デジタル写真管理ファイル出力");
const QString kPhotoCopyFailed = QStringLiteral("写真ファイルのコピーに失敗しました。\n出力先の容量またはフォ"
                                                "ルダの読み込み専用等、セキュリティを確認して下さい。");
const QString kDrawingCopyFailed = QStringLiteral("参考図ファイルのコピーに失敗しました。\n出力先の容量または"
                                                  "フォルダの読み込み専用等、セキュリティを確認して下さい。");
const QString kRefusedNames =
    QStringLiteral("ファイル名が正しくないため、次の写真または参考図を読み込みませんでした。\n%1");

// The software maker's tag: the maker, the product title in half-width characters and this version.
const QString kMakerName = QStringLiteral("Brevanix");
const QString kProductTitle = QStringLiteral("ゾルペッタ３");
const QString kTagVersion = QStringLiteral("3.00.000");

// Thumbnails on the medium: first shrunk into the large box, then into the cache's box.
constexpr int kThumbWidth = 250;
constexpr int kThumbHeight = 225;
constexpr int kLargeWidth = 500;
constexpr int kLargeHeight = 450;

// Longest file name taken from a medium, in CP932 bytes (the longest name a file system allows).
constexpr int kMaxNameBytes = 255;

// Thumbnails being decoded at once, at most; beyond this AddPhoto waits for the oldest.
constexpr size_t kMaxPendingThumbnails = 32;

// Files of the program folder copied onto each medium, in this order: source name, name on the medium.
// The viewer's shared libraries (every "lib*.so*" of the program folder) follow the settings files.
// The Windows runtime, the installer and the toolkit's and controls' libraries have no counterpart here.
struct ProgramFile
{
    const char* source;
    const char* target;
};
const ProgramFile kViewerFilesBeforeLibraries[] = {
    {"AUTORUN.INF", "AUTORUN.INF"},
    {"CustomPaper.ini", "Markscope/CustomPaper.ini"},
    {"ShasinKbn.ini", "Markscope/ShasinKbn.ini"},
    {"ZorpTovik.ini", "Markscope/ZorpTovik.ini"},
};
const ProgramFile kViewerFilesAfterLibraries[] = {
    {"logo.bmp", "Markscope/logo.bmp"},
    {"Ostview", "Markscope/Markscope"},
};

QString SlashEnded(const QString& folder)
{
    return AppPaths::WithSlash(QDir::fromNativeSeparators(folder));
}

// "&", "<" and ">" escaped; a CR or LF becomes a blank so that a value stays on its line.
QString EscapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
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

// The new name on the medium: prefix, seven figures, the source's extension in capitals.
QString SequenceName(QChar prefix, int number, const QString& sourceName)
{
    const qsizetype dot = sourceName.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : sourceName.mid(dot).toUpper();
    return QStringLiteral("%1%2%3").arg(prefix).arg(number, 7, 10, QLatin1Char('0')).arg(ext);
}

// The date as written on the medium; empty when the date is not a valid date (day 0 = month only).
QString DeliveryDateText(const SYSTEMTIME& date)
{
    SYSTEMTIME check = date;
    if (check.wDay == 0)
        check.wDay = 1;
    if (!IsValidSystemTime(check))
        return QString();
    return CProjectStore::FormatDate(date);
}

// A date read from the medium: "YYYY-MM" and "YYYY-MM-00" are month-only dates (day 0); shorter texts
// are ignored; anything else must parse as a full date.
void ReadDeliveryDate(const QString& value, SYSTEMTIME& date)
{
    const QByteArray bytes = Sjis::Encode(value);
    if (bytes.size() <= 6)
        return;
    SYSTEMTIME parsed;
    if (bytes.size() == 7 || bytes.endsWith("00")) {
        const QString monthText = Sjis::Decode(bytes.left(7)) + QStringLiteral("-01");
        if (!ParseDateTimeToSystemTime(monthText, &parsed))
            return;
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
bool IsPlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    }
    return Sjis::ByteCount(name) <= kMaxNameBytes;
}

// The name of an entry of the folder that equals the given one without regard to case (the exact
// name when it exists); the given name when there is none.
QString ResolveEntry(const QString& folder, const QString& name)
{
    if (name.isEmpty() || QFileInfo::exists(folder + name))
        return name;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return name;
}

// Copies a file whole (a temporary file beside the target, renamed over it), keeping the source's
// modification time and permission bits. No sync per file: a medium holds thousands of photos.
bool CopyFileKeepTime(const QString& source, const QString& target)
{
    const int inFd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (inFd < 0)
        return false;
    struct stat info;
    if (fstat(inFd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(inFd);
        return false;
    }
    const QFileInfo targetInfo(target);
    QByteArray temporary = QFile::encodeName(targetInfo.absolutePath() + QStringLiteral("/.") +
                                             targetInfo.fileName() + QStringLiteral(".XXXXXX"));
    const int outFd = mkostemp(temporary.data(), O_CLOEXEC);
    if (outFd < 0) {
        ::close(inFd);
        return false;
    }
    bool ok = true;
    off_t remaining = info.st_size;
    while (remaining > 0) {
        const ssize_t n = copy_file_range(inFd, nullptr, outFd, nullptr, size_t(remaining), 0);
        if (n <= 0)
            break;
        remaining -= n;
    }
    if (remaining > 0) {
        // The kernel would not copy between these two: read and write.
        ok = lseek(inFd, info.st_size - remaining, SEEK_SET) >= 0;
        char buffer[1 << 16];
        while (ok && remaining > 0) {
            const ssize_t n = ::read(inFd, buffer, sizeof buffer);
            ok = n > 0;
            for (ssize_t done = 0; ok && done < n;) {
                const ssize_t w = ::write(outFd, buffer + done, size_t(n - done));
                ok = w > 0;
                done += w;
            }
            remaining -= n;
        }
    }
    const timespec times[2] = {info.st_atim, info.st_mtim};
    ok = ok && fchmod(outFd, info.st_mode & 07777) == 0 && futimens(outFd, times) == 0;
    ok = (::close(outFd) == 0) && ok;
    ::close(inFd);
    ok = ok && ::rename(temporary.constData(), QFile::encodeName(target).constData()) == 0;
    if (!ok)
        ::unlink(temporary.constData());
    return ok;
}

// The size of a picture's thumbnail: fitted into 500 x 450, then into 250 x 225 (never enlarged).
QSize ThumbnailSize(int width, int height)
{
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

QImage CDeliveryXmlFile::MakeThumbnail(const QString& path)
{
    KitFileInfo info;
    if (KitGetFileInfo(path, &info) < KitError::Success)
        return QImage();
    KitBitmap bitmap;
    if (info.width > kLargeWidth || info.height > kLargeHeight) {
        int width = kLargeWidth;
        int height = kLargeHeight;
        FitSize(info.width, info.height, width, height, false);
        if (KitLoadFileScaled(path, &bitmap, width, height) < KitError::Success)
            return QImage();
    } else if (KitLoadFile(path, &bitmap) < KitError::Success) {
        return QImage();
    }
    const QSize size = ThumbnailSize(bitmap.Width(), bitmap.Height());
    if (size != QSize(bitmap.Width(), bitmap.Height()) &&
        KitResizeBitmap(&bitmap, size.width(), size.height(), KitResize::Quality) < KitError::Success)
        return QImage();
    return bitmap.Image();
}

struct CDeliveryXmlFile::PendingThumbnail
{
    QZImageListFile* cache;
    QZImageListFileInfo key;
    QFuture<QImage> image; // being made from the picture, or
    QByteArray encoded;    // taken ready-made from the source folder's cache
};

CDeliveryXmlFile::CDeliveryXmlFile()
    : m_photoCache(std::make_unique<QZImageListFile>()), m_drawingCache(std::make_unique<QZImageListFile>())
{
}

CDeliveryXmlFile::~CDeliveryXmlFile()
{
    Close();
}

void CDeliveryXmlFile::ResetCounters()
{
    m_photoCounter = 0;
    m_drawingCounter = 0;
    m_mediumNo = 0;
    m_mediumCount = 0;
}

// ---------------------------------------------------------------------------------------------------
// Writing

bool CDeliveryXmlFile::WriteLine(const QByteArray& line)
{
    if (!m_file || m_writeFailed)
        return false;
    QByteArray bytes = line;
    bytes += "\r\n";
    if (m_file->write(bytes) != bytes.size())
        m_writeFailed = true;
    return !m_writeFailed;
}

bool CDeliveryXmlFile::OpenElement(const QString& name)
{
    m_elementStack.append(name);
    return WriteLine(Sjis::Encode(QLatin1Char('<') + name + QLatin1Char('>')));
}

bool CDeliveryXmlFile::CloseElement()
{
    if (m_elementStack.isEmpty())
        return true;
    const QString name = m_elementStack.takeLast();
    return WriteLine(Sjis::Encode(QStringLiteral("</%1>").arg(name)));
}

bool CDeliveryXmlFile::WriteElement(const QString& name, const QString& value, bool required)
{
    if (!required && value.isEmpty())
        return true;
    return WriteLine(Sjis::Encode(QStringLiteral("<%1>%2</%1>").arg(name, EscapeValue(value))));
}

bool CDeliveryXmlFile::CopyProgramFile(const QString& sourceName, const QString& mediumName)
{
    const QString source = AppPaths::ReadableDataFile(sourceName);
    if (!QFileInfo(source).isFile())
        return false;
    return CopyFileKeepTime(source, m_rootDir + mediumName);
}

void CDeliveryXmlFile::CopyViewerFiles()
{
    if (!QDir().mkpath(m_rootDir + kViewerFolder))
        return;
    for (const ProgramFile& file : kViewerFilesBeforeLibraries)
        CopyProgramFile(QString::fromUtf8(file.source), QString::fromUtf8(file.target));
    const QStringList libraries =
        QDir(AppPaths::ProgramDir()).entryList({QStringLiteral("lib*.so*")}, QDir::Files, QDir::Name);
    for (const QString& library : libraries)
        CopyProgramFile(library, kViewerFolder + QLatin1Char('/') + library);
    for (const ProgramFile& file : kViewerFilesAfterLibraries)
        CopyProgramFile(QString::fromUtf8(file.source), QString::fromUtf8(file.target));
}

QString CDeliveryXmlFile::SoftwareMakerTag() const
{
    QString title;
    for (const QChar c : kProductTitle)
        title += ToHalfWidth(c);
    return QStringLiteral("%1 %2 %3").arg(kMakerName, title, kTagVersion);
}

int CDeliveryXmlFile::BeginMedium(const QString& mediumFolder, CProjectStore* store)
{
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
    CopyViewerFiles();

    m_photoCache->Open(m_photoDir + kPhotoCacheName, true, false);
    m_drawingCache->Open(m_drawingDir + kDrawingCacheName, true, false);

    if (!CopyProgramFile(kPhotoDtd, kPhotoFolder + QLatin1Char('/') + kPhotoDtd)) {
        Close();
        return 0;
    }

    m_store = store;
    m_writeFailed = false;
    m_file = std::make_unique<QSaveFile>(m_indexDir + kPhotoXml);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_file.reset();
        Close();
        return 0;
    }
    bool ok = WriteLine("<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>");
    ok = ok && WriteLine("<!DOCTYPE photodata SYSTEM \"" + kPhotoDtd.toLatin1() + "\">");
    ok = ok && WriteLine("<photodata DTD_version=\"04\">") && WriteLine(QByteArray());
    ok = ok && OpenElement(QStringLiteral("基礎情報"));
    ok = ok && WriteElement(QStringLiteral("写真フォルダ名"), QStringLiteral("PHOTO/PIC"), false);
    ok = ok && WriteElement(QStringLiteral("参考図フォルダ名"), QStringLiteral("PHOTO/DRA"), false);
    ok = ok && WriteElement(QStringLiteral("適用要領基準"), QStringLiteral("土木200601-01"), false);
    ok = ok && CloseElement();
    ok = ok && m_file->flush();
    if (!ok) {
        m_file->cancelWriting();
        m_file.reset();
        Close();
        return 0;
    }
    return 1;
}

int CDeliveryXmlFile::AddPhoto(int index, const QString& projectFolder)
{
    if (!m_store || !m_file || index < 0 || index >= m_store->m_photos.size())
        return 0;
    const _PHOTODATA& photo = m_store->m_photos.at(index);
    const QString source = SlashEnded(projectFolder) + photo.FileName;
    const QString newName = SequenceName(QLatin1Char('P'), m_photoCounter + 1, photo.FileName);
    if (!CopyFileKeepTime(source, m_photoDir + newName)) {
        AppMsgBox(kPhotoCopyFailed, kCopyCaption, MB_ICONERROR);
        return 0;
    }
    AddThumbnail(m_photoCache.get(), source, newName);
    ++m_photoCounter;
    if (!WriteLine(QByteArray()))
        return 0;
    return WritePhoto04(photo, SlashEnded(projectFolder), newName);
}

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
    ok = ok && WriteElement(QStringLiteral("写真区分"), photo.Category, false);
    ok = ok && WriteElement(QStringLiteral("工種"), photo.WorkType, false);
    ok = ok && WriteElement(QStringLiteral("種別"), photo.WorkKind, false);
    ok = ok && WriteElement(QStringLiteral("細別"), photo.WorkDetail, false);
    ok = ok && WriteElement(QStringLiteral("写真タイトル"), photo.Title, true);
    ok = ok && WriteElement(QStringLiteral("工種区分予備"), photo.WorkSpare1, false);
    ok = ok && CloseElement();
    if (!ok)
        return 0;

    for (const _PHOTOADD& drawing : photo.Refs) {
        const QString source = projectFolder + drawing.FileNameAdd;
        const QString drawingName = SequenceName(QLatin1Char('D'), m_drawingCounter + 1, drawing.FileNameAdd);
        if (!CopyFileKeepTime(source, m_drawingDir + drawingName)) {
            AppMsgBox(kDrawingCopyFailed, kCopyCaption, MB_ICONERROR);
            return 0;
        }
        AddThumbnail(m_drawingCache.get(), source, drawingName);
        ++m_drawingCounter;
        ok = OpenElement(QStringLiteral("付加情報"));
        ok = ok && WriteElement(QStringLiteral("参考図ファイル名"), drawingName, false);
        ok = ok && WriteElement(QStringLiteral("参考図ファイル日本語名"), drawing.JapaneseName, false);
        ok = ok && WriteElement(QStringLiteral("参考図タイトル"), drawing.Title, false);
        ok = ok && WriteElement(QStringLiteral("付加情報予備"), drawing.Spare, false);
        ok = ok && CloseElement();
        if (!ok)
            return 0;
    }

    ok = OpenElement(QStringLiteral("撮影情報"));
    ok = ok && WriteElement(QStringLiteral("撮影箇所"), photo.Place, false);
    ok = ok && WriteElement(QStringLiteral("撮影年月日"), DeliveryDateText(photo.ShotDate), false);
    ok = ok && CloseElement();
    if (photo.Representative == 1)
        ok = ok && WriteElement(QStringLiteral("代表写真"), QStringLiteral("1"), true);
    ok = ok && WriteElement(QStringLiteral("施工管理値"), photo.ControlValue, false);
    ok = ok && WriteElement(QStringLiteral("請負者説明文"), photo.ContractorNote, false);
    ok = ok && CloseElement();
    return ok ? 1 : 0;
}

int CDeliveryXmlFile::AddThumbnail(QZImageListFile* cache, const QString& sourcePath, const QString& newName)
{
    if (!cache->IsOpen())
        return 0;
    QZImageListFileInfo key;
    if (!QZImageListFile::GetFileInfo(sourcePath, &key))
        return 0;
    key.name = newName;
    FinishThumbnails(false);
    const QString cacheName = cache == m_photoCache.get() ? kPhotoCacheName : kDrawingCacheName;
    QByteArray encoded = SourceThumbnail(sourcePath, cacheName);
    if (!encoded.isEmpty()) {
        m_pendingThumbnails.push_back({cache, key, QFuture<QImage>(), encoded});
        return 1;
    }
    // Decoding runs beside the copying; the cache itself is only written from this thread.
    while (m_pendingThumbnails.size() >= kMaxPendingThumbnails) {
        if (m_pendingThumbnails.front().image.isValid())
            m_pendingThumbnails.front().image.waitForFinished();
        FinishThumbnails(false);
    }
    m_pendingThumbnails.push_back(
        {cache, key, QtConcurrent::run(&CDeliveryXmlFile::MakeThumbnail, sourcePath), {}});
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
    if (!QZImageListFile::GetFileInfo(sourcePath, &current) || stored.fileSize != current.fileSize ||
        !(stored.lastWrite == current.lastWrite))
        return QByteArray();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    if (reader.size() != ThumbnailSize(info.width, info.height))
        return QByteArray();
    return bytes;
}

void CDeliveryXmlFile::FinishThumbnails(bool waitAll)
{
    while (!m_pendingThumbnails.empty()) {
        PendingThumbnail& next = m_pendingThumbnails.front();
        if (!next.encoded.isEmpty()) {
            if (next.cache->IsOpen())
                next.cache->AddEncoded(-1, next.key, next.encoded);
        } else {
            if (!waitAll && !next.image.isFinished())
                return;
            const QImage image = next.image.result();
            if (!image.isNull() && next.cache->IsOpen())
                next.cache->Add(-1, next.key, image);
        }
        m_pendingThumbnails.pop_front();
    }
}

void CDeliveryXmlFile::Close()
{
    if (m_file) {
        bool ok = !m_writeFailed;
        m_elementStack.clear();
        ok = ok && WriteElement(QStringLiteral("ソフトメーカ用TAG"), SoftwareMakerTag(), false);
        ok = ok && WriteLine("</photodata>");
        if (ok)
            m_file->commit();
        else
            m_file->cancelWriting();
        m_file.reset();
    }
    FinishThumbnails(true);
    m_photoCache->Close();
    m_drawingCache->Close();
    m_sourceCaches.clear();
}

int CDeliveryXmlFile::WriteIndexXml(CProjectStore* store, const QString& mediumFolder)
{
    const QString root = SlashEnded(mediumFolder);
    if (!store || !QDir().mkpath(root))
        return 0;
    {
        const QString source = AppPaths::ReadableDataFile(kIndexDtd);
        if (!QFileInfo(source).isFile() || !CopyFileKeepTime(source, root + kIndexDtd))
            return 0;
    }
    // The line writer works on the open file; PHOTO.XML of the last medium is finished by now.
    Close();
    m_file = std::make_unique<QSaveFile>(root + kIndexXml);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_file.reset();
        return 0;
    }
    m_writeFailed = false;
    m_elementStack.clear();
    const _TOVIKINFO& info = store->m_info;
    bool ok = WriteLine("<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>");
    ok = ok && WriteLine("<!DOCTYPE constdata SYSTEM \"" + kIndexDtd.toLatin1() + "\">");
    ok = ok && WriteLine("<constdata DTD_version=\"03\">");

    ok = ok && OpenElement(QStringLiteral("基礎情報"));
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
    ok = ok && WriteElement(QStringLiteral("請負者コード"), info.ContractorCode, false);
    ok = ok && CloseElement();

    ok = ok && WriteElement(QStringLiteral("ソフトメーカ用TAG"), SoftwareMakerTag(), false);
    ok = ok && WriteLine("</constdata>");
    ok = ok && m_file->commit();
    m_file.reset();
    m_elementStack.clear();
    return ok ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------------
// Reading

int CDeliveryXmlFile::ReadPhotoXml(CProjectStore* store, const QString& xmlPath)
{
    if (!store)
        return 0;
    const QString path = QDir::fromNativeSeparators(xmlPath);
    const QFileInfo file(path);
    if (file.fileName().contains(QLatin1String("INDEX_"), Qt::CaseInsensitive)) {
        const QString folder = SlashEnded(file.absolutePath());
        const QString photoFolder = folder + ResolveEntry(folder, kPhotoFolder) + QLatin1Char('/');
        if (!ReadPhotoXml(store, photoFolder + ResolveEntry(photoFolder, kPhotoXml)))
            return 0;
        return ReadXmlFile(store, path, true);
    }

    m_refusedNames.clear();
    store->m_info = _TOVIKINFO();
    store->m_photos.clear();
    const QString folder = SlashEnded(file.absolutePath());
    m_rootDir = folder;
    m_indexDir = folder;
    m_photoDir = folder + ResolveEntry(folder, kPicFolder) + QLatin1Char('/');
    m_drawingDir = folder + ResolveEntry(folder, kDraFolder) + QLatin1Char('/');
    m_standardCode = kStandard200207;
    if (!ReadXmlFile(store, path, false)) {
        store->m_info = _TOVIKINFO();
        store->m_photos.clear();
        return 0;
    }
    ResolveReadNames(store);
    // The store works in the XML's folder: root and archive above it, the folder itself as the project's.
    const QFileInfo xmlFolder(QDir::cleanPath(folder));
    const QFileInfo parentFolder(xmlFolder.path());
    store->m_szLibRoot = SlashEnded(parentFolder.path());
    store->m_szArchive = parentFolder.fileName();
    store->SetFolderName(xmlFolder.fileName());
    if (!m_refusedNames.isEmpty())
        AppMsgBox(kRefusedNames.arg(m_refusedNames.join(QLatin1Char('\n'))), QString(), MB_ICONEXCLAMATION);
    return 1;
}

void CDeliveryXmlFile::ReadVersion(const QString& versionText)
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

int CDeliveryXmlFile::ReadXmlFile(CProjectStore* store, const QString& path, bool indexFile)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The text is decoded here, so the reader takes it as it is whatever its declaration says.
    QXmlStreamReader xml(Sjis::Decode(file.readAll()));
    file.close();

    const QString rootName = indexFile ? QStringLiteral("constdata") : QStringLiteral("photodata");
    const QString photoName = QStringLiteral("写真情報");
    const QString drawingName = QStringLiteral("付加情報");

    _TOVIKINFO& info = store->m_info;
    _PHOTODATA photo;
    _PHOTOADD drawing;
    bool inPhoto = false;
    bool inDrawing = false;
    QString text;
    bool leaf = false; // the innermost open element has no child element so far
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = xml.name().toString();
            if (depth == 0) {
                if (name != rootName)
                    return 0;
                // The standard code follows the photo index; the project index has its own numbering.
                if (!indexFile)
                    ReadVersion(xml.attributes().value(QLatin1String("DTD_version")).toString());
            } else if (!indexFile && name == photoName && !inPhoto) {
                photo = _PHOTODATA();
                photo.Submit = 1;
                inPhoto = true;
            } else if (inPhoto && name == drawingName && !inDrawing) {
                drawing = _PHOTOADD();
                inDrawing = true;
            }
            ++depth;
            text.clear();
            leaf = true;
            break;
        }
        case QXmlStreamReader::Characters:
            if (leaf)
                text += xml.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QString name = xml.name().toString();
            --depth;
            if (leaf) {
                QString value = text;
                if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
                    value = value.trimmed()
                                .replace(QLatin1Char('\r'), QLatin1Char(' '))
                                .replace(QLatin1Char('\n'), QLatin1Char(' '));
                if (inDrawing)
                    ReadReferenceLeaf(drawing, name, value);
                else if (inPhoto)
                    ReadPhotoLeaf(photo, name, value);
                else
                    ReadProjectLeaf(info, name, value, indexFile);
            }
            leaf = false;
            text.clear();
            if (inDrawing && name == drawingName) {
                inDrawing = false;
                if (IsPlainName(drawing.FileNameAdd))
                    photo.Refs.append(drawing);
                else
                    m_refusedNames.append(drawing.FileNameAdd);
            } else if (inPhoto && name == photoName) {
                inPhoto = false;
                if (IsPlainName(photo.FileName)) {
                    info.RefCount += int(photo.Refs.size());
                    store->m_photos.append(photo);
                } else {
                    m_refusedNames.append(photo.FileName);
                }
            }
            break;
        }
        default:
            break;
        }
    }
    if (xml.hasError() || depth != 0)
        return 0;
    if (!indexFile)
        info.PhotoCount = int(store->m_photos.size());
    return 1;
}

void CDeliveryXmlFile::ReadProjectLeaf(_TOVIKINFO& info, const QString& name, const QString& value,
                                       bool indexFile)
{
    struct TextField
    {
        const char16_t* name;
        QString _TOVIKINFO::*field;
        int cap;
        bool photoFile; // read from PHOTO.XML
        bool indexFile; // read from INDEX_C.XML
    };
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
    if (name == QStringLiteral("発注年度")) {
        info.OrderYear = ParseInt(value);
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
        if ((indexFile ? field.indexFile : field.photoFile) && name == QStringView(field.name)) {
            info.*field.field = Sjis::Truncate(value, field.cap);
            return;
        }
    }
}

void CDeliveryXmlFile::ReadPhotoLeaf(_PHOTODATA& photo, const QString& name, const QString& value)
{
    struct TextField
    {
        const char16_t* name;
        QString _PHOTODATA::*field;
        int width;
    };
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

void CDeliveryXmlFile::ReadReferenceLeaf(_PHOTOADD& drawing, const QString& name, const QString& value)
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
void CDeliveryXmlFile::ResolveReadNames(CProjectStore* store)
{
    struct FolderNames
    {
        QSet<QString> exact;
        QHash<QString, QString> byFoldedName;

        explicit FolderNames(const QString& folder)
        {
            const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            for (const QString& entry : entries) {
                exact.insert(entry);
                byFoldedName.insert(entry.toCaseFolded(), entry);
            }
        }
        QString Resolve(const QString& name) const
        {
            return exact.contains(name) ? name : byFoldedName.value(name.toCaseFolded(), name);
        }
    };
    const FolderNames photos(m_photoDir);
    const FolderNames drawings(m_drawingDir);
    for (_PHOTODATA& photo : store->m_photos) {
        photo.FileName = photos.Resolve(photo.FileName);
        for (_PHOTOADD& drawing : photo.Refs)
            drawing.FileNameAdd = drawings.Resolve(drawing.FileNameAdd);
    }
}
