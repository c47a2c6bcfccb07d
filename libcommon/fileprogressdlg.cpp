/*
 * Implements the file operations' progress interface with a modal Qt dialog. Begin builds it
 * hidden, Step feeds it and returns false once the user cancels, and End destroys it; the factory
 * set at the bottom gives out a new object on each call.
 */
#include "fileprogressdlg.h"

#include "filehelpers.h"

#include <QApplication>
#include <QProgressDialog>
#include <limits>
#include <memory>

namespace {
constexpr int kShowAfterMs = 500;
}

CFileProgressDlg::CFileProgressDlg() = default;

CFileProgressDlg::~CFileProgressDlg()
{
    End();
}

void CFileProgressDlg::Begin(const QString& title, int total)
{
    End();
    m_dialog =
        new QProgressDialog(title, QStringLiteral("キャンセル"), 0, total, QApplication::activeWindow());
    m_dialog->setWindowTitle(title);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    // Shown by Step only: a window that came up by itself while the operation asks a question would block
    // the question.
    m_dialog->setMinimumDuration(std::numeric_limits<int>::max());
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
    m_shownAfter.start();
}

bool CFileProgressDlg::Step(int done, const QString& current)
{
    if (!m_dialog)
        return true;
    m_dialog->setLabelText(GetPathFileName(current));
    // A count past the total is cut to it: 12 of 10 shows as 10.
    m_dialog->setValue(qMin(done, m_dialog->maximum()));
    if (!m_dialog->isVisible() && m_shownAfter.hasExpired(kShowAfterMs))
        m_dialog->show();
    // Lets the dialog repaint and a click on its button arrive before the cancel flag is read.
    QCoreApplication::processEvents();
    return !m_dialog->wasCanceled();
}

void CFileProgressDlg::End()
{
    // Null when the parent window has already freed the dialog; then nothing is deleted twice.
    const std::unique_ptr<QProgressDialog> dialog(m_dialog.data());
    m_dialog.clear();
}

void QZInstallFileProgress()
{
    SetFileProgressFactory([] { return std::make_unique<CFileProgressDlg>(); });
}
