/*
 * Runs the entry of a profit-and-loss bill on the shared stock window: the base class drives grid,
 * costing and save, and calls the overrides here to reach the lines in FSyBill. The constructor
 * must create FSyBill and set the column indexes before Setup builds the window. Head values live
 * in FStoreCode and FProfitLossType beside the texts shown, are tested by CheckHead and are copied
 * into every line by FillHeadFields before SaveLines writes them. LoadLines goes the other way and
 * takes the head from the first line.
 */
#include "frm_indecreaseinstore.h"

#include "RowFlag.h"
#include "AdvGrids.h"
#include "fun_BillNumber.h"
#include "fun_BillShare.h"
#include "fun_PublicUnit.h"
#include "fun_StockBillData.h"
#include "fun_indecrease.h"
#include "var_GlobeUnit.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

QPointer<Tfrmindecreaseinstore> frmindecreaseinstore;

namespace {

// The initializers are positional and mostly strings, so two swapped entries would still compile;
// keep them in the field order of TStockBillKind.
TStockBillKind profitLossKind()
{
    return {
        QStringLiteral("损溢单录入"), QStringLiteral("syd"),          QStringLiteral("材料损溢单"), bnProfitLoss, QStringLiteral("_clsy"),
        QStringLiteral("f_ckbm"),     QStringLiteral("损溢单单据号"), QStringLiteral("损溢单"),     slProfitLoss};
}

} // namespace

Tfrmindecreaseinstore::Tfrmindecreaseinstore(QWidget *parent) : Tfrmmoveinstore(parent, profitLossKind())
{
    setObjectName(QStringLiteral("frmindecreaseinstore"));
    frmindecreaseinstore = this;
    FSyBill = std::make_unique<TsyStoreClass>();
    // These indexes must match the order of Columns(), counted from 0: material, specification and
    // unit keep the defaults 0 to 2, so the position is 3 and the amount 8.
    Cols.position = 3;
    Cols.batch = 4;
    Cols.direction = 5;
    Cols.quantity = 6;
    Cols.price = 7;
    Cols.amount = 8;
    Setup();
}

Tfrmindecreaseinstore::~Tfrmindecreaseinstore()
{
    // The global may already point to a newer window, so it is cleared only while it still names
    // this one.
    if (frmindecreaseinstore == this)
        frmindecreaseinstore = nullptr;
}

void Tfrmindecreaseinstore::FormClose()
{
    // Names TStockBillWindow directly, so a close step belonging to the move window is not run.
    TStockBillWindow::FormClose();
    if (frmindecreaseinstore == this)
        frmindecreaseinstore = nullptr;
}

QList<TBillEntryWindow::TColumnDef> Tfrmindecreaseinstore::Columns() const
{
    return {{QStringLiteral("材料名称"), 169, Qt::AlignLeft},   {QStringLiteral("规格型号"), 60, Qt::AlignLeft},
            {QStringLiteral("计量单位"), 53, Qt::AlignHCenter}, {QStringLiteral("仓位"), 57, Qt::AlignLeft},
            {QStringLiteral("批次"), 54, Qt::AlignLeft},        {QStringLiteral("方式"), 51, Qt::AlignLeft},
            {QStringLiteral("数量"), 74, Qt::AlignRight},       {QStringLiteral("单价"), 71, Qt::AlignRight},
            {QStringLiteral("金额"), 97, Qt::AlignRight}};
}

void Tfrmindecreaseinstore::BuildHead()
{
    edtckmc = AddEdit("edtckmc");
    edtsylx = AddEdit("edtsylx");
    AddHeadRow({{QStringLiteral("仓库名称"), edtckmc, 0}, {QStringLiteral("损溢类型"), edtsylx, 0}});
    lstsylx = AddTypeList(edtsylx, ProfitLossTypeNames());
    AddHeadField({edtdjh, nullptr, nullptr, edtckmc, nullptr});
    AddHeadField({edtckmc, nullptr, edtdjh, edtsylx, [this] {
                      // With a store room bound to the operator there is nothing to look up, and
                      // the cursor goes straight to the type.
                      if (!FOperatorStore.isEmpty()) {
                          edtsylx->setFocus();
                          return;
                      }
                      FLink->LookupStoreRoom(0, edtckmc->text().trimmed(), FLookupData.get(), panparent, edtckmc->x(),
                                             edtckmc->y() + edtckmc->height(), 120, 120, FStoreInfo, edtckmc, edtsylx, clInfoBk);
                      // The lookup fills FStoreInfo; the code and name reach the head only when
                      // CommitLookups runs after it.
                      AfterLookup([this] { CommitLookups(); });
                  }});
    AddHeadField({edtsylx, edtckmc, edtckmc, sgdinput, [this] { ShowTypeList(edtsylx); }});
    AddHeadField({edtbz, nullptr, nullptr, nullptr, [] {}});
    SetCellEditorPrevious(edtsylx);
}

