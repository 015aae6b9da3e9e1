/*
 * Enters bills that move material from one store room to another, on top of the shared stock bill
 * window. The head fields look up store rooms and positions; a pick lands in an info structure and
 * CommitLookups turns it into the code and the text shown. The base class works on the lines
 * through small virtual steps over FBill->Records. Before a save the head is checked and copied
 * into the line records, and LoadLines takes it back from the first of them. Window layout runs
 * through Setup, so that a derived window can replace the columns and the head.
 */
#include "frm_moveinstore.h"

#include "RowFlag.h"
#include "AdvGrids.h"
#include "fun_BillNumber.h"
#include "fun_BillShare.h"
#include "fun_PublicUnit.h"
#include "fun_StockBillData.h"
#include "fun_move.h"
#include "var_GlobeUnit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

// Set by the public constructor, and emptied on close or destruction if it still points to the
// window concerned.
QPointer<Tfrmmoveinstore> frmmoveinstore;

namespace {

// The values are matched to the structure's fields by position, so their order counts. f_ycck is
// the name the line records use for the source store room.
TStockBillKind moveKind()
{
    return {QStringLiteral("移库单录入"), QStringLiteral("ykd"),          QStringLiteral("材料移库单"), bnMove, QStringLiteral("_clyk"),
            QStringLiteral("f_ycck"),     QStringLiteral("移库单单据号"), QStringLiteral("移库单"),     slMove};
}

} // namespace

// The column numbers count from 0 in the order of Columns(), so batch 3 is its fourth entry; a
// column added there shifts them. There is no position column, because the positions stand in the
// head. Setup comes last, once the bill and the numbers exist.
Tfrmmoveinstore::Tfrmmoveinstore(QWidget *parent) : Tfrmmoveinstore(parent, moveKind())
{
    setObjectName(QStringLiteral("frmmoveinstore"));
    frmmoveinstore = this;
    FBill = std::make_unique<TmoveStoreClass>();
    Cols.batch = 3;
    Cols.quantity = 4;
    Cols.price = 5;
    Cols.amount = 6;
    Setup();
}

// Leaves the window unbuilt on purpose. Virtual calls made while this constructor runs would reach
// this class's Columns and BuildHead, so a derived class calls Setup from its own constructor.
Tfrmmoveinstore::Tfrmmoveinstore(QWidget *parent, const TStockBillKind &kind) : TStockBillWindow(parent, kind) {}

Tfrmmoveinstore::~Tfrmmoveinstore()
{
    // A newer window may have taken the pointer over, and its entry must survive the end of the
    // older one.
    if (frmmoveinstore == this)
        frmmoveinstore = nullptr;
}

void Tfrmmoveinstore::FormClose()
{
    TStockBillWindow::FormClose();
    if (frmmoveinstore == this)
        frmmoveinstore = nullptr;
}

void Tfrmmoveinstore::Setup()
{
    BuildCommon(Columns());
    BuildHead();
    FinishStockSetup();
}

QList<TBillEntryWindow::TColumnDef> Tfrmmoveinstore::Columns() const
{
    // The order is tied to the numbers set in Cols by the constructor.
    return {{QStringLiteral("材料名称"), 185, Qt::AlignLeft},   {QStringLiteral("规格型号"), 65, Qt::AlignLeft},
            {QStringLiteral("计量单位"), 59, Qt::AlignHCenter}, {QStringLiteral("批次"), 59, Qt::AlignLeft},
            {QStringLiteral("数量"), 82, Qt::AlignRight},       {QStringLiteral("单价"), 82, Qt::AlignRight},
            {QStringLiteral("金额"), 121, Qt::AlignRight}};
}

