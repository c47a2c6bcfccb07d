/*
 * Handles the commands for photo information, project information and reference drawings. The
 * constructor registers them with the main frame, and AttachPane gives the drawings pane callbacks
 * into the same object. A drawing import takes two steps: RunDrawingImport shows the dialog, and
 * AttachPendingDrawings puts the pending files on a photo. The project state lives in the frame
 * and its store, which the methods look up at each call.
 */
#include "infocommandhandler.h"

#include "appmsgbox.h"
#include "commandids.h"
#include "cselect.h"
#include "importsourcedlg.h"
#include "mainframe.h"
#include "pendingimports.h"
#include "photocommandhandler.h"
#include "photoinfodlg.h"
#include "projectinfodlg.h"
#include "projectstore.h"
#include "refdrawingview.h"
#include "rightframe.h"
#include "twainimportdlg.h"

#include <QDir>

CInfoCommandHandler::CInfoCommandHandler(CMainFrame* frame) : QObject(frame), m_frame(frame)
{
    frame->RegisterCommand(ID_PHOTO_INFO_INPUT, [this] { ShowPhotoInfo(); });
    frame->RegisterCommand(ID_FILE_PROJECT_INFO, [this] { ShowProjectInfo(); });
    frame->RegisterCommand(ID_VIEW_REF_DRAWINGS, [this] { ToggleRefPane(); });
    frame->RegisterCommand(ID_REF_DRAWING_DELETE, [this] { DeleteFocusedDrawing(); });
    // Each command captures its own id. The pane is looked up when the command runs, and without
    // one nothing happens.
    for (int id : {ID_REF_IMPORT_CAMERA, ID_REF_IMPORT_FOLDER, ID_REF_IMPORT_SCANNER})
        frame->RegisterCommand(id, [this, id] {
            if (m_frame->m_pRefView)
                m_frame->m_pRefView->OnImport(id);
        });
}

int CInfoCommandHandler::ShowProjectInfo()
{
    CProjectStore* store = m_frame->m_pStore;
    if (!store || !store->m_bLoaded)
        return 0;
    // Both are taken before the dialog, which edits the store's own block; the folder on disk
    // still has the old name afterwards.
    const QString keptFolder = store->GetFolder(1);
    const QString keptName = store->m_info.ProjectName;
    int result;
    {
        QZImageList::LoaderPause pause(&m_frame->m_pRightFrame->m_wndList);
        CProjectInfoDlg dlg(m_frame, store);
        result = dlg.DoModal();
    }
    // 2 is the value of IDCANCEL, so neither a rename nor a save follows.
    if (result == 2)
        return result;
    const QString newName = store->m_info.ProjectName;
    if (newName != keptName) {
        // Closing the project writes the edited block into the folder, which then takes the new name.
        QDir archive(keptFolder);
        archive.cdUp();
        // The new folder is a sibling of the old one: /data/Old becomes /data/New. If the rename
        // fails with the project still loaded, the old name goes back into the store so that it
        // matches the folder.
        if (!m_frame->RenameFolderOnDisk(archive.filePath(newName), keptFolder, true) && store->m_bLoaded) {
            store->m_info.ProjectName = keptName;
            store->SetModified(1);
        }
    }
    store->SaveInfo();
    m_frame->SetTitle();
    return result;
}

void CInfoCommandHandler::AttachPane(CRefDrawingView* pane)
{
    pane->m_attach = [this](int row) { return AttachPendingDrawings(row); };
    pane->m_runImport = [this](int command) { return RunDrawingImport(command); };
    pane->m_postCommand = [this](int id) { m_frame->PostCommand(id); };
    pane->m_contextMenu = [this] { return m_frame->ContextMenu(2); };
    pane->m_closed = [this] { m_frame->OnRefPaneClosed(); };
}

int CInfoCommandHandler::AttachPendingDrawings(int photoRow)
{
    CProjectStore* store = m_frame->m_pStore;
    // The photo may be gone since the files were chosen: they attach to nothing then.
    if (!store || photoRow < 0 || photoRow >= store->GetPhotoCount()) {
        g_pendingImports.clear();
        return 0;
    }
    // The photo handler is found as a child of the frame; without it nothing is attached and the
    // answer is 0.
    auto* photos = m_frame->findChild<CPhotoCommandHandler*>();
    const int added = photos ? photos->ImportPendingRefDrawings(photoRow) : 0;
    m_frame->UpdateRefPane();
    return added;
}

