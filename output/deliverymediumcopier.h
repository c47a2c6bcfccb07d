#pragma once
// Copies files onto an electronic-delivery medium: whole files with their times, and the program files
// the viewer on the medium needs.

#include <QString>
#include <QStringList>

class CDeliveryMediumCopier
{
public:
    // mediumRoot ends in '/'. sharedRoot, when given, is a medium written before in the same run (ends in
    // '/'): the viewer's program and libraries are linked to its copies instead of copied again.
    explicit CDeliveryMediumCopier(const QString& mediumRoot, const QString& sharedRoot = QString())
        : m_rootDir(mediumRoot), m_sharedRoot(sharedRoot)
    {
    }

    // Copies a file whole, keeping the source's modification time and permission bits. A target name that
    // is new is written in place (a medium is written in a hidden folder that takes its place only when
    // complete, and one that fails is removed); a file already there is replaced by a temporary file
    // beside it, renamed over it. A failed copy leaves no part of a file: a new name is removed, a file
    // already there stays as it was.
    static bool CopyFileKeepTime(const QString& source, const QString& target);

    // A file of the program folder to a path under the medium root; false when the program folder lacks
    // it or the copy fails.
    bool CopyProgramFile(const QString& sourceName, const QString& mediumName) const;
    // The viewer folder: its settings files, then the program folder's viewer folder whole (libraries,
    // plugins, the viewer program last). Gives the names on the medium that could not be written (the viewer
    // folder itself when it cannot be made); a file the program folder does not have is left out and is no
    // failure.
    QStringList CopyViewerFiles() const;

private:
    bool LinkShared(const QString& source, const QString& mediumName) const;

    QString m_rootDir;
    QString m_sharedRoot;
};
