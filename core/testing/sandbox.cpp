#include "sandbox.h"

#include "apppaths.h"
#include "codec.h"
#include "database.h"
#include "projectstore.h"
#include "thumbnailpool.h"
#include "tovikinfo.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThreadPool>
#include <dlfcn.h>
#include <link.h>
#include <malloc.h>
#include <memory>

namespace TestSandbox {

namespace {
std::unique_ptr<QTemporaryDir> g_root;
QAtomicInt g_counter;

// For Init only: no worker runs yet, and SetEnv would make the thumbnail pool before the environment it
// reads is in place.
void setEnv(const char* name, const QString& value)
{
    qputenv(name, value.toLocal8Bit());
}

// Done once for a process that scans with SANE's test backend.
void prepareSaneTestBackend()
{
    static const bool kept = [] {
        // The test backend's reader thread is cancelled asynchronously the moment its last byte is read,
        // while it may still be freeing its picture buffer: cancelled inside free() it dies holding its
        // malloc arena's lock and the join in sane_read never returns. Its buffer (64 KiB for a solid
        // picture) is kept out of the arenas, so the free the cancel can land in takes no lock.
        mallopt(M_MMAP_THRESHOLD, 64 * 1024);
        // SANE unloads its backends at sane_exit, and LeakSanitizer can name a leak only in a library still
        // loaded at the end: the backend stays loaded, so that what it loses itself is told by its name (and
        // suppressed as SANE's).
        void* sane = dlopen("libsane.so.1", RTLD_NOW | RTLD_LOCAL);
        link_map* map = nullptr;
        if (!sane || dlinfo(sane, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
            return false;
        const QString backend =
            QFileInfo(QFile::decodeName(map->l_name)).path() + QStringLiteral("/sane/libsane-test.so.1");
        return dlopen(QFile::encodeName(backend).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) !=
               nullptr;
    }();
    Q_UNUSED(kept);
}
} // namespace

void Init()
{
    if (g_root)
        return;
    g_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/tovik-test-XXXXXX");
    const QString root = Root();
    for (const char* sub : {"home", "config", "data", "cache", "userdata", "work", "runtime"})
        QDir().mkpath(root + sub);
    QFile::setPermissions(root + "runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setEnv("HOME", root + "home");
    setEnv("XDG_CONFIG_HOME", root + "config");
    setEnv("XDG_DATA_HOME", root + "data");
    setEnv("XDG_CACHE_HOME", root + "cache");
    setEnv("XDG_RUNTIME_DIR", root + "runtime");
    setEnv("TOVIK_SETTINGS_FILE", root + "config/settings.ini");
    setEnv("TOVIK_USER_DATA_DIR", root + "userdata");
    setEnv("TOVIK_DATA_ROOT", root + "home/ゾルペッタデータ");
    setEnv("TOVIK_WORK_DIR", root + "work/toviktemp");
    setEnv("TOVIK_TEST_PRINTER", root + "printer.pdf");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        setEnv("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
    // Run by hand, outside ctest, a test executable still finds the build's program folder and sources.
    if (qEnvironmentVariableIsEmpty("TOVIK_APP_DIR"))
        setEnv("TOVIK_APP_DIR", QString::fromUtf8(TOVIK_BUILD_APP_DIR));
    if (qEnvironmentVariableIsEmpty("TOVIK_SOURCE_DIR"))
        setEnv("TOVIK_SOURCE_DIR", QString::fromUtf8(TOVIK_BUILD_SOURCE_DIR));
    // SANE reads its configuration folder once per process: a test never reaches the machine's scanners.
    ConfigureSane(false);
}

void Cleanup()
{
    g_root.reset();
}

QString Root()
{
    return g_root ? g_root->path() + '/' : QString();
}

QString NewFolder(const QString& hint)
{
    const QString path = Root() + QStringLiteral("t%1-%2/").arg(g_counter.fetchAndAddRelaxed(1)).arg(hint);
    QDir().mkpath(path);
    return path;
}

namespace {

template <typename Change> void withWorkersStopped(Change change)
{
    QThreadPool::globalInstance()->waitForDone();
    CThumbnailPool& pool = CThumbnailPool::Instance();
    const int workers = pool.WorkerCount();
    pool.SetWorkerCount(0); // the running jobs end; queued ones wait
    change();
    pool.SetWorkerCount(workers);
}

} // namespace

void SetEnv(const char* name, const QByteArray& value)
{
    withWorkersStopped([&] { qputenv(name, value); });
}

void UnsetEnv(const char* name)
{
    withWorkersStopped([&] { qunsetenv(name); });
}

EnvOverride::EnvOverride(const char* name, const QString& value)
    : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
{
    SetEnv(name, value.toLocal8Bit());
}

EnvOverride::~EnvOverride()
{
    if (m_had)
        SetEnv(m_name, m_old);
    else
        UnsetEnv(m_name);
}

QString SourceDir()
{
    return QString::fromLocal8Bit(qgetenv("TOVIK_SOURCE_DIR")) + '/';
}

void ConfigureSane(bool testBackend)
{
    static const QString folder = [] {
        const QString dir = NewFolder(QStringLiteral("sane"));
        qputenv("SANE_CONFIG_DIR", QDir::cleanPath(dir).toLocal8Bit());
        QFile conf(dir + QStringLiteral("test.conf"));
        if (conf.open(QIODevice::WriteOnly))
            conf.write("number_of_devices 1\nmode Color\ntest-picture \"Solid white\"\nresolution 25.0\n");
        return dir;
    }();
    QFile dll(folder + QStringLiteral("dll.conf"));
    if (dll.open(QIODevice::WriteOnly | QIODevice::Truncate))
        dll.write(testBackend ? "test\n" : "");
    if (testBackend)
        prepareSaneTestBackend();
}

QString RecordingProgram(const QString& name, const QString& log)
{
    const QString path = NewFolder(QStringLiteral("bin")) + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(log).toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString MakeProjectFolder(const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    if (!QFile::copy(AppPaths::ProgramDir() + kPhotoTemplateDbName, folder + kPhotoDbName))
        return QString();
    QFile ini(folder + kInfoFileName);
    if (!ini.open(QIODevice::WriteOnly))
        return QString();
    ini.write(Sjis::Encode(QStringLiteral("[工事情報]\r\n工事名称=%1\r\n[基礎情報]\r\n適用要領基準=%2\r\n")
                               .arg(name, kStandardCode200601)));
    return folder;
}

} // namespace TestSandbox
