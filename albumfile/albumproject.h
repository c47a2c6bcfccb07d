#pragma once
// The project an album belongs to: its header names the project folder relative to the managed-photo
// folder ("archive\project\"). The text comes from a file, so it is checked before it is used.

#include "albumrecords.h"

#include <QString>

enum class AlbumProjectLink
{
    None,   // the album names no project
    Inside, // a folder below the managed-photo folder
    Refused // "..", an absolute path, or a folder that leads out of the managed-photo folder
};

// The project folder (absolute, ending with '/') into folder when the link is Inside; separators "\" become
// "/".
AlbumProjectLink ResolveAlbumProject(const QString& photoRoot, const QString& projectFolder, QString* folder);

// Opens the album's project in g_projectStore with its photos and without the store's messages (a project
// that is gone leaves the store closed). A refused folder opens nothing and says so. The link found.
AlbumProjectLink OpenAlbumProject(const AlbumHeader& header);
