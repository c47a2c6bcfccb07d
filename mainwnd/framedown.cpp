/*
 * Builds the bottom bar and turns its clicks into commands for the host window or into started
 * programs. Create records the host window and program folder and then calls OnInitialUpdate,
 * which makes the buttons, popups and progress control and routes their commands to OnCommand.
 * OnCommand translates button ids, forwards known menu ids, starts album programs, or runs the
 * mail path. UpdateButtons works on the same widgets and popups, asking the caller about ordinary
 * commands and the disk about album programs. The widget pointers are null until OnInitialUpdate
 * has run, which the resize and update code allows for.
 */
#include "framedown.h"

#include "appmsgbox.h"
#include "commandids.h"
#include "maildlg.h"
#include "mainmenus.h"
#include "qzcommand.h"
#include "qzimagelist.h"
#include "qzmenubutton.h"
#include "qzprogressctrl.h"
#include "qzskinbitmap.h"
#include "qztoolbutton.h"
#include "settings.h"
#include "winhelpers.h"

#include <QFileInfo>
#include <QMenu>
#include <QProcess>

namespace {

constexpr COLORREF kFace = 0x5E7595;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kProgressWidth = 105, kProgressHeight = 15;
// Buttons of the form, in pixels: 39 x 38 dialog units at y 3.
constexpr int kDownButtonWidth = 58, kDownButtonHeight = 57, kButtonTop = 4;

// Commands the bar hands on to the host window.
constexpr int kDownForwarded[] = {
    ID_IMPORT_CAMERA, ID_IMPORT_SCANNER, ID_IMPORT_FOLDER, ID_PHOTO_COLOR_CORRECT, ID_PHOTO_PROCESS,
    ID_PHOTO_RESIZE,  ID_PHOTO_PANORAMA, ID_FILE_PRINT,    ID_FILE_ALBUM_CREATE,   ID_FILE_PRINT_INDEX};

} // namespace

CFrameDown::CFrameDown(QWidget* parent) : QZFrameDlg(kFormId, parent)
{
    // Held as a replaceable function so that OnMail can run without opening a window. The files
    // are set before DoModal because that call blocks until the dialog closes.
    m_runMail = [](const QStringList& files) {
        CMailDlg dlg;
        dlg.m_files = files;
        dlg.DoModal();
    };
}

bool CFrameDown::Create(QZSkinBitmap*, int unused, const QRect& rect, QWidget* parent, QWidget* notify)
{
    // Both members are set before the window exists, so nothing that runs during creation or the
    // initial update finds them unset.
    m_pNotifyWnd = notify;
    m_programDir = g_strAppDir;
    if (!CreatePlain(unused, rect, parent, kFormId))
        return false;
    // Reached once per successful creation. A second call would build a second set of widgets over
    // the first, because nothing there checks for existing ones.
    OnInitialUpdate();
    return true;
}

