// Album pages on the page canvas: what a stored page becomes, its stacking order, unreadable records.

#include "albumfile.h"
#include "paintalbum.h"
#include "sandbox.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Writes a page with a photo, a text and a figure into an album file, loads it into CPaintAlbum
// and checks the objects and pixels that come out. The keys made by AlbumKey tie the steps
// together: the page's item lists, the separate photo, text and image records and the tags of the
// canvas objects carry the same keys. writePage has to run before LoadPage. Repeated loads within
// a test go to the same canvas, so they also show what a new load replaces or leaves alone.
std::array<QPoint, 4> box(int x, int y, int w, int h)
{
    // Clockwise from the top left, with x + w and y + h as the far edges: the text's box(50, 50,
    // 200, 100) ends at (250, 150), hence the width of 200 checked after loading.
    return {QPoint(x, y), QPoint(x + w, y), QPoint(x + w, y + h), QPoint(x, y + h)};
}

KitBitmap picture(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return KitBitmap(image);
}

class PaintAlbumTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_album.Open(TestSandbox::NewFolder(QStringLiteral("page")) + QStringLiteral("a.vlb"), 1, 0));
        m_album.EditHeader().quality = 90;
        m_album.SetQualityFactor(CAlbumFile::QualityFactorFor(90));
    }
    // Page 1: a photo, a text and a figure with the given stacking positions; missing records as asked.
    void writePage(int photoPos, int textPos, int figurePos, bool photoRecord = true)
    {
        AlbumPageItems items;
        items.page = 1;
        AlbumFrameItem frame;
        frame.key = AlbumKey::ItemKey(1, 1, AlbumKey::KindPhoto);
        frame.corners = box(10, 10, 200, 150);
        // Photos, texts and figures are kept in three lists, so this position is what orders them
        // against each other; the lowest lies at the back.
        frame.stackPos = quint16(photoPos);
        items.frames.append(frame);
        AlbumTextItem text;
        text.key = AlbumKey::ItemKey(1, 1, AlbumKey::KindText);
        text.textNumber = 1;
        text.fontName = QStringLiteral("MS UI Gothic");
        text.fontSize = 12;
        text.corners = box(50, 50, 200, 100);
        text.backColor = 0xFFFFFFFF;
        // With this value in both colours the text gets no frame line, which the last test depends
        // on.
        text.frameColor = 0xFFFFFFFF;
        text.stackPos = quint16(textPos);
        items.texts.append(text);
        AlbumFrameItem figure;
        figure.key = AlbumKey::ImageKey(1);
        figure.corners = box(100, 100, 60, 60);
        figure.stackPos = quint16(figurePos);
        items.figures.append(figure);
        // The counts are given apart from the lists, so an item added above needs its count raised
        // here.
        items.frameCount = 1;
        items.textCount = 1;
        items.figureCount = 1;
        ASSERT_TRUE(m_album.WritePageItems(AlbumKey::PageItemsKey(1), &items));
        // The item list already names the photo, so leaving out its record produces a page that
        // refers to something that cannot be read.
        if (photoRecord) {
            AlbumPhotoRecord photo;
            photo.fileName = QStringLiteral("P0000001.JPG");
            photo.image = picture(400, 300, qRgb(200, 0, 0));
            ASSERT_TRUE(m_album.WritePhoto(frame.key, &photo, 1));
        }
        AlbumTextRecord record;
        record.key = text.key;
        record.text = QStringLiteral("床掘り");
        ASSERT_TRUE(m_album.WriteText(record));
        AlbumImageRecord image;
        image.key = figure.key;
        image.image = picture(60, 60, qRgb(0, 0, 200));
        ASSERT_TRUE(m_album.WriteImage(figure.key, &image, 1, 0));
        // The name is stored under the figure's key and comes back as the object's strSource.
        ASSERT_TRUE(m_album.SetImageName(QStringLiteral("/clip/mark.png"), figure.key));
        AlbumPageInfo info;
        info.page = 1;
        ASSERT_TRUE(m_album.WritePageInfo(&info, 0, 0));
    }
    // Tags in the order of m_objects, which runs from back to front.
    QList<quint32> stackOrder() const
    {
        QList<quint32> tags;
        for (const PaintObject& obj : m_canvas.m_objects)
            tags.append(quint32(obj.nTag));
        return tags;
    }

    CAlbumFile m_album;
    CPaintAlbum m_canvas;
};

