#include "aboutdlg.h"
#include "apppaths.h"
#include "codec.h"
#include "commandids.h"
#include "commandwitness.h"
#include "cselect.h"
#include "deliveryxmlfile.h"
#include "dragdrop.h"
#include "indexprintdlg.h"
#include "msgrecorder.h"
#include "ostviewframe.h"
#include "pdftools.h"
#include "photoimagelist.h"
#include "photoinfodlg.h"
#include "photoprintdlg.h"
#include "printctrl.h"
#include "projectinfoviewdlg.h"
#include "projectstore.h"
#include "qzbutton.h"
#include "qzgridctrl.h"
#include "qziconbutton.h"
#include "qzimagelistfile.h"
#include "qzmenubutton.h"
#include "qzpushbutton.h"
#include "qzskinbitmap.h"
#include "qztabctrl.h"
#include "refdrawingview.h"
#include "rightframe.h"
#include "sandbox.h"
#include "settings.h"
#include "storeedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace {

void MakePicture(const QString& path, int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path)) << qPrintable(path);
}

// Every file below a folder with the hash of its bytes.
std::map<QString, QByteArray> Walk(const QString& root)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QByteArray hash = "dir";
        if (it.fileInfo().isFile() && f.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
        files[QDir(root).relativeFilePath(path)] = hash;
    }
    return files;
}

// A project of six photos in two work-type paths and at the root, written out as one medium.
QString WriteMedium(const QString& projectName, int extraPhotos = 0)
{
    const QString project = TestSandbox::NewFolder("project");
    CProjectStore store;
    store.m_info.ProjectName = projectName;
    store.m_info.Contractor = QStringLiteral("ゾルペッタ建設");
    store.m_info.OrderYear = 2006;
    struct Row
    {
        const char16_t* workType;
        const char16_t* kind;
        const char16_t* detail;
        const char16_t* category;
    };
    QList<Row> rows = {{u"道路土工", u"掘削工", u"", u"施工状況写真"},
                       {u"道路土工", u"盛土工", u"", u"着手前及び完成写真"},
                       {u"道路土工", u"", u"土砂", u"着手前及び完成写真"}, // filed under 道路土工
                       {u"舗装工", u"", u"", u""},
                       {u"", u"", u"", u"施工状況写真"},
                       {u"", u"", u"", u"安全管理写真"}};
    for (int i = 0; i < extraPhotos; ++i)
        rows << Row{u"舗装工", u"", u"", u"品質管理写真"};
    for (int i = 0; i < rows.size(); ++i) {
        _PHOTODATA photo;
        photo.FileName = QStringLiteral("P%1.JPG").arg(i + 1, 7, 10, QLatin1Char('0'));
        MakePicture(project + photo.FileName, 160, 120, qRgb(20 * i, 100, 200));
        photo.Title = QStringLiteral("写真〜%1").arg(i + 1);
        photo.WorkType = QString::fromUtf16(rows[i].workType);
        photo.WorkKind = QString::fromUtf16(rows[i].kind);
        photo.WorkDetail = QString::fromUtf16(rows[i].detail);
        photo.Category = QString::fromUtf16(rows[i].category);
        photo.Submit = 1;
        photo.ShotDate = SYSTEMTIME{2006, 6, 0, 15, 0, 0, 0, 0};
        if (i == 0) {
            MakePicture(project + "D0000001.JPG", 80, 60, qRgb(0, 0, 0));
            _PHOTOADD drawing;
            drawing.FileNameAdd = "D0000001.JPG";
            drawing.Title = QStringLiteral("平面図");
            photo.Refs << drawing;
        }
        AppendPhotos(store, {photo});
    }
    const QString medium = TestSandbox::NewFolder("medium");
    CDeliveryXmlFile writer;
    writer.ResetCounters();
    writer.m_mediumNo = 1;
    EXPECT_EQ(writer.BeginMedium(medium, &store), 1);
    for (int i = 0; i < store.Photos().size(); ++i)
        EXPECT_EQ(writer.AddPhoto(i, project), 1);
    writer.Close();
    writer.m_mediumCount = 1;
    EXPECT_EQ(writer.WriteIndexXml(&store, medium), 1);
    return medium;
}

// The same medium with every file and folder name in lower case.
QString LowerCaseCopy(const QString& medium)
{
    const QString copy = TestSandbox::NewFolder("lower");
    QDirIterator it(medium, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = copy + QDir(medium).relativeFilePath(path).toLower();
        QDir().mkpath(QFileInfo(target).absolutePath());
        EXPECT_TRUE(QFile::copy(path, target));
    }
    return copy;
}

// The XML files re-written by another program: indented, without their document types.
void Reindent(const QString& path)
{
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(Sjis::Decode(in.readAll()));
    QString out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            writer.writeStartElement(reader.name().toString());
            break;
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                writer.writeCharacters(reader.text().toString());
            break;
        default:
            break;
        }
    }
    ASSERT_FALSE(reader.hasError()) << qPrintable(reader.errorString());
    writer.writeEndDocument();
    in.close();
    ASSERT_TRUE(in.open(QIODevice::WriteOnly | QIODevice::Truncate));
    in.write(Sjis::Encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n") + out));
}

struct Settings
{
    Settings()
    {
        InitViewerSettings();
        LoadSkinBitmaps();
    }
};

struct Frame
{
    Settings settings;
    QString cache = TestSandbox::NewFolder("cache");
    CProjectStore store;
    COstviewFrame frame;
    // Looks at each dialog the frame runs, in place of the person answering it.
    std::function<void(QDialog*)> inspect;
    int dialogs = 0;

    explicit Frame(bool photoDate = true) : frame(&store, cache, photoDate)
    {
        frame.m_runDialog = [this](QDialog* dialog) {
            ++dialogs;
            if (inspect)
                inspect(dialog);
            return 1;
        };
        frame.resize(1000, 700);
    }
    ~Frame() { frame.m_pRight->m_wndList.ExitWaitThread(0); }

    QStringList TreeLines() const
    {
        QStringList lines;
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            int total = 0;
            const int own = frame.m_tree->GetPhotoCounts(item, &total);
            lines << QString(depth * 2, ' ') + item->text(0) + " " + CPhotoLibTree::CountText(own, total);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        if (frame.m_tree->RootItem())
            walk(frame.m_tree->RootItem(), 0);
        return lines;
    }
    int Listed() const { return frame.m_pRight->m_wndList.GetItemCount(); }
    HTREEITEM Child(const QString& text) const
    {
        const auto found = frame.m_tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
};

// Answers the next modal dialog of the type as a person would, once it shows.
template <class Dialog> void AnswerNextDialog(std::function<void(Dialog*)> answer)
{
    QTimer::singleShot(20, [answer] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
            answer(dialog);
        else
            AnswerNextDialog<Dialog>(answer);
    });
}

QString PrinterPdf()
{
    return qEnvironmentVariable("TOVIK_TEST_PRINTER");
}

} // namespace

TEST(OstviewFrame, OpensWrittenLowerCasedAndForeignMediaAlike)
{
    const QString written = WriteMedium(QStringLiteral("国道改良工事"));
    const QString lower = LowerCaseCopy(written);
    const QString foreign = LowerCaseCopy(written);
    Reindent(foreign + "index_c.xml");
    Reindent(foreign + "photo/photo.xml");

    const QStringList expectedTree = {"国道改良工事 (2/6)", "  道路土工 (1/3)", "    掘削工 (1)",
                                      "    盛土工 (1)", "  舗装工 (1)"};
    const struct
    {
        QString index;
    } cases[] = {{written + "INDEX_C.XML"}, {lower + "index_c.xml"}, {foreign + "index_c.xml"}};
    for (const auto& c : cases) {
        const QString medium = QFileInfo(c.index).absolutePath();
        const auto before = Walk(medium);
        Frame f;
        ASSERT_EQ(f.frame.OpenXmlFile(c.index), 1) << qPrintable(c.index);
        EXPECT_EQ(f.TreeLines(), expectedTree) << qPrintable(c.index);
        // The root lists every photo of the medium, not only those without a work type.
        EXPECT_EQ(f.Listed(), 6) << qPrintable(c.index);
        EXPECT_EQ(f.frame.ShowCategory(f.Child(QStringLiteral("道路土工")), -1), 1);
        EXPECT_EQ(f.frame.ShowCategory(f.Child(QStringLiteral("掘削工")), -1), 1);
        EXPECT_EQ(f.frame.ShowCategory(f.Child(QStringLiteral("舗装工")), 0), 1);
        EXPECT_TRUE(f.frame.windowTitle().contains(QStringLiteral("国道改良工事")));
        EXPECT_EQ(f.frame.m_pRight->m_wndTabs->count(), 5); // (全て) (未入力) and three categories
        f.frame.OnCommand(ID_VIEW_REF_DRAWINGS);
        f.frame.OnCommand(ID_VIEW_REFRESH);
        f.frame.m_pRight->m_wndList.ExitWaitThread(0);
        EXPECT_EQ(Walk(medium), before) << "the medium changed: " << qPrintable(medium);
    }
}

