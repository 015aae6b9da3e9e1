#include "cls_DepartmentArchives.h"

#include "Database.h"
#include "dmd_ArchivesDataModule.h"
#include "dmd_DataModule.h"
#include "fun_ArchivesShareFunction.h"

namespace {

const TTreeDocuments::Shape kShape = {QStringLiteral("_bmda"), QStringLiteral("f_bmbm"), QStringLiteral("f_bmmc"),
                                      QStringLiteral("BMJB"), QStringLiteral("部门编码："), false};

} // namespace

TDepartment::TDepartment(TDataSet **query, const QString &period) : TTreeDocuments(query, period, kShape)
{
}

int TDepartment::SaveRecord()
{
    TDataSet *q = Query();
    try {
        CloseQuery(q);
        q->open(QStringLiteral("select f_bmbm from ") + Table() + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_bmbm")),
                {f_bmbm});
        const bool exists = !q->isEmpty();
        CloseQuery(q);
        if (!exists) {
            bool ok = false;
            const int level = f_jb.trimmed().toInt(&ok);
            if (!ok)
                return 0;
            ExecArchiveSql(QStringLiteral("insert into ") + Table() + QStringLiteral("(f_bmbm,f_bmmc,f_fzr,f_jb,f_mj) values(?,?,?,?,1)"),
                           {f_bmbm, f_bmmc, f_fzr, level});
            return 1;
        }
        ExecArchiveSql(QStringLiteral("update ") + Table() + QStringLiteral(" set f_bmmc=?,f_fzr=? where ")
                           + mv::textEquals(QStringLiteral("f_bmbm")),
                       {f_bmmc, f_fzr, f_bmbm});
        return 2;
    } catch (const std::exception &) {
        CloseQuery(q);
        return 0;
    }
}

int TDepartment::LoadRecord()
{
    TDataSet *q = Query();
    try {
        CloseQuery(q);
        q->open(QStringLiteral("select * from ") + Table() + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_bmbm")),
                {f_bmbm});
        if (q->isEmpty()) {
            CloseQuery(q);
            return 0;
        }
        f_bmbm = q->text(QStringLiteral("f_bmbm"));
        f_bmmc = q->text(QStringLiteral("f_bmmc"));
        f_fzr = q->text(QStringLiteral("f_fzr"));
        f_jb = q->text(QStringLiteral("f_jb"));
        f_mj = q->text(QStringLiteral("f_mj"));
        CloseQuery(q);
        return 1;
    } catch (const std::exception &) {
        CloseQuery(q);
        return 0;
    }
}

bool TDepartment::DeleteRecord()
{
    try {
        ExecArchiveSql(QStringLiteral("delete from ") + Table() + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_bmbm")),
                       {f_bmbm});
        return true;
    } catch (const std::exception &) {
        CloseQuery(CreatePOSDM()->POSUpdate);
        return false;
    }
}

void TDepartment::FillTreeLevel(const QString &level, QTreeWidget *tree, QTreeWidgetItem *node)
{
    FillLevel(level, tree, node, true);
}

QString TDepartment::GetNextCode(const QString &parentCode, int segmentLength)
{
    return NextCode(parentCode, segmentLength);
}

void TDepartment::UpdateParentLeafFlag(const QString &code, bool childAdded)
{
    SetParentLeafFlag(code, childAdded);
}
