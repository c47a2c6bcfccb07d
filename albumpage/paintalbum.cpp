/*
 * Fills the overlay canvas with one album page and paints it, on the screen and into a rendered
 * picture. LoadPage turns the page's records into the base class's paint objects, keeps the record
 * bytes as owner data and then puts the objects in stacking order. The painting overrides read
 * those objects back: texts go through PaintText on both paths, while pictures are left to
 * CPaintOwner and get a label only when they are empty drawing frames. Screen painting goes
 * through the zoom and the client mapping; rendering works in page units.
 */
#include "paintalbum.h"

#include "albumfile.h"
#include "albumtextframe.h"
#include "colorref.h"
#include "drawhelpers.h"
#include "numbers.h"

#include <QPainter>
#include <algorithm>

namespace {

// Page units per inch; with 72 points to the inch, a 12 point font is 16 units high.
constexpr int kUnitsPerInch = 96;
const QString kDrawingLabel = QStringLiteral("参考図");

// The upright box around four corners, which may belong to a turned frame. The width is right
// minus left, so corners at x 10 and 110 give 100, not 101.
QRect Bounds(const QPoint pts[4])
{
    int l = pts[0].x(), t = pts[0].y(), r = l, b = t;
    for (int i = 1; i < 4; ++i) {
        l = std::min(l, pts[i].x());
        t = std::min(t, pts[i].y());
        r = std::max(r, pts[i].x());
        b = std::max(b, pts[i].y());
    }
    return QRect(l, t, r - l, b - t);
}

} // namespace

// Builds the font in page units: the pixel size set last replaces the size MakeFontEx chose, so
// the result does not depend on the device's resolution. 12 points become 12 * 96 / 72 = 16
// pixels, and the limit of 500 points becomes 667.
QFont AlbumPage::MakeItemFont(const QString& face, int pointsIn, bool bold, bool underline, bool italic)
{
    // A damaged item's size would make glyphs of many thousand pixels.
    const int points = std::clamp(pointsIn, 1, MaxFontPoints);
    QFont font;
    MakeFontEx(&font, face.isEmpty() ? QStringLiteral("MS UI Gothic") : face, std::max(1, points), bold,
               underline, italic, false);
    font.setPixelSize(std::max(1, MulDiv(std::max(1, points), kUnitsPerInch, 72)));
    return font;
}

// The way back from MakeItemFont: 16 pixels give 12 points again. Rounding to the nearest point
// undoes the loss on the way in: 10 points were stored as 13 pixels, which is 9.75 and returns 10.
int AlbumPage::FontPoints(const QFont& font)
{
    // Qt reports a pixel size of -1 for a font set in points, so its point size is converted
    // first.
    const int px = font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF() * kUnitsPerInch / 72);
    return MulDiv(px, 72, kUnitsPerInch);
}

CPaintAlbum::CPaintAlbum(QWidget* parent) : CPaintOwner(parent)
{
    // The back sheet, the clip and the page number are all laid out from these two fields, so the
    // page has its extent even without a backing sheet.
    m_nPicWidth = AlbumPage::Width;
    m_nPicHeight = AlbumPage::Height;
}

CPaintAlbum::~CPaintAlbum() = default;

AlbumTextItem CPaintAlbum::TextItemOf(const PaintObject& obj)
{
    AlbumTextItem item;
    const QByteArray block = obj.pOwnerData.toByteArray();
    // FromBytes gets a bare pointer without a length, so a missing or short block must not reach
    // it. Such an object gets an item with both colours marked as none.
    if (block.size() >= AlbumTextItem::Size) {
        item.FromBytes(block.constData());
    } else {
        item.backColor = PaintObject::kNoColour;
        item.frameColor = PaintObject::kNoColour;
    }
    return item;
}

