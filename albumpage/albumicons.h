#pragma once
// The pictures of both album programs (their icon numbers may mean other pictures in the main program).

#include <QString>

inline QString AlbumIconPath(unsigned id)
{
    return QStringLiteral(":/album/icons/%1.png").arg(id);
}
