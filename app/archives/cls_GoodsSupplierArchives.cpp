/*
 * Supplies the supplier columns and SQL, while TTreeDocuments runs the steps around them.
 * SaveRecord passes two callbacks to SaveByCode, which looks the code up and runs at most one of
 * them. LoadRecord receives the opened row in a callback and copies it into the inherited fields,
 * which serve as input and output alike. The caller therefore fills f_gysbm before loading or
 * deleting, and the other fields before saving.
 */
#include "cls_GoodsSupplierArchives.h"

#include "Database.h"
#include "cls_DataSet.h"
#include "fun_ArchivesShareFunction.h"

namespace {

// The values follow the member order of Shape; the closing true and false are leafFromFlag and
// clearOnFill.
const TTreeDocuments::Shape kShape = {QStringLiteral("_gysda"),
                                      QStringLiteral("f_gysbm"),
                                      QStringLiteral("f_gysmc"),
                                      QStringLiteral("GYSJB"),
                                      QStringLiteral("供应商编码："),
                                      true,
                                      false};

} // namespace

TGoodsSupplier::TGoodsSupplier(TDataSet **query, const QString &period) : TTreeDocuments(query, period, kShape) {}

int TGoodsSupplier::SaveRecord()
{
    return SaveByCode(
        f_gysbm, f_jb,
        [this](int level) {
            // The level is bound as the integer SaveByCode parsed, not as the text in f_jb; the
            // literal 1 makes the new row a leaf.
            ExecArchiveSql(Conn(),
                           QStringLiteral("insert into ") + Table()
                               + QStringLiteral("(f_gysbm,f_gysmc,f_zjf,f_gyslb,f_Zczj,f_zxcl,f_yzbm,f_dz,f_dh,f_cz,f_http,"
                                                "f_email,f_khh,f_zh,f_sh,f_fr,f_lxr,f_snw,f_gyslx,f_jb,f_mj) "
                                                "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1)"),
                           {f_gysbm, f_gysmc, f_zjf, f_gyslb, f_Zczj, f_zxcl, f_yzbm, f_dz,  f_dh,    f_cz,
                            f_http,  f_email, f_khh, f_zh,    f_sh,   f_fr,   f_lxr,  f_snw, f_gyslx, level});
        },
        [this] {
            // Values bind by position: f_lxr comes before f_fr here, the reverse of the insert,
            // and the code comes last for the where clause.
            ExecArchiveSql(Conn(),
                           QStringLiteral("update ") + Table()
                               + QStringLiteral(" set f_gysmc=?,f_zjf=?,f_gyslb=?,f_Zczj=?,f_zxcl=?,f_yzbm=?,f_dz=?,f_dh=?,f_cz=?,"
                                                "f_http=?,f_email=?,f_khh=?,f_zh=?,f_sh=?,f_lxr=?,f_fr=?,f_snw=?,f_gyslx=? where ")
                               + mv::textEquals(QStringLiteral("f_gysbm")),
                           {f_gysmc, f_zjf, f_gyslb, f_Zczj, f_zxcl, f_yzbm, f_dz, f_dh, f_cz, f_http, f_email, f_khh, f_zh, f_sh, f_lxr,
                            f_fr, f_snw, f_gyslx, f_gysbm});
        });
}

int TGoodsSupplier::LoadRecord()
{
    return LoadByCode(f_gysbm, [this](TDataSet &row) {
        // Entry i here is filled from entry i of columns, so a new field needs the same place in
        // both arrays and a higher loop bound.
        QString *const fields[] = {&f_gysbm, &f_gysmc, &f_zjf, &f_gyslb, &f_Zczj, &f_zxcl, &f_yzbm, &f_dz,    &f_dh, &f_cz, &f_http,
                                   &f_email, &f_khh,   &f_zh,  &f_sh,    &f_fr,   &f_lxr,  &f_snw,  &f_gyslx, &f_jb, &f_mj};
        const char *const columns[] = {"f_gysbm", "f_gysmc", "f_zjf", "f_gyslb", "f_zczj",  "f_zxcl", "f_yzbm",
                                       "f_dz",    "f_dh",    "f_cz",  "f_http",  "f_email", "f_khh",  "f_zh",
                                       "f_sh",    "f_fr",    "f_lxr", "f_snw",   "f_gyslx", "f_jb",   "f_mj"};
        for (int i = 0; i < 21; ++i)
            *fields[i] = row.text(QString::fromLatin1(columns[i]));
    });
}

bool TGoodsSupplier::DeleteRecord()
{
    return DeleteByCode(f_gysbm);
}
