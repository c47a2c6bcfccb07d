#pragma once
// The photo categories (写真区分) the delivery standard allows, and the short names and aliases that
// category tabs and older records use for them.

#include <QString>
#include <QStringList>

namespace PhotoCategory {

// The eight categories of the standard, in its order.
const QStringList& StandardNames();
// Whether the text is one of the standard's categories.
bool IsStandard(const QString& category);
// The standard category a full name, a tab's short name or an alias stands for; empty when none.
QString StandardName(const QString& category);
// What goes onto a medium: the standard name of a short name or alias, any other text as it is.
QString Delivered(const QString& category);

} // namespace PhotoCategory
