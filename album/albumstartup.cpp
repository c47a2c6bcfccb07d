/*
 * Brings an album into g_albumFile by one of three routes and then runs the editor window on it.
 * RunAlbumEditor picks the route from its argument: an album path goes to OpenAlbumForEditing,
 * another existing file to StartFromHandover, and RunOpenDialog serves when there is no argument
 * or the first route failed without being cancelled. The photos of a hand-over travel in a local
 * list to the window, which must receive them before it runs. ExitAlbumEditor closes the two
 * shared globals, g_projectStore and g_albumFile.
 */
#include "albumstartup.h"

#include "albumdlg.h"
#include "albumfile.h"
#include "albumhandover.h"
#include "albumlayout.h"
#include "albumopendlg.h"
#include "albumproject.h"
#include "appmsgbox.h"
#include "apppaths.h"
#include "filehelpers.h"
#include "projectchooserdlg.h"
#include "projectstore.h"
#include "settingdlg.h"
#include "settings.h"

#include <QFileInfo>

namespace {
// Used for both the maximum width and the maximum height.
constexpr int kDefaultPhotoSize = 1024;
constexpr int kDefaultJpegQuality = 90;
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
    const bool opened = g_albumFile.Open(file.absoluteFilePath(), create, 0);
    // Taken before the result is tested, so that problems are reported for a successful open as
    // well.
    AppMsgBox(nullptr, g_albumFile.TakeOpenProblems());
    if (!opened)
        return false;
    if (create) {
        AlbumHeader& header = g_albumFile.EditHeader();
        // Only the last suffix is removed: "bridge.2.vlb" gives "bridge.2".
        header.name = file.completeBaseName();
        header.maxWidth = kDefaultPhotoSize;
        header.maxHeight = kDefaultPhotoSize;
        header.quality = kDefaultJpegQuality;
        const QList<LayoutTemplate> layouts = ListLayoutTemplates();
        if (!layouts.isEmpty()) {
            header.layoutName = layouts.first().name;
            AlbumPageItems templ;
            // The template record is written only if the layout file could be read; the header
            // keeps the layout's name either way.
            if (ReadLayoutFile(layouts.first().path, &templ))
                g_albumFile.WritePageItems(AlbumKey::Template, &templ);
        }
        // The quality is held twice, as a number in the header and as the file's factor, and both
        // must come from the same value.
        g_albumFile.SetQualityFactor(CAlbumFile::QualityFactorFor(kDefaultJpegQuality));
        g_albumFile.Flush();
    }
    // A project that is already loaded is kept. The result is not tested, so the album opens
    // without its project too.
    if (!g_projectStore.m_bLoaded)
        OpenAlbumProject(g_albumFile.Header());
    return true;
}

namespace {

const QString kStartCaption = QStringLiteral("アルバム作成");

// The album open dialog with the editor's new-album run and settings; true when an album is open.
bool RunOpenDialog()
{
    CAlbumOpenDlg dlg(nullptr, CAlbumOpenDlg::Mode::Editor);
    dlg.m_newAlbum = [](QWidget* owner) {
        CProjectChooserDlg chooser(owner);
        return chooser.DoModal();
    };
    dlg.m_editSettings = [](QWidget*) {
        // Reports true only if the settings were confirmed and the album folder changed.
        return SettingOpenDlg(&g_appIni, 1, 1) == IDOK && g_appIni.AlbumDirChanged;
    };
    return dlg.DoModal() == IDOK && g_albumFile.IsOpen();
}

// The new album for the hand-over file's project; the photos to place into pending. False when there is no
// album to edit (the user cancelled, or the file was no hand-over file: then the open dialog decides).
bool StartFromHandover(const QString& path, QStringList* pending, bool* unreadable)
{
    AlbumHandover::List list;
    QString why;
    const bool read = AlbumHandover::Read(path, &list, &why);
    // Done before the result is looked at, so an unreadable file is discarded as well.
    AlbumHandover::Discard(path, g_strTempDir.isEmpty() ? AppPaths::WorkDir() : g_strTempDir);
    if (!read) {
        AppMsgBox(QStringLiteral("アルバム作成の指示ファイルを読み込めませんでした。\n"
                                 "工事写真台帳を選んで開いて下さい。\n%1\n%2")
                      .arg(path, why),
                  kStartCaption, MB_ICONEXCLAMATION);
        *unreadable = true;
        return false;
    }
    CProjectChooserDlg chooser;
    chooser.m_presetFolder = list.projectFolder;
    // OK alone is not enough: the editor needs the album open, and pending stays untouched
    // otherwise.
    if (chooser.DoModal() != IDOK || !g_albumFile.IsOpen())
        return false;
    *pending = list.photos;
    return true;
}

} // namespace

void RunAlbumEditor(const QString& argument)
{
    QStringList pending;
    bool albumOpen = false;
    if (!argument.isEmpty()) {
        // Tested before existence, because a missing album file is created and not reported as an
        // error.
        if (HasExtension(argument, QStringLiteral("vlb"))) {
            albumOpen = OpenAlbumForEditing(argument);
        } else if (!QFileInfo::exists(argument)) {
            AppMsgBox(QStringLiteral("指定のファイルが見つかりません。\n%1").arg(argument), kStartCaption,
                      MB_ICONEXCLAMATION);
        } else {
            bool unreadable = false;
            albumOpen = StartFromHandover(argument, &pending, &unreadable);
            if (!albumOpen && !unreadable)
                return; // the user cancelled the new album
        }
    }
    // Also reached when an album path failed to open or the file was missing, so the user can
    // still choose another album.
    if (!albumOpen && !RunOpenDialog())
        return;
    CAlbumDlg window;
    window.m_pending = pending;
    window.DoModal();
}

void ExitAlbumEditor()
{
    g_projectStore.Close();
    // The user may have cancelled before an album was opened.
    if (g_albumFile.IsOpen())
        g_albumFile.Close();
}