// ---------------------------------------------------------------------------------------------
// Lines

TStockLineRef Tfrmindecreaseinstore::LineRef(int index)
{
    return StockLineRef(*FSyBill->Records.GetItem(index));
}

int Tfrmindecreaseinstore::CountLines() const
{
    // FSyBill is null until the constructor has created it; the count is 0 until then.
    return FSyBill ? FSyBill->Records.GetCount() : 0;
}

void Tfrmindecreaseinstore::AppendLine()
{
    FSyBill->Records.Add()->f_syfx = g_sLossText;
}

void Tfrmindecreaseinstore::InsertLineAt(int index)
{
    FSyBill->Records.Insert(index)->f_syfx = g_sLossText;
}

void Tfrmindecreaseinstore::RemoveLineAt(int index)
{
    FSyBill->Records.Delete(index);
}

void Tfrmindecreaseinstore::ClearLines()
{
    FSyBill->Records.Clear();
}

// Picking a material again on a surplus line also turns its direction back to loss. The cell is
// written even when the row has no line yet.
void Tfrmindecreaseinstore::MaterialPicked(int row)
{
    // A new line starts as a loss.
    if (TsyStoreRecord *l = row <= CountLines() ? FSyBill->Records.GetItem(row - 1) : nullptr)
        l->f_syfx = g_sLossText;
    SetCell(Cols.direction, row, g_sLossText);
}

void Tfrmindecreaseinstore::SetLinePosition(int row, const QString &position)
{
    if (row >= 1 && row <= CountLines())
        FSyBill->Records.GetItem(row - 1)->f_cwbm = position;
}

void Tfrmindecreaseinstore::ShowLineExtras(int row)
{
    const TsyStoreRecord &l = *FSyBill->Records.GetItem(row - 1);
    SetCell(Cols.position, row, l.f_cwbm);
    // The direction shown follows the sign of the stored quantity: 5 shows surplus, -5 shows loss,
    // and 0 shows loss too.
    SetCell(Cols.direction, row, l.f_sl > 0 ? g_sSurplusText : g_sLossText);
}

// Grid cells hold magnitudes, so the sign comes from the line's direction: a surplus of 10 and a
// loss of 4 total 6. Row r is line r - 1, and a row without a line counts as positive.
double Tfrmindecreaseinstore::TotalSign(int row) const
{
    if (row < 1 || row > CountLines())
        return 1;
    return FSyBill->Records.GetItem(row - 1)->f_syfx == g_sSurplusText ? 1 : -1;
}

// ---------------------------------------------------------------------------------------------
// Head

void Tfrmindecreaseinstore::CommitLookups()
{
    // An empty code means no store room was picked, and the earlier one stays.
    if (!FStoreInfo.f_ckbm.isEmpty()) {
        FStoreCode = FStoreInfo.f_ckbm;
        edtckmc->setText(FStoreInfo.f_ckmc);
    }
}

void Tfrmindecreaseinstore::TypePicked(QListWidget *list, int row)
{
    if (row < 0 || row >= list->count())
        return;
    edtsylx->setText(list->item(row)->text());
    // The row index itself is stored as the type, so the list must keep the order that
    // ProfitLossTypeName reads back; picking the third entry stores 2.
    FProfitLossType = row;
}

QWidget *Tfrmindecreaseinstore::EditAboveGrid() const
{
    return edtsylx;
}

QWidget *Tfrmindecreaseinstore::FirstHeadEdit() const
{
    return FOperatorStore.isEmpty() ? edtckmc : edtsylx;
}

QString Tfrmindecreaseinstore::StockStore() const
{
    return FStoreCode;
}

