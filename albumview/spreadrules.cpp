/*
 * Works out which pages stand together, where they sit in the book and what the cover says,
 * without keeping any state. A spread is named by its left page: 0 for the cover, then 1, 3, 5.
 * The slider counts spreads instead, so the conversions between page, spread and position must
 * agree with each other. CoverTexts lists the texts for the caller to draw, and CoverLabelRoom
 * later recognises its labels by position, colour and size.
 */
#include "spreadrules.h"

#include "albumrecords.h"
#include "drawhelpers.h"
#include "eradate.h"
#include "paintalbum.h"

#include <QFileInfo>
#include <algorithm>

namespace {
constexpr int kBookWidth = 1168;
constexpr int kBookHeight = 838;
constexpr int kBookMargin = 12;
constexpr int kSpineGap = 6;

// Cover layout, in page units.
constexpr COLORREF kCoverBlue = 0xFF6E23;
constexpr int kTitlePoints = 26;
constexpr int kRowPoints = 16;
constexpr int kLabelX = 25;
constexpr int kValueX = 165;
constexpr int kFirstRowY = 120;
constexpr int kRowStep = 55;
constexpr int kValueStep = 30;
constexpr int kGroupGap = 25;

using enum CoverItem;

} // namespace

int SpreadRules::PageCount(const AlbumHeader& header)
{
    return std::clamp(int(header.pageCount), 0, AlbumKey::MaxPage);
}

int SpreadRules::SpreadOfPage(int page, int pageCount)
{
    if (page < 0 || page > pageCount)
        return -1;
    // Even pages lie on the right, so page 4 gives spread 3.
    return page > 0 && page % 2 == 0 ? page - 1 : page;
}

int SpreadRules::SliderMaximum(int pageCount)
{
    // Five pages give 3: the cover is position 0, then come pages 1-2, 3-4 and 5.
    return (std::max(0, pageCount) + 1) / 2;
}

int SpreadRules::SliderPosition(int spread)
{
    return (spread + 1) / 2;
}

int SpreadRules::PageOfSliderPosition(int position)
{
    return position <= 0 ? 0 : 2 * position - 1;
}

int SpreadRules::NextPage(int spread)
{
    // Nothing here stops at the last page; CanTurnForward has to be asked first.
    return spread == 0 ? 1 : spread + 2;
}

int SpreadRules::PreviousPage(int spread)
{
    return spread >= 3 ? spread - 2 : 0;
}

int SpreadRules::WheelSteps(int angleDelta, int* pending)
{
    constexpr int notch = 120;
    *pending += angleDelta;
    // Division drops the fraction towards zero, so the rest keeps its sign: 180 gives one notch,
    // returns -1 and leaves 60 for the next event.
    const int notches = *pending / notch;
    *pending -= notches * notch;
    return -notches;
}

bool SpreadRules::CanTurnForward(int spread, int pageCount)
{
    if (spread == 0)
        return pageCount > 0;
    // The right page is spread + 1, so spread 3 can turn only when there is a page 5.
    return spread + 1 < pageCount;
}

bool SpreadRules::CanTurnBack(int spread)
{
    return spread > 0;
}

bool SpreadRules::HasPagesBefore(int spread)
{
    // Unlike CanTurnBack this is false on spread 1, where only the cover comes before.
    return spread > 1;
}

bool SpreadRules::HasPagesAfter(int spread, int pageCount)
{
    return spread == 0 ? pageCount > 0 : spread + 1 < pageCount;
}

QRect SpreadRules::FitBook(const QRect& area)
{
    QRect box = area;
    FitSizeInRect(kBookWidth, kBookHeight, box, false);
    return box;
}

void SpreadRules::PageRects(const QSize& book, QRect* left, QRect* right)
{
    const QRect inner(kBookMargin, kBookMargin, std::max(0, book.width() - 2 * kBookMargin),
                      std::max(0, book.height() - 2 * kBookMargin));
    // A book 1168 wide has an inner width of 1144 and its middle at 584; the pages start at 12 and
    // 590 and are 566 wide each.
    const int middle = inner.left() + inner.width() / 2;
    *left = QRect(inner.left(), inner.top(), std::max(0, middle - kSpineGap - inner.left()), inner.height());
    const int rightStart = middle + kSpineGap;
    *right = QRect(rightStart, inner.top(), std::max(0, inner.left() + inner.width() - rightStart),
                   inner.height());
}

