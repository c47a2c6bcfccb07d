/*
 * Edits an ordered list of category names, each paired with a tab name, and hands the result to
 * the store only when OK is pressed. m_names, m_tabNames and the rows of m_list run in parallel:
 * one index means the same category in all three, so every handler that adds, changes, removes or
 * moves a category must touch all of them. SetCategoryArrays takes the set's name off the front of
 * the incoming lists and OnOK puts it back before writing. Adding and changing both go through
 * AskCategory, which works on the caller's copies, so a cancelled input leaves the lists as they
 * were.
 */
#include "categoryeditdlg.h"

#include "appmsgbox.h"
#include "categoryinputdlg.h"
#include "codec.h"
#include "drawhelpers.h"
#include "projectstore.h"
#include "qziconbutton.h"
#include "qzpushbutton.h"
#include "qzskinbitmap.h"
#include "qztoolbutton.h"
#include "settings.h"
#include "winhelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace {
const QString kCategoryCaption = QStringLiteral("写真区分マスタ");
constexpr int kIconUp = 292;
constexpr int kIconDown = 291;
} // namespace

// The store defaults to the global one. m_pStore is only read in OnOK, so another store can be put
// in its place at any time before that.
CCategoryEditDlg::CCategoryEditDlg(QWidget* parent) : CModalDialog(parent), m_pStore(&g_projectStore)
{
    setWindowTitle(QStringLiteral("写真区分編集"));
    QFont font;
    MakeFont(&font, QStringLiteral("MS UI Gothic"), 9, false, false);
    setFont(font);
    m_background.top = g_crSkin2;
    m_background.bottom = g_crSkin3;
    m_background.topPercent = 50;
    m_background.bandHeight = 40;
    m_background.title = QStringLiteral("写真区分編集");

    auto* outer = new QVBoxLayout(this);
    // The top margin of 48 leaves 8 pixels between the title band, 40 high, and the first label.
    outer->setContentsMargins(14, 48, 14, 10);
    outer->addWidget(new QLabel(QStringLiteral("写真区分"), this));
    m_list = new QListWidget(this);
    m_list->setMinimumSize(320, 260);
    outer->addWidget(m_list, 1);

    auto* tools = new QHBoxLayout;
    m_add = MakeMasterToolButton(this, QStringLiteral("追加"));
    m_change = MakeMasterToolButton(this, QStringLiteral("変更"));
    m_delete = MakeMasterToolButton(this, QStringLiteral("削除"));
    for (QZToolButton* b : {m_add, m_change, m_delete})
        tools->addWidget(b);
    tools->addStretch(1);
    m_up = new QZIconButton(this);
    m_down = new QZIconButton(this);
    m_up->Create(&g_skin101, QStringLiteral("↑上移動"), QRect(0, 0, 24, 24), this, 1155);
    m_down->Create(&g_skin101, QStringLiteral("↓下移動"), QRect(0, 0, 24, 24), this, 1156);
    m_up->LoadIcon(QString::number(kIconUp), 16, 16, 0);
    m_down->LoadIcon(QString::number(kIconDown), 16, 16, 0);
    // The fixed size overrides the 24 by 24 rectangle given to Create and keeps the layout from
    // stretching the button.
    m_up->setFixedSize(QZIconButton::kSize, QZIconButton::kSize);
    m_down->setFixedSize(QZIconButton::kSize, QZIconButton::kSize);
    m_up->setToolTip(QStringLiteral("写真区分並び順、上へ移動"));
    m_down->setToolTip(QStringLiteral("写真区分並び順、下へ移動"));
    tools->addWidget(m_up);
    tools->addWidget(m_down);
    outer->addLayout(tools);
    outer->addSpacing(8);

    m_ok = MakeSkinnedButton(this, QStringLiteral("O  K"), 0);
    m_cancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2);
    AddButtonRow(outer, {m_ok, m_cancel});

    connect(m_add, &QAbstractButton::clicked, this, &CCategoryEditDlg::OnAdd);
    connect(m_change, &QAbstractButton::clicked, this, &CCategoryEditDlg::OnChange);
    connect(m_delete, &QAbstractButton::clicked, this, &CCategoryEditDlg::OnDelete);
    connect(m_up, &QAbstractButton::clicked, this, [this] { OnMove(true); });
    connect(m_down, &QAbstractButton::clicked, this, [this] { OnMove(false); });
    // The first click of a double click makes the row current, which is the row OnChange then
    // works on.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CCategoryEditDlg::OnChange);
    // The dialog ends only when OnOK succeeds; after a refusal or a failed write it stays open
    // with the edits intact.
    connect(m_ok, &QAbstractButton::clicked, this, [this] {
        if (OnOK())
            done(IDOK);
    });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
    InstallEnterToTab(this);
}

void CCategoryEditDlg::SetCategoryArrays(const QStringList& names, const QStringList& shortNames)
{
    // Element 0 is read below without a further check, so an empty list has to leave here.
    if (shortNames.isEmpty())
        return;
    m_names.clear();
    m_tabNames.clear();
    m_strSetName = shortNames.at(0);
    // Counting starts at 1 to skip the set's name and stops at the shorter list, so the two member
    // lists always get equal lengths. With 4 names and 3 short names, elements 1 and 2 are taken
    // and the last name is dropped.
    for (int i = 1; i < names.size() && i < shortNames.size(); ++i) {
        m_names << names.at(i);
        m_tabNames << shortNames.at(i);
    }
    FillList();
}

QString CCategoryEditDlg::LineText(const QString& name, const QString& tabName)
{
    return QStringLiteral("%1 | %2").arg(name, tabName);
}

