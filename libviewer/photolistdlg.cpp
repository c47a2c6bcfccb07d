/*
 * Moves m_nCurrent forward through m_paths, skipping photos that LoadPhoto refuses, and ends the
 * dialog when the list runs out.
 */
#include "photolistdlg.h"

bool CPhotoListDlg::OnInitDialog()
{
    if (m_paths.isEmpty())
        return false;
    BuildControls();
    if (!LoadFromCurrent())
        return false;
    ShowFirstPhoto();
    return true;
}

bool CPhotoListDlg::LoadFromCurrent()
{
    // The index stays on the photo that loaded: if photo 1 fails, GoNext goes from 0 to 2.
    for (; m_nCurrent < m_paths.size(); ++m_nCurrent) {
        if (LoadPhoto(m_paths.at(m_nCurrent)))
            return true;
    }
    return false;
}

void CPhotoListDlg::GoNext()
{
    LeavePhoto();
    ++m_nCurrent;
    if (m_nCurrent >= m_paths.size()) {
        done(kOk);
        return;
    }
    if (!LoadFromCurrent()) {
        done(kCancel);
        return;
    }
    ShowPhoto();
}
