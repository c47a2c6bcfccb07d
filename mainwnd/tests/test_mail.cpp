// Mail: the conversion of the photos (quality, fitting, formats, names), the argument list the mail command
// gets (a stand-in command named through the environment records it), the dialog's answers to the
// command's outcome, and the bottom bar's choice of photos.

#include "framedown.h"
#include "imaging/imaging.h"
#include "maildlg.h"
#include "mailrules.h"
#include "mainwndfixture.h"
#include "msgrecorder.h"
#include "qzcheckbutton.h"
#include "qzimagelist.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Expected for exit codes 3 and 4 and for a command that cannot be found. It is compared as the
// beginning of the message, so more text may follow.
const QString kNoMailClient =
    QStringLiteral("メーラーがインストールされていないか、インターネットオプションで\n"
                   "通常使用するメールが設定されていない可能性があります。");

// The folder must end with a slash, as the name is simply appended. The format is passed on its
// own, so the picture's content does not hang on the extension.
QString WritePicture(const QString& folder, const QString& name, int width, int height, const char* format)
{
    QDir().mkpath(folder);
    QImage image = MainWndFixture::TwoTone(width, height);
    image.save(folder + name, format);
    return folder + name;
}

QSize PictureSize(const QString& path)
{
    return QImageReader(path).size();
}

QByteArray PictureFormat(const QString& path)
{
    // The format is taken from the content and not from the extension, so a file renamed to .jpg
    // without being converted would be caught.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.format();
}

// The mail command for one test: a program that writes each argument on a line of its log and ends with
// the given code; TOVIK_MAIL_COMMAND names it while the object lives.
class StandInMailCommand
{
public:
    // Writes the script, makes it executable and points the environment variable at it. The
    // variable belongs to the whole process, so two of these objects must not be in use at once.
    explicit StandInMailCommand(int exitCode)
    {
        const QString folder = TestSandbox::NewFolder(QStringLiteral("mailer"));
        m_log = folder + QStringLiteral("args.log");
        const QString path = folder + QStringLiteral("xdg-email");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // The redirection covers the whole loop, so the log appears even when there are no
        // arguments, and Ran can go by its existence. QString::arg replaces %1 and %2 and leaves
        // the %s for printf alone. The log path stands in single quotes and must not contain one.
        file.write(
            QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\nexit %2\n")
                .arg(m_log)
                .arg(exitCode)
                .toUtf8());
        // The script has to be closed before it is run, so that its text is complete on disk.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        TestSandbox::SetEnv("TOVIK_MAIL_COMMAND", path.toUtf8());
    }
    ~StandInMailCommand() { TestSandbox::UnsetEnv("TOVIK_MAIL_COMMAND"); }

    bool Ran() const { return QFileInfo::exists(m_log); }
    QStringList Arguments() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Each argument ends with a newline, so the split leaves an empty string at the end: two
        // arguments give three parts, and the last is dropped. An argument with a newline in it
        // would count as two.
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        lines.removeLast();
        return lines;
    }

private:
    QString m_log;
};

void Tick(QZCheckButton* check, bool on)
{
    check->SetCheck(on);
}

} // namespace

TEST(MailRules, QualityFactorsAndFitting)
{
    // The factor runs against the percentage: 100% gives 2, and 10% gives 180.
    const struct
    {
        int percent;
        int factor;
    } qualities[] = {{100, 2}, {90, 21}, {80, 41}, {60, 81}, {30, 140}, {20, 160}, {10, 180}};
    for (const auto& q : qualities)
        EXPECT_EQ(MailRules::QualityFactor(q.percent), q.factor) << q.percent;

    // The longer side is brought down to the limit and the other follows, with the fraction cut
    // off: 2000 × 640 / 3000 is 426.67 and gives 426, 100 × 640 / 641 is 99.84 and gives 99.
    // Pictures that already fit, 640 × 640 among them, keep their size.
    const struct
    {
        QSize picture;
        int limit;
        QSize fitted;
    } fits[] = {
        {{3000, 2000}, 640, {640, 426}}, {{2000, 3000}, 640, {426, 640}}, {{300, 200}, 1024, {300, 200}},
        {{640, 640}, 640, {640, 640}},   {{641, 100}, 640, {640, 99}},
    };
    for (const auto& f : fits)
        EXPECT_EQ(MailRules::FitInto(f.picture, f.limit), f.fitted)
            << f.picture.width() << "x" << f.picture.height();
}

