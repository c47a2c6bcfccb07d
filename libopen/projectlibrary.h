#pragma once
// The managed-photo folder as the open dialog shows it: its archives, the projects of an archive
// and the rows of a project's information, without any window.

#include "tovikinfo.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace ProjectLibrary {

// The sub-folders of a folder whose names do not begin with ".", sorted by SortNames.
QStringList ListFolders(const QString& folder);
// Sorts names as people read them: by the user's locale, numbers by value, case ignored.
void SortNames(QStringList* names);
// The index of the name equal to the prefix, else of the first name that begins with it
// (case-insensitive), or -1.
int FindPrefix(const QStringList& names, const QString& prefix);

// One project folder of an archive with its information.
struct ProjectEntry
{
    QString folder;
    _TOVIKINFO info;
};
// The projects of an archive: every listed sub-folder with a readable information file.
QList<ProjectEntry> ListProjects(const QString& archiveFolder);

// The label and value of the information grid's rows 1 to 27.
QList<QPair<QString, QString>> InfoRows(const _TOVIKINFO& info);

} // namespace ProjectLibrary
