/*
 * Wraps SQLite connections, prepared statements and transactions in classes that release them on
 * destruction, and opens the program's databases on top of these. CDatabase::Execute runs a
 * temporary CDbStatement through preparing, binding and stepping; queries that need rows use
 * CDbStatement directly, calling Bind, then Next, then the column readers. Failures are reported
 * by return value, with the text kept in the CDatabase that all its statements share, so it must
 * be read before another failure replaces it. CDbTransaction nests by using savepoints inside an
 * open transaction.
 */
#include "database.h"

#include "apppaths.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// How long a statement waits for another process that holds the file (the album editor and the main
// program may work on one project at the same time).
constexpr int kBusyTimeoutMs = 30000;

// The engine's text, or for a file that is damaged or no database at all a message that names the file.
QString engineError(sqlite3* db, const QString& path)
{
    // Opening leaves no handle at all when SQLite cannot allocate one, so there is no engine text
    // to ask for.
    if (!db)
        return QStringLiteral("メモリが不足しています。");
    // The low byte is the primary code: an extended code such as 267 (256 + 11) becomes 11,
    // SQLITE_CORRUPT, and still gets the message with the file name.
    const int code = sqlite3_extended_errcode(db) & 0xFF;
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        return QStringLiteral("データベースファイルが壊れているため読み込めません。\n%1")
            .arg(QDir::toNativeSeparators(path));
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// CDatabase

CDatabase::~CDatabase()
{
    Close();
}

bool CDatabase::Open(const QString& path, bool readOnly)
{
    Close();
    m_error.clear();
    if (!QFileInfo(path).isFile()) {
        m_error =
            QStringLiteral("データベースファイルが見つかりません。\n%1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // Without SQLITE_OPEN_CREATE a missing file is never made. NOMUTEX drops SQLite's own locking
    // of the connection, so two threads must not use one CDatabase at the same time.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still return a handle: its error text has to be read before the handle
        // is closed.
        m_error = engineError(db, path);
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    // Set before the check below, because Execute works on this object's open handle.
    m_db = db;
    m_path = path;
    m_readOnly = readOnly;
    // A file that is no SQLite database fails here rather than at the first real statement.
    if (!Execute(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const QString error = m_error;
        Close();
        m_error = error;
        return false;
    }
    return true;
}

void CDatabase::Close()
{
    if (!m_db)
        return;
    // Statements are owned by RAII objects that end before the database; close_v2 copes with stragglers.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
}

bool CDatabase::Execute(const QString& sql, const QVariantList& params)
{
    CDbStatement stmt(*this, sql);
    if (!stmt.IsValid())
        return false;
    if (!stmt.BindAll(params))
        return false;
    return stmt.Execute();
}

int CDatabase::Changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

bool CDatabase::HasTable(const QString& table)
{
    // Bound as a value, so the name needs no quoting; NOCASE matches as SQLite does for table
    // names, ignoring the case of ASCII letters.
    CDbStatement stmt(
        *this, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"));
    return stmt.IsValid() && stmt.Bind(1, table) && stmt.Next();
}

bool CDatabase::HasColumn(const QString& table, const QString& column)
{
    CDbStatement stmt(*this,
                      QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name=? COLLATE NOCASE"));
    return stmt.IsValid() && stmt.Bind(1, table) && stmt.Bind(2, column) && stmt.Next();
}

bool CDatabase::InTransaction() const
{
    // SQLite leaves autocommit mode from BEGIN until the transaction ends.
    return m_db && !sqlite3_get_autocommit(m_db);
}

// The number changes when another connection commits to the file, not through this connection's
// own commits, so comparing two readings from the same connection reveals outside changes. -1
// means it could not be read.
qint64 CDatabase::DataVersion()
{
    CDbStatement stmt(*this, QStringLiteral("PRAGMA data_version"));
    return stmt.IsValid() && stmt.Next() ? stmt.Int64(0) : -1;
}

// ---------------------------------------------------------------------------------------------------
// CDbStatement

CDbStatement::CDbStatement(CDatabase& db, const QString& sql) : m_db(db)
{
    if (!db.IsOpen()) {
        db.SetError(QStringLiteral("データベースが開かれていません。"));
        m_failed = true;
        return;
    }
    // Pass one statement per call: SQLite prepares just the first, and the end pointer that would
    // show more text is not requested.
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db.Handle(), text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK) {
        db.SetError(engineError(db.Handle(), db.Path()));
        m_stmt = nullptr;
        m_failed = true;
    }
}

CDbStatement::~CDbStatement()
{
    sqlite3_finalize(m_stmt);
}

// Parameters count from 1, unlike the columns of a result, which count from 0.
bool CDbStatement::Bind(int index, const QVariant& value)
{
    if (!m_stmt)
        return false;
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy, needed because bytes is gone before
            // the statement is stepped.
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Strings and the remaining types are stored as their text; an empty string becomes
            // empty text, not NULL.
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK) {
        m_db.SetError(engineError(m_db.Handle(), m_db.Path()));
        m_failed = true;
        return false;
    }
    return true;
}

bool CDbStatement::BindAll(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        if (!Bind(i + 1, values.at(i)))
            return false;
    }
    return true;
}

// False means either the end of the rows or an error. After an error it stays false until Reset;
// after a normal end, a further call would start the statement over, so callers stop at the first
// false.
bool CDbStatement::Next()
{
    if (!m_stmt || m_failed)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE) {
        m_db.SetError(engineError(m_db.Handle(), m_db.Path()));
        m_failed = true;
    }
    return false;
}

bool CDbStatement::Execute()
{
    // Rows are thrown away; the loop is needed because a statement has finished its work only when
    // stepping reports the end. m_failed then tells the end from an error.
    while (Next()) {
    }
    return !m_failed && m_stmt;
}

void CDbStatement::Reset()
{
    if (!m_stmt)
        return;
    // sqlite3_reset keeps the bound values, so they are cleared separately and unbound parameters
    // become NULL. A statement that failed to prepare returns above and stays failed.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_failed = false;
}

QString CDbStatement::ErrorText() const
{
    return m_db.LastError();
}

int CDbStatement::ColumnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString CDbStatement::ColumnName(int column) const
{
    return m_stmt ? QString::fromUtf8(sqlite3_column_name(m_stmt, column)) : QString();
}

int CDbStatement::ColumnIndex(const QString& name) const
{
    const int count = ColumnCount();
    for (int i = 0; i < count; ++i) {
        if (ColumnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    // The column readers treat a negative index as NULL, so a missing column reads as empty text,
    // 0 or an invalid QVariant.
    return -1;
}

bool CDbStatement::IsNull(int column) const
{
    return !m_stmt || column < 0 || sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString CDbStatement::Text(int column) const
{
    return QString::fromUtf8(TextBytes(column));
}

// The view points into SQLite's memory and ends with the next step, reset or destruction of the
// statement; Text makes a copy that lasts.
QByteArrayView CDbStatement::TextBytes(int column) const
{
    if (IsNull(column))
        return QByteArrayView();
    // Text is fetched before its length, so that the count is that of the UTF-8 form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_stmt, column));
}

qint64 CDbStatement::Int64(int column) const
{
    return IsNull(column) ? 0 : sqlite3_column_int64(m_stmt, column);
}

QVariant CDbStatement::Value(int column) const
{
    if (!m_stmt || column < 0)
        return QVariant();
    // The type is asked before the value is fetched, since it is undefined once SQLite has
    // converted a column.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT:
        return QVariant(Text(column));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return QVariant();
    }
}

// ---------------------------------------------------------------------------------------------------
// CDbTransaction

CDbTransaction::CDbTransaction(CDatabase& db) : m_db(db)
{
    if (!db.IsOpen())
        return;
    m_outermost = !db.InTransaction();
    if (m_outermost) {
        // IMMEDIATE takes the write lock at once, so waiting for another process happens here and
        // not halfway through, where a reader turning into a writer can be refused.
        m_active = db.Execute(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        static quint64 counter = 0;
        // SQLite cannot nest BEGIN, so an inner transaction becomes a savepoint; the counter gives
        // each its own name.
        m_savepoint = QStringLiteral("sp%1").arg(++counter);
        m_active = db.Execute(QStringLiteral("SAVEPOINT %1").arg(m_savepoint));
    }
}

CDbTransaction::~CDbTransaction()
{
    // Does nothing after a successful Commit; leaving the scope early undoes the work.
    Rollback();
}

bool CDbTransaction::Commit()
{
    if (!m_active)
        return false;
    // Releasing a savepoint only merges its changes into the enclosing transaction: a rollback of
    // the outer one still undoes them.
    const bool ok = m_outermost ? m_db.Execute(QStringLiteral("COMMIT"))
                                : m_db.Execute(QStringLiteral("RELEASE %1").arg(m_savepoint));
    if (!ok) {
        // A COMMIT that fails, for instance on a busy file, can leave the transaction open, so it
        // is ended here.
        Rollback();
        return false;
    }
    m_active = false;
    return true;
}

void CDbTransaction::Rollback()
{
    if (!m_active)
        return;
    m_active = false;
    const QString error = m_db.LastError(); // keep the reason for the rollback visible to the caller
    if (m_outermost) {
        // SQLite ends the transaction by itself after some errors, such as a full disk; a ROLLBACK
        // would then fail.
        if (m_db.InTransaction())
            m_db.Execute(QStringLiteral("ROLLBACK"));
    } else {
        // ROLLBACK TO undoes the changes but keeps the savepoint; the RELEASE after it takes it
        // off the stack.
        m_db.Execute(QStringLiteral("ROLLBACK TO %1").arg(m_savepoint));
        m_db.Execute(QStringLiteral("RELEASE %1").arg(m_savepoint));
    }
    m_db.SetError(error);
}

// ---------------------------------------------------------------------------------------------------
// Openers and helpers

namespace {

// The data root, where the work-type master lives.
QString masterDbFolder()
{
    return g_appIni.TovikDir.isEmpty() ? AppPaths::DefaultDataRoot() : AppPaths::WithSlash(g_appIni.TovikDir);
}

} // namespace

BOOL OpenCommonDb(CDatabase* db, BOOL readOnly)
{
    return db->Open(AppPaths::ReadableDataFile(kCommonDbName), readOnly);
}

BOOL OpenMasterDb(CDatabase* db, BOOL readOnly)
{
    const QString path = masterDbFolder() + kMasterDbName;
    if (!QFileInfo::exists(path)) {
        // The data root gets its own copy of the shipped master the first time it is needed.
        const QString shipped = AppPaths::ProgramDir() + kMasterDbName;
        // Copied under a temporary name and then renamed, so an interrupted copy never passes for
        // the master.
        const QString tmp = path + QStringLiteral(".tmp");
        QDir().mkpath(masterDbFolder());
        // QFile::copy does not overwrite, so a leftover from an earlier attempt has to go first.
        QFile::remove(tmp);
        // The rename also refuses to overwrite: if another process has made the file meanwhile,
        // its copy stays and is opened below. When no file results, Open reports it missing.
        if (!QFile::copy(shipped, tmp) || !QFile::rename(tmp, path)) {
            QFile::remove(tmp);
        } else {
            // The copy takes over the shipped file's permissions, which may be read-only.
            QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
        }
    }
    return db->Open(path, readOnly);
}

BOOL OpenPhotoDb(const QString& folder, CDatabase* db, BOOL readOnly)
{
    if (!db->Open(AppPaths::WithSlash(folder) + kPhotoDbName, readOnly))
        return false;
    // Older projects lack the display-order column; a read-only database stays as it is.
    if (!readOnly && !db->HasColumn(QStringLiteral("TPhoto"), QStringLiteral("sortNo")))
        db->Execute(QStringLiteral("ALTER TABLE \"TPhoto\" ADD COLUMN \"sortNo\" INTEGER DEFAULT 0"));
    return true;
}

// Doubles the quotes inside a literal (O'Hara becomes O''Hara); the caller adds the enclosing
// ones.
QString QuoteSql(const QString& text)
{
    QString quoted = text;
    return quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
}

BOOL ExecuteSql(CDatabase* db, const QString& sql, const QVariantList& params)
{
    return db->Execute(sql, params);
}

CoreError DbError(const CDatabase& db, unsigned icon, const QString& caption)
{
    // With no error text in db the result counts as unset, and AppMsgBox shows nothing for it.
    CoreError error;
    error.why = db.LastError();
    error.caption = caption;
    error.icon = icon;
    return error;
}

// For table and column names, which cannot be bound as parameters: a"b becomes "a""b", enclosing
// quotes included.
QString SqlIdentifier(const QString& name)
{
    QString quoted = name;
    return QLatin1Char('"') + quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString VariantToText(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}
