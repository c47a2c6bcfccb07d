/*
 * Shows a settings record in a dialog and writes the changes back only when they are accepted.
 * SettingOpenDlg hands over the record and two switches, OnInitDialog turns the record into an
 * Entry and fills the controls, and OnOK gathers a new Entry, checks its folders and applies it.
 * The pointer and the switches must be set before the dialog is initialised, because that is when
 * they decide what is enabled and visible. Conversions, limits and refusal texts come from
 * SettingValues, so the controls hold list positions and check states, not stored values.
 */
#include "settingdlg.h"

#include "appmsgbox.h"
#include "filehelpers.h"
#include "qzcheckbutton.h"
#include "qzpushbutton.h"
#include "qzskinbitmap.h"
#include "settingvalues.h"
#include "winhelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace SettingValues;

namespace {

const QString kSettingCaption = QStringLiteral("環境設定");

// The width is that of the text plus 28 pixels, so a text of 100 pixels gives a minimum of 128 by
// 20. The font is the one the box has at this moment, which is why the dialog sets its own font
// before making any.
QZCheckButton* makeCheck(const QString& text, int style, QWidget* parent)
{
    auto* check = new QZCheckButton(parent);
    check->setText(text);
    check->AttachSkin(&g_skin107, style);
    // The skinned check boxes have no size hint of their own.
    check->setMinimumSize(check->fontMetrics().horizontalAdvance(text) + 28, 20);
    return check;
}

} // namespace

