#include "folderorderfile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace FolderOrderFile {

namespace {

// The first line is read with a buffer of 200 characters.
constexpr qsizetype kMaxLineLength = 199;

// The program's integer parsing: up to nine figures; blanks, '+' and ',' skipped; '-' only first;
// '.', CR and LF end the number; any other character gives 0.
int ParseFigures(const QByteArray& text)
{
    bool negative = false;
    bool collected = false;
    int figures = 0;
    qint64 value = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (figures == 9)
                break;
            value = value * 10 + (c - '0');
            ++figures;
            collected = true;
        } else if (c == '-' && !collected) {
            negative = true;
            collected = true;
        } else if (c == ' ' || c == '+' || c == ',') {
            continue;
        } else if (c == '.' || c == '\r' || c == '\n') {
            break;
        } else {
            return 0;
        }
    }
    return int(negative ? -value : value);
}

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
    return ParseFigures(line);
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
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(Format(order)) < 0)
        return false;
    return file.commit();
}

} // namespace FolderOrderFile
