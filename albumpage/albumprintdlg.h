#pragma once
// The print range dialog of both album programs: cover, pages or both, the page range and the two
// footer options, remembered under Default\AlbumPrint.

#include "modaldialog.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class QZPushButton;

class CAlbumPrintDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 336;

    // 0 when the range can be printed, else which edit is wrong: 1 the first page, 2 the last page.
    // Pages count from 1.
    static int CheckRange(int first, int last, int pageCount);

    explicit CAlbumPrintDlg(QWidget* parent = nullptr);
    ~CAlbumPrintDlg() override;

    // 1 (print) or 2 (cancel).
    bool OnInitDialog() override;
    // Checks the range and stores the results; true when the dialog ended with 1.
    bool OnOK();

    int m_nPageCount = 0;
    int m_nFirst = 1;
    int m_nLast = 0;
    int m_nType = 2; // 0 cover only, 1 pages only, 2 both
    bool m_bAlbumName = false;
    bool m_bPageNumber = false;

    QRadioButton* m_pCoverOnly = nullptr;
    QRadioButton* m_pPagesOnly = nullptr;
    QRadioButton* m_pBoth = nullptr;
    QCheckBox* m_pNameFooter = nullptr;
    QCheckBox* m_pPageFooter = nullptr;
    QLabel* m_pRangeLabel = nullptr;
    QSpinBox* m_pFirst = nullptr;
    QSpinBox* m_pLast = nullptr;
    QZPushButton* m_pPrint = nullptr;
    QZPushButton* m_pCancel = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void EnableRange();
};
