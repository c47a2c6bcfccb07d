#pragma once
// Small helpers shared by the core tests.

#include "sandbox.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

using TestSandbox::EnvOverride;

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
