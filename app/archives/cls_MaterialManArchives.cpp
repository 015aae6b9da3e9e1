/*
 * Keeps material clerks in a flat table keyed on f_clybm. Saving goes through UpsertRow, deleting
 * runs its own statement, and the remaining methods only build SQL or turn a result row into
 * cells. The department is stored as a code and resolved to a name when listing or printing.
 */
#include "cls_MaterialManArchives.h"

#include "Database.h"
#include "cls_DataSet.h"
#include "fun_ArchivesShareFunction.h"

TMaterialMan::TMaterialMan(TDataSet **query, const QString &period) : TFlatDocuments(query, period) {}

int TMaterialMan::SaveRecord()
{
    return UpsertRow(TableName(QStringLiteral("_clyda")), {{QStringLiteral("f_clybm"), f_clybm}},
                     {{QStringLiteral("f_clymc"), f_clymc}, {QStringLiteral("f_bmbm"), f_bmbm}});
}

bool TMaterialMan::DeleteRecord()
{
    // True means the statement ran without throwing; the number of rows removed is not looked at
    // here.
    try {
        ExecArchiveSql(Conn(),
                       QStringLiteral("delete from ") + TableName(QStringLiteral("_clyda")) + QStringLiteral(" where ")
                           + mv::textEquals(QStringLiteral("f_clybm")),
                       {f_clybm});
        return true;
    } catch (const std::exception &) {
        KeepFailure();
        return false;
    }
}

QString TMaterialMan::MaxCodeSql(QVariantList &) const
{
    return QStringLiteral("select max(f_clybm) from ") + TableName(QStringLiteral("_clyda"));
}

QString TMaterialMan::ListSql(QVariantList &) const
{
    // The subquery keeps a clerk whose department is not found, and min() reduces several matching
    // departments to one name, so the clerk still gives one row.
    return QStringLiteral("Select distinct a.f_Clybm,a.f_Clymc,(select min(b.f_bmmc) from ") + TableName(QStringLiteral("_bmda"))
           + QStringLiteral(" b where ") + mv::textEquals(QStringLiteral("b.f_bmbm"), QStringLiteral("a.f_bmbm"))
           + QStringLiteral(") From ") + TableName(QStringLiteral("_clyda")) + QStringLiteral(" a order by a.f_Clybm");
}

QStringList TMaterialMan::RowCells(TDataSet &rows)
{
    // Cells are read by position and must follow the column order of ListSql.
    return {rows.text(0), rows.text(1), rows.text(2)};
}

QString TMaterialMan::PrintSql(QVariantList &) const
{
    return QStringLiteral("select a.f_clybm,a.f_clymc,(select min(b.f_bmmc) from ") + TableName(QStringLiteral("_bmda"))
           + QStringLiteral(" b where ") + mv::textEquals(QStringLiteral("b.f_bmbm"), QStringLiteral("a.f_bmbm"))
           + QStringLiteral(") as f_bmmc from ") + TableName(QStringLiteral("_clyda")) + QStringLiteral(" a order by a.f_clybm");
}
