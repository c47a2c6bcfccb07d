/*
 * Builds small folder trees and checks each step with GoogleTest's ASSERT macros. A failed ASSERT
 * returns only from the helper it stands in, so the calling test, or MakeMoveLibrary, goes on
 * unless it checks for fatal failures itself.
 */
#include "testfolders.h"

#include "folderorderfile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace TestFolders {

void MakeFolders(const QString& root, std::initializer_list<const char*> folders)
{
    for (const char* folder : folders)
        ASSERT_TRUE(QDir(root).mkpath(QString::fromUtf8(folder))) << folder;
}

void Touch(const QString& path, int bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(QByteArray(bytes, 'x'));
}

void WriteOrder(const QString& folder, int order)
{
    ASSERT_TRUE(FolderOrderFile::Write(folder, order)) << folder.toStdString();
}

QByteArray OrderBytes(const QString& folder)
{
    QFile file(folder + QStringLiteral("/dirinfo.dat"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

void MakeMoveLibrary(const QString& root)
{
    // Folders come first, since opening a file for writing does not create its folder. The paths
    // are joined by plain appending, so root must end with '/'.
    MakeFolders(root, {"a/a1", "b/b1", "b/b2", "c"});
    Touch(root + "a/a1/P0000001.JPG");
    WriteOrder(root + "b", 1);
    WriteOrder(root + "c", 2);
    WriteOrder(root + "b/b2", 1);
}

} // namespace TestFolders
