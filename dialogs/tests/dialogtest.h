#pragma once
// Shared by the dialog tests: a project on disk opened in the program's store and picture files.

#include <QString>
#include <QStringList>

namespace DialogTest {

// A project folder made as the program makes one (template database and information file), opened in
// g_projectStore; returns the folder (ending with '/') or an empty text.
QString OpenProject(const QString& name);
// Writes count pictures named prefix0001.jpg ... into folder; their paths.
QStringList WritePictures(const QString& folder, const QString& prefix, int count);
// Loads the skins and fills the settings once.
void InitProgram();

} // namespace DialogTest
