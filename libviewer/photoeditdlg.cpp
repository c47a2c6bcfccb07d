/*
 * Gives the photo-editing dialogs their common window, key, zoom and icon behaviour. RunModalLoop
 * puts the window back in its stored place before it shows, and done stores the place again before
 * the dialog closes, so every ending through done keeps it. Zoom is held as a small step number in
 * m_nZoom: StepZoom moves it, FitZoom sets it from a computed percentage, and the derived dialog
 * applies the result in OnZoom or OnFit. The button icons are painted by code and shared through
 * the pixmap cache.
 */
#include "photoeditdlg.h"

#include "filehelpers.h"
#include "imgfiledialog.h"
#include "keypadkeys.h"
#include "panoramarules.h"
#include "settingkeys.h"
#include "settings.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>

namespace {

constexpr int kScreenMargin = 64;          // a restored window keeps at least this much on the screen
constexpr unsigned kSaveFlags = 0x2 | 0x4; // overwrite prompt, hide read-only

// The head is a triangle 5 long and 7 wide whose tip is the origin and which points right at 0
// degrees. Moving to the tip first and turning afterwards makes it turn about its own tip; the
// other order would swing the tip around the icon's corner. Positive angles turn clockwise.
void DrawArrowHead(QPainter& p, QPointF tip, double angleDegrees)
{
    QPainterPath head;
    head.moveTo(0, 0);
    head.lineTo(-5, -3.5);
    head.lineTo(-5, 3.5);
    head.closeSubpath();
    p.save();
    p.translate(tip);
    p.rotate(angleDegrees);
    p.fillPath(head, p.pen().color());
    p.restore();
}

} // namespace

// The minimum size set here is also the lower limit RestoreWindowRect works with. The flags are
// changed before the window is shown, because changing a window flag hides a visible window.
CPhotoEditDlg::CPhotoEditDlg(const QString& registryKey, QSize minimumSize, QWidget* parent)
    : CModalDialog(parent), m_windowRect{registryKey, QStringLiteral("rect.")}
{
    setMinimumSize(minimumSize);
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
}

int CPhotoEditDlg::ZoomPercent(int step)
{
    return PanoramaRules::SizeZoomPercent(step);
}

int CPhotoEditDlg::ZoomStepForPercent(int percent)
{
    return PanoramaRules::StepForPercent(percent);
}

// The smaller of the two ratios wins, so the whole picture fits: 4000 x 2000 in 800 x 600 gives 20
// and 30, so 20. Integer division rounds down, and a picture over 100 times the client size would
// reach 0, hence the lower limit of 1. An empty size gives 100, which also avoids dividing by
// zero.
int CPhotoEditDlg::FitPercent(QSize picture, QSize client)
{
    if (picture.isEmpty() || client.isEmpty())
        return 100;
    return std::max(
        1, std::min(client.width() * 100 / picture.width(), client.height() * 100 / picture.height()));
}

void CPhotoEditDlg::AddCommandKey(const QKeySequence& keys, const std::function<void()>& command,
                                  QWidget* scope)
{
    // The shortcut belongs to the widget it works in and goes with it. The command is copied into
    // the connection, so the caller's function object need not outlive this call.
    auto* shortcut = new QShortcut(keys, scope ? scope : this);
    shortcut->setContext(scope ? Qt::WidgetWithChildrenShortcut : Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [command] { command(); });
}

