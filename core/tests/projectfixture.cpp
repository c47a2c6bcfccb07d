/*
 * Writes real project folders, databases and pictures for tests. MakeProject has BuildDatabase run
 * the sqlite3 tool over the SQL files of the source tree, then adds the information file; an empty
 * result means one of the two could not be made.
 */
#include "projectfixture.h"

#include "codec.h"
#include "database.h"
#include "sandbox.h"
#include "tovikinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>

namespace ProjectFixture {

bool BuildDatabase(const QString& path, const QString& sqlFolder)
{
    const QDir dir(TestSandbox::SourceDir() + QStringLiteral("data/sql/") + sqlFolder);
    QStringList args{path};
    // Checked before the old database is removed, so a wrong folder name leaves an existing file
    // as it was.
    if (dir.entryList({QStringLiteral("*.sql")}, QDir::Files).isEmpty())
        return false;
    // Name order decides the order in which the scripts run. sqlite3 takes each argument after the
    // database path as a command.
    for (const QString& f : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        args.append(QStringLiteral(".read '%1'").arg(dir.filePath(f)));
    QFile::remove(path);
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), args);
    // With its input closed the tool cannot sit waiting for commands.
    sqlite.closeWriteChannel();
    // Anything on standard error counts as failure, even with exit code 0.
    return sqlite.waitForFinished(60000) && sqlite.exitCode() == 0 &&
           sqlite.readAllStandardError().isEmpty() && QFileInfo(path).isFile();
}

QString MakeProject(const QString& libRoot, const QString& archive, const QString& name, ColumnSet set)
{
    const QString folder = libRoot + archive + QLatin1Char('/') + name + QLatin1Char('/');
    QDir().mkpath(folder);
    // Picks both the SQL folder and the standard code below, so that the information file and the
    // database columns agree.
    const bool newer = set == ColumnSet::Set200601;
    const bool built = BuildDatabase(folder + kPhotoDbName,
                                     newer ? QStringLiteral("photo200601") : QStringLiteral("photo200407"));
    if (!built)
        return QString();
    QFile ini(folder + QStringLiteral("TovikInfo.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return QString();
    const QString code = newer ? kStandardCode200601 : QStringLiteral("土木200407-01");
    ini.write(Sjis::Encode(
        QStringLiteral("[工事情報]\r\n工事名称=%1\r\n[基礎情報]\r\n適用要領基準=%2\r\n").arg(name, code)));
    return folder;
}

bool WriteImage(const QString& path, int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    // A 64 by 48 picture gets a yellow 32 by 24 corner at the top left, so a turned or mirrored
    // copy can be told from the original.
    painter.fillRect(0, 0, width / 2, height / 2, Qt::yellow);
    painter.end();
    return image.save(path);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace ProjectFixture
