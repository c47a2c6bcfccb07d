/*
 * Loads the skin pictures from Qt resources into seven shared objects that controls point to. Load
 * empties the picture first, so a wrong library name or missing resource leaves it null.
 */
#include "qzskinbitmap.h"

QZSkinBitmap g_skin101;
QZSkinBitmap g_skin102;
QZSkinBitmap g_skin103;
QZSkinBitmap g_skin104;
QZSkinBitmap g_skin105;
QZSkinBitmap g_skin106;
QZSkinBitmap g_skin107;

void QZSkinBitmap::Load(const QString& libraryName, const QString& resourceName)
{
    // The kit carries one resource library; any name other than its own finds nothing.
    m_hDC = QImage();
    if (libraryName.compare(QStringLiteral("TovikRes"), Qt::CaseInsensitive) != 0 &&
        libraryName.compare(QStringLiteral("TovikRes.dll"), Qt::CaseInsensitive) != 0)
        return;
    QImage picture(QStringLiteral(":/skins/skin%1.png").arg(resourceName));
    // A fixed 32-bit format without alpha gives every skin the same pixel layout.
    if (!picture.isNull())
        m_hDC = picture.convertToFormat(QImage::Format_RGB32);
}

void LoadSkinBitmaps()
{
    QZSkinBitmap* skins[] = {&g_skin101, &g_skin102, &g_skin103, &g_skin104,
                             &g_skin105, &g_skin106, &g_skin107};
    // The array order must follow the resource numbers: index 2 loads 103 into g_skin103.
    for (int i = 0; i < 7; ++i)
        skins[i]->Load(QStringLiteral("TovikRes.dll"), QString::number(101 + i));
}
