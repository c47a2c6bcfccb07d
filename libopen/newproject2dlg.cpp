/*
 * Takes the project information in a grid with one row for each item that ReadItems fetches from
 * the common database, and shows help for the current row. Row 0 is the header, so grid row r
 * belongs to m_items[r - 1] throughout. Typed text goes through ValidateValue, which may rewrite
 * it in normal form. On 次へ, CheckDates compares the two dates with each other, and the last page
 * collects the column through Values.
 */
#include "newproject2dlg.h"

#include "appmsgbox.h"
#include "codec.h"
#include "database.h"
#include "datetime.h"
#include "itemmastergrid.h"
#include "newproject1dlg.h"
#include "newproject3dlg.h"
#include "projectstore.h"
#include "qzgridctrl.h"
#include "qzpushbutton.h"
#include "texthelpers.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("工事情報入力");

// Mark and background of one level of necessity. The colour is a COLORREF, blue in the high byte:
// 0xFFE1B9 is red B9, green E1, blue FF.
struct Necessity
{
    const char16_t* mark;
    COLORREF colour;
};
// Indexed by necessity2, so the order counts: 0 optional, 1 required, 2 required under conditions,
// as the legend on the page explains the marks.
const Necessity kNecessities[] = {{u"△", 0xFFFFFF}, {u"◎", 0xB6FFD6}, {u"○", 0xFFE1B9}};
} // namespace

