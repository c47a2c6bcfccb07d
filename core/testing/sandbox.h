#pragma once
// Every test process runs in a private folder: HOME, the XDG folders, the settings store,
// the data root, the work folder and the user's data folder all point inside it.

#include <QByteArray>
#include <QString>

namespace TestSandbox {

// Sets the environment; called by the test main before the application object exists.
void Init();
// Removes the sandbox with everything the tests left in it; called when the tests have run.
void Cleanup();
// The sandbox's root folder (ends with '/').
QString Root();
// A fresh empty folder inside the sandbox (ends with '/').
QString NewFolder(const QString& hint = QStringLiteral("dir"));
// The source tree (for fixtures checked into tests/data folders).
QString SourceDir();
// Makes folder a project as the program makes one: the template database from the program folder and
// an information file naming the project. The folder, or empty on failure.
QString MakeProjectFolder(const QString& folder, const QString& name);
// A program named name in a fresh folder that appends its arguments, one call per line, to the file
// log; for settings that name an outside program. Its path.
QString RecordingProgram(const QString& name, const QString& log);
// Points SANE at a configuration folder of the sandbox whose dll.conf lists only SANE's test backend (one
// colour device), or no backend with testBackend false. SANE reads the folder's place once per process.
void ConfigureSane(bool testBackend);

// Changes the environment while no worker of the thumbnail pool or of Qt's global pool runs: the image
// libraries they call read the environment, and adding a variable can move the array being read.
void SetEnv(const char* name, const QByteArray& value);
void UnsetEnv(const char* name);

// Points an environment variable elsewhere for the life of the object; one that was not set is unset again.
class EnvOverride
{
public:
    EnvOverride(const char* name, const QString& value);
    ~EnvOverride();
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had = false;
};

} // namespace TestSandbox