// A medium whose index or photo list cannot be read is named in a message at start, and the chooser opens
// in the medium's root; the same file is named when it is chosen later.
TEST(OstviewFrame, AFileThatCannotBeReadIsNamedAndTheChooserStartsAtTheMediumRoot)
{
    const struct
    {
        const char* damaged; // file changed below the medium, and what is done to it
        const char* how;
        const char* named; // the file the message names
    } cases[] = {
        {"PHOTO/PHOTO.XML", "truncate", "PHOTO/PHOTO.XML"}, {"PHOTO/PHOTO.XML", "random", "PHOTO/PHOTO.XML"},
        {"PHOTO/PHOTO.XML", "remove", "PHOTO/PHOTO.XML"},   {"INDEX_C.XML", "random", "INDEX_C.XML"},
        {"INDEX_C.XML", "remove", "INDEX_C.XML"},
    };
    for (const auto& c : cases) {
        const QString medium = WriteMedium(QStringLiteral("工事"));
        const QString damaged = medium + c.damaged;
        QFile file(damaged);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        if (QByteArray(c.how) == "remove") {
            ASSERT_TRUE(QFile::remove(damaged));
        } else {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(c.how) == "truncate" ? bytes.left(bytes.size() / 2)
                                                       : QByteArray("\x93\xfe\x7fPK\x03\x04 garbage"));
            file.close();
        }
        const QString expected = QDir::toNativeSeparators(medium + c.named);
        const QString startPath = OstviewRules::StartupXmlPath({"Markscope"}, medium + "Markscope");
        Frame f;
        QStringList chooserFolders;
        f.frame.m_askXmlPath = [&](const QString& folder) {
            chooserFolders << folder;
            return QString();
        };
        CMsgRecorder messages;
        f.frame.OpenAtStart(startPath);
        ASSERT_EQ(messages.Count(), 1) << c.damaged << " " << c.how;
        EXPECT_TRUE(messages.LastText().contains(expected)) << qPrintable(messages.LastText());
        EXPECT_EQ(chooserFolders, QStringList{QDir(medium).absolutePath()});

        // Chosen through the open command: the same file is named.
        messages.Clear();
        f.frame.m_askXmlPath = [&](const QString&) { return medium + "INDEX_C.XML"; };
        f.frame.OnCommand(COstviewFrame::ID_XML_OPEN);
        ASSERT_EQ(messages.Count(), 1);
        EXPECT_TRUE(messages.LastText().contains(expected)) << qPrintable(messages.LastText());
    }

    // The medium's folder given at start opens like its index, without a word.
    const QString medium = WriteMedium(QStringLiteral("工事"));
    Frame f;
    f.frame.m_askXmlPath = [](const QString&) -> QString {
        ADD_FAILURE() << "the chooser opened";
        return QString();
    };
    CMsgRecorder messages;
    f.frame.OpenAtStart(OstviewRules::StartupXmlPath({"Markscope", medium}, "/elsewhere"));
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(f.Listed(), 6);
}

// A photo whose file is a link out of the medium is left out with one warning that names it; the rest opens.
TEST(OstviewFrame, APhotoLinkedOutOfTheMediumIsLeftOutWithAWarning)
{
    const QString medium = WriteMedium(QStringLiteral("工事"));
    const QString outside = TestSandbox::NewFolder("outsidephoto") + "secret.jpg";
    MakePicture(outside, 16, 16, qRgb(200, 0, 0));
    ASSERT_TRUE(QFile::remove(medium + "PHOTO/PIC/P0000004.JPG"));
    ASSERT_TRUE(QFile::link(outside, medium + "PHOTO/PIC/P0000004.JPG"));
    Frame f;
    CMsgRecorder messages;
    ASSERT_EQ(f.frame.OpenXmlFile(medium + "INDEX_C.XML"), 1);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(
        messages.LastText(),
        QStringLiteral("リンクが媒体の外を指しているため、次の写真または参考図を読み込みませんでした。\n"
                       "P0000004.JPG"));
    EXPECT_EQ(f.Listed(), 5);
}

// A photo whose file is gone from the medium is listed, counted and shown as a picture that cannot be read.
TEST(OstviewFrame, AMissingPhotoFileIsListedMarkedAndCounted)
{
    const QString medium = WriteMedium(QStringLiteral("工事"));
    ASSERT_TRUE(QFile::remove(medium + "PHOTO/PIC/P0000004.JPG"));
    Frame f;
    ASSERT_EQ(f.frame.OpenXmlFile(medium + "INDEX_C.XML"), 1);
    CPhotoImageList& list = f.frame.m_pRight->m_wndList;
    ASSERT_EQ(f.Listed(), 6);
    EXPECT_EQ(f.frame.m_pRight->StatusText(), QStringLiteral("全 6ファイル"));
    EXPECT_EQ(f.TreeLines().first(), QStringLiteral("工事 (2/6)"));
    int missing = -1;
    for (int i = 0; i < f.Listed(); ++i)
        if (list.Item(i).path.endsWith("P0000004.JPG"))
            missing = i;
    ASSERT_GE(missing, 0);
    ASSERT_FALSE(list.DamagedMark().IsNull());
    // The loader finds no file and marks the item (no assertion on the time it takes).
    KitBitmap shown;
    for (int i = 0; i < 2000; ++i) {
        if (list.GetBitmap(missing, &shown) >= 1 && shown.Image() == list.DamagedMark().Image())
            break;
        QTest::qWait(10);
    }
    EXPECT_EQ(shown.Image(), list.DamagedMark().Image());
}

// PhotoDate=0 leaves the shooting date out of the frame's menus and the right pane's display and order
// menus alike.
TEST(OstviewFrame, HiddenShootingDatesLeaveEveryMenu)
{
    for (const bool photoDate : {true, false}) {
        Frame f(photoDate);
        QList<QAction*> actions;
        std::function<void(QMenu*)> collect = [&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                if (action->menu())
                    collect(action->menu());
                else
                    actions << action;
            }
        };
        collect(f.frame.m_pRight->m_pViewMenu);
        for (QAction* action : f.frame.menuBar()->actions())
            if (action->menu())
                collect(action->menu());
        int sortByDate = 0;
        QStringList modeTexts;
        for (QAction* action : actions) {
            if (action->data().toInt() == ID_SORT_DATE)
                ++sortByDate;
            if (action->data().toInt() == ID_VIEW_DATE_CATEGORY)
                modeTexts << action->text();
        }
        EXPECT_EQ(sortByDate, photoDate ? 2 : 0);
        const QString mode =
            photoDate ? QStringLiteral("撮影日付+写真区分") : QStringLiteral("写真ﾀｲﾄﾙ+写真区分");
        EXPECT_EQ(modeTexts, QStringList({mode, mode}));
    }
}

