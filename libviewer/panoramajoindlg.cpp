/*
 * Lets the user line up small tiles of the photos and turns their positions into one full size
 * picture. LayoutTiles fills the view once, on the first showing; the view then keeps the
 * positions as the user drags. OnNext has RenderJoined scale these positions up, render and trim
 * the picture, and passes it to the size page as a temporary PNG. Tile coordinates and full size
 * coordinates must be kept apart: the view's picture size is switched to full size only during the
 * rendering.
 */
#include "panoramajoindlg.h"

#include "appmsgbox.h"
#include "panoramajoinview.h"
#include "panoramarules.h"
#include "panoramasizedlg.h"
#include "qzpushbutton.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QTemporaryFile>

using namespace PanoramaRules;

namespace {

const QString kPanoramaJoinCaption = QStringLiteral("パノラマ作成");
const QString kRenderFailed = QStringLiteral("パノラマ写真の作成に失敗しました。");

} // namespace

CPanoramaJoinDlg::CPanoramaJoinDlg(QWidget* parent) : CPanoramaPage(QStringLiteral("継ぎ位置指定"), parent)
{
    resize(980, 400);

    m_view = new CPanoramaJoinView(this);
    m_view->m_crBack = g_crSkin2;
    m_view->setFocusPolicy(Qt::StrongFocus);
    m_btnNext = MakeSkinnedButton(this, QStringLiteral("次へ(&N)"), 4);
    m_btnBack = MakeSkinnedButton(this, QStringLiteral("戻る(&B)"), 4);
    m_btnCancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2);
    connect(m_btnNext, &QAbstractButton::clicked, this, [this] { OnNext(); });
    connect(m_btnBack, &QAbstractButton::clicked, this, [this] { OnBack(); });
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { done(2); });
    LayoutControls();
}

CPanoramaJoinDlg::~CPanoramaJoinDlg() = default;

void CPanoramaJoinDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

void CPanoramaJoinDlg::LayoutControls()
{
    if (!m_btnCancel)
        return; // still being built
    // The view leaves 42 pixels above and 40 below; at 980 x 400 it is 968 x 318 and the buttons
    // stand at y 366.
    m_view->setGeometry(6, 42, width() - 12, height() - 82);
    const int y = height() - 34;
    m_btnCancel->move(width() - 6 - m_btnCancel->width(), y);
    m_btnNext->move(m_btnCancel->x() - 8 - m_btnNext->width(), y);
    m_btnBack->move(m_btnNext->x() - 4 - m_btnBack->width(), y);
}

void CPanoramaJoinDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_bShown)
        return;
    m_bShown = true;
    m_view->setFocus();
    // Needs the view's final height, so it runs at the first showing and not in the constructor.
    // The previous page is hidden only once the tiles are in place.
    LayoutTiles();
    HidePreviousPage();
}

void CPanoramaJoinDlg::LayoutTiles()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int n = int(m_paths.size());
    const Layout layout = TileLayout(n, m_nPhotoWidth, m_nPhotoHeight);
    // TileLayout's photo size replaces the one handed in, and RenderJoined later works from it.
    m_nPhotoWidth = layout.photo.width();
    m_nPhotoHeight = layout.photo.height();
    m_view->m_nFullWidth = m_nPhotoWidth;
    m_view->m_nFullHeight = m_nPhotoHeight;
    m_nTileWidth = layout.tile.width();
    m_nTileHeight = layout.tile.height();

    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_view->RemoveAllObjects();
    m_view->m_nPicWidth = n * (m_nTileWidth + kTileGap) + bar;
    // At least as high as the visible part of the view, so that top below can centre a low tile.
    m_view->m_nPicHeight = std::max(m_nTileHeight, m_view->height() - bar - 1);
    m_view->SetZoom(m_view->m_nZoom, false);
    m_view->m_tracker.SetStyle(3);
    const int top = std::max(0, (m_view->m_nPicHeight - m_nTileHeight) / 2);
    for (int i = 0; i < n; ++i) {
        KitBitmap photo;
        if (KitLoadFileScaled(m_paths.at(i), &photo, m_nTileWidth, m_nTileHeight) < 1)
            continue; // its slot stays empty
        const int left = i * (m_nTileWidth + kTileGap);
        const WinRect rc{left, top, left + m_nTileWidth, top + m_nTileHeight};
        const int index = m_view->AddImage(photo, false, &rc, false, false, i);
        // The tile holds just a reduced picture; rendering reads the full photo again from this
        // path.
        m_view->m_objects[size_t(index)].strSource = m_paths.at(i);
    }
    m_view->update();
    QApplication::restoreOverrideCursor();
}

