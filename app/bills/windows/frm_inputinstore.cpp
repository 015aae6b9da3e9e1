// The in-store entry window: building it, the head with its lookups and keys, the bill
// date, the in-store types and the paper form.
#include "frm_inputinstore.h"

#include "AdvGrids.h"
#include "Database.h"
#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "frm_InputCalendar.h"
#include "fun_BillNumber.h"
#include "fun_BillShare.h"
#include "fun_InStore.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>

// Set by the constructor and reset on closing and in the destructor, so other code has to test it
// for null before using it.
QPointer<Tfrminputstore> frminputstore;

// Builds the window in an order the steps depend on: the rules need the bill's lines, the
// shortcuts need the buttons, and loading the types and laying out the panel need the head's
// widgets and the sized grid. The bill number is proposed near the end, once the date is in place.
Tfrminputstore::Tfrminputstore(QWidget *parent) : TPaperBillWindow(parent, QStringLiteral("入库单录入"), QStringLiteral("rkd"))
{
    setObjectName(QStringLiteral("frminputstore"));
    frminputstore = this;
    FBill = std::make_unique<TInStoreClass>();
    // The rules work on FBill's own Records, so FBill must exist first and must stay the same
    // object. Later code refills or clears Records instead of replacing FBill. As m_rules is
    // declared after FBill, it is also destroyed before it.
    m_rules = std::make_unique<TInStoreLineRules>(Sheet(), FBill->Records);
    m_rules->NegativePrice = g_bNegativePrice;

    btnSelect = AddToolButton(QStringLiteral("选单"), "btnSelect", QStringLiteral("Ctr+Q"), [this] { btnSelectClick(); });
    btnNew = AddToolButton(
        QStringLiteral("新单"), "btnNew", QStringLiteral("Ctr+N"), [this] { btnNewClick(); }, true);
    btninsert = AddToolButton(QStringLiteral("插行"), "btninsert", QStringLiteral("Ctrl+I"), [this] { btninsertClick(); });
    btnSave = AddToolButton(QStringLiteral("保存"), "btnSave", QStringLiteral("Ctrl+S"), [this] { btnSaveClick(); });
    btnDelete = AddToolButton(QStringLiteral("删行"), "btnDelete", QStringLiteral("Ctrl+D"), [this] { btnDeleteClick(); });
    btnEdit = AddToolButton(
        QStringLiteral("修改"), "btnEdit", QStringLiteral("Ctrl+E"), [this] { btnEditClick(); }, true);
    btnPreview = AddToolButton(QStringLiteral("预览"), "btnPreview", QStringLiteral("Ctrl+W"), [this] { btnPreviewClick(); });
    btnPrint = AddToolButton(
        QStringLiteral("打印"), "btnPrint", QStringLiteral("Ctrl+P"), [this] { btnPrintClick(); }, true);
    btnNoTax = AddToolButton(QStringLiteral("无税"), "btnNoTax", QStringLiteral("Ctrl+R"), [this] { btnNoTaxClick(); });
    btnYesTax = AddToolButton(
        QStringLiteral("含税"), "btnYesTax", QStringLiteral("Ctrl+T"), [this] { btnYesTaxClick(); }, true);
    AddInputMeansButton();
    btnSet = AddToolButton(
        QStringLiteral("套件"), "btnSet", QString(), [this] { btnSetClick(); }, true);
    AddCloseButton();
    // The table takes the button pointers as they are now, so a button must be created above
    // before it is listed here.
    SetShortcuts({{Qt::Key_D, true, btnDelete},
                  {Qt::Key_E, true, btnEdit},
                  {Qt::Key_I, true, btninsert},
                  {Qt::Key_M, true, btnInput},
                  {Qt::Key_N, true, btnNew},
                  {Qt::Key_P, true, btnPrint},
                  {Qt::Key_Q, true, btnSelect},
                  {Qt::Key_R, true, btnNoTax},
                  {Qt::Key_S, true, btnSave},
                  {Qt::Key_T, true, btnYesTax},
                  {Qt::Key_W, true, btnPreview},
                  {Qt::Key_X, true, btnClose}});

    buildHead();

    // Columns, price entry and the columns not in use.
    SetupGrid({{QStringLiteral("材料名称"), 161, Qt::AlignLeft},
               {QStringLiteral("规格型号"), 59, Qt::AlignLeft},
               {QStringLiteral("计量单位"), 49, Qt::AlignHCenter},
               {QStringLiteral("仓位"), 52, Qt::AlignLeft},
               {QStringLiteral("批次"), 57, Qt::AlignLeft},
               {QStringLiteral("数量"), 69, Qt::AlignRight},
               {QStringLiteral("无税单价"), 72, Qt::AlignRight},
               {QStringLiteral("无税金额"), 71, Qt::AlignRight},
               {QStringLiteral("税率(%)"), 47, Qt::AlignHCenter},
               {QStringLiteral("税金"), 85, Qt::AlignRight}});
    // Text that is not a number gives 0, which means prices without tax; a non-zero value switches
    // the rules to prices with tax.
    FTaxInclusive = g_sPriceType.trimmed().toInt();
    m_rules->TaxInclusive = FTaxInclusive != 0;
    setTaxTitles();
    if (!g_bBatch)
        HideColumn(icBatch, icMaterial, icSpec);
    if (!g_bUsePosition)
        HideColumn(icPosition, icMaterial, icSpec);
    SizeGridToColumns();
    // edtrklx comes from buildHead, so this has to follow it. It is the last head field before the
    // grid, the one that leads into the lines.
    SetCellEditorPrevious(edtrklx);

    labzdr->setText(g_sOperatorName);
    // Fills lstrklx, which buildHead has created empty.
    LoadInTypes();
    ProposeBillDate(edtdjrq);
    SetBillDate(edtdjrq->text());
    FAppendLine = true;
    // The number the bill starts with: this desktop's counter on the server database, the
    // table's highest number plus one on the file database.
    QString notKept;
    edtdjh->setText(ProposeInStoreNumber(MainConnection(), notKept));
    TellNotKept(notKept);
    // The length of the proposed number is kept for ConfirmBillSave, which gets it together with
    // the number field when the bill is saved.
    FBillNoLength = int(edtdjh->text().size());
    FPriceDeviates = false;

    FinishSetup();
    layoutPanel();
    // The 40 added is the 20 pixel margin of layoutPanel on both sides. A grid 722 wide would need
    // 762, so the minimum of 768 holds; one 760 wide gives a window of 800.
    PlaceFormInWorkArea(QSize(qMax(768, sgdinput->width() + 40), 470));
}

