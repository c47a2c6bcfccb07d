/*
 * Asks for the archive, the project name and the spine colour of a new project, and opens the
 * second page only when both names can serve as folder names. OnInitDialog lists the existing
 * archive folders and presets the fields; picking a list row copies its text into the archive
 * edit, and that edit is what CheckEntries reads. CheckEntries leaves the trimmed and respelled
 * names in archiveName and projectName, where the last page fetches them together with
 * m_spineColor.
 */
#include "newproject1dlg.h"

#include "appmsgbox.h"
#include "colorref.h"
#include "filehelpers.h"
#include "newproject2dlg.h"
#include "projectlibrary.h"
#include "projectstore.h"
#include "qzcolorbutton.h"
#include "qzpushbutton.h"
#include "settingkeys.h"
#include "settings.h"
#include "texthelpers.h"
#include "tovikopendlg.h"
#include "winhelpers.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
const QString kNewProjectCaption = QStringLiteral("写真管理ファイル作成");
// Text for the refusals only; the test itself is IsValidFileName, so the two have to be kept in
// step.
const QString kForbidden = QStringLiteral("\\ / : . , ; ? \" < > | '");
// Compared with the encoded name, so it counts bytes: in UTF-8 a kana takes three, hence 85 kana
// (255 bytes) fit and 86 (258) do not, though the edit admits 127 characters.
constexpr int kMaxFolderNameBytes = 255;
} // namespace

CNewProject1Dlg::CNewProject1Dlg(CTovikOpenDlg* owner, const QString& handedArchive)
    : CWizardPage(owner, QStringLiteral("新規作成(1/4)"), 40, ButtonLine::Etched), m_pOwner(owner),
      m_handedArchive(handedArchive)
{
    setWindowTitle(QStringLiteral("新規ファイル作成(1/4)"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 48, 16, 10);
    outer->addWidget(new QLabel(QStringLiteral("写真管理ファイルを新規で作成します。"), this));
    auto* grid = new QGridLayout;
    m_projectEdit = new QLineEdit(this);
    m_projectEdit->setMaxLength(kMaxProjectChars);
    m_archiveEdit = new QLineEdit(this);
    m_archiveEdit->setMaxLength(kMaxArchiveChars);
    m_archives = new QListWidget(this);
    m_archives->setMinimumHeight(110);
    grid->addWidget(new QLabel(QStringLiteral("工事名"), this), 0, 0);
    grid->addWidget(m_projectEdit, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("工事写真ファイルを保存する書庫名"), this), 1, 0, 1, 4);
    grid->addWidget(m_archiveEdit, 2, 1, 1, 3);
    grid->addWidget(m_archives, 3, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("ファイル\n背表紙色"), this), 4, 0);
    m_swatch = new QWidget(this);
    m_swatch->setFixedSize(20, 20);
    // UpdateSwatch depends on this: a plain child widget paints its palette's Window colour only
    // when it fills its background.
    m_swatch->setAutoFillBackground(true);
    m_colorButton = new QZColorButton(this);
    m_colorButton->setText(QStringLiteral("色"));
    m_colorButton->setFixedSize(40, 22);
    grid->addWidget(m_swatch, 4, 1);
    grid->addWidget(m_colorButton, 4, 2);
    grid->setColumnStretch(3, 1);
    outer->addLayout(grid);
    outer->addStretch();
    MakeButtons(outer, false, QStringLiteral("次へ(&N)"));

    connect(m_next, &QAbstractButton::clicked, this, &CNewProject1Dlg::OnNext);
    // Runs on changes made by code as well, so the methods that fill the list or set its row block
    // its signals meanwhile.
    connect(m_archives, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        archiveName = text;
        m_archiveEdit->setText(text);
    });
    // The colour button runs its chooser on the click; the chosen colour is read afterwards.
    connect(m_colorButton, &QAbstractButton::clicked, this, [this] {
        m_spineColor = m_colorButton->GetColor();
        UpdateSwatch();
    });
    m_ime.Attach(this);
    // The signal covers the whole application; focus on other widgets leaves the input mode as it
    // is.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == m_projectEdit || now == m_archiveEdit)
            m_ime.SetMode(kImeHiragana);
    });
    resize(520, 470);
}

