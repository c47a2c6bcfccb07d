#pragma once
// Reads an electronic-delivery medium's PHOTO.XML / INDEX_C.XML back into a project store.

#include "coreerror.h"
#include "deliverylayout.h"
#include "photodata.h"

#include <QString>
#include <QStringList>

#include "tovikinfo.h"

class CProjectStore;

// Why a medium's XML could not be read: the file, the line (0 for the file as a whole) and the reason.
struct DeliveryXmlError
{
    QString file;
    qint64 line = 0;
    QString reason;

    bool IsSet() const { return !reason.isEmpty(); }
    // The reason after its line number ("12行目: ...").
    QString Reason() const;
    // The file's path and, on a line of its own, the reason.
    QString Text() const;
};

// What a medium's XML holds, as plain values, or why it could not be read.
struct DeliveryXmlContent
{
    _TOVIKINFO info;
    QList<_PHOTODATA> photos;
    QString libRoot;        // the folder above the XML's folder's parent, ending in '/'
    QString archive;        // the name of the XML's folder's parent
    DeliveryXmlError error; // set when a file could not be read; then info and photos are empty
    // Photos and drawings left out of a good read: names that are not one plain name, and names whose
    // link leads out of the XML's folder.
    QStringList refusedNames;
    QStringList outsideNames;

    // The warnings a caller shows for the names left out: one per list that is not empty.
    CoreErrors Warnings() const;
};

class CDeliveryXmlReader
{
public:
    // A PHOTO.XML, or an INDEX_C.XML (then PHOTO/PHOTO.XML beside it first): the project's information
    // and the photo records, or the error that says which file, where and why.
    DeliveryXmlContent Read(const QString& xmlPath);
    // The same read into a store whose content it replaces; the store works in the XML's folder. 0 when
    // a file cannot be read (LastError says why).
    int ReadPhotoXml(CProjectStore* store, const QString& xmlPath);
    const DeliveryXmlError& LastError() const { return m_error; }

    int StandardCode() const { return m_standardCode; }

    // Folders, each ending in '/': the XML's folder (root and photo index), + "PIC/" and + "DRA/".
    QString m_rootDir;
    QString m_indexDir;
    QString m_photoDir;
    QString m_drawingDir;

    // The names the last read left out (DeliveryXmlContent's lists).
    QStringList m_refusedNames;
    QStringList m_outsideNames;

private:
    // Which of the medium's two files is read: the photo list (PHOTO.XML) or the medium index (INDEX_C.XML).
    enum class XmlFile
    {
        Photos,
        Index
    };
    // The leaves of one file by element name; false with m_error set when it cannot be read.
    bool ReadXmlFile(DeliveryXmlContent& read, const QString& path, XmlFile kind);
    void ReadPhotoList(DeliveryXmlContent& content, const QString& path);
    void ReadProjectLeaf(_TOVIKINFO& info, QStringView name, const QString& value, XmlFile kind);
    static void ReadPhotoLeaf(_PHOTODATA& photo, QStringView name, const QString& value);
    static void ReadReferenceLeaf(_PHOTOADD& drawing, QStringView name, const QString& value);
    void ReadVersion(const QString& versionText);
    void ResolveReadNames(QList<_PHOTODATA>& records) const;
    void RefuseLinksOutside(DeliveryXmlContent& content);
    bool Refuse(const QString& path, qint64 line, const QString& reason);

    int m_standardCode = DeliveryLayout::kStandard200601;
    bool m_riverRead = false; // the file being read gave a river or route name
    DeliveryXmlError m_error;
};