// Each failure shows its message here, so the caller just returns. m_nPhotoWidth is left
// unchanged, so a second rendering starts from the same size as the first.
bool CPanoramaJoinDlg::RenderJoined(KitBitmap* out)
{
    int right = 0;
    for (const PaintObject& obj : m_view->m_objects)
        right = std::max(right, obj.rc.right);
    const int n = int(m_view->m_objects.size());
    if (n == 0) {
        AppMsgBox(this, kRenderFailed, kPanoramaJoinCaption, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const int fullWidth = JoinedPhotoWidth(m_nPhotoWidth, n, m_nTileWidth, right);
    m_view->m_nFullWidth = fullWidth;
    const PaintObject& first = m_view->m_objects.front();
    // Keeps the proportions of the first tile's picture: 200 x 150 with a fullWidth of 4000 gives
    // 3000. The product is taken in 64 bits so it cannot overflow.
    m_view->m_nFullHeight = first.pDisplay.Width() > 0
                                ? int(qint64(first.pDisplay.Height()) * fullWidth / first.pDisplay.Width())
                                : m_nPhotoHeight;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Starts inside out, so the first rendered photo sets all four edges. If no photo can be read
    // it stays that way and counts as empty below.
    m_view->m_rcRendered = WinRect{99999, 99999, 0, 0};
    const int savedW = m_view->m_nPicWidth, savedH = m_view->m_nPicHeight;
    // Scales the canvas by the same factor as the tiles: with right + kTileGap at 400, tiles 200
    // wide and a fullWidth of 4000, it becomes 8000 wide. The tile values are put back right after
    // the rendering, whether it worked or not.
    m_view->m_nPicWidth = int(qint64(right + kTileGap) * fullWidth / std::max(1, m_nTileWidth));
    m_view->m_nPicHeight = int(qint64(savedH) * m_view->m_nFullHeight / std::max(1, m_nTileHeight));
    const bool rendered = m_view->MakeBitmap(out, 4, -1);
    m_view->m_nPicWidth = savedW;
    m_view->m_nPicHeight = savedH;
    QApplication::restoreOverrideCursor();
    const WinRect& e = m_view->m_rcRendered;
    if (!rendered || e.IsEmpty()) {
        AppMsgBox(this, kRenderFailed, kPanoramaJoinCaption, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The photos' extent exactly: right - left, with no background line beyond it.
    const int result = KitTrimBitmap(out, QRect(e.left, e.top, e.Width(), e.Height()));
    if (result < 1) {
        AppMsgBox(this, kRenderFailed, kPanoramaJoinCaption, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void CPanoramaJoinDlg::OnNext()
{
    KitBitmap joined;
    if (!RenderJoined(&joined))
        return;
    // The joined picture goes to the last page through a private temporary file that keeps every pixel.
    QTemporaryFile temp(QDir(g_strTempDir.isEmpty() ? QDir::tempPath() : g_strTempDir)
                            .filePath(QStringLiteral("~paXXXXXX.png")));
    // The file gets its real name only in open(), so that has to come before fileName().
    if (!temp.open() || KitSaveFile(temp.fileName(), joined, KitFormat::Png, 24, -1) < 1) {
        AppMsgBox(this, kRenderFailed, kPanoramaJoinCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    temp.close();
    const QSize size(joined.Width(), joined.Height());
    // Frees the full size picture before the next page runs; its size was saved just above.
    joined = KitBitmap();

    CPanoramaSizeDlg page;
    page.m_strTempPath = temp.fileName();
    page.m_nJoinedWidth = size.width();
    page.m_nJoinedHeight = size.height();
    // Returns when the later page has ended. temp must live until then, because its destructor
    // deletes the file.
    RunNextPage(page);
}

void CPanoramaJoinDlg::OnBack()
{
    GoBack();
}
