#pragma once
// The reference-drawing pane beside the photo list: the drawings of the photo focused in the main list,
// with their thumbnails, file names and titles, the import button and the drop target through which new
// drawings are attached to that photo. What it attaches goes through the frame's pending list.

#include "crefimagelist.h"

#include <QWidget>
#include <functional>

class CPhotoImageList;
class CProjectStore;
class QKeyEvent;
class QLabel;
class QMenu;
class QZIconButton;
class QZMenuButton;

class CRefDrawingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int IDD = 336;
    static constexpr int IDC_LIST = 201;
    static constexpr int IDC_COUNT = 1144;
    static constexpr int IDC_CLOSE = 1154;
    static constexpr int IDC_IMPORT = 1253;

    explicit CRefDrawingView(QWidget* parent = nullptr);

    bool Create(QWidget* parent, CPhotoImageList* photoList, CProjectStore* store);
    // Shows the drawings of the main list's item at listIndex. An index without a photo record empties
    // the pane: what is dropped then attaches to nothing rather than to a photo no longer focused.
    void ShowPhoto(const QString& folder, int listIndex);
    void Clear();
    void UpdateCount();
    // The import commands (32867 camera, 32868 folder, 32869 scanner) for the focused photo.
    void OnImport(int command);
    // Dropped files: the picture files among them attach to the pane's photo.
    void OnDropFiles(const QStringList& files);
    void OnCloseButton();
    // Delete anywhere in the pane asks the frame to delete the focused drawing; true when taken.
    bool PreTranslateKey(QWidget* target, QKeyEvent* key);
    // The drop effect for files dragged over the pane: none from inside the project folder.
    Qt::DropAction DropEffect(const QStringList& files) const;

    // The drawings' folder for every photo; empty: each photo's own folder.
    QString m_fixedFolder;
    int m_nPhotoRow = -1;
    int m_nListIndex = -1;
    QString m_szFolder;
    CRefImageList m_wndList;
    QZMenuButton* m_wndImport = nullptr;
    QZIconButton* m_wndClose = nullptr;
    QLabel* m_wndCount = nullptr;
    QLabel* m_wndTitle = nullptr; // the shown photo's title
    QMenu* m_pImportMenu = nullptr;

    // Set by the frame: attaches g_pendingImports to a photo row; runs an import dialog for a command
    // (1 when files are pending); the pane was closed; a command for the frame (32866); the context menu.
    std::function<int(int photoRow)> m_attach;
    std::function<int(int command)> m_runImport;
    std::function<void()> m_closed;
    std::function<void(int)> m_postCommand;
    std::function<QMenu*()> m_contextMenu;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CPhotoImageList* m_pPhotoList = nullptr;
    CProjectStore* m_pStore = nullptr;
};
