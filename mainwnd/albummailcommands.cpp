/*
 * Connects two frame commands to their work. Album export runs a modal dialog prepared from the
 * library tree, the store and the main list's sorting; mail is only passed on to the bottom bar.
 */
#include "albummailcommands.h"

#include "albumexportdlg.h"
#include "commandids.h"
#include "framedown.h"
#include "mainframe.h"
#include "projectstore.h"
#include "qzcommand.h"
#include "rightframe.h"
#include "settingkeys.h"
#include "settings.h"

void RunAlbumExport(CMainFrame* frame)
{
    CPhotoLibTree& tree = frame->m_pLeftFrame->m_treeLibrary;
    tree.NumberPhotosByFolder(tree.RootItem(), 0, *frame->m_pStore);
    SettingKeys::AlbumMailOrder.Set(quint32(frame->m_nOrder));
    // Ascending unless the list reports otherwise through the pointer.
    int ascending = 1;
    frame->m_pRightFrame->m_wndList.GetSortOrder(&ascending);
    CAlbumExportDlg dlg(frame);
    dlg.m_pStore = frame->m_pStore;
    dlg.m_nSortOrder = frame->m_nOrder;
    dlg.m_bAscending = ascending;
    dlg.DoModal();
}

void RegisterAlbumAndMailCommands(CMainFrame* frame)
{
    frame->m_pFrameDown->m_pPhotoList = &frame->m_pRightFrame->m_wndList;
    // Both lambdas keep the frame pointer, so the frame must outlive its registered commands.
    frame->RegisterCommand(ID_FILE_ALBUM_CREATE, [frame] { RunAlbumExport(frame); });
    // The bottom bar's mail button runs mail for the main list's photos.
    frame->RegisterCommand(ID_TOOL_MAIL,
                           [frame] { PostCommand(frame->m_pFrameDown, CFrameDown::IDC_MAIL, 0, nullptr); });
}