CNewProject2Dlg::CNewProject2Dlg(CTovikOpenDlg* owner, CNewProject1Dlg* page1)
    : CWizardPage(page1, QStringLiteral("新規作成(2/4) 工事情報入力"), 50, ButtonLine::None), m_pOwner(owner),
      m_pPage1(page1)
{
    setWindowTitle(QStringLiteral("新規ファイル作成(2/4)"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 56, 12, 10);
    m_grid = new QZGridCtrl(this);
    m_grid->SetCols(3);
    m_grid->SetFixedRows(1);
    m_grid->SetFixedCols(2);
    m_grid->SetRows(1);
    m_grid->SetTextMatrix(0, 0, QStringLiteral("必須"));
    m_grid->SetTextMatrix(0, 1, QStringLiteral("項目名"));
    m_grid->SetTextMatrix(0, 2, QStringLiteral("入力内容"));
    m_grid->SetColWidth(0, 36);
    m_grid->SetColWidth(1, 170);
    m_grid->SetColWidth(2, 270);
    outer->addWidget(m_grid, 1);

    auto* help = new QGridLayout;
    const char16_t* labels[] = {u"記入例", u"データ表現", u"文字数", u"記入内容"};
    for (int i = 0; i < 4; ++i) {
        m_help[i] = new QLabel(this);
        m_help[i]->setWordWrap(true);
        help->addWidget(new QLabel(QString::fromUtf16(labels[i]), this), i, 0);
        help->addWidget(m_help[i], i, 1);
    }
    help->addWidget(new QLabel(QStringLiteral("◎必須記入\n○条件付き必須記入\n△任意記入"), this), 0, 2, 4, 1);
    help->setColumnStretch(1, 1);
    // The longest explanation of the master takes two lines at the page's smallest width.
    m_help[3]->setMinimumHeight(2 * m_help[3]->fontMetrics().lineSpacing());
    setMinimumWidth(440);
    outer->addLayout(help);
    MakeButtons(outer, true, QStringLiteral("次へ(&N)"));
    connect(m_next, &QAbstractButton::clicked, this, &CNewProject2Dlg::OnNext);

    // A refusal is said once per typed text, whether the editor is left by Enter, a click or 次へ.
    auto* itemGrid = new CItemMasterGrid(m_grid, this, kTitle, [this](int row, const QString& typed) {
        // Stays empty for a row past the items. Otherwise the check starts from the typed text,
        // which ValidateValue may replace, and an empty message means accepted.
        std::optional<CPhotoInfoRules::Check> check;
        if (row > m_items.size())
            return check;
        check.emplace();
        check->text = typed;
        check->message = ValidateValue(row, m_items.at(row - 1), &check->text);
        check->accepted = check->message.isEmpty();
        return check;
    });
    itemGrid->UseValueColumnKeys();
    connect(m_grid, &QZGridCtrl::AfterRowColChange, this,
            [this](int, int, int newRow, int) { ShowItemHelp(newRow); });
    connect(m_grid, &QZGridCtrl::BeforeEdit, this, [this](int row, int, bool*) {
        // The same 'Z' test as in ValidateValue: those items take full-width text and get hiragana
        // input, the others get the input method closed.
        if (row > 0 && row <= m_items.size())
            m_ime.SetMode(m_items.at(row - 1).expressionCode.contains('Z') ? kImeHiragana : kImeClosed);
    });
    // キャンセル drops the cell being typed unchecked: a click takes no focus from its editor, which is
    // closed before the page goes.
    m_cancel->setFocusPolicy(Qt::TabFocus);
    connect(m_cancel, &QAbstractButton::clicked, m_grid, &QZGridCtrl::CancelEdit);
    m_ime.Attach(this);
    resize(560, 520);
}

CNewProject2Dlg::~CNewProject2Dlg()
{
    // An editor still open would commit into this dialog while its children are destroyed.
    m_grid->CancelEdit();
}

bool CNewProject2Dlg::OnInitDialog()
{
    m_grid->SetEditable(QZGridCtrl::kEditKbdMouse);
    if (!FillItemGrid())
        return false;
    // Has to follow FillItemGrid, which empties the value column.
    m_grid->SetTextMatrix(1, kValueCol, QString::number(QDate::currentDate().year()));
    return true;
}

bool CNewProject2Dlg::ReadItems(QList<NewProjectItem>* items)
{
    items->clear();
    CDatabase db;
    if (!OpenCommonDb(&db, true)) {
        AppMsgBox(nullptr, DbError(db));
        return false;
    }
    CDbStatement query(
        db, QStringLiteral("SELECT * FROM \"M項目\" WHERE \"ｶﾃｺﾞﾘｰ\"='TOVIK' ORDER BY \"Renban\""));
    const auto column = [&](const char* name) { return query.ColumnIndex(QString::fromUtf8(name)); };
    const int name = column("項目名"), content = column("記入内容"), exprName = column("ﾃﾞｰﾀ表現名"),
              exprCode = column("ﾃﾞｰﾀ表現"), length = column("LENGTH"), need = column("必要度"),
              need2 = column("必要度2"), example = column("記入例");
    while (query.Next()) {
        // The project name was asked on the first page and gets no row here; kStartDateRow and
        // kEndDateRow count the rows without it.
        if (query.Text(name) == QStringLiteral("工事名称"))
            continue;
        NewProjectItem item;
        item.name = Sjis::Truncate(query.Text(name), 30);
        item.content = Sjis::Truncate(query.Text(content), 127);
        item.expressionName = Sjis::Truncate(query.Text(exprName), 26);
        item.expressionCode = Sjis::Truncate(query.Text(exprCode), 5);
        item.length = short(query.Int(length));
        item.necessity = short(query.Int(need));
        item.necessity2 = short(query.Int(need2));
        item.example = Sjis::Truncate(query.Text(example), 101);
        items->append(item);
    }
    // The loop also ends when reading fails, so a complete list is told from a broken one only
    // here. After false the list may hold the rows read so far.
    if (!query.IsValid() || query.HasError()) {
        AppMsgBox(query.ErrorText(), QString(), MB_ICONWARNING);
        return false;
    }
    return true;
}

// Changes the text only when it is accepted, so a refused entry stays as typed. The date rows are
// recognised by their position, which ties kStartDateRow and kEndDateRow to the order of the item
// master.
QString CNewProject2Dlg::ValidateValue(int row, const NewProjectItem& item, QString* text)
{
    if (row == kStartDateRow || row == kEndDateRow) {
        // An empty date is accepted, even where the item is marked as required.
        if (text->isEmpty())
            return QString();
        SYSTEMTIME date;
        // A text that parses but yields no year is refused as well.
        if (!ParseDateTimeToSystemTime(*text, &date) || date.wYear == 0)
            return QStringLiteral("正しい日付を入力して下さい。");
        *text = CProjectStore::FormatDate(date);
        return QString();
    }
    const QString tooLong =
        QStringLiteral("[%1]は%2文字以内で入力して下さい。").arg(item.name).arg(item.length);
    if (item.expressionCode.contains('Z')) {
        // Comes before the length check, since a count of Shift-JIS bytes means something only for
        // text that can be encoded.
        if (!Sjis::CanEncode(*text))
            return QStringLiteral("使用できない文字が含まれています。\n%1").arg(Sjis::Unencodable(*text));
        // For these items the length counts full-width characters of two bytes: a length of 20
        // allows 40 bytes, that is 20 kanji or 40 half-width characters.
        return Sjis::ByteCount(*text) > 2 * item.length ? tooLong : QString();
    }
    // Here the length counts bytes, and it is the formatted text that is measured because that is
    // what the cell will hold.
    const QString normalised = ApplyDataFormat(*text, item.expressionCode);
    if (Sjis::ByteCount(normalised) > item.length)
        return tooLong;
    *text = normalised;
    return QString();
}

bool CNewProject2Dlg::FillItemGrid()
{
    if (!ReadItems(&m_items))
        return false;
    m_grid->SetRedraw(QZGridCtrl::kRedrawOff);
    m_grid->SetRows(int(m_items.size()) + 1);
    for (int i = 0; i < m_items.size(); ++i) {
        const NewProjectItem& item = m_items.at(i);
        // The value comes from the database and is clamped to the table: 5 is shown as 2 (○), -1
        // as 0 (△).
        const Necessity& necessity = kNecessities[qBound(0, int(item.necessity2), 2)];
        m_grid->SetTextMatrix(i + 1, 0, QString::fromUtf16(necessity.mark));
        m_grid->SetTextMatrix(i + 1, 1, item.name);
        m_grid->SetTextMatrix(i + 1, kValueCol, QString());
        m_grid->Cell(QZGridCtrl::kCellBackColor, i + 1, 0, i + 1, 1, QVariant::fromValue(necessity.colour));
    }
    m_grid->SetRedraw(QZGridCtrl::kRedrawBuffered);
    m_grid->Select(1, kValueCol);
    // Called outright, so that the first help text does not depend on Select raising
    // AfterRowColChange.
    ShowItemHelp(1);
    return true;
}

void CNewProject2Dlg::ShowItemHelp(int row)
{
    // A row without an item, such as the header, clears all four labels; the length is then blank
    // rather than 0.
    const bool valid = row > 0 && row <= m_items.size();
    const NewProjectItem item = valid ? m_items.at(row - 1) : NewProjectItem();
    m_help[0]->setText(item.example);
    m_help[1]->setText(item.expressionName);
    m_help[2]->setText(valid ? QString::number(item.length) : QString());
    m_help[3]->setText(item.content);
}

QStringList CNewProject2Dlg::Values() const
{
    QStringList values;
    // Empty cells are kept as empty strings, so that value i still belongs to m_items[i].
    for (int row = 1; row < m_grid->Rows(); ++row)
        values << m_grid->TextMatrix(row, kValueCol);
    return values;
}

bool CNewProject2Dlg::CheckDates()
{
    if (!m_grid->CommitEdit())
        return false; // the refused text stays in its editor for correction
    SYSTEMTIME start, end;
    const QString startText = m_grid->TextMatrix(kStartDateRow, kValueCol);
    const QString endText = m_grid->TextMatrix(kEndDateRow, kValueCol);
    // Compared only when both cells are filled and parse; equal dates pass, so a project may start
    // and end on the same day.
    if (!startText.isEmpty() && !endText.isEmpty() && ParseDateTimeToSystemTime(startText, &start) &&
        ParseDateTimeToSystemTime(endText, &end) && CompareSystemTime(start, end) > 0) {
        AppMsgBox(this, QStringLiteral("工期終了日は開始日以降の日付を入力して下さい。"), kTitle,
                  MB_ICONEXCLAMATION);
        m_grid->SetRow(kEndDateRow);
        m_grid->setFocus();
        return false;
    }
    return true;
}

void CNewProject2Dlg::OnNext()
{
    if (!CheckDates())
        return;
    CNewProject3Dlg page(m_pOwner, m_pPage1, this);
    RunNext(&page);
}
