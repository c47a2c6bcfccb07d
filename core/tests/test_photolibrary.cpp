// The photo library's folders without a widget: loading order, counts, moves on disk with the work
// types of a real project, and numbering photos by folder.

#include "folderorderfile.h"
#include "photolibrary.h"
#include "projecttest.h"
#include "sandbox.h"
#include "testfolders.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace TestFolders;

namespace {

// The folders of a library as the library tree loads them (sorted by order and name, the bin last),
// kept in plain nodes: the smallest tree the library rules work on.
class LibraryTree : public CFolderTree
{
public:
    struct Node
    {
        QString text;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
        bool record = false;
        int order = 0;
        int photoCount = -1;
    };

    explicit LibraryTree(const QString& root, bool withBin = true) : m_root(root)
    {
        m_top.text = QDir(root).dirName();
        Load(&m_top, root);
        if (withBin) {
            QDir(root).mkdir(kRecycleFolderName);
            Node* bin = Add(&m_top, kRecycleFolderName);
            bin->record = true;
            bin->order = PhotoLibrary::kRecycleBinOrder;
        }
        Sort(&m_top);
    }

    Item Root() const { return &m_top; }
    // A new folder item appended under parent (the caller makes the folder).
    Item Append(Item parent, const QString& text) { return Add(node(parent), text); }
    // The item at a relative path such as "a/b"; nullptr when there is none.
    Item Find(const QString& relPath) const
    {
        const Node* at = &m_top;
        for (const QString& part : relPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            const auto found = std::find_if(at->children.begin(), at->children.end(),
                                            [&](const auto& child) { return child->text == part; });
            if (found == at->children.end())
                return nullptr;
            at = found->get();
        }
        return at;
    }
    // Every folder below the root as its relative path, in tree order.
    QStringList Shape() const
    {
        QStringList shape;
        Walk(&m_top, QString(), &shape);
        return shape;
    }
    int PhotoCount(const QString& relPath) const { return node(Find(relPath))->photoCount; }
    int Order(const QString& relPath) const { return node(Find(relPath))->order; }

    Item FirstChild(Item item) const override
    {
        const Node* n = node(item);
        return n->children.empty() ? nullptr : n->children.front().get();
    }
    Item NextSibling(Item item) const override
    {
        const Node* n = node(item);
        if (!n->parent)
            return nullptr;
        const auto& list = n->parent->children;
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            if (list[i].get() == n)
                return list[i + 1].get();
        }
        return nullptr;
    }
    Item Parent(Item item) const override { return node(item)->parent; }
    QString ItemText(Item item) const override { return node(item)->text; }
    QString ItemFolderPath(Item item) const override
    {
        QStringList parts;
        for (const Node* at = node(item); at->parent; at = at->parent)
            parts.prepend(at->text);
        return parts.isEmpty() ? m_root : m_root + parts.join(QLatin1Char('/')) + QLatin1Char('/');
    }
    void SetItemPhotoCount(Item item, int count) override
    {
        node(item)->record = true;
        node(item)->photoCount = count;
    }
    bool HasItemRecord(Item item) const override { return node(item)->record; }
    int GetItemOrder(Item item) const override { return node(item)->record ? node(item)->order & 0xFFFF : 0; }
    void SetItemOrder(Item item, int order) override
    {
        node(item)->record = true;
        node(item)->order = order;
    }
    void MoveItem(Item item, Item newParent, int index) override
    {
        Node* moving = node(item);
        auto& from = moving->parent->children;
        const auto at =
            std::find_if(from.begin(), from.end(), [&](const auto& n) { return n.get() == moving; });
        std::unique_ptr<Node> owned = std::move(*at);
        from.erase(at);
        Node* to = node(newParent);
        moving->parent = to;
        if (index < 0 || size_t(index) > to->children.size())
            to->children.push_back(std::move(owned));
        else
            to->children.insert(to->children.begin() + index, std::move(owned));
    }

private:
    static Node* node(Item item) { return const_cast<Node*>(static_cast<const Node*>(item)); }

