/*
 * Carries out copies, moves, renames and deletes for lists of paths, with one Operation object for
 * each call. run() expands wildcards, asks before deleting, opens the progress display and then
 * takes the sources one by one. removeEntry handles deletes, while copyOrMove settles a clash at
 * the top level and leaves the rest to copyEntry, which calls itself for folders. A result of 0
 * means go on; anything else stops the run, and what was done until then stays done. The progress
 * factory is shared by all calls and guarded by a mutex.
 */
#include "fileoperation.h"

#include "filehelpers.h"
#include "waitcursor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QMutex g_factoryMutex;
// The static inside the function is set up at first use. Callers hold g_factoryMutex while they
// touch the returned reference.
FileProgressFactory& factorySlot()
{
    static FileProgressFactory factory;
    return factory;
}

QString plain(QString path)
{
    RemoveBackslash(path);
    return path;
}

// The files an entry holds (itself when it is a file or a link); links are not followed.
int countFiles(const QString& path)
{
    const QFileInfo info(path);
    // The link test is needed because isDir() is also true for a link to a folder. A folder with
    // two files and an empty sub-folder counts 2, an empty folder 0.
    if (info.isSymLink() || !info.isDir())
        return 1;
    int count = 0;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (entry.isSymLink() || !entry.isDir())
            ++count;
    }
    return count;
}

// The state of a single run: the count of finished files and the answer to the first clash carry
// over from source to source, so an object serves one call of run().
class Operation
{
public:
    Operation(unsigned op, unsigned flags, const QString& title, CoreError* error, const CoreQuestion& ask)
        : m_op(op), m_flags(flags), m_title(title), m_error(error), m_ask(ask)
    {
    }

    int run(const QStringList& from, const QStringList& to);

private:
    QStringList expand(const QStringList& from, int* result) const;
    int copyOrMove(const QString& source, QString target);
    int copyEntry(const QString& source, const QString& target);
    int copyFile(const QString& source, const QString& target);
    int removeEntry(const QString& path);
    int resolveClash(QString& target, bool* skip);
    int fail(const QString& path, const QString& what);
    bool report(const QString& current);
    // A file done (or skipped): the count goes up and the progress shows it.
    bool stepFile(const QString& current);

    unsigned m_op;
    // copyOrMove adds a flag for the length of one resolveClash call and then restores the value.
    unsigned m_flags;
    QString m_title;
    CoreError* m_error;
    // Held by reference, so the caller's function has to outlive the operation.
    const CoreQuestion& m_ask;
    int m_clashAnswer = 0; // the answer to the first clash, kept for the rest of the run
    std::unique_ptr<CFileProgress> m_progress;
    // Counts files for copies and moves but sources for deletes, the same unit as the total given
    // to Begin.
    int m_done = 0;
};

// Reports the file at hand; false when the user cancelled.
bool Operation::report(const QString& current)
{
    // Without a progress display nobody can cancel, so the answer is true.
    return !m_progress || m_progress->Step(m_done, current);
}

bool Operation::stepFile(const QString& current)
{
    ++m_done;
    return report(current);
}

// Always returns FOERR_FAILED, so a caller can record the error and leave in one statement. run()
// ignores the value where it has a more exact code.
int Operation::fail(const QString& path, const QString& what)
{
    SetCoreError(m_error, {.what = what, .file = QDir::toNativeSeparators(path)});
    return FOERR_FAILED;
}

QStringList Operation::expand(const QStringList& from, int* result) const
{
    QStringList sources;
    for (const QString& entry : from) {
        QString folder, name;
        SplitFolderAndName(entry, &folder, &name);
        // A pattern stands for the matching entries in name order, with folders left out under
        // FOF_FILESONLY. One that matches nothing adds nothing and is no error.
        if (name.contains('*') || name.contains('?')) {
            QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
            if (!(m_flags & FOF_FILESONLY))
                filters |= QDir::Dirs;
            for (const QFileInfo& match : QDir(folder).entryInfoList({name}, filters, QDir::Name))
                sources << match.filePath();
            continue;
        }
        // exists() looks through a link and is false for one whose target is gone; the link test
        // keeps such a link as a valid source.
        const QFileInfo info(plain(entry));
        if (!info.exists() && !info.isSymLink()) {
            *result = FOERR_NOT_FOUND;
            // One missing source gives up the whole list before anything has been touched.
            return {};
        }
        sources << plain(entry);
    }
    return sources;
}

