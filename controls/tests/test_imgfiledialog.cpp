#include "imgfiledialog.h"
#include "sandbox.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QLineEdit* nameEdit(QFileDialog& dialog)
{
    return dialog.findChild<QLineEdit*>("fileNameEdit");
}

TEST(ImgFileDialog, FilterIndexFromTheProposedName)
{
    struct Case
    {
        const char* name;
        int index;
    } cases[] = {
        {"/out/photo.tif", 11}, {"photo", 1},  {"a.JPE", 1},   {"a.jpeg", 1},    {"a.gif", 2},  {"a.png", 3},
        {"a.bmp", 4},           {"a.eps", 5},  {"a.fpx", 6},   {"a.pct", 7},     {"a.PIC", 7},  {"a.pcx", 8},
        {"a.psd", 9},           {"a.tga", 10}, {"a.tiff", 11}, {"a.wmf", 12},    {"a.emf", 12}, {"a.wpg", 13},
        {"a.ico", 14},          {"a.cur", 15}, {"a.xyz", 1},   {"dir.png/a", 1}, {"", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CImgFileDialog::FilterIndexFor(QString::fromUtf8(c.name)), c.index) << c.name;
    }
}

TEST(ImgFileDialog, OpensWithTheFilterAndNameOfTheProposal)
{
    const QString folder = TestSandbox::NewFolder("out");
    CImgFileDialog dialog(false, "jpg", folder + "photo.tif", 0, QString(), nullptr);
    EXPECT_EQ(dialog.GetFilterIndex(), 11);
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(folder).canonicalPath());
    ASSERT_TRUE(nameEdit(dialog));
    EXPECT_EQ(nameEdit(dialog)->text(), "photo");

    // The list shows the fifteen labels exactly.
    QComboBox* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_TRUE(types);
    QStringList shown;
    for (int i = 0; i < types->count(); ++i) {
        shown << types->itemText(i);
    }
    EXPECT_EQ(shown, CImgFileDialog::FilterLabels());
    EXPECT_EQ(shown.size(), 15);
    EXPECT_EQ(shown[6], "Macintosh Pict(*.pct; *.pic)");
    EXPECT_EQ(shown[11], QStringLiteral("ﾒﾀﾌｧｲﾙ (*.wmf;*.emf)"));

    CImgFileDialog plain(false, "jpg", "photo", 0, QString(), nullptr);
    EXPECT_EQ(plain.GetFilterIndex(), 1);
}

TEST(ImgFileDialog, FormatOfTheChosenName)
{
    const QString folder = TestSandbox::NewFolder("chosen");
    struct Case
    {
        const char* defaultExt;
        int filter; // 1-based filter the user picks
        const char* typed;
        const char* path; // what the dialog gives back
        int format;
    } cases[] = {
        {"", 1, "result.PNG", "result.PNG", 75},    {"", 1, "result", "result", -1},
        {"jpg", 3, "result", "result.png", 75},     {"jpg", 11, "scan", "scan.tif", 3},
        {"jpg", 1, "photo.jpeg", "photo.jpeg", 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CImgFileDialog dialog(false, c.defaultExt, folder + "start.jpg", 0, QString(), nullptr);
        QTimer::singleShot(0, &dialog, [&] {
            dialog.selectNameFilter(dialog.nameFilters()[c.filter - 1]);
            emit dialog.filterSelected(dialog.nameFilters()[c.filter - 1]);
            nameEdit(dialog)->setText(c.typed);
            QMetaObject::invokeMethod(&dialog, "accept");
        });
        ASSERT_EQ(dialog.DoModal(), 1);
        EXPECT_EQ(QFileInfo(dialog.GetPathName()).fileName(), c.path);
        EXPECT_EQ(dialog.GetFileFormat(), c.format);
    }
    CImgFileDialog cancelled(false, "jpg", folder + "start.jpg", 0, QString(), nullptr);
    QTimer::singleShot(0, &cancelled, [&] { cancelled.reject(); });
    EXPECT_EQ(cancelled.DoModal(), 2);
}

} // namespace
