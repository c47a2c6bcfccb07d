#pragma once
// Small helpers shared by the core tests.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

// Points an environment variable elsewhere for the life of the object.
class EnvOverride
{
public:
    EnvOverride(const char* name, const QString& value) : m_name(name)
    {
        m_had = qEnvironmentVariableIsSet(name);
        m_old = qgetenv(name);
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvOverride()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had = false;
};

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
