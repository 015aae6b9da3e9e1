/*
 * Keeps the positions of store rooms, with store room code and position name together as the key.
 * The inherited f_ckbm is shared state: it is part of the key when saving and deleting, and it
 * selects the store room for the list and the highest code. Printing ignores it and covers all
 * store rooms.
 */
#include "cls_StoreRoomPositionArchives.h"

#include "Database.h"
#include "cls_DataSet.h"
#include "fun_ArchivesShareFunction.h"

namespace {

QString positionKey()
{
    // Two placeholders in a fixed order: the store room is bound first, then the position.
    return mv::textEquals(QStringLiteral("f_ckbm")) + QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_cwbm"));
}

} // namespace

TStoreRoomPosition::TStoreRoomPosition(TDataSet **query, const QString &period) : TFlatDocuments(query, period) {}

int TStoreRoomPosition::SaveRecord()
{
    return UpsertRow(TableName(QStringLiteral("_cwda")), {{QStringLiteral("f_ckbm"), f_ckbm}, {QStringLiteral("f_cwbm"), f_cwbm}},
                     {{QStringLiteral("f_bz"), f_bz}});
}

bool TStoreRoomPosition::DeleteRecord()
{
    try {
        ExecArchiveSql(Conn(),
                       QStringLiteral("delete from ") + TableName(QStringLiteral("_cwda")) + QStringLiteral(" where ") + positionKey(),
                       {f_ckbm, f_cwbm});
        return true;
    } catch (const std::exception &) {
        KeepFailure();
        return false;
    }
}

TFlatRows TStoreRoomPosition::ListRows(const QString &storeCode)
{
    // ListSql binds f_ckbm, so it must be set before the base listing runs. The record keeps this
    // store room afterwards, and a later save or delete uses it.
    f_ckbm = storeCode;
    return TFlatDocuments::ListRows();
}

QString TStoreRoomPosition::MaxCodeSql(QVariantList &values) const
{
    values.append(f_ckbm);
    return QStringLiteral("select max(f_cwbm) from ") + TableName(QStringLiteral("_cwda")) + QStringLiteral(" where ")
           + mv::textEquals(QStringLiteral("f_ckbm"));
}

QString TStoreRoomPosition::ListSql(QVariantList &values) const
{
    values.append(f_ckbm);
    return QStringLiteral("Select distinct f_cwbm,f_ckbm,f_bz From ") + TableName(QStringLiteral("_cwda")) + QStringLiteral(" where ")
           + mv::textEquals(QStringLiteral("f_ckbm")) + QStringLiteral(" order by f_cwbm");
}

QStringList TStoreRoomPosition::RowCells(TDataSet &rows)
{
    // Column 1 is the store room code, the same for the whole list, so it is skipped.
    return {rows.text(0), rows.text(2)};
}

QString TStoreRoomPosition::PrintSql(QVariantList &) const
{
    // The join leaves out store rooms without positions and positions whose store room has no row.
    return QStringLiteral("select a.f_ckmc,b.f_cwbm,b.f_bz from ") + TableName(QStringLiteral("_ckda")) + QStringLiteral(" a,")
           + TableName(QStringLiteral("_cwda")) + QStringLiteral(" b where ")
           + mv::textEquals(QStringLiteral("a.f_ckbm"), QStringLiteral("b.f_ckbm")) + QStringLiteral(" order by a.f_ckbm,b.f_cwbm");
}
