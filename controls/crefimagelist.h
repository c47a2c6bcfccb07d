#pragma once
// The thumbnail list of one photo's reference drawings: each item is a drawing file beside its photo,
// carrying a copy of its drawing record, drawn with the file name and the title under the thumbnail.
// The folder's "sankou.tmb" cache gives thumbnails that are still current.

#include "photodata.h"
#include "qzimagelist.h"

class CRefImageList : public QZImageList
{
    Q_OBJECT
public:
    explicit CRefImageList(QWidget* parent = nullptr);

    BOOL Create(const QRect& rect, QWidget* parent, int id) override;
    void DrawItem(int index, QPainter* dc, const QRect& cell) override;

    // Lists the photo's drawings from folder (ending with '/'): one item per record, in order.
    void LoadDrawings(const QString& folder, BOOL clear, const _PHOTODATA* photo);
    // The drawing record an item carries, or null.
    const _PHOTOADD* Drawing(int index) const;

    static inline const QString kCacheName = QStringLiteral("sankou.tmb");
    // The thumbnail cache file; empty: kCacheName in the drawings' folder.
    QString m_cachePath;
};
