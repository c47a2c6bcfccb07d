#include "folderorderfile.h"

#include "texthelpers.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace FolderOrderFile {

namespace {

// The first line is read with a buffer of 200 characters.
constexpr qsizetype kMaxLineLength = 199;

} // namespace

QByteArray Format(int order)
{
    // Written in text mode by the Windows program, so the line ends with CR LF.
    return QByteArray::number(order) + "\r\n";
}

int Parse(const QByteArray& bytes)
{
    qsizetype end = bytes.indexOf('\n');
    QByteArray line = bytes.left(end < 0 ? kMaxLineLength : qMin(end, kMaxLineLength));
    return ParseInt(QString::fromLatin1(line));
}

bool Read(const QString& folder, int* order)
{
    *order = 0;
    QFile file(QDir(folder).filePath(QString::fromLatin1(kFileName)));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *order = Parse(file.read(kMaxLineLength + 1));
    return true;
}

bool Write(const QString& folder, int order)
{
    QSaveFile file(QDir(folder).filePath(QString::fromLatin1(kFileName)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) // a short write shows at once
        return false;
    const QByteArray bytes = Format(order);
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace FolderOrderFile
