#pragma once
// A real project opened in the sandbox with a folder of source pictures, for the photo file tests.

#include "database.h"
#include "projectfixture.h"
#include "projectstore.h"
#include "sandbox.h"
#include "settings.h"

#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

class ProjectTest : public ::testing::Test
{
protected:
    // Opens the project <lib>/2006年/<name>/ with fresh settings; output is the "Output" setting.
    void OpenProject(const QString& name, const QString& sourceFolder, int output)
    {
        InitGlobalSettings();
        g_appIni.Quarry = 41;
        g_appIni.AutoResize = 0;
        g_appIni.Output = output;
        lib = TestSandbox::NewFolder(QStringLiteral("lib"));
        folder = ProjectFixture::MakeProject(lib, QStringLiteral("2006年"), name);
        ASSERT_FALSE(folder.isEmpty());
        ASSERT_TRUE(store.Open(folder, true, true));
        sources = TestSandbox::NewFolder(sourceFolder);
    }

    // A picture in the source folder.
    QString source(const QString& name, int width = 64, int height = 48)
    {
        const QString path = sources + name;
        EXPECT_TRUE(ProjectFixture::WriteImage(path, width, height));
        return path;
    }

    int rowCount(const QString& table = QStringLiteral("TPhoto"))
    {
        CDbStatement s(store.m_db, QStringLiteral("SELECT count(*) FROM %1").arg(SqlIdentifier(table)));
        return s.Next() ? s.Int(0) : -1;
    }

    QString lib, folder, sources;
    CProjectStore store;
};

// Runs work in a child process, which writes a byte to stepFd after each step, and kills the child once
// it has taken steps steps (or has ended). Call through ASSERT_NO_FATAL_FAILURE.
inline void KillAfterSteps(int steps, const std::function<void(int stepFd)>& work)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        work(pipeFds[1]);
        _exit(0);
    }
    close(pipeFds[1]);
    char c;
    for (int done = 0; done < steps && read(pipeFds[0], &c, 1) == 1; ++done) {
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFds[0]);
}