namespace {
// The least picture size that shows a frame at the zoom without enlarging; empty for a whole picture.
QSize DecodeSizeFor(const QPoint (&pts)[4], const WinRect& rc, int percent)
{
    // No zoom given means a whole decode, which the empty size stands for.
    if (percent <= 0)
        return QSize();
    int w = rc.Width(), h = rc.Height();
    // An upright frame has corners 0 and 1 on one height and corners 1 and 2 on one vertical. If
    // either fails, the longer edge is used for both sides.
    if (pts[0].y() != pts[1].y() || pts[1].x() != pts[2].x()) {
        // Turned: either side of the picture may lie along either edge.
        w = h = std::max(GetPointDistance(pts[0], pts[1]), GetPointDistance(pts[1], pts[2]));
    }
    // Rounds up so the decoded picture is not a pixel short: 333 units at 50 percent give 167. The
    // product is taken in 64 bits because a damaged frame can have huge corners.
    auto scaled = [percent](int v) { return std::max(1, int((qint64(v) * percent + 99) / 100)); };
    return QSize(scaled(w), scaled(h));
}
} // namespace

BOOL CPaintAlbum::LoadPage(CAlbumFile* album, int page, BOOL keepSource, BOOL skipPlaceholders,
                           int decodePercent)
{
    // Tested before anything is cleared, which is what leaves the canvas as it was for a page past
    // the end.
    if (page > album->Header().pageCount)
        return 0;
    // From here on the former page is gone, so a failed read below returns 0 with an emptied
    // canvas. m_nPage and m_nDecodePercent are set only on success.
    RemoveAllObjects();
    SetBackImage(nullptr, 0, 0, 1, 0);
    AlbumPageInfo info;
    AlbumPageItems items;
    // A counted page without its header or item lists is damage, not a blank page.
    if (!album->ReadPageInfo(page, &info, 0) ||
        !album->ReadPageItems(AlbumKey::PageItemsKey(page), &items, skipPlaceholders))
        return 0;
    {
        // Key 0 means the page has no backing sheet. A sheet that cannot be read does not fail the
        // page either; its texts and pictures still load.
        if (info.backingKey != 0) {
            AlbumImageRecord sheet;
            if (album->ReadImage(info.backingKey, &sheet))
                SetBackImage(&sheet.image, 0, 0, 1, 0);
        }
        {
            for (const AlbumTextItem& item : std::as_const(items.texts)) {
                QFont font = AlbumPage::MakeItemFont(item.fontName, item.fontSize, item.bold, item.underline,
                                                     item.italic);
                AlbumTextRecord text;
                // A text that cannot be read keeps its box and becomes empty, unlike photos and
                // figures, which are dropped.
                if (!album->ReadText(item.key, &text))
                    text.text.clear();
                // The item's key becomes the object's tag, by which the stacking loop below finds
                // the object again.
                const int index = AddText(text.text, item.textColor, &font, int(item.key));
                if (index < 0)
                    continue;
                PaintObject& obj = m_objects[size_t(index)];
                std::copy(item.corners.begin(), item.corners.end(), obj.pts);
                CornersToRect(obj.pts, &obj.rc);
                obj.nAngle = GetRotationOrigin(item.angle, obj.pts, nullptr);
                // The whole item travels with the object, because PaintText needs its colours,
                // line width and rounding at each paint and gets them through TextItemOf.
                obj.pOwnerData = QVariant(item.ToBytes());
            }
            for (qsizetype i = 0; i < items.frames.size(); ++i) {
                const AlbumFrameItem& item = items.frames.at(i);
                WinRect rc;
                QPoint pts[4];
                std::copy(item.corners.begin(), item.corners.end(), pts);
                CornersToRect(pts, &rc);
                AlbumPhotoRecord record;
                QByteArray stored;
                if (!album->ReadPhotoRecord(item.key, &record, &stored,
                                            DecodeSizeFor(pts, rc, decodePercent))) {
                    // The frame must leave the list as well: the stacking loop stops at the first
                    // key without an object, so a leftover entry would leave the lower ones
                    // unsorted. Stepping i back makes the loop visit the frame that moved into
                    // this place.
                    items.frames.removeAt(i--);
                    continue;
                }
                const int index = AddImage(record.image, 0, &rc, 0, 0, int(item.key));
                PaintObject& obj = m_objects[size_t(index)];
                CopyCorners(obj.pts, pts);
                obj.rc = rc;
                obj.nAngle = item.angle;
                obj.pOwnerData = QVariant(stored);
                // Comes after the corners, rectangle and angle are set and before the source may
                // be dropped, so the turned display picture is built from a complete object.
                if (item.angle != 0)
                    RebuildDisplay(&obj, KitResize::Quality);
                // RenderObject skips a picture object without pOriginal, so a page that is to be
                // rendered must be loaded with keepSource.
                if (!keepSource)
                    obj.pOriginal = KitBitmap();
            }
            for (qsizetype i = 0; i < items.figures.size(); ++i) {
                const AlbumFrameItem& item = items.figures.at(i);
                AlbumImageRecord record;
                if (!album->ReadImage(item.key, &record)) {
                    items.figures.removeAt(i--);
                    continue;
                }
                WinRect rc;
                QPoint pts[4];
                std::copy(item.corners.begin(), item.corners.end(), pts);
                CornersToRect(pts, &rc);
                // Transparency is read from the picture itself; the answer goes to AddImage and is
                // kept as PngFlag in nOwnerValue.
                const bool png = record.image.HasTransparency();
                const int index = AddImage(record.image, 0, &rc, png, 0, int(item.key));
                PaintObject& obj = m_objects[size_t(index)];
                CopyCorners(obj.pts, pts);
                obj.rc = rc;
                obj.nAngle = item.angle;
                obj.nOwnerValue = (png ? AlbumObject::PngFlag : 0) | int(item.key);
                album->GetImageName(item.key, &obj.strSource);
                if (item.angle != 0)
                    RebuildDisplay(&obj, KitResize::Quality);
                if (!keepSource)
                    obj.pOriginal = KitBitmap();
            }
            // Stacking: objects back to front in ascending stacking position.
            int bound = 99999;
            // Each pass takes the highest position still below bound and sends that object to the
            // back. Positions 5, 2 and 9 are sent as 9, 5, 2, so 2 ends up at the very back and 9
            // in front. Frames, texts and figures share one numbering.
            for (;;) {
                int best = -1;
                quint32 key = 0;
                // Negative positions are passed over. The strict test against bound makes each
                // pass go lower than the last, which is what ends the loop.
                auto consider = [&](int pos, quint32 k) {
                    if (pos >= 0 && pos < bound && pos > best) {
                        best = pos;
                        key = k;
                    }
                };
                for (const AlbumFrameItem& f : std::as_const(items.frames))
                    consider(f.stackPos, f.key);
                for (const AlbumTextItem& t : std::as_const(items.texts))
                    consider(t.stackPos, t.key);
                for (const AlbumFrameItem& f : std::as_const(items.figures))
                    consider(f.stackPos, f.key);
                if (best < 0)
                    break;
                const int index = FindObjectByTag(int(key));
                if (index < 0)
                    break;
                ChangeZOrder(index, 0);
                bound = best;
            }
        }
    }
    CAlbumFile::ClearPageItems(&items);
    m_nPage = page;
    // A negative zoom is stored as 0, since DecodeSizeFor treats both as a whole decode.
    m_nDecodePercent = std::max(0, decodePercent);
    return 1;
}

