#pragma once
// The figure pane of the album editor: the clip-art folders of the program and their pictures.

#include <QWidget>

class CAlbumDlg;
class QTreeWidget;
class QZImageList;
class QZToolButton;

class CAlbumFigurePane : public QWidget
{
    Q_OBJECT
public:
    CAlbumFigurePane(CAlbumDlg* owner, QWidget* parent);

    void LoadFolders();
    void OnAdd();

    QTreeWidget* Tree() const { return m_pTree; }
    QZImageList* List() const { return m_pList; }

private:
    void LoadSelectedFolder();

    CAlbumDlg* m_pOwner;
    QTreeWidget* m_pTree = nullptr;
    QZImageList* m_pList = nullptr;
    QZToolButton* m_pAdd = nullptr;
};
