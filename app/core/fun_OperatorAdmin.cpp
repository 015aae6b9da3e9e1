/*
 * Reads and writes the operators of a period and the rights they hold. The helpers of the unnamed
 * namespaces build the statements and run single steps on the connection they are given; the
 * public writes put those steps together inside RunUnitOfWork, so a rename is an insert or update
 * followed by a removal in one transaction. The list of bill tables decides whether an operator
 * has made anything, and that answer bars both removing and re-coding. Those two writes keep one
 * order: lock the operator's row, ask about bills, then write.
 */
#include "fun_OperatorAdmin.h"

#include "FixedValues.h"
#include "Database.h"
#include "fun_UnitOfWork.h"
#include "cls_DataSet.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"

#include <QSqlQuery>
#include <functional>
#include <stdexcept>

namespace {

// The tables madeBills asks, in this order. A table of bills that is not listed here does not hold
// its maker back from being deleted or re-coded. The two names without a leading "_" are used as
// they stand and so are not narrowed to one period.
const TBillMakerTable kBillMakerTables[] = {
    {"_clkccsh", "f_zdrbm", true}, {"_zgclcsh", "f_zdrbm", true}, {"_ztclcsh", "f_zdrbm", true}, {"_yfzkcsh", "f_zdrbm", true},
    {"_clpd", "f_zdrbm", true},    {"_clsy", "f_zdrbm", true},    {"_clrk", "f_zdrbm", true},    {"_clck", "f_zdrbm", true},
    {"_clyk", "f_zdrbm", true},    {"tbzgmx", "f_zdrbm", false},  {"tbztmx", "f_zdrbm", false},  {"_cgddmx", "f_zdrbm", true},
    {"_jhfp", "f_zdrbm", true},    {"_fkmx", "f_zdr", false},     {"_skmx", "f_zdr", false},
};

} // namespace

// The span views the constant array and copies nothing, so it stays good for as long as the
// program runs.
std::span<const TBillMakerTable> BillMakerTables()
{
    return kBillMakerTables;
}

const TBillMakerTable &BillMakerTable(const QString &table)
{
    // The whole name has to match, leading "_" included: "_CLRK" finds the entry "_clrk", while
    // "clrk" finds none.
    for (const TBillMakerTable &t : kBillMakerTables)
        if (table.compare(QLatin1String(t.table), Qt::CaseInsensitive) == 0)
            return t;
    // The result is a reference, so there is no empty answer to give: an unlisted table ends in
    // the exception, and its name goes into the text.
    throw std::invalid_argument("no maker column known for bill table " + table.toStdString());
}

namespace OperatorAdmin {

namespace {

// A placeholder can stand for a value but not for a table, so the name is joined into the
// statement's text while codes and names are bound.
QString operatorTable(const QString &period)
{
    return mv::periodTable(period, QStringLiteral("_czyda"));
}

// The counterpart of Permissions, which takes "1" as granted and anything else as not granted.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

TServiceResult failed(const QString &message)
{
    return TServiceResult::failed(message);
}

// The steps of the writes, each inside the caller's transaction.
void insertOperator(mv::Connection &conn, const QString &period, const TOperatorEntry &e)
{
    // The first password is the code itself.
    conn.run(QStringLiteral("Insert into ") + operatorTable(period) + QStringLiteral("(f_czybm,f_czymc,f_czykl,f_ckbm)values(?,?,?,?)"),
             {e.code, e.name, e.code, e.storeCode});
    // Unset and false are alike for a new row: neither writes, and the column keeps what the table
    // gives a fresh row. Only true runs the second statement. updateOperator tells the two apart.
    if (e.negativeRequisition.value_or(false))
        conn.run(QStringLiteral("Update ") + operatorTable(period) + QStringLiteral(" set f_ck='1'  where ")
                     + mv::textEquals(QStringLiteral("f_czybm")),
                 {e.code});
    if (e.confirmInStore.value_or(false))
        conn.run(QStringLiteral("Update ") + operatorTable(period) + QStringLiteral(" set f_rk='1'  where ")
                     + mv::textEquals(QStringLiteral("f_czybm")),
                 {e.code});
}

// The entry's code only finds the row and is not itself written, so a change of code has to go
// through RenameOperator.
void updateOperator(mv::Connection &conn, const QString &period, const TOperatorEntry &e)
{
    // The condition ends each of the statements below and holds their last placeholder, so the
    // code must come last in every list of values.
    const QString where = QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_czybm"));
    conn.run(QStringLiteral("Update ") + operatorTable(period) + QStringLiteral(" set f_czymc=?,f_ckbm=?") + where,
             {e.name, e.storeCode, e.code});
    // Asks whether the permission was set, not whether it is on: a set false writes "0", an unset
    // one leaves the stored value alone.
    if (e.negativeRequisition)
        conn.run(QStringLiteral("Update ") + operatorTable(period) + QStringLiteral(" set f_ck=? ") + where,
                 {flag(*e.negativeRequisition), e.code});
    if (e.confirmInStore)
        conn.run(QStringLiteral("Update ") + operatorTable(period) + QStringLiteral(" set f_rk=? ") + where,
                 {flag(*e.confirmInStore), e.code});
}

// The rights table carries no period in its name and is cleared by code alone, so the rights go
// for the code as such, not just for the period given.
void removeOperator(mv::Connection &conn, const QString &period, const QString &code)
{
    conn.run(QStringLiteral("delete from ") + operatorTable(period) + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_czybm")),
             {code});
    // Rights left behind would pass to the next operator given the same code.
    conn.run(QStringLiteral("delete from tbczyqx where ") + mv::textEquals(QStringLiteral("f_czybm")), {code});
}

// Runs the steps in one transaction on the connection: done with the saved mark, or
// failed with the reason in the user's words and nothing kept.
TServiceResult inOneTransaction(mv::Connection &conn, const std::function<void(mv::Connection &)> &steps, int saved = 0)
{
    const TServiceResult r = RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            // A step reports trouble by throwing. Steps that return normally count as done,
            // whatever number of rows they met.
            steps(conn);
            return TServiceResult::done(saved);
        },
        DatabaseFailureReason);
    // Only the message of an unsuccessful result is passed on, in a plain failed result.
    return r.ok() ? r : failed(r.message);
}

