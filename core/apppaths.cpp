/*
 * Works out the program's folders and files afresh on each call. A non-empty environment override
 * wins; otherwise the path is built from the executable's folder, the home folder or an XDG base
 * folder. The data file helpers build on these: reading prefers the user's copy over the shipped
 * one, while writing goes to the user's folder.
 */
#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppPaths {

namespace {
QString fromEnv(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

QString xdg(const char* name, const QString& fallbackUnderHome)
{
    // An unset variable and an empty one both read as empty here, so both lead to the fallback
    // under the home folder.
    QString v = fromEnv(name);
    if (v.isEmpty())
        v = QDir::homePath() + '/' + fallbackUnderHome;
    return WithSlash(v);
}
} // namespace

QString WithSlash(const QString& folder)
{
    // An empty path stays empty; adding a slash would turn it into the root folder.
    if (folder.isEmpty() || folder.endsWith('/'))
        return folder;
    return folder + '/';
}

QString ProgramDir()
{
    const QString env = fromEnv("TOVIK_APP_DIR");
    if (!env.isEmpty())
        return WithSlash(QDir::cleanPath(env));
    return WithSlash(QCoreApplication::applicationDirPath());
}

QString UserDataDir()
{
    const QString env = fromEnv("TOVIK_USER_DATA_DIR");
    if (!env.isEmpty())
        return WithSlash(QDir::cleanPath(env));
    return xdg("XDG_DATA_HOME", ".local/share") + "ZorpTovik/";
}

QString SettingsFile()
{
    // Names a file, not a folder, so it is returned as given, without a trailing slash.
    const QString env = fromEnv("TOVIK_SETTINGS_FILE");
    if (!env.isEmpty())
        return env;
    return xdg("XDG_CONFIG_HOME", ".config") + "Brevanix/ZorpTovik3.0.ini";
}

QString DefaultDataRoot()
{
    const QString env = fromEnv("TOVIK_DATA_ROOT");
    if (!env.isEmpty())
        return WithSlash(QDir::cleanPath(env));
    return WithSlash(QDir::homePath()) + QStringLiteral("ゾルペッタデータ/");
}

QString WorkDir()
{
    const QString env = fromEnv("TOVIK_WORK_DIR");
    if (!env.isEmpty())
        return WithSlash(QDir::cleanPath(env));
    return xdg("XDG_CACHE_HOME", ".cache") + "ZorpTovik/toviktemp/";
}

QString ReadableDataFile(const QString& name)
{
    const QString user = UserDataDir() + name;
    if (QFileInfo::exists(user))
        return user;
    return ProgramDir() + name;
}

QString WritableDataFile(const QString& name)
{
    QDir().mkpath(UserDataDir());
    return UserDataDir() + name;
}

} // namespace AppPaths