void Tfrmmoveinstore::BuildHead()
{
    edtycck = AddEdit("edtycck");
    edtyccw = AddEdit("edtyccw");
    edtyrck = AddEdit("edtyrck");
    edtyrcw = AddEdit("edtyrcw");
    AddHeadRow({{QStringLiteral("移出仓库"), edtycck, 0}, {QStringLiteral("移出仓位"), edtyccw, 0}});
    AddHeadRow({{QStringLiteral("移入仓库"), edtyrck, 0}, {QStringLiteral("移入仓位"), edtyrcw, 0}});
    // Without positions the position edits go and the store rooms take the whole row.
    if (!g_bUsePosition)
        for (QLineEdit *e : {edtyccw, edtyrcw})
            e->hide();
    // These skip the position edits when they are hidden, so that Enter does not land on a field
    // that is not shown. Without positions the way is source store, target store, grid.
    QLineEdit *sourceNext = g_bUsePosition ? edtyccw : edtyrck;
    QWidget *targetNext = g_bUsePosition ? static_cast<QWidget *>(edtyrcw) : static_cast<QWidget *>(sgdinput);
    AddHeadField({edtdjh, nullptr, nullptr, edtycck, nullptr});
    AddHeadField({edtycck, nullptr, edtdjh, sourceNext, [this] { lookupStore(edtycck); }});
    AddHeadField({edtyccw, edtycck, edtycck, edtyrck, [this] { lookupPosition(edtyccw); }});
    // Up from the target goes back to the last source field shown.
    QLineEdit *sourceLast = g_bUsePosition ? edtyccw : edtycck;
    AddHeadField({edtyrck, sourceLast, sourceLast, targetNext, [this] { lookupStore(edtyrck); }});
    AddHeadField({edtyrcw, edtyrck, edtyrck, sgdinput, [this] { lookupPosition(edtyrcw); }});
    AddHeadField({edtbz, nullptr, nullptr, nullptr, [] {}});
    // The way back out of the grid has to match the last head field shown, as EditAboveGrid does.
    SetCellEditorPrevious(g_bUsePosition ? edtyrcw : edtyrck);
}

// ---------------------------------------------------------------------------------------------
// Lines

TStockLineRef Tfrmmoveinstore::LineRef(int index)
{
    // The index counts from 0 and is not tested here, so it must be below CountLines().
    return StockLineRef(*FBill->Records.GetItem(index));
}

int Tfrmmoveinstore::CountLines() const
{
    return FBill ? FBill->Records.GetCount() : 0;
}

void Tfrmmoveinstore::AppendLine()
{
    FBill->Records.Add();
}

void Tfrmmoveinstore::InsertLineAt(int index)
{
    FBill->Records.Insert(index);
}

void Tfrmmoveinstore::RemoveLineAt(int index)
{
    FBill->Records.Delete(index);
}

void Tfrmmoveinstore::ClearLines()
{
    FBill->Records.Clear();
}

// ---------------------------------------------------------------------------------------------
// Head

void Tfrmmoveinstore::lookupStore(QLineEdit *e)
{
    // One routine serves both store edits; the edit passed in decides which info structure is
    // filled and where the cursor goes next.
    const bool source = e == edtycck;
    QWidget *next = source ? (g_bUsePosition ? static_cast<QWidget *>(edtyccw) : edtyrck)
                           : (g_bUsePosition ? static_cast<QWidget *>(edtyrcw) : edtCELLS);
    // An operator tied to a store room cannot change the source, so Enter passes over the field
    // without a lookup.
    if (source && !FOperatorStore.isEmpty()) {
        next->setFocus();
        return;
    }
    FLink->LookupStoreRoom(0, e->text().trimmed(), FLookupData.get(), panparent, e->x(), e->y() + e->height(), 120, 120,
                           source ? FSourceInfo : FTargetInfo, e, next, clInfoBk);
    // Runs through AfterLookup because the info structures hold the pick only when the lookup is
    // over.
    AfterLookup([this, source] {
        CommitLookups();
        // The target's pick goes on into the grid when there are no positions.
        if (!source && !g_bUsePosition && !FTargetInfo.f_ckbm.isEmpty())
            EnterGrid();
    });
}

