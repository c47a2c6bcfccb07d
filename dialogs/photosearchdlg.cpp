/*
 * Collects search conditions, runs the photo search and passes the hits and the searched place
 * back through the caller's pointers. The constructor lays out the controls; OnInitDialog then
 * chooses the place and loads the saved options and histories, so the caller's folders and store
 * must be set before it. The search button, accept() and the Enter key all end in OnSearch, which
 * reads the controls through CollectConditions. The dialog closes with IDOK only when something
 * was found, and only then are options and histories saved.
 */
#include "photosearchdlg.h"

#include "appmsgbox.h"
#include "cmedit.h"
#include "datetime.h"
#include "drawhelpers.h"
#include "filehelpers.h"
#include "projectstore.h"
#include "qzcheckbutton.h"
#include "qzcommand.h"
#include "qznumedit.h"
#include "qzoptionbutton.h"
#include "qzpushbutton.h"
#include "qzskinbitmap.h"
#include "settingkeys.h"
#include "settings.h"
#include "winhelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace {

const QString kSearchCaption = QStringLiteral("写真検索");
const QString kDateTemplate = QStringLiteral("[1-2][0-9][0-9][0-9]/[0-1][0-9]/[0-3][0-9]");
// Six figures allow at most 999999 KB, which is 1023998976 bytes and so fits the 32-bit limit that
// CollectConditions fills.
constexpr int kSizeFigures = 6;
constexpr int kSearchHeaderHeight = 36;
constexpr int kEtchedFromBottom = 48;
constexpr int kPlaceTextLines = 3; // the searched folder's path

// Control ids of the dialog's resource.
enum : int
{
    IDC_FILE = 1080,
    IDC_TITLE = 1032,
    IDC_CAMERA = 1034,
    IDC_COMMENT = 1022,
    IDC_PLACE = 1084,
    IDC_SIZE = 1095,
    IDC_UPDATE = 1056,
    IDC_SHOT = 1097,
    IDC_MATCH_ALL = 1066,
    IDC_MATCH_ANY = 1067,
    IDC_PLACE_PROJECT = 1076,
    IDC_PLACE_LIBRARY = 1077,
    IDC_PLACE_UNSORTED = 1078,
    IDC_SUB_FOLDERS = 1079,
    IDC_PLACE_TEXT = 1104,
};

// One text condition row. Only the id of the prefix button is kept: the partial button takes
// prefixId + 1, so the ids in the table go up in twos to leave room for it.
struct SearchTextRow
{
    const char16_t* label;
    int comboId;
    int prefixId;
};
// The row number is also the index into m_combos, the condition texts and the saved prefix flags
// and histories. Reordering the rows would attach labels to other conditions and to other rows'
// saved settings.
const SearchTextRow kTextRows[PhotoSearchConditions::TextFieldCount] = {
    {u"ファイル名", IDC_FILE, 1085},  {u"写真タイトル", IDC_TITLE, 1087}, {u"カメラ機種", IDC_CAMERA, 1089},
    {u"コメント", IDC_COMMENT, 1091}, {u"撮影場所", IDC_PLACE, 1093},
};

// The date typed into a template edit; a zero time when it is incomplete or impossible.
SYSTEMTIME TypedDate(const CmEdit* edit)
{
    // Only digits are collected, so the slashes and any unfilled places drop out. A date with one
    // figure still open gives 7 digits and counts as no date.
    QString figures;
    for (const QChar c : edit->GetInputChars())
        if (c.isDigit())
            figures += c;
    SYSTEMTIME date{};
    // The template checks each figure by itself and would let month 19 or day 39 through, so the
    // date as a whole has to be tested here.
    if (figures.size() != 8 || !ParseYmdToSystemTime(figures, &date) || !IsValidSystemTime(date))
        return SYSTEMTIME{};
    return date;
}

QZOptionButton* MakeOption(QWidget* parent, const QString& text, const QRect& rect, int id)
{
    auto* button = new QZOptionButton(parent);
    button->Create(&g_skin107, text, 0, rect, parent, id);
    return button;
}

} // namespace

