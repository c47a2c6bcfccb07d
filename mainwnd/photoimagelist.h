#pragma once
// The main photo list: a thumbnail list whose items are bound to their photo records in a project store
// (project mode) or carry their own picture-file information (any folder). It draws the records' details
// under or beside each thumbnail and sorts by record fields.

#include "photolistrules.h"
#include "qzimagelist.h"

#include <QPixmap>
#include <QSet>

class CProjectStore;
class IPhotoListHost;

class CPhotoImageList : public QZImageList
{
    Q_OBJECT
public:
    explicit CPhotoImageList(QWidget* parent = nullptr);

    BOOL Create(const QRect& rect, QWidget* parent, int id) override;
    void DrawItem(int index, QPainter* dc, const QRect& cell) override;
    int StoreThumbnail(int index, KitBitmap* image) override;
    BOOL OnDropDone(Qt::DropAction effect, const QList<QZImageListItem*>& items) override;
    QSize GetCaptionSize() const override;
    int CompareItems(const QZImageListItem* a, const QZImageListItem* b) override;

    void SetDisplayMode(int mode);
    void SetZoomStep(int step);
    int GetZoomStep() const { return m_nZoomStep; }
    int GetDisplayMode() const { return m_nDisplayMode; }
    // Fills the list with a folder; filter null: every photo with a record.
    void LoadPhotoFolder(const QString& folder, BOOL clear, const CategoryFilter* filter, BOOL projectMode,
                         BOOL resolve);
    // Fills the list with the given store rows, files taken from photoFolder; thumbnails are cached in the
    // file cachePath (kept elsewhere than the photos, so a read-only folder is never written to).
    void LoadRecordPhotos(const QList<int>& rows, const QString& photoFolder, const QString& cachePath);
    int GetSortOrder(int* ascending) const;
    void SetSortOrder(int mode, BOOL ascending, BOOL redraw);

    // The record of an item, or null.
    const _PHOTODATA* Record(int index) const;
    // The same, its picture's pixel size first read from the file when the list was filled from records
    // that carry none (a delivery medium's).
    const _PHOTODATA* RecordWithPixelSize(int index);
    // The picture-file information of an item (any-folder mode), or null.
    const _IMGFILEINFO* FileInfo(int index) const;

    int m_nPhotoSortMode = 0; // the photo order (the base's own sort code is 2 or 3)
    BOOL m_bAscending = 1;
    BOOL m_bProjectMode = 1;
    QPixmap m_hRefIcon;
    int m_nZoomStep = 0;
    int m_nDisplayMode = 0;
    BOOL m_bAlwaysResolve = 1;
    bool m_bShowShotDate = true; // item texts carry the shooting date
    CProjectStore* m_pStore = nullptr;
    IPhotoListHost* m_pHost = nullptr; // told to reload after a move drag (main program only)

    static constexpr int kReloadTimer = 99;
    static constexpr int kSyncCacheMs = 200;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void PlaceCachedThumbnail(int index, const QString& name, quint32 size, const FILETIME& lastWrite,
                              qint64 elapsed);
    void PlaceFirstScreenFromCache();
    QBasicTimer m_reloadTimer;
    bool m_bReadPixelSizes = false; // LoadRecordPhotos: records get their pixel sizes when shown
    QSet<int> m_pixelSizesRead;     // rows whose pixel size was looked up
};
