/*
 * Stores a tree in one flat table: a row spells out a path with a name and an order number per
 * level, and a node exists only as long as some row mentions it. ReadWorkTypes folds the repeated
 * names back into nodes, while additions, renames and deletions turn a path of names into a WHERE
 * clause through PathCondition. Renaming or deleting a node therefore touches the rows of its
 * whole branch. The check methods return the refusal text and change nothing, so callers run them
 * before the matching rename.
 */
#include "worktypemaster.h"

#include "appmsgbox.h"
#include "codec.h"
#include "projectstore.h"
#include "texthelpers.h"

namespace {

const QString kTable = QStringLiteral("\"M工事工種\"");
const QString kWorkTypeCaption = QStringLiteral("工事工種体系マスタ");
constexpr int kLastNumberedName = 9998;

// Indexed by level minus one: 工種, level 3, is entry 2.
const char16_t* const kLevels[CWorkTypeMaster::kMaxDepth] = {u"事業区分", u"工事区分", u"工種", u"種別",
                                                             u"細別",     u"細別2",    u"細別3"};
// Same indexing, so the depth of a parent is the index for its new child: under a class (depth 1)
// the child is 新規工事区分.
const char16_t* const kNewNames[CWorkTypeMaster::kMaxDepth] = {
    u"新規事業区分", u"新規工事区分", u"新規工種", u"新規種別", u"新規細別", u"新規細別2", u"新規細別3"};

// Only the text shown to the user; IsValidFileName makes the decision.
const QString kForbiddenChars = QStringLiteral("\\ / : . , ; ? \" < > |");

void showDbError(const QString& text)
{
    AppMsgBox(text, QString(), MB_ICONWARNING);
}

// Runs an edit; the engine's text is shown when it fails.
bool executeShown(CDatabase* db, const QString& sql, const QVariantList& params = {})
{
    if (ExecuteSql(db, sql, params))
        return true;
    showDbError(db->LastError());
    return false;
}

} // namespace

// Levels outside 1 to 7 are clamped: 0 gives 事業区分 and 9 gives 細別3.
QString CWorkTypeMaster::LevelColumn(int depth)
{
    return QString::fromUtf16(kLevels[qBound(1, depth, kMaxDepth) - 1]);
}

QString CWorkTypeMaster::OrderColumn(int depth)
{
    return LevelColumn(depth) + QStringLiteral("ODR");
}

// As the first entry of a path this name is compared with the 事業区分 column, so edits below the
// common root reach rows that carry it there.
QString CWorkTypeMaster::CommonRootName()
{
    return QStringLiteral("全事業共通");
}

// A class has no record of its own; its name and order are repeated in its rows, and GROUP BY
// reduces them to one entry per pair.
bool CWorkTypeMaster::ReadBusinessClasses(QList<BusinessClass>* out)
{
    out->clear();
    CDbStatement query(*m_db, QStringLiteral("SELECT \"事業区分\",\"事業区分ODR\" FROM %1 WHERE \"共通\"='0' "
                                             "GROUP BY \"事業区分\",\"事業区分ODR\" ORDER BY \"事業区分ODR\"")
                                  .arg(kTable));
    while (query.Next())
        out->append({query.Text(0), query.Int(1)});
    // Next() returns false at the end of the rows and on failure alike, so the error is tested
    // after the loop. By then out may hold part of the list.
    if (!query.IsValid() || query.HasError()) {
        showDbError(query.ErrorText());
        return false;
    }
    return true;
}

