#pragma once
// The index print dialog: the paper layouts of CustomPaper.ini as a list of sheet diagrams, the caption
// lines, one picture per sheet, copies and offsets; prints every sheet with a progress bar. The selection
// pane fills m_items.

#include "indexprintjob.h"
#include "printdialogbase.h"
#include "printitem.h"

#include <QList>

class CIndexImageList;
class CPrintCtrl;
class CProjectStore;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QZNumEdit;
class QZPushButton;

class CIndexPrintDlg : public CPrintDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 325;
    static constexpr int IDC_PRINTER = 1014;
    static constexpr int IDC_COPIES = 1060;
    static constexpr int IDC_PROGRESS = 1140;
    static constexpr int IDC_PAGE_COUNT = 1144;
    static constexpr int IDC_CONTROL = 1212;
    static constexpr int IDC_FULL_PAGE = 1213;
    static constexpr int IDC_LAYOUTS = 4101;

    explicit CIndexPrintDlg(QWidget* parent = nullptr);
    ~CIndexPrintDlg() override;

    // DoModal: IDOK after printing, IDCANCEL otherwise (also when there is no printer and nothing was
    // printed).
    bool OnInitDialog() override;

    int GetTotalCount() const { return CIndexPrintJob::TotalCount(m_items); }
    int GetPageCount() const;
    int SelectedLayout() const;
    void UpdatePageCount();
    void OnPrint() override;
    IndexPrintSettings Settings() const;

    QList<_PRINTITEM> m_items;
    CProjectStore* m_pStore;

    CPrintCtrl* m_ctrl = nullptr;
    QComboBox* m_printer = nullptr;
    CIndexImageList* m_list = nullptr;
    QCheckBox* m_text[3] = {};
    QCheckBox* m_fullPage = nullptr;
    QZNumEdit* m_copies = nullptr;
    QZNumEdit* m_offset[2] = {}; // left, top
    QLabel* m_pageCount = nullptr;
    QProgressBar* m_progress = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void LoadSettings();
    void SaveSettings();
};
