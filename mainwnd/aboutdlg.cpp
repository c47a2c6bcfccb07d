/*
 * Builds a modal box with a picture, three centred text lines and an OK button, and opens the web
 * address when its label is clicked. The constructor makes the empty widgets; OnInitDialog fills
 * them from the program's settings and folder. A click on the address reaches OnLinkClicked
 * through the event filter, and the address is read back from the label's text.
 */
#include "aboutdlg.h"

#include "colorref.h"
#include "drawhelpers.h"
#include "settings.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// A COLORREF holds blue in its high byte and red in its low one, the reverse of the usual RGB
// notation.
constexpr COLORREF kLinkColour = 0xFF0000; // blue
constexpr int kLinkChars = 255;
constexpr unsigned kPictureBitmap = 362;
} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : CModalDialog(parent)
{
    setWindowTitle(QStringLiteral("バージョン情報"));
    QFont font;
    MakeFont(&font, QStringLiteral("ＭＳ Ｐゴシック"), 10, false, false);
    setFont(font);
    auto* outer = new QVBoxLayout(this);
    m_picture = new QLabel(this);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(240, 100);
    m_version = new QLabel(this);
    m_maker = new QLabel(this);
    m_link = new QLabel(this);
    QPalette palette = m_link->palette();
    palette.setColor(QPalette::WindowText, ColorFromRef(kLinkColour));
    m_link->setPalette(palette);
    m_link->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so the dialog watches the label's mouse events instead.
    m_link->installEventFilter(this);
    outer->addWidget(m_picture);
    for (QLabel* label : {m_version, m_maker, m_link}) {
        label->setAlignment(Qt::AlignCenter);
        outer->addWidget(label);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addStretch();
    outer->addLayout(row);
}

bool CAboutDlg::OnInitDialog()
{
    // Both values go into a single arg call, so a percent sign in the title cannot be taken for a
    // placeholder.
    m_strVersion = QStringLiteral("%1  Version %2").arg(kProductTitle, g_softInfo.version).left(60);
    m_strMaker = kMakerName.left(40);
    m_version->setText(m_strVersion);
    m_maker->setText(m_strMaker);
    m_link->setText(g_softInfo.url);
    // g_strAppDir is joined without a separator, so it must end in one.
    const QString logo = g_strAppDir + QStringLiteral("logo.bmp");
    QPixmap picture;
    // Without a logo of its own the box shows its built-in picture.
    if (!QFileInfo(logo).isFile() || !picture.load(logo))
        picture = LoadIconById(kPictureBitmap, 240, 100);
    m_picture->setPixmap(picture);
    return true;
}

bool CAboutDlg::OnLinkClicked()
{
    // Strict parsing makes a malformed address invalid instead of repairing it.
    const QUrl url(m_link->text().left(kLinkChars), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return false;
    // True means the address was passed on; the result of openUrl is not looked at.
    QDesktopServices::openUrl(url);
    return true;
}

bool CAboutDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_link && event->type() == QEvent::MouseButtonRelease)
        OnLinkClicked();
    // The release is passed on, so the label still handles it.
    return QDialog::eventFilter(watched, event);
}