bool exists(mv::Connection &conn, const QString &period, const QString &code)
{
    // The column read is the one compared, so a row that matches has a value in it; an invalid
    // value is taken as no such row.
    return conn
        .scalar(QStringLiteral("select f_czybm from ") + operatorTable(period) + QStringLiteral(" where ")
                    + mv::textEquals(QStringLiteral("f_czybm")),
                {code})
        .isValid();
}

bool hasRowsFor(mv::Connection &conn, const QString &period, const QString &table, const QString &code, const QString &column)
{
    // "_clrk" becomes the period's table of that suffix, while "tbzgmx" is asked under its own
    // name and then the period plays no part.
    const QString name = table.startsWith(QLatin1Char('_')) ? mv::periodTable(period, table) : table;
    // A count gives one row even where nothing matches, so no match reads as 0 and not as a
    // missing value.
    return conn.scalar(QStringLiteral("select count(*) as N from ") + name + QStringLiteral(" where ") + mv::textEquals(column), {code})
               .toInt()
           > 0;
}

bool madeBills(mv::Connection &conn, const QString &period, const QString &code)
{
    // The first table with a row settles the answer. An operator without bills costs one query for
    // each table of the list.
    for (const TBillMakerTable &t : BillMakerTables())
        if (hasRowsFor(conn, period, QString::fromLatin1(t.table), code, QString::fromLatin1(t.makerColumn)))
            return true;
    return false;
}

// Before the question whether the operator made bills, inside the transaction that removes
// or re-codes the operator, so the answer is about the rows that transaction meets: on the
// file database a bill another desktop is saving for the operator ends before this begins and
// is seen here. On the server a save holds the operator's row under a key share lock until it
// ends (LockOperators): the row is taken for update first, so the check runs after any such
// save and every save after it finds the operator gone.
void lockForRemoval(mv::Connection &conn, const QString &period, const QString &code)
{
    // The value read is thrown away: the statement is run for its row lock, which lasts until the
    // transaction ends. It therefore has an effect only inside the transaction that also checks
    // and removes. Where transactions write alone there is nobody to lock out.
    if (!conn.transactionsWriteAlone())
        conn.scalar(QStringLiteral("select f_czybm from ") + operatorTable(period) + QStringLiteral(" where ")
                        + mv::textEquals(QStringLiteral("f_czybm")) + QStringLiteral(" for update"),
                    {code});
}

// The preset operator is ruled out first, without reading a table. Its code is compared trimmed,
// but with regard to case.
bool canDelete(mv::Connection &conn, const QString &period, const QString &code)
{
    return code.trimmed() != QLatin1String(MV_PRESET_OPERATOR) && !madeBills(conn, period, code);
}

} // namespace

