#pragma once
// Album names: the file name of an album without ".vlb", kept in the album header.

#include <QDateTime>
#include <QString>

// The most CP932 bytes an album name takes.
constexpr int kAlbumNameBytes = 48;

// The message that refuses a trimmed album name, or an empty text when the name can be used: empty, a
// character no file name may hold or an apostrophe, or a character CP932 cannot encode. The name is not
// cut here; the edit that takes it holds at most kAlbumNameBytes.
QString AlbumNameProblem(const QString& name);

// The name proposed for a new album: the project name cut to kAlbumNameBytes on a character boundary, or
// "新規YYMMDDhhmm" of the given time when there is no project name.
QString ProposedAlbumName(const QString& projectName, const QDateTime& now);
