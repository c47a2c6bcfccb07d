#pragma once
// The work-type master (table M工事工種 of the data root's TovikMst.mdb) as the work-type trees
// edit it: business classes, the work-type hierarchy of one class with the common work types,
// and the additions, renames and deletions of its nodes. Database failures show the engine's text.

#include "database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// One node of a work-type hierarchy.
struct WorkTypeNode
{
    QString text;
    std::vector<WorkTypeNode> children;
};

class CWorkTypeMaster
{
public:
    static constexpr int kMaxDepth = 7;
    static constexpr int kMaxNameBytes = 40;

    struct BusinessClass
    {
        QString name;
        int order = 0;
    };

    explicit CWorkTypeMaster(CDatabase* db) : m_db(db) {}

    // The column of a level (1 = 事業区分 .. 7 = 細別3) and its order column.
    static QString LevelColumn(int depth);
    static QString OrderColumn(int depth);
    // The name of the common root.
    static QString CommonRootName();

    bool ReadBusinessClasses(QList<BusinessClass>* out);
    // The hierarchy of a business class: the class root (its own work types) and the common root.
    bool ReadWorkTypes(const BusinessClass& businessClass, WorkTypeNode* classRoot, WorkTypeNode* commonRoot);

    // Adds the next "新規事業区分" class; its name and order number in added.
    bool AddBusinessClass(BusinessClass* added);
    // The message that refuses a new class name (empty when it may be used). unchanged is set when
    // the name is the old one (nothing to do).
    QString CheckBusinessClassName(const QString& oldName, const QString& newName, bool* unchanged);
    bool RenameBusinessClass(const QString& oldName, const QString& newName);
    bool DeleteBusinessClass(const QString& name);

    // A node is named by its path: the texts from its root item (the class or the common root) down.
    // Adds a child node with the next "新規..." name; a node at the deepest level is refused with a message.
    bool AddWorkType(const QStringList& path, QString* added);
    QString CheckWorkTypeName(const QStringList& path, const QString& newName, bool* unchanged);
    bool RenameWorkType(const QStringList& path, const QString& newName);
    bool DeleteWorkType(const QStringList& path);

private:
    // " WHERE level1 = ? AND ..." for the path, with its values.
    static QString PathCondition(const QStringList& path, QVariantList* params);
    // The first free name: the plain one, else "<plain> (n)" for n = 2..9998; empty when all are taken.
    QString FreeName(const QString& plain, const QString& column, const QStringList& path);
    bool Exists(const QString& sql, const QVariantList& params, bool* exists);

    CDatabase* m_db;
};
