/*
 * Carries out photo commands on a project store or on picture files. The commands that write to
 * the store change a copy of each record, save it and only then update the store's row, so a row
 * whose save failed is not updated. The picture commands pass on the imaging layer's codes, where
 * a result below 1 is an error. Setting the wallpaper takes two calls: one writes the file, the
 * other tells the desktop through an external settings program.
 */
#include "photocommands.h"

#include "apppaths.h"
#include "imagehelpers.h"
#include "projectstore.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>

namespace {

const QString kWallpaperFileName = QStringLiteral("ZorpWallpaper.bmp");
constexpr int kQuarterTurn = 9000; // hundredths of a degree
// In milliseconds; the calling thread is blocked for up to this long at each run of the program.
constexpr int kProgramWait = 10000;

bool RunSetting(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Also false when the program could not be started. One still running at the limit is killed
    // as the QProcess is destroyed.
    if (!process.waitForFinished(kProgramWait))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool KnownDesktop()
{
    // Naming a settings program is enough, whatever the session is. The variable counts even when
    // set but empty; ApplyWallpaper then runs gsettings.
    if (qEnvironmentVariableIsSet("TOVIK_GSETTINGS"))
        return true;
    // The variable can list several names, such as "ubuntu:GNOME"; one known name is enough.
    const QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper();
    for (const QString& name : desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (name == QLatin1String("GNOME") || name == QLatin1String("UNITY") ||
            name == QLatin1String("BUDGIE") || name == QLatin1String("PANTHEON"))
            return true;
    }
    return false;
}

} // namespace

QList<QPair<int, int>> CPhotoCommands::MoveSelectionSwaps(const QList<bool>& selectedByPosition, bool up)
{
    QList<QPair<int, int>> swaps;
    // The working copy follows each swap, so the next position is judged by the arrangement
    // reached so far.
    QList<bool> selected = selectedByPosition;
    const int count = int(selected.size());
    if (count == 0)
        return swaps;
    if ((up && selected.first()) || (!up && selected.last()))
        return swaps;
    if (up) {
        // Starting at the edge the items move towards frees the place for the next one: with
        // positions 1 and 2 of four selected, the swaps are (1, 0) and then (2, 1). In the other
        // order item 2 would find its neighbour selected and stay.
        for (int pos = 1; pos < count; ++pos) {
            if (selected[pos] && !selected[pos - 1]) {
                swaps.append({pos, pos - 1});
                std::swap(selected[pos], selected[pos - 1]);
            }
        }
    } else {
        for (int pos = count - 2; pos >= 0; --pos) {
            if (selected[pos] && !selected[pos + 1]) {
                swaps.append({pos, pos + 1});
                std::swap(selected[pos], selected[pos + 1]);
            }
        }
    }
    return swaps;
}

int CPhotoCommands::RenumberRows(CProjectStore* store, const QList<int>& rowsInDisplayOrder, bool ascending)
{
    if (!store)
        return 0;
    int saved = 0;
    const int count = int(rowsInDisplayOrder.size());
    // k counts display positions, so a skipped row leaves its number unused. With three rows
    // descending, k = 1 takes index 2 and k = 3 index 0.
    for (int k = 1; k <= count; ++k) {
        const int row = rowsInDisplayOrder.at(ascending ? k - 1 : count - k);
        if (row < 0 || row >= store->GetPhotoCount() || store->Photos().at(row).sortNo == k)
            continue;
        _PHOTODATA photo = store->Photos().at(row);
        photo.sortNo = k;
        if (!store->SavePhoto(&photo))
            continue;
        store->UpdatePhoto(row, photo);
        ++saved;
    }
    return saved;
}

int CPhotoCommands::SetFlag(CProjectStore* store, const QList<int>& rows, Flag flag, bool value)
{
    if (!store)
        return 0;
    int changed = 0;
    for (const int row : rows) {
        if (row < 0 || row >= store->GetPhotoCount())
            continue;
        _PHOTODATA photo = store->Photos().at(row);
        if (flag == SubmitFlag) {
            // Any stored value but 0 counts as set, so a row already in the wanted state is
            // neither saved nor counted.
            if ((photo.Submit != 0) == value)
                continue;
            photo.Submit = value ? 1 : 0;
        } else {
            if ((photo.Representative != 0) == value)
                continue;
            photo.Representative = value ? 1 : 0;
        }
        if (!store->SavePhoto(&photo))
            continue;
        store->UpdatePhoto(row, photo);
        ++changed;
    }
    return changed;
}

int CPhotoCommands::RotatePhotoFile(const QString& path, bool right, int qualityFactor, KitBitmap* out)
{
    KitFileInfo info;
    // Read before anything is written, because the save below needs the file's own format.
    int result = KitGetFileInfo(path, &info);
    if (result < 1)
        return result;
    KitBitmap bitmap;
    result = KitLoadFile(path, &bitmap);
    if (result < 1)
        return result;
    result = KitRotateBitmap(&bitmap, right ? kQuarterTurn : -kQuarterTurn, KitRotate::Resize, 0xFFFFFF);
    if (result < 1)
        return result;
    // The file is written only here, so a failed load or turn leaves it as it was.
    result = SaveImageFile(path, bitmap, info.format, bitmap.BitsPerPixel(), qualityFactor, 0);
    if (result < 1)
        return result;
    if (out)
        *out = bitmap;
    return KitError::Success;
}

QString CPhotoCommands::WallpaperFilePath()
{
    return AppPaths::WritableDataFile(kWallpaperFileName);
}

int CPhotoCommands::WriteWallpaperFile(const QString& source, const QString& target)
{
    KitFileInfo info;
    int result = KitGetFileInfo(source, &info);
    if (result < 1)
        return result;
    if (info.format == KitFormat::Bmp) {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return KitError::FileOpen;
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) // a short write shows at once
            return KitError::FileWrite;
        const QByteArray bytes = in.readAll();
        // QSaveFile replaces the target only in commit, which is not reached after a short write.
        if (out.write(bytes) != bytes.size() || !out.commit())
            return KitError::FileWrite;
        return KitError::Success;
    }
    KitBitmap bitmap;
    result = KitLoadFile(source, &bitmap, 24);
    if (result < 1)
        return result;
    return KitSaveFile(target, bitmap, KitFormat::Bmp, 24, 0);
}

bool CPhotoCommands::ApplyWallpaper(const QString& file, int style)
{
    if (!KnownDesktop())
        return false;
    QString program = qEnvironmentVariable("TOVIK_GSETTINGS");
    if (program.isEmpty())
        program = QStringLiteral("gsettings");
    static const char* const kOptions[] = {"centered", "wallpaper", "stretched"};
    const QString schema = QStringLiteral("org.gnome.desktop.background");
    const QString uri = QUrl::fromLocalFile(file).toString();
    // The style is the index into kOptions, and one out of range takes the nearest end: -1 gives
    // "centered", 5 gives "stretched".
    const QString options = QString::fromLatin1(kOptions[qBound(0, style, 2)]);
    if (!RunSetting(program, {QStringLiteral("set"), schema, QStringLiteral("picture-uri"), uri}) ||
        !RunSetting(program, {QStringLiteral("set"), schema, QStringLiteral("picture-options"), options}))
        return false;
    // Newer desktops keep a second picture for their dark style; older ones lack the key.
    RunSetting(program, {QStringLiteral("set"), schema, QStringLiteral("picture-uri-dark"), uri});
    return true;
}
