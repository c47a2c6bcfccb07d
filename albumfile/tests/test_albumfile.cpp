// The album document: keys, records, the name table, page insertion and deletion, and interrupted changes.

#include "albumcheck.h"
#include "albumfile.h"
#include "codec.h"
#include "killedalbum.h"
#include "msgrecorder.h"
#include "qstringprinter.h"
#include "sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Gives only the path; the file appears when a test opens an album there for creation or writes it
// with QFile. The Japanese name puts characters outside ASCII into the path of each album made
// through here.
QString newAlbumPath()
{
    return TestSandbox::NewFolder(QStringLiteral("album")) + QStringLiteral("現場写真.vlb");
}

// The dark blue quarter at the top left keeps the picture from being one flat colour. Tests that
// check the given colour must sample outside it: in a 64 by 48 picture the quarter ends at x 31
// and y 23, so pixel (60, 40) still has the fill colour.
KitBitmap picture(int width, int height, QRgb colour, bool alpha = false)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height / 2, Qt::darkBlue);
    return KitBitmap(image);
}

// Corners run from the top left to the top right, bottom right and bottom left. box(20, 110, 300,
// 80) gives (20, 110), (320, 110), (320, 190) and (20, 190).
std::array<QPoint, 4> box(int x, int y, int w, int h)
{
    return {QPoint(x, y), QPoint(x + w, y), QPoint(x + w, y + h), QPoint(x, y + h)};
}

// One page as the editor saves it: header, item lists, a photo per frame (the last frame an empty template
// frame), a reference drawing, texts, and figures that may be shared between pages.
struct PageSample
{
    // The defaults give four frames: photos 1 and 2, the placeholder as 3 and the drawing as 4.
    // Tests that name keys such as 0x80003022 or 0x4026 rest on these numbers, so a changed
    // default changes their expected values too.
    int page = 1;
    int photos = 2;
    bool placeholder = true;
    bool drawing = true;
    QStringList texts = {QStringLiteral("擁壁工 床掘り状況")};
    QStringList figures;
};

// Stores what the item lists refer to first, then the lists, then the page header. The ASSERT
// macros need a void function, so failure is not returned: callers wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop there.
void writePage(CAlbumFile& album, const PageSample& sample)
{
    AlbumPageItems items;
    items.page = quint16(sample.page);
    int sequence = 0;
    int pictures = 0;
    // Photos, the placeholder and the drawing share one running sequence, so no two frames of a
    // page get the same number. The placeholder gets a photo record too but is not counted in
    // pictures, while the drawing is: the default page has four frames and a photo count of 3.
    const auto addFrame = [&](quint32 kind, bool placeholder) {
        ++sequence;
        AlbumFrameItem frame;
        frame.key = AlbumKey::ItemKey(sample.page, sequence, kind, placeholder);
        frame.corners = box(20, 20 + 90 * sequence, 300, 80);
        frame.stackPos = quint16(sequence);
        items.frames.append(frame);
        AlbumPhotoRecord photo;
        // The page takes four digits and the sequence follows directly: frame 2 of page 3 is
        // "P00032.JPG". Name, title and colour differ from frame to frame, so a record that ends
        // up under the wrong key shows when pages are compared.
        photo.fileName = QStringLiteral("P%1%2.JPG").arg(sample.page, 4, 10, QLatin1Char('0')).arg(sequence);
        photo.title = QStringLiteral("写真%1-%2").arg(sample.page).arg(sequence);
        photo.shotTime = FILETIME::fromValue(133000000000000000ULL + sample.page);
        photo.image = picture(32, 24, qRgb(200, sample.page % 256, sequence * 20));
        ASSERT_TRUE(album.WritePhoto(frame.key, &photo, true));
        if (!placeholder)
            ++pictures;
    };
    for (int i = 0; i < sample.photos; ++i)
        addFrame(AlbumKey::KindPhoto, false);
    if (sample.placeholder)
        addFrame(AlbumKey::KindPhoto, true);
    if (sample.drawing)
        addFrame(AlbumKey::KindDrawing, false);
    // Texts are numbered from 1 again, apart from the frames. The kind bits keep the keys
    // distinct: on page 1 the first photo is 0x1012 and the first text 0x1013. An empty text gets
    // a record as well.
    for (int i = 0; i < sample.texts.size(); ++i) {
        AlbumTextItem item;
        item.key = AlbumKey::ItemKey(sample.page, i + 1, AlbumKey::KindText);
        item.textNumber = quint16(i + 1);
        item.fontName = QStringLiteral("ＭＳ ゴシック");
        item.corners = box(330, 20 + 90 * i, 200, 80);
        item.fontSize = 11;
        item.backColor = 0xFFFFFF;
        items.texts.append(item);
        AlbumTextRecord text;
        text.key = item.key;
        text.text = sample.texts[i];
        ASSERT_TRUE(album.WriteText(text));
    }
    for (const QString& name : sample.figures) {
        quint32 key = 0;
        // A figure name already in the table keeps its key, and the page only adds a reference to
        // the stored picture. That is how two pages come to share one image.
        if (album.FindImageName(name, &key) < 0) {
            key = album.NewImageKey();
            // Binding the name is what marks the key as taken: NewImageKey passes over keys that
            // have a name. A second figure asking before this step could be given the same key.
            album.SetImageName(name, key);
            AlbumImageRecord image;
            image.image = picture(16, 16, qRgba(0, 128, 0, 128), true);
            ASSERT_TRUE(album.WriteImage(key, &image, true, true));
        }
        AlbumFrameItem figure;
        figure.key = key;
        figure.corners = box(400, 700, 50, 50);
        items.figures.append(figure);
    }
    // The counts are stored beside the lists and must equal their sizes, so they are set after the
    // last item has been appended.
    items.frameCount = quint16(items.frames.size());
    items.textCount = quint16(items.texts.size());
    items.figureCount = quint16(items.figures.size());
    ASSERT_TRUE(album.WritePageItems(AlbumKey::PageItemsKey(sample.page), &items));
    AlbumPageInfo info;
    info.page = quint16(sample.page);
    info.photoCount = quint16(pictures);
    info.textCount = quint16(sample.texts.size());
    info.figureCount = quint16(sample.figures.size());
    info.fromTemplate = 1;
    // The album header's page count and totals follow from this call; nothing else in writePage or
    // makeAlbum sets them. For the default page it adds 3 photos, the placeholder being left out.
    ASSERT_TRUE(album.WritePageInfo(&info, false, false));
}

