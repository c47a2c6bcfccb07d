#pragma once
// An owner-painted tab control with its own font, image list and background colour. With drops enabled,
// files dragged onto a tab are offered as a move (files of the open project: they get the tab's category)
// or a copy (files from elsewhere: imported under the tab's category).

#include "wintypes.h"

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTabBar>

constexpr int DROPEFFECT_NONE = 0;
constexpr int DROPEFFECT_COPY = 1;
constexpr int DROPEFFECT_MOVE = 2;
// Tabs drawn below the display area.
constexpr unsigned TCS_BOTTOM = 0x0002;

class CProjectStore;
class QMimeData;

class QZTabCtrl : public QTabBar
{
    Q_OBJECT
public:
    explicit QZTabCtrl(QWidget* parent = nullptr);

    // Creates the control under `parent` at `rect`; its font is the parent's.
    bool Create(unsigned style, const QRect& rect, QWidget* parent, int id);
    void SetTabFont(const QString& face, int points, BOOL bold);
    void ApplyImageList();
    // Registers (or revokes) the drop target. Every drop is told through filesDropped; with no other
    // notify window the control handles the files itself (OnDropFiles, then categoryDropped).
    void EnableDrop(BOOL enable, QWidget* notifyWnd);

    // Tab items as the owners add them: text and image index (-1: none).
    int InsertItem(int index, const QString& text, int image = -1);
    int GetItemImage(int index) const;
    void SetItemSize(QSize size);
    void SetPadding(QSize padding);
    // Tabs that never scroll: when they do not fit the width they drop their images, then take a smaller
    // font, and only then are cut short with "…".
    void SetFitTabs(BOOL fit);
    // A tab's caption as it is drawn (cut short only when even the smallest fitting font is too wide).
    QString DisplayedText(int index) const;
    // The tab under the point, -1 off every tab.
    int HitTest(QPoint pt) const { return tabAt(pt); }

    // The effect a drag of `firstFile` gets: a move when it lies in `projectFolder`, else a copy.
    static int DropEffectFor(const QString& firstFile, const QString& projectFolder);
    // The drop target: the effect a drag gets over `pt` (highlighting the tab under it), its leaving,
    // and the drop itself (true when taken; the files then go to the notify window).
    int OnDragOver(const QMimeData* data, QPoint pt);
    void OnDragLeave();
    bool OnDrop(const QMimeData* data, int effect, QPoint pt);
    // The control's own handling of dropped files: the supported pictures become the pending-import list;
    // a copy selects an inner tab first; then categoryDropped.
    virtual void OnDropFiles(const QStringList& files);

    QFont m_font;
    COLORREF m_clrBack;
    QList<QPixmap> m_imageList;
    int m_nDropHighlight = -1;
    int m_nDropTab = -1;
    int m_nLastEffect = 0;
    QPointer<QWidget> m_pNotifyWnd;
    unsigned m_nStyle = 0;
    // The project whose files a drop moves; null means the program's open project.
    CProjectStore* m_pStore = nullptr;

signals:
    // Files dropped on a tab (-1: off every tab) with the effect taken (copy or move).
    void filesDropped(int tab, const QStringList& files, int effect);
    // The pending-import list was filled from a drop on the tab: with move the files are photos of the
    // project that take the tab's category, else files to import under it.
    void categoryDropped(int tab, const QStringList& files, bool move);

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SetDropHighlight(int tab);
    // How far the tabs are squeezed to fit the width: 0 not at all, 1 without images, then one pixel of
    // font size less per step.
    int FitLevel() const;
    int MaxFitLevel() const;
    QFont FontAt(int level) const;
    QSize SizeAt(int index, int level) const;
    bool m_bFitTabs = false;
    QSize m_szItem;
    QSize m_szPadding{6, 3};
    bool m_bDropEnabled = false;
};
