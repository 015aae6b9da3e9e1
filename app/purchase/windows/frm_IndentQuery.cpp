/*
 * Builds the form and fills it from one set of order lines held in FLines, while the stepping,
 * finding, deleting and batch printing behind the buttons run in the base class. The base reaches
 * back into this window through the LoadBill, ClearShown, ShownNumber, PrintShown and
 * FocusAfterFind overrides. A load reads into locals, replaces FLines and FStamp only on success,
 * then clears and refills the controls. Printing combines the texts on the form with FLines, so
 * both must describe the same order.
 */
#include "frm_IndentQuery.h"

#include "AdvGrids.h"
#include "MsgBox.h"
#include "cls_PurchaseLineCalc.h"
#include "fun_BillShare.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_PurchaseBills.h"
#include "fun_PurchaseLoad.h"
#include "fun_PurchasePrint.h"
#include "fun_PurchaseStore.h"
#include "fun_SQLPublic.h"
#include "fun_SorrelUnit.h"
#include "frm_MDIMain.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TfrmIndentQuery> frmIndentQuery;

namespace {

const QString kNothingFound = QStringLiteral("当前查询业务期内没有符合条件的记录！");

} // namespace

TfrmIndentQuery::TfrmIndentQuery(QWidget *parent) : TPurchaseBrowseWindow(parent, QStringLiteral("采购订单查询"), pkIndent, g_bLocateOrder)
{
    setObjectName(QStringLiteral("frmIndentQuery"));
    buildControls();
    // Has to follow buildControls: until then the three buttons in the list are still null and
    // there are no fields to show an order in.
    StartBrowse(GetOperatorStoreRoom(MainConnection(), g_sOperatorCode), {btnPreview, btnPrint, btnClose});
}

TfrmIndentQuery::~TfrmIndentQuery() = default;