// What a reader sees of one page, in a form that compares pages moved to another number.
QStringList pageContents(CAlbumFile& album, int page)
{
    QStringList out;
    AlbumPageInfo info;
    // A page without a header gives this single line and nothing else, which is what a freshly
    // inserted page is expected to look like.
    if (!album.ReadPageInfo(page, &info, false))
        return {QStringLiteral("no header")};
    // Page number and key are put out as 1 or 0, for whether they fit the page asked for, and not
    // as values. A page moved from 3 to 2 with all its keys adjusted therefore gives the same
    // lines as before the move.
    out << QStringLiteral("header %1 %2 %3 %4")
               .arg(info.page == page)
               .arg(info.photoCount)
               .arg(info.figureCount)
               .arg(info.key == AlbumKey::PageHeaderKey(page));
    AlbumPageItems items;
    if (!album.ReadPageItems(AlbumKey::PageItemsKey(page), &items, false))
        return out << QStringLiteral("no items");
    out << QStringLiteral("items %1 %2")
               .arg(items.page == page)
               .arg(items.key == AlbumKey::PageItemsKey(page));
    for (const AlbumFrameItem& frame : std::as_const(items.frames)) {
        AlbumPhotoRecord photo;
        const bool read = album.ReadPhoto(frame.key, &photo);
        // WithPage leaves a key unchanged only if it already carries this page, so the first value
        // turns 0 for a frame whose key was not moved. The last compares the key kept in the photo
        // record with the one in the list.
        out << QStringLiteral("frame %1 %2 %3 %4")
                   .arg(frame.key == AlbumKey::WithPage(frame.key, page))
                   .arg(read)
                   .arg(photo.fileName)
                   .arg(photo.key == frame.key);
    }
    for (const AlbumTextItem& item : std::as_const(items.texts)) {
        AlbumTextRecord text;
        const bool read = album.ReadText(item.key, &text);
        out << QStringLiteral("text %1 %2 %3").arg(read).arg(text.text).arg(text.key == item.key);
    }
    for (const AlbumFrameItem& figure : std::as_const(items.figures)) {
        QString name;
        AlbumImageRecord image;
        // Image keys carry no page number, so there is no page check here; the line tells whether
        // the picture reads and which name its key has. A key without a name gives an empty one.
        out << QStringLiteral("figure %1 %2")
                   .arg(album.ReadImage(figure.key, &image))
                   .arg(album.GetImageName(figure.key, &name) >= 0 ? name : QString());
    }
    return out;
}

// Page n is at index n - 1. The loop runs to the header's page count, so pages without a header
// also take a place and the later ones keep their index.
QList<QStringList> albumContents(CAlbumFile& album)
{
    QList<QStringList> pages;
    for (int page = 1; page <= album.Header().pageCount; ++page)
        pages.append(pageContents(album, page));
    return pages;
}

// Each page gets the default frames, one filled and one empty text, and a figure of its own. Pages
// whose number is in sharedOn also refer to one common figure, stored once by the first of them.
void makeAlbum(const QString& path, int pages, const QStringList& sharedOn = {})
{
    CAlbumFile album;
    ASSERT_TRUE(album.Open(path, true, false));
    album.EditHeader().name = QStringLiteral("現場写真");
    album.EditHeader().quality = 80;
    // The first flush stores the album header and the name table, so they come ahead of the page
    // records in the file. Tests that cut or patch the bytes count on the header record being the
    // first block.
    album.Flush();
    for (int page = 1; page <= pages; ++page) {
        PageSample sample;
        sample.page = page;
        sample.texts = {QStringLiteral("%1ページ目").arg(page), QString()};
        if (sharedOn.contains(QString::number(page)))
            sample.figures = {QStringLiteral("凡例.png")};
        // The page's own figure is appended after the shared one, so the last line of pageContents
        // is the page's own in either case.
        sample.figures << QStringLiteral("figure%1.png").arg(page);
        ASSERT_NO_FATAL_FAILURE(writePage(album, sample));
        album.Flush();
    }
    album.Close();
}

