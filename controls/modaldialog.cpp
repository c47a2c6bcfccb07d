/*
 * Runs a dialog in three steps, set-up, modal loop and closing hook, and sends accept and reject
 * through EndDialog so that DoModal returns the program's own codes.
 */
#include "modaldialog.h"

CModalDialog::CModalDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

int CModalDialog::DoModal()
{
    if (!m_initialised) {
        if (!OnInitDialog())
            return m_initFailResult;
        // Set only on success: a refused set-up is tried again by the next DoModal, while a later
        // run of a dialog already set up skips it.
        m_initialised = true;
    }
    const int result = RunModalLoop();
    OnEndModal(result);
    return result;
}

void CModalDialog::accept()
{
    EndDialog(IDOK);
}

void CModalDialog::reject()
{
    EndDialog(m_closeResult);
}

void CModalDialog::OnEndModal(int) {}