QToolButton* CPhotoEditDlg::MakeIconButton(IconKind icon, const QString& tooltip)
{
    auto* button = new QToolButton(this);
    button->setIcon(EditIcon(icon));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setFixedSize(26, 26);
    // A click leaves the focus where it was, so keys bound to one widget through AddCommandKey go
    // on working after a button is used.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The format is written only when a file was chosen, so the caller must give it a starting value
// and test the returned path first.
QString CPhotoEditDlg::ChooseSaveAsFile(QWidget* owner, const QString& photo, int* format)
{
    QString base, extension;
    SplitExtension(GetPathFileName(photo), &base, &extension);
    // mid(1) drops the leading dot: ".jpg" is passed as "jpg".
    CImgFileDialog dialog(false, extension.mid(1), photo, kSaveFlags, QString(), owner);
    if (dialog.DoModal() != 1)
        return QString();
    *format = dialog.GetFileFormat();
    return dialog.GetPathName();
}

// Meant to be called once per dialog, as each call makes new buttons and another keypad handler.
// The lambdas call the virtual OnZoom and OnFit when used, so the derived dialog must have its
// view ready by then.
CPhotoEditDlg::ZoomButtons CPhotoEditDlg::MakeZoomButtons()
{
    ZoomButtons buttons;
    buttons.zoomIn = MakeIconButton(IconZoomIn, QStringLiteral("拡大"));
    buttons.zoomOut = MakeIconButton(IconZoomOut, QStringLiteral("縮小"));
    buttons.fit = MakeIconButton(IconFit, QStringLiteral("画面に合わせる"));
    connect(buttons.zoomIn, &QAbstractButton::clicked, this, [this] { OnZoom(1); });
    connect(buttons.zoomOut, &QAbstractButton::clicked, this, [this] { OnZoom(-1); });
    connect(buttons.fit, &QAbstractButton::clicked, this, [this] { OnFit(); });
    auto* keypad = new CKeypadKeys(this);
    keypad->Add(Qt::Key_Plus, [this] { OnZoom(1); });
    keypad->Add(Qt::Key_Minus, [this] { OnZoom(-1); });
    keypad->Add(Qt::Key_Slash, [this] { OnFit(); });
    return buttons;
}

// At an end of the range the step stays put: 4 moved by 3 gives 5, and one more still gives 5.
int CPhotoEditDlg::StepZoom(int delta)
{
    m_nZoom = std::clamp(m_nZoom + delta, kMinZoomStep, kMaxZoomStep);
    return ZoomPercent(m_nZoom);
}

// Returns the exact percentage while m_nZoom takes only the step it counts as, so the next
// StepZoom goes on from near the fitted size.
int CPhotoEditDlg::FitZoom(QSize picture, QSize client)
{
    const int percent = FitPercent(picture, client);
    m_nZoom = ZoomStepForPercent(percent);
    return percent;
}

int CPhotoEditDlg::RunModalLoop()
{
    RestoreWindowRect();
    return exec();
}

void CPhotoEditDlg::done(int result)
{
    // The place is stored first because QDialog::done hides the window, and SaveWindowRect ignores
    // a hidden one.
    SaveWindowRect();
    QDialog::done(result);
}

void CPhotoEditDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Esc end nothing: only the dialog's buttons do.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Accepting the event keeps it from QDialog, which would reject on Esc and press the
        // default button on Enter, and from the parent widget.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// On a 1920 x 1080 screen at 0,0 a stored width of 3000 becomes 1920 and a stored left of 1900
// becomes 1856. Where the screen is smaller than the minimum size, the minimum wins.
QRect CPhotoEditDlg::PlacedWindowRect(const QRect& stored, QSize minimum, const QRect& screen)
{
    const int width =
        std::min(std::max(minimum.width(), stored.width()), std::max(minimum.width(), screen.width()));
    const int height =
        std::min(std::max(minimum.height(), stored.height()), std::max(minimum.height(), screen.height()));
    // QRect::right() is the last column inside, so 1 is added to get the edge. The inner max keeps
    // the upper limit from falling below the lower one on a very narrow screen, which std::clamp
    // does not allow.
    const int left =
        std::clamp(stored.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - kScreenMargin));
    const int top =
        std::clamp(stored.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - kScreenMargin));
    return QRect(left, top, width, height);
}

void CPhotoEditDlg::RestoreWindowRect()
{
    // The setting holds edges, not a size: 100, 50, 900, 650 means a window of 800 x 600 at 100,
    // 50. Only the primary screen counts, so a window stored on another screen is brought back to
    // it.
    const auto [left, top, right, bottom] = m_windowRect.Get(RectSetting::EdgesOf(geometry()));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1600, 1000);
    setGeometry(PlacedWindowRect(QRect(left, top, right - left, bottom - top), minimumSize(), area));
}

void CPhotoEditDlg::SaveWindowRect()
{
    // The first save counts and later ones are ignored. A dialog that was never shown has no place
    // worth keeping.
    if (m_rectSaved || !isVisible())
        return;
    m_rectSaved = true;
    m_windowRect.Set(geometry());
}

