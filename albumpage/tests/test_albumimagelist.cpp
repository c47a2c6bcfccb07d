// The album shelf: which files of a folder become spines, what a spine is drawn from, and the album
// records staying beside the shelf's items.

#include "albumfixture.h"
#include "albumimagelist.h"
#include "colorref.h"
#include "msgrecorder.h"
#include "sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Joins each record's name with its file name, so a record that slipped to a neighbouring spine
// shows up as a wrong pair. An item without an album header reads as "=plain.vlb".
QStringList ShelfNames(const CAlbumImageList& shelf)
{
    QStringList names;
    for (int i = 0; i < shelf.GetItemCount(); ++i) {
        AlbumListItem item;
        EXPECT_EQ(shelf.GetItem(i, &item), 1);
        names << item.header.name + QLatin1Char('=') + QFileInfo(item.path).fileName();
    }
    return names;
}

} // namespace

// Mixes three good albums with four entries that must not become spines: a file with a foreign
// signature, one cut short, a text file and a directory. Only the first two are reported.
TEST(AlbumImageList, AFolderListsItsAlbumsByNameAndNamesTheUnreadableOnesInOneMessage)
{
    const QString folder = TestSandbox::NewFolder(QStringLiteral("shelf"));
    ASSERT_TRUE(MakeAlbumFile(folder + QStringLiteral("b.vlb"), {QStringLiteral("二番")}));
    // The suffix in capitals must match too, and the files are made out of name order so that the
    // listing has to sort them.
    ASSERT_TRUE(MakeAlbumFile(folder + QStringLiteral("A.VLB"), {QStringLiteral("一番")}));
    ASSERT_TRUE(MakeAlbumFile(folder + QStringLiteral("c.vlb"), {QStringLiteral("三番")}));
    const QByteArray foreign("[NOTANALBUM]" + QByteArray(200, '\0'));
    ASSERT_TRUE(WriteFileBytes(folder + QStringLiteral("foreign.vlb"), foreign));
    // The copy begins like a real album but ends after 150 bytes, so it fails for its length and
    // not for its signature.
    const QByteArray cut = FileBytes(folder + QStringLiteral("c.vlb")).left(150);
    ASSERT_TRUE(WriteFileBytes(folder + QStringLiteral("cut.vlb"), cut));
    ASSERT_TRUE(WriteFileBytes(folder + QStringLiteral("note.txt"), "text"));
    // A directory with the album suffix is neither listed nor named as unreadable.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("folder.vlb")));

    CMsgRecorder messages;
    CAlbumImageList shelf;
    shelf.resize(400, 160);
    EXPECT_EQ(shelf.LoadFolder(folder, 1), 3);
    EXPECT_EQ(ShelfNames(shelf), QStringList({QStringLiteral("一番=A.VLB"), QStringLiteral("二番=b.vlb"),
                                              QStringLiteral("三番=c.vlb")}));
    // Both bad files share one message, so a folder full of damage does not bring up a box for
    // each.
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().contains(QStringLiteral("foreign.vlb: ファイル形式が異なります。")))
        << messages.LastText().toStdString();
    EXPECT_TRUE(messages.LastText().contains(QStringLiteral("cut.vlb")));
    EXPECT_EQ(shelf.UnreadableAlbums().size(), 2);
    // Looking at a damaged album neither deletes nor changes it.
    EXPECT_EQ(FileBytes(folder + QStringLiteral("foreign.vlb")), foreign);
    EXPECT_EQ(FileBytes(folder + QStringLiteral("cut.vlb")), cut);

    // Loading again without clearing appends; with clearing replaces; an empty folder says nothing.
    EXPECT_EQ(shelf.LoadFolder(folder, 0), 3);
    // LoadFolder returns what it added, not the total: 3 again, while the shelf now holds 6.
    EXPECT_EQ(shelf.GetItemCount(), 6);
    messages.Clear();
    EXPECT_EQ(shelf.LoadFolder(TestSandbox::NewFolder(), 1), 0);
    EXPECT_EQ(shelf.GetItemCount(), 0);
    EXPECT_EQ(messages.Count(), 0);
}