void TfrmIndentQuery::buildControls()
{
    btnFirst = AddButton(QStringLiteral("首单"), "btnFirst", QStringLiteral("Home"), [this] { btnFirstClick(); });
    btnFront = AddButton(QStringLiteral("前单"), "btnFront", QStringLiteral("PageUp"), [this] { btnFrontClick(); });
    btnNext = AddButton(QStringLiteral("后单"), "btnNext", QStringLiteral("PageDown"), [this] { btnNextClick(); });
    btnEnd = AddButton(QStringLiteral("末单"), "btnEnd", QStringLiteral("End"), [this] { btnEndClick(); });
    AddSeparator();
    btnBillNo = AddButton(QStringLiteral("单号"), "btnBillNo", QStringLiteral("Ctrl+Q"), [this] { btnBillNoClick(); });
    btnDeleteBill = AddButton(QStringLiteral("删单"), "btnDeleteBill", QStringLiteral("Ctrl+D"), [this] { btnDeleteBillClick(); });
    AddSeparator();
    btnPreview = AddButton(QStringLiteral("预览"), "btnPreview", QStringLiteral("Ctrl+W"), [this] { btnPreviewClick(); });
    btnPrint = AddButton(QStringLiteral("打印"), "btnPrint", QStringLiteral("Ctrl+P"), [this] { btnPrintClick(); });
    ToolButton1 = AddButton(QStringLiteral("连打"), "ToolButton1", QString(), [this] { ToolButton1Click(); });
    AddSeparator();
    btnClose = AddButton(QStringLiteral("退出"), "btnClose", QStringLiteral("Ctrl+X"), [this] { btnCloseClick(); });

    QWidget *panel = AddPaperPanel("panparent", QStringLiteral("材料采购订单"), 240, QSize(700, 420));
    labyear = PanelLabel(panel, QString(), 250, 40, 36);
    PanelLabel(panel, QStringLiteral("年"), 286, 40, 16);
    labmon = PanelLabel(panel, QString(), 304, 40, 20);
    PanelLabel(panel, QStringLiteral("月"), 324, 40, 16);
    labday = PanelLabel(panel, QString(), 342, 40, 20);
    PanelLabel(panel, QStringLiteral("日"), 362, 40, 16);
    PanelLabel(panel, QStringLiteral("№："), 520, 40, 30);
    edtdjh = ReadOnlyEdit(panel, 550, 40, 110);

    PanelLabel(panel, QStringLiteral("部   门："), 10, 70);
    edtbm = ReadOnlyEdit(panel, 90, 70, 140);
    PanelLabel(panel, QStringLiteral("仓库名称"), 240, 70);
    edtckmc = ReadOnlyEdit(panel, 310, 70, 140);
    PanelLabel(panel, QStringLiteral("材 料 员"), 460, 70, 60);
    edtywy = ReadOnlyEdit(panel, 520, 70, 140);
    PanelLabel(panel, QStringLiteral("供 应 商"), 10, 98);
    edtgys = ReadOnlyEdit(panel, 90, 98, 360);
    PanelLabel(panel, QStringLiteral("到货周期(天)"), 460, 98, 90);
    edtdhzq = ReadOnlyEdit(panel, 550, 98, 110);

    // The column order is a contract with OrderRowTexts, whose cells are written by index.
    // Quantity is column 3 and amount column 5, both here, in FollowGridFigures and in the sums of
    // showLines, so a column inserted before them shifts all three places.
    sgdinput = AddLineGrid(panel,
                           {{"材料名称", 198, Qt::AlignLeft},
                            {"规格型号", 72, Qt::AlignLeft},
                            {"计量单位", 57, Qt::AlignHCenter},
                            {"数量", 100, Qt::AlignRight},
                            {"单价", 96, Qt::AlignRight},
                            {"金额", 118, Qt::AlignRight}},
                           10, 128);

    PanelLabel(panel, QStringLiteral("合                       计"), 10, 290, 250);
    // The starting x repeats the grid's left edge and the widths of the columns before the figure:
    // 10 + 198 + 72 + 57 + 3 = 340 for the quantity, and 538 for the amount below. A width changed
    // in the grid must be changed here too.
    labslsum = PanelLabel(panel, QString(), 10 + 198 + 72 + 57 + 3, 290, 100);
    labslsum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labjesum = PanelLabel(panel, QString(), 10 + 198 + 72 + 57 + 100 + 96 + 5, 290, 118);
    labjesum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FollowGridFigures(sgdinput, {{3, labslsum}, {5, labjesum}});
    PanelLabel(panel, QStringLiteral("备         注"), 10, 318);
    edtbz = ReadOnlyEdit(panel, 90, 318, 570);
    PanelLabel(panel, QStringLiteral("制单人："), 460, 346, 60);
    labzdr = PanelLabel(panel, QString(), 520, 346, 140);

    // The second member means Ctrl is held. The table must agree with the key texts given to
    // AddButton above; ToolButton1 has neither, and Escape doubles Ctrl+X.
    SetKeys({{Qt::Key_Home, false, btnFirst},
             {Qt::Key_PageUp, false, btnFront},
             {Qt::Key_PageDown, false, btnNext},
             {Qt::Key_End, false, btnEnd},
             {Qt::Key_Q, true, btnBillNo},
             {Qt::Key_D, true, btnDeleteBill},
             {Qt::Key_W, true, btnPreview},
             {Qt::Key_P, true, btnPrint},
             {Qt::Key_X, true, btnClose},
             {Qt::Key_Escape, false, btnClose}});
}

void TfrmIndentQuery::ClearShown()
{
    for (QLineEdit *e : {edtdjh, edtbm, edtckmc, edtywy, edtgys, edtdhzq, edtbz})
        e->clear();
    for (QLabel *l : {labyear, labmon, labday, labzdr, labslsum, labjesum})
        l->clear();
    // Sized by FLines, so a caller showing another order must assign FLines first. Only the
    // display is cleared here; FLines and FStamp keep their contents.
    ClearLineGrid(sgdinput, FLines.GetCount());
}

