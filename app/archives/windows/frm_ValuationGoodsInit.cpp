/*
 * Sets up the shared goods opening bill for the Valuation kind, with its own title, headings and
 * input messages.
 */
#include "frm_ValuationGoodsInit.h"

QPointer<TfrmValuationGoodsInit> frmValuationGoodsInit;

namespace {

// Used both by Columns() and by the constructor, so the two always name the document columns
// alike.
const char kValuationDocument[] = "入库单号";
const char kValuationDate[] = "入库单日期";

} // namespace

QList<TfrmOpeningBill::TColumnDef> TfrmValuationGoodsInit::Columns()
{
    return TfrmGoodsOpeningBill::Columns(kValuationDocument, kValuationDate);
}

TfrmValuationGoodsInit::TfrmValuationGoodsInit(QWidget *parent)
    : TfrmGoodsOpeningBill(TOpeningBillKind::Valuation, QStringLiteral("暂估材料初始化"), kValuationDocument, kValuationDate,
                           QStringLiteral("没有输入入库单号，请检查！"), QStringLiteral("入库单日期格式不对，格式如：2003.01.01"), parent)
{
    setObjectName(QStringLiteral("frmValuationGoodsInit"));
}