// Only builds and connects the controls; the values come later in OnInitDialog, when the record is
// known.
CSettingDlg::CSettingDlg(QWidget* parent) : CModalDialog(parent)
{
    setWindowTitle(QStringLiteral("設定"));
    QFont font;
    font.setFamily(QStringLiteral("IPAPGothic"));
    font.setPointSize(9);
    setFont(font);

    m_background.plain = true;
    m_background.bandHeight = 32;
    m_background.title = kSettingCaption;
    m_background.titlePos = QPoint(14, 6);
    m_background.titleColor = 0x000000;
    m_background.etchedFromBottom = 38;

    auto* outer = new QVBoxLayout(this);
    // The top margin of 40 keeps the controls clear of the title band, which is 32 pixels high and
    // painted by the dialog itself.
    outer->setContentsMargins(12, 40, 12, 8);

    auto* folders = new QGridLayout;
    m_dataDir = new QLineEdit(this);
    m_dataDir->setObjectName(QStringLiteral("dataDir"));
    // Kept as a replaceable function; Browse calls it and takes an empty answer as cancelled.
    m_chooseFolder = [this](const QString& start, const QString& title) {
        return BrowseForFolder(this, start, title);
    };
    // The same limit is tested again in Browse, because a line edit shortens text that is too long
    // without a message.
    m_dataDir->setMaxLength(kFolderChars);
    m_albumDir = new QLineEdit(this);
    m_albumDir->setObjectName(QStringLiteral("albumDir"));
    m_albumDir->setMaxLength(kFolderChars);
    m_browseData = new QPushButton(QStringLiteral("..."), this);
    m_browseAlbum = new QPushButton(QStringLiteral("..."), this);
    m_defaultData = new QPushButton(QStringLiteral("標準に戻す"), this);
    m_defaultAlbum = new QPushButton(QStringLiteral("標準に戻す"), this);
    for (QPushButton* b : {m_browseData, m_browseAlbum})
        b->setFixedWidth(28);
    folders->addWidget(new QLabel(QStringLiteral("工事写真データ\nフォルダ"), this), 0, 0);
    folders->addWidget(m_dataDir, 0, 1);
    folders->addWidget(m_browseData, 0, 2);
    folders->addWidget(m_defaultData, 0, 3);
    folders->addWidget(new QLabel(QStringLiteral("アルバム\nフォルダ"), this), 1, 0);
    folders->addWidget(m_albumDir, 1, 1);
    folders->addWidget(m_browseAlbum, 1, 2);
    folders->addWidget(m_defaultAlbum, 1, 3);
    folders->setColumnStretch(1, 1);
    outer->addLayout(folders);

    m_actZoom = makeCheck(QStringLiteral("アクティブズーム機能使用"), 0, this);
    m_selMode = makeCheck(QStringLiteral("マウスのみで複数選択"), 0, this);
    m_selMode->setToolTip(QStringLiteral("オフの場合は、ShiftキーやCtrlキーを押しながら同時選択を行います"));
    auto* list = new QHBoxLayout;
    list->addWidget(m_actZoom);
    list->addWidget(m_selMode);
    list->addStretch();
    outer->addLayout(list);

    m_quality = new QComboBox(this);
    // The position is what is kept, not the percentage: position 0 reads 10%, position 7 reads
    // 80%.
    for (int p = 0; p < kQualityEntries; ++p)
        m_quality->addItem(QStringLiteral("%1%").arg((p + 1) * 10));
    auto* quality = new QHBoxLayout;
    quality->addWidget(new QLabel(QStringLiteral("保存時画質"), this));
    quality->addWidget(m_quality);
    quality->addStretch();
    outer->addLayout(quality);

    m_autoResize = makeCheck(QStringLiteral("取り込み時、大きい写真は自動的に縮小する"), 3, this);
    m_autoResize->setToolTip(
        QStringLiteral("こちらで指定したサイズより小さい写真の場合、変更せずそのまま取り込みます\r\n"
                       "縮小した場合の保存画質は「保存時画質の設定」によります"));
    outer->addWidget(m_autoResize);
    m_reduction = new QComboBox(this);
    for (int p = 0; p < kReductionEntries; ++p)
        m_reduction->addItem(ReductionEntryText(p));
    m_reductionSize = new QLabel(this);
    m_reductionSize->setMinimumWidth(80);
    auto* reduction = new QHBoxLayout;
    reduction->addSpacing(24);
    reduction->addWidget(new QLabel(QStringLiteral("縮小解像度"), this));
    reduction->addWidget(m_reduction);
    reduction->addWidget(m_reductionSize);
    reduction->addStretch();
    outer->addLayout(reduction);

    m_output = makeCheck(QStringLiteral("デフォルトは提出用の写真とする"), 3, this);
    m_output->setToolTip(QStringLiteral("チェックを外した場合、写真を未提出用として取り込みます\r\n"
                                        "提出・未提出はメイン画面内で変更できます"));
    m_sankouzu = makeCheck(QStringLiteral("アルバム出力時、参考図も出力する。"), 3, this);
    m_sankouzu->setToolTip(QStringLiteral("チェックを付けると、アルバム出力時に参考図も一緒に追加します。"));
    outer->addWidget(m_output);
    outer->addWidget(m_sankouzu);

    m_albumTextLabel = new QLabel(QStringLiteral("写真貼り付け時、自動テキスト出力項目"), this);
    m_albumText = new QListWidget(this);
    m_albumText->setMinimumHeight(120);
    outer->addWidget(m_albumTextLabel);
    outer->addWidget(m_albumText, 1);
    outer->addStretch();

    m_ok = MakeSkinnedButton(this, QStringLiteral("O K"), 0);
    m_cancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2);
    outer->addSpacing(14);
    AddButtonRow(outer, {m_ok, m_cancel});

    // The dialog ends only when OnOK succeeds. After a refusal it stays open with the entries as
    // typed.
    connect(m_ok, &QAbstractButton::clicked, this, [this] {
        if (OnOK())
            done(IDOK);
    });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    connect(m_autoResize, &QAbstractButton::clicked, this, [this] { OnAutoResizeToggled(); });
    connect(m_reduction, &QComboBox::currentIndexChanged, this, [this] { OnReductionChanged(); });
    connect(m_browseData, &QPushButton::clicked, this,
            [this] { Browse(m_dataDir, QStringLiteral("工事写真データフォルダ参照")); });
    connect(m_browseAlbum, &QPushButton::clicked, this,
            [this] { Browse(m_albumDir, QStringLiteral("アルバムフォルダ参照")); });
    connect(m_defaultData, &QPushButton::clicked, this, [this] { OnDefaultDataDir(); });
    connect(m_defaultAlbum, &QPushButton::clicked, this, [this] { OnDefaultAlbumDir(); });
    setMinimumWidth(500);
    resize(500, 300);
}

