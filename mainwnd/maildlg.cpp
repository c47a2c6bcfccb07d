/*
 * Runs a modal dialog that collects conversion options, prepares the attachments and hands them to
 * the mail program. The constructor builds the controls; OnInitDialog then sets the defaults and
 * the count line from m_files, which the caller has to fill beforehand. Clicks reach OnCommand by
 * control id: the three checks refresh the enabled states, Send runs OnSend and Cancel closes the
 * dialog. OnSend takes one snapshot of the options, gathers m_attachments photo by photo through
 * MailRules and passes the list to MailClient.
 */
#include "maildlg.h"

#include "appmsgbox.h"
#include "apppaths.h"
#include "drawhelpers.h"
#include "filehelpers.h"
#include "qzcheckbutton.h"
#include "qzcommand.h"
#include "qzprogressctrl.h"
#include "qzpushbutton.h"
#include "qzskinbitmap.h"
#include "settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPainter>

namespace {

const QString kMailCaption = QStringLiteral("メール送信");

} // namespace

CMailDlg::CMailDlg(QWidget* parent) : CModalDialog(parent)
{
    setWindowTitle(kMailCaption);
    QFont font;
    MakeFont(&font, QStringLiteral("MS UI Gothic"), 9, false, false);
    setFont(font);
    // The size has to be fixed before the buttons are made, since they are placed from width() and
    // height(): Send lands at x = 330 - 204 = 126, y = 250 - 33 = 217.
    setFixedSize(330, 250);

    m_background.top = g_crSkin2;
    m_background.bottom = g_crSkin3;
    m_background.bandHeight = 32;
    m_background.title = kMailCaption;
    m_background.titleColor = 0x333333;
    m_background.etchedFromBottom = 40;

    m_count = new QLabel(this);
    SetDlgCtrlID(m_count, IDC_COUNT);
    m_count->setGeometry(16, 40, 300, 20);

    m_convert = new QZCheckButton(this);
    m_convert->Create(&g_skin107, QStringLiteral("画像変換"), 3, QRect(16, 66, 200, 20), this, IDC_CONVERT);
    m_toJpeg = new QZCheckButton(this);
    m_toJpeg->Create(&g_skin107, QStringLiteral("JPEGへ画像形式変換"), 3, QRect(36, 92, 170, 20), this,
                     IDC_TO_JPEG);
    m_resize = new QZCheckButton(this);
    m_resize->Create(&g_skin107, QStringLiteral("サイズ変更"), 3, QRect(36, 122, 170, 20), this, IDC_RESIZE);

    m_quality = new QComboBox(this);
    SetDlgCtrlID(m_quality, IDC_QUALITY);
    // The entries follow the order of the MailRules array, because CurrentOptions uses the combo's
    // index to look the value up there again. The size combo below works the same way.
    for (int percent : MailRules::kQualityPercents)
        m_quality->addItem(QStringLiteral("%1%").arg(percent));
    m_quality->setGeometry(210, 91, 70, 22);
    auto* percent = new QLabel(QStringLiteral("％"), this);
    percent->setGeometry(284, 92, 20, 20);
    m_size = new QComboBox(this);
    SetDlgCtrlID(m_size, IDC_SIZE);
    for (int limit : MailRules::kSizeLimits)
        m_size->addItem(QStringLiteral("%1 × %1").arg(limit));
    m_size->setGeometry(210, 121, 100, 22);

    m_progress = new QZProgressCtrl(this);
    m_progress->Create(&g_skin106, 0, QRect(16, 160, 298, 16), this, IDC_PROGRESS);
    m_progress->ShowPercent(1);
    m_progress->hide();

    m_send = new QZPushButton(this);
    m_send->Create(&g_skin103, QStringLiteral("送信(&S)"), 0, QRect(width() - 204, height() - 33, 90, 26),
                   this, IDC_SEND);
    m_cancel = new QZPushButton(this);
    m_cancel->Create(&g_skin103, QStringLiteral("キャンセル"), 2, QRect(width() - 102, height() - 33, 90, 26),
                     this, IDC_CANCEL);

    InstallCommandHandler(this, [this](const QZCommandEvent& command) {
        OnCommand(command.id());
        return true;
    });
}

bool CMailDlg::OnInitDialog()
{
    // A second call changes nothing, so choices already made in the dialog are not set back to the
    // defaults.
    if (m_initialised)
        return true;
    m_initialised = true;
    m_size->setCurrentIndex(MailRules::kDefaultSizeEntry);
    m_quality->setCurrentIndex(MailRules::kDefaultQualityEntry);
    m_convert->SetCheck(0);
    UpdateOptionStates();
    m_count->setText(MailRules::CountText(m_files));
    return true;
}

