/*
 * Holds the size arithmetic of the edit dialogs and the file handling around an edited picture.
 * NewEditedFilePath makes a folder with the "edit-" prefix below the work folder, and
 * RemoveEditedFileFolder recognises it by that prefix and place, so the two must change together.
 * IsRefusedSaveTarget builds on IsSavedElsewhere, and both compare canonical paths. No state is
 * kept between calls.
 */
#include "photoeditrules.h"

#include "apppaths.h"
#include "drawhelpers.h"
#include "filehelpers.h"
#include "imagehelpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>

namespace PhotoEditRules {

double AspectRatio(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return double(width) / height;
}

int LockedHeight(int width, double aspect)
{
    if (aspect <= 0)
        return 0;
    // A width of 800 at 4:3 gives 600.
    return int(std::lround(width / aspect));
}

int LockedWidth(int height, double aspect)
{
    if (aspect <= 0)
        return 0;
    return int(std::lround(height * aspect));
}

SizeCheck CheckTypedSize(int width, int height)
{
    // The lower bound is tested first, so 5 x 9000 reports SizeTooSmall.
    if (width < kMinTypedSize || height < kMinTypedSize)
        return SizeTooSmall;
    if (width > kMaxTypedSize || height > kMaxTypedSize)
        return SizeTooLarge;
    return SizeOk;
}

QString SizeCheckMessage(SizeCheck check)
{
    switch (check) {
    case SizeTooSmall:
        return QStringLiteral("サイズを入力して下さい。");
    case SizeTooLarge:
        return QStringLiteral("サイズをもう少し小さくして下さい。");
    default:
        return QString();
    }
}

QSize BatchSize(QSize box, QSize photo)
{
    if (photo.width() <= 0 || photo.height() <= 0 || box.width() <= 0 || box.height() <= 0)
        return QSize(0, 0);
    const bool boxUpright = box.width() <= box.height();
    const bool photoWide = photo.width() > photo.height();
    const bool photoTall = photo.height() > photo.width();
    // A 1024 x 768 box for a 600 x 800 photo turns to 768 x 1024, and the scale of 1.28 then fills
    // it exactly. A square box counts as upright; a square photo leaves the box as it is.
    if ((boxUpright && photoWide) || (!boxUpright && photoTall))
        box.transpose();
    // Fitted in floating point so a thin strip does not divide by zero or jump a pixel.
    const double scale = std::min(double(box.width()) / photo.width(), double(box.height()) / photo.height());
    const int w = int(std::lround(photo.width() * scale));
    // A side that scales below half a pixel rounds to 0: 5000 x 2 in 640 x 480 gives 640 x 0.
    const int h = int(std::lround(photo.height() * scale));
    return QSize(std::min(w, box.width()), std::min(h, box.height()));
}

QString NewEditedFilePath(const QString& photo)
{
    QString unique;
    if (!MakeUniqueFileName(photo, &unique))
        return QString();
    const QString work = AppPaths::WorkDir();
    if (!CreateFolderTree(work))
        return QString();
    // A folder of its own, so two photos of the same name from different folders never meet.
    QTemporaryDir folder(work + QStringLiteral("edit-XXXXXX"));
    if (!folder.isValid())
        return QString();
    // QTemporaryDir would otherwise delete the folder on return, before the caller could write
    // into it.
    folder.setAutoRemove(false);
    return AppPaths::WithSlash(folder.path()) + GetPathFileName(unique);
}

void RemoveEditedFileFolder(const QString& editedFile)
{
    const QString folder = QFileInfo(editedFile).absolutePath();
    const QString work = AppPaths::WorkDir();
    if (IsSameFolder(folder, work) || !IsSameOrInside(folder, work))
        return;
    if (!QFileInfo(folder).fileName().startsWith(QLatin1String("edit-")))
        return;
    QDir().rmdir(folder); // only when empty
}

bool IsSavedElsewhere(const QString& target, const QString& photo)
{
    return CanonicalPath(target) != CanonicalPath(photo);
}

bool IsRefusedSaveTarget(const QString& target, const QString& photo, const QString& projectFolder)
{
    // The photo itself may lie in the project folder, so it must pass before the folder test.
    if (!IsSavedElsewhere(target, photo))
        return false;
    return !projectFolder.isEmpty() && IsSameOrInside(CanonicalPath(target), projectFolder);
}

QString RefusedSaveTargetMessage()
{
    return QStringLiteral(
        "工事写真のフォルダの中には別の名前で保存できません。\n別のフォルダを選択して下さい。");
}

int SaveEdited(const QString& target, const KitBitmap& bitmap, int format, int bitsPerPixel,
               int qualityFactor)
{
    if (bitsPerPixel <= 0 || bitsPerPixel >= 24)
        return SaveImageFile(target, bitmap, format, bitsPerPixel > 0 ? bitsPerPixel : 24, qualityFactor);
    KitBitmap reduced = bitmap;
    // A failed reduction returns before SaveImageFile is called, so the target is not touched.
    const int result = KitReduceColors(&reduced, bitsPerPixel);
    if (result < 1)
        return result;
    return SaveImageFile(target, reduced, format, bitsPerPixel, qualityFactor);
}

} // namespace PhotoEditRules
