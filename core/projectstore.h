#pragma once
// One open project: its information block (TovikInfo.ini), its photo records (TovikPhoto.mdb) and
// the photo files in its folder. Paths use '/' and folders end with '/'.

#include "database.h"
#include "foldertree.h"
#include "photodata.h"
#include "tovikinfo.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <set>
#include <utility>

inline const QString kInfoFileName = QStringLiteral("TovikInfo.ini");
inline const QString kRecycleFolderName = QStringLiteral("ごみ箱");
// Left in a project folder while it is renamed: the folder's name is the project's name.
inline const QString kRenameMarkerName = QStringLiteral(".TovikRename");

class CProjectStore
{
public:
    CProjectStore();
    virtual ~CProjectStore();
    CProjectStore(const CProjectStore&) = delete;
    CProjectStore& operator=(const CProjectStore&) = delete;

    // Lifecycle and information file
    // With showError a missing or unreadable information file and rows left out are reported
    // (TakeErrors); a database that cannot be read always is.
    BOOL Open(const QString& projectFolder, BOOL loadPhotos, BOOL showError);
    void Close();
    void SaveInfo();
    void SetModified(BOOL modified) { m_bModified = modified; }
    // Makes a new project folder below photoDir/archive/ with its information file (from info) and its
    // database (from the program's template), and loads it into the store. A failure is reported
    // (TakeErrors) and leaves nothing of the new project behind.
    BOOL CreateProject(const QString& photoDir, const QString& archive, const _TOVIKINFO& info);
    // After the caller renamed the project folder (to a new 工事名称): the folder the store works in.
    void SetFolderName(const QString& name);
    // Writes folder/TovikInfo.ini from info (its counts taken from the database under its write lock, or
    // from this store's photos without one); copies info into m_info when it is another block.
    BOOL WriteInfoFile(const QString& folder, _TOVIKINFO* info);
    // Reads an information file into a block (defaults for missing keys); false when the file is missing,
    // unreadable or larger than a profile file may be.
    static bool ReadInfoFile(const QString& path, _TOVIKINFO* info);
    static QString FormatDate(const SYSTEMTIME& date);

    // Paths
    void GetFolderPath(QString* out, BOOL withRoot) const { *out = GetFolder(withRoot); }
    QString GetFolder(BOOL withRoot) const;
    QString GetRecycleFolder() const;
    BOOL IsInRecycleBin(const QString& path) const;
    static BOOL IsUnsortedPath(const QString& path);
    // Creates every missing level of a folder path relative to the project folder.
    bool CreateSubFolders(const QString& relPath);
    void CreateTreeFolders(CFolderTree* tree, CFolderTree::Item item);

    // Queries
    int GetPhotoCount() const { return int(m_photos.size()); }
    int FindPhoto(const QString& fileName) const;

    // The photo records, read-only: they change only through the store, so that FindPhoto stays true.
    const QList<_PHOTODATA>& Photos() const { return m_photos; }
    // The record of a row, or nullptr when there is none.
    const _PHOTODATA* Photo(int row) const;
    // Replaces the record of a row in memory (writing it to the database is SavePhoto's); false when
    // the row does not exist.
    bool UpdatePhoto(int row, const _PHOTODATA& photo);
    // A row's picture size and file size, as read from its file.
    void SetPixelSize(int row, int width, int height, qint64 fileSize);
    void SetFileSize(int row, qint64 fileSize);
    // Replaces every record (a store filled from elsewhere than its database, such as a delivery medium).
    void ReplaceContent(QList<_PHOTODATA> photos);
    // The file names of the database rows the last load left out: a path rather than one plain name.
    const QStringList& RefusedRows() const { return m_refusedRows; }
    // What Open says of them: the project folder and the names.
    static QString RefusedRowsMessage(const QString& projectFolder, const QStringList& names);
    // What the store's operations could not do (or, for Open, left out) since the last call, oldest
    // first. The store shows nothing: the window that ran them shows them (AppMsgBox(owner, errors)),
    // gathers them into one summary or drops them.
    CoreErrors TakeErrors();

    // Photo categories of the project ([写真区分] of its information file)
    int ReadCategories(QStringList& names, QStringList& shortNames) const;
    BOOL WriteCategories(const QStringList& names, const QStringList& shortNames);

