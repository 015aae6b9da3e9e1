#include "frm_StockGoodsInit.h"
#include "fun_OpeningWindows.h"

#include "AdvGrids.h"
#include "Database.h"
#include "MsgBox.h"
#include "fun_ArchiveViews.h"
#include "cls_Lantra.h"
#include "dmd_ArchivesDataModule.h"
#include "frm_InputCalendar.h"
#include "frm_MDIMain.h"
#include "frm_ResModule.h"
#include "fun_ArchivesShareWindows.h"
#include "fun_BillShare.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

QPointer<TfrmStockGoodsInit> frmStockGoodsInit;

namespace {

// The window's lookup mode among the bill windows' (fun_BillShare).
const QString kInputMeansValue = QStringLiteral("init");

} // namespace

const TOpeningEntryWindow::TGridColumn TfrmStockGoodsInit::kColumns[colCount] = {
    {"材料名称", 175, Qt::AlignLeft, false}, {"规格型号", 67, Qt::AlignLeft, false},   {"单位", 47, Qt::AlignHCenter, false},
    {"仓位名称", 71, Qt::AlignLeft, false},  {"批次", 67, Qt::AlignLeft, false},       {"入库日期", 74, Qt::AlignLeft, true},
    {"生产日期", 74, Qt::AlignLeft, false},  {"保质期(天)", 64, Qt::AlignLeft, false}, {"数量", 60, Qt::AlignRight, false},
    {"单价", 72, Qt::AlignRight, false},     {"金额", 64, Qt::AlignRight, false},      {"", 20, Qt::AlignLeft, true}};

TfrmStockGoodsInit::TfrmStockGoodsInit(QWidget *parent) : TOpeningEntryWindow(parent)
{
    setObjectName(QStringLiteral("frmStockGoodsInit"));
    setWindowTitle(QStringLiteral("材料库存初始化"));
    adoDS.setConnection(DM ? &DM->g_conn : nullptr);
    const TToolBarShape bar{"btnUpdate", true, true, [this] { btnStyle = AddToolButton(QStringLiteral("名称"), "btnStyle"); },
                            [this] { btn_dr = AddToolButton(QStringLiteral("导入"), "btn_dr"); }};
    const TEntryShape entry{"pnlInStoreInput",
                            QStringLiteral("库存材料初始化"),
                            QStringLiteral("仓库名称"),
                            "labStore",
                            "edtCkmc",
                            QList<TGridColumn>(std::begin(kColumns), std::end(kColumns)),
                            {{"labslsum", colQuantity, &labslsum}, {"labjesum", colAmount, &labjesum}},
                            0};
    BuildEntry(bar, entry);
    ConnectGuarded(btnStyle, [this] { btnStyleClick(); });
    ConnectGuarded(btn_dr, [this] { btn_drClick(); });
    pnlInStoreInput = Panel();
    lineTitle = m_head.titleRule;
    edtCkmc = NameField();
    FormCreate();
}

TfrmStockGoodsInit::~TfrmStockGoodsInit() = default;

// ---------------------------------------------------------------------------------------
// Creation, showing, closing

void TfrmStockGoodsInit::FormCreate()
{
    FitToWorkArea();
    SetFillsWorkArea(this);
    InputMeansText = ReadInputMeans(kInputMeansValue);
    if (InputMeansText == QLatin1String("bm"))
        SetLookupMode(0);
    else if (InputMeansText == QLatin1String("hh"))
        SetLookupMode(2);
    else if (InputMeansText == QLatin1String("tm"))
        SetLookupMode(3);
    else
        SetLookupMode(1);
}

void TfrmStockGoodsInit::SetLookupMode(quint8 mode)
{
    LookupMode = mode;
    switch (mode) {
    case 0: btnStyle->setText(QStringLiteral("编码")); break;
    case 2: btnStyle->setText(QStringLiteral("货号")); break;
    case 3: btnStyle->setText(QStringLiteral("条码")); break;
    default: btnStyle->setText(QStringLiteral("名称")); break;
    }
}

void TfrmStockGoodsInit::FormShow()
{
    CreatePOSDM();
    Printer = std::make_unique<TLantra>();
    FitToWorkArea();
    LayoutPanel();
    ShowDate(GetCurrentDateTime(MainConnection()).toString(QStringLiteral("yyyyMMdd")));
    Link = std::make_unique<TLink>();
    labZdr->setText(g_sOperatorName);
    ScratchSet = std::make_unique<TDataSet>(&MainConnection());
    BillSet = std::make_unique<TDataSet>(&MainConnection());
    if (!UsePositions()) {
        ChangeColWidth(colName, sgdinput->ColWidths(colPosition) + 1);
        sgdinput->Columns()->GetColumn(colPosition)->SetVisible(false);
    }
    ApplyBatchColumns();
    LayoutPanel();
    LoadOperatorStoreRoom();
    if (!BoundStoreName.isEmpty()) {
        EntryStoreCode = BoundStoreCode;
        EntryStoreName = BoundStoreName;
        edtCkmc->setText(BoundStoreName);
        edtCkmc->setReadOnly(true);
        edtCkmc->setCursorPosition(int(edtCkmc->text().size()));
    }
    RefreshTotals();
}

