/*
 * Shows a modal message box with a gradient background and returns the code of the button that
 * ended it. QZMsgBox fills the dialog's fields before DoModal, because OnInitDialog derives the
 * captions, icon, size and button places from them. Clicked commands pass through event to
 * OnCommand, which looks up the result by button position, while Esc and closing the window go
 * through reject. QZInstallMsgBox registers this box as the message handler and passes requests
 * from worker threads to the user-interface thread.
 */
#include "qzmsgbox.h"

#include "drawhelpers.h"
#include "qzcommand.h"
#include "qztoolbutton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QThread>

namespace {

constexpr COLORREF kTopColour = 0xFFFFE8;
constexpr COLORREF kBottomColour = 0xEAC392;
constexpr int kBottomBandPercent = 16;
constexpr COLORREF kButtonBack = 0xEECDA1;
constexpr COLORREF kButtonText = 0x1E2026;
constexpr COLORREF kButtonFrame = 0x896D68;
constexpr QPoint kIconPos(12, 10);
constexpr int kIconSize = 32;
constexpr int kTextLeftWithIcon = 60;
constexpr int kTextLeft = 14;
constexpr int kTextTop = 14;
constexpr int kIconExtraWidth = 60;
constexpr int kSideRoom = 28;
constexpr int kBottomRoom = 70;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 24;
constexpr int kButtonLeft = 16;
constexpr int kButtonGap = 16;
constexpr int kButtonBottomMargin = 9;
// Indexed by the number of visible buttons less one. At 340 three buttons fit without touching:
// they span 16 to 104, 120 to 208 and 236 to 324.
constexpr int kMinWidth[] = {140, 240, 340};
// Measuring and painting share these flags, so the text takes the room computed for it; there is
// no word-wrap flag, so lines break only at line feeds.
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs;

const char* const kCancelWords[] = {"ｷｬﾝｾﾙ", "キャンセル", "cancel"};

// The whole caption has to match, ignoring case: "Cancel" counts, but a caption with an added
// "(&C)" does not.
bool isCancelWord(const QString& caption)
{
    for (const char* word : kCancelWords) {
        if (caption.compare(QString::fromUtf8(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The message, painted over the dialog's gradient.
class MsgText : public QWidget
{
public:
    explicit MsgText(QWidget* parent) : QWidget(parent) {}
    QString text;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(Qt::black);
        p.drawText(rect(), kTextFlags, text);
    }
};

// 0x30 is tested before its single bits 0x20 and 0x10, as a warning would otherwise show the
// question icon. With none of these bits the result is a null pixmap.
QPixmap systemIcon(unsigned type)
{
    QStyle::StandardPixmap which;
    if (type & 0x40)
        which = QStyle::SP_MessageBoxInformation;
    else if ((type & 0x30) == 0x30)
        which = QStyle::SP_MessageBoxWarning;
    else if (type & 0x20)
        which = QStyle::SP_MessageBoxQuestion;
    else if (type & 0x10)
        which = QStyle::SP_MessageBoxCritical;
    else
        return QPixmap();
    return QApplication::style()->standardIcon(which).pixmap(kIconSize, kIconSize);
}

// Captions follow the order of MsgBoxButtonResults, which also fills m_results, so a caption and
// its result share one index.
QStringList standardCaptions(unsigned type)
{
    QStringList captions;
    for (int result : MsgBoxButtonResults(type)) {
        switch (result) {
        case IDOK:
            captions << QStringLiteral("O K");
            break;
        case IDCANCEL:
            captions << QStringLiteral("キャンセル");
            break;
        case IDABORT:
            captions << QStringLiteral("中止(&A)");
            break;
        case IDRETRY:
            captions << QStringLiteral("再試行(&R)");
            break;
        case IDIGNORE:
            captions << QStringLiteral("無視(&I)");
            break;
        case IDYES:
            captions << QStringLiteral("はい(&Y)");
            break;
        case IDNO:
            captions << QStringLiteral("いいえ(&N)");
            break;
        }
    }
    return captions;
}

QRect screenArea(const QWidget* near)
{
    const QScreen* screen = near ? near->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

QZMsgBoxDlg::QZMsgBoxDlg(QWidget* parent) : CModalDialog(parent)
{
    // No close button: the box ends through its buttons or Esc only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // OnInitDialog measures the message with this font, so it has to be set before then.
    QFont font;
    MakeFont(&font, QStringLiteral("ＭＳ Ｐゴシック"), 10, false, false);
    setFont(font);
    m_textWidget = new MsgText(this);
    m_textWidget->setObjectName(QStringLiteral("msgtext"));
    const int ids[3] = {IDC_BUTTON1, IDC_BUTTON2, IDC_BUTTON3};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QZToolButton(this);
        button->setObjectName(QStringLiteral("button%1").arg(i + 1));
        button->resize(kButtonWidth, kButtonHeight);
        SetDlgCtrlID(button, ids[i]);
        button->SetBkColor(kButtonBack);
        button->SetTextColor(kButtonText);
        button->SetFramed(1);
        button->SetFrameColor(kButtonFrame);
        button->SetHoverEdge(0);
        button->SetFocusRect(1);
        m_buttons[i] = button;
        // Key presses go to the focused button first; the filter lets a mnemonic letter act before
        // the button handles the key.
        button->installEventFilter(this);
    }
}

bool QZMsgBoxDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && PressMnemonic(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void QZMsgBoxDlg::keyPressEvent(QKeyEvent* event)
{
    if (!PressMnemonic(event))
        QDialog::keyPressEvent(event);
}

bool QZMsgBoxDlg::PressMnemonic(const QKeyEvent* event)
{
    // As in the system's dialogs, the letter of a button's "&Y" presses it without Alt too.
    if (event->modifiers() & ~(Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier))
        return false;
    const QString typed = event->text().toUpper();
    // Esc, Enter and Tab yield no letter or digit here, so they go on to the normal key handling.
    if (typed.size() != 1 || !typed.at(0).isLetterOrNumber())
        return false;
    for (QAbstractButton* button : m_buttons) {
        if (button->isHidden() || !button->isEnabled())
            continue;
        const QString text = button->text();
        // In "はい(&Y)" the ampersand is at index 3 and the letter at index 4, so typing y or Y
        // clicks the button. The first visible, enabled match wins.
        const int amp = text.indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < text.size() && text.at(amp + 1).toUpper() == typed.at(0)) {
            button->click();
            return true;
        }
    }
    return false;
}

bool QZMsgBoxDlg::event(QEvent* event)
{
    if (event->type() == QZCommandEvent::Type()) {
        const auto* command = static_cast<QZCommandEvent*>(event);
        if (command->code() == BN_CLICKED)
            OnCommand(command->id());
        // Commands with another notification code are consumed without effect.
        return true;
    }
    return QDialog::event(event);
}

bool QZMsgBoxDlg::OnInitDialog()
{
    // Set first, so that showEvent does not run the setup again and the resize below may place the
    // buttons.
    m_initialised = true;
    setWindowTitle(m_strCaption);
    static_cast<MsgText*>(m_textWidget)->text = m_strText;
    m_bButton1 = m_bButton2 = m_bButton3 = 1;

    const QPixmap system = systemIcon(m_nType);
    // An icon chosen by the type replaces one loaded from a file; without icon bits the file's
    // icon stays.
    if (!system.isNull())
        m_hIcon = system;

    const bool custom = (m_nType & MB_TYPEMASK) == MB_QZCUSTOM;
    m_results = MsgBoxButtonResults(m_nType);
    if (custom) {
        m_buttons[0]->setText(m_strButton[0]);
        m_buttons[1]->setText(m_strButton[1]);
        m_buttons[2]->setText(m_strButton[2]);
        m_bButton2 = !m_strButton[1].isEmpty();
        m_bButton3 = !m_strButton[2].isEmpty();
        // Esc works in a custom box only when a shown second or third button carries a cancel
        // word; the first button is not considered.
        m_bEscAllowed =
            (m_bButton2 && isCancelWord(m_strButton[1])) || (m_bButton3 && isCancelWord(m_strButton[2]));
    } else {
        const QStringList captions = standardCaptions(m_nType);
        // value() gives an empty caption past the end of the list, and the flags below hide those
        // buttons.
        for (int i = 0; i < 3; ++i)
            m_buttons[i]->setText(captions.value(i));
        m_bButton2 = captions.size() >= 2;
        m_bButton3 = captions.size() >= 3;
    }
    m_buttons[0]->setVisible(true);
    m_buttons[1]->setVisible(m_bButton2);
    m_buttons[2]->setVisible(m_bButton3);

    // Size from the text, as one block without word breaks.
    const QRect screen = screenArea(m_hOwner);
    const QFontMetrics metrics(font());
    // The huge rectangle leaves the lines unbroken, so the result is the text's natural size.
    const QRect measured = metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), kTextFlags, m_strText);
    const int iconRoom = HasIcon() ? kIconExtraWidth : 0;
    // Text measured at 200 by 30 takes 210 by 35. One button and no icon make the box 238 by 105,
    // an icon widens it to 298, and three buttons without an icon raise it to the minimum of 340.
    // The cap leaves room for the sides and the icon, so a very long line stops at the available
    // screen width.
    const int textWidth = qMin(measured.width() + 10, screen.width() - kSideRoom - iconRoom);
    const int textHeight = measured.height() + 5;
    const int width = qMax(textWidth + kSideRoom + iconRoom, kMinWidth[visibleButtonCount() - 1]);
    const int height = textHeight + kBottomRoom;
    setFixedSize(width, height);

    // The box is centred on the owner's top-level window, frame included, or on the available
    // screen area without an owner.
    const QRect around = m_hOwner ? m_hOwner->window()->frameGeometry() : screen;
    move(around.left() + (around.width() - width) / 2, around.top() + (around.height() - height) / 2);

    m_textWidget->setGeometry(HasIcon() ? kTextLeftWithIcon : kTextLeft, kTextTop, textWidth, textHeight);
    placeButtons();
    return true;
}

int QZMsgBoxDlg::visibleButtonCount() const
{
    return 1 + (m_bButton2 ? 1 : 0) + (m_bButton3 ? 1 : 0);
}

void QZMsgBoxDlg::placeButtons()
{
    const int top = height() - kButtonBottomMargin - kButtonHeight;
    const int right = width() - kButtonGap - kButtonWidth;
    // Visible buttons are packed together, so a third button without a second takes the second
    // place. Its result is unaffected, because OnCommand goes by the control id.
    QAbstractButton* shown[3] = {m_buttons[0], nullptr, nullptr};
    int count = 1;
    if (m_bButton2)
        shown[count++] = m_buttons[1];
    if (m_bButton3)
        shown[count++] = m_buttons[2];
    if (count == 1) {
        shown[0]->move((width() - kButtonWidth) / 2, top);
    } else if (count == 2) {
        shown[0]->move(kButtonLeft, top);
        shown[1]->move(right, top);
    } else {
        shown[0]->move(kButtonLeft, top);
        shown[1]->move(kButtonLeft + kButtonWidth + kButtonGap, top);
        shown[2]->move(right, top);
    }
}

void QZMsgBoxDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Before OnInitDialog it is not yet settled which buttons are shown, so an earlier resize
    // places nothing.
    if (m_initialised)
        placeButtons();
}

void QZMsgBoxDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_initialised)
        OnInitDialog();
    // A default button that is not shown falls back to the first. The focus is set again at each
    // show.
    if ((m_nType & MB_DEFBUTTON3) && m_bButton3)
        m_buttons[2]->setFocus();
    else if ((m_nType & MB_DEFBUTTON2) && m_bButton2)
        m_buttons[1]->setFocus();
    else
        m_buttons[0]->setFocus();
}

void QZMsgBoxDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    FillClientGradient(&p, rect(), kTopColour, kBottomColour, 0, kBottomBandPercent);
    if (HasIcon())
        p.drawPixmap(kIconPos, m_hIcon);
}

void QZMsgBoxDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_BUTTON1:
        done(m_results.value(0));
        break;
    case IDC_BUTTON2:
        // The flag keeps a command for a hidden button from ending the box.
        if (m_bButton2)
            done(m_results.value(1));
        break;
    case IDC_BUTTON3:
        if (m_bButton3)
            done(m_results.value(2));
        break;
    default:
        break;
    }
}

void QZMsgBoxDlg::accept()
{
    // The OK command never closes the box; only its buttons do.
}

void QZMsgBoxDlg::reject()
{
    const unsigned t = m_nType & MB_TYPEMASK;
    if (t == MB_QZCUSTOM) {
        if (!m_bEscAllowed)
            return;
        // The third button is tried first, so it wins when both captions are cancel words.
        if (m_bButton3 && isCancelWord(m_strButton[2]))
            done(IDQZBUTTON3);
        else
            done(IDQZBUTTON2);
        return;
    }
    // The low bits tell the standard sets apart: OK alone (0) and Yes/No (4) have neither bit and
    // ignore Esc, while OK/Cancel (1), Yes/No/Cancel (3) and Retry/Cancel (5) end with IDCANCEL.
    if (t & 0x3)
        done(IDCANCEL);
}

