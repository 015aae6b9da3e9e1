// Contract types and templates: the rules of tb_ContractType and tb_Template.
#include "ContractStore.h"

#include "Database.h"

#include <QSqlQuery>

namespace dorvell {

namespace {

// readTemplate picks these columns by number, so a new one belongs at the end, and any reordering
// must be repeated there. Both loaders build their statements from this one list to stay in step
// with it.
const QString kTemplateColumns = QStringLiteral(
    "t_pkid, t_ContractTypeID, t_TemplateName, t_LockedPerson, t_PaperOrientation, t_PaperWidth, t_PaperHeight, "
    "t_LeftMargin, t_RightMargin, t_TopMargin, t_BottomMargin, t_Template");

// Takes the first row only. Without a row, found stays false while ok stays true, which lets
// callers tell a deleted template from a failed query.
TemplateRecord readTemplate(QSqlQuery &q)
{
    TemplateRecord r;
    if (!q.next())
        return r;
    r.found = true;
    r.id = q.value(0).toLongLong();
    r.typeId = q.value(1).toLongLong();
    r.name = q.value(2).toString();
    // Trailing blanks in the column would make a free lock look held; the statements that compare
    // the lock strip them with rtrim for the same reason.
    r.lockedPerson = q.value(3).toString().trimmed();
    r.page = PageFromColumns(q.value(4), q.value(5), q.value(6), q.value(7), q.value(8), q.value(9), q.value(10));
    // Columns 4 to 10 are the seven page values. PageFromColumns replaces a NULL with a usable
    // value, so afterwards the page itself no longer shows that something was absent; this flag
    // keeps that knowledge.
    for (int i = 4; i <= 10; ++i)
        if (q.value(i).isNull())
            r.pageComplete = false;
    r.body = q.value(11).toByteArray();
    return r;
}

int affected(QSqlQuery &q)
{
    return q.numRowsAffected();
}

} // namespace

// Cuts by position and checks nothing, so the input must be the full eight digits: "20240315"
// gives 2024年03月15日. Month and day keep their leading zero.
QString ContractDateText(const QString &date)
{
    return date.left(4) + QStringLiteral("年") + date.mid(4, 2) + QStringLiteral("月") + date.right(2) + QStringLiteral("日");
}

// Parties A and B with "20240315" give A--B--2024年03月15日. The text is for display; the separator
// may also occur in a name, so it cannot be split back reliably.
QString ContractNodeText(const QString &partyA, const QString &partyB, const QString &date)
{
    return partyA + QStringLiteral("--") + partyB + QStringLiteral("--") + ContractDateText(date);
}

// Builds the tree from two or three flat queries and links the rows in memory, instead of one
// query per node. Each level keeps the order its query sorted by: types and templates by name,
// contracts by party A, party B and date.
ContractTreeResult ContractStore::LoadTree(bool withContracts) const
{
    ContractTreeResult result;
    try {
        QSqlQuery types = m_conn.query(
            QStringLiteral("select ct_pkid, ct_ContractTypeName from tb_ContractType order by ct_ContractTypeName"));
        while (types.next())
            result.types.append({types.value(0).toLongLong(), types.value(1).toString(), {}});
        QSqlQuery templates = m_conn.query(
            QStringLiteral("select t_pkid, t_ContractTypeID, t_TemplateName from tb_Template order by t_TemplateName"));
        // Positions are stored instead of pointers, because appending to a list may move its
        // elements. They stay valid since the lists only grow at the end. A template that is
        // second under the first type is kept as {0, 1}.
        QHash<qint64, QPair<int, int>> where; // template id: type index, template index
        while (templates.next()) {
            const qint64 typeId = templates.value(1).toLongLong();
            // A template whose type is not in the list falls through this loop: it gets no node
            // and no entry in the map, so its contracts are skipped later as well.
            for (int i = 0; i < result.types.size(); ++i) {
                if (result.types[i].id != typeId)
                    continue;
                where.insert(templates.value(0).toLongLong(), {i, int(result.types[i].templates.size())});
                // The map entry above had to be made first: it records the list's size before this
                // append, which is the index the new element gets.
                result.types[i].templates.append({templates.value(0).toLongLong(), templates.value(2).toString(), {}});
                break;
            }
        }
        // Without contracts the nodes keep empty contract lists, which therefore does not mean
        // that a template has none.
        if (withContracts) {
            QSqlQuery contracts = m_conn.query(
                QStringLiteral("select c_pkid, c_TemplateID, c_J, c_Y, c_Date from tb_Contract order by c_J, c_Y, c_Date"));
            while (contracts.next()) {
                const auto it = where.constFind(contracts.value(1).toLongLong());
                if (it == where.constEnd())
                    continue;
                // Both indices come from the map, so a contract is placed without searching the
                // tree again.
                result.types[it->first].templates[it->second].contracts.append(
                    {contracts.value(0).toLongLong(), contracts.value(2).toString(), contracts.value(3).toString(),
                     contracts.value(4).toString()});
            }
        }
    } catch (const mv::DbError &error) {
        // Types read before the failure stay in the result, so ok has to be tested before the tree
        // is used.
        result.ok = false;
        result.message = QStringLiteral("读取合同类别和模板时出错：") + error.message();
    }
    return result;
}

// Stores the trimmed name and returns the new key. ok is false from the start and turns true after
// the commit, so each early return is a refusal with its own message.
IdResult ContractStore::AddType(const QString &typed) const
{
    IdResult result;
    const QString name = typed.trimmed();
    result.ok = false;
    if (name.isEmpty()) {
        result.message = QStringLiteral("类别名称没有输入。");
        return result;
    }
    try {
        mv::Transaction tx(m_conn);
        // The name check and the insert share one transaction. textEquals supplies the comparison,
        // so the rule for equal names is kept in one place for types, templates and contract
        // parties.
        if (m_conn
                .scalar(QStringLiteral("select count(*) from tb_ContractType where ")
                            + mv::textEquals(QStringLiteral("ct_ContractTypeName")),
                        {name})
                .toInt()
            > 0) {
            result.message = QStringLiteral("类别名称已经存在,请重新命名。");
            return result;
        }
        m_conn.run(QStringLiteral("insert into tb_ContractType (ct_ContractTypeName) values (?)"), {name});
        // Reads the new key back as the highest one with this name, which relies on growing keys.
        // An empty match gives NULL, and the method then leaves before the commit.
        const QVariant id = m_conn.scalar(QStringLiteral("select max(ct_pkid) from tb_ContractType where ct_ContractTypeName = ?"), {name});
        if (id.isNull()) {
            result.message = QStringLiteral("类别添加失败。");
            return result;
        }
        tx.commit();
        result.id = id.toLongLong();
        result.ok = true;
    } catch (const mv::DbError &error) {
        result.message = error.message() + QStringLiteral("类别添加失败。");
    }
    return result;
}

// Follows the same steps as AddType, except that the type's own row is left out of the name check.
// Confirming the dialog with the name unchanged is therefore accepted instead of being called a
// duplicate.
StoreResult ContractStore::RenameType(qint64 id, const QString &typed) const
{
    StoreResult result;
    const QString name = typed.trimmed();
    result.ok = false;
    if (name.isEmpty()) {
        result.message = QStringLiteral("类别名称没有输入。");
        return result;
    }
    try {
        mv::Transaction tx(m_conn);
        if (m_conn
                .scalar(QStringLiteral("select count(*) from tb_ContractType where ")
                            + mv::textEquals(QStringLiteral("ct_ContractTypeName")) + QStringLiteral(" and ct_pkid <> ?"),
                        {name, id})
                .toInt()
            > 0) {
            result.message = QStringLiteral("类别名称已经存在,请重新命名。");
            return result;
        }
        m_conn.run(QStringLiteral("update tb_ContractType set ct_ContractTypeName = ? where ct_pkid = ?"), {name, id});
        tx.commit();
        result.ok = true;
    } catch (const mv::DbError &error) {
        result.message = error.message() + QStringLiteral("类别名称修改失败。");
    }
    return result;
}

// ok starts out true here, unlike in the adding methods, and only a refusal or a database error
// clears it. name serves the message alone; the row is chosen by id.
StoreResult ContractStore::DeleteType(qint64 id, const QString &name) const
{
    StoreResult result;
    try {
        // The check and the delete are one statement: a template added in between keeps its type.
        QSqlQuery q = m_conn.query(QStringLiteral("delete from tb_ContractType where ct_pkid = ? and not exists "
                                                  "(select 1 from tb_Template where t_ContractTypeID = ?)"),
                                   {id, id});
        // Zero deleted rows has two causes. If templates still exist, the deletion was refused and
        // the user is told. If there are none, the type was already gone, and that counts as done
        // because the wanted state is reached.
        if (affected(q) == 0
            && m_conn.scalar(QStringLiteral("select count(*) from tb_Template where t_ContractTypeID = ?"), {id}).toInt() > 0) {
            result.ok = false;
            result.message = QStringLiteral("模板库里还有") + name + QStringLiteral("的模板，不能删除分类。");
        }
    } catch (const mv::DbError &error) {
        result.ok = false;
        result.message = QStringLiteral("删除失败，请刷新后再试。") + error.message();
    }
    return result;
}

// Creates an empty template under a type. Refusals steer the dialog in two ways: field 1 points at
// the name box for input the user can correct, while closeDialog ends the dialog when the type
// itself has disappeared.
IdResult ContractStore::AddTemplate(qint64 typeId, const QString &typeName, const QString &typed) const
{
    IdResult result;
    result.ok = false;
    const QString name = typed.trimmed();
    if (name.isEmpty()) {
        result.message = QStringLiteral("模板名称不能为空。");
        result.field = 1;
        return result;
    }
    try {
        mv::Transaction tx(m_conn);
        // The type may have been deleted on another desktop while the dialog was open; without
        // this check the new template would hang under no type and LoadTree would not show it.
        if (m_conn.scalar(QStringLiteral("select count(*) from tb_ContractType where ct_pkid = ?"), {typeId}).toInt() == 0) {
            result.message = typeName + QStringLiteral("\n类已经被删除，请刷新后再试。");
            result.closeDialog = true;
            return result;
        }
        // The count is not limited to typeId, so a template name must be unique across all types,
        // not just within its own.
        if (m_conn
                .scalar(QStringLiteral("select count(*) from tb_Template where ") + mv::textEquals(QStringLiteral("t_TemplateName")),
                        {name})
                .toInt()
            > 0) {
            result.message = QStringLiteral("模板名称重复，请重新命名。");
            result.field = 1;
            return result;
        }
        // The lock starts free and the page gets fixed starting values: orientation 0, paper 21.59
        // by 27.94, margins 0. All seven page columns are filled, so readTemplate reports such a
        // template as complete. The body column is not named and gets its value from the first
        // SaveTemplate.
        m_conn.run(QStringLiteral("insert into tb_Template (t_ContractTypeID, t_TemplateName, t_LockedPerson, "
                                  "t_PaperOrientation, t_PaperWidth, t_PaperHeight, t_LeftMargin, t_RightMargin, "
                                  "t_TopMargin, t_BottomMargin) values (?, ?, '', 0, 21.59, 27.94, 0, 0, 0, 0)"),
                   {typeId, name});
        const QVariant id = m_conn.scalar(QStringLiteral("select max(t_pkid) from tb_Template where t_TemplateName = ?"), {name});
        if (id.isNull())
            return result;
        tx.commit();
        result.id = id.toLongLong();
        result.ok = true;
    } catch (const mv::DbError &error) {
        result.message = error.message() + QStringLiteral("模板添加失败。");
    }
    return result;
}

// One statement checks and deletes, so a contract added by another desktop just before it runs
// keeps its template. The template's lock is not consulted. fromContractsWindow changes the last
// word of the refusal and nothing else.
StoreResult ContractStore::DeleteTemplate(qint64 id, const QString &name, bool fromContractsWindow) const
{
    StoreResult result;
    try {
        QSqlQuery q = m_conn.query(QStringLiteral("delete from tb_Template where t_pkid = ? and not exists "
                                                  "(select 1 from tb_Contract where c_TemplateID = ?)"),
                                   {id, id});
        // As in DeleteType, a template that was already gone is a success; only contracts that
        // still use it make this a refusal.
        if (affected(q) == 0
            && m_conn.scalar(QStringLiteral("select count(*) from tb_Contract where c_TemplateID = ?"), {id}).toInt() > 0) {
            result.ok = false;
            result.message = QStringLiteral("合同库里还有") + name
                             + (fromContractsWindow ? QStringLiteral("的合同，不能删除合同。") : QStringLiteral("的合同，不能删除模板。"));
        }
    } catch (const mv::DbError &error) {
        result.ok = false;
        result.message = QStringLiteral("删除失败，请刷新后再试。") + error.message();
    }
    return result;
}

// Database errors come back in the record and are not thrown, so a caller inside a transaction,
// such as NewContract, has to test ok itself.
TemplateRecord ContractStore::LoadTemplate(qint64 id) const
{
    try {
        QSqlQuery q = m_conn.query(QStringLiteral("select ") + kTemplateColumns + QStringLiteral(" from tb_Template where t_pkid = ?"),
                                   {id});
        return readTemplate(q);
    } catch (const mv::DbError &error) {
        TemplateRecord r;
        r.ok = false;
        r.message = error.message();
        return r;
    }
}

// Answers through its return value and three pointers, which are written without a null test, so
// each must point at a real variable. An empty list alone is ambiguous: typeFound separates a type
// without templates from a type that is gone, and error is written only when a query fails.
QStringList ContractStore::TemplateNames(qint64 typeId, QString *typeName, bool *typeFound, QString *error) const
{
    QStringList names;
    *typeFound = false;
    try {
        const QVariant name = m_conn.scalar(QStringLiteral("select ct_ContractTypeName from tb_ContractType where ct_pkid = ?"), {typeId});
        *typeFound = name.isValid();
        *typeName = name.toString();
        // A type that is gone ends here, before the second query, with error left as the caller
        // set it.
        if (!*typeFound)
            return names;
        QSqlQuery q = m_conn.query(QStringLiteral("select t_TemplateName from tb_Template where t_ContractTypeID = ? order by t_pkid"),
                                   {typeId});
        while (q.next())
            names.append(q.value(0).toString());
    } catch (const mv::DbError &e) {
        *error = e.message();
        // Names read before the failure are dropped, so a caller cannot take part of the list for
        // the whole.
        names.clear();
    }
    return names;
}

// name is compared as given, without trimming and without textEquals, so it should be a stored
// name, such as one from TemplateNames. Limiting the search to typeId means a template of that
// name under another type is not found.
TemplateRecord ContractStore::LoadTemplateByName(qint64 typeId, const QString &name) const
{
    try {
        QSqlQuery q = m_conn.query(QStringLiteral("select ") + kTemplateColumns
                                       + QStringLiteral(" from tb_Template where t_ContractTypeID = ? and t_TemplateName = ?"),
                                   {typeId, name});
        return readTemplate(q);
    } catch (const mv::DbError &error) {
        TemplateRecord r;
        r.ok = false;
        r.message = error.message();
        return r;
    }
}

// The previous holder is not asked and not reported. They notice later: their SaveTemplate no
// longer matches the row and is refused, and their ReleaseTemplateLock changes nothing. A caller
// that wants to ask first can read lockedPerson from LoadTemplate.
StoreResult ContractStore::TakeTemplateLock(qint64 id, const QString &sOperator) const
{
    StoreResult result;
    try {
        QSqlQuery q = m_conn.query(QStringLiteral("update tb_Template set t_LockedPerson = ? where t_pkid = ?"), {sOperator, id});
        // The key is the only condition, so no affected row means that the template is no longer
        // there.
        if (affected(q) == 0) {
            result.ok = false;
            result.message = QStringLiteral("访问错误。模板可能已被其他用户删除。请刷新后再试。");
        }
    } catch (const mv::DbError &error) {
        result.ok = false;
        result.message = error.message() + QStringLiteral("无法修改模板。");
    }
    return result;
}

// The number of changed rows is not looked at, so releasing a lock that was already lost or freed
// still reports success. Both sides of the comparison lose their trailing blanks, so padding in
// the column cannot keep a lock from being freed.
StoreResult ContractStore::ReleaseTemplateLock(qint64 id, const QString &sOperator) const
{
    StoreResult result;
    try {
        // Only this operator's lock: one taken over by another desktop stays with it.
        m_conn.run(QStringLiteral("update tb_Template set t_LockedPerson = '' where t_pkid = ? and "
                                  "rtrim(coalesce(t_LockedPerson, '')) = ?"),
                   {id, sOperator.trimmed()});
    } catch (const mv::DbError &error) {
        result.ok = false;
        result.message = QStringLiteral("模板解除锁定失败。") + error.message();
    }
    return result;
}

// Writes page and body together and keeps the lock, so the operator can save again. Orientation is
// reduced to two values, 0 staying 0 and anything else becoming 1, whereas SaveContract binds it
// unchanged. TakeTemplateLock must have run first for the same operator, or the update matches no
// row.
StoreResult ContractStore::SaveTemplate(qint64 id, const QString &sOperator, const PageSettings &page, const QByteArray &body) const
{
    StoreResult result;
    try {
        mv::Transaction tx(m_conn);
        // Row present and lock held are checked by the statement that writes.
        QSqlQuery q = m_conn.query(
            QStringLiteral("update tb_Template set t_PaperOrientation = ?, t_PaperWidth = ?, t_PaperHeight = ?, "
                           "t_LeftMargin = ?, t_RightMargin = ?, t_TopMargin = ?, t_BottomMargin = ?, t_Template = ? "
                           "where t_pkid = ? and rtrim(coalesce(t_LockedPerson, '')) = ?"),
            {page.orientation == 0 ? 0 : 1, TwipsToStoredCm(page.paperWidth), TwipsToStoredCm(page.paperHeight),
             TwipsToStoredCm(page.leftMargin), TwipsToStoredCm(page.rightMargin), TwipsToStoredCm(page.topMargin),
             TwipsToStoredCm(page.bottomMargin), body, id, sOperator.trimmed()});
        // The update does not say which of its two conditions failed. The count of the key alone
        // settles it: a row still present means the lock now names someone else or nobody,
        // otherwise the template was deleted.
        if (affected(q) != 1) {
            result.ok = false;
            const bool present = m_conn.scalar(QStringLiteral("select count(*) from tb_Template where t_pkid = ?"), {id}).toInt() > 0;
            result.message = present ? QStringLiteral("您所编辑的模板已被其他用户解除锁定，请选择其他方式保存。")
                                     : QStringLiteral("您所编辑的模板已被其他用户删除。请选择其他方式保存。");
            // Leaves without a commit; nothing was written, and the edited body remains with the
            // caller to be saved in another way.
            return result;
        }
        tx.commit();
    } catch (const mv::DbError &error) {
        result.ok = false;
        result.message = QStringLiteral("模板保存失败。") + error.message();
    }
    return result;
}

} // namespace dorvell
