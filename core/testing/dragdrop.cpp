/*
 * Plays a file drag in the process itself, with no pointer or platform drag involved. FileDragData
 * makes the payload, CopyDrops lists cases with the answer due, and DeliverDrag sends three events
 * one after the other and reads the answers back from them. The events hold only a pointer to the
 * data, which the caller keeps owning.
 */
#include "dragdrop.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

std::unique_ptr<QMimeData> FileDragData(const QStringList& files)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    data->setUrls(urls);
    return data;
}

QList<CopyDrop> CopyDrops()
{
    return {
        {Qt::ShiftModifier, Qt::CopyAction | Qt::MoveAction, Qt::CopyAction},
        {Qt::NoModifier, Qt::CopyAction | Qt::MoveAction, Qt::CopyAction},
        {Qt::NoModifier, Qt::MoveAction, Qt::IgnoreAction},
    };
}

QList<Qt::DropAction> DeliverDrag(QWidget* target, QPoint at, const QMimeData& data, Qt::DropActions offered,
                                  Qt::KeyboardModifiers keys)
{
    // An event the target did not accept can still carry a proposed action, so dropAction() counts
    // only after isAccepted().
    const auto answer = [](const QDropEvent& event) {
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    };
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &enter);
    // Sent even when the entry was refused, so the result has three entries whatever the target
    // does.
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &drop);
    return {answer(enter), answer(move), answer(drop)};
}
