#pragma once
// The delivery viewer's window: the work-type tree and the preview on the left, the photo list with its
// category tabs on the right, the bottom bar, and the reference-drawing pane on the right edge. It reads a
// medium's PHOTO.XML / INDEX_C.XML into its own store and never writes to the medium.

#include "deliveryxmlfile.h"
#include "ostviewrules.h"
#include "photolibtree.h"
#include "photolisthost.h"

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>

class CImageWnd;
class CProjectStore;
class CRefDrawingView;
class CRightFrame;
class CSelect;
class QAction;
class QMenu;
class QSplitter;
class QZToolButton;

class COstviewFrame : public QMainWindow, public IPhotoListHost
{
    Q_OBJECT
public:
    // Frame commands that the main program does not have.
    static constexpr int ID_XML_OPEN = 32862;
    static constexpr int ID_PROJECT_INFO = 32864;
    static constexpr int ID_APP_ABOUT = 57664;

    // store: filled by each open; cacheRoot: the per-user folder of the media's thumbnail caches.
    COstviewFrame(CProjectStore* store, const QString& cacheRoot, bool photoDate);
    ~COstviewFrame() override;

    // Reads a delivery file and shows it; 1 on success, 0 when the file cannot be read (nothing changes,
    // m_unreadPath names the file that failed and m_unreadReason says where and why).
    int OpenXmlFile(const QString& path);
    // The start-up open of the file the command line or the medium gives: one that is missing or cannot
    // be read is named in a message, then the file chooser opens in its folder (the medium's root). An
    // empty path opens the chooser alone.
    void OpenAtStart(const QString& path);
    // Lists the photos of a tree item under the current category tab; the number listed.
    int ShowCategory(HTREEITEM item, int focusIndex);
    void OnCommand(int id);
    // Restores the window state kept from the last run.
    void RestoreState();
    // Opens the selection pane for photo printing (CSelect::ModePrint) or index sheets (ModeIndexPrint)
    // with the photos selected in the list; a second request in the same mode runs the job.
    void OpenSelectPane(int mode, BOOL counter);

    // Runs a modal dialog; tests replace it to answer for a person.
    std::function<int(QDialog*)> m_runDialog;
    // Asks for a file to open; tests replace it.
    std::function<QString(const QString& folder)> m_askXmlPath;

    std::unique_ptr<CDeliveryXmlFile> m_xml = std::make_unique<CDeliveryXmlFile>();
    QString m_xmlPath;
    QString m_unreadPath;
    QString m_unreadReason;
    CProjectStore* m_pStore = nullptr;
    QString m_cacheRoot;
    bool m_bPhotoDate = true;
    QSplitter* m_splitter = nullptr;
    QSplitter* m_leftSplitter = nullptr;
    CPhotoLibTree* m_tree = nullptr;
    CImageWnd* m_preview = nullptr;
    CRightFrame* m_pRight = nullptr;
    CRefDrawingView* m_pRefPanel = nullptr;
    CSelect* m_pSelect = nullptr;
    QWidget* m_pBottom = nullptr;
    QList<HTREEITEM> m_rowItems;
    QList<OstviewRules::ViewerTab> m_tabs;
    int m_disp = 2;
    int m_order = 0;
    bool m_orderAsc = true;
    int m_dispSankou = 0;

    // IPhotoListHost
    int GetCurTab() const override { return 0; }
    QString GetSelectedFolder(int tab) const override;
    void OnCategoryChanged() override;
    void UpdateZoomMenu() override;
    void ReloadCurrentFolder(bool full) override;
    void MoveSelectedPhoto(bool) override {}
    int WriteBackEditedPhoto(const QString&, int, const std::optional<QString>&, bool) override { return 0; }
    void ShowPreview(const QString& path) override;
    void PostCommand(int id) override;
    QMenu* ContextMenu(int sub) override;
    void DropFiles(const QStringList& files) override;
    QWidget* HostWindow() override { return this; }

    QAction* Action(int id) const;
    QString TitleText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildMenus();
    QWidget* BuildBottomBar();
    void RebuildTabs();
    void SetDisplayMode(int mode);
    void ApplySortOrder(int order, int ascending);
    // Checks or unchecks a command in the menu bar and in the list's view drop-downs alike.
    void SetCheck(int id, bool checked);
    void SetZoom(int command);
    void ShowViewer();
    void ShowPhotoInfo();
    void ShowProjectInfo();
    // The file chooser, in startFolder when given, else where the last file was chosen.
    void AskAndOpen(const QString& startFolder = QString());
    void SayUnread(const QString& path);
    void ToggleRefPanel();
    void Refresh();
    void SaveState();
    int RunDialog(QDialog* dialog);

    QMenu* m_contextMenu = nullptr;
    QMenu* m_printMenu = nullptr;
    std::map<int, QAction*> m_actions;
    bool m_stateSaved = false;
};