TServiceResult ReseedRights(mv::Connection &conn)
{
    return RunUnitOfWork(
        conn,
        [](mv::Connection &conn) {
            // No result is looked at here, so only an exception from the rebuild turns the unit of
            // work into a failure.
            InitRightsTable(conn);
            return TServiceResult::done();
        },
        PrefixedFailure(QStringLiteral("权限表没有更新：")));
}

QList<TOperatorRow> ListOperators(mv::Connection &conn, const QString &period)
{
    QList<TOperatorRow> rows;
    QSqlQuery q = conn.query(QStringLiteral("Select * from ") + operatorTable(period) + QStringLiteral(" order by f_czybm"));
    while (q.next()) {
        const QString code = q.value(QStringLiteral("f_czybm")).toString();
        // Blanks and case are ignored for this test only. The code handed to the list stays as it
        // is stored, so it can be used to find the row again.
        if (UpperCaseAscii(code.trimmed()) == QLatin1String("ADMIN"))
            continue;
        rows.append({code, q.value(QStringLiteral("f_czymc")).toString(), q.value(QStringLiteral("f_ckbm")).toString()});
    }
    return rows;
}

std::optional<std::pair<bool, bool>> Permissions(mv::Connection &conn, const QString &period, const QString &code)
{
    QSqlQuery q = conn.query(QStringLiteral(" select f_ck,f_rk  from ") + operatorTable(period) + QStringLiteral(" where ")
                                 + mv::textEquals(QStringLiteral("f_czybm")),
                             {code});
    if (!q.next())
        return std::nullopt;
    // Trimming lets a "1" padded with blanks count as granted. A null reads as empty text and so
    // as not granted. The first of the pair is f_ck, the second f_rk, in the order of the select.
    return std::make_pair(q.value(0).toString().trimmed() == QLatin1String("1"), q.value(1).toString().trimmed() == QLatin1String("1"));
}

bool StoreRoomExists(mv::Connection &conn, const QString &period, const QString &code)
{
    // An empty code means no store room was entered, which is allowed, so no query is made. A code
    // of blanks is not empty and is looked up.
    if (code.isEmpty())
        return true;
    return conn
        .scalar(QStringLiteral(" select f_ckbm from ") + mv::periodTable(period, QStringLiteral("_ckda")) + QStringLiteral(" where ")
                    + mv::textEquals(QStringLiteral("f_ckbm")),
                {code})
        .isValid();
}

bool OperatorExists(mv::Connection &conn, const QString &period, const QString &code)
{
    return exists(conn, period, code);
}

// The row and its permissions take up to three statements. In one transaction, a permission that
// cannot be written takes the new row back with it.
TServiceResult AddOperator(mv::Connection &conn, const QString &period, const TOperatorEntry &entry)
{
    return inOneTransaction(
        conn, [&](mv::Connection &conn) { insertOperator(conn, period, entry); }, 1);
}

TServiceResult ChangeOperator(mv::Connection &conn, const QString &period, const TOperatorEntry &entry)
{
    return inOneTransaction(
        conn, [&](mv::Connection &conn) { updateOperator(conn, period, entry); }, 2);
}

TServiceResult SaveOperator(mv::Connection &conn, const QString &period, const TOperatorEntry &entry)
{
    bool stored = false;
    // This look-up runs before any unit of work is open, so nothing else would turn its exception
    // into a result. ChangeOperator and AddOperator each open their own transaction afterwards.
    try {
        stored = OperatorExists(conn, period, entry.code);
    } catch (const std::exception &e) {
        return failed(ErrorText(e));
    }
    return stored ? ChangeOperator(conn, period, entry) : AddOperator(conn, period, entry);
}

TServiceResult RenameOperator(mv::Connection &conn, const QString &period, const QString &oldCode, const TOperatorEntry &entry)
{
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            // The bills keep the code they were made under: an operator who made any stays
            // under that code, or the bills would name an operator nobody is.
            lockForRemoval(conn, period, oldCode);
            // Asked before the first write, so a refusal leaves both codes as they were.
            if (madeBills(conn, period, oldCode))
                return TServiceResult::refused(QStringLiteral("操作员编码：%1已经发生业务，不能修改！").arg(oldCode.trimmed()));
            // The new code may already belong to a stored operator. Then its name and store room
            // are overwritten, its password stays, and the mark is 2; otherwise a fresh row starts
            // with the new code as its password, and the mark is 1.
            const bool stored = exists(conn, period, entry.code);
            if (stored)
                updateOperator(conn, period, entry);
            else
                insertOperator(conn, period, entry);
            // This removes by the old code whatever was saved above, so oldCode and entry.code
            // must be different codes. The old rights are deleted, not carried over: the new code
            // holds just the rights granted to it by itself.
            removeOperator(conn, period, oldCode);
            return TServiceResult::done(stored ? 2 : 1);
        },
        PrefixedFailure(QStringLiteral("操作员编码") + oldCode + QStringLiteral("改为") + entry.code
                        + QStringLiteral("失败，没有保存任何修改：")));
}

