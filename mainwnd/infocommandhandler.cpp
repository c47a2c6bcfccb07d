#include "infocommandhandler.h"

#include "commandids.h"
#include "mainframe.h"
#include "photocommandhandler.h"
#include "photoinfodlg.h"
#include "projectstore.h"
#include "rightframe.h"

CInfoCommandHandler::CInfoCommandHandler(CMainFrame* frame) : QObject(frame), m_frame(frame)
{
    frame->RegisterCommand(ID_PHOTO_INFO_INPUT, [this] { ShowPhotoInfo(); });
}

int CInfoCommandHandler::AttachPendingDrawings(int photoRow)
{
    auto* photos = m_frame->findChild<CPhotoCommandHandler*>();
    return photos ? photos->ImportPendingRefDrawings(photoRow) : 0;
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
        QZImageList::LoaderPause pause(&list);
        CPhotoInfoDlg dlg(m_frame);
        dlg.SetPhotoList(store, &list, list.m_nCurItem);
        dlg.m_attachDrawings = [this](int row) { return AttachPendingDrawings(row); };
        result = dlg.DoModal();
    }
    if (result == 1) {
        store->SaveInfo();
        list.viewport()->update();
    }
    list.setFocus();
    return result;
}