// The pointer is reset only if it still names this window, since a window opened later may have
// put itself there.
Tfrminputstore::~Tfrminputstore()
{
    if (frminputstore == this)
        frminputstore = nullptr;
}

// Creates the widgets of the paper form first and then ties the head fields together, because each
// AddHeadField row takes pointers that must already be set. Positions are given later by
// layoutPanel.
void Tfrminputstore::buildHead()
{
    AddPaperTitle(QStringLiteral("材料入库单"));
    AddLabel(QStringLiteral("部门："), "labBm");
    edtbm = AddEdit("edtbm");
    AddDateAndNumber();
    AddLabel(QStringLiteral("仓库名称"), "labCk");
    edtckmc = AddEdit("edtckmc");
    AddLabel(QStringLiteral("材料员"), "labYwy");
    edtywy = AddEdit("edtywy");
    AddLabel(QStringLiteral("供应商"), "labGys");
    edtgys = AddEdit("edtgys");
    AddLabel(QStringLiteral("入库类型"), "labRklx");
    edtrklx = AddEdit("edtrklx");
    // The list starts without entries; LoadInTypes puts in the types of the current period.
    lstrklx = AddTypeList(edtrklx, {});

    AddTotalsRow();
    labsjsum = AddLabel(QString(), "labsjsum");
    labsjsum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AddLabel(QStringLiteral("价税合计(大写)"), "labBig");
    labjshjbigsum = AddLabel(QString(), "labjshjbigsum");
    AddLabel(QStringLiteral("￥："), "labSmall");
    labjshjsmallsum = AddLabel(QString(), "labjshjsmallsum");
    AddRemarkAndMaker();
    AddBillDateEdit();

    // The inner lambda holds its own copy of the edit pointer, so it stays valid after buildHead
    // has returned, when the field is entered.
    auto lookupEnter = [this](QLineEdit *e) { return [this, e] { lookupHead(e); }; };
    // The fourth entry of each row forms the path through the head: number, department, store
    // room, material man, supplier, type, then the grid. lookupHead passes the same successors to
    // its lookups, so a change of order has to be made in both places. The number field has no
    // action on entry, and the remark has an empty one.
    AddHeadField({edtdjh, nullptr, nullptr, edtbm, nullptr});
    AddHeadField({edtbm, nullptr, edtdjh, edtckmc, lookupEnter(edtbm)});
    AddHeadField({edtckmc, edtbm, edtbm, edtywy, lookupEnter(edtckmc)});
    AddHeadField({edtywy, edtckmc, edtckmc, edtgys, lookupEnter(edtywy)});
    AddHeadField({edtgys, edtywy, edtywy, edtrklx, lookupEnter(edtgys)});
    AddHeadField({edtrklx, edtgys, edtgys, sgdinput, [this] { edtrklxEnter(); }});
    AddHeadField({edtbz, nullptr, nullptr, nullptr, [] {}});
}

