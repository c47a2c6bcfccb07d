#pragma once
// The main program's start-up and exit: one running instance, the choice of a project, the project
// opened in the store, the main frame, and the tidy-up at exit.

#include <QLockFile>
#include <QString>
#include <memory>

class CMainFrame;

class CZorpTovikApp
{
public:
    CZorpTovikApp();
    virtual ~CZorpTovikApp();

    // The process-wide settings.
    bool InitApplication();
    // The start-up sequence; false ends the program (ExitInstance still runs).
    bool InitInstance();
    int ExitInstance();
    void OnAppAbout();

    // The lock file that keeps the program to one running instance.
    static QString SingleInstanceLockPath();

    CMainFrame* MainFrame() const { return m_pMainFrame; }

protected:
    // What a person sees and chooses; tests replace these.
    virtual void ShowAlreadyRunning();
    // The lock file could not be made (no such folder, no room, no permission).
    virtual void ShowLockFailed(const QString& lockPath);
    virtual QString LockPath() const { return SingleInstanceLockPath(); }
    virtual int RunOpenDialog(QString& root, QString& archive, QString& project);
    virtual CMainFrame* CreateMainFrame();

private:
    std::unique_ptr<QLockFile> m_pMutex;
    CMainFrame* m_pMainFrame = nullptr;
};