void CCategoryEditDlg::FillList()
{
    // Clearing the widget loses the selection, so the row number is saved first and set again
    // below if that row still exists.
    const int current = m_list->currentRow();
    m_list->clear();
    for (int i = 0; i < m_names.size(); ++i)
        m_list->addItem(LineText(m_names.at(i), m_tabNames.at(i)));
    if (current >= 0 && current < m_list->count())
        m_list->setCurrentRow(current);
}

int CCategoryEditDlg::RunInputDialog(CCategoryInputDlg* input)
{
    return input->DoModal();
}

bool CCategoryEditDlg::AskCategory(QString* name, QString* tabName)
{
    CCategoryInputDlg input(this);
    input.m_strName = *name;
    input.m_strTabName = *tabName;
    // The same input object is run again after a refusal. It still holds the rejected texts and
    // shows them again, so the user can correct them instead of retyping.
    for (;;) {
        if (RunInputDialog(&input) != IDOK)
            return false;
        // The name goes into every photo record of the category: one line that fits its field.
        QString refusal;
        // The length is measured in Shift-JIS bytes, not characters: 16 full-width characters make
        // 32 bytes and pass, 17 make 34 and are refused, while half-width characters count one
        // byte each.
        if (input.m_strName.contains(QLatin1Char('\n')) || input.m_strName.contains(QLatin1Char('\r')) ||
            input.m_strTabName.contains(QLatin1Char('\n')) || input.m_strTabName.contains(QLatin1Char('\r')))
            refusal = QStringLiteral("写真区分に改行は使用できません。");
        else if (Sjis::ByteCount(input.m_strName) > kMaxNameBytes)
            refusal = QStringLiteral("写真区分は全角16文字以内で入力して下さい。");
        if (refusal.isEmpty())
            break;
        AppMsgBox(this, refusal, kCategoryCaption, MB_ICONEXCLAMATION);
    }
    *name = input.m_strName;
    *tabName = input.m_strTabName;
    return true;
}

void CCategoryEditDlg::OnAdd()
{
    // Tested before the input dialog opens, so nobody types a name that cannot be added. With 29
    // categories a 30th is still accepted; with 30 the request is refused.
    if (m_names.size() >= kMaxCategories) {
        AppMsgBox(this, QStringLiteral("これ以上、写真区分名を追加する事はできません。"), kCategoryCaption,
                  MB_ICONEXCLAMATION);
        return;
    }
    QString name, tabName;
    if (!AskCategory(&name, &tabName))
        return;
    m_names << name;
    m_tabNames << tabName;
    m_list->addItem(LineText(name, tabName));
    m_list->setCurrentRow(m_list->count() - 1);
}

void CCategoryEditDlg::OnChange()
{
    const int row = m_list->currentRow();
    // currentRow is -1 when nothing is selected; the upper test keeps the row valid for the two
    // name lists as well.
    if (row < 0 || row >= m_names.size())
        return;
    // Copies are edited, so returning early on cancel needs no undo.
    QString name = m_names.at(row), tabName = m_tabNames.at(row);
    if (!AskCategory(&name, &tabName))
        return;
    m_names[row] = name;
    m_tabNames[row] = tabName;
    m_list->item(row)->setText(LineText(name, tabName));
}

void CCategoryEditDlg::OnDelete()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_names.size())
        return;
    m_names.removeAt(row);
    m_tabNames.removeAt(row);
    // takeItem removes the row but passes ownership to the caller, so the item has to be deleted
    // here.
    delete m_list->takeItem(row);
    // The selection stays at the same position, or falls back to the new last row. Deleting row 2
    // of 3 leaves 2 rows, and qMin(2, 1) selects row 1.
    if (m_list->count() == 0)
        m_list->setCurrentRow(-1);
    else
        m_list->setCurrentRow(qMin(row, m_list->count() - 1));
}

void CCategoryEditDlg::OnMove(bool up)
{
    const int row = m_list->currentRow();
    const int other = up ? row - 1 : row + 1;
    // Moving row 0 up gives -1 and moving the last row down gives the list size; both are ignored,
    // as is a missing selection.
    if (row < 0 || other < 0 || other >= m_names.size())
        return;
    m_names.swapItemsAt(row, other);
    m_tabNames.swapItemsAt(row, other);
    // The widget items stay where they are and only their texts are rewritten from the swapped
    // lists. The selection then follows the moved category, so repeated clicks carry it further.
    m_list->item(row)->setText(LineText(m_names.at(row), m_tabNames.at(row)));
    m_list->item(other)->setText(LineText(m_names.at(other), m_tabNames.at(other)));
    m_list->setCurrentRow(other);
}

bool CCategoryEditDlg::OnOK()
{
    if (m_names.isEmpty()) {
        AppMsgBox(this, QStringLiteral("写真区分は１つ以上登録してください。"), kCategoryCaption,
                  MB_ICONEXCLAMATION);
        return false;
    }
    // The set's name returns to element 0 of both lists, giving the layout SetCategoryArrays
    // reads, with the categories from element 1 on.
    const QStringList names = QStringList{m_strSetName} + m_names;
    const QStringList shortNames = QStringList{m_strSetName} + m_tabNames;
    // A null store is reported in the same way as a failed write.
    if (!m_pStore || !m_pStore->WriteCategories(names, shortNames)) {
        AppMsgBox(this, QStringLiteral("写真区分を保存できませんでした。"), kCategoryCaption,
                  MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

bool CCategoryEditDlg::OnInitDialog()
{
    FillList();
    return true;
}

void CCategoryEditDlg::accept()
{
    // Enter moves to the next control; only the OK button writes.
}

void CCategoryEditDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Paint(this, &painter);
}