int CInfoCommandHandler::RunDrawingImport(int command)
{
    // The pause holds until the method returns, which covers either dialog.
    QZImageList::LoaderPause pause(&m_frame->m_pRightFrame->m_wndList);
    if (command == ID_REF_IMPORT_SCANNER) {
        CTwainImportDlg dlg;
        dlg.m_nRefDrawing = 1;
        dlg.m_pStore = m_frame->m_pStore;
        return dlg.DoModal();
    }
    CImportSourceDlg dlg;
    // Any command other than the scanner's or the folder's is treated as the camera.
    dlg.m_nFolderSource = command == ID_REF_IMPORT_FOLDER ? 1 : 0;
    dlg.m_nRefDrawing = 1;
    dlg.m_pStore = m_frame->m_pStore;
    return dlg.DoModal();
}

void CInfoCommandHandler::ToggleRefPane()
{
    // The two side panes share their place: the selection pane gives way to the drawings.
    if (m_frame->m_pSelect && !m_frame->m_pSelect->isHidden()) {
        m_frame->m_pSelect->OnCloseButton();
        // The drawings may already be back once the selection pane has closed, hence the check. On
        // other tabs the selection pane just closes.
        if (!m_frame->IsRefPaneVisible() && m_frame->GetCurTab() == 0)
            m_frame->ShowRefPane();
        return;
    }
    if (m_frame->IsRefPaneVisible()) {
        m_frame->m_pRefView->OnCloseButton();
        return;
    }
    if (m_frame->GetCurTab() == 0)
        m_frame->ShowRefPane();
    else
        m_frame->m_bDispSankou = 1; // shown when the library tab comes back
}

bool CInfoCommandHandler::DeleteFocusedDrawing()
{
    CRefDrawingView* pane = m_frame->m_pRefView;
    CProjectStore* store = m_frame->m_pStore;
    // A hidden pane or a photo row out of range counts as no selection and ends in the same
    // message.
    const bool shown = pane && m_frame->IsRefPaneVisible() && store && pane->m_nPhotoRow >= 0 &&
                       pane->m_nPhotoRow < store->GetPhotoCount();
    const int drawing = shown ? pane->m_wndList.CurrentItem() : -1;
    if (drawing < 0 || drawing >= pane->m_wndList.GetItemCount()) {
        AppMsgBox(m_frame, QStringLiteral("削除する参考図を選択して下さい。"), QStringLiteral("参考図削除"),
                  MB_ICONEXCLAMATION);
        return false;
    }
    if (AppMsgBox(m_frame, QStringLiteral("選択の参考図を削除しますか？"), QStringLiteral("参考図削除"),
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    pane->m_wndList.ExitWaitThread(0);
    // The store goes first: the row leaves the list only when the deletion succeeded, so a failed
    // one keeps its drawing on show. The same index serves both, so the list and the store must
    // keep the same order.
    if (!store->DeleteReference(pane->m_nPhotoRow, drawing, pane->m_szFolder, 1)) {
        m_frame->ShowStoreErrors();
        AppMsgBox(m_frame, QStringLiteral("参考図を削除できませんでした。"), QStringLiteral("参考図削除"),
                  MB_ICONEXCLAMATION);
        return false;
    }
    pane->m_wndList.DeleteItem(drawing, 0);
    pane->UpdateCount();
    pane->m_wndList.viewport()->update();
    m_frame->m_pRightFrame->m_wndList.viewport()->update();
    return true;
}

int CInfoCommandHandler::ShowPhotoInfo()
{
    CProjectStore* store = m_frame->m_pStore;
    if (!store || !store->m_bLoaded || !m_frame->m_pRightFrame)
        return 0;
    CPhotoImageList& list = m_frame->m_pRightFrame->m_wndList;
    if (list.GetItemCount() == 0)
        return 0;
    int result;
    {
        // The enclosing block ends the pause before the list is repainted.
        QZImageList::LoaderPause pause(&list);
        CPhotoInfoDlg dlg(m_frame);
        dlg.SetPhotoList(store, &list, list.CurrentItem());
        dlg.m_attachDrawings = [this](int row) { return AttachPendingDrawings(row); };
        result = dlg.DoModal();
    }
    // Only IDOK, which is 1, saves and refreshes; the focus goes back to the list either way.
    if (result == 1) {
        store->SaveInfo();
        list.viewport()->update();
        m_frame->UpdateRefPane();
    }
    list.setFocus();
    return result;
}
