#pragma once
// The left pane: the tabs 整理済み, 未整理 and (after a search) 検索結果; under them a two-row splitter with
// the folder tree of the current tab and its tool buttons above, and the preview of the current photo below.

#include "cimagewnd.h"
#include "photolibtree.h"

#include <QWidget>
#include <array>

class CBackWnd;
class CProjectStore;
class CRightFrame;
class QKeyEvent;
class QMenu;
class QZIconButton;
class QZSplitter;
class QZTabCtrl;

// What the left pane asks of the main window.
class ILibraryPaneHost
{
public:
    virtual ~ILibraryPaneHost() = default;
    virtual int ShowFolder(const QString& folder, int focus) = 0;
    virtual void ClearPhotoList() = 0;
    virtual void SwitchMainMenu(int menu) = 0;
    virtual void ShowSearchResults() = 0;
    virtual int SavedFocus() const = 0;
    virtual void PostCommand(int id) = 0;
    virtual QMenu* ContextMenu(int sub) = 0;
    // Whether the window can run a command now; the pane greys what it cannot.
    virtual bool IsCommandEnabled(int id) const = 0;
};

class CLeftFrame : public QWidget
{
    Q_OBJECT
public:
    explicit CLeftFrame(QWidget* parent = nullptr);
    ~CLeftFrame() override;

    bool Create(const QRect& rect, QWidget* parent, int id);
    void SetHost(ILibraryPaneHost* host) { m_pHost = host; }
    void SetStore(CProjectStore* store) { m_pStore = store; }

    int GetCurTab() const;
    int SetTab(int tab);
    void SwitchTab(int tab);
    void ShowPane(int n);
    // Adds the 検索結果 tab when it is missing.
    void AddSearchTab();
    // Fills both trees (the library from the project folder, the unsorted one from its folder).
    void FillTrees();
    // Recounts a tree's photos: from the store for the library tree, from the disk for the other.
    void CountTree(CPhotoLibTree* tree);
    int RowHeight() const;
    void SetRowHeight(int height);
    void UpdateFolderButtons();
    // The context menu of a tree for its selected folder: "ごみ箱を空にする" only for the recycle bin.
    QMenu* PrepareTreeMenu(CPhotoLibTree* tree);
    // The pane's own keys, offered before the window's key table: true when taken.
    bool PreTranslateKey(QWidget* target, QKeyEvent* key);

    QString m_szLastPath;
    QWidget* m_pShownPane = nullptr;
    int m_nLastTab = -1;
    QZSplitter* m_wndSplitter = nullptr;
    CRightFrame* m_pRightFrame = nullptr;
    CPhotoLibTree m_treeUnsorted;
    QZTabCtrl* m_wndTab = nullptr;
    CPhotoLibTree m_treeLibrary;
    std::array<QZIconButton*, 7> m_buttons{};
    CImageWnd m_wndPreview;
    CBackWnd* m_pPanes[2] = {nullptr, nullptr};
    CProjectStore* m_pStore = nullptr;
    ILibraryPaneHost* m_pHost = nullptr;

    static constexpr int kSplitterId = 59649;
    static constexpr int kUnsortedTreeId = 10201;
    static constexpr int kTabId = 10202;
    static constexpr int kLibraryTreeId = 10205;
    static constexpr int kPreviewId = 10207;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnFolderSelected(CPhotoLibTree* tree);
    void LayoutUpperPane();
    void ShowTreeMenu(CPhotoLibTree* tree, QPoint globalPos);
    bool m_bTreesFilled = false;
    bool m_bCreated = false;
};
