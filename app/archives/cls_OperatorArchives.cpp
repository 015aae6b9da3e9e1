/*
 * Adapts the operator record to the OperatorAdmin routines: saving, deleting, renaming and the
 * existence check are passed on with the connection and period. Entry gathers the inherited fields
 * into the structure that saving and renaming send. Only the queries for the list and the highest
 * code are built here, and both filter out the administrator.
 */
#include "cls_OperatorArchives.h"

#include "Database.h"
#include "cls_DataSet.h"

namespace {

const QString kAdministrator = QStringLiteral("Admin");

// The condition carries one placeholder, so each caller appends kAdministrator to its values.
QString notAdministrator(const QString &column)
{
    return QStringLiteral("not (") + mv::textEquals(column) + QLatin1Char(')');
}

} // namespace

TOperator::TOperator(TDataSet **query, const QString &period) : TFlatDocuments(query, period) {}

TOperatorEntry TOperator::Entry() const
{
    TOperatorEntry entry;
    entry.code = f_czybm;
    entry.name = f_czymc;
    entry.storeCode = f_ckbm;
    return entry;
}

int TOperator::SaveRecord()
{
    const TServiceResult result = OperatorAdmin::SaveOperator(Conn(), m_sPeriod, Entry());
    // The insert or update number in saved counts only when the result is ok; otherwise the caller
    // gets 0.
    return result.ok() ? result.saved : 0;
}

bool TOperator::DeleteRecord()
{
    // Reduces the answer to yes or no; call Delete directly when the reason for a refusal is
    // needed.
    return Delete().ok();
}

TServiceResult TOperator::Delete()
{
    // The operator administration's rule: an operator who made anything stays.
    return OperatorAdmin::DeleteOperator(Conn(), m_sPeriod, f_czybm);
}

TServiceResult TOperator::Rename(const QString &oldCode)
{
    // Entry carries the new code in f_czybm, so the fields must already hold the new values while
    // oldCode names the row to replace.
    return OperatorAdmin::RenameOperator(Conn(), m_sPeriod, oldCode, Entry());
}

bool TOperator::CodeExists(mv::Connection &conn, const QString &period, const QString &code)
{
    return OperatorAdmin::OperatorExists(conn, period, code);
}

QString TOperator::MaxCodeSql(QVariantList &values) const
{
    values.append(kAdministrator);
    return QStringLiteral("select max(f_czybm) from ") + TableName(QStringLiteral("_czyda")) + QStringLiteral(" where ")
           + notAdministrator(QStringLiteral("f_czybm"));
}

QString TOperator::ListSql(QVariantList &values) const
{
    values.append(kAdministrator);
    return QStringLiteral("Select distinct a.f_Czybm,a.f_Czymc,(select min(b.f_ckmc) from ") + TableName(QStringLiteral("_ckda"))
           + QStringLiteral(" b where ") + mv::textEquals(QStringLiteral("b.f_ckbm"), QStringLiteral("a.f_ckbm"))
           + QStringLiteral(") From ") + TableName(QStringLiteral("_czyda")) + QStringLiteral(" a where ")
           + notAdministrator(QStringLiteral("a.f_czybm")) + QStringLiteral(" order by a.f_Czybm");
}

QStringList TOperator::RowCells(TDataSet &rows)
{
    return {rows.text(0), rows.text(1), rows.text(2)};
}
