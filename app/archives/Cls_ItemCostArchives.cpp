/*
 * Binds the item-cost fields to the shared tree-record base: kShape names the table suffix, the
 * code and name columns and the level scheme, and save, load and delete hand the fields on.
 */
#include "Cls_ItemCostArchives.h"

#include "Database.h"
#include "fun_ArchivesShareFunction.h"

namespace {

const TTreeDocuments::Shape kShape = {QStringLiteral("_xmcbda"),
                                      QStringLiteral("f_xmbm"),
                                      QStringLiteral("f_xmmc"),
                                      QStringLiteral("XMCBJB"),
                                      QStringLiteral("项目编码："),
                                      false,
                                      true};

} // namespace

TItemCost::TItemCost(TDataSet **query, const QString &period) : TTreeDocuments(query, period, kShape) {}

int TItemCost::SaveRecord()
{
    return SaveNamedRow(f_xmbm, f_xmmc, QStringLiteral("f_bz"), f_bz, f_jb);
}

int TItemCost::LoadRecord()
{
    // Unlike the save, the load also takes f_mj, so the leaf flag is read here but never written
    // from this field.
    return LoadNamedRow(f_xmbm, f_xmmc, QStringLiteral("f_bz"), f_bz, f_jb, f_mj);
}

bool TItemCost::DeleteRecord()
{
    return DeleteByCode(f_xmbm);
}
