#pragma once
// Copies files onto an electronic-delivery medium: whole files with their times, and the program files
// the viewer on the medium needs.

#include <QString>
#include <QStringList>

class CDeliveryMediumCopier
{
public:
    // mediumRoot ends in '/'.
    explicit CDeliveryMediumCopier(const QString& mediumRoot) : m_rootDir(mediumRoot) {}

    // Copies a file whole (a temporary file beside the target, renamed over it), keeping the source's
    // modification time and permission bits.
    static bool CopyFileKeepTime(const QString& source, const QString& target);

    // A file of the program folder to a path under the medium root; false when the program folder lacks
    // it or the copy fails.
    bool CopyProgramFile(const QString& sourceName, const QString& mediumName) const;
    // The viewer folder: its settings files, then the program folder's viewer folder whole (libraries,
    // plugins, the viewer program last). Gives the names
    // on the medium that could not be written (the viewer folder itself when it cannot be made); a file
    // the program folder does not have is left out and is no failure.
    QStringList CopyViewerFiles() const;

private:
    QString m_rootDir;
};