TEST(MailRules, ConversionFormatsSizesAndNames)
{
    MainWndFixture::InitProgram();
    const QString source = TestSandbox::NewFolder(QStringLiteral("photos"));
    const QString big = WritePicture(source, QStringLiteral("P0000001.JPG"), 3000, 2000, "JPG");
    const QString small = WritePicture(source, QStringLiteral("P0000002.JPG"), 300, 200, "JPG");
    const QString tiff = WritePicture(source, QStringLiteral("図面.tif"), 1200, 800, "TIFF");
    // This picture and the next share their base name on purpose: as JPEG files both would be
    // called same.jpg.
    const QString png = WritePicture(source, QStringLiteral("same.png"), 100, 80, "PNG");
    const QString bmp = WritePicture(source, QStringLiteral("same.bmp"), 100, 80, "BMP");
    const QString broken = source + QStringLiteral("P0000003.JPG");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file begins like a JPEG but holds no picture, so a look at the first bytes would not be
    // enough to refuse it.
    file.write("\xFF\xD8\xFF\xE0 not a picture");
    file.close();

    const QString folder = MailRules::NewSendFolder(g_strTempDir);
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(g_strTempDir));
    EXPECT_NE(MailRules::NewSendFolder(g_strTempDir), folder); // each send its own folder

    // The rows run in this order into one folder and depend on it. P0000001(1).jpg comes about
    // because the first row has already written P0000001.jpg, and same(1).jpg because the PNG took
    // same.jpg. Moving a row changes the expected names.
    const struct
    {
        const char* what;
        QString source;
        bool toJpeg;
        bool resize;
        int limit;
        const char* name; // empty: the source itself; "-": refused
        QSize size;
        const char* format;
    } cases[] = {
        {"jpeg only keeps the size", big, true, false, 640, "P0000001.jpg", {3000, 2000}, "jpeg"},
        {"jpeg and size", big, true, true, 640, "P0000001(1).jpg", {640, 426}, "jpeg"},
        {"never enlarged", small, false, true, 1024, "", {300, 200}, "jpeg"},
        {"tiff keeps its format", tiff, false, true, 640, "図面.tif", {640, 426}, "tiff"},
        {"neither option", png, false, false, 640, "", {100, 80}, "png"},
        {"png to jpeg", png, true, false, 640, "same.jpg", {100, 80}, "jpeg"},
        {"bmp to jpeg: a free name", bmp, true, false, 640, "same(1).jpg", {100, 80}, "jpeg"},
        {"unreadable", broken, true, true, 640, "-", {}, ""},
    };
    MailRules::Options options;
    options.qualityPercent = 60;
    options.ownQualityFactor = 20;
    for (const auto& c : cases) {
        options.toJpeg = c.toJpeg;
        options.resize = c.resize;
        options.sizeLimit = c.limit;
        const QString result = MailRules::ConvertForMail(c.source, folder, options);
        const QString name = QString::fromUtf8(c.name);
        // A refused picture gives an empty path, so there is no size or format left to check.
        if (name == QLatin1String("-")) {
            EXPECT_TRUE(result.isEmpty()) << c.what;
            continue;
        }
        // When nothing has to be changed, the source's own path comes back and no copy is made.
        // That holds with both options off, and for the 300 × 200 picture under a limit of 1024.
        EXPECT_EQ(result, name.isEmpty() ? c.source : folder + name) << c.what;
        EXPECT_EQ(PictureSize(result), c.size) << c.what;
        EXPECT_EQ(PictureFormat(result), QByteArray(c.format)) << c.what;
    }
    // The sources are untouched.
    EXPECT_EQ(PictureSize(big), QSize(3000, 2000));
}

