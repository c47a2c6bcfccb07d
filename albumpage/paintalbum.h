#pragma once
// The album page canvas: one page of an album shown, edited and rendered on the overlay canvas. Texts are
// framed boxes broken into lines by DrawTextFrame; empty reference-drawing frames carry a label; the page
// number is shown under the page. The editor and the viewer both show their pages on it.

#include "albumrecords.h"
#include "cpaintowner.h"

#include <QPixmap>

class CAlbumFile;

namespace AlbumPage {
constexpr int Width = 580;
constexpr int Height = 842;
constexpr COLORREF PhotoFrameColour = 0xDFDFDF;
constexpr COLORREF DrawingFrameColour = 0xC4C8CD;
// The text's place inside its frame, in page units.
constexpr int TextInsetX = 6;
constexpr int TextInsetY = 5;
constexpr int MaxFontPoints = 500;
// The viewer's page-turn mark.
constexpr int PageIconWidth = 24;
constexpr int PageIconHeight = 32;
// A font of points (1 to 500) at the page's 96 units per inch.
QFont MakeItemFont(const QString& face, int points, bool bold, bool underline, bool italic);
int FontPoints(const QFont& font);
} // namespace AlbumPage

// Owner data of image objects: a photo or drawing holds its record's 226 bytes, followed by the record's
// stored bytes while its picture is the one read from the album. A figure read from the album holds its
// image key in nOwnerValue's upper bits; bit 0 is the PNG flag.
namespace AlbumObject {
constexpr int PngFlag = 1;
inline quint32 Kind(const PaintObject& obj)
{
    return quint32(obj.nTag) & 0xF;
}
inline bool IsPlaceholder(const PaintObject& obj)
{
    return quint32(obj.nTag) & 0x80000000u;
}
} // namespace AlbumObject

class CPaintAlbum : public CPaintOwner
{
    Q_OBJECT
public:
    explicit CPaintAlbum(QWidget* parent = nullptr);
    ~CPaintAlbum() override;

    // Replaces the objects by the page; 0 (canvas unchanged) when the page is beyond the page count.
    // decodePercent above 0 decodes the photos only as large as that zoom shows them (the screen); 0
    // decodes them whole (editing, printing).
    BOOL LoadPage(CAlbumFile* album, int page, BOOL keepSource, BOOL skipPlaceholders, int decodePercent = 0);
    // The text item of a text object (its owner data block), or a default one without a frame.
    static AlbumTextItem TextItemOf(const PaintObject& obj);

    // Where the page-turn mark lies: the bottom-left corner of the client area for an odd page, else the
    // bottom-right one.
    QRect PageIconRect() const;

    int m_nPage = -1;
    int m_nDecodePercent = 0; // the zoom the page's photos were decoded for; 0 whole
    QPixmap m_hPageIcon; // the viewer's page-turn mark; painted over the page when set
    // The paper where no backing sheet lies: white, whatever colour surrounds the page.
    COLORREF m_crPage = 0xFFFFFF;

protected:
    void DrawCanvas(QPainter* dc, int left, int top, int right, int bottom) override;
    void DrawObject(QPainter* dc, PaintObject* obj, const WinRect* clip) override;
    void OnObjectMoved(int index, int dx, int dy) override;
    void FillBackground(QPainter* dc, qint64 colour) override;
    void RenderObject(QPainter* dc, PaintObject* obj, int quality) override;
    virtual void PaintBackSheet(QPainter* dc);

private:
    void DrawPageNumber(QPainter* dc);
    void PaintText(QPainter* dc, const PaintObject& obj, bool render) const;
    void PaintDrawingLabel(QPainter* dc, const QRect& rect, int maxPoints, COLORREF colour) const;
};
