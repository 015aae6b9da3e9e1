/*
 * Keeps store rooms in a flat table keyed on f_ckbm. SaveRecord hands key and descriptive columns
 * to UpsertRow, DeleteRecord runs its own statement, and the query methods return SQL without
 * bound values.
 */
#include "cls_StoreRoomArchives.h"

#include "Database.h"
#include "cls_DataSet.h"
#include "fun_ArchivesShareFunction.h"

TStoreRoom::TStoreRoom(TDataSet **query, const QString &period) : TFlatDocuments(query, period) {}

int TStoreRoom::SaveRecord()
{
    return UpsertRow(TableName(QStringLiteral("_ckda")), {{QStringLiteral("f_ckbm"), f_ckbm}},
                     {{QStringLiteral("f_ckmc"), f_ckmc},
                      {QStringLiteral("f_dh"), f_dh},
                      {QStringLiteral("f_ip"), f_ip},
                      {QStringLiteral("f_fzr"), f_fzr}});
}

bool TStoreRoom::DeleteRecord()
{
    // A database error is kept through KeepFailure and reported as false, so no standard exception
    // from the delete reaches the caller.
    try {
        ExecArchiveSql(Conn(),
                       QStringLiteral("delete from ") + TableName(QStringLiteral("_ckda")) + QStringLiteral(" where ")
                           + mv::textEquals(QStringLiteral("f_ckbm")),
                       {f_ckbm});
        return true;
    } catch (const std::exception &) {
        KeepFailure();
        return false;
    }
}

QString TStoreRoom::MaxCodeSql(QVariantList &) const
{
    return QStringLiteral("select max(f_ckbm) from ") + TableName(QStringLiteral("_ckda"));
}

QString TStoreRoom::ListSql(QVariantList &) const
{
    return QStringLiteral("Select distinct f_ckbm,f_ckmc,f_fzr,f_dh,f_ip From ") + TableName(QStringLiteral("_ckda"))
           + QStringLiteral(" order by f_ckbm");
}

QStringList TStoreRoom::RowCells(TDataSet &rows)
{
    // Positions follow ListSql, where the person in charge stands before telephone and IP address;
    // SaveRecord names them in another order.
    return {rows.text(0), rows.text(1), rows.text(2), rows.text(3), rows.text(4)};
}

QString TStoreRoom::PrintSql(QVariantList &) const
{
    // The printout takes only three of the five listed columns, so a change to ListSql does not
    // carry over to it.
    return QStringLiteral("select f_ckbm,f_ckmc,f_fzr from ") + TableName(QStringLiteral("_ckda")) + QStringLiteral(" order by f_ckbm");
}