CPhotoSearchDlg::CPhotoSearchDlg(QWidget* parent) : CModalDialog(parent)
{
    setWindowTitle(kSearchCaption);
    QFont font;
    MakeFont(&font, QStringLiteral("MS UI Gothic"), 9, false, false);
    setFont(font);
    setFixedSize(520, 470);
    m_background.top = g_crSkin2;
    m_background.bottom = g_crSkin2;
    m_background.bandHeight = kSearchHeaderHeight;
    m_background.title = kSearchCaption;
    m_background.titleColor = 0;
    m_background.etchedFromBottom = kEtchedFromBottom;

    // The top of the current row, moved down as rows are added: text rows start at 52, the three
    // limit rows at 192, the match options at 280 and the places at 312. Changing kRow or adding a
    // row shifts everything below, while the window size and the bottom buttons stay put.
    int y = 52;
    constexpr int kRow = 28;
    for (int i = 0; i < PhotoSearchConditions::TextFieldCount; ++i, y += kRow) {
        auto* label = new QLabel(QString::fromUtf16(kTextRows[i].label), this);
        label->setGeometry(20, y, 90, 22);
        m_combos[i] = new QComboBox(this);
        m_combos[i]->setEditable(true);
        // Qt would otherwise add typed text to the list on Enter; entries come only from the saved
        // history.
        m_combos[i]->setInsertPolicy(QComboBox::NoInsert);
        m_combos[i]->lineEdit()->setMaxLength(kMaxChars);
        m_combos[i]->setGeometry(110, y, 220, 22);
        SetDlgCtrlID(m_combos[i], kTextRows[i].comboId);
        m_prefix[i] =
            MakeOption(this, QStringLiteral("先頭一致"), QRect(342, y + 1, 80, 20), kTextRows[i].prefixId);
        m_partial[i] = MakeOption(this, QStringLiteral("部分一致"), QRect(426, y + 1, 80, 20),
                                  kTextRows[i].prefixId + 1);
        // Later code reads just one button of a pair and takes the other for its opposite, so the
        // pair has to be linked.
        LinkOptionButtons2(&g_skin107, -1, g_crSkin2, m_prefix[i], m_partial[i]);
    }

    // Adds a label, an edit and a linked option pair as one row. It captures y by reference and
    // steps it on at the end, which is why the KB label is placed at y - kRow, back on the size
    // row.
    const auto limitRow = [&](const QString& label, QWidget* edit, int width, QZOptionButton** first,
                              const QString& firstText, int firstId, QZOptionButton** second,
                              const QString& secondText) {
        auto* text = new QLabel(label, this);
        text->setGeometry(20, y, 90, 22);
        edit->setGeometry(110, y, width, 22);
        *first = MakeOption(this, firstText, QRect(342, y + 1, 80, 20), firstId);
        *second = MakeOption(this, secondText, QRect(426, y + 1, 80, 20), firstId + 1);
        LinkOptionButtons2(&g_skin107, -1, g_crSkin2, *first, *second);
        y += kRow;
    };
    m_sizeEdit = new QZNumEdit(this);
    SetDlgCtrlID(m_sizeEdit, IDC_SIZE);
    limitRow(QStringLiteral("ファイルサイズ"), m_sizeEdit, 90, &m_sizeBelow, QStringLiteral("未満"), 1098,
             &m_sizeAtLeast, QStringLiteral("以上"));
    (new QLabel(QStringLiteral("KB"), this))->setGeometry(206, y - kRow, 30, 22);
    m_updateEdit = new CmEdit(this);
    SetDlgCtrlID(m_updateEdit, IDC_UPDATE);
    limitRow(QStringLiteral("更新日付"), m_updateEdit, 110, &m_updateBefore, QStringLiteral("より前"), 1100,
             &m_updateAfter, QStringLiteral("以降"));
    m_shotEdit = new CmEdit(this);
    SetDlgCtrlID(m_shotEdit, IDC_SHOT);
    limitRow(QStringLiteral("撮影日付"), m_shotEdit, 110, &m_shotBefore, QStringLiteral("より前"), 1102,
             &m_shotAfter, QStringLiteral("以降"));

    y += 4;
    m_matchAll = MakeOption(this, QStringLiteral("全条件に一致(&A)"), QRect(110, y, 150, 20), IDC_MATCH_ALL);
    m_matchAny =
        MakeOption(this, QStringLiteral("いずれかの条件に一致(&O)"), QRect(270, y, 200, 20), IDC_MATCH_ANY);
    LinkOptionButtons2(&g_skin107, -1, g_crSkin2, m_matchAll, m_matchAny);
    y += 32;

    m_placeProject =
        MakeOption(this, QStringLiteral("選択のライブラリから"), QRect(20, y, 160, 20), IDC_PLACE_PROJECT);
    m_placeLibrary = MakeOption(this, QStringLiteral("選択のライブラリフォルダから"), QRect(180, y, 200, 20),
                                IDC_PLACE_LIBRARY);
    m_placeUnsorted = MakeOption(this, QStringLiteral("選択のフォルダから"), QRect(20, y + 24, 160, 20),
                                 IDC_PLACE_UNSORTED);
    LinkOptionButtons3(&g_skin107, -1, g_crSkin2, m_placeProject, m_placeLibrary, m_placeUnsorted);
    m_subFolders = new QZCheckButton(this);
    m_subFolders->Create(&g_skin107, QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞも探す"), 0, QRect(380, y + 24, 130, 20), this,
                         IDC_SUB_FOLDERS);
    m_placeText = new QLabel(this);
    // The height follows the font: three lines and 4 spare pixels, the same line count that
    // OnPlaceChanged wraps the path to.
    m_placeText->setGeometry(20, y + 48, 480, kPlaceTextLines * QFontMetrics(font).lineSpacing() + 4);
    m_placeText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_placeText->setTextFormat(Qt::PlainText);
    SetDlgCtrlID(m_placeText, IDC_PLACE_TEXT);

    m_ok = new QZPushButton(this);
    m_cancel = new QZPushButton(this);
    m_ok->Create(&g_skin103, QStringLiteral("検索"), 0, QRect(width() - 212, height() - 38, 96, 28), this,
                 IDOK);
    m_cancel->Create(&g_skin103, QStringLiteral("キャンセル"), 2, QRect(width() - 108, height() - 38, 96, 28),
                     this, IDCANCEL);

    // The place decides the path shown and whether sub-folders can be chosen, so each click
    // refreshes both.
    for (QZOptionButton* option : {m_placeProject, m_placeLibrary, m_placeUnsorted})
        connect(option, &QAbstractButton::clicked, this, [this] { OnPlaceChanged(); });
    // When OnSearch returns false the dialog stays open with the input as typed.
    connect(m_ok, &QAbstractButton::clicked, this, [this] {
        if (OnSearch())
            done(IDOK);
    });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
    // Enter in any field searches: the fields would take the key before the dialog sees it.
    qApp->installEventFilter(this);
}

