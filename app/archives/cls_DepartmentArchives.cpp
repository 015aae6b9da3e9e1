#include "cls_DepartmentArchives.h"

#include "Database.h"
#include "dmd_ArchivesDataModule.h"
#include "dmd_DataModule.h"
#include "fun_ArchivesShareFunction.h"

namespace {

const TTreeDocuments::Shape kShape = {QStringLiteral("_bmda"), QStringLiteral("f_bmbm"), QStringLiteral("f_bmmc"),
                                      QStringLiteral("BMJB"), QStringLiteral("部门编码："), false, true};

} // namespace

TDepartment::TDepartment(TDataSet **query, const QString &period) : TTreeDocuments(query, period, kShape)
{
}

int TDepartment::SaveRecord()
{
    return SaveByCode(
        f_bmbm, f_jb,
        [this](int level) {
            ExecArchiveSql(QStringLiteral("insert into ") + Table() + QStringLiteral("(f_bmbm,f_bmmc,f_fzr,f_jb,f_mj) values(?,?,?,?,1)"),
                           {f_bmbm, f_bmmc, f_fzr, level});
        },
        [this] {
            ExecArchiveSql(QStringLiteral("update ") + Table() + QStringLiteral(" set f_bmmc=?,f_fzr=? where ")
                               + mv::textEquals(QStringLiteral("f_bmbm")),
                           {f_bmmc, f_fzr, f_bmbm});
        });
}

int TDepartment::LoadRecord()
{
    return LoadByCode(f_bmbm, [this](TDataSet &row) {
        f_bmbm = row.text(QStringLiteral("f_bmbm"));
        f_bmmc = row.text(QStringLiteral("f_bmmc"));
        f_fzr = row.text(QStringLiteral("f_fzr"));
        f_jb = row.text(QStringLiteral("f_jb"));
        f_mj = row.text(QStringLiteral("f_mj"));
    });
}

bool TDepartment::DeleteRecord()
{
    return DeleteByCode(f_bmbm);
}
