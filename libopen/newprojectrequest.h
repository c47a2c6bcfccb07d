#pragma once
// What the new-project wizard has gathered, and the creation of the project from it: the folder,
// the information file, the database, the work-type folders and the photo categories.

#include "foldertree.h"
#include "projectstore.h"
#include "wintypes.h"

#include <QString>
#include <QStringList>

struct NewProjectRequest
{
    QString photoDir; // the managed-photo folder
    QString archiveName;
    QString projectName;
    COLORREF spineColor = kDefaultSpineColor;
    // The value column of the information grid: element i is row i + 1.
    QStringList itemValues;
    // The work-type tree and its chosen node; no folders without them.
    CFolderTree* workTypeTree = nullptr;
    CFolderTree::Item workTypeItem = nullptr;
    // The chosen category master: element 0 the master's name; empty for no categories of its own.
    QStringList categoryNames;
    QStringList categoryTabNames;
};

// The information block of the new project.
_TOVIKINFO BuildProjectInfo(const NewProjectRequest& request);

// Creates the project in store (which is left loaded with it) and remembers the choices in the
// registry. False when the creation failed (the message has been shown).
bool CreateNewProject(const NewProjectRequest& request, CProjectStore* store);

// The standard a new project follows.
inline const QString kNewProjectStandardName = QStringLiteral("デジタル写真管理情報基準（案）平成18年1月");