TEST_F(PaintAlbumTest, ObjectsComeBackStackedByTheirSavedPositions)
{
    const quint32 photo = AlbumKey::ItemKey(1, 1, AlbumKey::KindPhoto);
    const quint32 text = AlbumKey::ItemKey(1, 1, AlbumKey::KindText);
    const quint32 figure = AlbumKey::ImageKey(1);
    const struct
    {
        int photo, text, figure;
        // Sorted by rising position: photo 2, text 0, figure 1 gives text, figure, photo.
        QList<quint32> backToFront;
    } cases[] = {
        {2, 0, 1, {text, figure, photo}},
        {0, 1, 2, {photo, text, figure}},
        {1, 2, 0, {figure, photo, text}},
    };
    for (const auto& c : cases) {
        // Writes page 1 again under the same keys. The exact comparison below also shows that a
        // load replaces the objects of the one before.
        writePage(c.photo, c.text, c.figure);
        ASSERT_TRUE(m_canvas.LoadPage(&m_album, 1, 1, 0));
        EXPECT_EQ(stackOrder(), c.backToFront) << c.photo << c.text << c.figure;
    }
    EXPECT_EQ(m_canvas.m_nPage, 1);
    const PaintObject& fig = m_canvas.m_objects[size_t(m_canvas.FindObjectByTag(int(figure)))];
    EXPECT_EQ(fig.strSource, QStringLiteral("/clip/mark.png"));
    const PaintObject& t = m_canvas.m_objects[size_t(m_canvas.FindObjectByTag(int(text)))];
    EXPECT_EQ(t.szText, QStringLiteral("床掘り"));
    EXPECT_EQ(t.rc.Width(), 200);
}

TEST_F(PaintAlbumTest, UnreadableRecordsDropTheirItemsAndPagesBeyondTheCountAreRefused)
{
    writePage(0, 1, 2, false);
    // The third argument is 0 here and 1 in the other tests; with 0 the images come without their
    // source bitmaps. A missing photo record does not make the load fail.
    ASSERT_TRUE(m_canvas.LoadPage(&m_album, 1, 0, 0));
    EXPECT_EQ(m_canvas.m_objects.size(), 2u); // the photo without its record is left out
    // FindObjectByTag returns an index into m_objects, negative when no object has the tag.
    EXPECT_LT(m_canvas.FindObjectByTag(int(AlbumKey::ItemKey(1, 1, AlbumKey::KindPhoto))), 0);
    // Without source bitmaps (showing only), the objects keep only what is painted.
    for (const PaintObject& obj : m_canvas.m_objects)
        if (obj.nKind == PaintObject::kindImage)
            EXPECT_TRUE(obj.pOriginal.IsNull());
    // Only page 1 exists. A refused load must leave the canvas as it was, with page 1's two
    // objects and its number.
    EXPECT_FALSE(m_canvas.LoadPage(&m_album, 2, 1, 0));
    EXPECT_EQ(m_canvas.m_objects.size(), 2u);
    EXPECT_EQ(m_canvas.m_nPage, 1);
}

TEST_F(PaintAlbumTest, TextWithoutFrameColoursHasNoFrame)
{
    writePage(0, 1, 2);
    ASSERT_TRUE(m_canvas.LoadPage(&m_album, 1, 1, 0));
    // Only the text: no frame line where the text frame's edge lies.
    m_canvas.RemoveObject(m_canvas.FindObjectByTag(int(AlbumKey::ItemKey(1, 1, AlbumKey::KindPhoto))));
    m_canvas.RemoveObject(m_canvas.FindObjectByTag(int(AlbumKey::ImageKey(1))));
    KitBitmap out;
    ASSERT_TRUE(m_canvas.MakeBitmap(&out, 1, -1));
    const QImage image = out.Image();
    // Follows the top edge of the text's box, y = 50 from x = 50 to 249.
    for (int x = 50; x < 250; ++x)
        ASSERT_EQ(image.pixel(x, 50), qRgb(255, 255, 255)) << x;
    // Without dark pixels inside the box, the white edge would prove nothing, as an empty canvas
    // has one too.
    bool inked = false;
    for (int y = 55; y < 75 && !inked; ++y)
        for (int x = 56; x < 120 && !inked; ++x)
            inked = qGray(image.pixel(x, y)) < 128;
    EXPECT_TRUE(inked);
}

} // namespace
