/*
 * Draws the overlapping photo tiles on screen and renders them at full size by the same blending
 * rule. In both cases a photo is faded with each overlapping one whose left edge lies further
 * left, so a pair is blended once, in its right-hand photo. The screen path uses the tiles' small
 * pictures; RenderObject reloads the photos from disk and scales the tile rectangles up.
 * OnObjectMoved keeps the tiles to the right in step with a dragged one.
 */
#include "panoramajoinview.h"

#include "colorref.h"
#include "panoramarules.h"

#include <QPainter>

CPanoramaJoinView::CPanoramaJoinView(QWidget* parent) : CPaintOwner(parent)
{
    m_nImageStyle = 0;
}

void CPanoramaJoinView::DrawCanvas(QPainter* dc, int, int, int, int)
{
    m_tracker.SetStyle(0); // outline only: tiles move but are neither resized nor turned
    dc->fillRect(m_rcClient.ToQRect(), ColorFromRef(m_crBack));
    WinRect all = m_rcClient;
    DrawObjectsAndTracker(dc, &all);
}

void CPanoramaJoinView::DrawObject(QPainter* dc, PaintObject* obj, const WinRect* clip)
{
    // A copy faded with every tile that overlaps it from the left.
    KitBitmap shown = obj->pDisplay;
    const QRect mine = obj->rc.ToQRect();
    for (const PaintObject& other : m_objects) {
        if (other.nTag == obj->nTag || other.rc.left >= obj->rc.left)
            continue;
        const QRect theirs = other.rc.ToQRect();
        if (!mine.intersects(theirs))
            continue;
        PanoramaRules::CrossFade(&shown.Image(), mine, other.pDisplay.Image(), theirs);
    }
    dc->save();
    // Set before the transform, because clip is in client coordinates and the tile in picture
    // coordinates.
    dc->setClipRect(clip->ToQRect(), Qt::IntersectClip);
    dc->setTransform(PictureToClient());
    PaintObjectContent(dc, *obj, shown);
    dc->restore();
}

void CPanoramaJoinView::OnObjectMoved(int index, int dx, int dy)
{
    if (index < 0 || index >= int(m_objects.size()))
        return;
    const int left = m_objects[size_t(index)].rc.left;
    for (int i = 0; i < int(m_objects.size()); ++i) {
        PaintObject& other = m_objects[size_t(i)];
        // The moved tile already has its new place, so left - dx is where it was. With tiles at 0,
        // 210 and 420, dragging the second by 300 puts it at 510; compared with 510, the third
        // would be left behind.
        if (i == index || other.rc.left <= left - dx)
            continue;
        other.rc.Offset(dx, dy);
        for (QPoint& p : other.pts)
            p += QPoint(dx, dy);
    }
    update();
}

bool CPanoramaJoinView::LoadFullPhoto(const PaintObject& obj, KitBitmap* out) const
{
    if (KitLoadFile(obj.strSource, out, 24) < 1)
        return false;
    if (out->Width() != m_nFullWidth || out->Height() != m_nFullHeight)
        if (KitResizeBitmap(out, m_nFullWidth, m_nFullHeight, KitResize::Quality) < 1)
            return false;
    return true;
}

WinRect CPanoramaJoinView::ScaledRect(const PaintObject& obj) const
{
    // Factors in thousandths: 4000 over a 200 wide tile gives 20000, so an edge at 210 lands at
    // 4200. Rounding down can cost a pixel: 3000 over 170 gives 17647, and 170 becomes 2999.
    const int fx = obj.rc.Width() > 0 ? m_nFullWidth * 1000 / obj.rc.Width() : 1000;
    const int fy = obj.rc.Height() > 0 ? m_nFullHeight * 1000 / obj.rc.Height() : 1000;
    return WinRect{int(qint64(obj.rc.left) * fx / 1000), int(qint64(obj.rc.top) * fy / 1000),
                   int(qint64(obj.rc.right) * fx / 1000), int(qint64(obj.rc.bottom) * fy / 1000)};
}

void CPanoramaJoinView::RenderObject(QPainter* dc, PaintObject* obj, int)
{
    KitBitmap photo;
    if (!LoadFullPhoto(*obj, &photo))
        return; // left blank in the joined picture
    const WinRect scaled = ScaledRect(*obj);
    // Widened only after the photo has loaded, so an unreadable one does not enlarge the area kept
    // by the trimming.
    m_rcRendered.left = std::min(m_rcRendered.left, scaled.left);
    m_rcRendered.top = std::min(m_rcRendered.top, scaled.top);
    m_rcRendered.right = std::max(m_rcRendered.right, scaled.right);
    m_rcRendered.bottom = std::max(m_rcRendered.bottom, scaled.bottom);
    const QRect mine = scaled.ToQRect();
    for (const PaintObject& other : m_objects) {
        if (other.nTag == obj->nTag || other.rc.left >= obj->rc.left)
            continue;
        const QRect theirs = ScaledRect(other).ToQRect();
        if (!mine.intersects(theirs))
            continue;
        KitBitmap left;
        if (!LoadFullPhoto(other, &left))
            return;
        PanoramaRules::CrossFade(&photo.Image(), mine, left.Image(), theirs);
    }
    KitPaintBitmap(dc, photo, QRect(), mine);
}