// ---------------------------------------------------------------------------------------------
// Layout and the paper form

void Tfrminputstore::layoutPanel()
{
    // The right edge follows from the grid's width, so the grid must have its final width before
    // this runs. With a width of 722 the form spans 20 to 742, and the fields that end at the
    // right edge stretch to it.
    const int left = 20;
    const int right = left + sgdinput->width();
    LayoutTitle(left);
    // Rows are 26 pixels apart with fields 20 high; labels sit 3 pixels lower than the fields to
    // line up with their text. The grid then starts at 92 + 20 + 8 = 120.
    const int row1 = 40, row2 = 66, row3 = 92, h = 20;
    int x = PlaceAt("labBm", left, row1 + 3);
    edtbm->setGeometry(x, row1, 150, h);
    LayoutDateRow(left + 250, row1, right);
    x = PlaceAt("labCk", left, row2 + 3) + 4;
    edtckmc->setGeometry(x, row2, 250, h);
    x = PlaceAt("labYwy", left + 400, row2 + 3) + 4;
    edtywy->setGeometry(x, row2, right - x, h);
    x = PlaceAt("labGys", left, row3 + 3) + 4;
    edtgys->setGeometry(x, row3, 310, h);
    x = PlaceAt("labRklx", left + 400, row3 + 3) + 4;
    edtrklx->setGeometry(x, row3, right - x, h);
    LayoutTypeLists();

    sgdinput->move(left, row3 + h + 8);
    // Each total is paired with its grid column. The value returned is the height from which the
    // rows below are placed, 24 pixels further down for each.
    const int totals = LayoutTotalsRow(left, {{icQuantity, labslhj}, {icAmount, labjehj}, {icTax, labsjsum}});
    const int words = totals + 24;
    x = PlaceAt("labBig", left + 4, words + 3) + 8;
    labjshjbigsum->setGeometry(x, words, 400, h);
    labjshjsmallsum->setGeometry(right - 150, words, 146, h);
    labjshjsmallsum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlaceAt("labSmall", right - 180, words + 3);
    LayoutRemarkAndFoot(left, right, words + 24, 16);
}

