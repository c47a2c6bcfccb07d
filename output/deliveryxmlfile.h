#pragma once
// Electronic-delivery media: writes the folder layout of each medium with PHOTO.XML, INDEX_C.XML, their
// document types, the renamed photos and drawings with their thumbnail caches and the viewer folder;
// reads PHOTO.XML / INDEX_C.XML back into a project store. This class is the front: the files are copied
// by CDeliveryMediumCopier and the XML is read by CDeliveryXmlReader.

#include "deliverylayout.h"
#include "deliveryxmlreader.h"
#include "photodata.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <deque>
#include <map>
#include <memory>

class CProjectStore;
class CThumbnailClient;
class QFile;
class QZImageListFile;
struct _TOVIKINFO;

class CDeliveryXmlFile
{
public:
    // Standard codes: document version 02 and 04 of the photo index.
    static constexpr int kStandard200207 = DeliveryLayout::kStandard200207;
    static constexpr int kStandard200601 = DeliveryLayout::kStandard200601;

    CDeliveryXmlFile();
    ~CDeliveryXmlFile(); // finishes an open PHOTO.XML
    CDeliveryXmlFile(const CDeliveryXmlFile&) = delete;
    CDeliveryXmlFile& operator=(const CDeliveryXmlFile&) = delete;

    // Writing: ResetCounters once per run; per medium BeginMedium, AddPhoto per photo, Close;
    // then WriteIndexXml per medium. Counters run on across the media of one run.
    void ResetCounters();
    int BeginMedium(const QString& mediumFolder, CProjectStore* store);
    int AddPhoto(int index, const QString& projectFolder);
    void Close();
    int WriteIndexXml(CProjectStore* store, const QString& mediumFolder);

    // Reading: a PHOTO.XML, or an INDEX_C.XML (then PHOTO/PHOTO.XML beside it first): the records and
    // the project's information, or the error naming the file, line and reason (CDeliveryXmlReader).
    DeliveryXmlContent Read(const QString& xmlPath);
    // The same read into a store whose content it replaces; 0 when a file cannot be read.
    int ReadPhotoXml(CProjectStore* store, const QString& xmlPath);

    int StandardCode() const { return m_standardCode; }
    // Bytes of the open PHOTO.XML written so far (0 when none is open).
    qint64 PhotoXmlLength() const;
    // Whether the last PHOTO.XML finished by Close was written whole.
    bool LastCloseSucceeded() const { return m_lastCloseOk; }

    // With reporting off the writer shows no message: the caller reads what failed from LastError and
    // what went through with a warning from Warnings, and tells the person once.
    void SetReportFailures(bool report) { m_reportFailures = report; }
    const QString& LastError() const { return m_lastError; }
    const QStringList& Warnings() const { return m_warnings; }

    // The medium's thumbnail of a picture file: shrunk into 500 x 450 (scaled decoding), then into
    // 250 x 225; null when the picture cannot be read. Safe on any thread.
    static QImage MakeThumbnail(const QString& path);

    // Folders, each ending in '/': medium root, photo-index folder, photo folder, drawing folder.
    // After a read the last two are the XML's folder + "PIC/" and + "DRA/".
    QString m_rootDir;
    QString m_indexDir;
    QString m_photoDir;
    QString m_drawingDir;

    int m_photoCounter = 0;
    int m_drawingCounter = 0;
    int m_mediumNo = 0;    // set by the caller before BeginMedium and WriteIndexXml
    int m_mediumCount = 0; // set by the caller before WriteIndexXml

    // File names the last read refused (not one plain name); those records were left out.
    QStringList m_refusedNames;
    QStringList m_outsideNames;

private:
    struct PendingThumbnail;

    // Takes the folders and left-out names of a read.
    void TakeReadFolders(const CDeliveryXmlReader& reader);

    // Line writer: every line ends in CR LF; values are escaped.
    bool WriteLine(const QByteArray& line);
    bool OpenElement(const QString& name);
    bool CloseElement();
    bool WriteElement(const QString& name, const QString& value, bool required);
    int AddThumbnail(QZImageListFile* cache, const QString& sourcePath, const QString& newName);
    int WritePhoto04(const _PHOTODATA& photo, const QString& projectFolder, const QString& newName);
    QByteArray SourceThumbnail(const QString& sourcePath, const QString& cacheName);
    QZImageListFile* DrawingCache();
    void FinishThumbnails(size_t keep);
    void TakeMadeThumbnails();
    QString SoftwareMakerTag() const;
    void Fail(const QString& message);
    void Warn(const QString& message, const QString& caption, unsigned icon);

    // Ends the open file: written whole (flushed and closed) or removed. False when not written whole.
    bool FinishFile(bool ok);

    // PHOTO.XML while a medium is open, then INDEX_C.XML. Written in place: the medium is written in a
    // folder of its own that is put in place only when the medium is complete.
    std::unique_ptr<QFile> m_file;
    bool m_writeFailed = false;
    bool m_lastCloseOk = true;
    // The first medium begun since ResetCounters: later ones link its viewer files.
    QString m_firstRootDir;
    bool m_reportFailures = true;
    QString m_lastError;
    QStringList m_warnings;
    QStringList m_elementStack;
    std::unique_ptr<QZImageListFile> m_photoCache;
    std::unique_ptr<QZImageListFile> m_drawingCache;
    bool m_drawingCacheBegun = false; // the medium's drawings' cache is made with its first drawing
    std::deque<PendingThumbnail> m_pendingThumbnails;   // in the order their entries are written
    std::shared_ptr<CThumbnailClient> m_thumbnailMaker; // decodes on the program's thumbnail pool
    std::map<quint64, QImage> m_madeThumbnails;         // finished, by ticket, waiting for their turn
    quint64 m_nextThumbnailTicket = 1;
    std::map<QString, std::unique_ptr<QZImageListFile>> m_sourceCaches; // read-only, by path
    CProjectStore* m_store = nullptr;
    int m_standardCode = kStandard200601;
};