// A file that cannot be opened gives the same empty array as an empty file, so callers that need
// the content check for that before they patch it.
QByteArray bytesOfFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A new album file holding the bytes after the change.
QString changedCopy(QByteArray bytes, const std::function<void(QByteArray&)>& change)
{
    // The bytes were passed by value, so the change works on a copy and one good album can serve
    // many damaged variants. The function returns a path, which rules out ASSERT here; a failed
    // open is reported by EXPECT.
    change(bytes);
    const QString path = newAlbumPath();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

TEST(AlbumKeys, KeysFollowThePageAndSequenceBits)
{
    struct Case
    {
        quint32 key;
        quint32 expected;
    };
    // A key holds the kind in its low 4 bits, the page's low 8 bits from bit 4 and the sequence
    // from bit 12; the page's upper 4 bits go above the six sequence bits, from bit 18. Page 4095
    // gives the base 0x3C0FF and the header key 0x3C0FF1; with sequence 63 and kind 6 that becomes
    // 0x3FFFF6. Bit 31 marks a placeholder, and image keys are the number shifted by 12.
    const Case cases[] = {
        {AlbumKey::PageHeaderKey(1), 0x11},
        {AlbumKey::PageItemsKey(1), 0x1011},
        {AlbumKey::ItemKey(1, 1, AlbumKey::KindPhoto), 0x1012},
        {AlbumKey::ItemKey(1, 1, AlbumKey::KindPhoto, true), 0x80001012},
        {AlbumKey::ItemKey(1, 2, AlbumKey::KindText), 0x2013},
        {AlbumKey::PageKeyBase(255), 0xFF},
        {AlbumKey::PageKeyBase(256), 256u << 6},
        {AlbumKey::PageHeaderKey(256), (256u << 6) << 4 | 1},
        {AlbumKey::PageHeaderKey(4095), 0x3C0FF1},
        {AlbumKey::ItemKey(4095, 63, AlbumKey::KindDrawing), 0x3FFFF6},
        {AlbumKey::ItemKey(3, 64, AlbumKey::KindPhoto), 0x32}, // sequence numbers are taken modulo 64
        {AlbumKey::PageItemsKey(0), AlbumKey::Template},
        {AlbumKey::ImageKey(1), 0x1000},
        {AlbumKey::ImageKey(4095), 0xFFF000},
        {AlbumKey::WithPage(0x80001032, 2), 0x80001022},
        {AlbumKey::WithPage(0x2036, 4095), 0x3C2FF6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, c.expected) << std::hex << c.expected;
}

TEST(AlbumKeys, QualityFactorsFollowThePercent)
{
    // A higher percent gives a smaller factor. The pairs are listed one by one because they do not
    // lie on one straight line: 30 gives 140 and 60 gives 81, but 90 gives 21 and 100 gives 2.
    const int table[][2] = {{10, 180}, {20, 160}, {30, 140}, {60, 81}, {80, 41}, {90, 21}, {100, 2}};
    for (const auto& row : table)
        EXPECT_EQ(CAlbumFile::QualityFactorFor(row[0]), row[1]) << row[0];
}

TEST(AlbumFile, NewAlbumHoldsHeaderAndNameTableAfterItsFirstFlush)
{
    const QString path = newAlbumPath();
    CAlbumFile album;
    ASSERT_TRUE(album.Open(path, true, false));
    // Before a quality has been set the factor is -5, a value outside the range the percent table
    // gives.
    EXPECT_EQ(album.GetQualityFactor(), -5);
    album.Flush();
    ASSERT_EQ(album.GetCount(), 2);
    QZListRecord record;
    ASSERT_TRUE(album.ReadRecord(AlbumKey::Header, &record));
    // The stored size and the number at byte 50 pin the layout of the header record. A change to
    // either would mean that albums written earlier no longer match what the reader expects.
    ASSERT_EQ(record.data.size(), 1506);
    EXPECT_EQ(qFromLittleEndian<quint16>(record.data.constData() + 50), 256);
    ASSERT_TRUE(album.ReadRecord(AlbumKey::NameTable, &record));
    // A table without names is still stored, as two zero bytes, so a new album has both records
    // from its first flush on.
    EXPECT_EQ(record.data, QByteArray(2, '\0'));
    EXPECT_EQ(QByteArray(album.GetFileHeader().constData(), 16), QByteArray("[TOVIKALBUMFILE]"));
    album.Close();
    EXPECT_TRUE(QFile::exists(path));
}

// The small album the editor writes (its own test keeps this file up to date).
TEST(AlbumFile, TheEditorsSmallAlbumReadsWholeAndIsWrittenBackByteForByte)
{
    const QString golden = TestSandbox::SourceDir() + QStringLiteral("albumfile/tests/data/small.vlb");
    ASSERT_EQ(AlbumCheck::Problems(golden), QStringList());
    const QString path = newAlbumPath();
    ASSERT_TRUE(QFile::copy(golden, path));
    // QFile::copy takes over the permissions of its source. If the test data is read-only the copy
    // would be too, and the writer further down could not open it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        // The reader lives in a block of its own so that it has let go of the file before the
        // writer opens it.
        CAlbumFile album;
        ASSERT_TRUE(album.Open(path, false, true));
        ASSERT_EQ(album.Header().pageCount, 2);
        int photos = 0, texts = 0;
        for (int page = 1; page <= album.Header().pageCount; ++page) {
            AlbumPageInfo info;
            AlbumPageItems items;
            ASSERT_TRUE(album.ReadPageInfo(page, &info, false)) << page;
            // Passing true leaves out empty template frames, so each frame still listed must have
            // a photo record with a picture in it.
            ASSERT_TRUE(album.ReadPageItems(AlbumKey::PageItemsKey(page), &items, true)) << page;
            for (const AlbumFrameItem& f : std::as_const(items.frames)) {
                AlbumPhotoRecord record;
                ASSERT_TRUE(album.ReadPhoto(f.key, &record)) << page;
                EXPECT_FALSE(record.image.IsNull()) << page;
                ++photos;
            }
            for (const AlbumTextItem& t : std::as_const(items.texts)) {
                AlbumTextRecord record;
                ASSERT_TRUE(album.ReadText(t.key, &record)) << page;
                texts += !record.text.isEmpty();
            }
        }
        EXPECT_EQ(photos, 2);
        EXPECT_EQ(album.Header().photoTotal, 2);
        EXPECT_GE(texts, 1);
    }
    // A writer that changes nothing but flushes its header puts back the same bytes.
    {
        CAlbumFile album;
        ASSERT_TRUE(album.Open(path, false, false));
        // Asking for the editable header is enough to have it written at Close, although no field
        // changes. Without this line nothing would be written and the comparison would prove
        // nothing about the writer.
        album.EditHeader();
        album.Close();
    }
    QFile written(path), original(golden);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    // Compared as hexadecimal text, so a failure prints readable bytes.
    EXPECT_EQ(written.readAll().toHex(), original.readAll().toHex());
}

TEST(AlbumFile, EveryRecordKindReadsBack)
{
    const QString path = newAlbumPath();
    AlbumHeader header;
    header.name = QStringLiteral("現場写真");
    // No page header is written in this test, so the album has no reason to change the count or
    // the totals, and the header read back can be compared byte for byte.
    header.pageCount = 0;
    header.maxWidth = header.maxHeight = 640;
    header.quality = 60;
    header.layoutName = QStringLiteral("A4縦 写真3枚 説明付き");
    header.projectFolder = QStringLiteral("2026\\県道改良\\");
    header.orderYear = 2026;
    header.projectNumber = QStringLiteral("R8-001");
    header.routeName = QStringLiteral("県道１２号線");
    header.projectName = QStringLiteral("県道１２号線～改良工事");
    header.projectPlace = QStringLiteral("北区");
    header.startDate = {2026, 4, 3, 1, 0, 0, 0, 0};
    header.endDate = {2027, 3, 5, 31, 0, 0, 0, 0};
    header.clientMajor = QStringLiteral("県");
    header.clientMiddle = QStringLiteral("土木部");
    header.clientMinor = QStringLiteral("道路課");
    header.clientCode = QStringLiteral("12");
    header.contractorName = QStringLiteral("ゾルペッタ建設");
    header.contractorCode = QStringLiteral("C-9");
    header.spineColor = 0x00FF00;
    header.hideOnCover = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    header.reserved = QByteArray("\x01\x02", 2);

    AlbumPhotoRecord photo;
    photo.fileName = QStringLiteral("P0000123.JPG");
    photo.title = QStringLiteral("床掘り状況");
    photo.shotTime = FILETIME::fromValue(133456789012345678ULL);
    photo.lastWrite = FILETIME::fromValue(133456789099999999ULL);
    photo.image = picture(64, 48, qRgb(10, 200, 30));
    const quint32 photoKey = AlbumKey::ItemKey(5, 1, AlbumKey::KindPhoto);
    const quint32 figureKey = AlbumKey::ImageKey(7);
    {
        CAlbumFile album;
        ASSERT_TRUE(album.Open(path, true, false));
        album.EditHeader() = header;
        ASSERT_TRUE(album.WritePhoto(photoKey, &photo, true));
        AlbumImageRecord image;
        image.image = picture(20, 10, qRgba(255, 0, 0, 40), true);
        ASSERT_TRUE(album.WriteImage(figureKey, &image, true, true));
        album.SetImageName(QStringLiteral("凡例.PNG"), figureKey);
        // A header-only rewrite keeps the stored picture.
        photo.title = QStringLiteral("床掘り完了");
        // The copy has the new title but a null picture, and false tells WritePhoto to leave the
        // stored picture alone. The read below must find the new title together with the old 64 by
        // 48 picture.
        AlbumPhotoRecord noPicture = photo;
        noPicture.image = KitBitmap();
        ASSERT_TRUE(album.WritePhoto(photoKey, &noPicture, false));
        album.Close();
    }
    CAlbumFile album;
    ASSERT_TRUE(album.Open(path, false, true));
    const AlbumHeader& h = album.Header();
    // Comparing the bytes covers every field that is stored, including those without a check of
    // their own below.
    EXPECT_EQ(h.ToBytes(), header.ToBytes());
    EXPECT_EQ(h.projectName, header.projectName);
    EXPECT_EQ(h.endDate, header.endDate);
    EXPECT_EQ(album.GetQualityFactor(), 81);

    AlbumPhotoRecord read;
    ASSERT_TRUE(album.ReadPhoto(photoKey, &read));
    EXPECT_EQ(read.key, photoKey);
    EXPECT_EQ(read.fileName, photo.fileName);
    EXPECT_EQ(read.title, QStringLiteral("床掘り完了"));
    EXPECT_EQ(read.shotTime, photo.shotTime);
    EXPECT_EQ(read.lastWrite, photo.lastWrite);
    ASSERT_EQ(read.image.Width(), 64);
    // Pixel (60, 40) lies outside the blue quarter. JPEG loses some precision, so green may be up
    // to 11 away from 200.
    EXPECT_LT(qAbs(qGreen(read.image.Image().pixel(60, 40)) - 200), 12); // JPEG keeps the colour near

    AlbumImageRecord image;
    ASSERT_TRUE(album.ReadImage(figureKey, &image));
    EXPECT_TRUE(image.image.HasTransparency());
    EXPECT_EQ(qAlpha(image.image.Image().pixel(19, 9)), 40); // PNG keeps it exactly
    quint32 key = 0;
    // The name was stored as "凡例.PNG" and is found in lower case: the lookup ignores case. The
    // result is the entry's index, 0 for the only entry, so a found name is tested with >= 0.
    EXPECT_EQ(album.FindImageName(QStringLiteral("凡例.png"), &key), 0);
    EXPECT_EQ(key, figureKey);
}

TEST(AlbumFile, FixedTextFieldsAreCutOnACharacterBoundary)
{
    AlbumPhotoRecord photo;
    photo.fileName = QString(30, QChar(0x5199)); // 60 bytes of "写"
    AlbumPhotoRecord back;
    ASSERT_TRUE(back.FromBytes(photo.ToBytes()));
    EXPECT_EQ(back.fileName, QString(24, QChar(0x5199))); // 48 bytes: a 25th would need 50 with its NUL

    // The single byte in front shifts the characters to odd offsets. 1 + 24 * 2 = 49 bytes and the
    // NUL fill the 50 exactly, so 24 characters still fit and none is cut in half.
    photo.fileName = QStringLiteral("a") + QString(30, QChar(0x5199));
    ASSERT_TRUE(back.FromBytes(photo.ToBytes()));
    EXPECT_EQ(back.fileName, QStringLiteral("a") + QString(24, QChar(0x5199)));

    AlbumHeader header;
    // Sixteen double-byte characters make 32 bytes. 28 come back, which is the first 14
    // characters, so the result must be a beginning of the original.
    header.layoutName = QStringLiteral("Ａ４縦　写真３枚　説明付き　大判");
    AlbumHeader again;
    again.FromBytes(header.ToBytes());
    EXPECT_EQ(Sjis::ByteCount(again.layoutName), 28);
    EXPECT_TRUE(header.layoutName.startsWith(again.layoutName));
}

TEST(AlbumFile, PageItemsSkipPlaceholdersOnRequest)
{
    const QString path = newAlbumPath();
    CAlbumFile album;
    ASSERT_TRUE(album.Open(path, true, false));
    PageSample sample;
    sample.texts = {QStringLiteral("説明"), QString()};
    ASSERT_NO_FATAL_FAILURE(writePage(album, sample));
    // A template text with text of its own counts as text.
    AlbumPageItems items;
    ASSERT_TRUE(album.ReadPageItems(AlbumKey::PageItemsKey(1), &items, false));
    // Only the key in the list gets the placeholder bit; the text stored for this item is empty
    // and stays under the key without the bit. The item therefore counts as an unfilled template
    // text and must be left out below.
    items.texts[1].key |= AlbumKey::Placeholder;
    AlbumTextItem extra = items.texts[1];
    extra.key = AlbumKey::ItemKey(1, 3, AlbumKey::KindText, true);
    items.texts.append(extra);
    items.textCount = 3;
    // Writing under the same key replaces the lists that writePage stored. textCount was raised to
    // 3 beforehand to match the appended item.
    ASSERT_TRUE(album.WritePageItems(AlbumKey::PageItemsKey(1), &items));
    AlbumTextRecord text;
    text.key = extra.key;
    text.text = QStringLiteral("記入済み");
    ASSERT_TRUE(album.WriteText(text));

    AlbumPageItems all, shown;
    ASSERT_TRUE(album.ReadPageItems(AlbumKey::PageItemsKey(1), &all, false));
    ASSERT_TRUE(album.ReadPageItems(AlbumKey::PageItemsKey(1), &shown, true));
    EXPECT_EQ(all.frameCount, 4);
    EXPECT_EQ(all.textCount, 3);
    // Of four frames the one with the placeholder bit goes, even though writePage stored a photo
    // record for it. Placeholder texts are judged by their content: the empty one goes and the
    // filled one stays.
    EXPECT_EQ(shown.frameCount, 3); // the empty template frame is left out
    ASSERT_EQ(shown.textCount, 2);
    EXPECT_EQ(shown.texts[1].key, extra.key);
    EXPECT_EQ(shown.frames.size(), shown.frameCount);
}

TEST(AlbumFile, NameTableBindsEachNameToOneKey)
{
    const QString path = newAlbumPath();
    CAlbumFile album;
    ASSERT_TRUE(album.Open(path, true, false));
    EXPECT_EQ(album.NewImageKey(), 0x1000u);
    album.SetImageName(QStringLiteral("a.png"), 0x1000);
    album.SetImageName(QStringLiteral("b.png"), 0x3000);
    // Keys 1 and 3 are taken, so the gap at 2 is handed out before 4.
    EXPECT_EQ(album.NewImageKey(), 0x2000u);
    EXPECT_FALSE(album.SetImageName(QString(), 0x2000));

    // A name bound to another key moves to the new one and stays one entry.
    ASSERT_TRUE(album.SetImageName(QStringLiteral("A.PNG"), 0x2000));
    // "A.PNG" is the same name as "a.png", so its entry moves from 0x1000 to 0x2000. Together with
    // b.png there are still two entries.
    EXPECT_EQ(album.GetImageNameCount(), 2);
    quint32 key = 0;
    album.FindImageName(QStringLiteral("a.png"), &key);
    EXPECT_EQ(key, 0x2000u);
    // A key given a new name loses its old one.
    ASSERT_TRUE(album.SetImageName(QStringLiteral("c.png"), 0x3000));
    EXPECT_EQ(album.FindImageName(QStringLiteral("b.png"), nullptr), -1);
    QString name;
    EXPECT_GE(album.GetImageName(0x3000, &name), 0);
    EXPECT_EQ(name, QStringLiteral("c.png"));

    // The table survives closing; every key from 1 to 4095 taken leaves no new one.
    album.SetImageName(QStringLiteral("図面～１.png"), 0x4000);
    album.Close();
    ASSERT_TRUE(album.Open(path, false, false));
    // What is left is the first name at 0x2000, c.png at 0x3000 and the one just added at 0x4000;
    // b.png went when its key was renamed.
    EXPECT_EQ(album.GetImageNameCount(), 3);
    EXPECT_GE(album.FindImageName(QStringLiteral("図面～１.png"), &key), 0);
    EXPECT_EQ(key, 0x4000u);
    // The keys 0x2000 to 0x4000 already have names. Renaming them along with the rest leaves each
    // of the 4095 keys bound once, so there is no gap for NewImageKey to find.
    for (int n = 1; n <= 4095; ++n)
        album.SetImageName(QStringLiteral("f%1").arg(n), AlbumKey::ImageKey(n));
    CMsgRecorder messages;
    // 0 is the answer for no key left, and it comes with exactly one message.
    EXPECT_EQ(album.NewImageKey(), 0u);
    EXPECT_EQ(messages.Count(), 1);
}

TEST(AlbumFile, LimitsAreRefusedWithAMessage)
{
    const QString path = newAlbumPath();
    CAlbumFile album;
    ASSERT_TRUE(album.Open(path, true, false));
    CMsgRecorder messages;
    AlbumPageItems items;
    // The sequence number in a key has six bits, so 63 is the largest; 64 would wrap to 0. Frames
    // and texts each have this limit for themselves, and each refusal gives one message.
    items.frames.resize(64);
    items.frameCount = 64;
    EXPECT_FALSE(album.WritePageItems(AlbumKey::PageItemsKey(1), &items));
    items.frames.resize(63);
    items.frameCount = 63;
    items.texts.resize(64);
    items.textCount = 64;
    EXPECT_FALSE(album.WritePageItems(AlbumKey::PageItemsKey(1), &items));
    items.texts.resize(63);
    items.textCount = 63;
    EXPECT_TRUE(album.WritePageItems(AlbumKey::PageItemsKey(1), &items));
    AlbumPageInfo info;
    info.page = 4096;
    EXPECT_FALSE(album.WritePageInfo(&info, false, false));
    // One message each for the 64 frames, the 64 texts and page 4096. The accepted write between
    // them gives none.
    EXPECT_EQ(messages.Count(), 3);
    EXPECT_EQ(album.FindKey(AlbumKey::PageHeaderKey(4096)), -1);
    info.page = 4095;
    EXPECT_TRUE(album.WritePageInfo(&info, false, false));
    // The page count follows the highest page number written, not the number of headers stored:
    // pages 1 to 4094 have none here.
    EXPECT_EQ(album.Header().pageCount, 4095);
    // Inserting would push page 4095 to 4096, which no key can hold, so it is refused whichever
    // place is asked for.
    EXPECT_FALSE(album.InsertPage(1));
    EXPECT_EQ(messages.Count(), 4);
}

TEST(AlbumFile, DeletingAPageWithRenumberingMovesTheLaterPagesDown)
{
    const QString path = newAlbumPath();
    ASSERT_NO_FATAL_FAILURE(makeAlbum(path, 3));
    CAlbumFile album;
    ASSERT_TRUE(album.Open(path, false, false));
    const QList<QStringList> before = albumContents(album);
    const int photos = album.Header().photoTotal;
    AlbumPageInfo page2;
    // Read before the deletion, because afterwards the number 2 belongs to another page and the
    // count to subtract would be lost.
    album.ReadPageInfo(2, &page2, false);

    ASSERT_TRUE(album.DeletePage(2, true));
    EXPECT_EQ(album.Header().pageCount, 2);
    EXPECT_EQ(album.Header().photoTotal, photos - page2.photoCount);
    AlbumPageInfo info;
    // This is the former page 3 under its new number. Both the key and the page field inside the
    // record must have been changed.
    ASSERT_TRUE(album.ReadPageInfo(2, &info, false));
    EXPECT_EQ(info.key, 0x21u);
    EXPECT_EQ(info.page, 2);
    AlbumPageItems items;
    ASSERT_TRUE(album.ReadPageItems(AlbumKey::PageItemsKey(2), &items, false));
    EXPECT_EQ(items.frames[0].key, 0x1022u);     // was 0x1032
    EXPECT_EQ(items.frames[2].key, 0x80003022u); // the empty template frame keeps bit 31
    EXPECT_EQ(items.frames[3].key, 0x4026u);     // the drawing stays a drawing
    EXPECT_EQ(album.FindKey(AlbumKey::PageHeaderKey(3)), -1);
    EXPECT_EQ(album.FindKey(0x1032), -1);
    album.Close();

    // Opened again as a viewer, so the comparison sees what reached the file and not what the
    // writer still held in memory.
    ASSERT_TRUE(album.Open(path, false, true));
    const QList<QStringList> after = albumContents(album);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[2]);
}