// Ctrl+J asks for a photo first; the about box is the suite's.
TEST(OstviewFrame, SearchKeyAsksForAPhotoAndTheAboutBoxShows)
{
    Frame f;
    ASSERT_EQ(f.frame.OpenXmlFile(WriteMedium(QStringLiteral("工事")) + "INDEX_C.XML"), 1);
    f.frame.m_pRight->m_wndList.SetCurSel(-1, 1);
    f.frame.m_pRight->m_wndList.ClearCurrentItem();
    f.frame.show();
    f.frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
    CMsgRecorder messages;
    QTest::keyClick(&f.frame.m_pRight->m_wndList, Qt::Key_J, Qt::ControlModifier);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.LastText(), QStringLiteral("対象の写真を選択して下さい。"));
    EXPECT_EQ(messages.LastCaption(), QStringLiteral("写真検索"));
    f.frame.m_pRight->m_wndList.SetCurSel(0, 1);
    QTest::keyClick(&f.frame.m_pRight->m_wndList, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(messages.Count(), 1);

    f.inspect = [](QDialog* dialog) {
        auto* about = qobject_cast<CAboutDlg*>(dialog);
        ASSERT_TRUE(about);
        EXPECT_TRUE(about->m_version->text().contains(QStringLiteral("Version")));
    };
    f.frame.OnCommand(COstviewFrame::ID_APP_ABOUT);
    EXPECT_EQ(f.dialogs, 1);
}

TEST(OstviewFrame, TabsFilterTheListedPhotos)
{
    Frame f;
    ASSERT_EQ(f.frame.OpenXmlFile(WriteMedium(QStringLiteral("工事")) + "INDEX_C.XML"), 1);
    QZTabCtrl* tabs = f.frame.m_pRight->m_wndTabs;
    ASSERT_EQ(tabs->tabText(2), QStringLiteral("施工状況"));
    ASSERT_EQ(tabs->tabText(3), QStringLiteral("着手前及び完成"));
    const std::pair<int, int> expected[] = {{0, 6}, {1, 1}, {2, 2}, {3, 2}, {4, 1}};
    for (const auto& [tab, count] : expected) {
        tabs->setCurrentIndex(tab);
        EXPECT_EQ(f.Listed(), count) << "tab " << tab;
    }
}

TEST(OstviewFrame, ADroppedMediumReplacesEverything)
{
    Frame f;
    ASSERT_EQ(f.frame.OpenXmlFile(WriteMedium(QStringLiteral("最初の工事")) + "INDEX_C.XML"), 1);
    f.frame.m_pRight->m_wndTabs->setCurrentIndex(2);
    const QString second = WriteMedium(QStringLiteral("次の工事"), 3);
    f.frame.DropFiles({second + "INDEX_C.XML", second + "PHOTO/PHOTO.XML"});
    EXPECT_EQ(f.TreeLines().value(0), QStringLiteral("次の工事 (2/9)"));
    EXPECT_EQ(f.Listed(), 9);
    EXPECT_EQ(f.frame.m_pRight->m_wndTabs->currentIndex(), 0);
    EXPECT_TRUE(f.frame.windowTitle().contains(QStringLiteral("次の工事")));
    for (int i = 0; i < f.Listed(); ++i)
        EXPECT_TRUE(f.frame.m_pRight->m_wndList.Item(i).path.startsWith(second)) << i;

    // A damaged file changes nothing.
    const QString broken = TestSandbox::NewFolder("broken") + "INDEX_C.XML";
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?><工事管理ファイル><基礎情報>");
    file.close();
    EXPECT_EQ(f.frame.OpenXmlFile(broken), 0);
    EXPECT_EQ(f.TreeLines().value(0), QStringLiteral("次の工事 (2/9)"));
    EXPECT_EQ(f.Listed(), 9);
}

// A dropped index file is read, never moved: a drag from a file manager that proposes a move (Shift) is
// answered with a copy, since its source would delete the medium's file on a move; one that offers only a
// move is refused and opens nothing.
TEST(OstviewFrame, ADropIsAnsweredWithACopy)
{
    Frame f;
    int medium = 0;
    for (const CopyDrop& c : CopyDrops()) {
        const QString name = QStringLiteral("落とした工事%1").arg(++medium);
        const QString index = WriteMedium(name) + "INDEX_C.XML";
        const QStringList before = f.TreeLines();
        const std::unique_ptr<QMimeData> data = FileDragData({index});
        const QList<Qt::DropAction> answers =
            DeliverDrag(&f.frame, f.frame.rect().center(), *data, c.offered, c.keys);
        // The entry's answer stands for the moves over the window.
        EXPECT_EQ(answers.first(), c.answer) << int(c.offered) << " " << int(c.keys);
        EXPECT_EQ(answers.last(), c.answer) << int(c.offered) << " " << int(c.keys);
        if (c.answer == Qt::IgnoreAction)
            EXPECT_EQ(f.TreeLines(), before);
        else
            EXPECT_TRUE(f.TreeLines().value(0).startsWith(name));
        EXPECT_TRUE(QFileInfo::exists(index));
    }
}

// Opening reads no picture but those of the first screen: the cached thumbnails of a second open are
// taken as they are (off-screen ones left to the loader), sizes come from the directory and a
// picture's pixel size is read when it is shown.
TEST(OstviewFrame, ASecondOpenShowsCachedThumbnailsAndReadsPicturesOnlyWhenShown)
{
    const QString medium = WriteMedium(QStringLiteral("工事"), 60);
    Frame f;
    f.frame.resize(600, 480);
    f.frame.show();
    ASSERT_EQ(f.frame.OpenXmlFile(medium + "INDEX_C.XML"), 1);
    CPhotoImageList& list = f.frame.m_pRight->m_wndList;
    ASSERT_EQ(f.Listed(), 66);
    for (int i = 0; i < f.Listed(); ++i) {
        const _PHOTODATA* record = list.Record(i);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->filesize, QFileInfo(list.Item(i).path).size()) << i;
        EXPECT_EQ(record->Width, 0) << "read on open: " << i;
    }
    const int last = list.GetItemAtPos(list.GetItemCount() - 1);
    const _PHOTODATA* shown = list.RecordWithPixelSize(last);
    EXPECT_EQ(QSize(shown->Width, shown->Height), QSize(160, 120));
    EXPECT_EQ(f.store.Photos()[list.Item(last).userValue].Width, 160);
    // Wait for the loader to write every thumbnail to the cache (no assertion on the time it takes).
    for (int i = 0; i < 2000 && std::any_of(list.Items().begin(), list.Items().end(),
                                            [](const QZImageListItem& item) { return item.state != 1; });
         ++i)
        QTest::qWait(10);
    list.ExitWaitThread(0);

    CProjectStore store;
    COstviewFrame second(&store, f.cache, true);
    second.resize(600, 480);
    second.show();
    ASSERT_EQ(second.OpenXmlFile(medium + "INDEX_C.XML"), 1);
    CPhotoImageList& again = second.m_pRight->m_wndList;
    std::vector<int> states;
    for (int position = 0; position < again.GetItemCount(); ++position)
        states.push_back(again.Item(again.GetItemAtPos(position)).state);
    again.ExitWaitThread(0);
    ASSERT_EQ(states.size(), 66u);
    EXPECT_EQ(states.front(), 1);
    EXPECT_EQ(states.back(), 2);
    EXPECT_TRUE(std::is_partitioned(states.begin(), states.end(), [](int state) { return state == 1; }));
    EXPECT_EQ(std::count(states.begin(), states.end(), 0), 0);
}

// The medium's own thumbnail cache is read where its entries are current; the per-user cache only gets
// the thumbnails the medium's lacks, and nothing on the medium changes.
TEST(OstviewFrame, TheMediumsOwnThumbnailsAreReadAndOnlyTheOutdatedOnesMade)
{
    const QString medium = WriteMedium(QStringLiteral("工事"));
    const QString photoFolder = medium + "PHOTO/PIC/";
    ASSERT_TRUE(QFileInfo::exists(photoFolder + "zorpmage.tmb"));
    // One photo changed after the medium was written: its cached thumbnail is out of date.
    {
        QFile changed(photoFolder + "P0000002.JPG");
        ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            changed.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    }
    const auto before = Walk(medium);
    Frame f;
    f.frame.show();
    ASSERT_EQ(f.frame.OpenXmlFile(medium + "INDEX_C.XML"), 1);
    CPhotoImageList& list = f.frame.m_pRight->m_wndList;
    ASSERT_EQ(f.Listed(), 6);
    // Wait for every thumbnail (no assertion on the time it takes).
    for (int i = 0; i < 2000 && std::any_of(list.Items().begin(), list.Items().end(),
                                            [](const QZImageListItem& item) { return item.state != 1; });
         ++i)
        QTest::qWait(10);
    list.ExitWaitThread(0);
    for (const QZImageListItem& item : list.Items())
        EXPECT_EQ(item.state, 1) << qPrintable(item.path);
    list.DeleteAllItems(); // closes the list's cache file

    QZImageListFile own;
    ASSERT_TRUE(own.Open(
        OstviewRules::MediumCachePath(f.cache, f.frame.m_xml->m_photoDir, medium + "INDEX_C.XML"), 0, 1));
    QStringList made;
    for (int i = 0; i < own.GetCount(); ++i)
        made << own.GetRecord(i).name;
    EXPECT_EQ(made, QStringList{"P0000002.JPG"});
    EXPECT_EQ(Walk(medium), before);
}

