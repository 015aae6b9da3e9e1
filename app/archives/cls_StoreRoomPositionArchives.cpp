#include "cls_StoreRoomPositionArchives.h"

#include "Database.h"
#include "dmd_ArchivesDataModule.h"
#include "dmd_DataModule.h"
#include "fun_ArchivesShareFunction.h"

namespace {

QString positionKey()
{
    return mv::textEquals(QStringLiteral("f_ckbm")) + QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_cwbm"));
}

} // namespace

TStoreRoomPosition::TStoreRoomPosition(TDataSet **query, const QString &period) : TFlatDocuments(query, period)
{
}

int TStoreRoomPosition::SaveRecord()
{
    TDataSet *q = Query();
    try {
        const QString table = TableName(QStringLiteral("_cwda"));
        CloseQuery(q);
        q->open(QStringLiteral("select f_ckbm from ") + table + QStringLiteral(" where ") + positionKey(), {f_ckbm, f_cwbm});
        const bool exists = !q->isEmpty();
        CloseQuery(q);
        if (!exists) {
            ExecArchiveSql(QStringLiteral("insert into ") + table + QStringLiteral("(f_ckbm,f_cwbm,f_bz) values(?,?,?)"),
                           {f_ckbm, f_cwbm, f_bz});
            return 1;
        }
        ExecArchiveSql(QStringLiteral("update ") + table + QStringLiteral(" set f_bz=? where ") + positionKey(),
                       {f_bz, f_ckbm, f_cwbm});
        return 2;
    } catch (const std::exception &) {
        CloseQuery(q);
        return 0;
    }
}

bool TStoreRoomPosition::DeleteRecord()
{
    try {
        ExecArchiveSql(QStringLiteral("delete from ") + TableName(QStringLiteral("_cwda")) + QStringLiteral(" where ")
                           + positionKey(),
                       {f_ckbm, f_cwbm});
        return true;
    } catch (const std::exception &) {
        CloseQuery(CreatePOSDM()->POSUpdate);
        return false;
    }
}

TFlatRows TStoreRoomPosition::ListRows(const QString &storeCode)
{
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
    return QStringLiteral("Select distinct f_cwbm,f_ckbm,f_bz From ") + TableName(QStringLiteral("_cwda"))
           + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_ckbm")) + QStringLiteral(" order by f_cwbm");
}

QStringList TStoreRoomPosition::RowCells(TDataSet &rows)
{
    return {rows.text(0), rows.text(2)};
}

QString TStoreRoomPosition::PrintSql(QVariantList &) const
{
    return QStringLiteral("select a.f_ckmc,b.f_cwbm,b.f_bz from ") + TableName(QStringLiteral("_ckda")) + QStringLiteral(" a,")
           + TableName(QStringLiteral("_cwda")) + QStringLiteral(" b where ") + mv::textEquals(QStringLiteral("a.f_ckbm"), QStringLiteral("b.f_ckbm"))
           + QStringLiteral(" order by a.f_ckbm,b.f_cwbm");
}
