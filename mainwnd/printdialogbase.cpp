/*
 * Gives a print dialog its print and cancel buttons and handles what surrounds a print: the
 * warning beforehand, the stop request during it and the messages afterwards. The derived dialog
 * supplies OnPrint and shares two flags with this code: m_printing decides what cancel does, and
 * m_stopPrinting records that the user asked to stop.
 */
#include "printdialogbase.h"

#include "appmsgbox.h"
#include "printctrl.h"
#include "printfailures.h"
#include "qzcommand.h"
#include "qzpushbutton.h"
#include "qzskinbitmap.h"

namespace {
constexpr int kPrintButtonWidth = 100, kPrintButtonHeight = 28, kButtonGap = 8;
} // namespace

void CPrintDialogBase::CreatePrintButtons(int x, int y, const std::map<int, std::function<void()>>& commands)
{
    m_printButton = new QZPushButton(this);
    m_printButton->Create(&g_skin103, QStringLiteral("印刷(&P)"), 0,
                          QRect(x, y, kPrintButtonWidth, kPrintButtonHeight), this, IDC_PRINT);
    m_cancelButton = new QZPushButton(this);
    m_cancelButton->Create(
        &g_skin103, QStringLiteral("キャンセル"), 0,
        QRect(x + kPrintButtonWidth + kButtonGap, y, kPrintButtonWidth, kPrintButtonHeight), this,
        IDC_CANCEL);
    // The command map is captured by value, because the handler outlives this call and the
    // caller's map may be a temporary.
    InstallCommandHandler(this, [this, commands](const QZCommandEvent& command) {
        switch (command.id()) {
        case IDC_PRINT:
            OnPrint();
            return true;
        case IDC_CANCEL:
            reject();
            return true;
        default:
            break;
        }
        // Print and cancel are decided above, so a map entry under either number is not reached.
        // Other unknown numbers are answered with false, as not handled.
        const auto handler = commands.find(command.id());
        if (handler == commands.end())
            return false;
        handler->second();
        return true;
    });
}

void CPrintDialogBase::WarnWithoutPrinter(const CPrintCtrl& ctrl, const QString& caption)
{
    // Printing to a PDF file stays possible; the user learns why nothing else is offered.
    if (!ctrl.HasPrinter())
        AppMsgBox(this, QStringLiteral("プリンターが存在しない為、印刷はPDFファイルへの出力のみとなります。"),
                  caption, MB_ICONEXCLAMATION);
}

void CPrintDialogBase::ReportPrintResult(bool done, const CPrintCtrl& ctrl, const QStringList& failed,
                                         const QString& caption)
{
    // A print the user stopped gives no error message, but unreadable pictures are still reported
    // below.
    if (!done && !m_stopPrinting && !ctrl.LastError().isEmpty())
        AppMsgBox(this, QStringLiteral("印刷できませんでした。\n") + ctrl.LastError(), caption,
                  MB_ICONEXCLAMATION);
    ReportPrintFailures(this, failed, caption);
}

void CPrintDialogBase::reject()
{
    // During a print, cancel leaves the dialog open and raises the stop flag; the base class
    // closes it only when no print is under way.
    if (m_printing) {
        m_stopPrinting = true;
        return;
    }
    CModalDialog::reject();
}