bool CNewProject1Dlg::OnInitDialog()
{
    // Comes first because it puts a default into archiveName, which a handed archive then
    // replaces.
    FillArchiveList();
    m_spineColor = SettingKeys::NewFileSpineColor.Get(m_colorButton->GetColor());
    m_colorButton->SetColor(m_spineColor);
    UpdateSwatch();
    if (!m_handedArchive.isEmpty()) {
        QStringList names;
        for (int i = 0; i < m_archives->count(); ++i)
            names << m_archives->item(i)->text();
        // The handed name wins over the text of the row found for it, and is kept when no row is
        // found.
        const int found = ProjectLibrary::FindPrefix(names, m_handedArchive);
        if (found >= 0) {
            const QSignalBlocker blocker(m_archives);
            m_archives->setCurrentRow(found);
        }
        archiveName = m_handedArchive;
    }
    m_archiveEdit->setText(archiveName);
    m_projectEdit->setText(projectName);
    return true;
}

void CNewProject1Dlg::FillArchiveList()
{
    const QSignalBlocker blocker(m_archives);
    m_archives->clear();
    const QStringList names = ProjectLibrary::ListFolders(g_appIni.PhotoDir);
    m_archives->addItems(names);
    if (!names.isEmpty()) {
        m_archives->setCurrentRow(0);
        archiveName = names.first();
    } else {
        // Without an archive folder the current year is offered, such as "2024年".
        archiveName = QStringLiteral("%1年").arg(QDate::currentDate().year());
    }
}

void CNewProject1Dlg::UpdateSwatch()
{
    QPalette palette = m_swatch->palette();
    palette.setColor(QPalette::Window, ColorFromRef(m_spineColor));
    m_swatch->setPalette(palette);
    m_swatch->update();
}

// Stops at the first failure and puts the focus on the field concerned. The members are
// overwritten on the way, so they hold usable names only after true.
bool CNewProject1Dlg::CheckEntries()
{
    const auto refuse = [this](const QString& text, QLineEdit* focus) {
        AppMsgBox(this, text, kNewProjectCaption, MB_ICONEXCLAMATION);
        focus->setFocus();
        return false;
    };
    archiveName = TrimSpaces(m_archiveEdit->text());
    projectName = m_projectEdit->text();
    if (archiveName.isEmpty())
        return refuse(QStringLiteral("書庫名を入力して下さい。"), m_archiveEdit);
    if (archiveName == kRecycleFolderName)
        return refuse(QStringLiteral("この書庫名は使用できません。"), m_archiveEdit);
    // ".." is refused by name because in a path it means the parent folder, which would put the
    // project outside PhotoDir.
    if (!IsValidFileName(archiveName) || archiveName == QLatin1String(".."))
        return refuse(QStringLiteral("書庫名には以下の文字は使用できません。\n") + kForbidden, m_archiveEdit);
    if (!CheckEncodableText(this, archiveName, kNewProjectCaption)) {
        m_archiveEdit->setFocus();
        return false;
    }
    // The names come back from CP932 files (the information file, albums, media): the folders bear the
    // spelling CP932 gives back, or an existing folder's of the same bytes.
    archiveName = Cp932EntryName(g_appIni.PhotoDir, archiveName);
    projectName = TrimSpaces(projectName);
    if (projectName.isEmpty())
        return refuse(QStringLiteral("工事名を入力して下さい。"), m_projectEdit);
    if (projectName == kRecycleFolderName)
        return refuse(QStringLiteral("この工事名は使用できません。"), m_projectEdit);
    if (!IsValidFileName(projectName) || projectName == QLatin1String(".."))
        return refuse(QStringLiteral("工事名には以下の文字は使用できません。\n") + kForbidden, m_projectEdit);
    if (!CheckEncodableText(this, projectName, kNewProjectCaption)) {
        m_projectEdit->setFocus();
        return false;
    }
    // Looks inside the archive folder, so archiveName must have its final spelling by now.
    projectName = Cp932EntryName(g_appIni.PhotoDir + archiveName, projectName);
    if (QFile::encodeName(projectName).size() > kMaxFolderNameBytes)
        return refuse(QStringLiteral("工事名が長すぎるため、フォルダ名として使用できません。"),
                      m_projectEdit);
    // PhotoDir is joined without a separator and so has to end with one. The same project name
    // under another archive is accepted.
    if (FolderExists(g_appIni.PhotoDir + archiveName + QLatin1Char('/') + projectName))
        return refuse(QStringLiteral("既に同一の工事写真ファイルが存在します。"), m_projectEdit);
    return true;
}

void CNewProject1Dlg::OnNext()
{
    if (!CheckEntries())
        return;
    // The next page keeps a pointer to this one, whose values stay readable while RunNext runs.
    CNewProject2Dlg page(m_pOwner, this);
    RunNext(&page);
}