TEST(OstviewFrame, InformationDialogsOnlyShow)
{
    Frame f;
    ASSERT_EQ(f.frame.OpenXmlFile(WriteMedium(QStringLiteral("工事・情報")) + "INDEX_C.XML"), 1);
    f.inspect = [](QDialog* dialog) {
        auto* project = qobject_cast<CProjectInfoViewDlg*>(dialog);
        ASSERT_TRUE(project);
        EXPECT_EQ(project->m_grid->Rows(), 25);
        EXPECT_EQ(project->m_grid->TextMatrix(4, 2), QStringLiteral("工事・情報"));
        EXPECT_EQ(project->m_grid->TextMatrix(12, 2), QStringLiteral("ゾルペッタ建設"));
        EXPECT_EQ(project->m_grid->TextMatrix(1, 2), QStringLiteral("2006"));
        project->m_grid->Select(4, 2);
        project->m_grid->EditCell();
        EXPECT_FALSE(project->m_grid->findChild<QLineEdit*>());
        // The OK button draws its caption: more than its background on it.
        const QImage button = project->m_ok->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < button.height(); ++y)
            for (int x = 0; x < button.width(); ++x)
                colours.insert(button.pixel(x, y));
        EXPECT_GT(colours.size(), 4);
        EXPECT_EQ(project->m_ok->text(), QStringLiteral("O K"));
    };
    f.frame.OnCommand(COstviewFrame::ID_PROJECT_INFO);
    EXPECT_EQ(f.dialogs, 1);

    const QList<_PHOTODATA> before = f.store.Photos();
    f.frame.m_pRight->m_wndList.SetCurSel(0, 1);
    f.inspect = [](QDialog* dialog) {
        auto* photo = qobject_cast<CPhotoInfoDlg*>(dialog);
        ASSERT_TRUE(photo);
        EXPECT_TRUE(photo->m_bReadOnly);
        EXPECT_EQ(photo->PageCount(), 6);
        EXPECT_EQ(photo->windowTitle(), QStringLiteral("写真情報確認"));
        EXPECT_TRUE(photo->m_import->isHidden());
        EXPECT_TRUE(photo->m_helpBox->isHidden()); // no 項目説明 to read without editing
        photo->m_photoGrid->Select(2, 2);
        photo->m_photoGrid->EditCell();
        EXPECT_FALSE(photo->m_photoGrid->findChild<QLineEdit*>());
        photo->OnNext();
        EXPECT_EQ(photo->CurrentIndex(), 1);
        photo->OnOK();
        EXPECT_EQ(photo->Result(), 2); // nothing written
    };
    f.frame.OnCommand(ID_PHOTO_INFO_INPUT);
    EXPECT_EQ(f.dialogs, 2);
    ASSERT_EQ(f.store.Photos().size(), before.size());
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(f.store.Photos()[i].Title, before[i].Title);
}

TEST(OstviewFrame, ViewStateSurvivesARestartUnderItsOwnKey)
{
    const QString mainKeyBefore =
        g_regUser.GetString(QStringLiteral("Default\\main"), QStringLiteral("disp"));
    {
        Frame f;
        f.frame.OnCommand(ID_VIEW_DATE_CATEGORY);
        f.frame.OnCommand(ID_SORT_REGISTRATION);
        f.frame.OnCommand(ID_SORT_DESCENDING);
        f.frame.OnCommand(ID_SIZE_LARGEST);
    }
    Frame g;
    g.frame.RestoreState();
    EXPECT_EQ(g.frame.m_pRight->m_wndList.GetDisplayMode(), 2);
    int ascending = 1;
    EXPECT_EQ(g.frame.m_pRight->m_wndList.GetSortOrder(&ascending), 0);
    EXPECT_EQ(ascending, 0); // registration order descending comes back descending
    EXPECT_EQ(g.frame.m_pRight->m_wndList.GetZoomStep(), 6);
    EXPECT_EQ(g_regUser.GetString(QStringLiteral("Default\\main"), QStringLiteral("disp")), mainKeyBefore);
}

TEST(OstviewFrame, PrintsPhotosWithTheirDrawingsFromTheMediumAndDatesOnlyWhenShown)
{
    const QString medium = WriteMedium(QStringLiteral("印刷工事"));
    for (const bool photoDate : {true, false}) {
        QFile::remove(PrinterPdf());
        Frame f(photoDate);
        f.frame.show();
        ASSERT_EQ(f.frame.OpenXmlFile(medium + "INDEX_C.XML"), 1);
        const auto before = Walk(medium);
        CPhotoImageList& list = f.frame.m_pRight->m_wndList;
        list.SetSortOrder(0, 1, 1);
        list.SelectAll(0, 1);
        list.SetItemSelected(list.GetItemAtPos(0), 1);
        list.SetItemSelected(list.GetItemAtPos(1), 1);
        f.frame.OnCommand(ID_FILE_PRINT);
        QApplication::processEvents();
        CSelect* pane = f.frame.m_pSelect;
        ASSERT_TRUE(pane->isVisible());
        // The first photo's drawing follows it, taken from the medium's drawing folder.
        const QList<_PRINTITEM> items = pane->PrintItems();
        ASSERT_EQ(items.size(), 3);
        const int first = items[0].photoRow;
        EXPECT_EQ(items[1].photoRow, first);
        EXPECT_EQ(items[1].drawingIndex, 0);
        EXPECT_EQ(items[1].path, medium + "PHOTO/DRA/" + f.store.Photos()[first].Refs[0].FileNameAdd);
        EXPECT_EQ(items[2].drawingIndex, -1);

        bool dateOffered = false;
        AnswerNextDialog<CPhotoPrintDlg>([&dateOffered](CPhotoPrintDlg* dlg) {
            dateOffered = !dlg->m_caption[3]->isHidden();
            for (QCheckBox* box : dlg->m_caption)
                box->setChecked(true);
            dlg->OnPreviewTimer();
            dlg->m_printer->setCurrentIndex(dlg->m_printer->findText(CPrintCtrl::TestPrinterName()));
            dlg->OnPrinterChanged();
            dlg->OnPrint();
            if (dlg->isVisible())
                dlg->close();
        });
        // A second request in the same mode runs the job.
        f.frame.OnCommand(ID_FILE_PRINT);
        QApplication::processEvents();
        EXPECT_EQ(dateOffered, photoDate);
        ASSERT_EQ(PdfTools::PageCount(PrinterPdf()), 3) << photoDate;
        // The PDF's text gives the wave dash for the full-width tilde's glyph: compare them as one.
        const auto oneTilde = [](QString t) { return t.replace(QChar(0xFF5E), QChar(0x301C)); };
        const QString text = oneTilde(PdfTools::Text(PrinterPdf()));
        EXPECT_TRUE(text.contains(oneTilde(f.store.Photos()[first].Title))) << qPrintable(text);
        EXPECT_TRUE(text.contains(QStringLiteral("施工状況写真"))) << qPrintable(text);
        EXPECT_EQ(text.contains(QStringLiteral("2006/06/15")), photoDate) << qPrintable(text);
        EXPECT_FALSE(pane->isVisible()); // a finished print closes the pane
        EXPECT_EQ(Walk(medium), before) << "the medium changed";
    }
}