namespace {

QPixmap drawEditIcon(CPhotoEditDlg::IconKind kind)
{
    using enum CPhotoEditDlg::IconKind;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 70, 130);
    QPen pen(ink, 1.6);
    p.setPen(pen);
    switch (kind) {
    case IconZoomIn:
    case IconZoomOut:
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
        p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
        if (kind == IconZoomIn)
            p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
        break;
    case IconFit:
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawLine(QPointF(4, 6), QPointF(12, 10));
        break;
    case IconUndo:
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock; a
        // negative span runs clockwise.
        p.drawArc(QRectF(3, 3, 11, 10), 90 * 16, -240 * 16);
        DrawArrowHead(p, QPointF(4, 4.5), 200);
        break;
    case IconRotateLeft:
    case IconRotateRight: {
        const bool right = kind == IconRotateRight;
        // Turning right starts at nine o'clock and runs 270 degrees clockwise; turning left starts
        // at three o'clock and runs the other way. Both pass the top of the circle, where the head
        // shows the direction.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), right ? 180 * 16 : 0, right ? -270 * 16 : 270 * 16);
        DrawArrowHead(p, right ? QPointF(8, 2.5) : QPointF(8, 2.5), right ? 0 : 180);
        break;
    }
    case IconApply:
        p.setPen(QPen(QColor(30, 130, 60), 2.2));
        p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
        break;
    case IconCrop:
        p.drawPolyline(QPolygonF({QPointF(4, 1), QPointF(4, 12), QPointF(15, 12)}));
        p.drawPolyline(QPolygonF({QPointF(1, 4), QPointF(12, 4), QPointF(12, 15)}));
        break;
    case IconFront:
    case IconBack:
        // The lower right square is drawn first and the other covers part of it, so the blue one
        // is in front for IconFront and behind for IconBack.
        p.setBrush(kind == IconBack ? QColor(120, 170, 230) : Qt::white);
        p.drawRect(QRectF(5.5, 5.5, 9, 9));
        p.setBrush(kind == IconFront ? QColor(120, 170, 230) : Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 9, 9));
        break;
    case IconDelete:
        p.setPen(QPen(QColor(190, 40, 40), 2.2));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    case IconAuto:
        p.setBrush(QColor(250, 200, 60));
        p.drawEllipse(QRectF(3, 3, 10, 10));
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
        break;
    case IconNoise:
        for (int i = 0; i < 9; ++i)
            p.drawPoint(QPointF(2 + (i * 5) % 12, 2 + (i * 7) % 12));
        break;
    case IconBrightness:
        p.setBrush(QColor(250, 210, 80));
        p.drawEllipse(QRectF(4, 4, 8, 8));
        for (int a = 0; a < 360; a += 45) {
            p.save();
            p.translate(8, 8);
            p.rotate(a);
            p.drawLine(QPointF(5.5, 0), QPointF(7.5, 0));
            p.restore();
        }
        break;
    case IconHue: {
        QConicalGradient wheel(8, 8, 0);
        // Hue 0 stands at both ends of the gradient, since 6 * 60 wraps to 0, so the wheel closes
        // without a seam.
        for (int i = 0; i <= 6; ++i)
            wheel.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 230, 240));
        p.setBrush(wheel);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        break;
    }
    case IconClipart:
        p.setBrush(QColor(230, 90, 60));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(1, 6), QPointF(9, 6), QPointF(9, 2), QPointF(15, 8), QPointF(9, 14),
                                 QPointF(9, 10), QPointF(1, 10)}));
        break;
    case IconText: {
        QFont font = p.font();
        font.setPixelSize(13);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    }
    p.end();
    return pixmap;
}

} // namespace

QIcon CPhotoEditDlg::EditIcon(IconKind kind)
{
    // Drawn once and kept in the pixmap cache: an icon drawn afresh at each opening would leave one more
    // scaled copy there each time, as its key differs from every earlier one.
    const QString key = QStringLiteral("tovik-edit-icon-%1").arg(int(kind));
    QPixmap pixmap;
    // The cache may drop a pixmap at any time; it is then simply drawn again.
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = drawEditIcon(kind);
        QPixmapCache::insert(key, pixmap);
    }
    return QIcon(pixmap);
}
