#pragma once
// The clip-art panel of the processing dialog: the sub-folders of the program's clip-art folder as a
// tree, the pictures of the chosen folder as thumbnails, and "追加" that puts the chosen picture on the
// canvas. The thumbnail cache of a folder is kept in the user's data folder: the program folder is
// read-only.

#include <QWidget>

class CPaintOwner;
class QAbstractButton;
class QTreeWidget;
class QZImageList;

class CClipartTreeDlg : public QWidget
{
    Q_OBJECT
public:
    explicit CClipartTreeDlg(CPaintOwner* canvas, QWidget* parent = nullptr);

    // The clip-art folder of the program (ends with '/').
    static QString ClipartFolder();
    // Where the thumbnail cache of one clip-art folder lives.
    static QString CachePath(const QString& folderName);

    // Shown for its tab: the selected folder loaded, the first one when none is selected.
    void ShowPanel();
    void LoadFolder(const QString& folderName);
    // Puts the list's current picture on the canvas; false when there is none or it cannot be read.
    bool OnAdd();

    QTreeWidget* m_tree = nullptr;
    QZImageList* m_list = nullptr;
    QAbstractButton* m_btnAdd = nullptr;

private:
    CPaintOwner* m_canvas;
};
