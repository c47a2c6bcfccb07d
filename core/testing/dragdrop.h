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

// A drag of files from elsewhere (a file manager) onto a target that takes a copy of them: the keys held,
// the actions its source offers and the answer due.
struct CopyDrop
{
    Qt::KeyboardModifiers keys;
    Qt::DropActions offered;
    Qt::DropAction answer; // IgnoreAction: refused
};
// A move proposed (Shift) or not is answered with the copy made, since a source deletes the originals
// when told they moved; a source that offers only a move is refused.
QList<CopyDrop> CopyDrops();

// Sends a drag's entry, a move and the drop at `at` in target, with the actions its source offers and the
// keys held. Returns the action answered to each, IgnoreAction where the target refused.
QList<Qt::DropAction> DeliverDrag(QWidget* target, QPoint at, const QMimeData& data, Qt::DropActions offered,
                                  Qt::KeyboardModifiers keys);
