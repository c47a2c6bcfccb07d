#pragma once
// The album editor as its tests open it: a layout of the person's own, a new album's header fields, and the
// editor window at a fixed size.

#include "albumdlg.h"
#include "albumfile.h"
#include "albumlayout.h"

#include <QDir>
#include <QFile>
#include <memory>

namespace AlbumEditorTest {

// Writes a layout file into the person's layout folder; false when it cannot be written.
inline bool WriteUserLayout(const QString& fileName, const char* text)
{
    QDir().mkpath(AlbumLayout::UserFolder());
    QFile layout(AlbumLayout::UserFolder() + fileName);
    return layout.open(QIODevice::WriteOnly) && layout.write(text) == qint64(qstrlen(text));
}

// Names the album just created in g_albumFile and gives it its layout and largest photo side, at JPEG
// quality 80.
inline void SetNewAlbumHeader(const QString& name, const QString& layoutName, int maxSide)
{
    AlbumHeader& header = g_albumFile.EditHeader();
    header.name = name;
    header.layoutName = layoutName;
    header.maxWidth = maxSide;
    header.maxHeight = maxSide;
    header.quality = 80;
    g_albumFile.SetQualityFactor(CAlbumFile::QualityFactorFor(80));
    g_albumFile.Flush();
}

// The editor on g_albumFile, 1200 by 900.
inline std::unique_ptr<CAlbumDlg> OpenEditor()
{
    auto dlg = std::make_unique<CAlbumDlg>();
    dlg->resize(1200, 900);
    dlg->OnInitDialog();
    return dlg;
}

} // namespace AlbumEditorTest