void CFrameDown::OnInitialUpdate()
{
    m_pBarMenu = BuildPopupMenu(MainMenu::Bar, this);
    const QList<QAction*> popups = m_pBarMenu->actions();
    struct MenuButtonDef
    {
        QZMenuButton** button;
        int id;
        const char* caption;
        int x;
        int popup;
        const char* icon;
    };
    // The popup column is a position in the bar menu's actions, so that menu needs at least four
    // entries, each with a submenu, in this order. The x values share a 60 pixel pitch with the
    // tool buttons below: 6, 66, 186 and 306 here, 126 and 246 there, leaving 2 pixels between
    // buttons 58 wide.
    const MenuButtonDef menuButtons[] = {
        {&m_btnImport, IDC_IMPORT, "写真取込", 6, 0, "244"},
        {&m_btnCorrect, IDC_CORRECT, "写真補正", 66, 1, "260"},
        {&m_btnPrint, IDC_PRINT, "印刷", 186, 2, "247"},
        {&m_btnAlbum, IDC_ALBUM, "アルバム", 306, 3, "249"},
    };
    for (const MenuButtonDef& def : menuButtons) {
        auto* button = new QZMenuButton(this);
        button->Create(popups.value(def.popup)->menu(), QString::fromUtf8(def.caption),
                       QRect(def.x, kButtonTop, kDownButtonWidth, kDownButtonHeight), this, def.id);
        button->SetBkColor(kFace);
        button->SetTextColor(kWhite);
        button->SetFrameColor(kWhite);
        button->m_bShowCaption = 1;
        button->LoadIcon(QString::fromLatin1(def.icon), 32, 32, 2);
        *def.button = button;
    }
    struct ToolButtonDef
    {
        QZToolButton** button;
        int id;
        const char* caption;
        int x;
        const char* icon;
    };
    const ToolButtonDef toolButtons[] = {
        {&m_btnInfo, IDC_INFO, "写真情報", 126, "356"},
        {&m_btnOutput, IDC_OUTPUT, "XML出力", 246, "357"},
        {&m_btnMail, IDC_MAIL, "メール", 444, "248"},
    };
    for (const ToolButtonDef& def : toolButtons) {
        auto* button = new QZToolButton(this);
        button->Create(QString::fromUtf8(def.caption),
                       QRect(def.x, kButtonTop, kDownButtonWidth, kDownButtonHeight), this, def.id);
        SetupToolButton(button, kFace, kWhite, 0, 0, kFace, kWhite);
        button->SetTextColor(kWhite);
        button->LoadIcon(QString::fromLatin1(def.icon), 32, 32, 2);
        *def.button = button;
    }
    // Only the display is affected: IDC_MAIL is still answered by OnCommand.
    m_btnMail->hide();
    m_wndProgress = new QZProgressCtrl(this);
    m_wndProgress->Create(&g_skin106, 0, QRect(width() - 115, height() - 20, kProgressWidth, kProgressHeight),
                          this, kProgressId);
    m_wndProgress->SetBkColor(kFace);
    m_wndProgress->ShowPercent(1);
    m_wndProgress->hide();
    SetBkColor(g_crSkin1);
    SetFillColor(kFace);
    SetFrameColor(kWhite);
    InstallCommandHandler(this, [this](const QZCommandEvent& e) { return OnCommand(e.id()); });
}

// The name is appended directly, so m_programDir must end with a separator. The file is looked up
// anew on each call, and an id other than the two album commands gives false.
bool CFrameDown::CanStartAlbumProgram(int id) const
{
    if (id == ID_TOOL_ALBUM_EDIT)
        return QFileInfo(m_programDir + QStringLiteral("TovikAlbum")).isExecutable();
    if (id == ID_TOOL_ALBUM_VIEWER)
        return QFileInfo(m_programDir + QStringLiteral("Pagewalk")).isExecutable();
    return false;
}

void CFrameDown::UpdateButtons(const std::function<bool(int)>& commandEnabled)
{
    // Looked up once per update, so the menu loop below does not go to the disk for each item.
    const bool haveAlbum = CanStartAlbumProgram(ID_TOOL_ALBUM_EDIT);
    const bool haveViewer = CanStartAlbumProgram(ID_TOOL_ALBUM_VIEWER);
    // The album ids are answered here and do not reach commandEnabled.
    auto enabled = [&](int id) {
        if (id == ID_TOOL_ALBUM_EDIT)
            return haveAlbum;
        if (id == ID_TOOL_ALBUM_VIEWER)
            return haveViewer;
        return commandEnabled(id);
    };
    for (QZMenuButton* button : {m_btnImport, m_btnCorrect, m_btnPrint, m_btnAlbum}) {
        if (!button || !button->m_pMenu)
            continue;
        bool any = false;
        for (QAction* action : button->m_pMenu->actions()) {
            // Separators and submenus keep their state and do not count towards enabling the
            // button, so a popup holding nothing else greys it.
            if (action->isSeparator() || action->menu())
                continue;
            // The command id travels in the action's data. One usable item is enough: with three
            // items and only the last enabled, the button stays enabled.
            action->setEnabled(enabled(action->data().toInt()));
            any = any || action->isEnabled();
        }
        button->setEnabled(any);
    }
    // One installed program keeps the button visible; the loop above has already greyed the item
    // of the other.
    if (m_btnAlbum)
        m_btnAlbum->setVisible(haveAlbum || haveViewer);
    if (m_btnInfo)
        m_btnInfo->setEnabled(commandEnabled(ID_PHOTO_INFO_INPUT));
    if (m_btnOutput)
        m_btnOutput->setEnabled(commandEnabled(ID_FILE_XML_OUTPUT));
}

