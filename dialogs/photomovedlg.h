#pragma once
// The photo move dialog ("写真移動"): the destination folder for photos chosen in the main window, in
// the project (photos from the unsorted area) or in the unsorted area (photos from the project), shown as
// a folder tree with photo counts. It moves nothing itself.

#include "dialogbackground.h"

#include "modaldialog.h"

class CPhotoLibTree;
class CProjectStore;
class QZPushButton;

class CPhotoMoveDlg : public CModalDialog
{
    Q_OBJECT
public:
    explicit CPhotoMoveDlg(QWidget* parent = nullptr);

    // 1: the photos come from the unsorted area and go into the project; 0: the other way.
    int m_nMode = 0;
    // Before DoModal (mode 1): the folder to select, relative to the project folder. After IDOK: the
    // chosen folder's full path ending with '/'.
    QString m_szFolderPath;
    CProjectStore* m_pStore;

    bool OnInitDialog() override;
    // The chosen folder into m_szFolderPath; false (the dialog stays) without a folder that can take
    // photos.
    bool OnOK();

    CPhotoLibTree* m_tree = nullptr;
    QZPushButton* m_ok = nullptr;
    QZPushButton* m_cancel = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnSelectionChanged();

    DialogBackground m_background;
};
