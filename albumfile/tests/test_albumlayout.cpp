// Layout templates: the value formats, the reader, the shipped set, the lookup by name and the writer.

#include "albumlayout.h"
#include "apppaths.h"
#include "codec.h"
#include "sandbox.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <gtest/gtest.h>

namespace {

// Creates the missing parent folders, so the path needs a '/'. The file is not opened in text
// mode, so line ends reach the disk as each test spells them, \r\n or \n. A failed open is
// recorded as a failure, but the calling test goes on.
void writeIni(const QString& path, const QString& text)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Sjis::Encode(text));
}

using TestSandbox::EnvOverride;

// Both corner points belong to the rectangle: x from 10 to 110 gives a width of 101. The paper and
// overlap checks below depend on this.
QRect bounds(const std::array<QPoint, 4>& c)
{
    return QPolygon({c[0], c[1], c[2], c[3]}).boundingRect();
}

} // namespace

TEST(AlbumLayout, PointsAndColoursParseAsTheTemplatesWriteThem)
{
    struct PointCase
    {
        const char* text;
        bool ok;
        std::array<QPoint, 4> corners;
    };
    // Eight numbers are needed. Blanks and signs around them are accepted and a ninth number is
    // ignored, while three numbers or an empty text fail.
    const PointCase points[] = {
        {"10,20, 110,20, 110,90, 10,90",
         true,
         {QPoint(10, 20), QPoint(110, 20), QPoint(110, 90), QPoint(10, 90)}},
        {"1,2,3,4,5,6,7,8,9", true, {QPoint(1, 2), QPoint(3, 4), QPoint(5, 6), QPoint(7, 8)}},
        {"-5,+6, 7 ,8,9,10,11,12", true, {QPoint(-5, 6), QPoint(7, 8), QPoint(9, 10), QPoint(11, 12)}},
        {"10,20, 30", false, {}},
        {"", false, {}},
    };
    for (const PointCase& c : points) {
        std::array<QPoint, 4> corners{};
        EXPECT_EQ(bool(ParsePoints(QString::fromLatin1(c.text), &corners)), c.ok) << c.text;
        // The corners are compared on success alone; what a failed parse leaves in them is not
        // fixed here.
        if (c.ok) {
            EXPECT_EQ(corners, c.corners) << c.text;
        }
    }
    // A double-byte character whose second byte is ',' in other encodings is never a separator.
    std::array<QPoint, 4> corners{};
    EXPECT_FALSE(ParsePoints(QStringLiteral("1，2，3，4，5，6，7，8"), &corners));

    // A letter that is no hex digit counts as a zero digit and does not end the number: "1G" gives
    // 1 * 16 + 0 = 0x10. Outer blanks add no digits, and an empty text gives 0.
    const struct
    {
        const char* text;
        int value;
    } colours[] = {{"FF0000", 0xFF0000}, {"  ff  ", 0xFF}, {"1G", 0x10}, {"", 0}, {"0", 0},
                   {"c0c0c0", 0xC0C0C0}};
    for (const auto& c : colours)
        EXPECT_EQ(HexToInt(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(AlbumLayout, ReaderBuildsPhotoFramesThenDrawingFramesAndNumberedTexts)
{
    const QString path = TestSandbox::NewFolder() + QStringLiteral("layout1.ini");
    // The section and key names vary in letter case on purpose ([Layout], count, POINT2,
    // fontunderline), as the lookup must ignore it. FramePoint skips from 1 to 3 to 9 to show that
    // gaps don't end the reading.
    writeIni(path, QStringLiteral("[Layout]\r\n"
                                  "Name=テスト\r\n"
                                  "count=2\r\n"
                                  "Point1=10,20, 110,20, 110,90, 10,90\r\n"
                                  "Angle1=9000\r\n"
                                  "POINT2=200,20, 300,20, 300,90, 200,90\r\n"
                                  "SankouPoint1=10,100, 300,100, 300,400, 10,400\r\n"
                                  "FramePoint1=10,500, 300,500, 300,560, 10,560\r\n"
                                  "FrameRound1=6\r\n"
                                  "FramePoint3=10,600, 300,600, 300,660, 10,660\r\n"
                                  "FramePoint9=10,700, 300,700, 300,760, 10,760\r\n"
                                  "FrameBackColor=C0C0C0\r\n"
                                  "TextColor=FF0000\r\n"
                                  "FontName=ＭＳ 明朝\r\n"
                                  "FontSize=11\r\n"
                                  "fontunderline=1\r\n"));
    AlbumPageItems items;
    ASSERT_TRUE(ReadLayoutFile(path, &items));
    // frameCount stays at the photo frames given by Count, although the list also holds the
    // drawing frame.
    EXPECT_EQ(items.frameCount, 2);
    ASSERT_EQ(items.frames.size(), 3); // the drawing frame beyond the frame count
    EXPECT_EQ(items.frames[0].angle, 9000);
    EXPECT_EQ(bounds(items.frames[1].corners), QRect(QPoint(200, 20), QPoint(300, 90)));
    EXPECT_EQ(bounds(items.frames[2].corners), QRect(QPoint(10, 100), QPoint(300, 400)));
    ASSERT_EQ(items.textCount, 3);
    // Texts are packed without gaps in the list, and textNumber keeps the number of the key: index
    // 1 holds FramePoint3.
    EXPECT_EQ(items.texts[0].textNumber, 1);
    EXPECT_EQ(items.texts[1].textNumber, 3);
    EXPECT_EQ(items.texts[2].textNumber, 9); // read past Count + 2
    EXPECT_EQ(items.texts[0].round, 6);
    EXPECT_EQ(items.texts[0].backColor, 0xC0C0C0u);
    EXPECT_EQ(items.texts[0].textColor, 0xFF0000u);
    // The template has no FrameColor entry, so this is the default.
    EXPECT_EQ(items.texts[0].frameColor, 0u);
    EXPECT_EQ(items.texts[0].fontName, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(items.texts[0].fontSize, 11);
    EXPECT_EQ(items.texts[0].underline, 1);
    // Frames read from a template carry no album key yet. The round trip below clears the keys of
    // its expected texts for the same reason.
    for (const AlbumFrameItem& frame : items.frames)
        EXPECT_EQ(frame.key, 0u);
}

TEST(AlbumLayout, IncompleteTemplatesKeepTheirDefaultsOrAreRefused)
{
    const QString folder = TestSandbox::NewFolder();
    // Count promises two frames but Point2 is missing, and the font name is 16 double-byte
    // characters, 32 bytes once encoded.
    writeIni(folder + QStringLiteral("gap.ini"), QStringLiteral("[layout]\nCount=2\nPoint1=1,2,3,4,5,6,7,8\n"
                                                                "FramePoint1=1,2,3,4,5,6,7,8\n"
                                                                "FontName=%1\n")
                                                     .arg(QString(16, QChar(0x6F22))));
    AlbumPageItems items;
    ASSERT_TRUE(ReadLayoutFile(folder + QStringLiteral("gap.ini"), &items));
    // The missing frame keeps its place, so frame n stays at index n - 1.
    ASSERT_EQ(items.frames.size(), 2);
    EXPECT_EQ(items.frames[1], AlbumFrameItem());                       // no entry: a zero frame
    EXPECT_EQ(items.texts[0].fontName, QStringLiteral("MS UI Gothic")); // 32 bytes do not fit
    EXPECT_EQ(items.texts[0].fontSize, 14);
    EXPECT_EQ(items.texts[0].backColor, 0xFFFFFFu);

    // A count of zero, a negative one, one of 64 and one that is no number are each refused, even
    // though Point1 is valid. The file is overwritten on each pass.
    for (const char* count : {"0", "-1", "64", "x"}) {
        writeIni(folder + QStringLiteral("bad.ini"),
                 QStringLiteral("[layout]\nCount=%1\nPoint1=1,2,3,4,5,6,7,8\n").arg(QLatin1String(count)));
        EXPECT_FALSE(ReadLayoutFile(folder + QStringLiteral("bad.ini"), &items)) << count;
    }
    EXPECT_FALSE(ReadLayoutFile(folder + QStringLiteral("missing.ini"), &items));
}

TEST(AlbumLayout, EveryShippedTemplateLoadsFitsItsPaperAndIsFoundByName)
{
    const QList<LayoutTemplate> templates = ListLayoutTemplates();
    ASSERT_GE(templates.size(), 12);
    // The page is 580 x 842 units, of which the top-left 570 x 822 are printed.
    const QRect paper(0, 0, 570, 822);
    for (const LayoutTemplate& t : templates) {
        SCOPED_TRACE(t.path.toStdString());
        EXPECT_TRUE(t.path.startsWith(AlbumLayout::ProgramFolder()));
        AlbumPageItems items;
        ASSERT_TRUE(ReadLayoutFile(t.path, &items));
        EXPECT_GT(items.frameCount, 0);
        EXPECT_GT(items.textCount, 0);
        EXPECT_FALSE(t.name.isEmpty());
        // The limit is in encoded bytes, not characters: 14 double-byte characters take 28 bytes
        // and fit, 15 do not.
        EXPECT_LE(Sjis::ByteCount(t.name), 29);
        // Frames and texts go into one list, so the overlap check also compares a photo frame with
        // a text box. Failure messages give the index in this list, frames first.
        QList<QRect> rects;
        for (const AlbumFrameItem& frame : items.frames)
            rects.append(bounds(frame.corners));
        for (const AlbumTextItem& text : items.texts)
            rects.append(bounds(text.corners));
        for (int i = 0; i < rects.size(); ++i) {
            // The rectangles include their last points, so the largest corner that still fits is
            // (569, 821).
            EXPECT_TRUE(paper.contains(rects[i])) << i;
            // Catches an entry missing from a template: its frame stays at zero, and its bounds
            // then cover 1 x 1.
            EXPECT_GT(rects[i].width() * rects[i].height(), 1000) << i;
            // Each pair is compared once. Two boxes that share an edge line count as overlapping,
            // because bounds() includes the edges.
            for (int j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(rects[i].intersects(rects[j])) << i << " overlaps " << j;
        }
        // This also proves that names are unique within the set: of two templates with one name,
        // at least one would get the other's path.
        EXPECT_EQ(FindLayoutFile(t.name), t.path);
        EXPECT_EQ(FindLayoutFile(t.name.toLower()), t.path);
        const QImage preview(t.preview);
        ASSERT_FALSE(preview.isNull());
        EXPECT_LE(preview.width(), 142);
        // A page of 580 x 842 scaled to a height of 200 is about 138 wide, within the limit of
        // 142.
        EXPECT_EQ(preview.height(), 200);
    }
    for (int n = 1; n <= 8; ++n)
        EXPECT_FALSE(
            QImage(AppPaths::ProgramDir() + QStringLiteral("Album/Sample/sample%1.jpg").arg(n)).isNull())
            << n;
    EXPECT_TRUE(FindLayoutFile(QStringLiteral("ない名前")).isEmpty());
}

TEST(AlbumLayout, WriterRoundTripsIntoTheUsersFolderWhichIsReadFirst)
{
    // A program folder holding templates 1 to 3.
    const QString programDir = TestSandbox::NewFolder(QStringLiteral("program"));
    const QString userDir = TestSandbox::NewFolder(QStringLiteral("user"));
    // Both overrides must be in place before the first template call, so that the shipped
    // templates and the real user folder stay out of the test.
    EnvOverride app("TOVIK_APP_DIR", programDir);
    EnvOverride user("TOVIK_USER_DATA_DIR", userDir);
    // Numbers 1 to 3 are taken in the program folder alone. The writer must still skip them and
    // choose layout4 in the empty user folder.
    for (int n = 1; n <= 3; ++n)
        writeIni(programDir + QStringLiteral("Album/Layout/layout%1.ini").arg(n),
                 QStringLiteral("[layout]\nName=型%1\nCount=1\nPoint1=1,2,3,4,5,6,7,8\n").arg(n));

    AlbumPageItems page;
    for (int i = 0; i < 6; ++i) {
        AlbumFrameItem frame;
        // Drawings are mixed in at indexes 1 and 4 so that the writer has to sort the frames by
        // the kind in their key. Photos 0, 2, 3 and 5 come back as frames 0 to 3, and the drawings
        // as 4 and 5.
        const bool drawing = i == 1 || i == 4;
        frame.key =
            AlbumKey::ItemKey(1, i + 1, drawing ? AlbumKey::KindDrawing : AlbumKey::KindPhoto, i == 5);
        frame.corners = {QPoint(10, 10 + i * 100), QPoint(200, 10 + i * 100), QPoint(200, 90 + i * 100),
                         QPoint(10, 90 + i * 100)};
        frame.angle = i == 2 ? 4500 : 0;
        page.frames.append(frame);
    }
    for (int i = 0; i < 3; ++i) {
        AlbumTextItem text;
        text.key = AlbumKey::ItemKey(1, i + 1, AlbumKey::KindText);
        text.textNumber = quint16(i + 1);
        text.corners = {QPoint(300, 10 + i * 100), QPoint(500, 10 + i * 100), QPoint(500, 90 + i * 100),
                        QPoint(300, 90 + i * 100)};
        // Rounds of 0, 1 and 2 differ per text, so a value written to the wrong text would be
        // noticed.
        text.round = quint16(i);
        text.fontName = QStringLiteral("ＭＳ ゴシック");
        text.fontSize = 12;
        text.bold = 1;
        text.backColor = 0xFFFFFF;
        text.frameColor = 0xFF0000;
        text.textColor = 0x123456;
        page.texts.append(text);
    }
    // All six frames are counted on the page, but the template's Count must be 4, the photo frames
    // alone.
    page.frameCount = 6;
    page.textCount = 3;
    QImage canvas(580, 842, QImage::Format_RGB32);
    canvas.fill(Qt::white);

    const QString written = WriteLayoutFile(page, canvas);
    ASSERT_EQ(written, userDir + QStringLiteral("Album/Layout/layout4.ini"));
    const QImage preview(userDir + QStringLiteral("Album/Layout/layout4.png"));
    EXPECT_LE(preview.width(), 142);
    EXPECT_LE(preview.height(), 200);
    // Reading inside the lambda closes the file before it is opened again for appending further
    // down.
    const QByteArray bytes = [&] {
        QFile f(written);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Fixes the exact bytes: CRLF line ends, the preview named without its folder, and the points
    // in the spacing used by the templates.
    EXPECT_TRUE(bytes.startsWith(
        "[layout]\r\nImage=layout4.png\r\nCount=4\r\nPoint1=10,10, 200,10, 200,90, 10,90\r\n"));
    EXPECT_TRUE(bytes.contains("FrameColor=FF0000\r\nFrameBackColor=FFFFFF\r\nTextColor=123456\r\n"));
    // The writer leaves the name out; the test appends one later, as a user would.
    EXPECT_FALSE(bytes.contains("\nName="));

    AlbumPageItems read;
    ASSERT_TRUE(ReadLayoutFile(written, &read));
    // Read back, the count is again the photo frames, with the two drawings following in the list.
    EXPECT_EQ(read.frameCount, 4);
    ASSERT_EQ(read.frames.size(), 6);
    EXPECT_EQ(read.frames[0].corners, page.frames[0].corners);
    EXPECT_EQ(read.frames[1].corners, page.frames[2].corners);
    EXPECT_EQ(read.frames[1].angle, 4500);
    EXPECT_EQ(read.frames[3].corners, page.frames[5].corners); // an empty template frame stays a frame
    EXPECT_EQ(read.frames[4].corners, page.frames[1].corners);
    EXPECT_EQ(read.frames[5].corners, page.frames[4].corners);
    ASSERT_EQ(read.texts.size(), 3);
    for (int i = 0; i < 3; ++i) {
        AlbumTextItem expected = page.texts[i];
        // The template does not keep item keys, so the key is cleared before the whole text item
        // is compared.
        expected.key = 0;
        EXPECT_EQ(read.texts[i], expected) << i;
    }

    // Named by the user, it is found; a template of the same number in the user's folder wins.
    QFile f(written);
    // Appending puts Name at the end of the file, after the other entries, where the lookup must
    // still find it.
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(Sjis::Encode(QStringLiteral("Name=自作\r\n")));
    f.close();
    EXPECT_EQ(FindLayoutFile(QStringLiteral("自作")), written);
    // The program folder's layout2 has the same name, 型2, so the returned path shows which of the
    // two was chosen.
    writeIni(userDir + QStringLiteral("Album/Layout/layout2.ini"),
             QStringLiteral("[layout]\nName=型2\nCount=2\nPoint1=1,2,3,4,5,6,7,8\n"));
    EXPECT_EQ(FindLayoutFile(QStringLiteral("型2")), userDir + QStringLiteral("Album/Layout/layout2.ini"));
    // Five files exist, but the two with number 2 count as one: the program's 1 and 3, the user's
    // 2 and 4.
    EXPECT_EQ(ListLayoutTemplates().size(), 4);
}