TEST(OstviewFrame, IndexSheetsFromTheBottomBarMenu)
{
    QFile::remove(PrinterPdf());
    const QString medium = WriteMedium(QStringLiteral("索引工事"));
    Frame f;
    f.frame.show();
    ASSERT_EQ(f.frame.OpenXmlFile(medium + "INDEX_C.XML"), 1);
    const auto before = Walk(medium);
    f.frame.OnCommand(ID_EDIT_SELECT_ALL);
    auto* button = f.frame.m_pBottom->findChild<QZMenuButton*>();
    ASSERT_TRUE(button && button->m_pMenu);
    // Every button of the bar shows its icon above the caption.
    const auto barButtons = f.frame.m_pBottom->findChildren<QZButton*>();
    EXPECT_EQ(barButtons.size(), 4);
    for (const QZButton* barButton : barButtons)
        EXPECT_FALSE(barButton->m_hIcon.isNull()) << qPrintable(barButton->text());
    QAction* index = nullptr;
    for (QAction* action : button->m_pMenu->actions())
        if (action->data().toInt() == ID_FILE_PRINT_INDEX)
            index = action;
    ASSERT_TRUE(index);
    // A press opens the button's menu; the item chosen there opens the pane.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    index->trigger();
    button->m_pMenu->hide();
    QApplication::processEvents();
    QApplication::processEvents();
    CSelect* pane = f.frame.m_pSelect;
    ASSERT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->Title(), QStringLiteral("インデックス印刷"));
    EXPECT_EQ(pane->m_wndList->GetItemCount(), 7); // six photos and one drawing
    EXPECT_EQ(pane->m_bCountMode, 1);

    AnswerNextDialog<CIndexPrintDlg>([](CIndexPrintDlg* dlg) {
        dlg->m_printer->setCurrentIndex(dlg->m_printer->findText(CPrintCtrl::TestPrinterName()));
        dlg->m_text[0]->setChecked(true);
        dlg->OnPrint();
        if (dlg->isVisible())
            dlg->close();
    });
    QKeyEvent run(QEvent::KeyPress, Qt::Key_R, Qt::AltModifier);
    pane->m_wndList->setFocus();
    QApplication::sendEvent(pane->m_wndList, &run);
    EXPECT_GE(PdfTools::PageCount(PrinterPdf()), 1);
    EXPECT_TRUE(PdfTools::Text(PrinterPdf()).contains(QStringLiteral("平面図"))); // the drawing's title
    EXPECT_EQ(Walk(medium), before) << "the medium changed";
}

TEST(OstviewFrame, SelectionPaneAndDrawingPaneShareTheRightEdge)
{
    Frame f;
    f.frame.show();
    ASSERT_EQ(f.frame.OpenXmlFile(WriteMedium(QStringLiteral("工事")) + "INDEX_C.XML"), 1);
    f.frame.m_pRight->m_wndList.SetCurSel(0, 1);
    f.frame.OnCommand(ID_VIEW_REF_DRAWINGS);
    ASSERT_TRUE(f.frame.m_pRefPanel->isVisible());
    f.frame.OnCommand(ID_EDIT_SELECT_ALL);
    f.frame.OnCommand(ID_FILE_PRINT);
    QApplication::processEvents();
    EXPECT_TRUE(f.frame.m_pSelect->isVisible());
    EXPECT_FALSE(f.frame.m_pRefPanel->isVisible());
    // The drawing command only closes the pane; the drawings it hid come back.
    f.frame.OnCommand(ID_VIEW_REF_DRAWINGS);
    EXPECT_FALSE(f.frame.m_pSelect->isVisible());
    EXPECT_TRUE(f.frame.m_pRefPanel->isVisible());
    // Opening another medium empties the pane: its items named the old medium's rows.
    f.frame.OnCommand(ID_FILE_PRINT_INDEX);
    QApplication::processEvents();
    ASSERT_GT(f.frame.m_pSelect->m_wndList->GetItemCount(), 0);
    ASSERT_EQ(f.frame.OpenXmlFile(WriteMedium(QStringLiteral("次")) + "INDEX_C.XML"), 1);
    EXPECT_EQ(f.frame.m_pSelect->m_wndList->GetItemCount(), 0);
    EXPECT_FALSE(f.frame.m_pSelect->isVisible());
}

// The viewer written onto a medium starts there on a machine without the suite: each of the suite's
// libraries it loads comes from its own folder, found through $ORIGIN alone.
TEST(OstviewMedium, TheCopiedViewerLoadsTheSuiteLibrariesFromBesideItself)
{
    const QString medium = WriteMedium(QStringLiteral("国道〜改良工事"));
    const QString folder = medium + "Markscope/";
    const QString viewer = folder + "Markscope";
    ASSERT_TRUE(QFileInfo(viewer).isExecutable());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("LD_LIBRARY_PATH");
    auto run = [&environment](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(-1)) << qPrintable(program);
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    };
    const QStringList suiteLibraries =
        QDir(AppPaths::ProgramDir()).entryList({QStringLiteral("lib*.so*")}, QDir::Files);
    ASSERT_FALSE(suiteLibraries.isEmpty());
    for (const QString& file : QStringList{"Markscope"} + suiteLibraries) {
        if (!QFileInfo::exists(folder + file))
            continue;
        const QString dynamic = run("readelf", {"-d", folder + file});
        EXPECT_TRUE(dynamic.contains(QRegularExpression(R"(R(UN)?PATH.*\[\$ORIGIN\])"))) << qPrintable(file);
        EXPECT_FALSE(dynamic.contains(QDir(AppPaths::ProgramDir()).absolutePath())) << qPrintable(file);
    }
    const QString loaded = run("ldd", {viewer});
    EXPECT_FALSE(loaded.contains("not found")) << qPrintable(loaded);
    int fromMedium = 0;
    static const QRegularExpression line(R"(^\s*(\S+) => (\S+))", QRegularExpression::MultilineOption);
    for (auto match = line.globalMatch(loaded); match.hasNext();) {
        const auto found = match.next();
        if (!suiteLibraries.contains(found.captured(1)))
            continue;
        EXPECT_EQ(QFileInfo(found.captured(2)).canonicalFilePath(),
                  QFileInfo(folder + found.captured(1)).canonicalFilePath())
            << qPrintable(found.captured(0));
        ++fromMedium;
    }
    EXPECT_GE(fromMedium, 5) << qPrintable(
        loaded); // core, controls, common functions, output, panes at least

    // The medium's texts are JIS: a wave dash typed in 工事名称 comes back as the full-width tilde.
    CProjectStore read;
    CDeliveryXmlFile xml;
    ASSERT_TRUE(xml.ReadPhotoXml(&read, medium + "INDEX_C.XML"));
    EXPECT_EQ(read.m_info.ProjectName, QStringLiteral("国道～改良工事"));
}

namespace {

// A menu chosen from as a person does: the menu closes, then its item runs.
void ChooseFromOpenMenu(QMenu* menu, int id)
{
    if (!menu || !menu->isVisible())
        return;
    menu->hide();
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->data().toInt() == id)
            action->trigger();
}

// A right-click on the list's current photo, then the command in the menu that pops up.
void ChooseFromContextMenu(COstviewFrame& frame, int id)
{
    CPhotoImageList& list = frame.m_pRight->m_wndList;
    QRect cell;
    if (!list.GetItemRect(list.CurrentItem(), &cell))
        return;
    QTest::mousePress(list.viewport(), Qt::RightButton, {}, cell.center());
    QTest::mouseRelease(list.viewport(), Qt::RightButton, {}, cell.center());
    QApplication::processEvents(); // the list posts its request for the menu
    ChooseFromOpenMenu(qobject_cast<QMenu*>(QApplication::activePopupWidget()), id);
}

// A press on a drop-down button, then the command in its menu.
void ChooseFromMenuButton(QZMenuButton* button, int id)
{
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    ChooseFromOpenMenu(button->m_pMenu, id);
}

} // namespace