// The upper date comes before the lower one in this signature, but LoadIndentLines takes them the
// other way round. Both are strings, so the compiler would not notice a swap.
bool TfrmIndentQuery::LoadIndentQueryBill(const QString &period, const QString &number, const QString &filter, const QString &dateTo,
                                          const QString &dateFrom)
{
    // Read into locals so that a failed load leaves the order on screen, its lines and its stamp
    // together as they were.
    TInStoreRecords lines;
    QByteArray stamp;
    if (!LoadIndentLines(MainConnection(), period, number, filter, dateFrom, dateTo, &lines, &stamp)) {
        mv::showInfo(kNothingFound);
        return false;
    }
    FLines = lines;
    FStamp = stamp;
    ClearShown();
    showLines();
    // Comes after ClearShown, which empties this field too. ShownNumber and the printed head read
    // the number back from here.
    edtdjh->setText(number);
    return true;
}

void TfrmIndentQuery::showLines()
{
    // Needs at least one line, as the head fields are taken from the first one.
    const TInStoreRecord &first = *FLines.GetItem(0);
    // The date is text in the form yyyymmdd: "20010203" gives 2001, 02 and 03.
    labyear->setText(first.f_ddrq.mid(0, 4));
    labmon->setText(first.f_ddrq.mid(4, 2));
    labday->setText(first.f_ddrq.mid(6, 2));
    edtgys->setText(first.f_gysmc);
    edtbm->setText(first.f_bmmc);
    edtckmc->setText(first.f_ckmc);
    edtywy->setText(first.f_clymc);
    edtbz->setText(first.f_bz);
    labzdr->setText(first.f_czymc);
    const int days = DaysBetweenDates(first.f_dhrq, first.f_ddrq);
    // A negative day count leaves the field blank, while zero is shown as 0.
    edtdhzq->setText(days < 0 ? QString() : QString::number(days));
    double quantity = 0, amount = 0;
    for (int i = 0; i < FLines.GetCount(); ++i) {
        const QStringList cells = OrderRowTexts(*FLines.GetItem(i));
        for (int c = 0; c < cells.size(); ++c)
            sgdinput->SetCells(c, i + 1, cells[c]);
        // The totals add up the cell texts, not the stored values, so they match what the reader
        // can add up in the grid: three rows showing 3.33 total 9.99. An empty cell counts as 0.
        quantity += cells[3].toDouble();
        amount += cells[5].toDouble();
    }
    labslsum->setText(FormatDecimal(TDecimalKind::Quantity, quantity));
    labjesum->setText(FormatDecimal(TDecimalKind::Amount, amount));
    FitGridTotals();
}

void TfrmIndentQuery::PrintShown(bool toPrinter)
{
    if (FLines.GetCount() == 0) {
        mv::showInfo(toPrinter ? QStringLiteral("没有数据，无法打印！") : QStringLiteral("没有数据，无法预览！"));
        return;
    }
    // Filled by position, and nearly all members are texts, so a reordered entry would still
    // compile and print under the wrong heading.
    const TIndentPrintHead head{edtdjh->text(),
                                labyear->text(),
                                labmon->text(),
                                labday->text(),
                                g_sOperatorCode,
                                labzdr->text(),
                                edtbm->text(),
                                edtywy->text(),
                                edtckmc->text(),
                                edtbz->text(),
                                edtdhzq->text(),
                                labjesum->text(),
                                TPrintSupplier::Of(FLines)};
    PrintBill(toPrinter, BuildIndentHeadGrid(head, FLines), BuildIndentLineGrid(FLines), QStringLiteral("采购订单"));
}

QWidget *TfrmIndentQuery::FocusAfterFind() const
{
    return edtbm;
}

QString TfrmIndentQuery::ShownNumber() const
{
    return edtdjh->text();
}

void TfrmIndentQuery::FormClose()
{
    TPurchaseBrowseWindow::FormClose();
    // The global is cleared only when it points to this window, so closing one instance does not
    // lose another. QPointer resets itself only on destruction; this drops the window already at
    // closing.
    if (frmIndentQuery == this)
        frmIndentQuery = nullptr;
}