QLineEdit *Tfrmindecreaseinstore::StockStoreEdit() const
{
    return edtckmc;
}

void Tfrmindecreaseinstore::TakeOperatorStore(const QString &code, const QString &name)
{
    FStoreCode = code;
    edtckmc->setText(name);
    // Read-only keeps the name from drifting away from the bound code, which ClearHead also leaves
    // in place.
    edtckmc->setReadOnly(true);
}

void Tfrmindecreaseinstore::ClearHead()
{
    FStoreInfo = TCangKuInfo();
    FPositionInfo = TcangWeiInfo();
    if (FOperatorStore.isEmpty()) {
        FStoreCode.clear();
        edtckmc->clear();
    }
    edtsylx->clear();
    FProfitLossType = 0;
}

bool Tfrmindecreaseinstore::CheckHead()
{
    // Typing in the edit changes the name but not FStoreCode, so the pair is checked together
    // before the save.
    if (!CheckStoreRoomCodeName(MainConnection(), FStoreCode, edtckmc->text())) {
        ShowError(QStringLiteral("仓库编码和名称为空或不一致"));
        edtckmc->setFocus();
        return false;
    }
    // The text is tested because FProfitLossType cannot tell: its cleared value 0 is also the
    // index of the first type.
    if (edtsylx->text().trimmed().isEmpty()) {
        ShowError(QStringLiteral("损溢类型不能为空"));
        edtsylx->setFocus();
        return false;
    }
    return true;
}

// Each line carries a full copy of the head, which is why LoadLines can restore it from one line.
void Tfrmindecreaseinstore::FillHeadFields(const QString &number, const QString &remark)
{
    for (int i = 0; i < FSyBill->Records.GetCount(); ++i) {
        TsyStoreRecord &l = *FSyBill->Records.GetItem(i);
        l.f_syrq = BillDate();
        l.f_djh = number;
        l.f_ckbm = FStoreCode;
        l.f_sylx = FProfitLossType;
        l.f_zdrbm = g_sOperatorCode;
        l.f_bz = remark;
        l.f_scbz = QStringLiteral(MV_ROW_LIVE);
    }
}

TServiceResult Tfrmindecreaseinstore::SaveLines(const TBillEditState &edit)
{
    return SaveProfitLossBill(MainConnection(), FSyBill->Records, edit);
}

bool Tfrmindecreaseinstore::LoadLines(const QString &number, QByteArray *stamp)
{
    // Loading into a local collection leaves the bill on screen untouched when the load fails.
    TsyStoreRecords lines;
    if (!LoadBillForChange(MainConnection(), number, lines, stamp))
        return false;
    // Clearing has to come before the assignments below, or it would wipe the head just loaded.
    ClearBill();
    FSyBill->Records = lines;
    const TsyStoreRecord &first = *lines.GetItem(0);
    FStoreCode = first.f_ckbm;
    FProfitLossType = first.f_sylx;
    // The date is text of the form yyyymmdd: "20240315" gives 2024, 03 and 15.
    labnian->setText(first.f_syrq.mid(0, 4));
    labyue->setText(first.f_syrq.mid(4, 2));
    labri->setText(first.f_syrq.mid(6, 2));
    edtckmc->setText(first.f_ckmc);
    edtsylx->setText(ProfitLossTypeName(first.f_sylx));
    edtbz->setText(first.f_bz);
    labzdr->setText(first.f_czymc);
    return true;
}

QStringList Tfrmindecreaseinstore::PrintHead()
{
    // The head is printed from the texts on screen, including the net total as displayed, while
    // the lines come from the records.
    TProfitLossPrintHead h;
    h.number = edtdjh->text();
    h.year = labnian->text();
    h.month = labyue->text();
    h.day = labri->text();
    h.storeName = edtckmc->text();
    h.operatorName = g_sOperatorName;
    h.typeName = edtsylx->text();
    h.amountTotal = labjehj->text();
    h.remark = CleanRemark(edtbz->text(), TRemarkQuote::FullWidth);
    return ProfitLossPrintHead(h, FSyBill->Records);
}

QList<QStringList> Tfrmindecreaseinstore::PrintLines()
{
    return ProfitLossPrintLines(FSyBill->Records);
}
