/*
 * Finds the photo record behind a print item and builds the title and caption texts printed with
 * it. Both text functions go through PrintItemPhoto first and return an empty string when it finds
 * no record.
 */
#include "printitem.h"

#include "datetime.h"
#include "projectstore.h"

const _PHOTODATA* PrintItemPhoto(const CProjectStore& store, const _PRINTITEM& item)
{
    return store.Photo(item.photoRow);
}

QString PrintItemTitle(const CProjectStore& store, const _PRINTITEM& item)
{
    const _PHOTODATA* photo = PrintItemPhoto(store, item);
    if (!photo)
        return QString();
    // An index at or past the end of Refs gives an empty title, not the photo's.
    if (item.drawingIndex >= 0)
        return item.drawingIndex < photo->Refs.size() ? photo->Refs[item.drawingIndex].Title : QString();
    return photo->Title;
}

QString PhotoPageCaption(const CProjectStore& store, const _PRINTITEM& item, unsigned items)
{
    const _PHOTODATA* photo = PrintItemPhoto(store, item);
    if (!photo)
        return QString();
    const QString gap = QStringLiteral("   ");
    QString caption;
    if (items & PrintCaption::Title)
        caption += PrintItemTitle(store, item) + gap;
    if (items & PrintCaption::Category)
        caption += photo->Category + gap;
    if (items & PrintCaption::WorkType)
        caption += photo->WorkType + gap;
    if (items & PrintCaption::ShotDate) {
        QString date;
        FormatSystemTime(photo->ShotDate, &date, 2);
        caption += date + gap;
    }
    // This also strips blanks the texts themselves end with, so chosen items that are all empty
    // give an empty caption.
    while (caption.endsWith(' '))
        caption.chop(1);
    return caption;
}
