#pragma once
// The right pane: the header of view controls (zoom slider, display and order buttons, six tool buttons),
// the category tabs on the library tab, the status band, the main photo list and the optional information
// area under it. Everything it needs from its window comes through IPhotoListHost.

#include "cbackwnd.h"
#include "photoimagelist.h"
#include "photolistrules.h"

#include <QFont>
#include <QPointer>
#include <array>

class CProjectStore;
class IPhotoListHost;
class QMenu;
class QZIconButton;
class QZMenuButton;
class QZSliderCtrl;
class QZTabCtrl;

class CRightFrame : public CBackWnd
{
    Q_OBJECT
public:
    explicit CRightFrame(QWidget* parent = nullptr);
    ~CRightFrame() override;

    bool Create(const QRect& rect, QWidget* parent, int id) override;
    // The pane's services: host and store come from the window that hosts it.
    void SetHost(IPhotoListHost* host) { m_pHost = host; }
    void SetStore(CProjectStore* store);

    void FillCategoryTabs();
    void RecalcLayout(BOOL showInfo);
    void DrawStatusLine();
    // The current item's index and its full path, or -1.
    int GetCurrentPhotoPath(QString* out) const;
    void RotateCurrentPhoto(BOOL right);
    // The filter of the selected category tab.
    CategoryFilter CurrentFilter() const;
    // The two view buttons take the pop-ups of menu 230 (library) or 228.
    void SetViewMenu(int menu);
    void SetReorderButtonsVisible(bool visible);
    QString StatusText() const;

    QFont m_font;
    BOOL m_bShowInfo = 0;
    bool m_bShowShotDate = true; // the information area has a 撮影年月日 line
    bool m_bStatusSizes = true;  // the status line adds the files' KB totals to the counts
    QRect m_rcInfo;
    BOOL m_bNonLibrary = 0;
    QMenu* m_pViewMenu = nullptr;
    CPhotoImageList m_wndList;
    QZSliderCtrl* m_wndSlider = nullptr;
    QZMenuButton* m_wndDisplay = nullptr;
    QZMenuButton* m_wndOrder = nullptr;
    std::array<QZIconButton*, 6> m_buttons{};
    QZTabCtrl* m_wndTabs = nullptr;
    int m_nLastCurrent = -1;
    CategoryTabs m_categories;
    CProjectStore* m_pStore = nullptr;
    IPhotoListHost* m_pHost = nullptr;

    // The pane's own tool buttons.
    static constexpr int IDC_ROTATE_LEFT = 1002;
    static constexpr int IDC_ROTATE_RIGHT = 1133;
    static constexpr int IDC_MOVE_UP = 1134;
    static constexpr int IDC_MOVE_DOWN = 1135;
    static constexpr int kListId = 4002;
    static constexpr int kSliderId = 4001;
    static constexpr int kTabsId = 2012;
    static constexpr int kDisplayButtonId = 2011;
    // Header offset on the search tab.
    int HeaderOffset() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OnCommand(int id);
    void OnCurrentPhotoChanged();
    void OnListContextMenu(QPoint point);
    void PaintInfo(QPainter& dc);
    bool m_bCreated = false;
};
