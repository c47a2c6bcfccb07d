#pragma once
// Copy, move, delete and rename of files and folders for the user's commands: a name clash gets a
// unique name or a question (never a silent overwrite), a delete that may be undone goes to the
// desktop's trash, folders are copied without following links, every file is written whole or not at
// all, and long runs report progress through the installed progress handler.

#include "coreerror.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

constexpr unsigned FO_MOVE = 0x1;
constexpr unsigned FO_COPY = 0x2;
constexpr unsigned FO_DELETE = 0x3;
constexpr unsigned FO_RENAME = 0x4;

constexpr unsigned FOF_MULTIDESTFILES = 0x1;    // one destination per source
constexpr unsigned FOF_SILENT = 0x4;            // no progress
constexpr unsigned FOF_RENAMEONCOLLISION = 0x8; // a clash gets a unique name without asking
constexpr unsigned FOF_NOCONFIRMATION = 0x10;   // no questions (a clash gets a unique name)
constexpr unsigned FOF_ALLOWUNDO = 0x40;        // deleting moves to the trash
constexpr unsigned FOF_FILESONLY = 0x80;        // wildcards match files only
constexpr unsigned FOF_NOCONFIRMMKDIR = 0x200;
constexpr unsigned FOF_NOERRORUI = 0x400; // the window shows no failure (the operation itself never does)

// Results besides 0 (success).
constexpr int FOERR_NOT_FOUND = 2;
constexpr int FOERR_FAILED = 5;
constexpr int FOERR_EXISTS = 183;
constexpr int FOERR_CANCELLED = 1223;

// Progress of one operation; Step returns false when the user cancels.
class CFileProgress
{
public:
    virtual ~CFileProgress() = default;
    virtual void Begin(const QString& title, int total) = 0;
    virtual bool Step(int done, const QString& current) = 0;
    virtual void End() = 0;
};
using FileProgressFactory = std::function<std::unique_ptr<CFileProgress>()>;
// Installs what shows progress (the common controls library installs a progress dialog); returns the old one.
FileProgressFactory SetFileProgressFactory(FileProgressFactory factory);

// Moves a file or folder to the desktop's trash (the freedesktop.org layout), making the user's trash
// folders first when the account has none yet. False when it could not be moved.
bool MoveToDesktopTrash(const QString& path);

// Runs the operation on the sources (a name may hold '*' or '?') towards the destinations:
// for copy and move one destination folder, or one destination per source with FOF_MULTIDESTFILES,
// or the new name of a single source; for rename the new path. The first name clash asks once and its
// answer holds for the rest of the run. The progress shows title (a default by the operation when empty)
// and counts files. Returns 0 on success; a failure's file and reason go to *error. The clash and
// the delete (without FOF_NOCONFIRMATION) are asked through ask. A window runs it through the overload
// in libcommon/winhelpers.h, which asks and shows over the window.
int ShellFileOperation(unsigned operation, const QStringList& from, const QStringList& to, unsigned flags,
                       const QString& title = QString(), CoreError* error = nullptr,
                       const CoreQuestion& ask = {});