    static Node* Add(Node* parent, const QString& text)
    {
        auto child = std::make_unique<Node>();
        child->text = text;
        child->parent = parent;
        parent->children.push_back(std::move(child));
        return parent->children.back().get();
    }
    static void Load(Node* parent, const QString& folder)
    {
        for (const QString& name : PhotoLibrary::SubFolderNames(folder)) {
            Node* child = Add(parent, name);
            const QString path = folder + name + QLatin1Char('/');
            int order = 0;
            if (FolderOrderFile::Read(path, &order)) {
                child->record = true;
                child->order = order;
            }
            Load(child, path);
        }
    }
    static void Sort(Node* parent)
    {
        std::stable_sort(parent->children.begin(), parent->children.end(), [](const auto& a, const auto& b) {
            return PhotoLibrary::SortsBefore(a->record ? a->order : 0, a->text, b->record ? b->order : 0,
                                             b->text);
        });
        for (const auto& child : parent->children)
            Sort(child.get());
    }
    static void Walk(const Node* at, const QString& path, QStringList* out)
    {
        for (const auto& child : at->children) {
            const QString childPath = path + child->text;
            out->append(childPath);
            Walk(child.get(), childPath + QLatin1Char('/'), out);
        }
    }

    QString m_root;
    Node m_top;
};

_PHOTODATA Photo(const QString& name)
{
    _PHOTODATA photo;
    photo.FileName = name;
    return photo;
}

} // namespace

TEST(PhotoLibrary, SiblingOrderTable)
{
    struct Case
    {
        int orderA;
        const char* nameA;
        int orderB;
        const char* nameB;
        bool before;
    } cases[] = {
        {0, "B", 0, "A", false},
        {0, "a", 0, "B", true},     // ASCII letters without regard to case
        {0, "x", 1, "a", true},     // the order first
        {65537, "z", 2, "a", true}, // only the low 16 bits count
        {0, "Ｂ", 0, "ａ", true},   // full-width letters are not folded: CP932 0x8261 before 0x8281
        {0, "ab", 0, "ab1", true},  // a prefix first
        {0, "ごみ箱", PhotoLibrary::kRecycleBinOrder, "a", true},
        {0xF001, "a", PhotoLibrary::kRecycleBinOrder, "ごみ箱", false},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.nameA);
        const QString b = QString::fromUtf8(c.nameB);
        EXPECT_EQ(PhotoLibrary::SortsBefore(c.orderA, a, c.orderB, b), c.before) << c.nameA << " " << c.nameB;
        if (c.before) {
            EXPECT_FALSE(PhotoLibrary::SortsBefore(c.orderB, b, c.orderA, a)) << c.nameA << " " << c.nameB;
        }
    }
}

TEST(PhotoLibrary, ScanListsPlainSubFoldersAndCountsPictures)
{
    InitGlobalSettings(); // the picture extensions
    const QString root = TestSandbox::NewFolder(QStringLiteral("scan"));
    MakeFolders(root, {"a/deep", "b", ".hidden", "ごみ箱/old", "outside"});
    ASSERT_TRUE(QFile::link(root + QStringLiteral("outside"), root + QStringLiteral("link")));
    QStringList names = PhotoLibrary::SubFolderNames(root);
    names.sort();
    EXPECT_EQ(names, (QStringList{"a", "b", "outside"}));
    EXPECT_TRUE(PhotoLibrary::SubFolderNames(root + "missing/").isEmpty());

    Touch(root + "a/1.jpg", 100);
    Touch(root + "a/2.PNG", 50);
    Touch(root + "a/notes.txt", 7);
    Touch(root + "a/.hidden.jpg", 3);
    Touch(root + "a/deep/3.jpeg", 5);
    Touch(root + "b/4.tif", 1);
    Touch(root + "ごみ箱/5.jpg", 1000);
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("a/folder.jpg"))); // a folder is no picture
    LibraryTree tree(root);

    int total = 0;
    qint64 bytes = 0;
    PhotoLibrary::CountFolderPhotos(tree, tree.Root(), true, &total, &bytes);
    EXPECT_EQ(total, 5 + 1); // the bin's pictures count too: it is a folder of the tree
    EXPECT_EQ(bytes, 100 + 50 + 3 + 5 + 1 + 1000);
    EXPECT_EQ(tree.PhotoCount("a"), 3);
    EXPECT_EQ(tree.PhotoCount("a/deep"), 1);
    EXPECT_EQ(tree.PhotoCount("ごみ箱"), 1);
    EXPECT_EQ(tree.PhotoCount(""), 0);

    // Without recursion only the first item and its following siblings are counted.
    LibraryTree flat(root);
    PhotoLibrary::CountFolderPhotos(flat, flat.Find("b"), false, nullptr, nullptr);
    EXPECT_EQ(flat.PhotoCount("a"), -1);
    EXPECT_EQ(flat.PhotoCount("a/deep"), -1);
    EXPECT_EQ(flat.PhotoCount("b"), 1);
    EXPECT_EQ(flat.PhotoCount("outside"), 0);
}