void CPaintAlbum::OnObjectMoved(int index, int dx, int dy)
{
    // The base class goes first, so whoever receives the signal sees the object after its move. A
    // move by nothing sends no signal.
    CPaintOwner::OnObjectMoved(index, dx, dy);
    if (dx != 0 || dy != 0)
        emit objectChanged(index);
}

void CPaintAlbum::FillBackground(QPainter* dc, qint64 colour)
{
    // A negative colour asks for the page's own paper; the 64-bit type leaves room for that beside
    // the full range of COLORREF.
    if (colour >= 0) {
        CPaintOwner::FillBackground(dc, colour);
        return;
    }
    PaintBackSheet(dc);
}

void CPaintAlbum::PaintBackSheet(QPainter* dc)
{
    if (m_pPicture.IsNull()) {
        dc->fillRect(QRect(0, 0, m_nPicWidth, m_nPicHeight), ColorFromRef(m_crPage));
        return;
    }
    dc->save();
    // The last tiles may overhang the page: a sheet 200 wide is laid at 0, 200 and 400 and would
    // reach 600 on a page of 580. Intersecting keeps the caller's own clip in force.
    dc->setClipRect(QRect(0, 0, m_nPicWidth, m_nPicHeight), Qt::IntersectClip);
    if (!m_bTilePicture) {
        KitPaintBitmap(dc, m_pPicture, QRect(), QRect(0, 0, m_nPicWidth, m_nPicHeight));
    } else {
        // At least 1, because these are the loops' steps and a step of 0 would never end them.
        const int tw = std::max(1, m_pPicture.Width());
        const int th = std::max(1, m_pPicture.Height());
        for (int y = 0; y < m_nPicHeight; y += th)
            for (int x = 0; x < m_nPicWidth; x += tw)
                KitPaintBitmap(dc, m_pPicture, QRect(), QRect(x, y, tw, th));
    }
    dc->restore();
}

