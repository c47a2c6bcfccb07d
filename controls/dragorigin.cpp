#include "dragorigin.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>

namespace DragOrigin {

namespace {

const QString kOwnDragFormat = QStringLiteral("application/x-zorptovik-drag");

// Another running copy of the program is a drag source from elsewhere too.
QByteArray ownMark()
{
    return QByteArray::number(QCoreApplication::applicationPid());
}

} // namespace

void MarkAsOwn(QMimeData* data)
{
    if (data)
        data->setData(kOwnDragFormat, ownMark());
}

bool IsOwn(const QMimeData* data)
{
    return data && data->hasFormat(kOwnDragFormat) && data->data(kOwnDragFormat) == ownMark();
}

bool Accept(QDropEvent* event, bool move)
{
    const Qt::DropAction action = move && IsOwn(event->mimeData()) ? Qt::MoveAction : Qt::CopyAction;
    // Qt would put the source's own default action in place of one it does not offer.
    if (!(event->possibleActions() & action)) {
        event->ignore();
        return false;
    }
    event->setDropAction(action);
    event->accept();
    return true;
}

} // namespace DragOrigin
