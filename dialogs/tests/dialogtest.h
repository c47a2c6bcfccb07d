#pragma once
// Shared by the dialog tests: a project on disk opened in the program's store, picture files, and the
// SANE configuration that enables the test backend.

#include <QString>
#include <QStringList>

namespace DialogTest {

// A project folder made as the program makes one (template database and information file), opened in
// g_projectStore; returns the folder (ending with '/') or an empty text.
QString OpenProject(const QString& name);
// Writes count pictures named prefix0001.jpg ... into folder; their paths.
QStringList WritePictures(const QString& folder, const QString& prefix, int count);
// Points SANE at a configuration folder of our own whose dll.conf lists only the test backend
// (or nothing, with testBackend false). The folder is fixed for the process: SANE reads it once.
void ConfigureSane(bool testBackend);
// Loads the skins and fills the settings once.
void InitProgram();

} // namespace DialogTest
