#pragma once
// Where the program's files live. Each place can be redirected by an environment variable so that
// tests (and a second installation) never touch the user's real files:
//   TOVIK_APP_DIR        program folder (read-only shipped data; default: the executable's folder)
//   TOVIK_USER_DATA_DIR  user's data folder (default: $XDG_DATA_HOME/ZorpTovik)
//   TOVIK_SETTINGS_FILE  the settings store (default: $XDG_CONFIG_HOME/Brevanix/ZorpTovik3.0.ini)
//   TOVIK_DATA_ROOT      default data root (default: $HOME/ゾルペッタデータ)
//   TOVIK_WORK_DIR       work folder (default: $XDG_CACHE_HOME/ZorpTovik/toviktemp)
// Every folder returned ends with '/'.

#include <QString>

namespace AppPaths {

QString ProgramDir();
QString UserDataDir();
QString SettingsFile();
QString DefaultDataRoot();
QString WorkDir();

// A data file of the program: the user's copy when there is one, else the shipped one.
QString ReadableDataFile(const QString& name);
// Where the program writes its own copy of a data file (the folder is created).
QString WritableDataFile(const QString& name);

// Adds a trailing '/' when missing.
QString WithSlash(const QString& folder);

} // namespace AppPaths
