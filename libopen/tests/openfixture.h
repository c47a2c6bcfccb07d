#pragma once
// Settings of a test process: the sandboxed data root, the program folder of the build and the skins.

#include "apppaths.h"
#include "qzskinbitmap.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

class OpenLibTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalSettings();
        static bool skins = false;
        if (!skins) {
            LoadSkinBitmaps();
            skins = true;
        }
    }
};

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
