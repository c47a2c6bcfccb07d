#pragma once
// The photo pane of the album editor: the project's folders, the photos of the chosen folder and the
// reference drawings of the chosen photo, with 追加 (put on the page) and 変更 (replace a frame's photo).

#include "wintypes.h"

#include <QList>
#include <QWidget>

class CAlbumDlg;
class CPhotoImageList;
class CPhotoLibTree;
class QSplitter;
class CRefImageList;
class QZIconButton;
class QZToolButton;

class CAlbumPhotoPane : public QWidget
{
    Q_OBJECT
public:
    CAlbumPhotoPane(CAlbumDlg* owner, QWidget* parent);
    ~CAlbumPhotoPane() override;

    // Fills the tree and the lists from the open project; 0 without one.
    BOOL LoadProject();
    void LoadReferences(int photoRow);
    void ToggleReferences();
    void RestoreSplitters();
    void SaveSplitters();
    void OnAdd();
    void OnReplace();
    // 工事読込: another project through the project chooser, shown in the pane.
    void OnReadProject();

    CPhotoLibTree* Tree() const { return m_pTree; }
    CPhotoImageList* PhotoList() const { return m_pPhotoList; }
    CRefImageList* RefList() const { return m_pRefList; }
    QSplitter* Splitter() const { return m_pSplitter; }
    BOOL m_bPhotoListActive = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadSelectedFolder();
    void OnPhotoSelChanged(int index);

    CAlbumDlg* m_pOwner;
    QZToolButton* m_pAdd = nullptr;
    QZToolButton* m_pReplace = nullptr;
    QZToolButton* m_pProject = nullptr;
    QZIconButton* m_pRefToggle = nullptr;
    CPhotoLibTree* m_pTree = nullptr;
    CPhotoImageList* m_pPhotoList = nullptr;
    CRefImageList* m_pRefList = nullptr;
    QSplitter* m_pSplitter = nullptr;
    QList<int> m_shownSizes;
    bool m_bSplittersRestored = false;
    QString m_refFolder;
};