bool CWorkTypeMaster::ReadWorkTypes(const BusinessClass& businessClass, WorkTypeNode* classRoot,
                                    WorkTypeNode* commonRoot)
{
    *classRoot = WorkTypeNode{businessClass.name, {}};
    *commonRoot = WorkTypeNode{CommonRootName(), {}};
    // The rows of the class and the common rows in one ordered statement; DISTINCT keeps the
    // duplicate-free result a union of the two would give.
    CDbStatement query(*m_db,
                       QStringLiteral("SELECT DISTINCT * FROM %1 WHERE (\"共通\"='0' AND \"事業区分ODR\"=?) "
                                      "OR \"共通\"='1' ORDER BY \"共通\",\"事業区分ODR\",\"工事区分ODR\","
                                      "\"工種ODR\",\"種別ODR\",\"細別ODR\",\"細別2ODR\",\"細別3ODR\"")
                           .arg(kTable));
    // The class is found by its order number, not its name.
    query.Bind(1, businessClass.order);
    // The text last used at each level, with the node it made in nodes. Both are indexed by level;
    // slot 0 is unused.
    QString last[kMaxDepth + 1];
    QString lastCommon;
    WorkTypeNode* nodes[kMaxDepth + 1] = {};
    int levelColumns[kMaxDepth + 1];
    for (int depth = 2; depth <= kMaxDepth; ++depth)
        levelColumns[depth] = query.ColumnIndex(LevelColumn(depth));
    const int commonColumn = query.ColumnIndex(QStringLiteral("共通"));
    while (query.Next()) {
        const QString common = query.Text(commonColumn);
        // The common rows follow the class rows. Clearing the texts keeps a common branch from
        // being joined to a class branch of the same name.
        if (common != lastCommon) {
            for (QString& text : last)
                text.clear();
            lastCommon = common;
        }
        WorkTypeNode* root = common == QLatin1String("1") ? commonRoot : classRoot;
        nodes[1] = root;
        for (int depth = 2; depth <= kMaxDepth; ++depth) {
            const QString text = query.Text(levelColumns[depth]);
            // An empty level ends the path. A row holding only a class stops at level 2 and adds
            // no node, yet keeps the class in the table.
            if (text.isEmpty())
                break;
            // The deepest level adds a node for every row; the others when their text changes.
            if (depth < kMaxDepth && text == last[depth] && nodes[depth])
                continue;
            // After 道路/土工/掘削, a row 道路/土工/盛土 passes the equal second level and adds only 盛土.
            // Comparing with the previous rows is enough because ORDER BY keeps a branch together.
            last[depth] = text;
            // A new node starts with no children, so what was remembered below belongs to its
            // former sibling.
            for (int lower = depth + 1; lower <= kMaxDepth; ++lower) {
                last[lower].clear();
                nodes[lower] = nullptr;
            }
            nodes[depth - 1]->children.push_back(WorkTypeNode{text, {}});
            // push_back may move the siblings in memory and make pointers into them stale. That is
            // harmless here: this level's pointer is replaced and the lower ones were just set to
            // null.
            nodes[depth] = &nodes[depth - 1]->children.back();
        }
    }
    if (!query.IsValid() || query.HasError()) {
        showDbError(query.ErrorText());
        return false;
    }
    return true;
}

// The return value tells whether the query worked, and exists has the answer only when it did. On
// failure the error text has been shown.
bool CWorkTypeMaster::Exists(const QString& sql, const QVariantList& params, bool* exists)
{
    CDbStatement query(*m_db, sql);
    query.BindAll(params);
    *exists = query.Next();
    if (!query.IsValid() || query.HasError()) {
        showDbError(query.ErrorText());
        return false;
    }
    return true;
}