// The flag is set before the record is tested, so showEvent does not try again after a call
// without a record.
bool CSettingDlg::OnInitDialog()
{
    m_initialised = true;
    if (!m_pSettings)
        return false;
    _ZORPINI& ini = *m_pSettings;
    // Cleared directly in the caller's record, so both are 0 even when the dialog is cancelled
    // afterwards.
    ini.DataDirChanged = 0;
    ini.AlbumDirChanged = 0;
    const Entry entry = FromRecord(ini);
    m_dataDir->setText(entry.dataFolder);
    m_albumDir->setText(entry.albumFolder);
    // With folders not allowed, the paths can be seen but not changed. OnOK still reads and checks
    // them.
    for (QWidget* w : std::initializer_list<QWidget*>{m_dataDir, m_albumDir, m_browseData, m_browseAlbum,
                                                      m_defaultData, m_defaultAlbum})
        w->setEnabled(m_bAllowFolders != 0);
    m_selMode->SetCheck(entry.mouseOnlySelection);
    m_actZoom->SetCheck(entry.actZoom);
    m_autoResize->SetCheck(entry.reduce);
    m_output->SetCheck(entry.output);
    m_sankouzu->SetCheck(entry.sankouzu);
    m_reduction->setCurrentIndex(entry.reductionPosition);
    // Called by hand because the combo box signals only a change of position. Its first entry is
    // already current after filling, so a stored position of 0 would leave the size label empty.
    OnReductionChanged();
    // Set here as well as in OnAutoResizeToggled, which is connected to clicks and is not relied
    // on for the starting state.
    m_reduction->setEnabled(entry.reduce);
    m_reductionSize->setEnabled(entry.reduce);
    m_quality->setCurrentIndex(entry.qualityPosition);

    // Exactly 1 shows the list; other values, even if not zero, hide it. OnOK makes the same
    // comparison, and the two must agree.
    const bool showList = m_bShowAlbumText == 1;
    m_albumTextLabel->setVisible(showList);
    m_albumText->setVisible(showList);
    m_albumText->clear();
    if (showList) {
        // Character i of the text belongs to item i. A stored "101" checks items 0 and 2, and
        // items beyond the end of a short text start unchecked.
        for (int i = 0; i < kAlbumTextItems; ++i) {
            auto* item = new QListWidgetItem(AlbumTextItem(i), m_albumText);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState((i < entry.albumText.size() && entry.albumText.at(i) == QLatin1Char('1'))
                                    ? Qt::Checked
                                    : Qt::Unchecked);
        }
    }
    // Comes last, because hiding the list changes the height the layout needs.
    adjustSize();
    return true;
}

void CSettingDlg::OnReductionChanged()
{
    m_reductionSize->setText(ReductionSizeText(m_reduction->currentIndex()));
}

void CSettingDlg::OnAutoResizeToggled()
{
    const bool on = m_autoResize->GetCheck() != 0;
    m_reduction->setEnabled(on);
    m_reductionSize->setEnabled(on);
}

// Serves both folder rows. Cancelling, or choosing a path that is too long, leaves the edit
// unchanged; a path of exactly kFolderChars characters is still accepted.
void CSettingDlg::Browse(QLineEdit* edit, const QString& title)
{
    const QString chosen = m_chooseFolder(edit->text(), title);
    if (chosen.isEmpty())
        return;
    // The edit would cut the path: a folder it cannot hold is refused and the old text stays.
    if (chosen.size() > kFolderChars) {
        AppMsgBox(this, RefusalText(Refusal::FolderTooLong), kSettingCaption, MB_ICONEXCLAMATION);
        edit->setFocus();
        return;
    }
    edit->setText(chosen);
}

