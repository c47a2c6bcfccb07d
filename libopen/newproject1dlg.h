#pragma once
// New-project wizard, page 1: archive, project name and spine colour.

#include "imemode.h"
#include "wintypes.h"
#include "wizardpage.h"

class CBackWnd;
class CTovikOpenDlg;
class QLineEdit;
class QListWidget;
class QZColorButton;

class CNewProject1Dlg : public CWizardPage
{
    Q_OBJECT
public:
    static constexpr int kMaxProjectChars = 127;
    static constexpr int kMaxArchiveChars = 60;

    CNewProject1Dlg(CTovikOpenDlg* owner, const QString& handedArchive);

    // The checks of 次へ; true when the page may go on (no message shown).
    bool CheckEntries();
    void OnNext();

    CTovikOpenDlg* m_pOwner;
    QString m_handedArchive;
    QString projectName;
    QString archiveName;
    COLORREF m_spineColor = 0;

    QListWidget* m_archives = nullptr;
    QLineEdit* m_projectEdit = nullptr;
    QLineEdit* m_archiveEdit = nullptr;
    QZColorButton* m_colorButton = nullptr;
    QWidget* m_swatch = nullptr;

protected:
    bool OnInitDialog() override;

private:
    void FillArchiveList();
    void UpdateSwatch();
    CImeMode m_ime;
};