// A target that exists: a unique name, the user's consent to replace it, a skip or a cancel.
int Operation::resolveClash(QString& target, bool* skip)
{
    *skip = false;
    // The question is asked only for a file when neither flag is set. With either flag, or with a
    // folder in the way, the new entry gets a unique name and the existing one is kept.
    if (!(m_flags & (FOF_RENAMEONCOLLISION | FOF_NOCONFIRMATION)) && !QFileInfo(target).isDir()) {
        // 0 means not asked yet. After the first clash the stored answer is used again: once the
        // user says no, later clashes in the same run are skipped without a question.
        if (!m_clashAnswer)
            m_clashAnswer = AskCore(m_ask,
                                    QStringLiteral("「%1」は既に存在します。\n置き換えますか？\n\n"
                                                   "※この後の同じ名前のファイルも同じように扱います。")
                                        .arg(GetPathFileName(target)),
                                    QString(), MB_YESNOCANCEL | MB_ICONQUESTION);
        const int answer = m_clashAnswer;
        if (answer == IDCANCEL)
            return FOERR_CANCELLED;
        // A yes leaves both target and skip as they are, and the caller then writes over the
        // existing file.
        if (answer == IDNO)
            *skip = true;
        return 0;
    }
    QString unique;
    // For "photo.jpg" this gives "photo(1).jpg", or the next free number. The caller's target is
    // changed, so it goes on with the new name.
    if (!MakeUniqueFileName(target, &unique))
        return fail(target, QStringLiteral("同じ名前のファイルがあるため処理できませんでした。"));
    target = unique;
    return 0;
}

int Operation::copyFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(source, QStringLiteral("ファイルを読み込めませんでした。"));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) // a short write shows at once
        return fail(target, QStringLiteral("ファイルを書き込めませんでした。"));
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // Read errors and short writes end here alike. Cancelling drops the temporary file, so an
        // existing target keeps its old contents.
        if ((chunk.isEmpty() && in.error() != QFileDevice::NoError) || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return fail(target, QStringLiteral("ファイルを書き込めませんでした。"));
        }
    }
    if (!out.commit())
        return fail(target, QStringLiteral("ファイルを書き込めませんでした。"));
    // This has to follow commit(), which puts the new file in place. Owner write permission is
    // added because setFileTime needs the file open. A failure in either step is not reported, as
    // the contents are already complete.
    QFile written(target);
    written.setPermissions(in.permissions() | QFileDevice::WriteOwner);
    if (written.open(QIODevice::ReadWrite))
        written.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    return 0;
}

// Copies (or moves) one entry; a folder entry by entry, so that what was skipped stays where it was.
int Operation::copyEntry(const QString& source, const QString& target)
{
    const bool move = m_op == FO_MOVE;
    const QFileInfo info(source);
    if (info.isSymLink() || !info.isDir()) {
        // A rename moves the entry without a copy of its own. It fails when the target exists, so
        // a replacement the user agreed to goes on to the copy and removal below.
        if (move && QDir().rename(source, target))
            return stepFile(source) ? 0 : FOERR_CANCELLED;
        if (info.isSymLink()) {
            // Links are copied as links, never followed.
            if (!QFile::link(info.symLinkTarget(), target))
                return fail(target, QStringLiteral("ファイルを書き込めませんでした。"));
        } else if (const int r = copyFile(source, target)) {
            return r;
        }
        // The source goes only after its copy is in place, so a failure here leaves the file in
        // both places rather than in none.
        if (move && !QFile::remove(source))
            return fail(source, QStringLiteral("ファイルを削除できませんでした。"));
        return stepFile(source) ? 0 : FOERR_CANCELLED;
    }
    // A target folder that already exists is filled up, not replaced.
    if (!QFileInfo(target).isDir() && !QDir().mkpath(target))
        return fail(target, QStringLiteral("フォルダを作成できませんでした。"));
    const QDir::Filters filters = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo& child : QDir(source).entryInfoList(filters, QDir::Name)) {
        QString childTarget = target + '/' + child.fileName();
        const bool childIsFolder = child.isDir() && !child.isSymLink();
        // Anything in the way is a clash, including a link that leads nowhere. Two folders of the
        // same name are no clash: they are merged by the recursive call.
        if ((QFileInfo(childTarget).exists() || QFileInfo(childTarget).isSymLink()) &&
            !(childIsFolder && QFileInfo(childTarget).isDir())) {
            bool skip = false;
            if (const int r = resolveClash(childTarget, &skip))
                return r;
            if (skip) {
                // stepFile adds the last one itself. Skipping a folder of 5 files raises the count
                // by 4 and then by 1, which keeps it in step with the total.
                m_done += countFiles(child.filePath()) - 1;
                if (!stepFile(child.filePath()))
                    return FOERR_CANCELLED;
                continue;
            }
        }
        if (const int r = copyEntry(child.filePath(), childTarget))
            return r;
    }
    if (move)
        QDir().rmdir(source); // stays when something in it was skipped
    return 0;
}

