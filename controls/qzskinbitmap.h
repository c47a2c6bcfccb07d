#pragma once
// One skin bitmap: a picture whose fixed tiles give each state of a skinned control.

#include <QImage>
#include <QString>

class QZSkinBitmap
{
public:
    QZSkinBitmap() = default;
    virtual ~QZSkinBitmap() = default;

    // Loads the skin picture `resourceName` (a number such as "103") from the skin library
    // `libraryName`: the kit's own skins are Qt resources under ":/skins/". A missing picture
    // leaves the skin empty, without a message.
    void Load(const QString& libraryName, const QString& resourceName);

    bool IsLoaded() const { return !m_hDC.isNull(); }

    // The picture the controls draw from (the bitmap selected into its memory DC in the original design).
    QImage m_hDC;
};

// The seven skins of the module, loaded once at start-up by LoadSkinBitmaps().
extern QZSkinBitmap g_skin101;
extern QZSkinBitmap g_skin102;
extern QZSkinBitmap g_skin103;
extern QZSkinBitmap g_skin104;
extern QZSkinBitmap g_skin105;
extern QZSkinBitmap g_skin106;
extern QZSkinBitmap g_skin107;

// Loads g_skin101 .. g_skin107 from the resource library "TovikRes".
void LoadSkinBitmaps();
