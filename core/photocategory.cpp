/*
 * Maps category text to the standard's names by exact comparison: a full name stands for itself, a
 * short name or alias is looked up in a table, and other text has no standard name. Delivered
 * builds on that lookup and keeps text it cannot map.
 */
#include "photocategory.h"

namespace PhotoCategory {
namespace {

// The short names of the shipped category masters and the aliases their tabs filter on, with the
// standard category each stands for.
struct ShortName
{
    const char16_t* shortName;
    const char16_t* standardName;
};
// Each standardName has to equal an entry of StandardNames exactly, or StandardName would return
// text that IsStandard rejects. Several short names may share one.
constexpr ShortName kShortNames[] = {
    {u"着手前完成", u"着手前及び完成写真"},
    {u"施工状況", u"施工状況写真"},
    {u"安全", u"安全管理写真"},
    {u"材料", u"使用材料写真"},
    {u"品質", u"品質管理写真"},
    {u"出来形等", u"出来形管理写真"},
    {u"出来形", u"出来形管理写真"},
    {u"災害", u"災害写真"},
};

} // namespace

const QStringList& StandardNames()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList names = {
        QStringLiteral("着手前及び完成写真"), QStringLiteral("施工状況写真"),
        QStringLiteral("安全管理写真"),       QStringLiteral("使用材料写真"),
        QStringLiteral("品質管理写真"),       QStringLiteral("出来形管理写真"),
        QStringLiteral("災害写真"),           QStringLiteral("その他"),
    };
    return names;
}

bool IsStandard(const QString& category)
{
    return StandardNames().contains(category);
}

QString StandardName(const QString& category)
{
    if (IsStandard(category))
        return category;
    for (const ShortName& entry : kShortNames) {
        if (category == QStringView(entry.shortName))
            return QString::fromUtf16(entry.standardName);
    }
    return QString();
}

QString Delivered(const QString& category)
{
    const QString standard = StandardName(category);
    return standard.isEmpty() ? category : standard;
}

} // namespace PhotoCategory