TEST(PhotoLibrary, NewFolderOrderFollowsItsPreviousSibling)
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("neworder"));
    MakeFolders(root, {"a", "b"});
    WriteOrder(root + "b", 65543); // 7 in the low 16 bits
    LibraryTree tree(root, false);

    // Appended after the last folder, as the main window adds one.
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("c")));
    const CFolderTree::Item added = tree.Append(tree.Root(), QStringLiteral("c"));
    PhotoLibrary::OrderNewFolder(tree, added);
    EXPECT_EQ(tree.Order("c"), 8);
    EXPECT_EQ(OrderBytes(root + "c"), QByteArray("8\r\n"));
    EXPECT_EQ(LibraryTree(root, false).Shape(), tree.Shape());

    // A first child gets no record and no file.
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("a/new")));
    const CFolderTree::Item first = tree.Append(tree.Find("a"), QStringLiteral("new"));
    PhotoLibrary::OrderNewFolder(tree, first);
    EXPECT_FALSE(tree.HasItemRecord(first));
    EXPECT_EQ(OrderBytes(root + "a/new"), QByteArray("<none>"));
}

TEST(PhotoLibrary, MoveTable)
{
    using PhotoLibrary::MoveResult;
    struct Case
    {
        const char* name;
        const char* item;
        bool intoOrOut;
        bool up;
        MoveResult result;
        QStringList shape; // every folder after the move, in tree order
    } cases[] = {
        {"root", "", false, true, MoveResult::NotMovable, {}},
        {"the bin", "ごみ箱", false, true, MoveResult::NotMovable, {}},
        {"first up", "a", false, true, MoveResult::NotMovable, {}},
        {"last down stops at the bin", "c", false, false, MoveResult::NotMovable, {}},
        {"top level out", "a", true, true, MoveResult::NotMovable, {}},
        {"into the bin", "c", true, false, MoveResult::NotMovable, {}},
        {"last child into nothing", "b/b2", true, false, MoveResult::NotMovable, {}},
        {"down", "a", false, false, MoveResult::Moved, {"b", "b/b1", "b/b2", "a", "a/a1", "c", "ごみ箱"}},
        {"up", "c", false, true, MoveResult::Moved, {"a", "a/a1", "c", "b", "b/b1", "b/b2", "ごみ箱"}},
        {"into next sibling",
         "a",
         true,
         false,
         MoveResult::Moved,
         {"b", "b/b1", "b/b2", "b/a", "b/a/a1", "c", "ごみ箱"}},
        {"out of parent",
         "b/b2",
         true,
         true,
         MoveResult::Moved,
         {"a", "a/a1", "b2", "b", "b/b1", "c", "ごみ箱"}},
        {"out of a second level",
         "a/a1",
         true,
         true,
         MoveResult::Moved,
         {"a1", "a", "b", "b/b1", "b/b2", "c", "ごみ箱"}},
    };
    const QStringList unchanged{"a", "a/a1", "b", "b/b1", "b/b2", "c", "ごみ箱"};
    for (const Case& c : cases) {
        const QString root = TestSandbox::NewFolder(QStringLiteral("move"));
        MakeMoveLibrary(root);
        LibraryTree tree(root);
        const CFolderTree::Item item = tree.Find(QString::fromUtf8(c.item));
        ASSERT_NE(item, nullptr) << c.name;
        QString error;
        EXPECT_EQ(PhotoLibrary::MoveFolder(tree, nullptr, item, c.intoOrOut, c.up, &error), c.result)
            << c.name;
        EXPECT_TRUE(error.isEmpty()) << c.name;
        const QStringList expected = c.shape.isEmpty() ? unchanged : c.shape;
        EXPECT_EQ(tree.Shape(), expected) << c.name;
        // The disk agrees: a fresh load shows the same tree, and the moved folder kept its contents.
        EXPECT_EQ(LibraryTree(root).Shape(), expected) << c.name;
        const QString a1 = expected.filter(QStringLiteral("a1")).first();
        EXPECT_TRUE(QFileInfo::exists(root + a1 + "/P0000001.JPG")) << c.name;
    }
}