void Tfrmmoveinstore::lookupPosition(QLineEdit *e)
{
    // The position list is narrowed by the store code of the same side, which is why HeadKeyPress
    // insists on the store first.
    const bool source = e == edtyccw;
    QWidget *next = source ? static_cast<QWidget *>(edtyrck) : edtCELLS;
    FLink->LookupStorePosition(1, e->text().trimmed(), FLookupData.get(), panparent, e->x(), e->y() + e->height(), 120, 120,
                               source ? FSourcePositionInfo : FTargetPositionInfo, e, next, source ? FSourceCode : FTargetCode, clInfoBk);
    AfterLookup([this, source] {
        CommitLookups();
        // A store room with no position to list: the bill moves without one, and Enter goes
        // on as after a pick.
        const bool none = FLink->NoneToList();
        // CommitLookups passes over empty results, so a position left from an earlier store room
        // has to be cleared here.
        if (none)
            (source ? FSourcePosition : FTargetPosition).clear();
        // After the source the cell position is put on the first line's material, ready for the
        // grid, while the head goes on to the target store. After the target the grid is entered
        // at once, unless the lookup ended without a pick although there were positions to list.
        if (source) {
            FCurRow = 1;
            FCurCol = Cols.material;
            if (none)
                edtyrck->setFocus();
        } else if (!FTargetPositionInfo.f_cwbm.isEmpty() || none) {
            EnterGrid();
        }
    });
}

void Tfrmmoveinstore::CommitLookups()
{
    // An empty info means nothing was picked, so the code and text already there stay. All four
    // are gone through after any lookup; repeating an earlier pick just sets the same values
    // again.
    if (!FTargetInfo.f_ckbm.isEmpty()) {
        FTargetCode = FTargetInfo.f_ckbm;
        edtyrck->setText(FTargetInfo.f_ckmc);
    }
    if (!FTargetPositionInfo.f_cwbm.isEmpty()) {
        FTargetPosition = FTargetPositionInfo.f_cwbm;
        edtyrcw->setText(FTargetPosition);
    }
    if (!FSourceInfo.f_ckbm.isEmpty()) {
        FSourceCode = FSourceInfo.f_ckbm;
        edtycck->setText(FSourceInfo.f_ckmc);
    }
    if (!FSourcePositionInfo.f_cwbm.isEmpty()) {
        FSourcePosition = FSourcePositionInfo.f_cwbm;
        edtyccw->setText(FSourcePosition);
    }
}

bool Tfrmmoveinstore::HeadKeyPress(QLineEdit *e, QKeyEvent *event)
{
    // A position needs its store room first.
    if ((e == edtyccw && FSourceCode.isEmpty()) || (e == edtyrcw && FTargetCode.isEmpty())) {
        // When the test above holds, the key is swallowed whatever it is, and the cursor goes to
        // the store edit of the same side.
        const bool source = e == edtyccw;
        ShowError(source ? QStringLiteral("移出仓库不能为空") : QStringLiteral("移入仓库不能为空"));
        (source ? edtycck : edtyrck)->setFocus();
        return true;
    }
    return TStockBillWindow::HeadKeyPress(e, event);
}

QWidget *Tfrmmoveinstore::EditAboveGrid() const
{
    return g_bUsePosition ? edtyrcw : edtyrck;
}

QWidget *Tfrmmoveinstore::EditBelowGrid() const
{
    return edtbz;
}

QWidget *Tfrmmoveinstore::FirstHeadEdit() const
{
    // With a fixed source store the cursor starts at the first field that can still be filled.
    if (FOperatorStore.isEmpty())
        return edtycck;
    return g_bUsePosition ? edtyccw : edtyrck;
}

QString Tfrmmoveinstore::StockStore() const
{
    return FSourceCode;
}

std::optional<QString> Tfrmmoveinstore::StockPosition() const
{
    // The optional holds a value even when no position was chosen; it is then an empty string.
    return FSourcePosition;
}

QLineEdit *Tfrmmoveinstore::StockStoreEdit() const
{
    return edtycck;
}

void Tfrmmoveinstore::TakeOperatorStore(const QString &code, const QString &name)
{
    // The code is set directly, without FSourceInfo, so CommitLookups has nothing to overwrite it
    // with.
    FSourceCode = code;
    edtycck->setText(name);
    edtycck->setReadOnly(true);
}

void Tfrmmoveinstore::ClearHead()
{
    // The infos must be emptied along with the codes, or the next CommitLookups would bring the
    // old picks back.
    FSourceInfo = FTargetInfo = TCangKuInfo();
    FSourcePositionInfo = FTargetPositionInfo = TcangWeiInfo();
    FTargetCode.clear();
    FSourcePosition.clear();
    FTargetPosition.clear();
    edtyccw->clear();
    edtyrcw->clear();
    // A store room fixed by TakeOperatorStore outlives the clearing, as its edit is read-only and
    // could not be filled again by hand.
    if (FOperatorStore.isEmpty()) {
        FSourceCode.clear();
        edtycck->clear();
    }
    edtyrck->clear();
}

