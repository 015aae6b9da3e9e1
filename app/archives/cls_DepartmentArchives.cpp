/*
 * Binds the department fields to the shared tree-record base: kShape names the table, its code and
 * name columns and the level scheme, and the three record methods pass the fields on.
 */
#include "cls_DepartmentArchives.h"

#include "Database.h"
#include "cls_DataSet.h"
#include "fun_ArchivesShareFunction.h"

namespace {

const TTreeDocuments::Shape kShape = {QStringLiteral("_bmda"),
                                      QStringLiteral("f_bmbm"),
                                      QStringLiteral("f_bmmc"),
                                      QStringLiteral("BMJB"),
                                      QStringLiteral("部门编码："),
                                      false,
                                      true};

} // namespace

TDepartment::TDepartment(TDataSet **query, const QString &period) : TTreeDocuments(query, period, kShape) {}

int TDepartment::SaveRecord()
{
    // The column name and the value of f_fzr travel as a pair and must stay matched with those in
    // LoadRecord.
    return SaveNamedRow(f_bmbm, f_bmmc, QStringLiteral("f_fzr"), f_fzr, f_jb);
}

int TDepartment::LoadRecord()
{
    return LoadNamedRow(f_bmbm, f_bmmc, QStringLiteral("f_fzr"), f_fzr, f_jb, f_mj);
}

bool TDepartment::DeleteRecord()
{
    return DeleteByCode(f_bmbm);
}