TEST(AlbumFile, InsertingAPageMovesItAndTheLaterPagesUp)
{
    const QString path = newAlbumPath();
    ASSERT_NO_FATAL_FAILURE(makeAlbum(path, 3));
    CAlbumFile album;
    ASSERT_TRUE(album.Open(path, false, false));
    const QList<QStringList> before = albumContents(album);
    ASSERT_TRUE(album.InsertPage(2));
    EXPECT_EQ(album.Header().pageCount, 4);
    // With four pages now, a new page 6 would leave page 5 missing.
    EXPECT_FALSE(album.InsertPage(6));
    // The new page starts with nothing: header, item lists, first photo and first text of the old
    // page 2 must all have left their keys, or the new page would show the old content.
    for (const quint32 key :
         {AlbumKey::PageHeaderKey(2), AlbumKey::PageItemsKey(2), AlbumKey::ItemKey(2, 1, AlbumKey::KindPhoto),
          AlbumKey::ItemKey(2, 1, AlbumKey::KindText)})
        EXPECT_EQ(album.FindKey(key), -1) << std::hex << key;
    const QList<QStringList> after = albumContents(album);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], QStringList{QStringLiteral("no header")});
    EXPECT_EQ(after[2], before[1]);
    EXPECT_EQ(after[3], before[2]);
}