// The folder is created at the click, not on acceptance, so it remains even if the dialog is then
// cancelled. The record itself is not touched until OnOK.
void CSettingDlg::OnDefaultDataDir()
{
    const QString folder = StandardDataFolder();
    CreateFolderTree(folder);
    m_dataDir->setText(folder);
}

void CSettingDlg::OnDefaultAlbumDir()
{
    const QString folder = StandardDataFolder();
    CreateFolderTree(folder);
    // Joined without a separator, so this relies on StandardDataFolder returning a path that ends
    // with a slash.
    m_albumDir->setText(folder + QStringLiteral("アルバム/"));
}

// Returns true only after the record has been replaced. Without a record, or with a refused
// folder, nothing is written.
bool CSettingDlg::OnOK()
{
    if (!m_pSettings)
        return false;
    Entry entry;
    entry.dataFolder = m_dataDir->text().trimmed();
    entry.albumFolder = m_albumDir->text().trimmed();
    // Only the folders are filled in at this point, so the check must not depend on the other
    // fields of the entry.
    const Refusal refusal = Check(entry);
    // A missing album folder puts the focus on its edit; other refusals put it on the data folder.
    if (refusal != Refusal::None) {
        AppMsgBox(this, RefusalText(refusal), kSettingCaption, MB_ICONEXCLAMATION);
        (refusal == Refusal::AlbumFolderMissing ? m_albumDir : m_dataDir)->setFocus();
        return false;
    }
    entry.actZoom = m_actZoom->GetCheck() != 0;
    entry.mouseOnlySelection = m_selMode->GetCheck() != 0;
    entry.qualityPosition = m_quality->currentIndex();
    entry.reduce = m_autoResize->GetCheck() != 0;
    entry.reductionPosition = m_reduction->currentIndex();
    entry.output = m_output->GetCheck() != 0;
    entry.sankouzu = m_sankouzu->GetCheck() != 0;
    const bool showList = m_bShowAlbumText == 1;
    // Builds the text OnInitDialog reads, one character per item: checked, unchecked, checked
    // gives "101". With the list hidden the text stays empty, and showList tells Apply which case
    // it is.
    if (showList) {
        for (int i = 0; i < m_albumText->count(); ++i)
            entry.albumText += m_albumText->item(i)->checkState() == Qt::Checked ? '1' : '0';
    }
    // The record is filled on a working copy, so that re-reading the settings cannot touch it halfway.
    _ZORPINI work = *m_pSettings;
    Apply(entry, &work, showList);
    // Runs before the record is assigned, so the new values are the ones left in it when OnOK
    // returns, even if the re-read wrote to the same record.
    InitGlobalSettings();
    *m_pSettings = work;
    return true;
}

// Needs no undo, since the controls are separate from the record and only OnOK copies them over.
void CSettingDlg::OnCancel()
{
    done(IDCANCEL);
}

void CSettingDlg::accept()
{
    // Enter does not close the dialog: only "O K" accepts.
}

void CSettingDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Paint(this, &painter);
}

// Fills the controls before the first display if that has not been done yet. The flag keeps a
// later show from replacing what the person has typed with the stored values.
void CSettingDlg::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

// Runs the dialog and returns its result; a null record counts as cancelled. The record stays the
// caller's and is used through the pointer until the dialog has ended.
int SettingOpenDlg(_ZORPINI* settings, int allowFolders, int showAlbumText)
{
    if (!settings)
        return IDCANCEL;
    CSettingDlg dlg;
    dlg.m_pSettings = settings;
    dlg.m_bAllowFolders = allowFolders;
    dlg.m_bShowAlbumText = showAlbumText;
    return dlg.DoModal();
}
