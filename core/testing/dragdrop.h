#pragma once
// Drags of files delivered to a widget as Qt delivers them, for the tests of drop targets.

#include <QList>
#include <QPoint>
#include <QStringList>
#include <Qt>
#include <memory>

class QMimeData;
class QWidget;

// The data of a drag of files, as a file manager starts it.
std::unique_ptr<QMimeData> FileDragData(const QStringList& files);

// Sends a drag's entry, a move and the drop at `at` in target, with the actions its source offers and the
// keys held. Returns the action answered to each, IgnoreAction where the target refused.
QList<Qt::DropAction> DeliverDrag(QWidget* target, QPoint at, const QMimeData& data, Qt::DropActions offered,
                                  Qt::KeyboardModifiers keys);