    // Database
    BOOL LoadPhotos(const QString& folder);
    BOOL ReadPhotos200407(CDbStatement* photos, CDbStatement* drawings);
    BOOL ReadPhotos200601(CDbStatement* photos, CDbStatement* drawings);
    BOOL HasItemTable();
    BOOL InsertPhoto(const _PHOTODATA* photo);
    BOOL SavePhoto(const _PHOTODATA* photo);
    // Replaces the photo's drawing rows by its Refs in one transaction; true also when it has none.
    BOOL SaveReferences(const _PHOTODATA* photo);

    // A batch of adds, moves or deletes runs in one transaction: between BeginBatch and EndBatch.
    bool BeginBatch();
    bool EndBatch();

    // Why AddPhoto, MovePhoto or CopyToFolder took no photo: the source is no picture the imaging layer
    // reads, or a file could not be written where it belongs (a full or read-only disk).
    enum class AddFailure
    {
        None,
        NotAPicture,
        WriteFailed,
        Other
    };

    // Photo files
    int NewPhotoName(QString* out);
    int NewReferenceName(QString* out, const QString& ext = QString());
    void SetWorkTypesFromPath(const QString& relFolder, _PHOTODATA* photo);
    int AddPhoto(const QString& src, const QString& subFolder, BOOL submit, const QString& category,
                 _PHOTODATA* io, int resizeMode, AddFailure* failure = nullptr);

    // AddPhoto in steps, for imports that make many photos' files on worker threads: PlanPhotos takes on
    // the store's thread what every photo shares, PreparePhoto makes one photo's file on any thread
    // (converted, reduced or copied) under a hidden name of its own, and RegisterPhotos gives the prepared
    // photos their names and rows in order in one transaction.
    struct PhotoPlan
    {
        QString destFolder;       // the folder the photos go to, ending with '/'
        QString libRoot;          // a JPEG taken from the library root moves into the project
        _PHOTODATA base;          // submission, category and work types of the new records
        bool givenRecord = false; // base is the whole record, to be kept
        int resizeMode = 0;
        int quality = 0;
    };
    struct PreparedPhoto
    {
        QString source;
        _PHOTODATA record; // all but its name
        QString workFile;  // its file until it is registered
        QString sourceToRemove;
        AddFailure failure = AddFailure::Other;
        int imagingError = 0; // a conversion that failed but not for the disk
    };
    bool PlanPhotos(const QString& subFolder, BOOL submit, const QString& category, const _PHOTODATA* given,
                    int resizeMode, PhotoPlan* plan);
    // slot tells apart the photos prepared at one time (their work files).
    static PreparedPhoto PreparePhoto(const PhotoPlan& plan, const QString& src, int slot);
    // Each prepared photo takes the next free name and a row; their files follow the commit. Gives the new
    // rows' indexes; false when the database refused them, and then none is registered. The work files
    // are gone afterwards either way.
    bool RegisterPhotos(const QList<PreparedPhoto>& photos, QList<int>* rows = nullptr);
    // Removes a prepared photo's file that will not be registered.
    static void DiscardPrepared(const PreparedPhoto& photo);
    // An existing file of the same name is replaced only when ask answers IDYES (without ask: the
    // default button, as a message box nobody sees).
    int CopyToFolder(const QString& src, const QString& destFolder, AddFailure* failure = nullptr,
                     const CoreQuestion& ask = {});
    BOOL DeletePhoto(int index, const QString& folder, BOOL deleteFiles, BOOL permanently);
    BOOL DeletePhotoFile(const QString& path, BOOL deleteFiles, BOOL permanently);
    BOOL DeleteUnsortedFile(const QString& path, BOOL permanently);
    BOOL DeleteReference(int photoIndex, int refIndex, const QString& folder, BOOL deleteFile);
    int AddReference(const QString& src, const QString& subFolder, int photoIndex, _PHOTOADD* io);
    BOOL MovePhoto(const QString& src, const QString& destFolder, AddFailure* failure = nullptr);
    qint64 UpdateFileSizes(const QString& folder, int index);
    void CountTreePhotos(CFolderTree* tree, CFolderTree::Item first, int mode, BOOL recurse, int* photos,
                         int* refs, qint64* photoBytes, qint64* refBytes);

    // The size a picture is reduced to on import (width x height of the setting, turned for portrait
    // pictures); an empty size when it stays as it is.
    static QSize DownSize(int resizeMode, int width, int height);

