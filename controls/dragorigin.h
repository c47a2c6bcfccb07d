#pragma once
// Drags this program starts carry its mark. Only such a drag is answered with a move, which the program
// then carries out itself: a drag from elsewhere (a file manager, another program) is answered with a
// copy, since its source deletes the originals when told they moved.

class QDropEvent;
class QMimeData;

namespace DragOrigin {

// Marks the data of a drag this process starts.
void MarkAsOwn(QMimeData* data);
// True for the data of a drag this process started.
bool IsOwn(const QMimeData* data);
// Accepts a drag or drop with a move when asked for one and the drag is this program's, else with a copy.
// A drag whose source does not offer that action is refused (ignored): false.
bool Accept(QDropEvent* event, bool move);

} // namespace DragOrigin
