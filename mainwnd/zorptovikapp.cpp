/*
 * Takes the program from its lock file to an open project and a main frame. InitInstance first
 * takes the lock, then asks for a project until one opens or the person gives up, and last builds
 * the frame on the global store. The lock stays in a member until ExitInstance, which must also
 * cope with a start that stopped half-way.
 */
#include "zorptovikapp.h"

#include "aboutdlg.h"
#include "appmsgbox.h"
#include "apppaths.h"
#include "commandids.h"
#include "mainframe.h"
#include "pendingimports.h"
#include "projectstore.h"
#include "settings.h"
#include "tovikopendlg.h"

#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>

CZorpTovikApp::CZorpTovikApp() = default;

CZorpTovikApp::~CZorpTovikApp() = default;

QString CZorpTovikApp::SingleInstanceLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Some sessions have no runtime folder; the temporary folder then holds the lock file.
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/ZorpTovikAppMutex.lock");
}

bool CZorpTovikApp::InitApplication()
{
    InitGlobalSettings();
    return true;
}

bool CZorpTovikApp::InitInstance()
{
    const QString lockPath = LockPath();
    m_pMutex = std::make_unique<QLockFile>(lockPath);
    // Only a lock whose process is gone counts as stale, never one that is merely old.
    m_pMutex->setStaleLockTime(0);
    if (!m_pMutex->tryLock(0)) {
        // The reason is read before the reset, which destroys the lock object that holds it.
        const bool heldByAnother = m_pMutex->error() == QLockFile::LockFailedError;
        m_pMutex.reset();
        if (heldByAnother)
            ShowAlreadyRunning();
        else
            ShowLockFailed(lockPath);
        return false;
    }

    QString root, archive, project;
    for (;;) {
        // The three strings live outside the loop, so after a failed open the dialog gets the
        // previous choice back. Leaving here keeps the lock; ExitInstance releases it.
        if (RunOpenDialog(root, archive, project) != IDOK)
            return false;
        const QString folder = AppPaths::WithSlash(root) + archive + '/' + project;
        const bool opened = g_projectStore.Open(folder, 1, 1);
        AppMsgBox(nullptr, g_projectStore.TakeErrors());
        if (opened)
            break;
    }
    // The open dialog may have run the settings dialog, which writes the registry.
    LoadRegistrySettings();
    m_pMainFrame = CreateMainFrame();
    return true;
}

int CZorpTovikApp::ExitInstance()
{
    if (m_pMutex) {
        m_pMutex->unlock();
        m_pMutex.reset();
    }
    g_pendingImports.clear();
    g_projectStore.Close();
    return 0;
}

void CZorpTovikApp::OnAppAbout()
{
    CAboutDlg dlg;
    dlg.DoModal();
}

void CZorpTovikApp::ShowAlreadyRunning()
{
    QMessageBox::critical(nullptr, QString(), QStringLiteral("このアプリケーションは既に起動中です。"));
}

void CZorpTovikApp::ShowLockFailed(const QString& lockPath)
{
    QMessageBox::critical(nullptr, QString(),
                          QStringLiteral("起動の確認に使うファイルを作成できないため、起動できません。\n%1")
                              .arg(QDir::toNativeSeparators(lockPath)));
}

int CZorpTovikApp::RunOpenDialog(QString& root, QString& archive, QString& project)
{
    return TovikOpenDlg(root, archive, project, QString());
}

CMainFrame* CZorpTovikApp::CreateMainFrame()
{
    CMainFrame* frame = CMainFrame::CreateAndShow(&g_projectStore);
    // The command captures this object, which must therefore outlive the frame's use of it.
    if (frame)
        frame->RegisterCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    return frame;
}
