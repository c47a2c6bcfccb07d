/*
 * Shows a medium's project information in a grid that cannot be edited, with an OK button below
 * it. Rows turns the project record into a fixed list of names, marks and texts, and the
 * constructor copies that list into the grid under one heading row. paintEvent draws the
 * background and the title band; the layout's top margin and the band share kHeaderHeight, so the
 * two must change together.
 */
#include "projectinfoviewdlg.h"

#include "colorref.h"
#include "datetime.h"
#include "dialogbackground.h"
#include "drawhelpers.h"
#include "itemmaster.h"
#include "qzgridctrl.h"
#include "qzpushbutton.h"
#include "settings.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kHeaderHeight = 32;
constexpr int kValueCol = 2;

// Expects year-first text with separators at positions 4 and 7, so 2006/06/15 becomes 2006-06-15.
// A failed conversion or a text under eight characters gives an empty value, which also keeps
// index 7 within the string.
QString DateText(const SYSTEMTIME& date)
{
    QString text;
    if (!FormatSystemTime(date, &text, 2) || text.size() < 8)
        return QString();
    text[4] = '-';
    text[7] = '-';
    return text;
}

} // namespace

QList<CProjectInfoViewDlg::Row> CProjectInfoViewDlg::Rows(const _TOVIKINFO& info)
{
    // Only 1901 to 2199 count as a year; anything else, such as 0, leaves the value blank.
    const QString year =
        info.OrderYear > 1900 && info.OrderYear < 2200 ? QString::number(info.OrderYear) : QString();
    // The order here is the order in the grid, where the item at index 3, 工事名称, stands in row 4;
    // inserting an item shifts the rows after it.
    return {
        {QStringLiteral("発注年度"), 1, year},
        {QStringLiteral("工事番号"), 1, info.ProjectNo},
        {QStringLiteral("河川・路線名"), 2, info.RiverRoute},
        {QStringLiteral("工事名称"), 1, info.ProjectName},
        {QStringLiteral("工事箇所"), 1, info.ProjectPlace},
        {QStringLiteral("工期開始日"), 1, DateText(info.StartDate)},
        {QStringLiteral("工期終了日"), 1, DateText(info.EndDate)},
        {QStringLiteral("発注者・大分類"), 1, info.ClientClass1},
        {QStringLiteral("発注者・中分類"), 2, info.ClientClass2},
        {QStringLiteral("発注者・小分類"), 2, info.ClientClass3},
        {QStringLiteral("発注者コード"), 1, info.ClientCode},
        {QStringLiteral("請負者名"), 1, info.Contractor},
        {QStringLiteral("請負者コード"), 2, info.ContractorCode},
        {QStringLiteral("請負者備考"), 0, info.Remarks},
        {QStringLiteral("工事分野"), 0, info.ProjectField},
        {QStringLiteral("工事業種"), 0, info.ProjectIndustry},
        {QStringLiteral("工種"), 0, info.WorkType},
        {QStringLiteral("工法型式"), 0, info.WorkMethod},
        {QStringLiteral("住所コード"), 0, info.AddressCode},
        {QStringLiteral("工事内容"), 0, info.ProjectContent},
        {QStringLiteral("西側境界座標経度"), 0, info.WestLon},
        {QStringLiteral("東側境界座標経度"), 0, info.EastLon},
        {QStringLiteral("北側境界座標緯度"), 0, info.NorthLat},
        {QStringLiteral("南側境界座標緯度"), 0, info.SouthLat},
    };
}

CProjectInfoViewDlg::CProjectInfoViewDlg(const _TOVIKINFO& info, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("工事情報確認"));
    auto* outer = new QVBoxLayout(this);
    // 32 + 4 pixels at the top keep the grid clear of the title band that paintEvent draws.
    outer->setContentsMargins(8, kHeaderHeight + 4, 8, 8);
    m_grid = new QZGridCtrl(this);
    m_grid->SetCols(3);
    m_grid->SetFixedRows(1);
    m_grid->SetFixedCols(2);
    const QList<Row> rows = Rows(info);
    // Redrawing stays off while the cells are filled and is turned on again after the loop.
    m_grid->SetRedraw(QZGridCtrl::kRedrawOff);
    // One more than the items for the heading: 24 items make 25 rows.
    m_grid->SetRows(int(rows.size()) + 1);
    m_grid->SetTextMatrix(0, 0, QStringLiteral("必須"));
    m_grid->SetTextMatrix(0, 1, QStringLiteral("項目名"));
    m_grid->SetTextMatrix(0, kValueCol, QStringLiteral("内容"));
    for (int r = 1; r <= rows.size(); ++r) {
        const Row& row = rows[r - 1];
        m_grid->SetTextMatrix(r, 0, ItemMaster::NecessityMark(row.mark));
        // Colours the mark and the name together, columns 0 to 1, leaving the value column as it
        // is.
        m_grid->Cell(QZGridCtrl::kCellBackColor, r, 0, r, 1,
                     QVariant::fromValue(COLORREF(ItemMaster::NecessityColour(row.mark))));
        m_grid->SetTextMatrix(r, 1, row.name);
        m_grid->SetTextMatrix(r, kValueCol, row.value);
    }
    m_grid->SetRedraw(QZGridCtrl::kRedrawBuffered);
    m_grid->SetColWidth(0, 36);
    m_grid->SetColWidth(1, 150);
    m_grid->SetColWidth(kValueCol, 360);
    m_grid->SetEditable(QZGridCtrl::kEditNone);
    // Starts on the first value, since row 0 is the heading.
    m_grid->Select(1, kValueCol);
    outer->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Skinned, as every push button of the suite: without its skin the button draws no caption.
    m_ok = MakeSkinnedButton(this, QStringLiteral("O K"), 0, 100);
    m_ok->SetBkColor(g_crSkin3);
    QZPushButton* ok = m_ok;
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    outer->addLayout(buttons);
    resize(600, 640);
}

void CProjectInfoViewDlg::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    FillClientGradient(&dc, rect(), g_crSkin2, g_crSkin3, 40, 0);
    // Painted after the background, which covers the whole window and would otherwise hide the
    // band.
    DrawHeaderGradient(&dc, QRect(0, 0, width(), kHeaderHeight));
    QFont title(QStringLiteral("MS UI Gothic"));
    title.setPixelSize(16);
    title.setBold(true);
    dc.setFont(title);
    dc.setPen(ColorFromRef(0x333333));
    // drawText takes the baseline, so the ascent is added to put the top of the text at 8, which
    // centres 16-pixel letters in the 32-pixel band.
    dc.drawText(14, 8 + QFontMetrics(title).ascent(), windowTitle());
}
