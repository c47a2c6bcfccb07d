#pragma once
// The project and master databases: SQLite files under the designed names, tables and columns.
// Values always travel as bound parameters; identifiers in statements are double-quoted.
// Nothing here throws: failures come back as results with the engine's own text in LastError().

#include "coreerror.h"
#include "wintypes.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

class CDatabase
{
public:
    CDatabase() = default;
    ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // Opens an existing database file. Another process on the same file is waited for (busy timeout).
    bool Open(const QString& path, bool readOnly);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    bool IsReadOnly() const { return m_readOnly; }
    const QString& Path() const { return m_path; }

    // Runs one statement to its end with the values bound to its '?' placeholders in order.
    bool Execute(const QString& sql, const QVariantList& params = {});
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int Changes() const;

    bool HasTable(const QString& table);
    bool HasColumn(const QString& table, const QString& column);
    // True while a transaction is open on this connection.
    bool InTransaction() const;
    // Changes whenever another connection has committed to the file since the last call.
    qint64 DataVersion();

    const QString& LastError() const { return m_error; }
    void SetError(const QString& text) { m_error = text; }
    sqlite3* Handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
    QString m_path;
    bool m_readOnly = false;
    QString m_error;
};

// One prepared statement. Columns are numbered from 0, parameters from 1.
class CDbStatement
{
public:
    CDbStatement(CDatabase& db, const QString& sql);
    ~CDbStatement();
    CDbStatement(const CDbStatement&) = delete;
    CDbStatement& operator=(const CDbStatement&) = delete;

    bool IsValid() const { return m_stmt != nullptr; }
    // Binds a value: null, integer (bool and every integral type), real, text or bytes.
    bool Bind(int index, const QVariant& value);
    bool BindAll(const QVariantList& values);
    // Steps to the next row: true while there is one. Afterwards HasError() tells the end from a failure.
    bool Next();
    // Runs the statement to its end (for statements without rows); false on failure.
    bool Execute();
    // Makes the statement ready to run again with new bindings.
    void Reset();
    bool HasError() const { return m_failed; }
    QString ErrorText() const;

    int ColumnCount() const;
    QString ColumnName(int column) const;
    // The column of that name (case-insensitive), -1 when the result has none.
    int ColumnIndex(const QString& name) const;
    bool IsNull(int column) const;
    QString Text(int column) const; // "" for a null value
    // The value's UTF-8 bytes, valid until the next step; empty for a null value.
    QByteArrayView TextBytes(int column) const;
    qint64 Int64(int column) const;
    int Int(int column) const { return int(Int64(column)); }
    QVariant Value(int column) const;

private:
    CDatabase& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_failed = false;
};

// A transaction for the life of the object: rolled back unless committed. Nested ones become savepoints,
// so an operation can undo its own part inside a caller's batch. The outermost one takes the write lock
// at once, so two processes on one file queue instead of dead-locking.
class CDbTransaction
{
public:
    explicit CDbTransaction(CDatabase& db);
    ~CDbTransaction();
    CDbTransaction(const CDbTransaction&) = delete;
    CDbTransaction& operator=(const CDbTransaction&) = delete;

    bool IsActive() const { return m_active; }
    bool Commit();
    void Rollback();

private:
    CDatabase& m_db;
    bool m_active = false;
    bool m_outermost = false;
    QString m_savepoint;
};

// File names of the databases.
inline const QString kPhotoDbName = QStringLiteral("TovikPhoto.mdb");
inline const QString kMasterDbName = QStringLiteral("TovikMst.mdb");
inline const QString kCommonDbName = QStringLiteral("Common.mdb");
inline const QString kPhotoTemplateDbName = QStringLiteral("Photo土木200601.mdb");

// The item master (program folder). A failure gives FALSE with the engine's text in db->LastError(), which
// the window shows (DbError, MB_ICONWARNING).
BOOL OpenCommonDb(CDatabase* db, BOOL readOnly);
// The work-type master in the data root, copied there from the program folder when missing.
BOOL OpenMasterDb(CDatabase* db, BOOL readOnly);
// The project database of a folder; adds the column sortNo to TPhoto when it is missing.
BOOL OpenPhotoDb(const QString& folder, CDatabase* db, BOOL readOnly);

// The text with every "'" doubled, for callers that show or compare statement texts.
QString QuoteSql(const QString& text);
// Runs one statement with bound values; a failure gives FALSE with the engine's text in db->LastError().
BOOL ExecuteSql(CDatabase* db, const QString& sql, const QVariantList& params = {});
// The database's last failure as an error for a window to show.
CoreError DbError(const CDatabase& db, unsigned icon = MB_ICONWARNING, const QString& caption = QString());
// A name written as a double-quoted SQL identifier.
QString SqlIdentifier(const QString& name);
// Copies a text value read from a row (null or empty gives "").
QString VariantToText(const QVariant& value);
