#include "droprules.h"
#include "sandbox.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace DropRules;

TEST(DropRules, LibraryDropEffectTable)
{
    const QString base = TestSandbox::NewFolder(QStringLiteral("drop"));
    QDir dir(base);
    for (const char* folder : {"未整理/day1", "未整理2", "project/site", "elsewhere", "project2"})
        dir.mkpath(QString::fromUtf8(folder));
    QFile::link(base + QStringLiteral("project/site"), base + QStringLiteral("sitelink"));
    const QString unsorted = base + QStringLiteral("未整理/");
    const QString project = base + QStringLiteral("project/");
    const QString site = base + QStringLiteral("project/site/");

    const struct
    {
        QString file;
        QString target;
        Effect effect;
    } cases[] = {
        {site + "P0000001.JPG", site, DropNone},          // already there
        {base + "sitelink/P0000001.JPG", site, DropNone}, // the same folder through a link
        {base + "project/site/P0000001.JPG", base + "project/site", DropNone}, // no trailing slash
        {unsorted + "day1/a.jpg", site, DropMove},                             // from the unsorted photos
        {unsorted + "a.jpg", site, DropMove},
        {project + "b.jpg", site, DropMove},      // inside the project
        {base + "未整理2/a.jpg", site, DropCopy}, // a name that only starts alike
        {base + "project2/a.jpg", site, DropCopy},
        {base + "elsewhere/a.jpg", site, DropCopy},
        {base + "elsewhere/a.jpg", base + "elsewhere/", DropNone},
        {QString(), site, DropNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LibraryDropEffect(c.file, c.target, unsorted, project), c.effect) << c.file.toStdString();

    // Without a project or unsorted folder nothing is a move.
    EXPECT_EQ(LibraryDropEffect(project + "b.jpg", site, QString(), QString()), DropCopy);
}
