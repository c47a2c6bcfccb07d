#pragma once
// The album shelf: the albums of one folder as book spines in one row, the album form of the project
// shelf. Each spine shows the album's name, project place and number, start date, order year and spine
// colour from the album's header; everything else (layout, scrolling, selection, keys, notifications) is
// the project shelf's.

#include "albumrecords.h"
#include "fileimagelist.h"

#include <QStringList>
#include <vector>

// One album on the shelf.
struct AlbumListItem
{
    int index = -1; // AddItem: the position to insert at, -1 = append
    QString path;   // the album file
    AlbumHeader header;
    int selected = 0;
};

class CAlbumImageList : public CFileImageList
{
    Q_OBJECT
public:
    explicit CAlbumImageList(QWidget* parent = nullptr);

    // The folder's ".vlb" files (any letter case) by name; with clear the shelf is emptied first. Files
    // that are no albums are left out and named together in one message. The number of albums added.
    int LoadFolder(const QString& folder, BOOL clear);
    // What the last LoadFolder could not read: "file name: reason" per album.
    QStringList UnreadableAlbums() const { return m_unreadable; }

    int AddItem(const AlbumListItem* item, const KitBitmap* picture = nullptr);
    using CFileImageList::GetItem;
    // 1, or -1 when the index is out of range.
    int GetItem(int index, AlbumListItem* out) const;

    int InsertItem(const FileImageListItem* item, const KitBitmap* picture = nullptr) override;
    int DeleteItem(int index) override;
    void DeleteAllItems() override;
    void DrawItem(int item, QPainter* dc, const QRect& rect) override;

private:
    int Insert(const AlbumListItem& album, const FileImageListItem& spine, const KitBitmap* picture);
    // The spine's texts and colour from the album header.
    static _TOVIKINFO SpineOf(const AlbumHeader& header);

    std::vector<AlbumListItem> m_albums; // beside the shelf's items, index for index
    QStringList m_unreadable;
};
