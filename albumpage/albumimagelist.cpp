/*
 * Keeps a second list, m_albums, beside the base shelf's own items, so that each spine can be
 * traced back to its file and full header. AddItem and the InsertItem override both pass through
 * Insert, which changes the two lists together; deletion and clearing also touch both. LoadFolder
 * fills the shelf from the headers of the files in a folder and collects the failures for one
 * message at the end. Code that adds or removes items has to keep both lists the same length and
 * in the same order.
 */
#include "albumimagelist.h"

#include "albumfile.h"
#include "appmsgbox.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

const QString kReadCaption = QStringLiteral("データ読み込み");
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kListedProblems = 20; // the message names at most this many albums

} // namespace

CAlbumImageList::CAlbumImageList(QWidget* parent) : CFileImageList(parent) {}

_TOVIKINFO CAlbumImageList::SpineOf(const AlbumHeader& header)
{
    _TOVIKINFO spine;
    spine.ProjectName = header.name; // the spine's name line shows the album's name
    spine.ProjectPlace = header.projectPlace;
    spine.ProjectNo = header.projectNumber;
    spine.StartDate = header.startDate;
    spine.OrderYear = header.orderYear;
    spine.SpineColor = header.spineColor;
    return spine;
}

int CAlbumImageList::Insert(const AlbumListItem& album, const FileImageListItem& spine,
                            const KitBitmap* picture)
{
    const int count = GetItemCount();
    // A negative index or one at or past the end appends: with 3 albums, both -1 and 5 give
    // position 3.
    const int at = spine.index < 0 || spine.index >= count ? count : spine.index;
    // The album goes in first: inserting repaints, and the spine is drawn with it.
    m_albums.insert(m_albums.begin() + at, album);
    m_albums[size_t(at)].index = at;
    // A result of 0 or less means the base shelf took no spine, so the album just inserted is
    // removed again and the lists stay matched.
    const int inserted = CFileImageList::InsertItem(&spine, picture);
    if (inserted <= 0)
        m_albums.erase(m_albums.begin() + at);
    return inserted;
}

int CAlbumImageList::AddItem(const AlbumListItem* item, const KitBitmap* picture)
{
    if (!item)
        return 0;
    FileImageListItem spine;
    spine.index = item->index;
    spine.path = item->path;
    spine.info = SpineOf(item->header);
    spine.selected = item->selected;
    return Insert(*item, spine, picture);
}

// A caller that knows only the base type supplies no header, so the album gets its path and a
// default header.
int CAlbumImageList::InsertItem(const FileImageListItem* item, const KitBitmap* picture)
{
    if (!item)
        return 0;
    AlbumListItem album;
    album.path = item->path;
    return Insert(album, *item, picture);
}

int CAlbumImageList::DeleteItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return -1;
    m_albums.erase(m_albums.begin() + index);
    return CFileImageList::DeleteItem(index);
}

void CAlbumImageList::DeleteAllItems()
{
    m_albums.clear();
    CFileImageList::DeleteAllItems();
}

int CAlbumImageList::GetItem(int index, AlbumListItem* out) const
{
    if (index < 0 || index >= int(m_albums.size()) || !out)
        return -1;
    *out = m_albums[size_t(index)];
    // Stored indexes go stale when an album is inserted or deleted before this one, and selection
    // changes in the base items, so both are refreshed in the copy.
    out->index = index;
    out->selected = m_items[size_t(index)].selected;
    return 1;
}

void CAlbumImageList::DrawItem(int item, QPainter* dc, const QRect& rect)
{
    if (item >= 0 && item < int(m_albums.size())) {
        AlbumHeader& header = m_albums[size_t(item)].header;
        if (header.spineColor > kWhite)
            header.spineColor = kWhite;
    }
    CFileImageList::DrawItem(item, dc, rect);
}

int CAlbumImageList::LoadFolder(const QString& folder, BOOL clear)
{
    if (clear)
        DeleteAllItems();
    m_unreadable.clear();
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.vlb")});
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    const QFileInfoList files = dir.entryInfoList();
    if (files.isEmpty())
        return 0;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    SetRedraw(0);
    int added = 0;
    for (const QFileInfo& file : files) {
        AlbumListItem item;
        item.path = file.absoluteFilePath();
        const QZPeekResult result = CAlbumFile::ReadHeaderOnly(item.path, &item.header);
        if (result != QZPeekResult::Found) {
            m_unreadable << file.fileName() + QStringLiteral(": ") + QZListFile::PeekProblemText(result);
            continue;
        }
        // item.index is still -1 here, so each album is appended and the shelf keeps the name
        // order of the directory listing.
        if (AddItem(&item) > 0)
            ++added;
    }
    SetRedraw(1);
    // The wait cursor is undone before the message below, which waits for the user.
    QGuiApplication::restoreOverrideCursor();
    if (!m_unreadable.isEmpty()) {
        // With 23 unreadable files, 20 are named and the added last line counts the other 3.
        QStringList listed = m_unreadable.mid(0, kListedProblems);
        if (m_unreadable.size() > kListedProblems)
            listed << QStringLiteral("ほか %1 件").arg(m_unreadable.size() - kListedProblems);
        AppMsgBox(this,
                  QStringLiteral("次のファイルはアルバムとして読み込めませんでした。\n\n") +
                      listed.join('\n'),
                  kReadCaption, MB_ICONWARNING);
    }
    return added;
}