bool CPhotoSearchDlg::OnInitDialog()
{
    // A repeated call must not reset the place and the fields the user has already filled in.
    if (m_initialised)
        return true;
    m_initialised = true;
    MakeFont(&m_fixedFont, QStringLiteral("ＭＳ　ゴシック"), 10, false, true);
    m_placeProject->EnableButton(m_pStore != nullptr);
    const bool unsortedExists = !m_szUnsortedFolder.isEmpty() && FolderExists(m_szUnsortedFolder);
    m_placeUnsorted->EnableButton(unsortedExists);
    // A library folder can only be searched when one is selected.
    m_placeLibrary->EnableButton(!m_szLibraryFolder.isEmpty() && FolderExists(m_szLibraryFolder));
    // A remembered unsorted folder may be unset or gone by now; its button is then disabled and
    // must not be the one checked.
    if (m_nPlace == 2 && !unsortedExists)
        m_nPlace = 1;
    // Only the value 2 is told apart here. Any other m_nPlace gives the project when there is a
    // store and the library folder when there is none.
    if (m_nPlace == 2)
        m_placeUnsorted->SetCheck(1);
    else if (m_pStore)
        m_placeProject->SetCheck(1);
    else
        m_placeLibrary->SetCheck(1);
    // Fills in the path and the sub-folder box for the place just checked in code, without waiting
    // for a click.
    OnPlaceChanged();

    m_sizeEdit->SetDecimals(0);
    m_sizeEdit->SetMaxIntLength(kSizeFigures);
    m_updateEdit->Init(kDateTemplate, QString());
    m_shotEdit->Init(kDateTemplate, QString());
    LoadOptions();
    return true;
}

void CPhotoSearchDlg::showEvent(QShowEvent* event)
{
    // m_fixedFont is made in OnInitDialog, so that has to run before the dialog is shown, or the
    // edits would get a font not yet set up.
    for (QWidget* edit : {static_cast<QWidget*>(m_sizeEdit), static_cast<QWidget*>(m_updateEdit),
                          static_cast<QWidget*>(m_shotEdit)})
        edit->setFont(m_fixedFont);
    m_combos[PhotoSearchConditions::FileName]->setFocus();
    QDialog::showEvent(event);
}

