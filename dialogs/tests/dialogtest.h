#pragma once
// Shared by the dialog tests: a project on disk opened in the program's store and picture files.

#include "importdestdlg.h"
#include "wintypes.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace DialogTest {

// A new project folder made as the program makes one (template database and information file), opened in
// g_projectStore; a folder left under the same name by an earlier test is removed first. Returns the
// folder (ending with '/') or an empty text.
QString OpenProject(const QString& name);
// Writes count pictures named prefix0001.jpg ... into folder; their paths.
QStringList WritePictures(const QString& folder, const QString& prefix, int count);
// Loads the skins and fills the settings once.
void InitProgram();

// An import dialog whose destination page is answered by the test (onPage) instead of a person.
template <class Dialog> class DrivenDestination : public Dialog
{
public:
    std::function<int(CImportDestDlg*)> onPage;
    int pagesRun = 0;

protected:
    int RunDestinationPage(CImportDestDlg* page) override
    {
        ++pagesRun;
        page->OnInitDialog();
        return onPage ? onPage(page) : IDCANCEL;
    }
};

} // namespace DialogTest