int Operation::removeEntry(const QString& path)
{
    const QFileInfo info(path);
    // With FOF_ALLOWUNDO files, links and folders all go to the trash whole, and a failure there
    // does not fall back to deleting for good.
    if (m_flags & FOF_ALLOWUNDO) {
        if (!MoveToDesktopTrash(path))
            return fail(path, QStringLiteral("ごみ箱に移動できませんでした。"));
        return 0;
    }
    if (info.isDir() && !info.isSymLink()) {
        // removeRecursively deletes links themselves, not what they point at.
        if (!QDir(path).removeRecursively())
            return fail(path, QStringLiteral("フォルダを削除できませんでした。"));
        return 0;
    }
    if (!ForceDeleteFile(path))
        return fail(path, QStringLiteral("ファイルを削除できませんでした。"));
    return 0;
}

// target is taken by value because resolveClash may change it to a unique name.
int Operation::copyOrMove(const QString& source, QString target)
{
    const QFileInfo sourceInfo(source);
    const bool sourceIsFolder = sourceInfo.isDir() && !sourceInfo.isSymLink();
    // The added slashes keep "/a/bc" from passing as inside "/a/b". A folder given itself as
    // target is refused as well; without this test a copy could keep descending into what it has
    // just made.
    if (sourceIsFolder && (QDir::cleanPath(target) + '/').startsWith(QDir::cleanPath(source) + '/'))
        return fail(source, QStringLiteral("フォルダをその中へコピーまたは移動することはできません。"));
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
        // Canonical paths show that both names lead to one entry even when they are spelled
        // differently.
        const bool same = QFileInfo(target).canonicalFilePath() == sourceInfo.canonicalFilePath();
        if (same || !(sourceIsFolder && QFileInfo(target).isDir())) {
            bool skip = false;
            const unsigned saved = m_flags;
            // Copying "photo.jpg" into its own folder makes "photo(1).jpg" instead of asking to
            // replace the file with itself. The flags are restored so that later sources are
            // treated as the caller wanted.
            if (same)
                m_flags |= FOF_RENAMEONCOLLISION;
            const int r = resolveClash(target, &skip);
            m_flags = saved;
            if (r)
                return r;
            if (skip) {
                m_done += countFiles(source) - 1;
                return stepFile(source) ? 0 : FOERR_CANCELLED;
            }
        }
    }
    if (m_op == FO_MOVE && !QFileInfo(target).exists()) {
        // Counted before the rename, as the source path is gone afterwards. A folder of 12 files
        // adds 11 here and one in stepFile.
        const int files = countFiles(source);
        if (QDir().rename(source, target)) {
            m_done += files - 1;
            return stepFile(target) ? 0 : FOERR_CANCELLED;
        }
    }
    // Reached by copies, by moves into an existing target and by moves whose rename failed.
    return copyEntry(source, target);
}

