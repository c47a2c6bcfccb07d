#pragma once
// The hand-over file that passes the chosen photos from the main program to the album editor: CP932
// text with CR LF line ends, line 1 the project folder (with a trailing '/'), then one full photo path
// per line. The main program writes it into its private work folder (owner-only); the album editor reads
// it once and deletes it.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace AlbumHandover {

// Name prefix of the files in the work folder ("~paXXXXXX.tmp").
inline const QString kPrefix = QStringLiteral("~pa");
// A larger file is no hand-over file (10,000 photos take well under a megabyte).
inline constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

// True when CP932 holds every character of the path. What comes back may be spelled otherwise (〜 U+301C
// reads back as ～ U+FF5E): Read finds the file whose name has the same bytes.
bool CanHold(const QString& path);

// The file's bytes; false with the first path CP932 cannot hold in unencodable (the project folder
// counts too), and nothing in out.
bool Encode(const QString& projectFolder, const QStringList& photos, QByteArray* out, QString* unencodable);

enum class WriteResult
{
    Written,
    Unencodable, // a path CP932 cannot hold; no file is made
    Failed       // the file could not be made or written; nothing is left behind
};
// Makes a new owner-only file in workFolder and writes the list into it; its path goes to path.
WriteResult Write(const QString& workFolder, const QString& projectFolder, const QStringList& photos,
                  QString* path, QString* unencodable);

// What the album editor takes from the file.
struct List
{
    QString projectFolder; // absolute, ending with '/'
    QStringList photos;    // absolute paths inside the project folder, in the file's order
    int skipped = 0;       // non-empty lines left out: undecodable, not absolute, outside the folder
};

// Reads the bytes (CR LF or LF line ends, a missing last line end allowed). False when line 1 is no
// absolute folder path; photo lines must be clean absolute paths inside that folder, others are skipped.
bool Parse(const QByteArray& bytes, List* out);
// Reads the file: false when it is missing, no regular file, larger than kMaxFileBytes, unreadable,
// unparsable or when its project folder does not exist. Paths are those on disk whose names have the
// file's bytes; photos that no longer exist are left out. Why it was refused goes to *why.
bool Read(const QString& path, List* out, QString* why = nullptr);
// Deletes a hand-over file once it has been read: only a file with the name prefix directly inside the work
// folder, where the main program makes them; any other file named on a command line stays. True when the
// file was deleted.
bool Discard(const QString& path, const QString& workFolder);

} // namespace AlbumHandover
