/*
 * Lets the user choose what to back up, or a restore, and runs it. The constructor builds the
 * controls, the first showEvent fills them through OnInitDialog, and the run button leads to
 * OnRun, which asks for a folder and calls DataBackup. The dialog closes after success and stays
 * open after a cancelled or failed run, ready for another try.
 */
#include "databackupdlg.h"

#include "databackup.h"
#include "qzpushbutton.h"
#include "settingkeys.h"
#include "settings.h"
#include "tovikopendlg.h"
#include "winhelpers.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {
const QString kRunBackup = QStringLiteral("バックアップ(&B)");
const QString kRunRestore = QStringLiteral("データ戻し(&R)");
} // namespace

CDataBackupDlg::CDataBackupDlg(CTovikOpenDlg* owner) : CModalDialog(owner), m_pOwner(owner)
{
    setWindowTitle(QStringLiteral("データバックアップ"));
    m_background.top = g_crSkin2;
    m_background.bottom = g_crSkin3;
    m_background.topPercent = 40;
    m_background.bandHeight = 38;
    m_background.title = QStringLiteral("データバックアップ・戻し");
    m_background.etchedFromBottom = 42;
    // OnRun asks for its folders through this function instead of calling the picker directly.
    m_chooseFolder = [this](const QString& start, const QString& title) {
        return BrowseForFolder(this, start, title);
    };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 46, 16, 10);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(11);
    m_project = new QRadioButton(QStringLiteral("選択の工事写真ファイルをバックアップ"), this);
    m_archive = new QRadioButton(QStringLiteral("選択の工事写真書庫をバックアップ"), this);
    m_all = new QRadioButton(QStringLiteral("全てのデータバックアップ"), this);
    m_restore = new QRadioButton(QStringLiteral("バックアップデータ戻し(&R)"), this);
    m_projectName = new QLabel(this);
    m_archiveName = new QLabel(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // Options span both columns, while the names sit in column 1, indented by the 24-pixel column
    // 0. The rows become project 0 and 1, archive 2 and 3, all 4, restore 5.
    for (QRadioButton* option : {m_project, m_archive, m_all, m_restore}) {
        option->setFont(bold);
        grid->addWidget(option, row, 0, 1, 2);
        row += 1;
        if (option == m_project)
            grid->addWidget(m_projectName, row++, 1);
        if (option == m_archive)
            grid->addWidget(m_archiveName, row++, 1);
    }
    grid->setColumnMinimumWidth(0, 24);
    grid->setColumnStretch(1, 1);
    QPalette restorePalette = m_restore->palette();
    restorePalette.setColor(QPalette::WindowText, QColor(0xE0, 0x13, 0x13));
    m_restore->setPalette(restorePalette);
    outer->addLayout(grid);
    outer->addWidget(
        new QLabel(QStringLiteral("バックアップ先に「工事写真BKUP」という\nフォルダを追加します。"), this));
    outer->addStretch();
    m_run = MakeSkinnedButton(this, kRunBackup, 0, 120);
    m_cancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2);
    outer->addSpacing(14);
    AddButtonRow(outer, {m_run, m_cancel});

    // clicked() is not emitted by setChecked(), so the initial selection leaves the caption alone;
    // the button already starts with the backup caption.
    for (QRadioButton* option : {m_project, m_archive, m_all})
        connect(option, &QRadioButton::clicked, this, [this] { m_run->setText(kRunBackup); });
    connect(m_restore, &QRadioButton::clicked, this, [this] { m_run->setText(kRunRestore); });
    connect(m_run, &QAbstractButton::clicked, this, [this] { OnRun(); });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
    resize(420, 380);
}

void CDataBackupDlg::showEvent(QShowEvent* event)
{
    // Runs only on the first show, after construction, so m_bNoProjectOpen must be set before then
    // to decide whether the restore option appears.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

bool CDataBackupDlg::OnInitDialog()
{
    m_initialised = true;
    m_all->setChecked(true);
    m_restore->setVisible(m_bNoProjectOpen != 0);
    const QString archive = m_pOwner ? m_pOwner->SelectedArchive() : QString();
    m_archiveName->setText(archive);
    m_archive->setEnabled(!archive.isEmpty());
    const QString project = m_pOwner ? m_pOwner->CurrentProjectFolder() : QString();
    // The two labels are more than display: OnRun passes their texts to Backup as folder names.
    // Shortening or decorating them would change the paths copied. Backup joins both, so the
    // project is looked for inside the selected archive.
    m_projectName->setText(project.isEmpty() ? QString() : QFileInfo(project).fileName());
    m_project->setEnabled(!project.isEmpty());
    return true;
}

bool CDataBackupDlg::OnRun()
{
    const QString dataDir = g_appIni.TovikDir;
    // Keeps the dialog from being operated, and a second run from being started, while the picker
    // or the copy is active. The guard enables it again on every way out.
    setEnabled(false);
    const auto enableAgain = qScopeGuard([this] { setEnabled(true); });
    // Restoring needs the flag as well as the radio button, matching the condition under which the
    // option is shown.
    if (m_restore->isChecked() && m_bNoProjectOpen) {
        const QString chosen = m_chooseFolder(SettingKeys::RestoreFolder.Get(),
                                              QStringLiteral("データを戻すフォルダを選択して下さい。"));
        // Restore shows its own messages, so a failure only has to leave the dialog open.
        if (chosen.isEmpty() || DataBackup::Restore(chosen, dataDir) != 0)
            return false;
        // A result different from the backup's IDOK lets the caller tell that the data folder's
        // contents have been replaced.
        done(IDC_RESTORE);
        return true;
    }
    const QString chosen = m_chooseFolder(SettingKeys::BackupFolder.Get(),
                                          QStringLiteral("バックアップ先フォルダを選択して下さい。"));
    if (chosen.isEmpty())
        return false;
    DataBackup::Kind kind = DataBackup::Kind::All;
    if (m_project->isChecked())
        kind = DataBackup::Kind::Project;
    else if (m_archive->isChecked())
        kind = DataBackup::Kind::Archive;
    if (DataBackup::Backup(kind, chosen, dataDir, m_archiveName->text(), m_projectName->text()) != 0)
        return false;
    done(IDOK);
    return true;
}

void CDataBackupDlg::accept()
{
    // Enter does not start a backup.
}

void CDataBackupDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Paint(this, &painter);
}