void QZMsgBoxDlg::closeEvent(QCloseEvent* event)
{
    // Closing the window counts as Esc; a box that ignores Esc stays open.
    event->ignore();
    reject();
}

int QZMsgBox(QWidget* owner, const QString& text, const QString& caption, unsigned type, const QString& icon,
             const QString& button1, const QString& button2, const QString& button3)
{
    QZMsgBoxDlg dlg(owner ? owner->window() : nullptr);
    // An untitled box shows the application's name.
    dlg.m_strCaption = caption.isEmpty() ? QCoreApplication::applicationName() : caption;
    dlg.m_strText = text;
    dlg.m_nType = type;
    if (!icon.isEmpty())
        dlg.m_hIcon =
            QPixmap(icon).scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    dlg.m_hOwner = owner;
    // The button captions count only for the custom type; other types get the standard ones.
    if ((type & MB_TYPEMASK) == MB_QZCUSTOM) {
        dlg.m_strButton[0] = button1;
        dlg.m_strButton[1] = button2;
        dlg.m_strButton[2] = button3;
    }
    return dlg.DoModal();
}

void QZInstallMsgBox()
{
    // The dialog's constructor asks for a Windows font by name, so the substitutions are installed
    // before a box can appear.
    InstallFontSubstitutions();
    SetMsgBoxHandler([](const MsgBoxRequest& r) {
        auto show = [&r] {
            return QZMsgBox(qobject_cast<QWidget*>(r.owner), r.text, r.caption, r.type, r.icon,
                            r.buttons.value(0), r.buttons.value(1), r.buttons.value(2));
        };
        QCoreApplication* app = QCoreApplication::instance();
        // Without an application object no box can be shown, and the caller gets -1.
        if (!app)
            return -1;
        // In the user-interface thread the box is shown directly, because a blocking queued call
        // to the own thread would deadlock.
        if (QThread::currentThread() == app->thread())
            return show();
        // A worker's message is shown by the user-interface thread; the worker waits for the answer.
        int result = -1;
        // Capturing the request and the result by reference works because the worker is blocked
        // until the box closes. The user-interface thread has to be processing events; if it were
        // itself waiting for this worker, both would hang.
        QMetaObject::invokeMethod(
            app, [&] { result = show(); }, Qt::BlockingQueuedConnection);
        return result;
    });
}
