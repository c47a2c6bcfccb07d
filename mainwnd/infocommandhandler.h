#pragma once
// The main window's information commands: the photo information dialog on the list's photos, the
// project information dialog with the rename of the project folder that a new 工事名称 asks for, and the
// reference-drawing pane's commands (show or hide, import, delete). It registers its commands with the
// frame it belongs to.

#include <QObject>

class CMainFrame;
class CRefDrawingView;

class CInfoCommandHandler : public QObject
{
    Q_OBJECT
public:
    explicit CInfoCommandHandler(CMainFrame* frame);

    // The photo information dialog on the list's photos from the focused one; 1 (OK) when it wrote
    // anything, 2 otherwise, 0 when it did not run (no project or no photo in the list).
    int ShowPhotoInfo();
    // The project information dialog; a new 工事名称 renames the project folder before the information
    // file is written into it (on failure the old name stays). The dialog's result.
    int ShowProjectInfo();
    // Attaches the pending files to a photo row as drawings (the photo commands' import) and shows them
    // in the pane; the number attached.
    int AttachPendingDrawings(int photoRow);

    // Gives the frame's reference-drawing pane its services; called once the pane exists.
    void AttachPane(CRefDrawingView* pane);
    // Command 32859: the pane on or off.
    void ToggleRefPane();
    // Command 32866: deletes the pane's focused drawing after the question; true when deleted.
    bool DeleteFocusedDrawing();
    // Runs the import dialog of a drawing command in drawing mode; 1 when files are pending.
    int RunDrawingImport(int command);

private:
    CMainFrame* m_frame;
};
