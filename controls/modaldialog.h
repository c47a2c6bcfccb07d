#pragma once
// The modal run every dialog shares. The first DoModal sets the dialog up (OnInitDialog), then the modal
// loop runs and gives a dialog result code: IDOK after accept(), the close result after reject() (Escape,
// the title-bar close, a cancel button; IDCANCEL unless the dialog chooses another), or the code the
// dialog passed to EndDialog.

#include "wintypes.h"

#include <QDialog>

class CModalDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CModalDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Sets the dialog up on its first run; when OnInitDialog refuses, returns the init-fail result at once
    // without showing. Otherwise runs the modal loop and returns its result code.
    virtual int DoModal();
    // Ends the modal loop with the code.
    void EndDialog(int result) { done(result); }

    int CloseResult() const { return m_closeResult; }

public slots:
    void accept() override;
    void reject() override;

protected:
    // Builds and fills the controls before the dialog first shows; false ends DoModal without showing.
    virtual bool OnInitDialog() { return true; }
    // The modal loop; exec() unless the dialog runs one of its own.
    virtual int RunModalLoop() { return exec(); }
    // After the loop, with its result: what the dialog keeps when it closes (its place on the screen).
    virtual void OnEndModal(int result);

    // What reject() ends with.
    void SetCloseResult(int result) { m_closeResult = result; }
    // What DoModal returns when OnInitDialog refuses.
    void SetInitFailResult(int result) { m_initFailResult = result; }

    // Set once OnInitDialog has run (a dialog whose OnInitDialog is also called directly checks it too).
    bool m_initialised = false;

private:
    int m_closeResult = IDCANCEL;
    int m_initFailResult = IDCANCEL;
};

// The result code of a Qt dialog that is not a CModalDialog (a file dialog): IDOK when accepted, else
// IDCANCEL.
inline int ModalResultOf(int dialogCode)
{
    return dialogCode == QDialog::Accepted ? IDOK : IDCANCEL;
}
