/*
 * Reads the rows that describe the information grids from a database table and turns a row's need
 * value into a mark and a colour. ReadPhotoRows picks the database and leaves the query to
 * ReadRows, which replaces the caller's list.
 */
#include "itemmaster.h"

#include "codec.h"
#include "database.h"
#include "projectstore.h"

namespace ItemMaster {

bool ReadRows(CDatabase& db, const QString& table, const QString& category, QList<_ITEMROW>* rows,
              QString* error)
{
    rows->clear();
    // A table name cannot be a bound parameter, so it goes in through SqlIdentifier, while the
    // category is bound.
    CDbStatement query(
        db,
        QStringLiteral("SELECT * FROM %1 WHERE \"ｶﾃｺﾞﾘｰ\"=? ORDER BY \"Renban\"").arg(SqlIdentifier(table)));
    if (!query.IsValid() || !query.Bind(1, category)) {
        if (error)
            *error = query.ErrorText();
        return false;
    }
    // The column positions are looked up once, before the loop, and serve each row.
    const auto column = [&](const char* name) { return query.ColumnIndex(QString::fromUtf8(name)); };
    const int name = column("項目名"), content = column("記入内容"), exprName = column("ﾃﾞｰﾀ表現名"),
              exprCode = column("ﾃﾞｰﾀ表現"), length = column("LENGTH"), need = column("必要度"),
              need2 = column("必要度2"), example = column("記入例");
    while (query.Next()) {
        _ITEMROW row;
        row.name = Sjis::Truncate(query.Text(name), 30);
        row.content = Sjis::Truncate(query.Text(content), 127);
        row.expressionName = Sjis::Truncate(query.Text(exprName), 26);
        row.expressionCode = Sjis::Truncate(query.Text(exprCode), 5);
        row.length = short(query.Int(length));
        row.necessity = short(query.Int(need));
        row.necessity2 = short(query.Int(need2));
        row.example = Sjis::Truncate(query.Text(example), 101);
        rows->append(row);
    }
    // Next() also ends the loop on an error, so the end of the rows has to be told from a failure
    // here.
    if (query.HasError()) {
        if (error)
            *error = query.ErrorText();
        return false;
    }
    return true;
}

bool ReadPhotoRows(CProjectStore* store, const QString& category, QList<_ITEMROW>* rows, QString* error)
{
    rows->clear();
    if (store && store->HasItemTable())
        return ReadRows(store->m_db, QStringLiteral("MItem"), category, rows, error);
    CDatabase common;
    if (!OpenCommonDb(&common, true)) {
        *error = common.LastError();
        return false;
    }
    return ReadRows(common, QStringLiteral("M項目"), category, rows, error);
}

QString NecessityMark(int necessity2)
{
    switch (necessity2) {
    case 0:
        return QStringLiteral("△");
    case 1:
        return QStringLiteral("◎");
    case 2:
        return QStringLiteral("○");
    default:
        return QString();
    }
}

unsigned NecessityColour(int necessity2)
{
    // COLORREF order, blue first: 0xB6FFD6 is a light green for required rows, 0xFFE1B9 a light
    // blue for conditional ones. Optional and unknown values stay white.
    switch (necessity2) {
    case 1:
        return 0xB6FFD6;
    case 2:
        return 0xFFE1B9;
    default:
        return 0xFFFFFF;
    }
}

} // namespace ItemMaster
