#pragma once
// Projects on disk for the store's tests: a library root with an archive and project folders whose
// databases are real SQLite files of either column set.

#include <QImage>
#include <QString>

namespace ProjectFixture {

enum class ColumnSet
{
    Set200601,
    Set200407
};

// Builds a database file from the SQL files of data/sql/<folder> with the sqlite3 tool.
bool BuildDatabase(const QString& path, const QString& sqlFolder);
// A project folder <libRoot>/<archive>/<name>/ with TovikInfo.ini and TovikPhoto.mdb; returns the folder.
QString MakeProject(const QString& libRoot, const QString& archive, const QString& name,
                    ColumnSet set = ColumnSet::Set200601);
// Writes a picture file of the given size (format from the extension); false on failure.
bool WriteImage(const QString& path, int width, int height, Qt::GlobalColor colour = Qt::darkGreen);
QByteArray ReadFile(const QString& path);

} // namespace ProjectFixture
