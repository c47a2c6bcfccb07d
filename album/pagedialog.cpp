/*
 * Runs a page in its own event loop; done() stores the result before ending the loop, and
 * RunPage() returns it.
 */
#include "pagedialog.h"

#include <QEventLoop>

int CPageDialog::RunPage()
{
    setWindowModality(Qt::ApplicationModal);
    setResult(0);
    show();
    QEventLoop loop;
    m_loop = &loop;
    loop.exec(QEventLoop::DialogExec);
    m_loop = nullptr;
    return result();
}

void CPageDialog::done(int result)
{
    CModalDialog::done(result);
    if (m_loop)
        m_loop->exit();
}
