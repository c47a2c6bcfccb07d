#pragma once
// One delivery output run without a window: the submitted photos of the ticked folders written onto
// media <output>/[<工事名称>/]Disk<n>/, split by a medium's capacity, each medium's index written at the
// end. It may run off the user-interface thread: questions and progress go through the caller's
// functions. Each medium is written into a hidden folder beside its place and put in place only when
// every medium of the run is complete, so an earlier medium stays where it is until then; a run that
// fails or is cancelled leaves no medium of its own behind, and what a killed run left is cleaned by
// the next.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class CProjectStore;
class CDeliveryXmlFile;

class CDeliveryOutput
{
public:
    // A medium's size in MB within these bounds when splitting.
    static constexpr int kMinMediumMB = 120;
    static constexpr int kMaxMediumMB = 4096;

    // The bytes a medium of the given size in MB takes (10 MB kept free).
    static qint64 CapacityOfMB(int megabytes);

    // The submitted photos of a folder (files "P???????.*" that are records with the 提出 flag), by
    // display order and then by file name without regard to case.
    static QList<int> SubmittedPhotos(const CProjectStore& store, const QString& folder);
    // The bytes a photo takes on a medium: its file and its drawings' files as they are now.
    static qint64 PhotoBytes(const CProjectStore& store, int index, const QString& folder);

    // The folder that holds the media: the output folder, plus 工事名称 when it is added; empty when
    // 工事名称 cannot be one folder name.
    static QString MediaParent(const CProjectStore& store, const QString& outputFolder, bool addProjectName);
    // Whether the folder is a medium this program wrote: it holds INDEX_C.XML and PHOTO/, or, left by a
    // run that did not finish, PHOTO/ with its document type and nothing but the medium's own names.
    static bool IsWrittenMedium(const QString& folder);
    // The bytes of every file below a folder (links not followed).
    static qint64 BytesBelow(const QString& folder);

    struct Options
    {
        QString outputFolder;
        bool addProjectName = true;
        qint64 capacity = 0; // bytes per medium; 0 = no split
    };
    enum class Status
    {
        Done,
        Failed,
        Cancelled,
    };
    struct Result
    {
        Status status = Status::Failed;
        int mediumCount = 0;
        QString message;     // why it failed or stopped
        QStringList notices; // what went through with a warning
    };
    // Called after each photo with the number written; false stops the run.
    using Progress = std::function<bool(int done)>;
    // Asked before an earlier medium of this program is replaced (moved to the trash once the new one is
    // complete); false keeps it and stops the run.
    using ReplaceQuestion = std::function<bool(const QString& mediumFolder)>;

    // Writes the photos of the folders (full paths, in the order given) of the store.
    Result Run(CProjectStore* store, const QStringList& folders, const Options& options,
               const Progress& progress, const ReplaceQuestion& replace);

private:
    QString MediumFolder(int number) const;
    QString NewFolder(int number) const;   // where medium n is written
    QString AsideFolder(int number) const; // where the earlier medium n waits while the new one goes in
    void DiscardAside(int number) const;
    void CleanLeftovers();
    bool PrepareMedium(int number, Result* result);
    bool PutMediaInPlace(int count, Result* result);
    void DiscardEarlierMediaBeyond(int count, Result* result) const;
    void RemoveMedia();
    void Fail(Result* result, const QString& message) const;

    CProjectStore* m_store = nullptr;
    CDeliveryXmlFile* m_writer = nullptr;
    QString m_parent;
    QString m_mediumFolder; // the medium being written
    QStringList m_made;     // media folders this run made
    QStringList m_earlier;  // earlier media this run replaces
    ReplaceQuestion m_replace;
};