QRect CPaintAlbum::PageIconRect() const
{
    // QRect's right and bottom are the last pixels inside, hence the + 1: a client 800 wide puts
    // the right-hand mark at 799 + 1 - 24 = 776.
    const QRect client = m_rcClient.ToQRect();
    const int x =
        m_nPage > 0 && m_nPage % 2 == 1 ? client.left() : client.right() + 1 - AlbumPage::PageIconWidth;
    return QRect(x, client.bottom() + 1 - AlbumPage::PageIconHeight, AlbumPage::PageIconWidth,
                 AlbumPage::PageIconHeight);
}

void CPaintAlbum::DrawCanvas(QPainter* dc, int left, int top, int right, int bottom)
{
    // The page comes first, so that the number and the mark lie over its objects. Before a page is
    // loaded m_nPage is -1 and no number is drawn.
    CPaintOwner::DrawCanvas(dc, left, top, right, bottom);
    if (m_nPage > 0)
        DrawPageNumber(dc);
    if (!m_hPageIcon.isNull())
        dc->drawPixmap(PageIconRect(), m_hPageIcon);
}

void CPaintAlbum::DrawPageNumber(QPainter* dc)
{
    // A box 60 by 17 units at the bottom centre, x 260 to 320 and y 822 to 839 on the 580 by 842
    // page. It is mapped to the client, so the font must be scaled by the zoom separately.
    const WinRect area{m_nPicWidth / 2 - 30, m_nPicHeight - 20, m_nPicWidth / 2 + 30, m_nPicHeight - 3};
    WinRect onScreen;
    ImageToClientRect(&onScreen, &area);
    QFont font;
    MakeFont(&font, QStringLiteral("ＭＳ　Ｐゴシック"), std::max(1, m_nZoom * 12 / 100), false, false);
    dc->save();
    dc->setFont(font);
    const QString label = QStringLiteral("- %1 -").arg(m_nPage);
    const QRect r = onScreen.ToQRect();
    // Only the label's own extent is whitened, which keeps it readable on a backing sheet without
    // blanking the whole box.
    const QRect textRect = dc->fontMetrics().boundingRect(r, Qt::AlignCenter | Qt::TextSingleLine, label);
    dc->fillRect(textRect, Qt::white);
    dc->setPen(Qt::black);
    dc->drawText(r, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, label);
    dc->restore();
}

void CPaintAlbum::PaintDrawingLabel(QPainter* dc, const QRect& rect, int maxPoints, COLORREF colour) const
{
    // Takes the smaller of the sizes that suit the width and the height: 176 by 120 gives 40 and
    // 70, so 40. maxPoints must be at least 5, as std::clamp requires ordered limits.
    const int points = std::clamp(std::min(rect.width() * 10 / 44, rect.height() * 10 / 17), 5, maxPoints);
    QFont font;
    MakeFont(&font, QStringLiteral("ＭＳ Ｐゴシック"), points, false, false);
    dc->save();
    dc->setFont(font);
    dc->setPen(ColorFromRef(colour));
    dc->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, kDrawingLabel);
    dc->restore();
}