// The records must move with the base shelf's items. Inserts and deletes at the front and in the
// middle would pair names with the wrong files if the two ever fell out of step.
TEST(AlbumImageList, AlbumRecordsStayWithTheirSpinesThroughInsertsAndDeletes)
{
    CAlbumImageList shelf;
    shelf.resize(400, 160);
    // Index -1 appends and any other index inserts at that place: a and c are appended, then b
    // goes in at 1, giving a, b, c.
    const auto add = [&](const QString& name, int at) {
        AlbumListItem item;
        item.index = at;
        item.path = QStringLiteral("/albums/") + name + QStringLiteral(".vlb");
        item.header.name = name;
        return shelf.AddItem(&item);
    };
    EXPECT_GT(add(QStringLiteral("a"), -1), 0);
    EXPECT_GT(add(QStringLiteral("c"), -1), 0);
    EXPECT_GT(add(QStringLiteral("b"), 1), 0);
    // A plain file item has no album header. The shelf must still hold an empty record for it, or
    // the three albums behind it would shift by one.
    FileImageListItem plain;
    plain.index = 0;
    plain.path = QStringLiteral("/albums/plain.vlb");
    EXPECT_GT(shelf.InsertItem(&plain), 0);
    EXPECT_EQ(ShelfNames(shelf), QStringList({QStringLiteral("=plain.vlb"), QStringLiteral("a=a.vlb"),
                                              QStringLiteral("b=b.vlb"), QStringLiteral("c=c.vlb")}));
    EXPECT_EQ(shelf.DeleteItem(1), 1);
    EXPECT_EQ(shelf.DeleteItem(7), -1);
    EXPECT_EQ(ShelfNames(shelf), QStringList({QStringLiteral("=plain.vlb"), QStringLiteral("b=b.vlb"),
                                              QStringLiteral("c=c.vlb")}));
    AlbumListItem out;
    // Three items remain, so 3 is the first index past the end.
    EXPECT_EQ(shelf.GetItem(3, &out), -1);
    EXPECT_EQ(shelf.GetItem(-1, &out), -1);
    // Through the project shelf's own interface too.
    CFileImageList* base = &shelf;
    // Calls made through the base pointer must reach the album shelf's own handling, since code
    // that knows only CFileImageList can delete items as well.
    base->DeleteItem(0);
    EXPECT_EQ(ShelfNames(shelf), QStringList({QStringLiteral("b=b.vlb"), QStringLiteral("c=c.vlb")}));
    base->DeleteAllItems();
    EXPECT_EQ(shelf.GetItemCount(), 0);
    EXPECT_EQ(shelf.GetItem(0, &out), -1);
}

// 0x1000000 is the first value beyond 24 bits, so it and 0xFFFFFFFF must turn white, while
// ordinary colours pass unchanged.
TEST(AlbumImageList, TheColourTabShowsTheAlbumsSpineColourAndTooLargeValuesBecomeWhite)
{
    struct Case
    {
        quint32 stored;
        COLORREF shown;
    } const cases[] = {
        {0x0000FF, 0x0000FF}, {0x00C080, 0x00C080}, {0x1000000, 0xFFFFFF}, {0xFFFFFFFF, 0xFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CAlbumImageList shelf;
        shelf.resize(200, 200);
        AlbumListItem item;
        item.path = QStringLiteral("/albums/x.vlb");
        item.header.name = QStringLiteral("色");
        item.header.spineColor = c.stored;
        ASSERT_GT(shelf.AddItem(&item), 0);
        QRect rect(2, 12, 52, 180);
        QImage image(200, 200, QImage::Format_RGB32);
        // Black is none of the expected colours, so a tab that was not painted fails the test.
        image.fill(Qt::black);
        QPainter painter(&image);
        shelf.DrawItem(0, &painter, rect);
        painter.end();
        // The tab: 20 x 20, centred, 12 pixels below the spine's top.
        const QPoint tabCentre(rect.left() + rect.width() / 2, rect.top() + 12 + 10);
        // With this rectangle the sampled point is x 2 + 26 = 28 and y 12 + 12 + 10 = 34.
        EXPECT_EQ(image.pixelColor(tabCentre), ColorFromRef(c.shown));
        ASSERT_EQ(shelf.GetItem(0, &item), 1);
        // The record itself holds the corrected colour, not just the drawing.
        EXPECT_EQ(item.header.spineColor, c.shown);
    }
}
