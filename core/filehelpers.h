#pragma once
// Path and file helpers. Paths use '/' and folders end with '/'; a path is at most 255 CP932 bytes
// where it goes into a fixed-width field. No function here shows a message.

#include "wintypes.h"

#include <QFileInfo>
#include <QString>
#include <QStringList>

// Appends the separator '/' unless the path already ends with one; an empty path stays empty.
void AddBackslash(QString& path);
// Removes one trailing '/'; an empty path stays empty.
void RemoveBackslash(QString& path);
// Splits at the last '/', ignoring one trailing '/': the folder keeps its '/'.
// Without a '/', the folder is empty and the name is the whole path.
void SplitFolderAndName(const QString& path, QString* folder, QString* name);
// The extension starts at the last '.' after the last '/' and keeps its dot; else it is empty.
void SplitExtension(const QString& name, QString* base, QString* extension);
// Case-insensitive test of the extension (given with or without its dot); a name without an
// extension matches only an empty one.
bool HasExtension(const QString& name, const QString& extension);
// Copies the text after the last '/' into name and returns the length of the folder part with its '/'.
int ExtractFileName(const QString& path, QString* name);
// The text after the last '/' (or the whole path).
QString GetPathFileName(const QString& path);
// The canonical form of a path (links resolved, no trailing '/'). A path that does not exist takes the
// canonical path of its nearest existing folder with the rest as written (cleaned); empty stays empty.
QString CanonicalPath(const QString& path);
// Two paths are the same folder only when their canonical paths are equal (with case). A missing path
// compares by the form above, so a folder about to be made equals itself; an empty path equals nothing.
bool IsSameFolder(const QString& a, const QString& b);
// True when path is folder itself or lies below it, compared by canonical path elements.
bool IsSameOrInside(const QString& path, const QString& folder);
// The program folder's sub-folder, ending with '/'.
QString GetProgramSubDir(const QString& subFolder);

// A file that is not a folder exists. With info, a name holding '*' or '?' matches the first file of
// its folder that fits the pattern, and that file's information is returned.
bool FileExists(const QString& path, QFileInfo* info = nullptr);
// A regular file's size and last write time (the local clock, as FileTimeFromDateTime gives it) from
// one look at the file system, for lists of thousands of files; false when path is no regular file.
bool ReadFileEntry(const QString& path, qint64* size, FILETIME* lastWrite);
// The same for a name (file-system bytes) inside a folder open as a descriptor (AT_FDCWD: the working
// folder), so a list of many files in one folder does not walk the whole path for each.
bool ReadFileEntryAt(int folder, const QByteArray& name, qint64* size, FILETIME* lastWrite);
// The entry of folder whose name CP932 spells with the same bytes as name (〜 U+301C and ～ U+FF5E are one
// character there): name itself when it exists, else such an entry, else name in the form CP932 holds.
// What a new folder is called, so that it reads back from CP932 files as it is spelled on disk.
QString Cp932EntryName(const QString& folder, const QString& name);
// The existing path that a path read back from CP932 bytes names: each element missing as spelled is
// matched by its CP932 bytes (an older folder spelled with 〜, say). The path as given when none matches.
QString ResolveCp932Path(const QString& path);
// A folder exists (one trailing '/' ignored); "/" is the drive root.
bool FolderExists(const QString& path);
// Creates every missing folder of an absolute path; true when the folder exists at the end.
bool CreateFolderTree(const QString& path);
// The first free name "<folder><base>(n)<ext>" for n = 1, 2, ... 9999; false when the folder does not
// exist or no name is free.
bool MakeUniqueFileName(const QString& path, QString* out);
// Creates a new empty file in the work folder named with the three-letter prefix; false on failure.
bool MakeTempFileName(const QString& prefix, QString* out);
// Copies a file whole or not at all (a temporary file in the target's folder renamed over it).
bool CopyFileWhole(const QString& from, const QString& to);
// Makes the file writable and deletes it; on failure the previous permissions come back.
bool ForceDeleteFile(const QString& path);
