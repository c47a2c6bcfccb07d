#pragma once
// Reads an electronic-delivery medium's PHOTO.XML / INDEX_C.XML back into a project store.

#include "deliverylayout.h"
#include "photodata.h"

#include <QString>
#include <QStringList>

class CProjectStore;
struct _TOVIKINFO;

class CDeliveryXmlReader
{
public:
    // A PHOTO.XML, or an INDEX_C.XML (then PHOTO/PHOTO.XML beside it first). Replaces the store's
    // content. 0 when a file cannot be read or is not well-formed XML of the expected root.
    int ReadPhotoXml(CProjectStore* store, const QString& xmlPath);

    int StandardCode() const { return m_standardCode; }

    // Folders, each ending in '/': the XML's folder (root and photo index), + "PIC/" and + "DRA/".
    QString m_rootDir;
    QString m_indexDir;
    QString m_photoDir;
    QString m_drawingDir;

    // File names the last read refused (not one plain name); those records were left out.
    QStringList m_refusedNames;
    // Photos and drawings the last read left out because a link leads them out of the XML's folder.
    QStringList m_outsideNames;
    // After a read that gave 0: the file that could not be read (PHOTO.XML when an index's photo list
    // failed).
    QString m_unreadPath;

private:
    // Which of the medium's two files is read: the photo list (PHOTO.XML) or the medium index (INDEX_C.XML).
    enum class XmlFile
    {
        Photos,
        Index
    };
    // The leaves of one file by element name; the photo list's records go to photos.
    int ReadXmlFile(CProjectStore* store, QList<_PHOTODATA>* photos, const QString& path, XmlFile kind);
    void ReadProjectLeaf(_TOVIKINFO& info, QStringView name, const QString& value, XmlFile kind);
    static void ReadPhotoLeaf(_PHOTODATA& photo, QStringView name, const QString& value);
    static void ReadReferenceLeaf(_PHOTOADD& drawing, QStringView name, const QString& value);
    void ReadVersion(const QString& versionText);
    void ResolveReadNames(QList<_PHOTODATA>& photos);
    void RefuseLinksOutside(CProjectStore* store, QList<_PHOTODATA>& photos);

    int m_standardCode = DeliveryLayout::kStandard200601;
    bool m_riverRead = false; // the file being read gave a river or route name
};
