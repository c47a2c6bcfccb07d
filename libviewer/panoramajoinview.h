#pragma once
// The panorama maker's join view: one tile per photo on the overlay canvas. Tiles are moved, never
// resized or turned; moving a tile takes every tile to its right along. Where tiles overlap, the left
// photo fades into the right one. Rendering joins the photos at their full size.

#include "cpaintowner.h"

class CPanoramaJoinView : public CPaintOwner
{
    Q_OBJECT
public:
    explicit CPanoramaJoinView(QWidget* parent = nullptr);

    // The size each photo is joined at when the picture is rendered.
    int m_nFullWidth = 0;
    int m_nFullHeight = 0;
    // Collected while rendering: the joined photos' extent in the rendered picture.
    WinRect m_rcRendered;

    // The photo of a tile at the full size (24 bits); false when it cannot be read.
    bool LoadFullPhoto(const PaintObject& obj, KitBitmap* out) const;
    // The tile's rectangle in the rendered picture.
    WinRect ScaledRect(const PaintObject& obj) const;

protected:
    void DrawCanvas(QPainter* dc, int left, int top, int right, int bottom) override;
    void DrawObject(QPainter* dc, PaintObject* obj, const WinRect* clip) override;
    void OnObjectMoved(int index, int dx, int dy) override;
    void RenderObject(QPainter* dc, PaintObject* obj, int quality) override;
};
