#pragma once
// What the photo and index print dialogs share: the print and cancel buttons with the command switch
// behind them, the note when there is no printer, the report after printing, and a cancel that stops a
// print under way instead of closing the dialog.

#include "modaldialog.h"

#include <QStringList>
#include <functional>
#include <map>

class CPrintCtrl;
class QZPushButton;

class CPrintDialogBase : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int IDC_PRINT = 1016;
    static constexpr int IDC_CANCEL = 2;

    explicit CPrintDialogBase(QWidget* parent = nullptr) : CModalDialog(parent) {}

    virtual void OnPrint() = 0;

protected:
    // The print button at (x, y) with the cancel button beside it; commands of the dialog's other buttons
    // go to their handlers.
    void CreatePrintButtons(int x, int y, const std::map<int, std::function<void()>>& commands = {});
    // Says that only a PDF file can be printed to when the machine has no printer.
    void WarnWithoutPrinter(const CPrintCtrl& ctrl, const QString& caption);
    // After a print: why it failed (unless the person stopped it) and the pictures that could not be read.
    void ReportPrintResult(bool done, const CPrintCtrl& ctrl, const QStringList& failed,
                           const QString& caption);
    void reject() override;

    QZPushButton* m_printButton = nullptr;
    QZPushButton* m_cancelButton = nullptr;
    bool m_printing = false;
    bool m_stopPrinting = false;
};