TEST(AlbumFile, ASharedImageGoesWithTheLastPageThatUsesIt)
{
    const QString path = newAlbumPath();
    ASSERT_NO_FATAL_FAILURE(makeAlbum(path, 3, {QStringLiteral("1"), QStringLiteral("3")}));
    CAlbumFile album;
    ASSERT_TRUE(album.Open(path, false, false));
    quint32 shared = 0;
    ASSERT_GE(album.FindImageName(QStringLiteral("凡例.png"), &shared), 0);
    // Asks which page besides page 1 uses the image; page 3 is the answer, so deleting page 1 has
    // to leave the record and its name in place.
    EXPECT_EQ(album.IsImageUsed(shared, 1), 3);
    // Without renumbering page 3 keeps its number, which is why the second deletion below still
    // names 3.
    ASSERT_TRUE(album.DeletePage(1, false));
    EXPECT_GE(album.FindKey(shared), 0);
    EXPECT_GE(album.FindImageName(QStringLiteral("凡例.png"), nullptr), 0);
    EXPECT_EQ(album.FindImageName(QStringLiteral("figure1.png"), nullptr), -1);
    ASSERT_TRUE(album.DeletePage(3, false));
    EXPECT_EQ(album.FindKey(shared), -1);
    EXPECT_EQ(album.FindImageName(QStringLiteral("凡例.png"), nullptr), -1);
    album.Close();
    ASSERT_TRUE(album.Open(path, false, true));
    EXPECT_EQ(album.FindImageName(QStringLiteral("凡例.png"), nullptr), -1);
    EXPECT_GE(album.FindImageName(QStringLiteral("figure2.png"), nullptr), 0);
}

TEST(AlbumFile, FiftyPagesReadBackRecordForRecord)
{
    const QString path = newAlbumPath();
    QStringList sharedPages;
    // Steps of 7 give the pages 1, 8, 15 and so on to 50, eight in all. The shared figure counts
    // once on each of them, so the figure total is 58, but it adds only one name to the 50 others.
    for (int page = 1; page <= 50; page += 7)
        sharedPages << QString::number(page);
    ASSERT_NO_FATAL_FAILURE(makeAlbum(path, 50, sharedPages));
    CAlbumFile album;
    ASSERT_TRUE(album.Open(path, false, true));
    EXPECT_EQ(album.Header().pageCount, 50);
    EXPECT_EQ(album.Header().photoTotal, 50 * 3);
    EXPECT_EQ(album.Header().figureTotal, 50 + int(sharedPages.size()));
    EXPECT_EQ(album.GetImageNameCount(), 51);
    for (int page = 1; page <= 50; ++page) {
        const QStringList contents = pageContents(album, page);
        // One header line, one items line, four frames, two texts, then one or two figures. Taking
        // 8 from the size leaves the figure count that the header line must show.
        ASSERT_EQ(contents.size(), 2 + 4 + 2 + (sharedPages.contains(QString::number(page)) ? 2 : 1)) << page;
        EXPECT_EQ(contents[0], QStringLiteral("header 1 3 %1 1").arg(contents.size() - 8));
        EXPECT_EQ(contents[2],
                  QStringLiteral("frame 1 1 P%1%2.JPG 1").arg(page, 4, 10, QLatin1Char('0')).arg(1));
        EXPECT_EQ(contents[6], QStringLiteral("text 1 %1ページ目 1").arg(page));
        EXPECT_TRUE(contents.last().startsWith(QStringLiteral("figure 1 figure")))
            << contents.last().toStdString();
    }
}