// The list's view drop-downs mark the display form and the order in force as the View menu does,
// whichever of the two chose them, and name the registration order without the main program's
// reordering note.
TEST(OstviewFrame, TheViewDropDownsMarkTheFormAndOrderInForce)
{
    const QString medium = WriteMedium(QStringLiteral("表示工事"));
    Frame f;
    f.frame.show();
    ASSERT_EQ(f.frame.OpenXmlFile(medium + "INDEX_C.XML"), 1);
    CRightFrame& pane = *f.frame.m_pRight;
    // The checked form and order commands of a menu, in ascending order.
    auto checked = [](const QWidget* menu) {
        QList<int> ids;
        std::function<void(const QWidget*)> walk = [&](const QWidget* m) {
            for (QAction* action : m->actions()) {
                const int id = action->data().toInt();
                if (action->menu())
                    walk(action->menu());
                else if (action->isChecked() && (id < ID_SIZE_SMALLEST || id > ID_SIZE_LARGEST))
                    ids << id;
            }
        };
        walk(menu);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(pane.m_wndOrder->CaptionText(), QStringLiteral("登録順"));
    enum Way
    {
        DisplayDropDown,
        OrderDropDown,
        MenuBar
    };
    const struct
    {
        Way way;
        int id;
        QList<int> inForce;
        const char16_t* display;
        const char16_t* order;
    } steps[] = {
        {DisplayDropDown,
         ID_VIEW_DETAILS,
         {ID_VIEW_DETAILS, ID_SORT_REGISTRATION},
         u"写真情報詳細",
         u"登録順"},
        {OrderDropDown, ID_SORT_CATEGORY, {ID_VIEW_DETAILS, ID_SORT_CATEGORY}, u"写真情報詳細", u"写真区分"},
        {OrderDropDown,
         ID_SORT_DESCENDING,
         {ID_VIEW_DETAILS, ID_SORT_CATEGORY, ID_SORT_DESCENDING},
         u"写真情報詳細",
         u"写真区分"},
        {MenuBar,
         ID_VIEW_PHOTO_ONLY,
         {ID_VIEW_PHOTO_ONLY, ID_SORT_CATEGORY, ID_SORT_DESCENDING},
         u"写真のみ",
         u"写真区分"},
        {MenuBar, ID_SORT_DESCENDING, {ID_VIEW_PHOTO_ONLY, ID_SORT_CATEGORY}, u"写真のみ", u"写真区分"},
        {MenuBar, ID_SORT_REGISTRATION, {ID_VIEW_PHOTO_ONLY, ID_SORT_REGISTRATION}, u"写真のみ", u"登録順"},
    };
    for (const auto& step : steps) {
        if (step.way == MenuBar)
            f.frame.Action(step.id)->trigger();
        else
            ChooseFromMenuButton(step.way == DisplayDropDown ? pane.m_wndDisplay : pane.m_wndOrder, step.id);
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        EXPECT_EQ(checked(pane.m_pViewMenu), step.inForce) << step.id;
        EXPECT_EQ(checked(f.frame.menuBar()), step.inForce) << step.id;
        EXPECT_EQ(pane.m_wndDisplay->CaptionText(), QString::fromUtf16(step.display)) << step.id;
        EXPECT_EQ(pane.m_wndOrder->CaptionText(), QString::fromUtf16(step.order)) << step.id;
    }
}

// Every command of the viewer as a person reaches it (menu items, every key of the window pressed on the
// list, the list's context menu and its two view drop-downs, the right pane's buttons, the selection pane's
// and the drawing panel's buttons and the selection pane's keys, the bottom bar's buttons and its print
// menu), each on a medium freshly opened with a photo chosen: an enabled command must show something or
// change what the window shows.
TEST(OstviewFrame, EveryCommandShowsOrChangesSomething)
{
    const QString medium = WriteMedium(QStringLiteral("点検工事"));
    enum class Start
    {
        Chosen,      // the first photo current and selected
        AllSelected, // every photo selected: a refresh shows the list afresh, unselected
        NoCurrent,   // no photo current: the command acts only then
        PaneOpen,    // every photo but the last put into the selection pane, its second item chosen; the
                     // last photo chosen in the list
        RefPanelOpen // the reference-drawing panel open beside the list
    };
    struct Trigger
    {
        QString name;
        int id;
        std::function<void(COstviewFrame&)> run;
        Start start = Start::Chosen;
        QString expect; // a part of the effect the command must have, where another would hide it
    };
    QList<Trigger> triggers;
    {
        Frame f;
        std::function<void(const QWidget*)> walk = [&](const QWidget* menu) {
            for (QAction* action : menu->actions()) {
                if (action->menu()) {
                    walk(action->menu());
                    continue;
                }
                if (action->isSeparator())
                    continue;
                const int id = action->data().toInt();
                triggers << Trigger{QStringLiteral("menu %1 %2").arg(id).arg(action->text()), id,
                                    [id](COstviewFrame& frame) { frame.Action(id)->trigger(); }};
            }
        };
        walk(f.frame.menuBar());
        // Every key of the window (menu keys, the numeric pad's size keys, refresh and Ctrl+J), pressed
        // where a person's keys go: on the photo list.
        for (QAction* action : f.frame.findChildren<QAction*>()) {
            const int id = action->data().toInt();
            for (const QKeySequence& key : action->shortcuts()) {
                const QKeyCombination combination = key[0];
                const Start start = id == ID_VIEW_REFRESH  ? Start::AllSelected
                                    : id == ID_SEARCH_JUMP ? Start::NoCurrent
                                                           : Start::Chosen;
                triggers << Trigger{QStringLiteral("key %1 (%2)").arg(key.toString()).arg(id), id,
                                    [combination](COstviewFrame& frame) {
                                        QTest::keyClick(&frame.m_pRight->m_wndList, combination.key(),
                                                        combination.keyboardModifiers());
                                    },
                                    start};
            }
        }
        // The list's context menu, opened with the right button.
        for (QAction* action : f.frame.ContextMenu(4)->actions()) {
            if (action->isSeparator())
                continue;
            const int id = action->data().toInt();
            triggers << Trigger{QStringLiteral("context menu %1 %2").arg(id).arg(action->text()), id,
                                [id](COstviewFrame& frame) { ChooseFromContextMenu(frame, id); }};
        }
        // The list's view drop-downs: display content and display order.
        for (const bool display : {true, false}) {
            const QZMenuButton* button =
                display ? f.frame.m_pRight->m_wndDisplay : f.frame.m_pRight->m_wndOrder;
            for (QAction* action : button->m_pMenu->actions()) {
                if (action->isSeparator())
                    continue;
                const int id = action->data().toInt();
                triggers << Trigger{QStringLiteral("drop-down %1 %2").arg(id).arg(action->text()), id,
                                    [display, id](COstviewFrame& frame) {
                                        ChooseFromMenuButton(display ? frame.m_pRight->m_wndDisplay
                                                                     : frame.m_pRight->m_wndOrder,
                                                             id);
                                    }};
            }
        }
        // The right pane's icon buttons that this program shows.
        for (size_t i = 0; i < f.frame.m_pRight->m_buttons.size(); ++i) {
            if (f.frame.m_pRight->m_buttons[i]->isHidden())
                continue;
            triggers << Trigger{
                QStringLiteral("pane button %1").arg(f.frame.m_pRight->m_buttons[i]->toolTip()), 0,
                [i](COstviewFrame& frame) { frame.m_pRight->m_buttons[i]->click(); }};
        }
        // The buttons of the two panes on the right edge, each while its pane shows, and the selection
        // pane's keys.
        ASSERT_EQ(f.frame.OpenXmlFile(medium + "INDEX_C.XML"), 1);
        f.frame.show();
        for (const Start start : {Start::PaneOpen, Start::RefPanelOpen}) {
            QWidget* pane =
                start == Start::PaneOpen ? static_cast<QWidget*>(f.frame.m_pSelect) : f.frame.m_pRefPanel;
            f.frame.OnCommand(start == Start::PaneOpen ? ID_FILE_PRINT : ID_VIEW_REF_DRAWINGS);
            ASSERT_TRUE(pane->isVisible());
            const QList<QZButton*> buttons = pane->findChildren<QZButton*>();
            for (qsizetype i = 0; i < buttons.size(); ++i) {
                if (!buttons[i]->isVisible())
                    continue;
                triggers << Trigger{
                    QStringLiteral("%1 button %2")
                        .arg(start == Start::PaneOpen ? "selection pane" : "drawing panel",
                             buttons[i]->toolTip().isEmpty() ? buttons[i]->text() : buttons[i]->toolTip()),
                    0,
                    [start, i](COstviewFrame& frame) {
                        QWidget* open = start == Start::PaneOpen ? static_cast<QWidget*>(frame.m_pSelect)
                                                                 : frame.m_pRefPanel;
                        open->findChildren<QZButton*>().at(i)->click();
                    },
                    start};
            }
            f.frame.OnCommand(ID_VIEW_REF_DRAWINGS); // closes either
            ASSERT_FALSE(pane->isVisible());
        }
        // The pane's keys come before the list's own arrow keys: the pane must be seen to act.
        const std::pair<QKeyCombination, const char*> paneKeys[] = {
            {Qt::ALT | Qt::Key_R, "modal"},       {Qt::CTRL | Qt::Key_Up, "chosen"},
            {Qt::SHIFT | Qt::Key_Up, "chosen"},   {Qt::CTRL | Qt::Key_Down, "chosen"},
            {Qt::SHIFT | Qt::Key_Down, "chosen"}, {Qt::CTRL | Qt::Key_F4, "was shown CSelect"}};
        for (const auto& [key, expect] : paneKeys)
            triggers << Trigger{QStringLiteral("selection pane key %1").arg(QKeySequence(key).toString()), 0,
                                [key = key](COstviewFrame& frame) {
                                    QTest::keyClick(&frame.m_pRight->m_wndList, key.key(),
                                                    key.keyboardModifiers());
                                },
                                Start::PaneOpen, QString::fromLatin1(expect)};
        for (QZButton* button : f.frame.m_pBottom->findChildren<QZButton*>()) {
            const QString caption = button->text();
            auto* menuButton = qobject_cast<QZMenuButton*>(button);
            if (!menuButton) {
                triggers << Trigger{QStringLiteral("bar %1").arg(caption), 0,
                                    [caption](COstviewFrame& frame) {
                                        for (QZButton* b : frame.m_pBottom->findChildren<QZButton*>())
                                            if (b->text() == caption)
                                                b->click();
                                    }};
                continue;
            }
            // A press opens the button's menu; the item chosen there runs.
            for (QAction* action : menuButton->m_pMenu->actions()) {
                if (action->isSeparator())
                    continue;
                const int id = action->data().toInt();
                triggers << Trigger{QStringLiteral("bar %1 menu %2").arg(caption).arg(id), 0,
                                    [caption, id](COstviewFrame& frame) {
                                        for (QZMenuButton* b : frame.m_pBottom->findChildren<QZMenuButton*>())
                                            if (b->text() == caption)
                                                ChooseFromMenuButton(b, id);
                                    }};
            }
        }
    }
    ASSERT_GT(triggers.size(), 20);
    // A command of a group that is already in force is seen after another of its group.
    auto otherOfGroup = [](int id) {
        const std::pair<int, int> groups[] = {{ID_VIEW_PHOTO_ONLY, ID_VIEW_DETAILS},
                                              {ID_SIZE_SMALLEST, ID_SIZE_LARGEST},
                                              {ID_SORT_TITLE, ID_SORT_DATE}};
        for (const auto& [first, last] : groups)
            if (id >= first && id <= last)
                return id == first ? first + 1 : first;
        return id == ID_SORT_REGISTRATION ? ID_SORT_FILE_SIZE : 0;
    };
    for (const Trigger& trigger : triggers) {
        Frame f;
        f.frame.m_runDialog = nullptr; // dialogs run as they do for a person; the witness closes them
        f.frame.show();
        f.frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f.frame));
        ASSERT_EQ(f.frame.OpenXmlFile(medium + "INDEX_C.XML"), 1);
        QApplication::processEvents();
        CPhotoImageList& list = f.frame.m_pRight->m_wndList;
        list.setFocus();
        ASSERT_GE(list.GetItemCount(), 2);
        list.SelectAll(0, 0);
        list.SetCurSel(0, 1);
        if (QAction* action = trigger.id ? f.frame.Action(trigger.id) : nullptr;
            action && action->isChecked())
            f.frame.OnCommand(otherOfGroup(trigger.id));
        if (trigger.start == Start::AllSelected)
            list.SelectAll(1, 1);
        if (trigger.start == Start::PaneOpen) {
            const int last = list.GetItemAtPos(list.GetItemCount() - 1);
            list.SelectAll(1, 1);
            list.SetItemSelected(last, 0);
            f.frame.OnCommand(ID_FILE_PRINT);
            QApplication::processEvents(); // the pane adds the selected photos
            ASSERT_GE(f.frame.m_pSelect->m_wndList->GetItemCount(), 3);
            f.frame.m_pSelect->m_wndList->SetCurSel(f.frame.m_pSelect->m_wndList->GetItemAtPos(1), 1);
            list.SelectAll(0, 1);
            list.SetCurSel(last, 1);
        }
        if (trigger.start == Start::RefPanelOpen)
            f.frame.OnCommand(ID_VIEW_REF_DRAWINGS);
        if (trigger.start == Start::NoCurrent) {
            list.SetCurSel(-1, 1);
            list.ClearCurrentItem();
        }
        // The panes settle (a pane's list lays itself out once shown) before the command.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
        auto facts = [&] {
            QStringList out{
                QStringLiteral("shown %1 title %2").arg(f.frame.isVisible()).arg(f.frame.windowTitle()),
                QStringLiteral("tab %1 listed %2 focus %3 cell %4x%5 height %6")
                    .arg(f.frame.m_pRight->m_wndTabs->currentIndex())
                    .arg(list.GetItemCount())
                    .arg(list.CurrentItem())
                    .arg(list.CellSize().width())
                    .arg(list.CellSize().height())
                    .arg(list.height())};
            for (int i = 0; i < list.GetItemCount(); ++i) {
                const QZImageListItem& item = list.Item(list.GetItemAtPos(i));
                out << QStringLiteral("item %1 %2 selected %3").arg(i).arg(item.path).arg(item.selected);
            }
            const QZImageList* chosen = f.frame.m_pSelect->m_wndList;
            for (int i = 0; i < chosen->GetItemCount(); ++i)
                out << QStringLiteral("chosen %1 %2 current %3")
                           .arg(i)
                           .arg(chosen->Item(chosen->GetItemAtPos(i)).path)
                           .arg(chosen->GetItemAtPos(i) == chosen->CurrentItem());
            for (QAction* action : f.frame.findChildren<QAction*>())
                if (action->isChecked())
                    out << QStringLiteral("checked %1").arg(action->data().toInt());
            std::map<QString, int> shown;
            for (const QWidget* widget : f.frame.findChildren<QWidget*>())
                if (widget->isVisible())
                    ++shown[QString::fromLatin1(widget->metaObject()->className())];
            for (const auto& [name, count] : shown)
                out << QStringLiteral("shown %1 x%2").arg(name).arg(count);
            return out;
        };
        CCommandWitness witness(facts);
        const QStringList effect = witness.Run([&] { trigger.run(f.frame); });
        EXPECT_FALSE(effect.isEmpty()) << trigger.name.toStdString() << " does nothing";
        if (!trigger.expect.isEmpty())
            EXPECT_TRUE(std::any_of(effect.begin(), effect.end(),
                                    [&](const QString& line) { return line.contains(trigger.expect); }))
                << trigger.name.toStdString() << " did not " << trigger.expect.toStdString() << ": "
                << effect.join(QStringLiteral("; ")).toStdString();
    }
}

