/*
 * Builds a photo's caption by walking the flag string and the record's fields in step, adding one
 * line per chosen item.
 */
#include "albumcaption.h"

#include "datetime.h"

QString BuildAlbumCaption(const _PHOTODATA& photo, const QString& flags)
{
    // Position carries the meaning: entry i answers to flag character i, so the order must not
    // change. The null entry is ShotDateItem, formatted separately below.
    const QString* fields[AlbumCaption::Items] = {
        &photo.FileName,   &photo.JapaneseName,   &photo.FileInfoSpare, &photo.Title,
        &photo.MajorClass, &photo.Category,       &photo.WorkType,      &photo.WorkKind,
        &photo.WorkDetail, &photo.WorkSpare1,     &photo.WorkSpare2,    &photo.Place,
        nullptr,           &photo.ShotSpare,      &photo.ControlValue,  &photo.ControlSpare,
        &photo.Situation,  &photo.ContractorNote, &photo.PhotoInfoSpare};
    QString caption;
    for (int i = 0; i < AlbumCaption::Items && i < flags.size(); ++i) {
        if (flags.at(i) != QLatin1Char('1'))
            continue;
        QString line;
        if (i == AlbumCaption::ShotDateItem) {
            if (!IsValidSystemTime(photo.ShotDate) || !FormatSystemTime(photo.ShotDate, &line, 2))
                continue;
        } else {
            line = *fields[i];
        }
        if (line.isEmpty())
            continue;
        line += QStringLiteral("\r\n");
        // Skips instead of stopping, so a later, shorter line may still fit.
        if (caption.size() + line.size() > AlbumCaption::MaxLength)
            continue;
        caption += line;
    }
    return caption;
}
