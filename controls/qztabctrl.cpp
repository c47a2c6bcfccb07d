/*
 * Paints a tab strip and turns file drops on its tabs into a copy or a move. Layout and painting
 * both start from FitLevel, so the measured widths and the drawn font and images agree. Drag
 * events go through OnDragOver, which highlights the tab under the pointer and works out the
 * effect. A drop asks it once more, then OnDrop records tab and effect before OnDropFiles reads
 * them to fill the shared pending-import list and emit categoryDropped.
 */
#include "qztabctrl.h"

#include "dragorigin.h"
#include "imagehelpers.h"
#include "kitpaint.h"
#include "pendingimports.h"
#include "projectstore.h"
#include "qzcommand.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionFrame>
#include <QUrl>

namespace {

constexpr COLORREF kDropFace = 0xCE8C36;
constexpr COLORREF kCurrentFace = 0x21A3FF;
constexpr COLORREF kOtherFace = 0xD5DBDE;
constexpr COLORREF kOutline = 0x404040;
// Measuring and drawing both cut captions to this length; with different limits the tab widths
// would no longer match the text.
constexpr int kMaxTabText = 48;
constexpr int kMaxDroppedName = 255;
constexpr int kImageGap = 3;
constexpr int kSmallestFitPixels = 11; // a squeezed tab's caption stays readable

// Keeps local files only, so web links in a drag are dropped. Null data gives an empty list, which
// the callers treat as nothing to take.
QStringList DroppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

} // namespace