bool Tfrmmoveinstore::CheckHead()
{
    // Code and name are tested as a pair, because the text can be retyped after a pick while the
    // code stays behind.
    if (!CheckStoreRoomCodeName(MainConnection(), FSourceCode, edtycck->text())) {
        ShowError(QStringLiteral("移出仓库编码和名称为空或不一致"));
        edtycck->setFocus();
        return false;
    }
    if (!CheckStoreRoomCodeName(MainConnection(), FTargetCode, edtyrck->text())) {
        ShowError(QStringLiteral("移入仓库编码和名称为空或不一致"));
        edtyrck->setFocus();
        return false;
    }
    return true;
}

void Tfrmmoveinstore::FillHeadFields(const QString &number, const QString &remark)
{
    // The bill has no separate head record: the head is repeated on each line. Positions are
    // written empty when they are not in use, whatever the fields still hold.
    for (int i = 0; i < FBill->Records.GetCount(); ++i) {
        TmoveStoreRecord &l = *FBill->Records.GetItem(i);
        l.f_ykrq = BillDate();
        l.f_djh = number;
        l.f_yrck = FTargetCode;
        l.f_ycck = FSourceCode;
        l.f_yrcw = g_bUsePosition ? FTargetPosition : QString();
        l.f_yccw = g_bUsePosition ? FSourcePosition : QString();
        l.f_zdrbm = g_sOperatorCode;
        l.f_bz = remark;
        l.f_scbz = QStringLiteral(MV_ROW_LIVE);
    }
}

TServiceResult Tfrmmoveinstore::SaveLines(const TBillEditState &edit)
{
    // The head reaches the save through the records alone, so FillHeadFields must have run before.
    return SaveMoveBill(MainConnection(), FBill->Records, edit);
}

bool Tfrmmoveinstore::LoadLines(const QString &number, QByteArray *stamp)
{
    // Loaded into a local list first, so a failed load leaves the bill on screen as it was.
    TmoveStoreRecords lines;
    if (!LoadBillForChange(MainConnection(), number, lines, stamp))
        return false;
    ClearBill();
    FBill->Records = lines;
    // The lines share one head, so the first stands for all; a successful load must therefore
    // bring at least one line.
    const TmoveStoreRecord &first = *lines.GetItem(0);
    FTargetCode = first.f_yrck;
    FSourceCode = first.f_ycck;
    FTargetPosition = first.f_yrcw;
    FSourcePosition = first.f_yccw;
    // The date is text of the form yyyymmdd: 20240315 is shown as 2024, 03 and 15.
    labnian->setText(first.f_ykrq.mid(0, 4));
    labyue->setText(first.f_ykrq.mid(4, 2));
    labri->setText(first.f_ykrq.mid(6, 2));
    edtyrck->setText(first.f_yrckmc);
    edtycck->setText(first.f_ycckmc);
    edtyrcw->setText(first.f_yrcw);
    edtyccw->setText(first.f_yccw);
    edtbz->setText(first.f_bz);
    labzdr->setText(first.f_czymc);
    return true;
}

QStringList Tfrmmoveinstore::PrintHead()
{
    TMovePrintHead h;
    h.number = edtdjh->text();
    h.year = labnian->text();
    h.month = labyue->text();
    h.day = labri->text();
    h.operatorName = g_sOperatorName;
    h.operatorCode = g_sOperatorCode;
    h.targetStore = edtyrck->text();
    h.sourceStore = edtycck->text();
    h.targetPosition = edtyrcw->text();
    h.sourcePosition = edtyccw->text();
    // Taken from the label, so the totals must be up to date before printing.
    h.amountTotal = labjehj->text();
    h.remark = CleanRemark(edtbz->text(), TRemarkQuote::FullWidth);
    return MovePrintHead(h, FBill->Records);
}

QList<QStringList> Tfrmmoveinstore::PrintLines()
{
    return MovePrintLines(FBill->Records);
}
