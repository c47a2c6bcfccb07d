#pragma once
// Writes a file whole or not at all: a temporary file in the same folder renamed over the target.

#include <QByteArray>
#include <QString>

// Returns a KitError code.
int WriteWholeFile(const QString& path, const QByteArray& bytes);
