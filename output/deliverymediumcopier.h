#pragma once
// Copies files onto an electronic-delivery medium: whole files with their times, and the program files
// the viewer on the medium needs.

#include <QString>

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
    // The viewer folder: its settings files, the shared libraries and the viewer program.
    void CopyViewerFiles() const;

private:
    QString m_rootDir;
};