TEST(AlbumFile, PicturesInOtherEncodingsAreRefusedWithAMessage)
{
    const QString path = newAlbumPath();
    CAlbumFile album;
    ASSERT_TRUE(album.Open(path, true, false));
    AlbumPhotoRecord photo;
    photo.fileName = QStringLiteral("old.bmp");
    QByteArray bmp;
    ASSERT_GE(KitSaveMemory(picture(8, 8, qRgb(1, 2, 3)), &bmp, KitFormat::Bmp, 24, -5), 1);
    const quint32 key = AlbumKey::ItemKey(1, 1, AlbumKey::KindPhoto);
    // WriteRecord stores bytes as given, and a photo record is its fixed fields followed by the
    // encoded picture. Joining the two by hand puts a bitmap where WritePhoto would have put its
    // own encoding.
    ASSERT_TRUE(album.WriteRecord(key, photo.ToBytes() + bmp));
    ASSERT_TRUE(album.WriteRecord(AlbumKey::ItemKey(1, 2, AlbumKey::KindPhoto), photo.ToBytes() + bmp));
    CMsgRecorder messages;
    AlbumPhotoRecord read;
    EXPECT_FALSE(album.ReadPhoto(key, &read));
    EXPECT_TRUE(read.image.IsNull());
    // The reader keeps the problem for its caller to fetch. Fetching it clears it, and the second
    // photo with the same fault does not set it again.
    const CoreError problem = album.TakePictureProblem();
    EXPECT_EQ(problem.Text(),
              QStringLiteral("アルバムの画像が対応していない形式で保存されているため、表示できません。"));
    EXPECT_EQ(problem.icon, unsigned(MB_ICONWARNING));
    EXPECT_FALSE(album.ReadPhoto(AlbumKey::ItemKey(1, 2, AlbumKey::KindPhoto), &read));
    EXPECT_FALSE(album.TakePictureProblem().IsSet()); // once per opened album
    album.Close();
    // Opening again starts afresh, so the same record reports its problem once more.
    ASSERT_TRUE(album.Open(path, false, true));
    EXPECT_FALSE(album.ReadPhoto(key, &read));
    EXPECT_TRUE(album.TakePictureProblem().IsSet());
    EXPECT_EQ(messages.Count(), 0); // the reader shows nothing
}

TEST(AlbumFile, AFileWithoutAnAlbumHeaderIsNoAlbum)
{
    const QString path = newAlbumPath();
    {
        // Makes SetModified callable from the test, which needs it to close the file without the
        // header being written back.
        struct RawAlbum : CAlbumFile
        {
            using CAlbumFile::SetModified;
        } album;
        ASSERT_TRUE(album.Open(path, true, false));
        album.WriteRecord(AlbumKey::NameTable, QByteArray(2, '\0'));
        album.DeleteRecord(AlbumKey::Header);
        // With the mark cleared, and the base class's Close called by name, CAlbumFile's own
        // closing steps are passed over. Otherwise the header deleted above could be stored again.
        album.SetModified(false);
        album.QZListFile::Close();
    }
    CAlbumFile album;
    // Opened as a writer without creation: the missing header must be refused here as well, not
    // replaced by a new one.
    EXPECT_FALSE(album.Open(path, false, false));
    EXPECT_FALSE(album.IsOpen());
    EXPECT_TRUE(QFile::exists(path)); // looking at a file never deletes it
}

namespace {

// Runs a page change in a child process killed at its n-th write; true when the child was killed.
bool runKilled(const QString& path, int killAt, bool insert)
{
    // The kill has to hit a process of its own, or it would end the test run. _exit skips
    // destructors and exit handlers in the child, so the file holds only what the page change
    // itself had written.
    const pid_t child = fork();
    if (child == 0) {
        KilledAlbum album;
        if (!album.Open(path, false, false))
            _exit(2);
        // Set after Open, so that opening is not cut short. The write counter is not reset, so any
        // write made while opening counts towards the n-th.
        album.killAt = killAt;
        insert ? album.InsertPage(2) : album.DeletePage(2, true);
        _exit(0);
    }
    int status = 0;
    // Waits until the child is gone, so the file is at rest before the caller looks at it. A
    // normal exit, with whatever code, gives false.
    waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}
} // namespace

TEST(AlbumFile, AKilledPageChangeLeavesTheOldOrTheNewAlbum)
{
    const QString original = newAlbumPath();
    ASSERT_NO_FATAL_FAILURE(makeAlbum(original, 4, {QStringLiteral("2"), QStringLiteral("3")}));
    QList<QStringList> before;
    {
        CAlbumFile album;
        ASSERT_TRUE(album.Open(original, false, true));
        before = albumContents(album);
    }
    const QList<QStringList> deleted = {before[0], before[2], before[3]};
    // The inserted page has no header yet and therefore stands as a single line between the old
    // pages 1 and 2.
    const QList<QStringList> inserted = {
        before[0], {QStringLiteral("no header")}, before[1], before[2], before[3]};

    for (const bool insert : {false, true}) {
        bool finished = false;
        // Each round kills one write later, until the change gets through without being killed; so
        // each write it makes is once the last. The bound of 400 only keeps the loop from running
        // on, and the check after it fails if the bound was reached first.
        for (int killAt = 1; !finished && killAt < 400; ++killAt) {
            SCOPED_TRACE(QStringLiteral("%1 killed at write %2")
                             .arg(insert ? "insert" : "delete")
                             .arg(killAt)
                             .toStdString());
            const QString path = TestSandbox::NewFolder() + QStringLiteral("k.vlb");
            // Each round starts from a fresh copy, because the round before left its file changed.
            ASSERT_TRUE(QFile::copy(original, path));
            finished = !runKilled(path, killAt, insert);
            CMsgRecorder messages;
            CAlbumFile album;
            ASSERT_TRUE(album.Open(path, false, false)); // finishes an interrupted change
            EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
            const QList<QStringList> now = albumContents(album);
            // A kill early enough leaves the old album, and that is allowed. Anything else must
            // equal the complete new album; a mixture of the two fails.
            if (now != before) {
                EXPECT_EQ(now, insert ? inserted : deleted);
            }
            // Once the album is open for writing no journal may remain, or the next open would
            // take the change for unfinished.
            EXPECT_EQ(album.FindKey(AlbumKey::Journal), -1);
            if (!insert && now != before) {
                // Four pages of 3 photos less the deleted page give 9. That page's own figure
                // loses its name, while the shared one stays because the old page 3 still uses it.
                EXPECT_EQ(album.Header().photoTotal, 9);
                EXPECT_EQ(album.FindImageName(QStringLiteral("figure2.png"), nullptr), -1);
                EXPECT_GE(album.FindImageName(QStringLiteral("凡例.png"), nullptr), 0);
            }
            album.Close();
        }
        EXPECT_TRUE(finished);
    }
}