TEST(PhotoLibrary, MoveRenumbersTheNewParentsChildrenWhereTheirNumberChanged)
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("renumber"));
    MakeFolders(root, {"a", "b/x", "b/y", "b/z"});
    WriteOrder(root + "b", 1);
    WriteOrder(root + "b/x", 4); // orders with gaps
    WriteOrder(root + "b/z", 65545);
    LibraryTree tree(root);
    ASSERT_EQ(PhotoLibrary::MoveFolder(tree, nullptr, tree.Find("a"), true, false, nullptr),
              PhotoLibrary::MoveResult::Moved);
    EXPECT_EQ(tree.Shape(), (QStringList{"b", "b/y", "b/x", "b/z", "b/a", "ごみ箱"}));
    EXPECT_EQ(OrderBytes(root + "b/y"), QByteArray("<none>")); // number 0 without a record: no file
    EXPECT_EQ(OrderBytes(root + "b/x"), QByteArray("1\r\n"));
    EXPECT_EQ(OrderBytes(root + "b/z"), QByteArray("2\r\n"));
    EXPECT_EQ(OrderBytes(root + "b/a"), QByteArray("3\r\n"));
    EXPECT_EQ(OrderBytes(root + "ごみ箱"), QByteArray("<none>"));
    EXPECT_EQ(LibraryTree(root).Shape(), tree.Shape());

    // A same-level move writes only the two files whose number changed: "+3" (read as 3) stays as it is.
    {
        QFile file(root + "b/a/dirinfo.dat");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("+3\r\n");
    }
    ASSERT_EQ(PhotoLibrary::MoveFolder(tree, nullptr, tree.Find("b/y"), false, false, nullptr),
              PhotoLibrary::MoveResult::Moved);
    EXPECT_EQ(OrderBytes(root + "b/x"), QByteArray("0\r\n"));
    EXPECT_EQ(OrderBytes(root + "b/y"), QByteArray("1\r\n"));
    EXPECT_EQ(OrderBytes(root + "b/a"), QByteArray("+3\r\n"));
    EXPECT_EQ(LibraryTree(root).Shape(), tree.Shape());
}

