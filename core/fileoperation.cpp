#include "fileoperation.h"

#include "appmsgbox.h"
#include "filehelpers.h"
#include "waitcursor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

namespace {

QMutex g_factoryMutex;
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

class Operation
{
public:
    Operation(unsigned op, unsigned flags) : m_op(op), m_flags(flags) {}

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

    unsigned m_op;
    unsigned m_flags;
    std::unique_ptr<CFileProgress> m_progress;
    int m_done = 0;
};

// Reports the file at hand; false when the user cancelled.
bool Operation::report(const QString& current)
{
    return !m_progress || m_progress->Step(m_done, current);
}

int Operation::fail(const QString& path, const QString& what)
{
    if (!(m_flags & FOF_NOERRORUI))
        AppMsgBox(nullptr, QStringLiteral("%1\n%2").arg(what, QDir::toNativeSeparators(path)), QString(),
                  MB_OK | MB_ICONEXCLAMATION);
    return FOERR_FAILED;
}

QStringList Operation::expand(const QStringList& from, int* result) const
{
    QStringList sources;
    for (const QString& entry : from) {
        QString folder, name;
        SplitFolderAndName(entry, &folder, &name);
        if (name.contains('*') || name.contains('?')) {
            QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
            if (!(m_flags & FOF_FILESONLY))
                filters |= QDir::Dirs;
            for (const QFileInfo& match : QDir(folder).entryInfoList({name}, filters, QDir::Name))
                sources << match.filePath();
            continue;
        }
        const QFileInfo info(plain(entry));
        if (!info.exists() && !info.isSymLink()) {
            *result = FOERR_NOT_FOUND;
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
    if (!(m_flags & (FOF_RENAMEONCOLLISION | FOF_NOCONFIRMATION)) && !QFileInfo(target).isDir()) {
        const int answer = AppMsgBox(
            nullptr,
            QStringLiteral("「%1」は既に存在します。\n置き換えますか？").arg(GetPathFileName(target)),
            QString(), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return FOERR_CANCELLED;
        if (answer == IDNO)
            *skip = true;
        return 0;
    }
    QString unique;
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
    if (!out.open(QIODevice::WriteOnly))
        return fail(target, QStringLiteral("ファイルを書き込めませんでした。"));
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if ((chunk.isEmpty() && in.error() != QFileDevice::NoError) || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return fail(target, QStringLiteral("ファイルを書き込めませんでした。"));
        }
    }
    if (!out.commit())
        return fail(target, QStringLiteral("ファイルを書き込めませんでした。"));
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
        if (move && QDir().rename(source, target))
            return report(source) ? 0 : FOERR_CANCELLED;
        if (info.isSymLink()) {
            // Links are copied as links, never followed.
            if (!QFile::link(info.symLinkTarget(), target))
                return fail(target, QStringLiteral("ファイルを書き込めませんでした。"));
        } else if (const int r = copyFile(source, target)) {
            return r;
        }
        if (move && !QFile::remove(source))
            return fail(source, QStringLiteral("ファイルを削除できませんでした。"));
        return report(source) ? 0 : FOERR_CANCELLED;
    }
    if (!QFileInfo(target).isDir() && !QDir().mkpath(target))
        return fail(target, QStringLiteral("フォルダを作成できませんでした。"));
    const QDir::Filters filters = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo& child : QDir(source).entryInfoList(filters, QDir::Name)) {
        QString childTarget = target + '/' + child.fileName();
        const bool childIsFolder = child.isDir() && !child.isSymLink();
        if ((QFileInfo(childTarget).exists() || QFileInfo(childTarget).isSymLink()) &&
            !(childIsFolder && QFileInfo(childTarget).isDir())) {
            bool skip = false;
            if (const int r = resolveClash(childTarget, &skip))
                return r;
            if (skip)
                continue;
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
    if (m_flags & FOF_ALLOWUNDO) {
        if (!QFile::moveToTrash(path))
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

int Operation::copyOrMove(const QString& source, QString target)
{
    const QFileInfo sourceInfo(source);
    const bool sourceIsFolder = sourceInfo.isDir() && !sourceInfo.isSymLink();
    if (sourceIsFolder && (QDir::cleanPath(target) + '/').startsWith(QDir::cleanPath(source) + '/'))
        return fail(source, QStringLiteral("フォルダをその中へコピーまたは移動することはできません。"));
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
        const bool same = QFileInfo(target).canonicalFilePath() == sourceInfo.canonicalFilePath();
        if (same || !(sourceIsFolder && QFileInfo(target).isDir())) {
            bool skip = false;
            const unsigned saved = m_flags;
            if (same)
                m_flags |= FOF_RENAMEONCOLLISION;
            const int r = resolveClash(target, &skip);
            m_flags = saved;
            if (r)
                return r;
            if (skip)
                return report(source) ? 0 : FOERR_CANCELLED;
        }
    }
    if (m_op == FO_MOVE && !QFileInfo(target).exists() && QDir().rename(source, target))
        return report(source) ? 0 : FOERR_CANCELLED;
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
    if (sources.isEmpty())
        return 0;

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

    if (m_op == FO_DELETE && !(m_flags & FOF_NOCONFIRMATION)) {
        const QString question =
            sources.size() == 1
                ? QStringLiteral("「%1」を削除しますか？").arg(GetPathFileName(sources.first()))
                : QStringLiteral("これらの %1 個の項目を削除しますか？").arg(sources.size());
        if (AppMsgBox(nullptr, question, QString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return FOERR_CANCELLED;
    }

    if (!(m_flags & FOF_SILENT)) {
        FileProgressFactory factory;
        {
            QMutexLocker lock(&g_factoryMutex);
            factory = factorySlot();
        }
        if (factory)
            m_progress = factory();
    }
    static const char* const titles[] = {"", "移動しています...", "コピーしています...", "削除しています..."};
    if (m_progress)
        m_progress->Begin(QString::fromUtf8(titles[qMin(m_op, 3u)]), int(sources.size()));

    for (qsizetype i = 0; i < sources.size() && result == 0; ++i) {
        const QString& source = sources[i];
        if (m_op == FO_DELETE) {
            result = removeEntry(source);
            ++m_done;
            if (result == 0 && !report(source))
                result = FOERR_CANCELLED;
            continue;
        }
        QString target;
        if (m_flags & FOF_MULTIDESTFILES) {
            target = plain(to.value(int(i)));
        } else {
            const QString dest = plain(to.value(0));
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
        ++m_done;
        if (result == 0 && !report(source))
            result = FOERR_CANCELLED;
    }
    if (m_progress)
        m_progress->End();
    return result;
}

} // namespace

FileProgressFactory SetFileProgressFactory(FileProgressFactory factory)
{
    QMutexLocker lock(&g_factoryMutex);
    FileProgressFactory old = std::move(factorySlot());
    factorySlot() = std::move(factory);
    return old;
}

int ShellFileOperation(unsigned operation, const QStringList& from, const QStringList& to, unsigned flags)
{
    if (operation < FO_MOVE || operation > FO_RENAME || from.isEmpty())
        return FOERR_FAILED;
    WaitCursor wait;
    Operation op(operation, flags);
    return op.run(from, to);
}
