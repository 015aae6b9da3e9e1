#include "cls_GoodsSupplierArchives.h"

#include "Database.h"
#include "dmd_ArchivesDataModule.h"
#include "dmd_DataModule.h"
#include "fun_ArchivesShareFunction.h"

namespace {

const TTreeDocuments::Shape kShape = {QStringLiteral("_gysda"), QStringLiteral("f_gysbm"), QStringLiteral("f_gysmc"),
                                      QStringLiteral("GYSJB"), QStringLiteral("供应商编码："), true};

} // namespace

TGoodsSupplier::TGoodsSupplier(TDataSet **query, const QString &period) : TTreeDocuments(query, period, kShape)
{
}

int TGoodsSupplier::SaveRecord()
{
    TDataSet *q = Query();
    try {
        CloseQuery(q);
        q->open(QStringLiteral("select f_gysbm from ") + Table() + QStringLiteral(" where ")
                    + mv::textEquals(QStringLiteral("f_gysbm")),
                {f_gysbm});
        const bool exists = !q->isEmpty();
        CloseQuery(q);
        if (!exists) {
            bool ok = false;
            const int level = f_jb.trimmed().toInt(&ok);
            if (!ok)
                return 0;
            ExecArchiveSql(QStringLiteral("insert into ") + Table()
                               + QStringLiteral("(f_gysbm,f_gysmc,f_zjf,f_gyslb,f_Zczj,f_zxcl,f_yzbm,f_dz,f_dh,f_cz,f_http,"
                                                "f_email,f_khh,f_zh,f_sh,f_fr,f_lxr,f_snw,f_gyslx,f_jb,f_mj) "
                                                "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1)"),
                           {f_gysbm, f_gysmc, f_zjf, f_gyslb, f_Zczj, f_zxcl, f_yzbm, f_dz, f_dh, f_cz, f_http, f_email,
                            f_khh, f_zh, f_sh, f_fr, f_lxr, f_snw, f_gyslx, level});
            return 1;
        }
        ExecArchiveSql(QStringLiteral("update ") + Table()
                           + QStringLiteral(" set f_gysmc=?,f_zjf=?,f_gyslb=?,f_Zczj=?,f_zxcl=?,f_yzbm=?,f_dz=?,f_dh=?,f_cz=?,"
                                            "f_http=?,f_email=?,f_khh=?,f_zh=?,f_sh=?,f_lxr=?,f_fr=?,f_snw=?,f_gyslx=? where ")
                           + mv::textEquals(QStringLiteral("f_gysbm")),
                       {f_gysmc, f_zjf, f_gyslb, f_Zczj, f_zxcl, f_yzbm, f_dz, f_dh, f_cz, f_http, f_email, f_khh, f_zh,
                        f_sh, f_lxr, f_fr, f_snw, f_gyslx, f_gysbm});
        return 2;
    } catch (const std::exception &) {
        CloseQuery(q);
        return 0;
    }
}

int TGoodsSupplier::LoadRecord()
{
    TDataSet *q = Query();
    try {
        CloseQuery(q);
        q->open(QStringLiteral("select * from ") + Table() + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_gysbm")),
                {f_gysbm});
        if (q->isEmpty()) {
            CloseQuery(q);
            return 0;
        }
        QString *const fields[] = {&f_gysbm, &f_gysmc, &f_zjf, &f_gyslb, &f_Zczj, &f_zxcl, &f_yzbm,
                                   &f_dz,    &f_dh,    &f_cz,  &f_http,  &f_email, &f_khh, &f_zh,
                                   &f_sh,    &f_fr,    &f_lxr, &f_snw,   &f_gyslx, &f_jb,  &f_mj};
        const char *const columns[] = {"f_gysbm", "f_gysmc", "f_zjf",   "f_gyslb", "f_zczj", "f_zxcl", "f_yzbm",
                                       "f_dz",    "f_dh",    "f_cz",    "f_http",  "f_email", "f_khh", "f_zh",
                                       "f_sh",    "f_fr",    "f_lxr",   "f_snw",   "f_gyslx", "f_jb",  "f_mj"};
        for (int i = 0; i < 21; ++i)
            *fields[i] = q->text(QString::fromLatin1(columns[i]));
        CloseQuery(q);
        return 1;
    } catch (const std::exception &) {
        CloseQuery(q);
        return 0;
    }
}

bool TGoodsSupplier::DeleteRecord()
{
    try {
        ExecArchiveSql(QStringLiteral("delete from ") + Table() + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_gysbm")),
                       {f_gysbm});
        return true;
    } catch (const std::exception &) {
        CloseQuery(CreatePOSDM()->POSUpdate);
        return false;
    }
}

void TGoodsSupplier::FillTreeLevel(const QString &level, QTreeWidget *tree, QTreeWidgetItem *node)
{
    FillLevel(level, tree, node, false);
}

QString TGoodsSupplier::GetNextCode(const QString &parentCode, int segmentLength)
{
    return NextCode(parentCode, segmentLength);
}

void TGoodsSupplier::UpdateParentLeafFlag(const QString &code, bool childAdded)
{
    SetParentLeafFlag(code, childAdded);
}