// The rules are drawn from the widgets' current positions, 2 pixels above the totals, capitals and
// remark rows, so they follow a change in layoutPanel without being edited here.
void Tfrminputstore::PaintForm()
{
    PaintPaperRules(Label1, {edtbm, edtdjh, edtckmc, edtywy, edtgys, edtrklx}, edtbz,
                    {labslhj->y() - 2, labjshjbigsum->y() - 2, edtbz->y() - 2});
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

int Tfrminputstore::NumberKind() const
{
    // Must name the same counter that SaveBill moves on with WriteNextBillNumber.
    return bnInStore;
}

QWidget *Tfrminputstore::FirstHeadEdit() const
{
    return edtbm;
}

// Fixes the store room for an operator tied to one. The code is set directly, without a lookup,
// and the field is locked; ClearBill and lookupHead leave it alone as long as FOperatorStore is
// filled.
void Tfrminputstore::TakeOperatorStore(const QString &code, const QString &name)
{
    FStoreCode = code;
    edtckmc->setText(name);
    edtckmc->setReadOnly(true);
}

// Lets go of the kit data and the global pointer already at closing, so frminputstore does not
// lead to a closed window that has yet to be destroyed.
void Tfrminputstore::FormClose()
{
    TBillEntryWindow::FormClose();
    FKitData.reset();
    if (frminputstore == this)
        frminputstore = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Head

void Tfrminputstore::LoadInTypes()
{
    // List and codes are emptied and filled together, so row n of lstrklx belongs to
    // FInTypeCodes[n]. TypePicked relies on this; sorting or filtering one of them alone would
    // store the wrong code.
    lstrklx->clear();
    FInTypeCodes.clear();
    FLookupData->open(QStringLiteral("select f_rklxbm,f_rklxmc from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_rklxda"))
                      + QStringLiteral(" order by f_rklxbm"));
    for (FLookupData->first(); !FLookupData->eof(); FLookupData->next()) {
        lstrklx->addItem(FLookupData->value(QStringLiteral("f_rklxmc")).toString());
        FInTypeCodes.append(FLookupData->value(QStringLiteral("f_rklxbm")).toInt());
    }
    FLookupData->close();
}

// Unlike the other head fields, the type opens no database lookup on entry, as its choices were
// loaded beforehand.
void Tfrminputstore::edtrklxEnter()
{
    SettleTypeEdit(edtrklx, FInTypeCodes);
}

void Tfrminputstore::TypePicked(QListWidget *, int row)
{
    // A row outside the codes, such as -1 for no selection, leaves text and code as they were. The
    // two are set together because CheckBillHead compares them at the save.
    if (row >= 0 && row < FInTypeCodes.size()) {
        edtrklx->setText(lstrklx->item(row)->text());
        FInTypeCode = FInTypeCodes[row];
    }
}

// Opens the lookup that belongs to the field, just below it, with the trimmed text as the search.
// The pick lands in the field's info record and reaches the bill's codes through CommitLookups.
void Tfrminputstore::lookupHead(QLineEdit *e)
{
    const QPoint below(e->x(), e->y() + e->height());
    TDataSet *ds = FLookupData.get();
    const QString text = e->text().trimmed();
    if (e == edtbm) {
        // With a fixed store room the focus goes from the department straight to the material man,
        // past the locked field.
        FLink->LookupDepartment(0, text, ds, panparent, below.x(), below.y(), 120, 120, FDeptInfo, edtbm,
                                FOperatorStore.isEmpty() ? static_cast<QWidget *>(edtckmc) : edtywy, clInfoBk);
    } else if (e == edtckmc) {
        // Reached by other ways, the locked store room hands the focus on and returns before a
        // lookup is opened.
        if (!FOperatorStore.isEmpty()) {
            edtywy->setFocus();
            return;
        }
        FLink->LookupStoreRoom(0, text, ds, panparent, below.x(), below.y(), 120, 120, FStoreInfo, edtckmc, edtywy, clInfoBk);
    } else if (e == edtywy) {
        // The department passed along is the one last picked. After loading a bill FDeptInfo is
        // empty, and the code read from the bill, FDeptCode, is used instead.
        FLink->LookupMaterialMan(0, text, ds, panparent, below.x(), below.y(), 120, 120, FMaterialManInfo, edtywy, edtgys,
                                 FDeptInfo.f_bmbm.isEmpty() ? FDeptCode : FDeptInfo.f_bmbm, clInfoBk);
    } else if (e == edtgys) {
        // Text with a non-ASCII character, such as a Chinese name, searches in mode 1; an empty
        // field or plain text like A01 uses mode 0.
        const quint8 mode = !text.isEmpty() && HasNonAsciiChar(text) ? 1 : 0;
        FLink->LookupSupplier(mode, text, ds, panparent, below.x(), below.y(), 120, 150, FSupplierInfo, edtgys, edtrklx, clInfoBk);
    }
    // A pick moves the focus on, and the next field's entry commits it; a lookup left
    // without one changes nothing.
    AfterLookup([this] { CommitLookups(); });
}

// A filled code marks a record as picked; an empty one leaves its field and code untouched. The
// records stay filled after the commit, so a later commit writes the same values again. That is
// why ClearBill has to empty them: otherwise the old bill's picks would return in the next one.
void Tfrminputstore::CommitLookups()
{
    if (!FDeptInfo.f_bmbm.isEmpty()) {
        edtbm->setText(FDeptInfo.f_bmmc);
        FDeptCode = FDeptInfo.f_bmbm;
    }
    if (!FStoreInfo.f_ckbm.isEmpty()) {
        edtckmc->setText(FStoreInfo.f_ckmc);
        FStoreCode = FStoreInfo.f_ckbm;
    }
    if (!FMaterialManInfo.f_clybm.isEmpty()) {
        edtywy->setText(FMaterialManInfo.f_clymc);
        FMaterialManCode = FMaterialManInfo.f_clybm;
    }
    if (!FSupplierInfo.f_gysbm.isEmpty()) {
        edtgys->setText(FSupplierInfo.f_gysmc);
        FSupplierCode = FSupplierInfo.f_gysbm;
    }
}

bool Tfrminputstore::HeadKeyPress(QLineEdit *e, QKeyEvent *event)
{
    const int k = event->key();
    const bool modifierOnly = k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Meta;
    // A modifier pressed alone (on its way to Ctrl+S, say) is no key typed into the field.
    if (e == edtywy && FDeptCode.isEmpty() && !modifierOnly) {
        mv::messageBox(QStringLiteral("部门不能为空。"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
        edtbm->setFocus();
        return true;
    }
    return TPaperBillWindow::HeadKeyPress(e, event);
}