QZTabCtrl::QZTabCtrl(QWidget* parent) : QTabBar(parent), m_clrBack(KitPaint::ButtonFace())
{
    setDrawBase(false);
    setExpanding(false);
    // Qt no longer clears the background with this attribute, so paintEvent has to fill the whole
    // widget before it draws anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool QZTabCtrl::Create(unsigned style, const QRect& rect, QWidget* parent, int id)
{
    m_nStyle = style;
    setParent(parent);
    m_font = parent ? parent->font() : QFont();
    if (!parent)
        MakeFont(&m_font, QStringLiteral("MS UI Gothic"), 8, false, false);
    setFont(m_font);
    setGeometry(rect);
    SetDlgCtrlID(this, id);
    // setParent hides a widget, so it has to be shown again here.
    show();
    return true;
}

void QZTabCtrl::SetTabFont(const QString& face, int points, BOOL bold)
{
    MakeFont(&m_font, face, points, bold, false);
    setFont(m_font);
    update();
}

void QZTabCtrl::ApplyImageList()
{
    update();
}

void QZTabCtrl::EnableDrop(BOOL enable, QWidget* notifyWnd)
{
    // Null stands for the control itself, which OnDrop recognises and then handles the files here.
    // The pointer also turns null when the window is destroyed, with the same result.
    m_pNotifyWnd = notifyWnd ? notifyWnd : this;
    m_bDropEnabled = enable;
    setAcceptDrops(enable);
}

int QZTabCtrl::InsertItem(int index, const QString& text, int image)
{
    // An index out of range appends the tab, so the image must be stored at the index that
    // insertTab returns, not at the one asked for.
    const int at = insertTab(index, text);
    setTabData(at, image);
    return at;
}

int QZTabCtrl::GetItemImage(int index) const
{
    const QVariant data = tabData(index);
    // Without this test a tab with no data would read as 0, which is a real image index.
    return data.isValid() ? data.toInt() : -1;
}

void QZTabCtrl::SetItemSize(QSize size)
{
    m_szItem = size;
    updateGeometry();
    update();
}

void QZTabCtrl::SetPadding(QSize padding)
{
    m_szPadding = padding;
    updateGeometry();
    update();
}

void QZTabCtrl::SetFitTabs(BOOL fit)
{
    m_bFitTabs = fit;
    setUsesScrollButtons(!fit);
    setElideMode(fit ? Qt::ElideRight : Qt::ElideNone);
    updateGeometry();
    update();
}

// Levels 0 and 1 keep the full size; from level 2 on each step takes one pixel off, down to 11. A
// 14 pixel font is 14 at level 1, 13 at level 2 and 11 at level 4. A font set in points has a
// pixel size of -1 and is left as it is.
QFont QZTabCtrl::FontAt(int level) const
{
    QFont smaller = font();
    if (level > 1 && smaller.pixelSize() > 0)
        smaller.setPixelSize(std::max(kSmallestFitPixels, smaller.pixelSize() - (level - 1)));
    return smaller;
}

// The level at which FontAt reaches the smallest size: 1 + (14 - 11) = 4 for a 14 pixel font. With
// fitting off it is 0, so FitLevel returns at once and tabs keep their natural size.
int QZTabCtrl::MaxFitLevel() const
{
    if (!m_bFitTabs)
        return 0;
    return 1 + std::max(0, font().pixelSize() - kSmallestFitPixels);
}

// The item size's width is a lower limit, while its height, if positive, replaces the height taken
// from the font. With the default padding a 40 pixel caption and a 16 pixel image need 40 + 12 + 4
// + 19 = 75 at level 0, and 56 from level 1 on if the font is unchanged.
QSize QZTabCtrl::SizeAt(int index, int level) const
{
    const QFontMetrics fm(FontAt(level));
    int w = fm.horizontalAdvance(tabText(index).left(kMaxTabText)) + 2 * m_szPadding.width() + 4;
    const int image = GetItemImage(index);
    if (level == 0 && image >= 0 && image < m_imageList.size())
        w += m_imageList[image].width() + kImageGap;
    const int h = m_szItem.height() > 0 ? m_szItem.height() : fm.height() + 2 * m_szPadding.height();
    return QSize(std::max(w, m_szItem.width()), h);
}

// Tries the levels in order and takes the first whose tabs fit the current width. The last level
// is returned without measuring, so a caller that gets it must still check whether the tabs fit.
int QZTabCtrl::FitLevel() const
{
    const int last = MaxFitLevel();
    for (int level = 0; level < last; ++level) {
        int total = 0;
        for (int i = 0; i < count(); ++i)
            total += SizeAt(i, level).width();
        if (total <= width())
            return level;
    }
    return last;
}

QSize QZTabCtrl::tabSizeHint(int index) const
{
    const int level = FitLevel();
    QSize size = SizeAt(index, level);
    if (!m_bFitTabs || level < MaxFitLevel())
        return size;
    // Even the smallest font is too wide: the tabs share the strip in proportion to their names.
    int total = 0;
    for (int i = 0; i < count(); ++i)
        total += SizeAt(i, level).width();
    // Rounding down keeps the sum within the strip. With 400 pixels wanted and 300 there, an 80
    // pixel tab gets 80 * 300 / 400 = 60.
    if (total > width() && total > 0)
        size.setWidth(size.width() * width() / total);
    return size;
}

QSize QZTabCtrl::minimumTabSizeHint(int index) const
{
    return m_bFitTabs ? tabSizeHint(index) : QTabBar::minimumTabSizeHint(index);
}

QString QZTabCtrl::DisplayedText(int index) const
{
    const QString caption = tabText(index).left(kMaxTabText);
    if (!m_bFitTabs)
        return caption;
    // Takes off the same padding and 4 pixels that SizeAt added, so a tab at its full hint has
    // room for its whole caption.
    const int room = tabRect(index).width() - 2 * m_szPadding.width() - 4;
    const QFontMetrics metrics(FontAt(FitLevel()));
    if (metrics.horizontalAdvance(caption) <= room)
        return caption;
    return metrics.elidedText(caption, Qt::ElideRight, std::max(0, room));
}

void QZTabCtrl::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.fillRect(rect(), ColorFromRef(m_clrBack));
    const int level = FitLevel();
    dc.setFont(FontAt(level));
    const int current = currentIndex();
    for (int i = 0; i < count(); ++i) {
        const QRect tab = tabRect(i);
        // r and b lie one past the tab's last pixel, unlike QRect's own right() and bottom().
        const int l = tab.x(), t = tab.y(), r = tab.x() + tab.width(), b = tab.y() + tab.height();
        COLORREF face = kOtherFace;
        QColor text = Qt::black;
        // The drop highlight wins over the current tab, so the target stays visible when both are
        // the same.
        if (i == m_nDropHighlight) {
            face = kDropFace;
            text = Qt::white;
        } else if (i == current) {
            face = kCurrentFace;
            text = Qt::white;
        }
        const QPolygon outline({QPoint(l + 1, b), QPoint(l + 1, t + 2), QPoint(l + 3, t), QPoint(r - 3, t),
                                QPoint(r - 1, t + 2), QPoint(r - 1, b)});
        dc.setPen(ColorFromRef(kOutline));
        dc.setBrush(ColorFromRef(face));
        dc.drawPolygon(outline, Qt::OddEvenFill);
        KitPaint::Polyline(
            dc, {QPoint(l + 2, b - 1), QPoint(l + 2, t + 2), QPoint(l + 3, t + 1), QPoint(r - 3, t + 1)},
            0xFFFFFF);
        KitPaint::SetPixel(dc, l + 3, t + 2, 0xFFFFFF);
        // Covers the bottom outline with the face colour, so the current tab looks open towards
        // the display area.
        if (i == current)
            KitPaint::Line(dc, r - 2, b, l + 1, b, kCurrentFace);

        const QString caption = DisplayedText(i);
        const int textWidth = dc.fontMetrics().horizontalAdvance(caption);
        const int image = level == 0 ? GetItemImage(i) : -1;
        int x;
        if (image >= 0 && image < m_imageList.size()) {
            const QPixmap& pixmap = m_imageList[image];
            // Image, gap and caption are centred as one block; x then moves on to where the
            // caption starts.
            x = l + (tab.width() - (pixmap.width() + kImageGap + textWidth)) / 2;
            dc.drawPixmap(x, t + (tab.height() - pixmap.height()) / 2 + 1, pixmap);
            x += pixmap.width() + kImageGap;
        } else {
            x = l + (tab.width() - textWidth) / 2;
        }
        dc.setPen(text);
        dc.drawText(QRect(x, t + 1, r - x, b - t - 1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    caption);
    }
    // The display area below the tab row (above it with tabs at the bottom) with a raised edge.
    if (count() == 0)
        return;
    // The first tab's height stands for the whole strip, which works because the tabs form a
    // single row.
    const int rows = tabRect(0).height();
    QRect display = rect();
    if (m_nStyle & TCS_BOTTOM)
        display.setBottom(display.bottom() - rows);
    else
        display.setTop(rows);
    // A control only as tall as its tabs has no display area to frame.
    if (display.height() <= 1)
        return;
    const int dl = display.x(), dt = display.y(), dr = dl + display.width(), db = dt + display.height();
    KitPaint::Polyline(dc, {QPoint(dl, db - 1), QPoint(dl, dt), QPoint(dr - 1, dt)}, 0xFFFFFF);
    KitPaint::Polyline(dc, {QPoint(dr - 1, dt), QPoint(dr - 1, db - 1), QPoint(dl - 1, db - 1)}, 0x404040);
    // The white edge just drawn runs under the current tab too. These lines replace it there with
    // the tab's face and the background, then restore the outline pixels at both sides.
    if (current >= 0 && !(m_nStyle & TCS_BOTTOM)) {
        const QRect tab = tabRect(current);
        const int l = tab.x(), r = tab.x() + tab.width();
        KitPaint::Line(dc, l + 1, dt, r - 1, dt, kCurrentFace);
        KitPaint::Line(dc, l + 2, dt + 1, r - 1, dt + 1, m_clrBack);
        KitPaint::SetPixel(dc, l + 1, dt, kOutline);
        KitPaint::SetPixel(dc, r - 1, dt, kOutline);
        KitPaint::SetPixel(dc, l + 2, dt, 0xFFFFFF);
    }
}

int QZTabCtrl::DropEffectFor(const QString& firstFile, const QString& projectFolder)
{
    // An empty folder would match the start of any path and turn each drag into a move, so it is
    // answered first.
    if (projectFolder.isEmpty())
        return DROPEFFECT_COPY;
    return firstFile.left(projectFolder.size()).compare(projectFolder, Qt::CaseInsensitive) == 0
               ? DROPEFFECT_MOVE
               : DROPEFFECT_COPY;
}

void QZTabCtrl::SetDropHighlight(int tab)
{
    if (m_nDropHighlight == tab)
        return;
    m_nDropHighlight = tab;
    update();
}

// The first file decides the effect for the whole drag. Off the tabs, or without local files, the
// highlight goes and the answer is none.
int QZTabCtrl::OnDragOver(const QMimeData* data, QPoint pt)
{
    const QStringList files = DroppedFiles(data);
    const int tab = files.isEmpty() ? -1 : HitTest(pt);
    SetDropHighlight(tab);
    if (tab < 0)
        return DROPEFFECT_NONE;
    QString projectFolder;
    (m_pStore ? m_pStore : &g_projectStore)->GetFolderPath(&projectFolder, 1);
    const int effect = DropEffectFor(files.first(), projectFolder);
    // Only the program's own drags move; files dragged in from elsewhere are imported.
    return effect == DROPEFFECT_MOVE && !DragOrigin::IsOwn(data) ? DROPEFFECT_COPY : effect;
}

void QZTabCtrl::OnDragLeave()
{
    SetDropHighlight(-1);
}

bool QZTabCtrl::OnDrop(const QMimeData* data, int effect, QPoint pt)
{
    const QStringList files = DroppedFiles(data);
    SetDropHighlight(files.isEmpty() ? -1 : HitTest(pt));
    const bool accepted = !files.isEmpty() && (effect == DROPEFFECT_COPY || effect == DROPEFFECT_MOVE);
    if (accepted) {
        // Tab and effect are stored before the signal and OnDropFiles, which takes only the files
        // as its argument and reads both members.
        m_nLastEffect = effect;
        m_nDropTab = m_nDropHighlight;
        emit filesDropped(m_nDropTab, files, effect);
        if (!m_pNotifyWnd || m_pNotifyWnd == this)
            OnDropFiles(files);
    }
    m_nDropHighlight = -1;
    update();
    return accepted;
}

namespace {

// Whether the tab takes the drag, answered to its source; false when the tab refuses it.
bool Answer(QDropEvent* event, int effect)
{
    if (effect == DROPEFFECT_NONE) {
        event->ignore();
        return false;
    }
    return DragOrigin::Accept(event, effect == DROPEFFECT_MOVE);
}

} // namespace

void QZTabCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    // Taken as long as files come that the tabs may take; whether a tab takes them is decided while moving.
    if (DroppedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    const int effect = OnDragOver(event->mimeData(), event->position().toPoint());
    // Accepted even while no tab is under the pointer, then as a copy: Qt sends no move events to
    // a widget that refused the enter event, so a later tab could not be reached.
    if (!DragOrigin::Accept(event, effect == DROPEFFECT_MOVE))
        SetDropHighlight(-1);
}

void QZTabCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    if (!Answer(event, OnDragOver(event->mimeData(), event->position().toPoint())))
        SetDropHighlight(-1);
}