bool TableHasRowsFor(mv::Connection &conn, const QString &period, const QString &table, const QString &code, const QString &column)
{
    return hasRowsFor(conn, period, table, code, column);
}

bool OperatorMadeBills(mv::Connection &conn, const QString &period, const QString &code)
{
    return madeBills(conn, period, code);
}

// Takes no lock, so the answer is good only for the moment it is asked, as for enabling a button.
// DeleteOperator asks again under the lock and does not rely on it.
bool CanDeleteOperator(mv::Connection &conn, const QString &period, const QString &code)
{
    return canDelete(conn, period, code);
}

TServiceResult DeleteOperator(mv::Connection &conn, const QString &period, const QString &code)
{
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &c) {
            lockForRemoval(c, period, code);
            // Asked on the connection that holds the lock and before anything is deleted; the
            // preset operator gets the same refusal as one with bills.
            if (!canDelete(c, period, code))
                return TServiceResult::refused(QStringLiteral("无法删除已发生业务的操作员!"));
            removeOperator(c, period, code);
            return TServiceResult::done();
        },
        DatabaseFailureReason);
}

TServiceResult ClearPassword(mv::Connection &conn, const QString &period, const QString &code)
{
    // The first value is the new password, the second finds the row. The login compares an
    // ordinary password exactly, so the operator must then type the code just as it was passed in
    // here.
    return inOneTransaction(conn, [&](mv::Connection &conn) {
        conn.run(QStringLiteral("Update ") + operatorTable(period) + QStringLiteral(" set f_czykl=? where ")
                     + mv::textEquals(QStringLiteral("f_czybm")),
                 {code, code});
    });
}

QSet<QString> RightNames(mv::Connection &conn, const QString &code)
{
    QSet<QString> names;
    // The join drops a granted code that has no row in tbqx, so such a right does not show up by
    // name.
    QSqlQuery q = conn.query(QStringLiteral("select qx.f_qxmc from tbczyqx czyqx,tbqx qx where qx.f_qxbm=czyqx.f_qxbm and ")
                                 + mv::textEquals(QStringLiteral("czyqx.f_czybm")),
                             {code});
    // Names go in upper-cased and trimmed, so a caller has to look one up in that same form. Two
    // rights whose names differ only in case or blanks around them become one entry.
    while (q.next())
        names.insert(UpperCaseAscii(q.value(0).toString().trimmed()));
    return names;
}

TServiceResult SaveRights(mv::Connection &conn, const QString &code, const QStringList &names)
{
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            // The old rights go first and the listed ones are written after, in the same
            // transaction. An empty list therefore leaves the operator with no rights at all.
            conn.run(QStringLiteral("Delete from tbCZYQX where ") + mv::textEquals(QStringLiteral("f_czybm")), {code});
            // The operator's code fills the first placeholder, the one in the select list. The
            // names follow in the order of their marks, so two names A and B give three values:
            // code, A, B.
            QVariantList values{code};
            QStringList marks;
            for (const QString &name : names) {
                values.append(name);
                marks.append(mv::textKey(QStringLiteral("?")));
            }
            // "in ()" with nothing between the brackets is no valid condition in standard SQL, so
            // the insert is skipped for an empty list. The right codes are taken from tbqx itself,
            // which is why an unknown name simply matches no row.
            if (!marks.isEmpty())
                conn.run(QStringLiteral("insert into tbczyqx(f_czybm,f_qxbm) select ?,f_qxbm from tbqx where ")
                             + mv::textKey(QStringLiteral("f_qxmc")) + QStringLiteral(" in (") + marks.join(QLatin1Char(','))
                             + QStringLiteral(")"),
                         values);
            return TServiceResult::done();
        },
        QStringLiteral("操作员权限保存失败!"));
}

} // namespace OperatorAdmin
