#pragma once
// The folder-order file "dirinfo.dat": one line in every library folder holding the folder's place
// among its siblings. Only the low 16 bits of the number count for sorting.

#include <QString>

namespace FolderOrderFile {

inline constexpr char kFileName[] = "dirinfo.dat";

// Reads the folder's order file. Returns false when the file is missing or unreadable (order 0 then);
// an unparsable first line gives 0 with true.
bool Read(const QString& folder, int* order);
// Writes the order as a decimal line, whole or not at all. False when the file cannot be written.
bool Write(const QString& folder, int order);
// The bytes of the file for an order number.
QByteArray Format(int order);
// The order number of the file's bytes: the first line parsed as the program parses integers.
int Parse(const QByteArray& bytes);

} // namespace FolderOrderFile
