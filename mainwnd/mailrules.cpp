/*
 * Does the mail dialog's work that needs no window: the count line, a fresh folder for one send,
 * and the conversion of each photo into it. ConvertForMail appends the file name directly to the
 * folder, so it relies on the closing '/' that NewSendFolder adds.
 */
#include "mailrules.h"

#include "apppaths.h"
#include "drawhelpers.h"
#include "filehelpers.h"
#include "imagehelpers.h"
#include "numbers.h"
#include "settings.h"
#include "texthelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace MailRules {

int QualityFactor(int percent)
{
    // The integer division drops the remainder: 30 gives (20000 - 5940) / 100 = 140, not 140.6.
    return (20000 - 198 * percent) / 100;
}

QSize FitInto(const QSize& picture, int limit)
{
    int width = limit;
    int height = limit;
    FitSize(picture.width(), picture.height(), width, height, false);
    return QSize(width, height);
}

QString CountText(const QStringList& paths)
{
    int count = 0;
    qint64 bytes = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        ++count;
        bytes += info.size();
    }
    // A total of 1 to 1023 bytes still shows as 1 KB; from 1024 on it is rounded, so 1535 gives 1
    // and 1536 gives 2.
    const qint64 kilobytes = bytes == 0 ? 0 : (bytes < 1024 ? 1 : (bytes + 512) >> 10);
    return QStringLiteral("%1枚  %2KB").arg(count).arg(IntToStrComma64(kilobytes));
}

QString NewSendFolder(const QString& workFolder)
{
    if (!CreateFolderTree(workFolder))
        return QString();
    // Named so that the month-old clean-up of the work folder finds it.
    QTemporaryDir folder(AppPaths::WithSlash(workFolder) + QString(kMailSendFolderPattern).replace('?', 'X'));
    if (!folder.isValid())
        return QString();
    // Otherwise the folder would be deleted when this local object goes out of scope, before any
    // photo is written.
    folder.setAutoRemove(false);
    return folder.path() + QLatin1Char('/');
}

QString ConvertForMail(const QString& source, const QString& sendFolder, const Options& options)
{
    if (!options.toJpeg && !options.resize)
        return source;
    KitBitmap bitmap;
    KitFileInfo info;
    if (KitLoadFile(source, &bitmap, 0, &info) < 1)
        return QString();
    const QSize size(bitmap.Width(), bitmap.Height());
    const QSize fitted = options.resize ? FitInto(size, options.sizeLimit) : size;
    if (!options.toJpeg && fitted == size)
        return source; // nothing to change: no second compression
    if (fitted != size && KitResizeBitmap(&bitmap, fitted.width(), fitted.height(), KitResize::Quality) < 1)
        return QString();

    QString base, extension;
    SplitExtension(GetPathFileName(source), &base, &extension);
    QString target = sendFolder + base + (options.toJpeg ? QStringLiteral(".jpg") : extension);
    if (QFileInfo::exists(target) && !MakeUniqueFileName(target, &target))
        return QString();
    // Without the JPEG option the picture keeps the format and depth reported by the load.
    const int result =
        options.toJpeg
            ? SaveImageFile(target, bitmap, KitFormat::Jfif, 24, QualityFactor(options.qualityPercent))
            : SaveImageFile(target, bitmap, info.format, info.bitsPerPixel, options.ownQualityFactor);
    return result >= 1 ? target : QString();
}

} // namespace MailRules