namespace {

// The base list's file-name patterns: libraries the receiving machine is expected to have.
QList<QRegularExpression> BaseLibraries()
{
    QFile file(TestSandbox::SourceDir() + "/deliveryview/baselibraries.txt");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<QRegularExpression> patterns;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty() && !line.startsWith('#'))
            patterns << QRegularExpression(QRegularExpression::wildcardToRegularExpression(line));
    }
    EXPECT_GT(patterns.size(), 10);
    return patterns;
}

bool OnBaseList(const QList<QRegularExpression>& base, const QString& fileName)
{
    return std::any_of(base.begin(), base.end(),
                       [&](const QRegularExpression& pattern) { return pattern.match(fileName).hasMatch(); });
}

// A folder copied whole into a fresh one, names and permissions kept.
QString CopyTree(const QString& from)
{
    const QString to = TestSandbox::NewFolder("copy");
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QDir(from).relativeFilePath(path);
        QDir().mkpath(QFileInfo(target).absolutePath());
        EXPECT_TRUE(QFile::copy(path, target)) << qPrintable(path);
    }
    return to;
}

QStringList NeededLibraries(const QString& elfFile)
{
    QProcess readelf;
    readelf.start("readelf", {"-d", "-W", elfFile});
    EXPECT_TRUE(readelf.waitForFinished(-1));
    QStringList needed;
    static const QRegularExpression line(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
    for (auto match = line.globalMatch(QString::fromLocal8Bit(readelf.readAllStandardOutput()));
         match.hasNext();)
        needed << match.next().captured(1);
    return needed;
}

bool IsElf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArray("\x7f"
                                                                        "ELF");
}