TEST(PhotoLibrary, MoveOntoATakenNameIsRefusedAndChangesNothing)
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("clash"));
    MakeFolders(root, {"a/keep", "b/a", "c", "d/Ｃ"});
    Touch(root + "a/keep/one.jpg");
    Touch(root + "b/a/two.jpg");
    LibraryTree tree(root);
    const QStringList before = tree.Shape();

    struct Case
    {
        const char* item;
        bool intoOrOut, up;
        bool systemError; // else the clash message naming the destination
        const char* destination;
    } cases[] = {
        {"a", true, false, false, "b/a"}, // into "b", where "a" is taken
        {"b/a", true, true, false, "a"},  // out to the root, where "a" is taken
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(PhotoLibrary::MoveFolder(tree, nullptr, tree.Find(QString::fromUtf8(c.item)), c.intoOrOut,
                                           c.up, &error),
                  PhotoLibrary::MoveResult::Refused)
            << c.item;
        EXPECT_TRUE(error.startsWith(QStringLiteral("移動先に同じ名前のフォルダが既に存在します。")))
            << c.item;
        EXPECT_TRUE(error.endsWith(root + QString::fromUtf8(c.destination))) << c.item;
        EXPECT_EQ(tree.Shape(), before) << c.item;
    }
    EXPECT_TRUE(QFileInfo::exists(root + "a/keep/one.jpg"));
    EXPECT_TRUE(QFileInfo::exists(root + "b/a/two.jpg"));
    EXPECT_FALSE(QFileInfo::exists(root + "b/a/keep"));

    // The folder went away behind the tree's back: the system's error, the tree stays.
    ASSERT_TRUE(QDir(root + "c").removeRecursively());
    QString error;
    EXPECT_EQ(PhotoLibrary::MoveFolder(tree, nullptr, tree.Find("b"), true, false, &error),
              PhotoLibrary::MoveResult::Refused);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.startsWith(QStringLiteral("移動先")));
    EXPECT_EQ(tree.Shape(), before);
    EXPECT_TRUE(QFileInfo::exists(root + "b/a/two.jpg"));
}

class PhotoLibraryProject : public ProjectTest
{
protected:
    void SetUp() override { OpenProject(QStringLiteral("県道改良"), QStringLiteral("src"), 0); }

    // A photo file in relFolder recorded with the work types of that folder.
    void AddPhoto(const QString& name, const QString& relFolder)
    {
        ASSERT_TRUE(QDir(folder).mkpath(relFolder));
        Touch(folder + relFolder + name);
        _PHOTODATA photo = Photo(name);
        store.SetWorkTypesFromPath(relFolder, &photo);
        ASSERT_TRUE(store.InsertPhoto(&photo));
    }

    QStringList WorkTypes(const QString& name)
    {
        const int index = store.FindPhoto(name);
        if (index < 0)
            return {QStringLiteral("<missing>")};
        const _PHOTODATA& photo = store.Photos()[index];
        QStringList types{photo.WorkType, photo.WorkKind, photo.WorkDetail};
        while (!types.isEmpty() && types.last().isEmpty())
            types.removeLast();
        return types;
    }

    void Reopen()
    {
        store.Close();
        ASSERT_TRUE(store.Open(folder, true, false));
    }
};

TEST_F(PhotoLibraryProject, MovesGiveThePhotosTheWorkTypesOfTheirNewPlace)
{
    AddPhoto(QStringLiteral("P0000001.JPG"), QStringLiteral("土工/掘削/"));
    AddPhoto(QStringLiteral("P0000002.JPG"), QStringLiteral("舗装/"));
    AddPhoto(QStringLiteral("P0000003.JPG"), QStringLiteral("舗装/表層/"));
    AddPhoto(QStringLiteral("P0000004.JPG"), QStringLiteral("土工/"));
    Touch(folder + QStringLiteral("舗装/unrecorded.jpg"));
    WriteOrder(folder + QStringLiteral("舗装"), 1);
    Reopen();

    struct Step
    {
        const char* item;
        bool intoOrOut, up;
        // The work types of photos 1 to 4 after the step, from the store reopened.
        QStringList types[4];
    } steps[] = {
        // 掘削 out of 土工: one level up, before it.
        {"土工/掘削", true, true, {{"掘削"}, {"舗装"}, {"舗装", "表層"}, {"土工"}}},
        // Same level: the records stay as they are.
        {"舗装", false, true, {{"掘削"}, {"舗装"}, {"舗装", "表層"}, {"土工"}}},
        // 舗装 into 土工, with its sub-folder.
        {"舗装", true, false, {{"掘削"}, {"土工", "舗装"}, {"土工", "舗装", "表層"}, {"土工"}}},
        // 掘削 into 土工 as well: after 舗装.
        {"掘削", true, false, {{"土工", "掘削"}, {"土工", "舗装"}, {"土工", "舗装", "表層"}, {"土工"}}},
    };
    for (const Step& step : steps) {
        LibraryTree tree(folder);
        ASSERT_EQ(PhotoLibrary::MoveFolder(tree, &store, tree.Find(QString::fromUtf8(step.item)),
                                           step.intoOrOut, step.up, nullptr),
                  PhotoLibrary::MoveResult::Moved)
            << step.item;
        EXPECT_EQ(LibraryTree(folder).Shape(), tree.Shape()) << step.item;
        Reopen();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(WorkTypes(QStringLiteral("P%1.JPG").arg(i + 1, 7, 10, QLatin1Char('0'))), step.types[i])
                << step.item << " photo " << i + 1;
    }
    EXPECT_EQ(LibraryTree(folder).Shape(),
              (QStringList{"土工", "土工/舗装", "土工/舗装/表層", "土工/掘削", "ごみ箱"}));
    EXPECT_EQ(store.GetPhotoCount(), 4); // the unrecorded picture gains no record
}

