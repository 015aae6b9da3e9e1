#include "cls_OperatorArchives.h"

#include "Database.h"
#include "dmd_ArchivesDataModule.h"
#include "dmd_DataModule.h"
#include "fun_ArchivesShareFunction.h"

namespace {

const QString kAdministrator = QStringLiteral("Admin");

QString notAdministrator(const QString &column)
{
    return QStringLiteral("not (") + mv::textEquals(column) + QLatin1Char(')');
}

} // namespace

TOperator::TOperator(TDataSet **query, const QString &period) : TFlatDocuments(query, period)
{
}

int TOperator::SaveRecord()
{
    TDataSet *q = Query();
    try {
        const QString table = TableName(QStringLiteral("_czyda"));
        CloseQuery(q);
        q->open(QStringLiteral("select f_czybm from ") + table + QStringLiteral(" where ")
                    + mv::textEquals(QStringLiteral("f_czybm")),
                {f_czybm});
        const bool exists = !q->isEmpty();
        CloseQuery(q);
        if (!exists) {
            // A new operator logs in with its code as password until it changes it.
            ExecArchiveSql(QStringLiteral("Insert into ") + table + QStringLiteral("(f_czybm,f_czymc,f_ckbm,f_czykl) values(?,?,?,?)"),
                           {f_czybm, f_czymc, f_ckbm, f_czybm});
            return 1;
        }
        ExecArchiveSql(QStringLiteral("update ") + table + QStringLiteral(" set f_czymc=?,f_Ckbm=? where ")
                           + mv::textEquals(QStringLiteral("f_czybm")),
                       {f_czymc, f_ckbm, f_czybm});
        return 2;
    } catch (const std::exception &) {
        CloseQuery(q);
        return 0;
    }
}

bool TOperator::DeleteRecord()
{
    try {
        ExecArchiveSql(QStringLiteral("delete from ") + TableName(QStringLiteral("_czyda")) + QStringLiteral(" where ")
                           + mv::textEquals(QStringLiteral("f_czybm")),
                       {f_czybm});
        return true;
    } catch (const std::exception &) {
        CloseQuery(CreatePOSDM()->POSUpdate);
        return false;
    }
}

bool TOperator::CodeExists(const QString &period, const QString &code)
{
    TDataSet *q = CreatePOSDM()->POSUpdate;
    CloseQuery(q);
    q->open(QStringLiteral("select f_czybm from ") + mv::periodTable(period, QStringLiteral("_czyda"))
                + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_czybm")),
            {code});
    const bool found = !q->isEmpty();
    CloseQuery(q);
    return found;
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