    QString m_szTitle;
    BOOL m_bModified = false;
    _TOVIKINFO m_info;
    BOOL m_bLoaded = false;
    QString m_szLibRoot; // library root the project was opened from, ending with '/'
    QString m_szArchive; // archive name
    CDatabase m_db;

private:
    struct ColumnValue
    {
        QString column;
        QVariant value;
    };
    using ColumnValues = QList<ColumnValue>;

    static void SetPhotoFields200407(ColumnValues* row, const _PHOTODATA* photo);
    static void SetPhotoFields200601(ColumnValues* row, const _PHOTODATA* photo);
    static void SetReferenceFields200407(ColumnValues* row, const _PHOTOADD* ref);
    static void SetReferenceFields200601(ColumnValues* row, const _PHOTOADD* ref);
    // Keeps an error for TakeErrors; false, for `return Report(...)`.
    bool Report(CoreError error);
    bool Uses200601() const;
    void FinishRename();
    // The photo and drawing rows of the database that a load shows; false when it is not open.
    bool CountFromDatabase(int* photos, int* refs);
    bool CheckDbOpen();
    bool WritePhotoRow(const _PHOTODATA* photo, bool insertOnly);
    BOOL ReadPhotos(CDbStatement* photos, CDbStatement* drawings, bool set200601);
    QString InfoFilePath() const;
    void RebuildIndex() const;
    void AppendRecord(const _PHOTODATA& photo);
    // Used numbers of photo names ('P') or drawing names ('D'), read once and kept in step.
    std::set<int>& UsedNumbers(QChar prefix);
    // The next free photo ('P') or drawing ('D') name whose file is not in folder yet. Called under the
    // write lock, so that no other program on the project takes the name before the row is in.
    QString TakeFreeName(QChar prefix, const QString& folder, const QString& extension);
    void ForgetNumbers();
    void RemovePhotoRecord(int index);
    BOOL DeletePhotoImpl(int index, const QString& folder, bool deleteFiles, bool permanently,
                         bool drawingsToBin);

    // A file written under a hidden name beside its place, put there once its row is committed.
    struct UnfinishedFile
    {
        QString path;           // the hidden name it was written under
        QString target;         // its place
        QString sourceToRemove; // a file that moves into the project goes once the copy is in place
    };
    // Puts the file in place now, or at the end of the batch that holds its row.
    void FinishFile(const UnfinishedFile& file);
    // A file whose name a record holds goes to its place; any other is removed.
    void SettleFile(const UnfinishedFile& file);
    void SettleUnfinished();
    // The files of a batch whose rows were rolled back.
    void DropUnfinished();
    // Files that a process ended before finishing (killed in an import or a deletion) are finished or
    // removed.
    void RecoverUnfinishedFiles(const QString& folder);
    bool IsRecordedName(const QString& name) const;

    QList<_PHOTODATA> m_photos;
    QString m_projectDirName; // name of the folder the project was opened from
    QStringList m_refusedRows;
    CoreErrors m_errors;
    mutable QHash<QString, int> m_index; // case-folded FileName -> index into m_photos
    mutable bool m_indexValid = false;   // false after a change of names or rows: rebuilt when next asked
    std::set<int> m_photoNumbers;
    std::set<int> m_refNumbers;
    bool m_numbersValid = false;
    qint64 m_numbersDataVersion = -1;
    int m_batchDepth = 0;
    std::unique_ptr<CDbTransaction> m_batch;
    QList<UnfinishedFile> m_unfinished; // files of the open batch
};

// A batch of the store for the guard's lifetime: BeginBatch at construction, EndBatch at End or at the
// latest when the guard goes, so that no return leaves the store's transaction open. A batch that did
// not begin is never ended (an outer batch keeps its depth).
class CProjectBatch
{
public:
    explicit CProjectBatch(CProjectStore& store) : m_store(store), m_active(store.BeginBatch()) {}
    ~CProjectBatch() { End(); }
    CProjectBatch(const CProjectBatch&) = delete;
    CProjectBatch& operator=(const CProjectBatch&) = delete;

    bool IsActive() const { return m_active; }
    // Ends the batch now: EndBatch's result, false when it did not begin or has ended.
    bool End()
    {
        if (!m_active)
            return false;
        m_active = false;
        return m_store.EndBatch();
    }

private:
    CProjectStore& m_store;
    bool m_active;
};

extern CProjectStore g_projectStore;