TEST_F(PhotoLibraryProject, FoldersOutsideTheProjectLeaveItsRecordsAlone)
{
    AddPhoto(QStringLiteral("P0000001.JPG"), QStringLiteral("土工/"));
    // A library elsewhere holding a picture of the same name.
    const QString other = TestSandbox::NewFolder(QStringLiteral("unsorted"));
    MakeFolders(other, {"x/y", "z"});
    Touch(other + "x/y/P0000001.JPG");
    LibraryTree tree(other);
    ASSERT_EQ(PhotoLibrary::MoveFolder(tree, &store, tree.Find("x/y"), true, true, nullptr),
              PhotoLibrary::MoveResult::Moved);
    Reopen();
    EXPECT_EQ(WorkTypes(QStringLiteral("P0000001.JPG")), QStringList{"土工"});
}

TEST(PhotoLibrary, NumbersPhotosByFolderDepthFirstSkippingTheBin)
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("number"));
    MakeFolders(root, {"b/b1", "a", "c"});
    WriteOrder(root + "c", 2);
    Touch(root + "P0000001.JPG");
    Touch(root + "a/P0000002.JPG");
    Touch(root + "b/b1/p0000003.jpg"); // names match without regard to case
    Touch(root + "c/P0000006.JPG");
    Touch(root + "a/unregistered.jpg");
    LibraryTree tree(root);
    Touch(root + "ごみ箱/P0000004.JPG");

    QList<_PHOTODATA> photos{Photo("P0000001.JPG"), Photo("P0000002.JPG"), Photo("P0000003.JPG"),
                             Photo("P0000004.JPG"), Photo("P0000005.JPG"), Photo("P0000006.JPG"),
                             Photo("P0000006.JPG")};
    for (_PHOTODATA& photo : photos)
        photo.FolderOrder = -7;
    EXPECT_EQ(PhotoLibrary::NumberPhotosByFolder(tree, tree.Root(), 1, photos), 7);
    // root 1, a 2, b 3 (no photos, still counts), b1 4, c 5; the bin is skipped; a photo found nowhere
    // keeps its number; a name held twice numbers its last record.
    const int expected[] = {1, 2, 4, -7, -7, -7, 5};
    for (int i = 0; i < photos.size(); ++i)
        EXPECT_EQ(photos[i].FolderOrder, expected[i]) << "record " << i;

    // From a sub-folder: that folder first, then its own sub-folders.
    EXPECT_EQ(PhotoLibrary::NumberPhotosByFolder(tree, tree.Find("b"), 10, photos), 7);
    EXPECT_EQ(photos[2].FolderOrder, 11);
    EXPECT_EQ(photos[1].FolderOrder, 2);
}
