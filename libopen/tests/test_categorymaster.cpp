/*
 * Checks how category masters are saved and deleted in the user's own ShasinKbn.ini. The fixture
 * removes that copy before each test, so a test begins with the shipped file alone and sees
 * nothing of an earlier one.
 */
#include "categorymaster.h"
#include "codec.h"
#include "openfixture.h"
#include "profilefile.h"

class CategoryMasterTest : public OpenLibTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it initialises the settings before a data path is
        // asked for.
        OpenLibTest::SetUp();
        QFile::remove(AppPaths::WritableDataFile(QStringLiteral("ShasinKbn.ini")));
    }
};

TEST_F(CategoryMasterTest, WritesTheUsersCopyAndKeepsTheShippedFile)
{
    const QString shipped = AppPaths::ProgramDir() + QStringLiteral("ShasinKbn.ini");
    const QByteArray before = ReadBytes(shipped);
    const QStringList names{QStringLiteral("舗装工事"), QStringLiteral("着手前"), QStringLiteral("完成")};
    const QStringList tabs{QStringLiteral("舗装工事"), QStringLiteral("着"), QStringLiteral("完")};
    // Element 0 of both lists is the master's name and is saved once, as NAME. The rest are
    // numbered from 1: names as 1 and 2, tab names as S1 and S2.
    ASSERT_TRUE(CategoryMaster::SaveCategorySet(3, names, tabs));
    EXPECT_FALSE(CategoryMaster::SaveCategorySet(4, {}, {}));
    EXPECT_EQ(ReadBytes(shipped), before);

    const QString own = AppPaths::WritableDataFile(QStringLiteral("ShasinKbn.ini"));
    const QString text = Sjis::Decode(ReadBytes(own));
    EXPECT_TRUE(
        text.contains(QStringLiteral("[KBN3]\r\nNAME=舗装工事\r\n1=着手前\r\n2=完成\r\nS1=着\r\nS2=完\r\n")));
    // The other masters of the shipped file are still there.
    QStringList readNames, readTabs;
    EXPECT_GT(LoadPhotoCategories(1, readNames, readTabs), 0);
    // The count covers the two categories without the master's name, while the lists read back
    // still carry the name as element 0.
    EXPECT_EQ(LoadPhotoCategories(3, readNames, readTabs), 2);
    EXPECT_EQ(readTabs, tabs);
}

TEST_F(CategoryMasterTest, DeletingASetMovesTheFollowingSetsDown)
{
    const QStringList one{QStringLiteral("一"), QStringLiteral("a")};
    const QStringList two{QStringLiteral("二"), QStringLiteral("b")};
    const QStringList five{QStringLiteral("五"), QStringLiteral("c")};
    // Clearing the sets first keeps shipped masters out of the shift, so only sets 1, 2 and 5 hold
    // data.
    for (int set = 1; set <= 9; ++set)
        CategoryMaster::ClearCategorySet(set);
    CategoryMaster::SaveCategorySet(1, one, one);
    CategoryMaster::SaveCategorySet(2, two, two);
    CategoryMaster::SaveCategorySet(5, five, five);

    // Sets after the deleted one move down by one and gaps are kept: 1 stays, 2 goes, 5 becomes 4
    // and not 2. The returned list gives the new numbers of the remaining masters.
    EXPECT_EQ(CategoryMaster::DeleteCategorySet({1, 2, 5}, 2), (QList<int>{1, 4}));
    const CProfileFile ini(AppPaths::WritableDataFile(QStringLiteral("ShasinKbn.ini")));
    EXPECT_EQ(ini.GetString(QStringLiteral("KBN1"), QStringLiteral("NAME")), QStringLiteral("一"));
    EXPECT_EQ(ini.GetString(QStringLiteral("KBN4"), QStringLiteral("NAME")), QStringLiteral("五"));
    EXPECT_EQ(ini.GetString(QStringLiteral("KBN4"), QStringLiteral("1")), QStringLiteral("c"));
    // An emptied set keeps its section header with no keys in it.
    for (const char* empty : {"KBN2", "KBN5"}) {
        EXPECT_TRUE(ini.HasSection(QString::fromLatin1(empty)));
        EXPECT_TRUE(ini.GetSection(QString::fromLatin1(empty)).isEmpty());
    }
}