// Paints in the box's own system, with the rotation origin at 0, 0 and x along the box's width, so
// frame and text need no thought of the angle. The painter must already map page units to its
// target.
void CPaintAlbum::PaintText(QPainter* dc, const PaintObject& obj, bool render) const
{
    const AlbumTextItem item = TextItemOf(obj);
    QPoint origin;
    const int angle = GetRotationOrigin(obj.nAngle, obj.pts, &origin);
    // Finds which corner is the origin; the next one then lies along the width and the one before
    // it along the height. For an upright 200 by 50 box that starts at corner 0, corner 1 is 200
    // away and corner 3 is 50 away.
    int o = 0;
    for (int i = 0; i < 4; ++i)
        if (obj.pts[i] == origin)
            o = i;
    const int w = GetPointDistance(obj.pts[o], obj.pts[(o + 1) % 4]);
    const int h = GetPointDistance(obj.pts[o], obj.pts[(o + 3) % 4]);
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, true);
    dc->setRenderHint(QPainter::TextAntialiasing, true);
    dc->translate(origin);
    // Angles are held in hundredths of a degree: 9000 turns by 90 degrees.
    dc->rotate(angle / 100.0);
    const QRect frame(0, 0, w, h);
    // A value above 24 bits, such as 0xFFFFFFFF, means no colour.
    const bool hasBack = item.backColor <= 0xFFFFFF;
    const bool hasLine = item.frameColor <= 0xFFFFFF;
    if (!obj.pOwnerData.isNull() && (hasBack || hasLine)) {
        // A filled box without a frame colour is outlined in its fill colour.
        QPen pen(ColorFromRef(hasLine ? item.frameColor : item.backColor));
        if (render) {
            pen.setWidth(2);
        } else {
            // A cosmetic pen ignores the painter's scale, so the zoom is worked in by hand: width
            // 2 at 150 percent gives 3, and 1 at 50 percent is held at 1.
            pen.setWidth(std::max(1, int(m_nZoom * item.lineWidth / 100)));
            pen.setCosmetic(true);
        }
        dc->setPen(pen);
        dc->setBrush(hasBack ? QBrush(ColorFromRef(item.backColor)) : QBrush(Qt::NoBrush));
        // The item stores the corner's diameter, while Qt wants radii.
        if (item.round >= 1)
            dc->drawRoundedRect(frame, item.round / 2.0, item.round / 2.0);
        else
            dc->drawRect(frame);
    }
    dc->setFont(obj.lf);
    dc->setPen(ColorFromRef(obj.crText));
    const int fontHeight = obj.lf.pixelSize() > 0 ? obj.lf.pixelSize() : QFontMetrics(obj.lf).height();
    // The last two arguments are a width and a height, so the inset counts at the left and top: a
    // box 200 wide has its text area from 6 to 200.
    const QRect textArea(AlbumPage::TextInsetX, AlbumPage::TextInsetY, w - AlbumPage::TextInsetX,
                         h - AlbumPage::TextInsetY);
    // Set after the rotation, so the clip turns with the box.
    if (render)
        dc->setClipRect(textArea, Qt::IntersectClip);
    DrawTextFrame(dc, obj.szText, textArea, fontHeight * 3 / 2);
    dc->restore();
}

void CPaintAlbum::DrawObject(QPainter* dc, PaintObject* obj, const WinRect* clip)
{
    if (clip->IsEmpty())
        return;
    WinRect onScreen;
    ImageToClientRect(&onScreen, &obj->rc);
    // An object of no width or height, such as a level line, has an empty intersection wherever it
    // lies, so it is exempt from this test.
    if (WinRect::Intersect(onScreen, *clip).IsEmpty() && !(onScreen.Width() == 0 || onScreen.Height() == 0))
        return;
    if (obj->nKind == PaintObject::kindText) {
        dc->save();
        // Replaces the transform, since PaintText works in page units while the rest of this
        // method works in client pixels.
        dc->setTransform(PictureToClient());
        PaintText(dc, *obj, false);
        dc->restore();
        return;
    }
    CPaintOwner::DrawObject(dc, obj, clip);
    if (AlbumObject::IsPlaceholder(*obj) && AlbumObject::Kind(*obj) == AlbumKey::KindDrawing) {
        dc->save();
        dc->setClipRect(clip->ToQRect(), Qt::IntersectClip);
        // The label uses the client rectangle, so its size follows the zoom; hence a higher limit
        // than the 100 points in RenderObject.
        PaintDrawingLabel(dc, onScreen.ToQRect(), 200, 0x505050);
        dc->restore();
    }
}

void CPaintAlbum::RenderObject(QPainter* dc, PaintObject* obj, int quality)
{
    if (obj->nKind == PaintObject::kindText) {
        PaintText(dc, *obj, true);
        return;
    }
    // Leaves out pictures loaded without their source, and with them the label.
    if (obj->pOriginal.IsNull())
        return;
    CPaintOwner::RenderObject(dc, obj, quality);
    if (AlbumObject::IsPlaceholder(*obj) && AlbumObject::Kind(*obj) == AlbumKey::KindDrawing)
        PaintDrawingLabel(dc, Bounds(obj->pts), 100, 0x505050);
}
