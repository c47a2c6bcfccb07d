#pragma once
// The "項目説明" box under the information grids: what the current row asks for, how it is typed, how
// long it may be and an example, beside the legend of the need marks.

#include "itemmaster.h"

#include <QLabel>
#include <array>

class QGroupBox;
class QWidget;

using ItemHelpLabels = std::array<QLabel*, 4>;

// The box with its four description labels, which it hands back in labels.
QGroupBox* MakeItemHelpBox(QWidget* parent, ItemHelpLabels* labels);
// Shows an item row's descriptions; no row empties them.
void ShowItemHelp(const ItemHelpLabels& labels, const _ITEMROW* item);