// The program folder also becomes the new process's working directory. The result is false when
// the start itself fails, too.
bool CFrameDown::StartProgram(const QString& programDir, const QString& name)
{
    const QString path = programDir + name;
    if (!QFileInfo(path).isExecutable())
        return false;
    return QProcess::startDetached(path, QStringList(), programDir);
}

bool CFrameDown::OnCommand(int id)
{
    switch (id) {
    case IDC_INFO:
        PostCommand(m_pNotifyWnd, ID_PHOTO_INFO_INPUT, 0, nullptr);
        return true;
    case IDC_OUTPUT:
        PostCommand(m_pNotifyWnd, ID_FILE_XML_OUTPUT, 0, nullptr);
        return true;
    case IDC_MAIL:
        OnMail();
        return true;
    // A missing album program is not reported.
    case ID_TOOL_ALBUM_EDIT:
        StartProgram(m_programDir, QStringLiteral("TovikAlbum"));
        return true;
    case ID_TOOL_ALBUM_VIEWER:
        StartProgram(m_programDir, QStringLiteral("Pagewalk"));
        return true;
    default:
        break;
    }
    // Ids are passed on unchanged. A new popup command needs an entry in kDownForwarded or a case
    // above, otherwise it returns false here as not handled.
    for (int forwarded : kDownForwarded)
        if (forwarded == id) {
            PostCommand(m_pNotifyWnd, id, 0, nullptr);
            return true;
        }
    return false;
}

void CFrameDown::resizeEvent(QResizeEvent* event)
{
    QZFrameDlg::resizeEvent(event);
    // A resize can arrive before the control exists. In a bar 600 by 64 the control goes to x 485,
    // y 41, which leaves 10 pixels at the right and 7 below.
    if (m_wndProgress)
        m_wndProgress->setGeometry(width() - 115, height() - 23, kProgressWidth, 16);
}

// The message is written only when the returned list is empty, and its text tells an empty list
// from a missing choice.
QStringList CFrameDown::MailFiles(QZImageList* list, QString* message)
{
    if (!list || list->GetItemCount() == 0) {
        *message = QStringLiteral("メール送信を行う写真がありません。");
        return {};
    }
    QList<QZImageListItem*> selected;
    if (list->GetSelectedItems(&selected) > 0) {
        QStringList files;
        for (const QZImageListItem* item : selected)
            files << item->path;
        return files;
    }
    // Reached only with nothing selected; a negative index means there is no current item either.
    QZImageListItem current;
    if (list->GetCurSel(&current) < 0) {
        *message = QStringLiteral("メール送信を行う写真を選択して下さい。");
        return {};
    }
    return {current.path};
}

void CFrameDown::OnMail()
{
    QString message;
    const QStringList files = MailFiles(m_pPhotoList, &message);
    // An empty result is the sole sign of failure, and the message is filled in whenever it
    // occurs. A null photo list ends up here as well.
    if (files.isEmpty()) {
        AppMsgBox(this, message, QStringLiteral("メール送信"), MB_ICONEXCLAMATION);
        return;
    }
    m_runMail(files);
}
