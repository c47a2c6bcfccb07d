#include "albumstartup.h"

#include "albumfile.h"
#include "albumlayout.h"
#include "appmsgbox.h"
#include "projectstore.h"
#include "settings.h"

#include <QFileInfo>

namespace {
constexpr int kDefaultPhotoSize = 1024;
constexpr int kDefaultQuality = 90;
} // namespace

bool OpenAlbumForEditing(const QString& path)
{
    const QString caption = QStringLiteral("アルバム作成");
    if (path.isEmpty()) {
        AppMsgBox(QStringLiteral("編集するアルバムのファイルを指定して下さい。"), caption,
                  MB_ICONEXCLAMATION);
        return false;
    }
    const QFileInfo file(path);
    const bool create = !file.exists();
    if (!g_albumFile.Open(file.absoluteFilePath(), create, 0))
        return false;
    if (create) {
        AlbumHeader& header = g_albumFile.EditHeader();
        header.name = file.completeBaseName();
        header.maxWidth = kDefaultPhotoSize;
        header.maxHeight = kDefaultPhotoSize;
        header.quality = kDefaultQuality;
        const QList<LayoutTemplate> layouts = ListLayoutTemplates();
        if (!layouts.isEmpty()) {
            header.layoutName = layouts.first().name;
            AlbumPageItems templ;
            if (ReadLayoutFile(layouts.first().path, &templ))
                g_albumFile.WritePageItems(AlbumKey::Template, &templ);
        }
        g_albumFile.SetQualityFactor(CAlbumFile::QualityFactorFor(kDefaultQuality));
        g_albumFile.Flush();
    }
    const QString project = g_albumFile.Header().projectFolder;
    if (!project.isEmpty() && !g_projectStore.m_bLoaded)
        g_projectStore.Open(g_appIni.PhotoDir + QString(project).replace(QLatin1Char('\\'), QLatin1Char('/')),
                            1, 0);
    return true;
}
