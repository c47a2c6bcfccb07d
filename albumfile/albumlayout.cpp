/*
 * Finds, reads and writes layout templates, which are CP932 ini files with a PNG preview beside
 * them. A template is identified by the number in its file name: the listing merges the two
 * folders by that number, and the lookup by name searches the merged listing. Reading turns the
 * ini keys into photo frames, drawing frames and text frames. Writing reverses this for a finished
 * page, taking a number free in both folders and saving the preview before the ini, because the
 * ini is what makes a template visible to the listing.
 */
#include "albumlayout.h"

#include "apppaths.h"
#include "codec.h"
#include "profilefile.h"
#include "texthelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

const QString kSection = QStringLiteral("layout");
const QString kDefaultFont = QStringLiteral("MS UI Gothic");
constexpr int kDefaultFontSize = 14;
// One byte of the field is kept for the closing zero that AlbumTextField adds.
constexpr int kFontNameBytes = AlbumTextItem::FontNameBytes - 1;

// Returns 0 for a name that is no template. A leading zero is refused, so "layout01.ini" gives 0
// while "Layout12.INI" gives 12, and five digits at most keep the number far inside an int.
int layoutNumber(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^layout([1-9][0-9]{0,4})\\.ini$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(fileName);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// n -> path of the layout files of one folder.
QMap<int, QString> layoutFiles(const QString& folder)
{
    QMap<int, QString> files;
    const QStringList names = QDir(folder).entryList(QDir::Files);
    // Where the file system tells letter case apart, two names can carry the same number; the one
    // listed later then replaces the earlier.
    for (const QString& name : names)
        if (const int n = layoutNumber(name))
            files.insert(n, folder + name);
    return files;
}

QString pointsText(const std::array<QPoint, 4>& c)
{
    return QStringLiteral("%1,%2, %3,%4, %5,%6, %7,%8")
        .arg(c[0].x())
        .arg(c[0].y())
        .arg(c[1].x())
        .arg(c[1].y())
        .arg(c[2].x())
        .arg(c[2].y())
        .arg(c[3].x())
        .arg(c[3].y());
}

QString hexText(quint32 colour)
{
    // Pads with zeros to six digits, so 0xFF becomes "0000FF"; a value above 0xFFFFFF comes out
    // longer instead of being cut.
    return QStringLiteral("%1").arg(colour, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

namespace AlbumLayout {
// Both folder paths end with '/', because callers append bare file names to them.
QString ProgramFolder()
{
    return AppPaths::ProgramDir() + QStringLiteral("Album/Layout/");
}
QString UserFolder()
{
    return AppPaths::UserDataDir() + QStringLiteral("Album/Layout/");
}
} // namespace AlbumLayout

BOOL ParsePoints(const QString& text, std::array<QPoint, 4>* corners)
{
    const QStringList pieces = text.split(QLatin1Char(','));
    // Pieces after the eighth are ignored. On refusal the corners keep their old values, so
    // callers must use them only after a 1.
    if (pieces.size() < 8)
        return 0;
    for (int i = 0; i < 4; ++i)
        (*corners)[i] = QPoint(ParseInt(pieces[i * 2]), ParseInt(pieces[i * 2 + 1]));
    return 1;
}

int HexToInt(const QString& text)
{
    const QString t = text.trimmed();
    quint32 value = 0;
    int shift = 0;
    // Each character takes up a place even when it is no digit: "1F" gives 15 + (1 << 4) = 31, and
    // "1-2" gives 0x102. The shift limit stops after eight characters, since shifting a 32-bit
    // value by 32 is undefined.
    for (qsizetype i = t.size() - 1; i >= 0 && shift < 32; --i, shift += 4) {
        const char16_t c = t[i].unicode();
        quint32 digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        value |= digit << shift;
    }
    return int(value);
}

BOOL ReadLayoutFile(const QString& path, AlbumPageItems* out)
{
    if (!QFileInfo(path).isFile())
        return 0;
    const CProfileFile file(path);
    // A missing Count reads as 0 and is refused like any other count out of range. *out is reset
    // only after this check, so a refused file leaves it unchanged.
    const int count = file.GetInt(kSection, QStringLiteral("Count"), 0);
    if (count <= 0 || count > AlbumKey::MaxItems)
        return 0;

    *out = AlbumPageItems();
    // Photo frames get their slots in advance, so a number whose Point is missing or malformed
    // keeps a default frame and the others stay in place.
    out->frames.resize(count);
    const quint32 textColor =
        HexToInt(file.GetString(kSection, QStringLiteral("TextColor"), QStringLiteral("0")));
    const quint32 frameColor =
        HexToInt(file.GetString(kSection, QStringLiteral("FrameColor"), QStringLiteral("0")));
    const quint32 backColor =
        HexToInt(file.GetString(kSection, QStringLiteral("FrameBackColor"), QStringLiteral("FFFFFF")));
    QString fontName = file.GetString(kSection, QStringLiteral("FontName")).trimmed();
    // A name too long for the record's field is replaced as a whole, since a cut one would name a
    // different font.
    if (fontName.isEmpty() || Sjis::ByteCount(fontName) > kFontNameBytes)
        fontName = kDefaultFont;
    const int fontSize = file.GetInt(kSection, QStringLiteral("FontSize"), kDefaultFontSize);
    const int bold = file.GetInt(kSection, QStringLiteral("FontBold"), 0);
    const int italic = file.GetInt(kSection, QStringLiteral("FontItalic"), 0);
    const int underline = file.GetInt(kSection, QStringLiteral("FontUnderline"), 0);

    // Every number any entry uses, in order: the entries are read until the file has no more of them.
    static const QRegularExpression entry(QStringLiteral("^(?:Point|SankouPoint|FramePoint)([0-9]{1,9})$"),
                                          QRegularExpression::CaseInsensitiveOption);
    QList<int> numbers;
    for (const CProfileFile::KeyValue& kv : file.GetSection(kSection)) {
        const QRegularExpressionMatch m = entry.match(kv.first.trimmed());
        const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
        // The three kinds of entry share one numbering, so a number may turn up several times but
        // must be handled once: Point1, FramePoint1 and SankouPoint3 give 1 and 3.
        if (n > 0 && !numbers.contains(n))
            numbers.append(n);
    }
    // Drawings and texts are appended in loop order, so sorting makes their order follow the
    // numbers and not the lines of the file.
    std::sort(numbers.begin(), numbers.end());

    std::array<QPoint, 4> corners;
    const auto key = [](const char* name, int n) { return QString::fromLatin1(name) + QString::number(n); };
    for (const int n : std::as_const(numbers)) {
        // Photo entries numbered above Count have no slot and are skipped, which also keeps the
        // index n - 1 in range.
        if (n <= count && ParsePoints(file.GetString(kSection, key("Point", n)), &corners)) {
            out->frames[n - 1].corners = corners;
            out->frames[n - 1].angle = file.GetInt(kSection, key("Angle", n), 0);
        }
        // A drawing's number only decides its order; it goes behind all the photo slots.
        if (ParsePoints(file.GetString(kSection, key("SankouPoint", n)), &corners)) {
            AlbumFrameItem drawing;
            drawing.corners = corners;
            drawing.angle = file.GetInt(kSection, key("SankouAngle", n), 0);
            out->frames.append(drawing);
        }
        if (ParsePoints(file.GetString(kSection, key("FramePoint", n)), &corners)) {
            AlbumTextItem text;
            // The number is kept in the item, so gaps survive: FramePoint2 and FramePoint5 become
            // texts 2 and 5.
            text.textNumber = quint16(n);
            text.corners = corners;
            text.angle = file.GetInt(kSection, key("FrameAngle", n), 0);
            text.round = quint16(file.GetInt(kSection, key("FrameRound", n), 0));
            text.textColor = textColor;
            text.frameColor = frameColor;
            text.backColor = backColor;
            text.fontName = fontName;
            text.fontSize = quint16(fontSize);
            text.bold = quint8(bold != 0);
            text.italic = quint8(italic != 0);
            text.underline = quint8(underline != 0);
            out->texts.append(text);
        }
    }
    // Counts the photo frames only. With Count=4 and two drawings, frames holds 6 items while
    // frameCount is 4, and AlbumPageItems::ToBytes would write just those 4.
    out->frameCount = quint16(count);
    out->textCount = quint16(out->texts.size());
    return 1;
}

QList<LayoutTemplate> ListLayoutTemplates()
{
    QMap<int, QString> files = layoutFiles(AlbumLayout::ProgramFolder());
    const QMap<int, QString> user = layoutFiles(AlbumLayout::UserFolder());
    // Inserting the user's files second replaces shipped ones of the same number; the map then
    // yields the templates in ascending order.
    for (auto it = user.cbegin(); it != user.cend(); ++it)
        files.insert(it.key(), it.value());
    QList<LayoutTemplate> list;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        LayoutTemplate t;
        t.number = it.key();
        t.path = it.value();
        t.name = Sjis::Truncate(ProfileGetString(t.path, kSection, QStringLiteral("Name")),
                                AlbumHeader::LayoutNameBytes - 1);
        // The path is only composed; whether the picture exists is not checked.
        t.preview = QFileInfo(t.path).path() + QStringLiteral("/layout%1.png").arg(t.number);
        list.append(t);
    }
    return list;
}

QString FindLayoutFile(const QString& name)
{
    // Cut exactly as the listing cuts its names, so a long name still matches its template. An
    // empty name is turned away because it would match templates that have none.
    const QString wanted = Sjis::Truncate(name, AlbumHeader::LayoutNameBytes - 1);
    if (wanted.isEmpty())
        return QString();
    for (const LayoutTemplate& t : ListLayoutTemplates())
        if (t.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return t.path;
    return QString();
}

QString WriteLayoutFile(const AlbumPageItems& page, const QImage& pagePicture)
{
    const QString folder = AlbumLayout::UserFolder();
    if (!QDir().mkpath(folder))
        return QString();
    const QMap<int, QString> shipped = layoutFiles(AlbumLayout::ProgramFolder());
    const QMap<int, QString> own = layoutFiles(folder);
    // Takes the first gap: with 1 and 2 shipped and 3 and 5 the user's own, n becomes 4. A number
    // already shipped would hide that template in the listing.
    int n = 1;
    while (shipped.contains(n) || own.contains(n))
        ++n;

    QStringList lines;
    lines << QStringLiteral("[layout]") << QStringLiteral("Image=layout%1.png").arg(n);
    const int frames = qMin<int>(page.frameCount, page.frames.size());
    const int texts = qMin<int>(page.textCount, page.texts.size());
    // Photos and drawings are each renumbered from 1, and frames of any other kind are left out.
    QList<AlbumFrameItem> photos, drawings;
    for (int i = 0; i < frames; ++i) {
        const quint32 kind = AlbumKey::Kind(page.frames[i].key);
        if (kind == AlbumKey::KindPhoto)
            photos.append(page.frames[i]);
        else if (kind == AlbumKey::KindDrawing)
            drawings.append(page.frames[i]);
    }
    lines << QStringLiteral("Count=%1").arg(photos.size());
    for (int i = 0; i < photos.size(); ++i) {
        lines << QStringLiteral("Point%1=%2").arg(i + 1).arg(pointsText(photos[i].corners));
        lines << QStringLiteral("Angle%1=%2").arg(i + 1).arg(photos[i].angle);
    }
    // The format holds one font and one set of colours for all texts, so the first text decides
    // them.
    if (texts > 0) {
        const AlbumTextItem& first = page.texts.first();
        lines << QStringLiteral("FrameColor=") + hexText(first.frameColor)
              << QStringLiteral("FrameBackColor=") + hexText(first.backColor)
              << QStringLiteral("TextColor=") + hexText(first.textColor)
              << QStringLiteral("FontName=") + first.fontName
              << QStringLiteral("FontSize=%1").arg(first.fontSize)
              << QStringLiteral("FontBold=%1").arg(first.bold)
              << QStringLiteral("FontItalic=%1").arg(first.italic)
              << QStringLiteral("FontUnderline=%1").arg(first.underline);
    }
    for (int i = 0; i < texts; ++i) {
        const AlbumTextItem& t = page.texts[i];
        // Texts keep their own number, which ReadLayoutFile takes back from the key.
        lines << QStringLiteral("FramePoint%1=%2").arg(t.textNumber).arg(pointsText(t.corners));
        lines << QStringLiteral("FrameRound%1=%2").arg(t.textNumber).arg(t.round);
        lines << QStringLiteral("FrameAngle%1=%2").arg(t.textNumber).arg(t.angle);
    }
    for (int i = 0; i < drawings.size(); ++i) {
        lines << QStringLiteral("SankouPoint%1=%2").arg(i + 1).arg(pointsText(drawings[i].corners));
        lines << QStringLiteral("SankouAngle%1=%2").arg(i + 1).arg(drawings[i].angle);
    }

    const QString iniPath = folder + QStringLiteral("layout%1.ini").arg(n);
    const QString pngPath = folder + QStringLiteral("layout%1.png").arg(n);
    // The picture keeps its proportions, so one of 1000 x 2000 becomes 100 x 200.
    const QImage preview = pagePicture
                               .scaled(AlbumLayout::PreviewWidth, AlbumLayout::PreviewHeight,
                                       Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGB888);
    if (preview.isNull() || !preview.save(pngPath, "PNG"))
        return QString();
    QSaveFile ini(iniPath);
    const QByteArray bytes = Sjis::Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Unbuffered, so a short write on a full disk fails here instead of committing a cut file.
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || ini.write(bytes) != bytes.size() ||
        !ini.commit()) {
        // Without its ini the preview would belong to no template. The uncommitted QSaveFile drops
        // its own data when destroyed.
        QFile::remove(pngPath);
        return QString();
    }
    return iniPath;
}