void QZTabCtrl::dragLeaveEvent(QDragLeaveEvent*)
{
    OnDragLeave();
}

void QZTabCtrl::dropEvent(QDropEvent* event)
{
    // The effect is the tab's own answer (files of the project move on the program's own drags, others are
    // copied), whatever action the drag proposes.
    const int effect = OnDragOver(event->mimeData(), event->position().toPoint());
    if (!Answer(event, effect)) {
        SetDropHighlight(-1);
        return;
    }
    if (!OnDrop(event->mimeData(), effect, event->position().toPoint()))
        event->ignore();
}

// The list is global, so what an earlier drop left in it is cleared first. Names over 255
// characters and unsupported files are skipped, and if nothing remains no signal goes out. A move
// leaves the selection alone. A copy selects the target only between the first and last tabs: with
// 5 tabs, 1 to 3 are selected, while 0, 4 and -1 are not.
void QZTabCtrl::OnDropFiles(const QStringList& files)
{
    g_pendingImports.clear();
    for (const QString& file : files)
        if (file.size() <= kMaxDroppedName && IsSupportedImageFile(file))
            g_pendingImports << file;
    if (g_pendingImports.isEmpty())
        return;
    if (m_nLastEffect == DROPEFFECT_MOVE) {
        emit categoryDropped(m_nDropTab, g_pendingImports, true);
        return;
    }
    // The list shows the tab the files are imported under.
    if (m_nDropTab > 0 && m_nDropTab < count() - 1)
        setCurrentIndex(m_nDropTab);
    emit categoryDropped(m_nDropTab, g_pendingImports, false);
}