void CPhotoSearchDlg::OnPlaceChanged()
{
    const int place = ChosenPlace();
    QString shown;
    if (place == PhotoSearch::WholeProject && m_pStore)
        m_pStore->GetFolderPath(&shown, 1);
    else if (place == PhotoSearch::LibraryFolder)
        shown = m_szLibraryFolder;
    else
        shown = m_szUnsortedFolder;
    // A deep folder wraps rather than running out of the dialog; the whole path is in the tip.
    shown = QDir::toNativeSeparators(shown);
    // Wrapping measures with the label's own font and width, so both must be final by the time
    // this runs.
    m_placeText->setText(
        WrapPathToLines(shown, QFontMetrics(m_placeText->font()), m_placeText->width(), kPlaceTextLines));
    m_placeText->setToolTip(shown);
    // Sub-folders matter only when one folder is searched; OnSearch likewise passes false for the
    // whole project, whatever the box still shows.
    m_subFolders->EnableButton(place != PhotoSearch::WholeProject);
}

// The unsorted folder is the answer when neither of the other two buttons is checked.
int CPhotoSearchDlg::ChosenPlace() const
{
    if (m_placeProject->GetCheck())
        return PhotoSearch::WholeProject;
    return m_placeLibrary->GetCheck() ? PhotoSearch::LibraryFolder : PhotoSearch::UnsortedFolder;
}

void CPhotoSearchDlg::LoadOptions()
{
    using namespace SettingKeys;
    m_subFolders->SetCheck(SearchSubFolders.IsOn());
    for (int i = 0; i < PhotoSearchConditions::TextFieldCount; ++i) {
        // One stored flag drives both buttons: on checks the prefix button, off the partial one,
        // so a pair never starts without a choice.
        const bool prefix = SearchPrefix[i].IsOn();
        (prefix ? m_prefix[i] : m_partial[i])->SetCheck(1);
        m_combos[i]->clear();
        // History slots are numbered from 1, and empty ones are skipped, so a short history leaves
        // no blank entries in the list.
        for (int n = 1; n <= PhotoSearch::kHistoryLength; ++n) {
            const QString text = SearchHistory[i].At(n).Get();
            if (!text.isEmpty())
                m_combos[i]->addItem(text);
        }
        // An editable combo box selects the first item added to an empty list. Without this reset
        // the newest history text would stand in the field and count as a condition.
        m_combos[i]->setCurrentIndex(-1);
        m_combos[i]->setEditText(QString());
    }
    (SearchSizeBelow.IsOn() ? m_sizeBelow : m_sizeAtLeast)->SetCheck(1);
    (SearchUpdateBefore.IsOn() ? m_updateBefore : m_updateAfter)->SetCheck(1);
    (SearchShotBefore.IsOn() ? m_shotBefore : m_shotAfter)->SetCheck(1);
    (SearchMatchAll.IsOn() ? m_matchAll : m_matchAny)->SetCheck(1);
}

// Stores the first button of each pair only, matching how LoadOptions reads the flags back. The
// place is not saved here; it goes to the caller through m_pSearchPlace.
void CPhotoSearchDlg::SaveOptions()
{
    SettingKeys::SearchSubFolders.Set(m_subFolders->GetCheck());
    for (int i = 0; i < PhotoSearchConditions::TextFieldCount; ++i)
        SettingKeys::SearchPrefix[i].Set(m_prefix[i]->GetCheck());
    SettingKeys::SearchSizeBelow.Set(m_sizeBelow->GetCheck());
    SettingKeys::SearchUpdateBefore.Set(m_updateBefore->GetCheck());
    SettingKeys::SearchShotBefore.Set(m_shotBefore->GetCheck());
    SettingKeys::SearchMatchAll.Set(m_matchAll->GetCheck());
}

void CPhotoSearchDlg::SaveHistories()
{
    for (int i = 0; i < PhotoSearchConditions::TextFieldCount; ++i) {
        QComboBox* combo = m_combos[i];
        const QString text = combo->currentText().trimmed();
        // A field not used in this search keeps its stored history untouched.
        if (text.isEmpty())
            continue;
        QStringList history;
        for (int n = 0; n < combo->count(); ++n)
            history << combo->itemText(n);
        history = PhotoSearch::UpdatedHistory(history, text);
        // Old slots are emptied first, so that none beyond the end of the new list survives. The
        // list counts from 0 and the slots from 1, hence n + 1 below.
        SettingKeys::SearchHistory[i].Clear();
        for (int n = 0; n < history.size(); ++n)
            SettingKeys::SearchHistory[i].At(n + 1).Set(history.at(n));
        // Refilling changes the current text several times. Signals stay blocked until the end of
        // this pass, and the typed text is put back last because clear() and addItems() replace
        // it.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(history);
        combo->setEditText(text);
    }
}