TEST(AlbumFile, AViewerRefusesAHalfDonePageChangeAndTheNextWriterFinishesIt)
{
    const QString path = newAlbumPath();
    ASSERT_NO_FATAL_FAILURE(makeAlbum(path, 3));
    // Write 12 must fall after the change has begun to be recorded and before it is complete. If
    // the number or order of writes in DeletePage changes, this number may have to move too.
    ASSERT_TRUE(runKilled(path, 12, false));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray killed = file.readAll();
    file.close();

    CMsgRecorder messages;
    CAlbumFile album;
    EXPECT_FALSE(album.Open(path, false, true));
    EXPECT_FALSE(album.IsOpen());
    // The refusal shows no message; the reason is kept for the caller, who learns which page was
    // being deleted.
    const CoreErrors problems = album.TakeOpenProblems();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(
        problems[0].what.startsWith(QStringLiteral("アルバムのページの入れ替えが途中で終わっています。")));
    EXPECT_EQ(problems[0].why, QStringLiteral("2ページの削除が途中です。"));
    EXPECT_EQ(messages.Count(), 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), killed); // looked at, not touched
    file.close();

    // Opening for writing completes the deletion, so there are two pages before the test has asked
    // for any change. The viewer that was refused above can then open the file.
    ASSERT_TRUE(album.Open(path, false, false));
    EXPECT_EQ(album.Header().pageCount, 2);
    EXPECT_EQ(album.FindKey(AlbumKey::Journal), -1);
    album.Close();
    ASSERT_TRUE(album.Open(path, false, true));
    EXPECT_EQ(album.Header().pageCount, 2);
}

TEST(AlbumFile, APageHeaderCarriesAPictureOnlyWhenGivenOne)
{
    const QString path = newAlbumPath();
    CAlbumFile album;
    ASSERT_TRUE(album.Open(path, true, false));
    AlbumPageInfo withPicture;
    withPicture.page = 1;
    withPicture.photoCount = 2;
    withPicture.image = picture(40, 30, qRgb(0, 0, 255));
    ASSERT_TRUE(album.WritePageInfo(&withPicture, false, false)); // a new header takes its picture
    AlbumPageInfo plain;
    plain.page = 2;
    plain.photoCount = 1;
    ASSERT_TRUE(album.WritePageInfo(&plain, false, false));

    // A header-only rewrite keeps the stored picture.
    withPicture.photoCount = 3;
    withPicture.image = KitBitmap();
    ASSERT_TRUE(album.WritePageInfo(&withPicture, false, false));
    // The rewrite replaces page 1's count of 2 with 3 and does not add to it: 3 + 1 = 4.
    EXPECT_EQ(album.Header().photoTotal, 4);
    album.Close();

    ASSERT_TRUE(album.Open(path, false, true));
    AlbumPageInfo read;
    ASSERT_TRUE(album.ReadPageInfo(1, &read, true));
    EXPECT_EQ(read.photoCount, 3);
    ASSERT_EQ(read.image.Width(), 40);
    // Pixel (35, 25) is outside the quarter at the top left, which ends at x 19 and y 14, so it
    // has the fill colour.
    EXPECT_GT(qBlue(read.image.Image().pixel(35, 25)), 200);
    ASSERT_TRUE(album.ReadPageInfo(1, &read, false));
    // read still held the picture from the call before; reading without a picture must clear it,
    // not leave it standing.
    EXPECT_TRUE(read.image.IsNull());
    // Asking for a picture makes its absence a failure. The same header reads well when none is
    // asked for.
    EXPECT_FALSE(album.ReadPageInfo(2, &read, true)); // no picture stored
    EXPECT_TRUE(read.image.IsNull());
    ASSERT_TRUE(album.ReadPageInfo(2, &read, false));
    EXPECT_EQ(read.photoCount, 1);
}