// The tests call the dialog's methods directly and do not run it modally. Each has a JPEG and a
// PNG to send, in a folder whose name holds a space, quotes and a shell command.
class MailDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainWndFixture::InitProgram();
        // Names a shell would split or run: the list of arguments takes them as they are.
        m_folder = TestSandbox::NewFolder(QStringLiteral("写真 $(touch x); 'q'"));
        m_a = WritePicture(m_folder, QStringLiteral("P0000001.JPG"), 200, 150, "JPG");
        m_b = WritePicture(m_folder, QStringLiteral("写真 2.png"), 90, 60, "PNG");
    }

    QString m_folder;
    QString m_a;
    QString m_b;
};

TEST_F(MailDlgTest, SendHandsTheFilesToTheMailCommandAsArguments)
{
    StandInMailCommand mailer(0);
    CMsgRecorder messages;
    CMailDlg dlg;
    // The missing file stands between the two real ones, so the test also shows that leaving it
    // out keeps the order of the others.
    dlg.m_files = {m_a, m_folder + QStringLiteral("missing.jpg"), m_b};
    // Called by hand because the dialog is not run. The files must be set before, since the count
    // shown is made from them.
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.m_count->text().startsWith(QStringLiteral("2枚  ")));
    // Conversion off: the options are grey.
    EXPECT_FALSE(dlg.m_toJpeg->isEnabled());
    EXPECT_FALSE(dlg.m_quality->isEnabled());
    // The preset choices can be read although the boxes are disabled.
    EXPECT_EQ(dlg.m_quality->currentText(), QStringLiteral("60%"));
    EXPECT_EQ(dlg.m_size->currentText(), QStringLiteral("540 × 540"));
    ASSERT_TRUE(dlg.OnSend());
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(messages.Count(), 0);
    // Each file comes with an --attach of its own, and its path arrives as one argument, spaces
    // and quotes included.
    EXPECT_EQ(mailer.Arguments(), QStringList({QStringLiteral("--utf8"), QStringLiteral("--attach"), m_a,
                                               QStringLiteral("--attach"), m_b}));
    // Had a shell read the path, the $(touch x) in the folder's name would have left a file x in
    // the current directory.
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + QStringLiteral("/x")));
}

TEST_F(MailDlgTest, ConvertedFilesGoFromAFolderOfTheirOwn)
{
    StandInMailCommand mailer(0);
    CMailDlg dlg;
    dlg.m_files = {m_a, m_b};
    dlg.OnInitDialog();
    Tick(dlg.m_convert, true);
    Tick(dlg.m_toJpeg, true);
    // Brings the enabled states in line with the ticks just set. Quality goes with the JPEG
    // option; the size box stays grey because resizing is not ticked.
    dlg.UpdateOptionStates();
    EXPECT_TRUE(dlg.m_quality->isEnabled());
    EXPECT_FALSE(dlg.m_size->isEnabled());
    dlg.m_quality->setCurrentIndex(0); // 10%
    ASSERT_TRUE(dlg.OnSend());
    const QStringList attached = dlg.Attachments();
    ASSERT_EQ(attached.size(), 2);
    // absolutePath gives no slash at the end, so one is added to compare with the temporary folder
    // and to build the expected names.
    const QString folder = QFileInfo(attached[0]).absolutePath() + '/';
    EXPECT_TRUE(folder.startsWith(g_strTempDir));
    EXPECT_NE(folder, g_strTempDir);
    EXPECT_EQ(attached,
              QStringList({folder + QStringLiteral("P0000001.jpg"), folder + QStringLiteral("写真 2.jpg")}));
    // The first argument is --utf8, checked in the test before; mid(1) skips it.
    EXPECT_EQ(mailer.Arguments().mid(1), QStringList({QStringLiteral("--attach"), attached[0],
                                                      QStringLiteral("--attach"), attached[1]}));
    // The 10% file is smaller than the original at 90%.
    EXPECT_LT(QFileInfo(attached[0]).size(), QFileInfo(m_a).size());
}