int SpreadRules::FitPercent(const QSize& canvas)
{
    // The smaller ratio wins so that the whole page fits, and integer division rounds it down.
    return std::min(canvas.width() * 100 / AlbumPage::Width, canvas.height() * 100 / AlbumPage::Height);
}

QList<SpreadRules::CoverText> SpreadRules::CoverTexts(const AlbumHeader& header)
{
    QList<CoverText> out;
    out.append({QStringLiteral("工事写真台帳"), QPoint(190, 35), kTitlePoints, kCoverBlue});
    auto shown = [&](CoverItem item) { return header.hideOnCover[size_t(item)] != 1; };
    auto label = [&](const QString& text, int y) {
        out.append({text, QPoint(kLabelX, y), kRowPoints, kCoverBlue});
    };
    auto value = [&](const QString& text, int y) {
        if (!text.isEmpty())
            out.append({text, QPoint(kValueX, y), kRowPoints, 0});
    };
    // y is the top of the next row. Hidden items do not advance it, so later rows move up; an
    // empty value still leaves its label and its row.
    int y = kFirstRowY;
    if (shown(OrderYear)) {
        label(QStringLiteral("発注年度"), y);
        value(EraOrderYearText(header.orderYear), y);
        y += kRowStep;
    }
    const struct
    {
        CoverItem item;
        const char* label;
        const QString& text;
    } texts[] = {{ProjectNumber, "工事番号", header.projectNumber},
                 {RouteName, "河川・路線名等", header.routeName},
                 {ProjectName, "工事名称", header.projectName},
                 {ProjectPlace, "工事箇所", header.projectPlace}};
    for (const auto& row : texts) {
        if (!shown(row.item))
            continue;
        label(QString::fromUtf8(row.label), y);
        value(row.text, y);
        y += kRowStep;
    }
    const struct
    {
        CoverItem item;
        const char* label;
        const SYSTEMTIME& date;
    } dates[] = {{StartDate, "工期開始日", header.startDate}, {EndDate, "工期終了日", header.endDate}};
    for (const auto& row : dates) {
        if (!shown(row.item))
            continue;
        label(QString::fromUtf8(row.label), y);
        value(EraDateText(row.date), y);
        y += kRowStep;
    }
    // The client's and the contractor's items: values one under the other beside one label.
    auto group = [&](const QString& title,
                     std::initializer_list<std::pair<CoverItem, const QString*>> items) {
        // Counted first, because the label goes in before the values yet must be left out when all
        // the items are hidden.
        int values = 0;
        for (const auto& [item, text] : items)
            if (shown(item))
                ++values;
        if (values == 0)
            return;
        label(title, y);
        int valueY = y;
        for (const auto& [item, text] : items) {
            if (!shown(item))
                continue;
            value(*text, valueY);
            valueY += kValueStep;
        }
        // Two values from y 505 stand at 505 and 535, and whatever follows starts at 565 + 25 =
        // 590.
        y = valueY + kGroupGap;
    };
    group(QStringLiteral("発注者情報"), {{ClientCode, &header.clientCode},
                                         {ClientMajor, &header.clientMajor},
                                         {ClientMiddle, &header.clientMiddle},
                                         {ClientMinor, &header.clientMinor}});
    group(QStringLiteral("請負者情報"),
          {{ContractorCode, &header.contractorCode}, {ContractorName, &header.contractorName}});
    return out;
}

int SpreadRules::CoverLabelRoom(const CoverText& text)
{
    const bool label = text.at.x() == kLabelX && text.colour == kCoverBlue && text.points == kRowPoints;
    // A label has 140 units up to the value column; 0 means no limit.
    return label ? kValueX - kLabelX : 0;
}

QString SpreadRules::PathFromCommandLine(const QStringList& arguments)
{
    // The words are joined again, so an unquoted path with single spaces survives being split.
    QString line = arguments.join(QLatin1Char(' '));
    if (line.size() <= 2)
        return QString();
    if (line.startsWith(QLatin1Char('"')))
        line.remove(0, 1);
    if (line.endsWith(QLatin1Char('"')))
        line.chop(1);
    return line;
}

bool SpreadRules::IsAlbumPath(const QString& path)
{
    const QFileInfo file(path);
    return !path.isEmpty() && file.isFile() &&
           file.suffix().compare(QLatin1String("vlb"), Qt::CaseInsensitive) == 0;
}