TEST(AlbumFile, ReadingOnlyTheHeaderNamesWhatIsWrongWithoutAMessageOrAWrite)
{
    const QString good = newAlbumPath();
    ASSERT_NO_FATAL_FAILURE(makeAlbum(good, 3));
    const QByteArray goodBytes = bytesOfFile(good);
    ASSERT_FALSE(goodBytes.isEmpty());

    // The header written after the page records, as a template and a page may come first.
    const QString late = newAlbumPath();
    {
        CAlbumFile album;
        ASSERT_TRUE(album.Open(late, true, false));
        // No flush comes before the page this time, so the page records are stored ahead of the
        // header, which follows at Close.
        ASSERT_NO_FATAL_FAILURE(writePage(album, PageSample{}));
        album.EditHeader().name = QStringLiteral("後書き");
        album.Close();
    }
    const QString headerless = newAlbumPath();
    {
        struct RawAlbum : CAlbumFile
        {
            using CAlbumFile::SetModified;
        } album;
        ASSERT_TRUE(album.Open(headerless, true, false));
        // Nothing flushes the header in this album, so the name table is the only record: the file
        // is well formed but has no header to find.
        album.WriteRecord(AlbumKey::NameTable, QByteArray(2, '\0'));
        album.SetModified(false);
        album.QZListFile::Close();
    }
    const auto patched = [&](const std::function<void(QByteArray&)>& change) {
        return changedCopy(goodBytes, change);
    };
    struct Case
    {
        const char* what;
        QString path;
        QZPeekResult result;
        QString name;
    };
    // The file header takes 80 bytes and each block begins with 48 bytes of its own. Cutting at 80
    // + 48 + 100 therefore leaves 100 of the header record's 1506 bytes, which is damage and not a
    // missing header.
    const Case cases[] = {
        {"album", good, QZPeekResult::Found, QStringLiteral("現場写真")},
        {"header last", late, QZPeekResult::Found, QStringLiteral("後書き")},
        {"no header", headerless, QZPeekResult::NotFound, QString()},
        {"foreign magic", patched([](QByteArray& b) { b.replace(0, 6, "[OTHER"); }),
         QZPeekResult::WrongFormat, QString()},
        {"newer version", patched([](QByteArray& b) { qToLittleEndian<quint16>(0x200, b.data() + 20); }),
         QZPeekResult::TooNew, QString()},
        {"cut short", patched([](QByteArray& b) { b.truncate(60); }), QZPeekResult::WrongFormat, QString()},
        {"chain out of the file",
         patched([](QByteArray& b) { qToLittleEndian<quint32>(quint32(b.size()) + 4096, b.data() + 30); }),
         QZPeekResult::Damaged, QString()},
        // An open takes the free chain's blocks without the free mark as records: so does the header read.
        {"header on the free chain", patched([](QByteArray& b) {
             // The chain's start is moved to 81, one byte into the first block, and the free
             // chain's start to 80, that block's real beginning. The header can then be reached
             // only over the free chain.
             qToLittleEndian<quint32>(81, b.data() + 30);
             qToLittleEndian<quint32>(80, b.data() + 34);
         }),
         QZPeekResult::Found, QStringLiteral("現場写真")},
        {"header cut off", patched([](QByteArray& b) { b.truncate(80 + 48 + 100); }), QZPeekResult::Damaged,
         QString()},
        {"missing", TestSandbox::NewFolder() + QStringLiteral("none.vlb"), QZPeekResult::Unreadable,
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(c.path);
        // The missing file gives an empty array here and is passed over in the comparison at the
        // end, since it still cannot be opened.
        const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        CMsgRecorder messages;
        AlbumHeader header;
        EXPECT_EQ(CAlbumFile::ReadHeaderOnly(c.path, &header), c.result);
        EXPECT_EQ(messages.Count(), 0);
        // Where no header was found the name must still be empty: a failed read leaves nothing
        // behind in the caller's header.
        EXPECT_EQ(header.name, c.name);
        EXPECT_EQ(QZListFile::PeekProblemText(c.result).isEmpty(), c.result == QZPeekResult::Found);
        if (file.open(QIODevice::ReadOnly))
            EXPECT_EQ(file.readAll(), before);
    }
}

// A damaged album is refused, or read as far as it goes, without a message: the reader hands back the
// message, the file and why, and a page or picture that cannot be read says which record and why.
TEST(AlbumFile, DamagedAlbumsGiveTheirReason)
{
    const QString good = newAlbumPath();
    ASSERT_NO_FATAL_FAILURE(makeAlbum(good, 3));
    const QByteArray goodBytes = bytesOfFile(good);
    ASSERT_FALSE(goodBytes.isEmpty());
    qint64 itemsAt = -1;
    quint32 figureKey = 0;
    {
        CAlbumFile album;
        ASSERT_TRUE(album.Open(good, false, true));
        const int index = album.FindKey(AlbumKey::PageItemsKey(2));
        ASSERT_GE(index, 0);
        // The position of page 2's item lists in the good file. The copies start from the same
        // bytes, so it holds for each of them as long as the change does not move anything in
        // front of it.
        itemsAt = album.GetEntry(index).offset;
        ASSERT_GE(album.FindImageName(QStringLiteral("figure2.png"), &figureKey), 0);
    }
    const auto patched = [&](const std::function<void(QByteArray&)>& change) {
        return changedCopy(goodBytes, change);
    };
    const QString undone = patched([](QByteArray&) {});
    // An undo file beside the album, even an empty one, is the sign that a save did not finish. It
    // is made for this one copy, so the other cases are not affected.
    QFile undo(QZListFile::UndoPath(undone));
    ASSERT_TRUE(undo.open(QIODevice::WriteOnly));
    undo.close();
    const QString withoutFigure = patched([](QByteArray&) {});
    {
        CAlbumFile album;
        ASSERT_TRUE(album.Open(withoutFigure, false, false));
        // Removes the picture's record alone, without going through DeletePage, so page 2 still
        // refers to a key that has nothing behind it.
        ASSERT_TRUE(album.DeleteRecord(figureKey));
    }
    const QString wrongFormat = QStringLiteral("ファイル形式が異なります。");
    struct Case
    {
        const char* what;
        QString path;
        bool opens;
        QString message; // the one problem of the open; empty: none
        QString why;     // found in the problem's reason
        QString pageTwo; // the reason page 2 cannot be read; empty: it reads
    };
    // writePage stores a page's header after its item lists. A cut or a broken block at the lists
    // therefore also hides the header behind them, and page 2 is reported without a header. In the
    // last case the blocks are whole and only the content is wrong, so the album opens without a
    // problem and the fault shows when the page is read.
    const Case cases[] = {
        {"good", good, true, {}, {}, {}},
        {"missing",
         TestSandbox::NewFolder() + QStringLiteral("none.vlb"),
         false,
         QStringLiteral("ファイルを読み込めません。"),
         {},
         {}},
        {"empty",
         patched([](QByteArray& b) { b.clear(); }),
         false,
         wrongFormat,
         QStringLiteral("0バイトで終わり"),
         {}},
        {"cut in the file header",
         patched([](QByteArray& b) { b.truncate(40); }),
         false,
         wrongFormat,
         QStringLiteral("40バイトで終わり"),
         {}},
        {"foreign magic",
         patched([](QByteArray& b) { b.replace(0, 6, "[OTHER"); }),
         false,
         wrongFormat,
         QStringLiteral("「[TOVIKALBUMFILE]」で始まっていません"),
         {}},
        {"newer version",
         patched([](QByteArray& b) { qToLittleEndian<quint16>(257, b.data() + 20); }),
         false,
         QStringLiteral("ファイルバージョンが新しい為、読み込めません。"),
         QStringLiteral("バージョンは257"),
         {}},
        {"file header only",
         patched([](QByteArray& b) { b.truncate(80); }),
         false,
         QStringLiteral("アルバムを開けませんでした。"),
         QStringLiteral("最初の記録の位置がファイルの外"),
         {}},
        {"save cut short",
         undone,
         false,
         QStringLiteral("保存の途中で終わっています"),
         QFileInfo(QZListFile::UndoPath(undone)).fileName(),
         {}},
        {"cut in page two", patched([&](QByteArray& b) { b.truncate(itemsAt + 30); }), true,
         QStringLiteral("は破損しています。"), QStringLiteral("ファイルの外か読んだ記録"),
         QStringLiteral("2ページの見出しの記録がありません。")},
        {"page two's block header",
         patched([&](QByteArray& b) { b[itemsAt + 14] = char(b[itemsAt + 14] ^ 0x5A); }), true,
         QStringLiteral("は破損しています。"),
         QStringLiteral("%1バイト目の記録の見出しが壊れています").arg(itemsAt),
         QStringLiteral("2ページの見出しの記録がありません。")},
        {"page two's item lists",
         patched([&](QByteArray& b) { qToLittleEndian<quint16>(60, b.data() + itemsAt + 48 + 10); }),
         true,
         {},
         {},
         QStringLiteral("2ページの項目の一覧の記録の中身が正しくありません。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMsgRecorder messages;
        CAlbumFile album;
        EXPECT_EQ(bool(album.Open(c.path, false, true)), c.opens);
        EXPECT_EQ(album.IsOpen(), c.opens);
        const CoreErrors problems = album.TakeOpenProblems();
        EXPECT_TRUE(album.TakeOpenProblems().isEmpty()); // taken once
        // An album can open and still have a problem to report: the two cases damaged at page two
        // give their readable part together with the reason.
        ASSERT_EQ(problems.size(), c.message.isEmpty() ? 0 : 1);
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(problems[0].what.contains(c.message)) << problems[0].what.toStdString();
            EXPECT_EQ(problems[0].file, QDir::toNativeSeparators(c.path));
            EXPECT_FALSE(problems[0].why.isEmpty());
            EXPECT_TRUE(problems[0].why.contains(c.why)) << problems[0].why.toStdString();
            EXPECT_EQ(problems[0].caption, QStringLiteral("データ読み込み"));
        }
        if (c.opens) {
            AlbumPageInfo info;
            AlbumPageItems items;
            // The second read is made only if the first succeeds, so LastReadReason below belongs
            // to the read that failed.
            const bool pageTwo = album.ReadPageInfo(2, &info, false) &&
                                 album.ReadPageItems(AlbumKey::PageItemsKey(2), &items, false);
            EXPECT_EQ(pageTwo, c.pageTwo.isEmpty());
            if (!pageTwo) {
                EXPECT_EQ(album.LastReadReason(), c.pageTwo);
                // The text for the user joins the file's name, the page and the reason of the last
                // failed read, so it must be asked for before anything else is read.
                EXPECT_EQ(album.PageDamagedText(2),
                          QStringLiteral("アルバム「%1」の2ページは破損しているため、読み込めません。\n%2")
                              .arg(QFileInfo(c.path).fileName(), c.pageTwo));
            }
        }
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
    }
    // A shared image that is gone: its record is named.
    CAlbumFile album;
    ASSERT_TRUE(album.Open(withoutFigure, false, true));
    AlbumImageRecord figure;
    EXPECT_FALSE(album.ReadImage(figureKey, &figure));
    // An image key is its number shifted by 12 bits, so the shift gives back the number named in
    // the reason: 0x2000, the second key handed out, is 2.
    EXPECT_EQ(album.LastReadReason(), QStringLiteral("図（%1番）の記録がありません。").arg(figureKey >> 12));
}
