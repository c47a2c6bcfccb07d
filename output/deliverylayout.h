#pragma once
// The folder and file names of an electronic-delivery medium, shared by its writer, reader and copier.

#include "apppaths.h"

#include <QDir>
#include <QString>

namespace DeliveryLayout {

inline const QString kPhotoFolder = QStringLiteral("PHOTO");
inline const QString kPicFolder = QStringLiteral("PIC");
inline const QString kDraFolder = QStringLiteral("DRA");
inline const QString kViewerFolder = QStringLiteral("Markscope");
inline const QString kPhotoXml = QStringLiteral("PHOTO.XML");
inline const QString kIndexXml = QStringLiteral("INDEX_C.XML");
inline const QString kPhotoDtd = QStringLiteral("PHOTO04.DTD");
inline const QString kIndexDtd = QStringLiteral("INDE_C03.DTD");
inline const QString kPhotoCacheName = QStringLiteral("zorpmage.tmb");
inline const QString kDrawingCacheName = QStringLiteral("sankou.tmb");

// Standard codes: document version 02 and 04 of the photo index.
constexpr int kStandard200207 = 1200207;
constexpr int kStandard200601 = 1200601;

// The folder in '/' form, ending in '/'.
inline QString SlashEnded(const QString& folder)
{
    return AppPaths::WithSlash(QDir::fromNativeSeparators(folder));
}

} // namespace DeliveryLayout