// Two names give a condition on 事業区分 and 工事区分. Values are appended to params, so a caller can put
// earlier placeholders first. An empty path gives no condition at all and would match the whole
// table, which is why renaming and deleting a work type refuse one.
QString CWorkTypeMaster::PathCondition(const QStringList& path, QVariantList* params)
{
    QStringList terms;
    for (int i = 0; i < path.size() && i < kMaxDepth; ++i) {
        terms << SqlIdentifier(LevelColumn(i + 1)) + QStringLiteral("=?");
        params->append(path.at(i));
    }
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// The path limits the search to one parent's children; an empty path searches the whole table.
// With 新規工種 and 新規工種 (2) taken, the result is 新規工種 (3). A gap left by a deletion is filled first.
// An empty result can also mean that a query failed.
QString CWorkTypeMaster::FreeName(const QString& plain, const QString& column, const QStringList& path)
{
    QVariantList params;
    const QString condition = PathCondition(path, &params);
    const QString sql =
        QStringLiteral("SELECT 1 FROM %1%2%3%4=? LIMIT 1")
            .arg(kTable, condition, condition.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND "),
                 SqlIdentifier(column));
    for (int n = 1; n <= kLastNumberedName; ++n) {
        const QString name = n == 1 ? plain : QStringLiteral("%1 (%2)").arg(plain).arg(n);
        bool exists = false;
        QVariantList withName = params;
        withName.append(name);
        if (!Exists(sql, withName, &exists))
            return QString();
        if (!exists)
            return name;
    }
    return QString();
}

bool CWorkTypeMaster::AddBusinessClass(BusinessClass* added)
{
    CDbStatement query(
        *m_db, QStringLiteral("SELECT Max(\"事業区分ODR\") AS \"MAX事業区分ODR\" FROM %1 WHERE \"共通\"='0'")
                   .arg(kTable));
    // Max over no rows still returns one row, holding NULL, so the first class gets 1. With 5 as
    // the highest number the next class gets 6.
    int order = 1;
    if (query.Next() && !query.IsNull(0))
        order = query.Int(0) + 1;
    if (!query.IsValid() || query.HasError()) {
        showDbError(query.ErrorText());
        return false;
    }
    const QString name = FreeName(QString::fromUtf16(kNewNames[0]), LevelColumn(1), {});
    if (name.isEmpty())
        return false;
    if (!executeShown(
            m_db,
            QStringLiteral("INSERT INTO %1 (\"共通\",\"事業区分\",\"事業区分ODR\") VALUES ('0',?,?)")
                .arg(kTable),
            {name, order}))
        return false;
    *added = {name, order};
    return true;
}

QString CWorkTypeMaster::CheckBusinessClassName(const QString& oldName, const QString& newName,
                                                bool* unchanged)
{
    *unchanged = false;
    if (newName.isEmpty())
        return QStringLiteral("事業区分名を入力して下さい。");
    // Tested before the lookup, which would find the class's own rows and refuse the name it
    // already has.
    if (newName == oldName) {
        *unchanged = true;
        return QString();
    }
    // The limit counts Shift_JIS bytes: 20 full-width characters of two bytes make 40, and 40
    // half-width ones fit as well.
    if (Sjis::ByteCount(newName) > kMaxNameBytes)
        return QStringLiteral("事業区分は全角20文字以内で入力して下さい。");
    if (!IsValidFileName(newName))
        return QStringLiteral("事業区分には以下の文字は使用できません。\n") + kForbiddenChars;
    if (newName.contains(kRecycleFolderName))
        return QStringLiteral("入力された名前は使用できません。");
    bool exists = false;
    // A failed lookup refuses the name too, so no rename goes ahead unchecked.
    if (!Exists(QStringLiteral("SELECT 1 FROM %1 WHERE \"事業区分\"=? LIMIT 1").arg(kTable), {newName},
                &exists))
        return QStringLiteral("既に同じ事業区分が存在しています。");
    if (exists)
        return QStringLiteral("既に同じ事業区分が存在しています。");
    return QString();
}

// Changes the name in each row of the class. The order numbers stay, so ReadWorkTypes still finds
// the rows.
bool CWorkTypeMaster::RenameBusinessClass(const QString& oldName, const QString& newName)
{
    return executeShown(m_db, QStringLiteral("UPDATE %1 SET \"事業区分\"=? WHERE \"事業区分\"=?").arg(kTable),
                        {newName, oldName});
}

bool CWorkTypeMaster::DeleteBusinessClass(const QString& name)
{
    // Takes the whole hierarchy along, since the work types are rows with this class name.
    return executeShown(m_db, QStringLiteral("DELETE FROM %1 WHERE \"事業区分\"=?").arg(kTable), {name});
}

// path names the parent, so the new node lies at depth + 1. An empty path is refused without a
// message.
bool CWorkTypeMaster::AddWorkType(const QStringList& path, QString* added)
{
    const int depth = int(path.size());
    if (depth < 1)
        return false;
    if (depth >= kMaxDepth) {
        AppMsgBox(QStringLiteral("これ以上深く階層を作る事ができません。"), kWorkTypeCaption,
                  MB_ICONEXCLAMATION);
        return false;
    }
    QVariantList params;
    const QString condition = PathCondition(path, &params);
    QStringList columns{QStringLiteral("\"共通\"")};
    for (int level = 1; level <= depth; ++level)
        columns << SqlIdentifier(OrderColumn(level));
    // Column 0 is 共通, columns 1 to depth are the parent's order numbers, and column depth + 1 is
    // the highest order among its children. For a parent at depth 2 that is column 3.
    CDbStatement first(*m_db,
                       QStringLiteral("SELECT %1, (SELECT Max(%2) FROM %3%4) FROM %3%4 LIMIT 1")
                           .arg(columns.join(','), SqlIdentifier(OrderColumn(depth + 1)), kTable, condition));
    // The condition stands in the statement twice, in the subquery and outside it, so its values
    // are bound twice.
    first.BindAll(params + params);
    if (!first.Next()) {
        if (!first.IsValid() || first.HasError())
            showDbError(first.ErrorText());
        return false;
    }
    const QString common = first.Text(0);
    QVariantList orders;
    // A missing order number is passed on as NULL rather than 0, so the new row agrees with the
    // parent's.
    for (int level = 1; level <= depth; ++level)
        orders << (first.IsNull(level) ? QVariant() : QVariant(first.Int64(level)));
    // The first child gets 1, later ones the highest number plus one.
    const int newOrder = first.IsNull(depth + 1) ? 1 : first.Int(depth + 1) + 1;

    const QString name = FreeName(QString::fromUtf16(kNewNames[depth]), LevelColumn(depth + 1), path);
    if (name.isEmpty())
        return false;
    QStringList insertColumns{QStringLiteral("\"共通\"")};
    QVariantList values{common};
    // The new row repeats the parent's names and numbers level by level, and 共通 as well, so it
    // sorts into the same branch. The parent's existing rows stay.
    for (int level = 1; level <= depth; ++level) {
        insertColumns << SqlIdentifier(LevelColumn(level)) << SqlIdentifier(OrderColumn(level));
        values << path.at(level - 1) << orders.at(level - 1);
    }
    insertColumns << SqlIdentifier(LevelColumn(depth + 1)) << SqlIdentifier(OrderColumn(depth + 1));
    values << name << newOrder;
    const QString marks = QStringList(values.size(), QStringLiteral("?")).join(',');
    if (!executeShown(
            m_db,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(kTable, insertColumns.join(','), marks),
            values))
        return false;
    *added = name;
    return true;
}

// Only a sibling with the same name is a conflict; the name may occur under other parents.
QString CWorkTypeMaster::CheckWorkTypeName(const QStringList& path, const QString& newName, bool* unchanged)
{
    *unchanged = false;
    if (newName.isEmpty())
        return QStringLiteral("工種体系名を入力して下さい。");
    if (!path.isEmpty() && newName == path.last()) {
        *unchanged = true;
        return QString();
    }
    if (Sjis::ByteCount(newName) > kMaxNameBytes)
        return QStringLiteral("工種体系名は全角20文字以内で入力して下さい。");
    if (!IsValidFileName(newName))
        return QStringLiteral("工種体系名には以下の文字は使用できません。\n") + kForbiddenChars;
    if (newName.contains(kRecycleFolderName))
        return QStringLiteral("入力された名前は使用できません。");
    // Swapping the last name gives the path the node would have: 道路/舗装 retyped as 土工 looks for
    // 道路/土工.
    QStringList renamed = path;
    if (!renamed.isEmpty())
        renamed.last() = newName;
    QVariantList params;
    bool exists = false;
    const QString condition = PathCondition(renamed, &params);
    if (!Exists(QStringLiteral("SELECT 1 FROM %1%2 LIMIT 1").arg(kTable, condition), params, &exists) ||
        exists)
        return QStringLiteral("既に同じ工種体系名が存在しています。");
    return QString();
}

bool CWorkTypeMaster::RenameWorkType(const QStringList& path, const QString& newName)
{
    if (path.isEmpty())
        return false;
    // The new name comes first because the placeholder in SET precedes those in WHERE.
    QVariantList params{newName};
    const QString condition = PathCondition(path, &params);
    // WHERE still sees the old name in the column being set. All rows below the node change with
    // it: a path of three names sets 工種 throughout that branch.
    return executeShown(m_db,
                        QStringLiteral("UPDATE %1 SET %2=?%3")
                            .arg(kTable, SqlIdentifier(LevelColumn(int(path.size()))), condition),
                        params);
}

bool CWorkTypeMaster::DeleteWorkType(const QStringList& path)
{
    if (path.isEmpty())
        return false;
    // A class lives only in its rows: remember it, so that deleting its last branch leaves the class.
    QVariantList classRow;
    {
        // Read before the delete, which may remove the last row that knows the class's order. The
        // inner block destroys this statement before the delete runs.
        CDbStatement owner(
            *m_db, QStringLiteral("SELECT \"共通\", \"事業区分ODR\" FROM %1 WHERE \"事業区分\"=? LIMIT 1")
                       .arg(kTable));
        owner.BindAll({path.first()});
        if (owner.Next())
            classRow = {owner.Text(0), path.first(), owner.Int64(1)};
    }
    QVariantList params;
    const QString condition = PathCondition(path, &params);
    if (!executeShown(m_db, QStringLiteral("DELETE FROM %1%2").arg(kTable, condition), params))
        return false;
    // The class is put back only if it was found beforehand, a node below it was deleted and no
    // row is left. If 道路 with order 3 had the single row 道路/土工, a bare row for 道路 with order 3
    // returns. If the lookup fails, the result is still true because the delete itself worked.
    bool left = true;
    if (classRow.isEmpty() || path.size() == 1 ||
        !Exists(QStringLiteral("SELECT 1 FROM %1 WHERE \"事業区分\"=? LIMIT 1").arg(kTable), {path.first()},
                &left) ||
        left)
        return true;
    return executeShown(
        m_db,
        QStringLiteral("INSERT INTO %1 (\"共通\",\"事業区分\",\"事業区分ODR\") VALUES (?,?,?)").arg(kTable),
        classRow);
}