void CMailDlg::UpdateOptionStates()
{
    // Two levels: the conversion check governs both option checks, and a combo needs the
    // conversion check and its own option. The options' check marks are not cleared here when
    // conversion is switched off, which is why CurrentOptions combines them with the conversion
    // check again.
    const bool convert = m_convert->GetCheck();
    m_toJpeg->EnableButton(convert);
    m_resize->EnableButton(convert);
    m_quality->setEnabled(convert && m_toJpeg->GetCheck());
    m_size->setEnabled(convert && m_resize->GetCheck());
}

MailRules::Options CMailDlg::CurrentOptions() const
{
    MailRules::Options options;
    const bool convert = m_convert->GetCheck();
    options.toJpeg = convert && m_toJpeg->GetCheck();
    options.resize = convert && m_resize->GetCheck();
    // A combo without a selection reports index -1; the bound turns that into entry 0, here 10 %.
    // The upper bounds 6 and 5 are the last indexes of the two arrays and must follow their
    // length.
    options.qualityPercent = MailRules::kQualityPercents[qBound(0, m_quality->currentIndex(), 6)];
    options.sizeLimit = MailRules::kSizeLimits[qBound(0, m_size->currentIndex(), 5)];
    options.ownQualityFactor = g_appIni.Quarry;
    return options;
}

bool CMailDlg::OnSend()
{
    const MailRules::Options options = CurrentOptions();
    const bool convert = options.toJpeg || options.resize;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_progress->SetRange32(0, int(m_files.size()));
    m_progress->SetPos(0);
    m_progress->show();
    // Each send converts into a folder of its own: photos of one name from two folders stay apart.
    const QString workFolder = g_strTempDir.isEmpty() ? AppPaths::WorkDir() : g_strTempDir;
    // An empty name here means either that no conversion is wanted or that the folder could not be
    // made; the loop tells the two apart by convert, and in the second case attaches nothing.
    const QString sendFolder = convert ? MailRules::NewSendFolder(workFolder) : QString();
    m_attachments.clear();
    for (int i = 0; i < m_files.size(); ++i) {
        m_progress->SetPos(i + 1);
        // Lets the progress bar repaint between photos. Clicks and keys are held back until later,
        // so Send or Cancel cannot run in the middle of the loop.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const QString& path = m_files[i];
        if (!FileExists(path))
            continue;
        const QString attachment =
            !convert
                ? path
                : (sendFolder.isEmpty() ? QString() : MailRules::ConvertForMail(path, sendFolder, options));
        if (!attachment.isEmpty())
            m_attachments << attachment;
    }
    m_progress->hide();
    QApplication::restoreOverrideCursor();
    if (!sendFolder.isEmpty())
        QDir().rmdir(sendFolder); // only when nothing was converted into it

    if (m_attachments.isEmpty()) {
        done(IDOK);
        return true;
    }
    QString detail;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A mail command that gives up only after the dialog has closed is still reported.
    const MailClient::Result result = MailClient::SendMail(
        m_attachments, kMailWaitMs, &detail,
        [](MailClient::Result late, const QString& code) { ReportMailFailure(nullptr, late, code); });
    QApplication::restoreOverrideCursor();
    if (result == MailClient::Result::Opened) {
        done(IDOK);
        return true;
    }
    ReportMailFailure(this, result, detail);
    return false;
}

// Static and given its owner as a parameter, because the late callback of OnSend runs when the
// dialog object may be gone and therefore captures nothing.
void CMailDlg::ReportMailFailure(QWidget* owner, MailClient::Result result, const QString& detail)
{
    if (result == MailClient::Result::NoMailClient) {
        AppMsgBox(owner,
                  QStringLiteral("メーラーがインストールされていないか、インターネットオプションで\n"
                                 "通常使用するメールが設定されていない可能性があります。"),
                  kMailCaption, MB_ICONEXCLAMATION);
        return;
    }
    AppMsgBox(
        owner,
        QStringLiteral("メールソフトを起動できませんでした。（%1 %2）").arg(MailClient::Command(), detail),
        kMailCaption, MB_ICONEXCLAMATION);
}

void CMailDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_CONVERT:
    case IDC_TO_JPEG:
    case IDC_RESIZE:
        UpdateOptionStates();
        break;
    case IDC_SEND:
        OnSend();
        break;
    case IDC_CANCEL:
        done(IDCANCEL);
        break;
    default:
        break;
    }
}

void CMailDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Paint(this, &painter);
}