bool TfrmStockGoodsInit::UsePositions() const
{
    return g_bUsePosition;
}

void TfrmStockGoodsInit::ChangeColWidth(int col, int delta)
{
    sgdinput->SetColWidths(col, qMax(1, sgdinput->ColWidths(col) + delta));
}

void TfrmStockGoodsInit::ApplyBatchColumns()
{
    BatchFlag = GetSysParam(QStringLiteral("PCHS"), MainConnection()).trimmed();
    if (BatchFlag != QLatin1String("0"))
        return;
    ChangeColWidth(colName, sgdinput->ColWidths(colBatch) + 1);
    sgdinput->Columns()->GetColumn(colBatch)->SetVisible(false);
    const int w = sgdinput->ColWidths(colProductionDate) + sgdinput->ColWidths(colShelfLife);
    sgdinput->Columns()->GetColumn(colProductionDate)->SetVisible(false);
    sgdinput->Columns()->GetColumn(colShelfLife)->SetVisible(false);
    const int t = w / 3;
    ChangeColWidth(colQuantity, t + 1);
    ChangeColWidth(colPrice, t + 1);
    ChangeColWidth(colAmount, w - 2 * t);
}

void TfrmStockGoodsInit::LoadOperatorStoreRoom()
{
    const TStoreRoomRef bound = OperatorStoreRoom(MainConnection(), g_sCurPeriod, g_sOperatorCode);
    BoundStoreCode = bound.code;
    BoundStoreName = bound.name;
}

bool TfrmStockGoodsInit::FormCloseQuery()
{
    return MayCloseWith(QStringLiteral("有数据未保存，是否确认退出？"));
}

void TfrmStockGoodsInit::FormClose()
{
    BillSet.reset();
    TOpeningEntryWindow::FormClose();
}

// ---------------------------------------------------------------------------------------
// Keys of the head and the tool bar

void TfrmStockGoodsInit::edtCkmcKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    if (!BoundStoreName.isEmpty()) {
        PlaceCellEditor();
        return;
    }
    Link->LookupStoreRoom(0, edtCkmc->text().trimmed(), ScratchSet.get(), pnlInStoreInput, edtCkmc->x(), edtCkmc->y() + edtCkmc->height(),
                          200, 200, StoreResult, edtCkmc, sgdinput, kOpeningInfoBk);
    auto apply = [this] {
        if (StoreResult.f_ckbm.isEmpty())
            return;
        EntryStoreCode = StoreResult.f_ckbm;
        EntryStoreName = StoreResult.f_ckmc;
        edtCkmc->setText(StoreResult.f_ckmc);
        // Typing goes on in the grid's current cell, as a click there would have it.
        PlaceCellEditor();
    };
    ApplyWhenPicked(apply);
}

void TfrmStockGoodsInit::btnStyleClick()
{
    switch (LookupMode) {
    case 1:
        SetLookupMode(0);
        InputMeansText = QStringLiteral("bm");
        break;
    case 0:
        SetLookupMode(2);
        InputMeansText = QStringLiteral("hh");
        break;
    case 2:
        SetLookupMode(3);
        InputMeansText = QStringLiteral("tm");
        break;
    default:
        SetLookupMode(1);
        InputMeansText = QStringLiteral("mc");
        sgdinput->Columns()->GetColumn(colName)->Title()->SetCaption(QStringLiteral("材料名称(编码)"));
        break;
    }
    // The mode chosen serves this window all the same; the next one would not have it.
    if (const QString failure = WriteInputMeans(kInputMeansValue, InputMeansText); !failure.isEmpty())
        mv::showError(failure, QStringLiteral("错误"), this);
}

// ---------------------------------------------------------------------------------------
// Printing

void TfrmStockGoodsInit::PrintOpeningStock(bool toPrinter)
{
    if (!CommitTypedCell())
        return;
    PrintEntry(QStringLiteral("库存材料初始化"), QStringLiteral("仓库：") + EntryStoreName,
               QStringLiteral("数量合计：") + labslsum->text() + QStringLiteral("  金额合计：") + labjesum->text(), toPrinter ? 1 : 0);
}
