#pragma once
// What every fuzzer shares: a headless application and a private folder to write each input into,
// because the readers under test take paths.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace FuzzInput {

inline QString Folder()
{
    static QTemporaryDir* dir = [] {
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // A fuzzer of widgets makes its own application object first.
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        return new QTemporaryDir(QDir::tempPath() + QStringLiteral("/tovik-fuzz-XXXXXX"));
    }();
    return dir->path() + QLatin1Char('/');
}

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Writes the input under `name` in the private folder and returns its path.
inline QString WriteFile(const QString& name, const uint8_t* data, size_t size)
{
    const QString path = Folder() + name;
    QFile::remove(path); // the last run may have left it read-only
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

// The file's bytes now, to check that a reader left it as it was.
inline QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace FuzzInput