TEST_F(MailDlgTest, OutcomesOfTheMailCommand)
{
    const struct
    {
        const char* what;
        int exitCode; // -1: no such command
        bool closes;
        QString message;
    } cases[] = {
        {"no mail program for mailto", 3, false, kNoMailClient},
        {"the desktop could not open it", 4, false, kNoMailClient},
        {"a failure of the command", 1, false, QStringLiteral("メールソフトを起動できませんでした。")},
        {"no command at all", -1, false, kNoMailClient},
    };
    for (const auto& c : cases) {
        // A pointer, because the row with -1 must have no script at all: there the variable names
        // a file that does not exist.
        std::unique_ptr<StandInMailCommand> mailer;
        if (c.exitCode >= 0)
            mailer = std::make_unique<StandInMailCommand>(c.exitCode);
        else
            TestSandbox::SetEnv("TOVIK_MAIL_COMMAND", (m_folder + QStringLiteral("no-such-mailer")).toUtf8());
        CMsgRecorder messages;
        CMailDlg dlg;
        dlg.m_files = {m_a};
        dlg.OnInitDialog();
        // After a failure OnSend returns false and shows one message.
        EXPECT_EQ(dlg.OnSend(), c.closes) << c.what;
        ASSERT_EQ(messages.Count(), 1) << c.what;
        EXPECT_TRUE(messages.LastText().startsWith(c.message)) << c.what;
        EXPECT_EQ(messages.LastCaption(), QStringLiteral("メール送信")) << c.what;
        // The row without a script has no destructor to clear the variable, so it is cleared here
        // for each row; clearing it twice does no harm.
        TestSandbox::UnsetEnv("TOVIK_MAIL_COMMAND");
    }
    // Nothing to send: the dialog closes without starting the mail program.
    StandInMailCommand mailer(0);
    CMsgRecorder messages;
    CMailDlg dlg;
    dlg.m_files = {m_folder + QStringLiteral("gone.jpg")};
    dlg.OnInitDialog();
    // With no file left to send, OnSend still returns true and ends with IDOK, and no message is
    // shown.
    EXPECT_TRUE(dlg.OnSend());
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_FALSE(mailer.Ran());
    EXPECT_EQ(messages.Count(), 0);
}

TEST_F(MailDlgTest, TheBarMailsTheSelectionOrTheCurrentPhoto)
{
    QZImageList list;
    QString message;
    EXPECT_TRUE(CFrameDown::MailFiles(&list, &message).isEmpty());
    EXPECT_EQ(message, QStringLiteral("メール送信を行う写真がありません。"));
    for (const QString& path : {m_a, m_b, m_folder + QStringLiteral("c.jpg")}) {
        QZImageListItem item;
        item.path = path;
        list.AddItem(&item, nullptr);
    }
    // Emptied so that the text of the first refusal cannot stand in for the second. An empty list
    // and a list without a choice have different messages.
    message.clear();
    list.SetCurSel(-1, 0);
    EXPECT_TRUE(CFrameDown::MailFiles(&list, &message).isEmpty());
    EXPECT_EQ(message, QStringLiteral("メール送信を行う写真を選択して下さい。"));
    // With nothing selected, the current photo at index 1 is taken, which is m_b. A selection goes
    // before it: with all selected, three files come back.
    list.SetCurSel(1, 0);
    list.SelectAll(false, false);
    EXPECT_EQ(CFrameDown::MailFiles(&list, &message), QStringList({m_b}));
    list.SelectAll(true, false);
    // c.jpg was never written and is still handed on: MailFiles does not look at the disk, while
    // the dialog leaves missing files out.
    EXPECT_EQ(CFrameDown::MailFiles(&list, &message),
              QStringList({m_a, m_b, m_folder + QStringLiteral("c.jpg")}));

    // The bar's mail button runs the dialog with those files, or tells why not.
    CFrameDown bar;
    QStringList mailed;
    // Takes the place of the dialog and keeps the files it is given.
    bar.m_runMail = [&mailed](const QStringList& files) { mailed = files; };
    CMsgRecorder messages;
    // The bar has no photo list yet, and this must give the same message as an empty list.
    bar.OnMail();
    EXPECT_EQ(messages.LastText(), QStringLiteral("メール送信を行う写真がありません。"));
    bar.m_pPhotoList = &list;
    bar.OnMail();
    // The list still has all three photos selected from the step above.
    EXPECT_EQ(mailed.size(), 3);
}
