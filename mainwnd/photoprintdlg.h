#pragma once
// The photo print dialog: one photo per page, printer and paper, enlargement, margins, position, caption
// items, and a live preview of the page shown in the page edit. The selection pane fills m_items.

#include "photoprintjob.h"
#include "printctrl.h"
#include "printdialogbase.h"
#include "printitem.h"

#include <QList>

class CProjectStore;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QZNumEdit;
class QZPushButton;

class CPhotoPrintDlg : public CPrintDialogBase
{
    Q_OBJECT
public:
    static constexpr int IDD = 293;
    static constexpr int IDC_PRINTER = 1014;
    static constexpr int IDC_PAPER = 1015;
    static constexpr int IDC_ENLARGE = 1041;
    static constexpr int IDC_PORTRAIT = 1157;
    static constexpr int IDC_LANDSCAPE = 1158;
    static constexpr int IDC_PREVIEW = 1165;
    static constexpr int IDC_NO_MARGIN = 1184;
    static constexpr int IDC_PAGE = 1180;
    static constexpr int IDC_PAGE_COUNT = 1182;
    static constexpr int IDC_SETUP = 1201;

    explicit CPhotoPrintDlg(QWidget* parent = nullptr);
    ~CPhotoPrintDlg() override;

    // DoModal: IDOK after printing, IDCANCEL otherwise (also when there is no printer and nothing was
    // printed).

    // What the controls say now.
    PhotoPrintSettings Settings() const;
    int GetCurrentPage() const;
    int DrawPage(int page, bool preview);
    void OnPrinterChanged();
    void OnPrinterSetup();
    void OnPrint() override;
    void OnNoMargin();
    void OnEnlargeChanged();
    void OnPreviewTimer();
    bool OnInitDialog() override;

    QList<_PRINTITEM> m_items;
    CProjectStore* m_pStore;
    // Without it the shooting-date item is not offered and no date is printed.
    bool m_bShowShotDate = true;

    // Controls, reachable for the tests.
    CPrintCtrl* m_ctrl = nullptr;
    QComboBox* m_printer = nullptr;
    QComboBox* m_paper = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
    QComboBox* m_enlarge = nullptr;
    QCheckBox* m_noMargin = nullptr;
    QZNumEdit* m_margin[4] = {};     // top, bottom, left, right
    QToolButton* m_position[9] = {}; // by alignment code
    QZNumEdit* m_offset[2] = {};     // left, top
    QCheckBox* m_caption[4] = {};    // title, category, work type, date
    QZNumEdit* m_page = nullptr;
    QLabel* m_pageCount = nullptr;
    QProgressBar* m_progress = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void reject() override;

private:
    void InitDefaults();
    void FillPrinterCombo();
    void SetRefresh() { m_refresh = true; }
    void ReportFailures(const QStringList& failed);
    QZNumEdit* AddNumEdit(const QRect& rect, int integerPlaces, int decimals, int maximum);

    QList<CPrintCtrl::Paper> m_papers;
    QZPushButton* m_setupButton = nullptr;
    int m_timer = 0;
    bool m_refresh = false;
    bool m_bound = false;
    bool m_inTimer = false;
};