PhotoSearchConditions CPhotoSearchDlg::CollectConditions() const
{
    PhotoSearchConditions c;
    for (int i = 0; i < PhotoSearchConditions::TextFieldCount; ++i) {
        c.text[i] = m_combos[i]->currentText().trimmed();
        // The mode is set only for a filled field; an empty one keeps the default mode.
        if (!c.text[i].isEmpty())
            c.textMode[i] =
                m_prefix[i]->GetCheck() ? PhotoSearchConditions::Prefix : PhotoSearchConditions::Partial;
    }
    const double kb = m_sizeEdit->GetValue();
    // An empty or zero size means no size condition.
    if (kb >= 1) {
        // Converts KB to bytes: 500 becomes 512000. The upper bound keeps the conversion to 32
        // bits in range even if the edit were to allow more figures.
        c.sizeLimit = quint32(qMin(kb * 1024.0, 4294967295.0));
        c.sizeMode = m_sizeBelow->GetCheck() ? PhotoSearchConditions::Below : PhotoSearchConditions::AtLeast;
    }
    c.updateDate = TypedDate(m_updateEdit);
    // TypedDate marks a missing, incomplete or impossible date with year 0, and such a date adds
    // no condition.
    if (c.updateDate.wYear != 0)
        c.updateMode =
            m_updateBefore->GetCheck() ? PhotoSearchConditions::Below : PhotoSearchConditions::AtLeast;
    c.shotDate = TypedDate(m_shotEdit);
    if (c.shotDate.wYear != 0)
        c.shotMode = m_shotBefore->GetCheck() ? PhotoSearchConditions::Below : PhotoSearchConditions::AtLeast;
    c.matchAll = m_matchAll->GetCheck() != 0;
    return c;
}

bool CPhotoSearchDlg::OnSearch()
{
    const PhotoSearchConditions conditions = CollectConditions();
    // Checked before anything is handed to the caller, so a search without conditions leaves the
    // caller's place and results as they were.
    if (conditions.Count() == 0) {
        AppMsgBox(this, QStringLiteral("検索する条件を入力して下さい。"), kSearchCaption, MB_ICONEXCLAMATION);
        m_combos[PhotoSearchConditions::FileName]->setFocus();
        return false;
    }
    const int place = ChosenPlace();
    // The place is reported even if the search then finds nothing.
    if (m_pSearchPlace)
        *m_pSearchPlace = place;
    QList<PhotoSearchResult> found;
    {
        // Override cursors stack in Qt, so each set needs its restore; it comes before the message
        // box, which would otherwise show the wait cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QString folder = place == PhotoSearch::UnsortedFolder ? m_szUnsortedFolder : m_szLibraryFolder;
        found = PhotoSearch::Run(m_pStore, conditions, place, folder,
                                 place != PhotoSearch::WholeProject && m_subFolders->GetCheck());
        QApplication::restoreOverrideCursor();
    }
    // Written for an empty result too, so the caller's list never holds the hits of an earlier
    // attempt.
    if (m_pResults)
        *m_pResults = found;
    if (found.isEmpty()) {
        AppMsgBox(this, QStringLiteral("条件に合う写真が見つかりませんでした。"), kSearchCaption,
                  MB_ICONEXCLAMATION);
        return false;
    }
    // Reached only with hits, so conditions that found nothing do not enter the history.
    SaveOptions();
    SaveHistories();
    return true;
}

void CPhotoSearchDlg::accept()
{
    // Goes through the button so that the search runs; QDialog's own accept() would close the
    // dialog without one.
    m_ok->click();
}

// Installed on the application, so it sees the events of every window. Whatever is not a plain
// Enter inside this dialog must be passed on by returning false.
bool CPhotoSearchDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the number pad carries KeypadModifier, so that one is ignored while Shift, Ctrl or
    // Alt let the key through. The window test leaves message boxes opened over the dialog alone.
    if (!widget || widget->window() != this || (key->modifiers() & ~Qt::KeypadModifier) ||
        (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
        return false;
    // 検索 is the default button; Enter on キャンセル is that button's own.
    (widget == m_cancel ? m_cancel : m_ok)->click();
    // Consumes the key, so the focused field or button does not act on it a second time.
    return true;
}

void CPhotoSearchDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Paint(this, &painter);
}
