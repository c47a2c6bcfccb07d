#pragma once
// A page of the new-album pages: the next page hides it while it runs, and a hidden dialog's exec() would
// end, so a page runs a modal loop of its own that only done() ends.

#include "modaldialog.h"

class QEventLoop;

class CPageDialog : public CModalDialog
{
    Q_OBJECT
public:
    using CModalDialog::CModalDialog;

    // Shows the page application-modal until done(); its result.
    int RunPage();

public slots:
    void done(int result) override;

protected:
    int RunModalLoop() override { return RunPage(); }

private:
    QEventLoop* m_loop = nullptr;
};