int Operation::run(const QStringList& from, const QStringList& to)
{
    int result = 0;
    const QStringList sources = expand(from, &result);
    if (result) {
        fail(from.value(0), QStringLiteral("ファイルが見つかりませんでした。"));
        return result;
    }
    // Only patterns without a match lead here, and having nothing to do counts as success.
    if (sources.isEmpty())
        return 0;

    // Takes the first source and the first target, without a question or progress. An existing
    // target, even a dead link, is refused with its own code and never replaced.
    if (m_op == FO_RENAME) {
        const QString target = plain(to.value(0));
        if (target.isEmpty())
            return FOERR_FAILED;
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
            fail(target, QStringLiteral("同じ名前のファイルが既にあります。"));
            return FOERR_EXISTS;
        }
        return QDir().rename(sources.first(), target)
                   ? 0
                   : fail(sources.first(), QStringLiteral("名前を変更できませんでした。"));
    }

    // One question covers the whole list, and it is asked for the trash too.
    if (m_op == FO_DELETE && !(m_flags & FOF_NOCONFIRMATION)) {
        const QString question =
            sources.size() == 1
                ? QStringLiteral("「%1」を削除しますか？").arg(GetPathFileName(sources.first()))
                : QStringLiteral("これらの %1 個の項目を削除しますか？").arg(sources.size());
        if (AskCore(m_ask, question, QString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return FOERR_CANCELLED;
    }

    if (!(m_flags & FOF_SILENT)) {
        FileProgressFactory factory;
        {
            // The factory is copied under the lock and called after it is released, so building
            // the display does not hold up SetFileProgressFactory.
            QMutexLocker lock(&g_factoryMutex);
            factory = factorySlot();
        }
        if (factory)
            m_progress = factory();
    }
    static const char* const titles[] = {"", "移動しています...", "コピーしています...", "削除しています..."};
    if (m_progress) {
        // Copies and moves count files, so the bar moves inside a folder too.
        int total = int(sources.size());
        // A delete handles each source in one step, so there the number of sources is the total.
        if (m_op != FO_DELETE) {
            total = 0;
            for (const QString& source : sources)
                total += countFiles(source);
        }
        // The title is picked by operation code; qMin keeps the index within the four entries.
        m_progress->Begin(m_title.isEmpty() ? QString::fromUtf8(titles[qMin(m_op, 3u)]) : m_title, total);
    }

    for (qsizetype i = 0; i < sources.size() && result == 0; ++i) {
        const QString& source = sources[i];
        if (m_op == FO_DELETE) {
            result = removeEntry(source);
            ++m_done;
            // The test of result keeps a failure from being turned into a cancel.
            if (result == 0 && !report(source))
                result = FOERR_CANCELLED;
            continue;
        }
        QString target;
        // Targets pair with the expanded sources by position. A list that is too short gives an
        // empty target, which fails below.
        if (m_flags & FOF_MULTIDESTFILES) {
            target = plain(to.value(int(i)));
        } else {
            const QString dest = plain(to.value(0));
            // Looks at from, not sources, so a pattern that matches a single file still treats the
            // destination as a folder. "/a/x.jpg" to "/b/y.jpg" takes the new name, but to an
            // existing folder "/b" it becomes "/b/x.jpg".
            const bool oneNamedSource = from.size() == 1 &&
                                        !GetPathFileName(plain(from.first())).contains('*') &&
                                        !GetPathFileName(plain(from.first())).contains('?');
            if (oneNamedSource && !QFileInfo(dest).isDir()) {
                target = dest;
            } else {
                if (!QFileInfo(dest).isDir() && !CreateFolderTree(dest))
                    result = fail(dest, QStringLiteral("フォルダを作成できませんでした。"));
                target = dest + '/' + GetPathFileName(source);
            }
        }
        if (result == 0 && target.isEmpty())
            result = FOERR_FAILED;
        if (result == 0)
            result = copyOrMove(source, target);
    }
    // Runs after failures and cancels too, so each Begin is matched by an End.
    if (m_progress)
        m_progress->End();
    return result;
}

} // namespace

bool MoveToDesktopTrash(const QString& path)
{
    // Without the user's trash folders Qt makes "files" and "info" in the working folder instead.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return false;
    const QString trash = data + QStringLiteral("/Trash");
    if (!QFileInfo(trash).isDir()) {
        if (!QDir().mkpath(trash))
            return false;
        // Set only on a folder made just now; an existing trash folder keeps its permissions.
        QFile::setPermissions(trash,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    for (const char* part : {"/files", "/info"}) {
        const QString folder = trash + QLatin1String(part);
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            return false;
    }
    return QFile::moveToTrash(path);
}

FileProgressFactory SetFileProgressFactory(FileProgressFactory factory)
{
    QMutexLocker lock(&g_factoryMutex);
    // The old factory is handed back so that the caller can restore it later. Taking and replacing
    // happen under one lock, so no run sees the slot in between.
    FileProgressFactory old = std::move(factorySlot());
    factorySlot() = std::move(factory);
    return old;
}

int ShellFileOperation(unsigned operation, const QStringList& from, const QStringList& to, unsigned flags,
                       const QString& title, CoreError* error, const CoreQuestion& ask)
{
    // An unknown code or an empty list is turned away before anything starts, and error is left
    // untouched.
    if (operation < FO_MOVE || operation > FO_RENAME || from.isEmpty())
        return FOERR_FAILED;
    WaitCursor wait;
    Operation op(operation, flags, title, error, ask);
    return op.run(from, to);
}