QSet<QString> MappedLibraries(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/maps").arg(pid));
    QSet<QString> paths;
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n')) {
            const int slash = line.indexOf('/');
            if (slash >= 0 && line.contains(".so"))
                paths.insert(QString::fromLocal8Bit(line.mid(slash)));
        }
    return paths;
}

// Starts a medium's viewer offscreen in its own folder and gives the libraries it has mapped a few seconds
// after its platform plugin loaded (the medium opens half a second later and its thumbnails follow); empty
// when it stopped.
QSet<QString> RunViewer(const QString& folder, const QProcessEnvironment& environment)
{
    QProcess viewer;
    viewer.setProcessEnvironment(environment);
    viewer.setWorkingDirectory(folder);
    viewer.start(folder + "Markscope", {"-platform", "offscreen"});
    EXPECT_TRUE(viewer.waitForStarted(-1));
    for (int i = 0; i < 300 && viewer.state() == QProcess::Running; ++i) {
        const QSet<QString> now = MappedLibraries(viewer.processId());
        if (std::any_of(now.begin(), now.end(),
                        [](const QString& path) { return path.endsWith("libqoffscreen.so"); }))
            break;
        QTest::qWait(100);
    }
    QTest::qWait(3000);
    EXPECT_EQ(viewer.state(), QProcess::Running) << viewer.readAllStandardError().constData();
    const QSet<QString> libraries =
        viewer.state() == QProcess::Running ? MappedLibraries(viewer.processId()) : QSet<QString>();
    viewer.kill();
    viewer.waitForFinished(-1);
    return libraries;
}

} // namespace

// A medium copied anywhere opens in its own viewer on a machine that has only the base libraries: every
// library a file of the viewer folder needs is in that folder or on the base list, and the running viewer
// maps every other library from the copy. Nothing on the copy changes.
TEST(OstviewMedium, TheViewerFolderCarriesAllButTheBaseAndStartsFromACopy)
{
    const QList<QRegularExpression> base = BaseLibraries();
    const QString copy = CopyTree(WriteMedium(QStringLiteral("国道〜改良工事")));
    const QString folder = copy + "Markscope/";
    const auto before = Walk(copy);

    const QStringList beside = QDir(folder).entryList(QDir::Files);
    int elfFiles = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!IsElf(path))
            continue;
        ++elfFiles;
        for (const QString& needed : NeededLibraries(path))
            EXPECT_TRUE(beside.contains(needed) || OnBaseList(base, needed))
                << qPrintable(QDir(folder).relativeFilePath(path)) << " needs " << qPrintable(needed);
    }
    EXPECT_GT(elfFiles, 20);
    // The viewer links only what it uses: nothing of scanners, cameras or mail came along.
    for (const QString& name : beside)
        EXPECT_FALSE(name.contains(QRegularExpression("^lib(sane|usb|gphoto2|ieee1284|v4l|curl|gsasl)")))
            << qPrintable(name);
    EXPECT_TRUE(QFileInfo::exists(folder + "qt.conf"));
    EXPECT_TRUE(QFileInfo::exists(folder + "plugins/platforms/libqoffscreen.so"));

    QProcessEnvironment empty;
    empty.insert("HOME", QString());
    const QSet<QString> libraries = RunViewer(folder, empty);
    ASSERT_FALSE(libraries.isEmpty());

    const QString mediumFolder = QFileInfo(folder).canonicalFilePath() + "/";
    int fromCopy = 0;
    for (const QString& path : libraries) {
        if (path.startsWith(mediumFolder)) {
            ++fromCopy;
            continue;
        }
        EXPECT_TRUE(OnBaseList(base, QFileInfo(path).fileName()))
            << qPrintable(path) << " is not from the medium";
    }
    EXPECT_TRUE(libraries.contains(mediumFolder + "libQt6Core.so.6"))
        << qPrintable(QStringList(libraries.begin(), libraries.end()).join('\n'));
    EXPECT_TRUE(libraries.contains(mediumFolder + "libTovikCore.so"));
    EXPECT_TRUE(libraries.contains(mediumFolder + "plugins/platforms/libqoffscreen.so"));
    EXPECT_GT(fromCopy, 20);
    EXPECT_EQ(Walk(copy), before);
}

// An installed suite has no composed viewer folder: its media carry the viewer and the suite's own libraries,
// taken from the program folder (never from the user's data folder), and the copy starts with the suite's
// libraries from beside itself and the rest from the receiving machine.
TEST(OstviewMedium, AnInstalledSuitesMediumCarriesItsViewerAndItsLibraries)
{
    const QString installed = TestSandbox::NewFolder("installed");
    const QString build = AppPaths::ProgramDir();
    QStringList suiteLibraries;
    for (const QFileInfo& file : QDir(build).entryInfoList(QDir::Files)) {
        if (file.fileName().startsWith("bench") || file.fileName().endsWith("_bench"))
            continue;
        ASSERT_TRUE(QFile::copy(file.filePath(), installed + file.fileName())) << qPrintable(file.fileName());
        if (file.fileName().startsWith("lib"))
            suiteLibraries << file.fileName();
    }
    ASSERT_GE(suiteLibraries.size(), 5);
    // A file of the user's data folder that happens to carry a library's name is not code for the medium.
    QFile decoy(AppPaths::UserDataDir() + "libTovikCore.so");
    ASSERT_TRUE(decoy.open(QIODevice::WriteOnly));
    decoy.write("not a library");
    decoy.close();

    const QByteArray appDir = qgetenv("TOVIK_APP_DIR");
    TestSandbox::SetEnv("TOVIK_APP_DIR", installed.toLocal8Bit());
    const QString medium = WriteMedium(QStringLiteral("国道〜維持工事"));
    TestSandbox::SetEnv("TOVIK_APP_DIR", appDir);
    QFile::remove(decoy.fileName());

    const QString copy = CopyTree(medium);
    const QString folder = copy + "Markscope/";
    EXPECT_TRUE(QFileInfo(folder + "Markscope").isExecutable());
    for (const QString& library : suiteLibraries) {
        QFile original(installed + library), carried(folder + library);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly) && carried.open(QIODevice::ReadOnly))
            << qPrintable(library);
        EXPECT_TRUE(original.readAll() == carried.readAll()) << qPrintable(library);
    }
    const auto before = Walk(copy);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("LD_LIBRARY_PATH");
    environment.remove("TOVIK_APP_DIR");
    environment.insert("HOME", TestSandbox::NewFolder("home"));
    const QSet<QString> libraries = RunViewer(folder, environment);
    ASSERT_FALSE(libraries.isEmpty());
    const QString mediumFolder = QFileInfo(folder).canonicalFilePath() + "/";
    int suiteMapped = 0;
    for (const QString& path : libraries) {
        const QString name = QFileInfo(path).fileName();
        if (!suiteLibraries.contains(name))
            continue;
        ++suiteMapped;
        EXPECT_TRUE(path.startsWith(mediumFolder)) << qPrintable(path) << " is not from the medium";
    }
    EXPECT_GE(suiteMapped, 5);
    EXPECT_EQ(Walk(copy), before);
}
