#pragma once
// The main window's library dialogs: photo search and the jump from a result to its folder, moving
// photos between the unsorted area and the project, the work-type master and the photo categories.
// It registers its commands with the frame it belongs to.

#include <QObject>

class CMainFrame;

class CLibraryCommandHandler : public QObject
{
    Q_OBJECT
public:
    explicit CLibraryCommandHandler(CMainFrame* frame);

    // The search dialog; on OK the results on the 検索結果 tab. The number of photos found (0 cancelled).
    int RunPhotoSearch();
    // From the focused search result to its folder, in the tree that holds it, with the photo focused.
    void JumpToResultFolder();
    void MoveSelectedPhotos();
    void EditWorkTypeMaster();
    void EditCategories();

private:
    CMainFrame* m_frame;
};
