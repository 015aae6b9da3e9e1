// The opening stock window, driven offscreen through its handlers and message boxes on a
// real database of each kind: numbers, the save checks, the cell arithmetic, the keys, the
// rows, change and delete of a saved bill, the import, and the opener.
#include "OpeningTestSupport.h"

#include "KeyBurst.h"

#include "AdvGrids.h"
#include "GridTestSupport.h"
#include "MDIArchivesForm.h"
#include "Registry.h"
#include "cls_Lantra.h"
#include "dmd_DataModule.h"
#include "frm_ImportCondition.h"
#include "frm_InputCalendar.h"
#include "frm_MDIMain.h"
#include "frm_SelectIndent.h"
#include "frm_StockGoodsInit.h"
#include "fun_SQLPublic.h"
#include "fun_StockGoodsImport.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <optional>
#include <tuple>

using openingtest::OpeningDbTest;
using Form = TfrmStockGoodsInit;

namespace {

class OpeningWindow : public OpeningDbTest {
protected:
    void TearDown() override
    {
        if (frmStockGoodsInit) {
            mvtest::DialogScript script;
            script.always(mv::IDYES);
            frmStockGoodsInit->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowOpeners();
        OpeningDbTest::TearDown();
    }

    // Opens the window. Its first activation proposes a bill number, or asks for one where
    // none can be proposed (first use; the file database with no opening bill yet).
    Form *open(const QString &number = QString())
    {
        QString notKept;
        const bool asks = ProposeOpeningBillNumber(MainConnection(), kPeriod, kind(), QString(), notKept).isEmpty();
        EXPECT_EQ(notKept, QString());
        {
            mvtest::DialogScript script;
            frmStockGoodsInit = new Form(nullptr);
            frmStockGoodsInit->show();
            // Asked in the number field, which has the focus; no box takes the keys typed.
            EXPECT_TRUE(script.empty()) << script.texts().join(QLatin1Char('|')).toStdString();
            if (asks) {
                EXPECT_EQ(frmStockGoodsInit->edtDjh->placeholderText(), QStringLiteral("请输入单据号！"));
            }
        }
        if (!number.isEmpty())
            frmStockGoodsInit->edtDjh->setText(number);
        return frmStockGoodsInit;
    }
    // Registers this desktop's last opening bill number, so no question comes.
    void lastNumber(const QString &number) { ASSERT_EQ(StoreLastOpeningBillNumber(number), QString()); }
    static void chooseStore(Form *f, const QString &code, const QString &name)
    {
        f->EntryStoreCode = code;
        f->EntryStoreName = name;
        f->edtCkmc->setText(name);
    }
    // A line as the material lookup and the typed numbers leave it.
    static void fillLine(Form *f, int row, const QString &code, const QString &name, const QString &qty, const QString &price,
                         const QString &amount, const QString &position = QString(), const QString &batch = QString())
    {
        f->SetCell(Form::colCode, row, code);
        f->SetCell(Form::colName, row, name);
        f->SetCell(Form::colUnit, row, QStringLiteral("吨"));
        f->SetCell(Form::colPosition, row, position);
        f->SetCell(Form::colBatch, row, batch);
        f->SetCell(Form::colQuantity, row, qty);
        f->SetCell(Form::colPrice, row, price);
        f->SetCell(Form::colAmount, row, amount);
    }
    // Types the text into the cell editor at the cell and commits it as the typing does.
    static bool type(Form *f, int col, int row, const QString &text)
    {
        f->CurCol = col;
        f->CurRow = row;
        f->PlaceCellEditor();
        f->edtCELLS->setText(text);
        return f->CommitCell(col);
    }
    static void key(Form *f, int k) { f->sgdinputKeyDown(k); }
};

TEST_P(OpeningWindow, FirstUseAsksForANumberAndEverySaveProposesTheNext)
{
    Form *f = open();
    EXPECT_TRUE(f->edtDjh->text().isEmpty());
    f->edtDjh->setText(QStringLiteral("00000001"));
    chooseStore(f, QStringLiteral("0001"), QStringLiteral("原料库"));
    fillLine(f, 1, QStringLiteral("001001"), QStringLiteral("圆钢"), QStringLiteral("2.00"), QStringLiteral("10.0000"),
             QStringLiteral("20.00"));
    {
        mvtest::DialogScript script;
        f->btnsave->click();
        EXPECT_TRUE(script.empty()) << script.texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(f->edtDjh->text(), QStringLiteral("00000002"));
    EXPECT_EQ(f->BillNo, QStringLiteral("00000002"));
    EXPECT_FALSE(f->HasMaterialLines());
    EXPECT_TRUE(f->edtCkmc->text().isEmpty());
    EXPECT_EQ(pair(QStringLiteral("0001"), QString(), QStringLiteral("001001")), QStringLiteral("2/20"));
    mv::Registry reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("BILLNUM"), false));
    EXPECT_EQ(reg.readString(QStringLiteral("STOCKGOODSINIT")), QStringLiteral("00000001"));
    EXPECT_EQ(text(QStringLiteral("select f_cshrq from tb202301_clkccsh")), f->labnian->text() + f->labyue->text() + f->labri->text());

    // The next window proposes the number after the saved one, and the store room gets the
    // focus.
    {
        mvtest::DialogScript script;
        script.always(mv::IDYES);
        f->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmStockGoodsInit);
    f = open();
    EXPECT_EQ(f->edtDjh->text(), QStringLiteral("00000002"));
}

TEST_P(OpeningWindow, SaveChecksComeInOrderAndWriteNothing)
{
    lastNumber(QString());
    Form *f = open();
    const struct {
        const char *bill;
        const char *store;
        const char *storeCode;
        bool line;
        bool complete;
        const char *message;
    } cases[] = {{"", "原料库", "0001", true, true, "没有输入单据号，请输入！"},
                 {"5", "", "0001", true, true, "没有选择仓库，请选择！"},
                 // A name typed but never picked names no store room.
                 {"5", "原料库", "", true, true, "没有选择仓库，请选择！"},
                 {"5", "原料库", "0001", false, true, "没有选择材料，请选择！"},
                 {"5", "原料库", "0001", true, false, "有数据没有填写完整，请检查！"}};
    for (const auto &c : cases) {
        f->ClearEntry();
        f->edtDjh->setText(QString::fromUtf8(c.bill));
        f->edtCkmc->setText(QString::fromUtf8(c.store));
        f->EntryStoreCode = QString::fromLatin1(c.storeCode);
        if (c.line)
            fillLine(f, 1, QStringLiteral("002"), QStringLiteral("油料"), QStringLiteral("1.00"), QStringLiteral("1.0000"),
                     c.complete ? QStringLiteral("1.00") : QString());
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        f->btnsave->click();
        EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(c.message)});
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh")), 0);
}

TEST_P(OpeningWindow, DuplicateLinesDependOnBatchAndPositions)
{
    const struct {
        bool batch;
        bool positions;
        const char *pos2;
        const char *batch2;
        bool duplicate;
    } cases[] = {{false, false, "", "P2", true},  {true, false, "", "P2", false}, {true, false, "", "P1", true},
                 {false, true, "B", "P1", false}, {false, true, "A", "P2", true}, {true, true, "a", "p1", true}};
    for (const auto &c : cases) {
        setBatchMode(c.batch);
        g_bUsePosition = c.positions;
        Form *f = open(QStringLiteral("1"));
        chooseStore(f, QStringLiteral("0001"), QStringLiteral("原料库"));
        fillLine(f, 1, QStringLiteral("002"), QStringLiteral("油料"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                 QStringLiteral("A"), QStringLiteral("P1"));
        fillLine(f, 2, QStringLiteral("002"), QStringLiteral("油料"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                 QString::fromUtf8(c.pos2), QString::fromUtf8(c.batch2));
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        EXPECT_EQ(f->HasDuplicateLines(), c.duplicate) << c.batch << c.positions << c.pos2 << c.batch2;
        EXPECT_EQ(script.texts(), c.duplicate ? QStringList{QStringLiteral("存在重复的输入，请检查！")} : QStringList());
        f->ClearEntry();
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Two lines are one line when the save counts them as one: codes compare as the database
// compares them, so a leading blank or a tab makes another code, a trailing blank or the
// case does not.
struct DuplicateKeyCase {
    const char *name;
    const char *code2;
    const char *batch2;
    bool duplicate;
};
const DuplicateKeyCase kDuplicateKeys[] = {
    {"a leading blank makes another material", " 002", "P1", false},
    {"a tab makes another material", "002\t", "P1", false},
    {"a leading blank makes another batch", "002", " P1", false},
    {"trailing blanks and case make no other line", "002 ", "p1  ", true},
};

class OpeningDuplicateKeys : public OpeningWindow {};

TEST_P(OpeningDuplicateKeys, LinesCompareTheirCodesAsTheSaveDoes)
{
    const DuplicateKeyCase &c = mvtest::currentRow(kDuplicateKeys);
    setBatchMode(true);
    Form *f = open(QStringLiteral("1"));
    chooseStore(f, QStringLiteral("0001"), QStringLiteral("原料库"));
    fillLine(f, 1, QStringLiteral("002"), QStringLiteral("油料"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QString(),
             QStringLiteral("P1"));
    fillLine(f, 2, QString::fromUtf8(c.code2), QStringLiteral("油料"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
             QString(), QString::fromUtf8(c.batch2));
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    EXPECT_EQ(f->HasDuplicateLines(), c.duplicate);
    EXPECT_EQ(script.texts(), c.duplicate ? QStringList{QStringLiteral("存在重复的输入，请检查！")} : QStringList());
}

MORVANE_DB_ROWS(OpeningDuplicateKeys, kDuplicateKeys);

TEST_P(OpeningWindow, CellsComputeAmountsPricesAndSigns)
{
    lastNumber(QStringLiteral("1"));
    const struct {
        bool negativePrices;
        const char *quantity;
        const char *price;
        const char *amount;
        const char *wantQuantity;
        const char *wantPrice;
        const char *wantAmount;
    } cases[] = {
        {false, "3", "", "10", "3.00", "3.3333", "10.00"},   // the price follows the amount
        {true, "5", "", "-10", "-5.00", "2.0000", "-10.00"}, // the quantity takes the sign
        {false, "5", "", "-10", "-5.00", "-2.0000", "-10.00"},
        {false, "4", "2.5", "", "4.00", "2.5000", "10.00"}, // quantity times price
        {false, "0", "2.5", "", "", "2.5000", ""},          // 0 empties the quantity
    };
    Form *f = open();
    for (const auto &c : cases) {
        g_bNegativePrice = c.negativePrices;
        f->ClearEntry();
        SCOPED_TRACE(std::string(c.quantity) + " " + c.price + " " + c.amount);
        type(f, Form::colQuantity, 1, QString::fromUtf8(c.quantity));
        if (*c.price)
            type(f, Form::colPrice, 1, QString::fromUtf8(c.price));
        if (*c.amount)
            type(f, Form::colAmount, 1, QString::fromUtf8(c.amount));
        EXPECT_EQ(f->Cell(Form::colQuantity, 1), QString::fromUtf8(c.wantQuantity));
        EXPECT_EQ(f->Cell(Form::colPrice, 1), QString::fromUtf8(c.wantPrice));
        EXPECT_EQ(f->Cell(Form::colAmount, 1), QString::fromUtf8(c.wantAmount));
        EXPECT_EQ(f->labjesum->text(), f->Cell(Form::colAmount, 1).isEmpty() ? QStringLiteral("0.00") : f->Cell(Form::colAmount, 1));
    }
    // A price or amount without a quantity sends the cursor to the quantity.
    f->ClearEntry();
    EXPECT_FALSE(type(f, Form::colPrice, 1, QStringLiteral("3")));
    EXPECT_EQ(f->CurCol, int(Form::colQuantity));
    // A date needs its dots; the message leaves the cell as it was.
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    EXPECT_TRUE(type(f, Form::colProductionDate, 1, QStringLiteral("20230101")));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("生产日期格式不对，格式如：2003.01.01，请输入！")});
    EXPECT_TRUE(f->Cell(Form::colProductionDate, 1).isEmpty());
    EXPECT_TRUE(type(f, Form::colProductionDate, 1, QStringLiteral("2023.01.01")));
    EXPECT_EQ(f->Cell(Form::colProductionDate, 1), QStringLiteral("2023.01.01"));
}

TEST_P(OpeningWindow, EnterWalksTheColumnsOfTheMode)
{
    const struct {
        bool batch;
        bool positions;
        QList<int> walk;
    } cases[] = {{false, false, {Form::colQuantity, Form::colPrice, Form::colName}},
                 {true,
                  true,
                  {Form::colPosition, Form::colBatch, Form::colProductionDate, Form::colShelfLife, Form::colQuantity, Form::colPrice,
                   Form::colName}}};
    for (const auto &c : cases) {
        setBatchMode(c.batch);
        g_bUsePosition = c.positions;
        Form *f = open(QStringLiteral("1"));
        chooseStore(f, QStringLiteral("0001"), QStringLiteral("原料库"));
        f->CurCol = Form::colName;
        f->CurRow = 1;
        f->PlaceCellEditor();
        // A name that matches one material settles the lookup at once.
        f->edtCELLS->setText(QStringLiteral("圆钢"));
        QList<int> walked;
        const QStringList typed = {QString(),           QStringLiteral("P1"), QStringLiteral("2022.12.01"), QStringLiteral("30"),
                                   QStringLiteral("2"), QStringLiteral("5"),  QStringLiteral("10")};
        for (int step = 0; step < c.walk.size(); ++step) {
            key(f, Qt::Key_Return);
            walked.append(f->CurCol);
            if (f->CurCol == Form::colBatch || f->CurCol == Form::colProductionDate || f->CurCol == Form::colShelfLife)
                f->edtCELLS->setText(typed[f->CurCol == Form::colBatch ? 1 : f->CurCol == Form::colProductionDate ? 2 : 3]);
            else if (f->CurCol == Form::colQuantity)
                f->edtCELLS->setText(QStringLiteral("2"));
            else if (f->CurCol == Form::colPrice)
                f->edtCELLS->setText(QStringLiteral("5"));
        }
        EXPECT_EQ(walked, c.walk);
        EXPECT_EQ(f->CurRow, 2);
        EXPECT_EQ(f->Cell(Form::colCode, 1), QStringLiteral("001001"));
        EXPECT_EQ(f->Cell(Form::colUnit, 1), QStringLiteral("根"));
        EXPECT_EQ(f->Cell(Form::colSpec, 1), QStringLiteral("Φ10"));
        EXPECT_EQ(f->Cell(Form::colAmount, 1), QStringLiteral("10.00"));
        if (c.batch) {
            EXPECT_EQ(f->Cell(Form::colBatch, 1) + f->Cell(Form::colProductionDate, 1) + f->Cell(Form::colShelfLife, 1),
                      QStringLiteral("P12022.12.0130"));
        }
        f->ClearEntry();
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The arrows walk the columns the mode shows, committing what they leave, and move a row
// keeping the column; the first and last rows stop them.
TEST_P(OpeningWindow, ArrowsWalkTheColumnsOfTheMode)
{
    struct Step {
        int key;
        int col, row; // where the editor is after the key
    };
    const struct {
        bool batch;
        bool positions;
        QList<Step> walk;
    } cases[] = {{false,
                  false,
                  {{Qt::Key_Left, Form::colUnit, 2},
                   {Qt::Key_Right, Form::colQuantity, 2},
                   {Qt::Key_Right, Form::colPrice, 2},
                   {Qt::Key_Right, Form::colAmount, 2},
                   {Qt::Key_Right, Form::colAmount, 2},
                   {Qt::Key_Left, Form::colPrice, 2},
                   {Qt::Key_Up, Form::colPrice, 1},
                   {Qt::Key_Up, Form::colPrice, 1},
                   {Qt::Key_Down, Form::colPrice, 2}}},
                 {true,
                  true,
                  {{Qt::Key_Left, Form::colShelfLife, 2},
                   {Qt::Key_Left, Form::colProductionDate, 2},
                   {Qt::Key_Left, Form::colBatch, 2},
                   {Qt::Key_Left, Form::colPosition, 2},
                   {Qt::Key_Left, Form::colUnit, 2},
                   {Qt::Key_Right, Form::colPosition, 2},
                   {Qt::Key_Right, Form::colBatch, 2},
                   {Qt::Key_Right, Form::colProductionDate, 2},
                   {Qt::Key_Up, Form::colProductionDate, 1},
                   {Qt::Key_Down, Form::colProductionDate, 2}}}};
    for (const auto &c : cases) {
        setBatchMode(c.batch);
        g_bUsePosition = c.positions;
        Form *f = open(QStringLiteral("1"));
        chooseStore(f, QStringLiteral("0001"), QStringLiteral("原料库"));
        for (int row = 1; row <= 2; ++row)
            fillLine(f, row, QStringLiteral("002"), QStringLiteral("油料"), QStringLiteral("1.00"), QStringLiteral("1.0000"),
                     QStringLiteral("1.00"));
        f->CurCol = Form::colQuantity;
        f->CurRow = 2;
        f->PlaceCellEditor();
        for (const Step &step : c.walk) {
            EXPECT_TRUE(f->sgdinputKeyDown(step.key));
            EXPECT_EQ(QPoint(f->CurCol, f->CurRow), QPoint(step.col, step.row)) << "batch " << c.batch << ", key " << step.key;
        }
        EXPECT_FALSE(f->sgdinputKeyDown(Qt::Key_Tab)) << "other keys are the editor's own";
        f->ClearEntry();
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_P(OpeningWindow, RowsGrowPastTwelveLinesAndClearingReturnsToThirteen)
{
    Form *f = open(QStringLiteral("1"));
    for (int r = 1; r <= 12; ++r)
        fillLine(f, r, QStringLiteral("002"), QStringLiteral("油料"), QStringLiteral("1.00"), QStringLiteral("1.0000"),
                 QStringLiteral("1.00"));
    f->CurCol = Form::colAmount;
    f->CurRow = 12;
    f->PlaceCellEditor();
    const int amountWidth = f->sgdinput->ColWidths(Form::colAmount);
    key(f, Qt::Key_Return);
    EXPECT_EQ(f->sgdinput->RowCount(), 14);
    EXPECT_EQ(f->CurRow, 13);
    EXPECT_EQ(f->CurCol, int(Form::colName));
    EXPECT_LT(f->sgdinput->ColWidths(Form::colAmount), amountWidth);
    // Inserting uses up the empty tail row; deleting keeps at least 13 rows.
    f->CurRow = 1;
    f->btninsert->click();
    EXPECT_EQ(f->sgdinput->RowCount(), 14);
    EXPECT_TRUE(f->Cell(Form::colName, 1).isEmpty());
    EXPECT_EQ(f->Cell(Form::colName, 2), QStringLiteral("油料"));
    f->CurRow = 1;
    f->btndelete->click();
    EXPECT_EQ(f->sgdinput->RowCount(), 13);
    EXPECT_EQ(f->Cell(Form::colName, 1), QStringLiteral("油料"));
    EXPECT_EQ(f->labslsum->text(), QStringLiteral("12.00"));
    f->ClearEntry();
    EXPECT_EQ(f->sgdinput->RowCount(), 13);
    EXPECT_EQ(f->sgdinput->ColWidths(Form::colAmount), amountWidth);
}

TEST_P(OpeningWindow, ASavedBillIsChangedAndDeletedThroughTheWindow)
{
    for (bool batch : {false, true}) {
        clearOpening();
        setBatchMode(batch);
        Form *f = open(QStringLiteral("8"));
        chooseStore(f, QStringLiteral("0002"), QStringLiteral("成品库"));
        fillLine(f, 1, QStringLiteral("001001"), QStringLiteral("圆钢"), QStringLiteral("2.00"), QStringLiteral("10.0000"),
                 QStringLiteral("20.00"), QString(), QStringLiteral("P1"));
        fillLine(f, 2, QStringLiteral("002"), QStringLiteral("油料"), QStringLiteral("3.00"), QStringLiteral("1.0000"),
                 QStringLiteral("3.00"), QString(), QStringLiteral("P1"));
        f->btnsave->click();
        expectTotalsMatchLines(batch, QStringLiteral("saved"));

        // 修改 loads the bill back.
        auto pick = [](const QString &number) {
            return [number](const mv::DialogRequest &r) {
                EXPECT_EQ(r.caption, QStringLiteral("输入单据号"));
                auto *d = dynamic_cast<TfrmSelectIndent *>(r.dialog);
                EXPECT_TRUE(d);
                if (d)
                    d->EdtDjh->setText(number);
                return mv::DialogReply{QDialog::Accepted, {}};
            };
        };
        {
            mvtest::DialogScript script;
            script.answerWith(pick(QStringLiteral("8")));
            f->btnUpdate->click();
        }
        ASSERT_TRUE(f->Editing);
        EXPECT_TRUE(f->btnDeleteBill->isEnabled());
        EXPECT_EQ(f->edtCkmc->text(), QStringLiteral("成品库"));
        EXPECT_EQ(f->Cell(Form::colName, 2), QStringLiteral("油料"));
        EXPECT_EQ(f->Cell(Form::colSpec, 1), QStringLiteral("Φ10"));
        EXPECT_EQ(f->labZdr->text(), QStringLiteral("管理员"));
        EXPECT_EQ(f->labslsum->text(), QStringLiteral("5.00"));
        type(f, Form::colQuantity, 1, QStringLiteral("7"));
        f->btnsave->click();
        EXPECT_FALSE(f->Editing);
        EXPECT_EQ(pair(QStringLiteral("0002"), QString(), QStringLiteral("001001")), QStringLiteral("7/70"));
        expectTotalsMatchLines(batch, QStringLiteral("changed"));

        // A number that has no lines leaves the window as it is.
        {
            mvtest::DialogScript script;
            script.answerWith(pick(QStringLiteral("77"))).answer(mv::IDOK);
            f->btnUpdate->click();
            EXPECT_EQ(script.texts().last(), QStringLiteral("没有单据号77的明细数据，请检查"));
        }
        EXPECT_FALSE(f->Editing);

        // 删单 asks, then takes the bill back out of the totals.
        {
            mvtest::DialogScript script;
            script.answerWith(pick(QStringLiteral("8"))).answer(mv::IDNO).answer(mv::IDYES);
            f->btnUpdate->click();
            f->btnDeleteBill->click();
            EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh")), 2);
            f->btnDeleteBill->click();
            EXPECT_EQ(script.texts()[1], QStringLiteral("确定要删除单据号为8的单据吗？"));
        }
        EXPECT_FALSE(f->Editing);
        EXPECT_FALSE(f->btnDeleteBill->isEnabled());
        EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh")), 0);
        EXPECT_EQ(pair(QStringLiteral("0002"), QString(), QStringLiteral("001001")), QStringLiteral("0/0"));
        expectTotalsMatchLines(batch, QStringLiteral("deleted"));
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_P(OpeningWindow, AFailedSaveSaysSoAndKeepsTheEntry)
{
    setBatchMode(true);
    Form *f = open(QStringLiteral("1"));
    chooseStore(f, QStringLiteral("0001"), QStringLiteral("原料库"));
    fillLine(f, 1, QStringLiteral("002"), QStringLiteral("油料"), QStringLiteral("1.00"), QStringLiteral("1.0000"), QStringLiteral("1.00"));
    f->SetCell(Form::colShelfLife, 1, QStringLiteral("三十"));
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    f->btnsave->click();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("数据写库错误")});
    EXPECT_EQ(script.captions(), QStringList{QStringLiteral("错误")});
    EXPECT_TRUE(f->HasMaterialLines());
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clypc")), 0);
}

// A save that fails, on the database or on what was typed, says why and keeps the called-up
// bill called up: saved again once mended, it replaces the bill instead of meeting its own
// number as one in use.
TEST_P(OpeningWindow, AFailedSaveOfACalledUpBillIsSavedAgainOnceMended)
{
    setBatchMode(true);
    ASSERT_EQ(SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"), {line("0001", "", "001001", "P1", 2, 20)}, true).status,
              TServiceResult::Done);
    Form *f = open(QStringLiteral("2"));
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            if (auto *d = dynamic_cast<TfrmSelectIndent *>(r.dialog))
                d->EdtDjh->setText(QStringLiteral("1"));
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        QKeyEvent ctrlU(QEvent::KeyPress, Qt::Key_U, Qt::ControlModifier);
        QCoreApplication::sendEvent(f->edtCELLS, &ctrlU);
    }
    ASSERT_TRUE(f->Editing);
    // The database cannot take the save: the window says why and keeps the bill.
    {
        std::unique_ptr<mv::Connection> lost;
        std::optional<mvtest::ServerGone> gone;
        std::optional<TConnectionScope> scope;
        QString why;
        if (kind() == mv::DbKind::Sqlite) {
            main().run(QStringLiteral("pragma query_only=1"));
            why = QStringLiteral("数据库文件不能写入，数据没有保存！");
        } else {
            lost = openSecond(QStringLiteral("lost"));
            const int pid = lost->scalar(QStringLiteral("select pg_backend_pid()")).toInt();
            scope.emplace(*lost);
            gone.emplace(databaseName(), pid); // and no new session let in
            why = QStringLiteral("与数据库服务器的连接已断开，数据没有保存。请用“我的操作 → 重新连接数据库”重新连接。");
        }
        EXPECT_EQ(archivetest::pressCtrl(f->edtCELLS, Qt::Key_S, mv::IDOK), QStringList{why});
        scope.reset();
        gone.reset();
        if (kind() == mv::DbKind::Sqlite)
            main().run(QStringLiteral("pragma query_only=0"));
    }
    EXPECT_TRUE(f->Editing);
    // A shelf life of more days than the column holds is typed; the save fails on it.
    f->CurCol = Form::colShelfLife;
    f->CurRow = 1;
    f->PlaceCellEditor();
    QTest::keyClicks(f->edtCELLS, QStringLiteral("99999999999"));
    EXPECT_EQ(archivetest::pressCtrl(f->edtCELLS, Qt::Key_S, mv::IDOK), QStringList{QStringLiteral("数据写库错误")});
    EXPECT_TRUE(f->Editing);
    EXPECT_TRUE(f->btnDeleteBill->isEnabled());
    EXPECT_EQ(f->Cell(Form::colShelfLife, 1), QStringLiteral("99999999999"));
    EXPECT_EQ(batchPair(QStringLiteral("0001"), QString(), QStringLiteral("001001"), QStringLiteral("P1")), QStringLiteral("2/20"));
    // Mended: whole days.
    f->edtCELLS->selectAll();
    QTest::keyClick(f->edtCELLS, Qt::Key_Backspace);
    QTest::keyClicks(f->edtCELLS, QStringLiteral("30"));
    EXPECT_EQ(archivetest::pressCtrl(f->edtCELLS, Qt::Key_S, mv::IDOK), QStringList{});
    EXPECT_FALSE(f->Editing);
    EXPECT_EQ(text(QStringLiteral("select f_djh from tb202301_clkccsh")), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh where f_bzq=30")), 1);
    expectTotalsMatchLines(true, QStringLiteral("saved again"));
}

// Another desktop deletes or changes the called-up bill before this window saves or deletes it.
class OpeningStockOtherDesktop : public OpeningWindow {};

TEST_P(OpeningStockOtherDesktop, TheWindowsChangeIsRefusedWritesNothingAndKeepsTheBill)
{
    const archivetest::OtherDesktopCase &c = mvtest::currentRow(archivetest::kOtherDesktopCases);
    ASSERT_EQ(SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"),
                               {line("0001", "", "001001", "", 2, 20), line("0001", "", "002", "", 3, 3)}, false)
                  .status,
              TServiceResult::Done);
    lastNumber(QStringLiteral("1"));
    Form *f = open();
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            if (auto *d = dynamic_cast<TfrmSelectIndent *>(r.dialog))
                d->EdtDjh->setText(QStringLiteral("1"));
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        f->btnUpdate->click();
    }
    ASSERT_TRUE(f->Editing);
    type(f, Form::colQuantity, 1, QStringLiteral("7"));
    {
        std::unique_ptr<mv::Connection> other = openSecond(QStringLiteral("other"));
        TConnectionScope scope(*other);
        const TOpeningLoadedBill stored{QStringLiteral("1"), OpeningStockStamp(MainConnection(), kPeriod, QStringLiteral("1"))};
        if (c.otherDeletes)
            ASSERT_TRUE(DeleteOpeningBill(MainConnection(), kPeriod, stored, false).ok());
        else
            ASSERT_EQ(
                SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"), {line("0001", "", "001001", "", 5, 50)}, false, &stored)
                    .status,
                TServiceResult::Done);
    }
    const QString lines = text(QStringLiteral("select count(*) || ':' || coalesce(sum(f_sl),0) from tb202301_clkccsh"));
    const QString material = pair(QStringLiteral("0001"), QString(), QStringLiteral("001001"));
    {
        mvtest::DialogScript script;
        script.always(mv::IDYES);
        (c.weDelete ? f->btnDeleteBill : f->btnsave)->click();
        EXPECT_EQ(script.texts(), archivetest::staleRefusalTexts());
    }
    EXPECT_EQ(text(QStringLiteral("select count(*) || ':' || coalesce(sum(f_sl),0) from tb202301_clkccsh")), lines);
    EXPECT_EQ(pair(QStringLiteral("0001"), QString(), QStringLiteral("001001")), material);
    expectTotalsMatchLines(false, QStringLiteral("after the refusal"));
    EXPECT_TRUE(f->Editing);
    EXPECT_TRUE(f->btnDeleteBill->isEnabled());
    EXPECT_EQ(f->Cell(Form::colQuantity, 1), QStringLiteral("7.00"));
    EXPECT_EQ(f->Cell(Form::colName, 2), QStringLiteral("油料"));
}

MORVANE_DB_ROWS(OpeningStockOtherDesktop, archivetest::kOtherDesktopCases);

TEST_P(OpeningWindow, AnOperatorBoundToAStoreRoomKeepsIt)
{
    main().run(QStringLiteral("update tb202301_czyda set f_ckbm='0002' where f_czybm='739'"));
    g_sOperatorCode = QStringLiteral("739");
    Form *f = open(QStringLiteral("1"));
    EXPECT_EQ(f->edtCkmc->text(), QStringLiteral("成品库"));
    EXPECT_TRUE(f->edtCkmc->isReadOnly());
    EXPECT_EQ(f->EntryStoreCode, QStringLiteral("0002"));
    fillLine(f, 1, QStringLiteral("002"), QStringLiteral("油料"), QStringLiteral("1.00"), QStringLiteral("1.0000"), QStringLiteral("1.00"));
    f->btnsave->click();
    EXPECT_EQ(f->edtCkmc->text(), QStringLiteral("成品库"));
    EXPECT_EQ(text(QStringLiteral("select f_ckbm||'/'||f_zdrbm from tb202301_clkccsh")), QStringLiteral("0002/739"));
}

TEST_P(OpeningWindow, TheStoreRoomIsPickedWithEnterAndTypingFlowsOnIntoTheFirstCell)
{
    Form *f = open(QStringLiteral("1"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->edtCkmc->setFocus();
    f->edtCkmc->setText(QStringLiteral("0002"));
    // The one match is taken at once, as every lookup takes a single match.
    QTest::keyClick(f->edtCkmc, Qt::Key_Return);
    EXPECT_FALSE(f->Link->ListVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(f->EntryStoreCode, QStringLiteral("0002"));
    EXPECT_EQ(f->edtCkmc->text(), QStringLiteral("成品库"));

    // The editor stands over the first cell with the focus, so what is typed lands there;
    // with no stored lookup mode a typed code finds its material.
    ASSERT_TRUE(f->edtCELLS->isVisible());
    EXPECT_TRUE(f->edtCELLS->hasFocus());
    const QRect cell = f->sgdinput->CellRect(Form::colName, 1).translated(f->sgdinput->viewport()->mapTo(f->pnlInStoreInput, QPoint(0, 0)));
    EXPECT_TRUE(cell.contains(f->edtCELLS->geometry().center()));
    QTest::keyClicks(f->edtCELLS, QStringLiteral("001001"));
    QTest::keyClick(f->edtCELLS, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(f->Cell(Form::colName, 1), QStringLiteral("圆钢"));
    EXPECT_EQ(f->Cell(Form::colCode, 1), QStringLiteral("001001"));

    f->edtCkmc->setText(QStringLiteral("原料库"));
    EXPECT_EQ(f->EntryStoreCode, QStringLiteral("0002"));
}

TEST_P(OpeningWindow, TheMaterialListDropsUnderItsCellAndTheEditorHidesAfterSaving)
{
    Form *f = open(QStringLiteral("1"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    chooseStore(f, QStringLiteral("0001"), QStringLiteral("原料库"));
    f->CurCol = Form::colName;
    f->CurRow = 2;
    f->PlaceCellEditor();
    f->edtCELLS->setText(QStringLiteral("钢"));
    key(f, Qt::Key_Return);
    ASSERT_TRUE(f->Link->ListVisible());
    const QRect cell = f->sgdinput->CellRect(Form::colName, 2).translated(f->sgdinput->viewport()->mapTo(f->pnlInStoreInput, QPoint(0, 0)));
    EXPECT_EQ(f->Link->ListView->x(), cell.left());
    EXPECT_GE(f->Link->ListView->y(), cell.bottom());
    EXPECT_LE(f->Link->ListView->y(), cell.bottom() + 2);
    f->Link->ListView->setCurrentItem(f->Link->ListView->topLevelItem(0));
    QTest::keyClick(f->Link->ListView, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f->Cell(Form::colCode, 2).isEmpty());
    // Enter moved on to the quantity as it does without a list.
    EXPECT_EQ(f->CurCol, int(Form::colQuantity));

    fillLine(f, 1, QStringLiteral("002"), QStringLiteral("油料"), QStringLiteral("1.00"), QStringLiteral("1.0000"), QStringLiteral("1.00"));
    f->SetCell(Form::colName, 2, QString());
    f->SetCell(Form::colCode, 2, QString());
    QTest::keyClick(f->edtCELLS, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh")), 1);
    // The next bill starts at the store-room field; no editor floats over the head.
    EXPECT_FALSE(f->edtCELLS->isVisible());
    EXPECT_TRUE(f->edtCkmc->hasFocus());
}

// The lookup lists of the window, one row each: the material name, the position and the
// store room.
struct LookupWhere {
    const char *name;
    enum { Material, Position, StoreRoom } where;
};
const LookupWhere kLookupWheres[] = {
    {"material", LookupWhere::Material}, {"position", LookupWhere::Position}, {"store_room", LookupWhere::StoreRoom}};

class OpeningWindowLookups : public OpeningWindow {};

TEST_P(OpeningWindowLookups, ClosingWhileALookupListIsOpenEndsCleanly)
{
    main().run(QStringLiteral("insert into tb202301_cwda(f_ckbm,f_cwbm,f_bz) values('0001','A1',''),('0001','A2','')"));
    g_bUsePosition = true;
    const auto where = mvtest::currentRow(kLookupWheres).where;
    QPointer<Form> f = open(QStringLiteral("1"));
    if (where == LookupWhere::StoreRoom) {
        f->edtCkmc->setText(QString());
        f->edtCkmcKeyDown(Qt::Key_Return);
    } else {
        chooseStore(f, QStringLiteral("0001"), QStringLiteral("原料库"));
        f->CurCol = where == LookupWhere::Material ? Form::colName : Form::colPosition;
        f->CurRow = 1;
        f->PlaceCellEditor();
        f->edtCELLS->setText(where == LookupWhere::Material ? QStringLiteral("钢") : QString());
        key(f, Qt::Key_Return);
    }
    ASSERT_TRUE(f && f->Link && f->Link->ListVisible());
    // 退出 with the list open: the window goes, and nothing of it runs afterwards.
    f->btnclose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.isNull());
    g_bUsePosition = false;
}

TEST_P(OpeningWindow, ClosingWithLinesAsksFirst)
{
    Form *f = open(QStringLiteral("1"));
    fillLine(f, 1, QStringLiteral("002"), QStringLiteral("油料"), QStringLiteral("1.00"), QStringLiteral("1.0000"), QStringLiteral("1.00"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDNO);
        f->btnclose->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("有数据未保存，是否确认退出？")});
        EXPECT_EQ(script.captions(), QStringList{QStringLiteral("退出？")});
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(frmStockGoodsInit);
    mvtest::DialogScript script;
    script.answer(mv::IDYES);
    f->btnclose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmStockGoodsInit);
}

// After an import the window proposes the number after the highest the sheet brought: a manual
// entry saved under it is taken, not refused as a number in use.
TEST_P(OpeningWindow, ImportProposesTheNumberAfterTheHighestItBrought)
{
    Form *f = open(QStringLiteral("1"));
    QList<QVariantList> rows{QVariantList(g_slOpeningStockImportTitles.begin(), g_slOpeningStockImportTitles.end())};
    for (const char *bill : {"00000012", "00000011"}) {
        QVariantList r(17);
        r[0] = QString::fromLatin1(bill);
        r[1] = 1;
        r[2] = QStringLiteral("20230105");
        r[3] = QStringLiteral("0001");
        r[5] = QStringLiteral("002");
        r[6] = QStringLiteral("吨");
        r[8] = 2;
        r[10] = 1.5;
        r[11] = 3;
        rows.append(r);
    }
    const QString file = path(QStringLiteral("期初.xlsx"));
    archivetest::writeWorkbook(file, rows);
    {
        mvtest::DialogScript script;
        script.answer(QDialog::Rejected).answer(mv::IDOK, file).answer(mv::IDOK);
        f->btn_dr->click();
        EXPECT_EQ(script.texts().last(), QStringLiteral("导入Excel成功！"));
    }
    EXPECT_EQ(f->edtDjh->text(), QStringLiteral("00000013"));
    EXPECT_EQ(pair(QStringLiteral("0001"), QString(), QStringLiteral("002")), QStringLiteral("4/6"));
    chooseStore(f, QStringLiteral("0001"), QStringLiteral("原料库"));
    fillLine(f, 1, QStringLiteral("001002"), QStringLiteral("方钢"), QStringLiteral("1.00"), QStringLiteral("1.0000"),
             QStringLiteral("1.00"));
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    f->btnsave->click();
    EXPECT_TRUE(script.empty()) << script.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(f->HasMaterialLines());
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh where f_djh='00000013'")), 1);
    EXPECT_EQ(f->edtDjh->text(), QStringLiteral("00000014"));
    expectTotalsMatchLines(false, QStringLiteral("after the save"));
}

TEST_P(OpeningWindow, PreviewHandsTheVisibleColumnsAndTheHeadLinesToTheEngine)
{
    Form *f = open(QStringLiteral("1"));
    chooseStore(f, QStringLiteral("0001"), QStringLiteral("原料库"));
    fillLine(f, 1, QStringLiteral("002"), QStringLiteral("油料"), QStringLiteral("1.00"), QStringLiteral("2.0000"), QStringLiteral("2.00"));
    f->RefreshTotals();
    mvtest::DialogScript script;
    script.always(QDialog::Rejected);
    f->btnpreviw->click();
    ASSERT_TRUE(f->Printer);
    std::shared_ptr<lantra::FlexGrid> carrier = f->Printer->Carrier();
    EXPECT_EQ(carrier->TextMatrix(0, Form::colName), QStringLiteral("材料名称"));
    EXPECT_EQ(carrier->TextMatrix(1, Form::colAmount), QStringLiteral("2.00"));
    // Plain mode without positions prints neither batch nor position.
    EXPECT_EQ(carrier->ColWidth(Form::colBatch), 0);
    EXPECT_EQ(carrier->ColWidth(Form::colPosition), 0);
    EXPECT_GT(carrier->ColWidth(Form::colQuantity), 0);
}

TEST_P(OpeningWindow, TheDateComesFromTheCalendarButNotFromBeforeThePeriod)
{
    main().run(QStringLiteral("update tbxtjzq set f_qsrq='20230101'"));
    Form *f = open(QStringLiteral("1"));
    auto pick = [](const QDate &date) {
        return [date](const mv::DialogRequest &r) {
            auto *calendar = dynamic_cast<TfrmInputCalendar *>(r.dialog);
            EXPECT_TRUE(calendar);
            if (calendar) {
                calendar->mc->setSelectedDate(date);
                calendar->WriteBack();
            }
            return mv::DialogReply{QDialog::Accepted, {}};
        };
    };
    {
        mvtest::DialogScript script;
        script.answerWith(pick(QDate(2023, 2, 14)));
        f->btnGjrq->click();
    }
    EXPECT_EQ(f->OpeningDate(), QStringLiteral("20230214"));
    {
        mvtest::DialogScript script;
        script.answerWith(pick(QDate(2022, 12, 31))).answer(mv::IDOK);
        f->btnGjrq->click();
        EXPECT_EQ(script.texts().last(), QStringLiteral("所选日期在本期202301启始日期之前，请检查！"));
    }
    EXPECT_EQ(f->OpeningDate(), QStringLiteral("20230214"));
}

TEST_P(OpeningWindow, TheLookupModeButtonCyclesAndIsRemembered)
{
    Form *f = open(QStringLiteral("1"));
    // Nothing stored yet: materials are looked up by code.
    EXPECT_EQ(f->btnStyle->text(), QStringLiteral("编码"));
    EXPECT_EQ(f->LookupMode, 0);
    QStringList captions;
    for (int i = 0; i < 4; ++i) {
        f->btnStyle->click();
        captions << f->btnStyle->text();
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("货号"), QStringLiteral("条码"), QStringLiteral("名称"), QStringLiteral("编码")}));
    EXPECT_EQ(f->sgdinput->Columns()->GetColumn(Form::colName)->Title()->Caption(), QStringLiteral("材料名称(编码)"));
    f->btnStyle->click();
    f->ClearEntry();
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f = open(QStringLiteral("1"));
    EXPECT_EQ(f->btnStyle->text(), QStringLiteral("货号"));
    EXPECT_EQ(f->LookupMode, 2);
    // A material typed in Chinese switches the lookup to names; the button stays.
    f->CurCol = Form::colName;
    f->CurRow = 1;
    f->PlaceCellEditor();
    f->edtCELLS->setText(QStringLiteral("圆钢"));
    f->CommitCell(Form::colName);
    EXPECT_EQ(f->LookupMode, 1);
    EXPECT_EQ(f->btnStyle->text(), QStringLiteral("货号"));
    EXPECT_EQ(f->Cell(Form::colCode, 1), QStringLiteral("001001"));
}

TEST_P(OpeningWindow, TheOpenerChecksTheRightOpensOnceAndLogs)
{
    RegisterArchiveWindows();
    const QString log = QStringLiteral("select count(*) from tb202301_czrz where f_qxbm='0609'");
    FindWindowOpener(QStringLiteral("OpenStockGoodsInitForm"))(QStringLiteral("0609"));
    ASSERT_TRUE(frmStockGoodsInit);
    Form *first = frmStockGoodsInit;
    OpenStockGoodsInitForm(QStringLiteral("0609"));
    EXPECT_EQ(frmStockGoodsInit.data(), first);
    EXPECT_EQ(count(log), 1);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmStockGoodsInit);
    EXPECT_FALSE(text(QStringLiteral("select f_tcsj from tb202301_czrz where f_qxbm='0609'")).trimmed().isEmpty());
}

// An opening stock of 11- and 12-digit amounts and 13-digit prices, typed: every figure and
// both totals are shown whole, as drawn, and every column stays in view.
TEST_P(OpeningWindow, BigFiguresAndTheirTotalsAreShownWhole)
{
    lastNumber(QStringLiteral("00000001"));
    Form *f = open();
    chooseStore(f, QStringLiteral("0001"), QStringLiteral("原料库"));
    fillLine(f, 1, QStringLiteral("001001"), QStringLiteral("圆钢"), QString(), QString(), QString());
    fillLine(f, 2, QStringLiteral("001002"), QStringLiteral("方钢"), QString(), QString(), QString());
    for (const auto &[row, quantity, price] : {std::tuple{1, "1000", "11010.75"}, std::tuple{2, "3", "411522630.04"}}) {
        EXPECT_TRUE(type(f, Form::colQuantity, row, QString::fromLatin1(quantity)));
        EXPECT_TRUE(type(f, Form::colPrice, row, QString::fromLatin1(price)));
    }
    QCoreApplication::processEvents();
    ASSERT_FALSE(f->Cell(Form::colAmount, 2).isEmpty());
    const QList<QPair<int, QLabel *>> totals{{Form::colQuantity, f->labslsum}, {Form::colAmount, f->labjesum}};
    EXPECT_EQ(gridtest::figureFaults(f, f->sgdinput, totals).join(QLatin1Char('\n')).toStdString(), "");
}

MORVANE_DB_SUITE(OpeningWindow);
MORVANE_DB_ROWS(OpeningWindowLookups, kLookupWheres);

// The store room and two lines typed as one burst, faster than the window answers: every key
// is queued before the first lookup runs and goes where the focus is when its turn comes.
struct OpeningBurstRow {
    const char *name;
    bool batch;
    const char *keys; // "\n" is Enter
};
const OpeningBurstRow kOpeningBurstRows[] = {
    {"plain", false, "0002\n001001\n2\n5\n001002\n1\n3\n"},
    {"batches", true, "0002\n001001\nP1\n2022.12.01\n30\n2\n5\n001002\nP2\n2022.12.02\n30\n1\n3\n"},
};

class OpeningStockBurst : public OpeningWindow {};

TEST_P(OpeningStockBurst, TheStoreRoomAndTwoLinesTypedInOneBurstAreKept)
{
    const OpeningBurstRow &row = mvtest::currentRow(kOpeningBurstRows);
    setBatchMode(row.batch);
    Form *f = open(QStringLiteral("1"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    f->edtCkmc->setFocus();

    mvtest::TypeBurst(QString::fromUtf8(row.keys));

    EXPECT_EQ(f->EntryStoreCode, QStringLiteral("0002"));
    const QStringList expected{QStringLiteral("001001|圆钢|10.00"), QStringLiteral("001002|方钢|3.00")};
    for (int r = 1; r <= 2; ++r)
        EXPECT_EQ(f->Cell(Form::colCode, r) + "|" + f->Cell(Form::colName, r) + "|" + f->Cell(Form::colAmount, r), expected[r - 1])
            << "row " << r;
    if (row.batch) {
        EXPECT_EQ(f->Cell(Form::colBatch, 2), QStringLiteral("P2"));
    }
    EXPECT_EQ(f->CurRow, 3);
    EXPECT_EQ(f->CurCol, int(Form::colName));
}

MORVANE_DB_ROWS(OpeningStockBurst, kOpeningBurstRows);

// A figure or a date typed over the line's and not confirmed with Enter belongs to what
// Ctrl+S saves and Ctrl+V shows.
class OpeningStockTyped : public OpeningWindow {
protected:
    // A line of 2 at 5.00 (batch P1 made 2022.12.01 in batch mode), then the keys typed over
    // the column's cell and no Enter.
    Form *typeOver(int column, const QString &keys)
    {
        setBatchMode(column == Form::colProductionDate);
        Form *f = open(QStringLiteral("1"));
        chooseStore(f, QStringLiteral("0001"), QStringLiteral("原料库"));
        fillLine(f, 1, QStringLiteral("001001"), QStringLiteral("圆钢"), QStringLiteral("2.00"), QStringLiteral("5.0000"),
                 QStringLiteral("10.00"), QString(), QStringLiteral("P1"));
        f->SetCell(Form::colProductionDate, 1, QStringLiteral("2022.12.01"));
        f->CurCol = column;
        f->CurRow = 1;
        f->PlaceCellEditor();
        QTest::keyClick(f->edtCELLS, Qt::Key_End);
        QTest::keyClick(f->edtCELLS, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(f->edtCELLS, keys);
        return f;
    }
    static QStringList save(Form *f) { return archivetest::pressCtrl(f->edtCELLS, Qt::Key_S, mv::IDOK); }
    // Ctrl+V; the line's cell of the column as the print engine got it.
    static QString previewed(Form *f, int column)
    {
        archivetest::pressCtrl(f->edtCELLS, Qt::Key_V, QDialog::Rejected);
        return f->Printer ? f->Printer->Carrier()->TextMatrix(1, column) : QString();
    }
    QString stored(const QString &columns) { return text(QStringLiteral("select ") + columns + QStringLiteral(" from tb202301_clkccsh")); }
};

TEST_P(OpeningStockTyped, QuantitySavedByCtrlS)
{
    save(typeOver(Form::colQuantity, QStringLiteral("7")));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_sl from tb202301_clkccsh")).toDouble(), 7);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_je from tb202301_clkccsh")).toDouble(), 35);
}

TEST_P(OpeningStockTyped, ProductionDateSavedByCtrlS)
{
    EXPECT_EQ(save(typeOver(Form::colProductionDate, QStringLiteral("2023.01.05"))), QStringList());
    EXPECT_EQ(stored(QStringLiteral("f_scrq")), QStringLiteral("20230105"));
}

TEST_P(OpeningStockTyped, ABadProductionDateStopsTheSaveWithItsMessage)
{
    EXPECT_EQ(save(typeOver(Form::colProductionDate, QStringLiteral("20230105"))),
              QStringList{QStringLiteral("生产日期格式不对，格式如：2003.01.01，请输入！")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh")), 0) << "nothing saved under the old date";
}

TEST_P(OpeningStockTyped, PriceShownByPreview)
{
    Form *f = typeOver(Form::colPrice, QStringLiteral("6"));
    EXPECT_EQ(previewed(f, Form::colPrice), QStringLiteral("6.0000"));
    EXPECT_EQ(f->Printer->Carrier()->TextMatrix(1, Form::colAmount), QStringLiteral("12.00"));
}

TEST_P(OpeningStockTyped, ProductionDateShownByPreview)
{
    EXPECT_EQ(previewed(typeOver(Form::colProductionDate, QStringLiteral("2023.01.05")), Form::colProductionDate),
              QStringLiteral("2023.01.05"));
}

MORVANE_DB_SUITE(OpeningStockTyped);

// A date typed over the cell and left by a click elsewhere stays with the line, as Enter
// keeps it; a badly formed one is refused with its message and the cell keeps its date.
struct LeaveByClick {
    const char *name;
    enum { GridCell, StoreRoomField, NumberField } where;
};
const LeaveByClick kLeaveByClick[] = {
    {"grid_cell", LeaveByClick::GridCell}, {"store_room_field", LeaveByClick::StoreRoomField}, {"number_field", LeaveByClick::NumberField}};

class OpeningStockLeft : public OpeningStockTyped {
protected:
    // Types the keys over the line's production date with the editor in the focus, then
    // clicks where the row says.
    Form *typeAndClickAway(const QString &keys)
    {
        Form *f = frmStockGoodsInit ? frmStockGoodsInit.data() : typeOver(Form::colProductionDate, QString());
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        f->CurCol = Form::colProductionDate;
        f->CurRow = 1;
        f->PlaceCellEditor();
        f->edtCELLS->selectAll();
        QTest::keyClicks(f->edtCELLS, keys);
        const auto where = mvtest::currentRow(kLeaveByClick).where;
        archivetest::clickAwayFromCellEditor(f,
                                             where == LeaveByClick::GridCell         ? nullptr
                                             : where == LeaveByClick::StoreRoomField ? static_cast<QWidget *>(f->edtCkmc)
                                                                                     : f->edtDjh,
                                             Form::colQuantity);
        return f;
    }
};

TEST_P(OpeningStockLeft, ADateLeftByAClickIsKept)
{
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        Form *f = typeAndClickAway(QStringLiteral("20230105"));
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("生产日期格式不对，格式如：2003.01.01，请输入！")});
        EXPECT_EQ(f->Cell(Form::colProductionDate, 1), QStringLiteral("2022.12.01"));
    }
    mvtest::DialogScript script;
    Form *f = typeAndClickAway(QStringLiteral("2023.01.05"));
    EXPECT_TRUE(script.empty()) << script.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f->Cell(Form::colProductionDate, 1), QStringLiteral("2023.01.05"));
    // The save takes the date as the cell now holds it.
    EXPECT_EQ(save(f), QStringList());
    EXPECT_EQ(stored(QStringLiteral("f_scrq")), QStringLiteral("20230105"));
}

MORVANE_DB_ROWS(OpeningStockLeft, kLeaveByClick);

} // namespace

namespace {

// Lines typed into the window opened from its menu command, by keys alone, all at once or
// key by key, then saved with Ctrl+S: the stored lines and totals are what was typed, rounded
// as configured. '>' in the keys is the right arrow, which reaches the amount.
struct StockTypingRow {
    const char *name;
    bool atOnce;
    bool batch;
    const char *keys;  // "\n" is Enter, ">" the right arrow
    const char *lines; // "code|quantity|price|amount|batch|shelf life" per line, ";" between
};
const StockTypingRow kStockTypingRows[] = {
    // Enter after the price starts the next line, as in the other entry windows.
    {"two_lines_at_once", true, false, "0002\n001001\n3\n2.675\n001002\n1\n3\n", "001001|3|2.675|8.03||30;001002|1|3|3||0"},
    {"two_lines_with_waits", false, false, "0002\n001001\n3\n2.675\n001002\n1\n3\n", "001001|3|2.675|8.03||30;001002|1|3|3||0"},
    {"two_batch_lines_at_once", true, true, "0002\n001001\nP1\n2022.12.01\n45\n3\n2.675\n001002\nP2\n2022.12.02\n\n1\n3\n",
     "001001|3|2.675|8.03|P1|45;001002|1|3|3|P2|0"},
    // Enter on the amount left as computed keeps the typed price.
    {"untouched_amount_at_once", true, false, "0002\n002\n3\n2.675>\n", "002|3|2.675|8.03||0"},
    {"untouched_amount_with_waits", false, false, "0002\n002\n3\n2.675>\n", "002|3|2.675|8.03||0"},
    // A typed amount replaces the computed one and gives the price; one typed as the computed
    // amount shows keeps the price.
    {"typed_amount_gives_the_price", false, false, "0002\n002\n3\n2.675>9\n", "002|3|3|9||0"},
    {"typed_amount_as_shown_keeps_the_price", true, false, "0002\n002\n3\n2.675>8.03\n", "002|3|2.675|8.03||0"},
    // A price that widens its column as it is typed: the editor keeps the keys typed after.
    {"widening_price_with_waits", false, false, "0002\n002\n1\n4115226300412.75\n", "002|1|4115226300412.75|4115226300412.75||0"},
    // A price typed before the quantity stays a price.
    {"price_before_quantity", false, false, "0002\n002\n\n25\n4\n", "002|4|25|100||0"},
};

class OpeningStockTyping : public OpeningWindow {
protected:
    // Opens the window as its menu command does; its first activation settles the number.
    Form *openByMenu()
    {
        RegisterArchiveWindows();
        FindWindowOpener(QStringLiteral("OpenStockGoodsInitForm"))(QStringLiteral("0609"));
        return frmStockGoodsInit;
    }
    // Types the keys at once or key by key; '>' is the right arrow on the focused control.
    static void typeKeys(const QString &keys, bool atOnce)
    {
        const QStringList parts = keys.split(QLatin1Char('>'));
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0 && QApplication::focusWidget())
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            if (atOnce)
                mvtest::TypeBurst(parts[i]);
            else
                mvtest::TypeWithWaits(parts[i]);
        }
    }
    // Opens it where the number 00000007 is proposed (after a bill 00000006, which the file
    // database finds in its table and the server in the desktop's registry) and waits until
    // it is active, so the store room field has the focus.
    Form *openProposingSeven()
    {
        lastNumber(QStringLiteral("00000006"));
        if (kind() == mv::DbKind::Sqlite)
            main().run(QStringLiteral("insert into tb202301_clkccsh(f_djh,f_dnxh,f_cshrq,f_ckbm,f_cwbm,f_clbm,f_jldw,f_pc,f_bzsl,f_sl,"
                                      "f_dj,f_je,f_rkrq,f_scrq,f_bzq,f_zdrbm,f_scbz) "
                                      "values('00000006',1,'20230101','0001','','001002','吨','',0,0,0,0,'','',0,'','0')"));
        Form *f = openByMenu();
        if (!f || !QTest::qWaitForWindowActive(f))
            return nullptr;
        // Only the new bill is looked at afterwards.
        if (kind() == mv::DbKind::Sqlite)
            main().run(QStringLiteral("delete from tb202301_clkccsh where f_djh='00000006'"));
        return f;
    }
    static QString figure(const QVariant &v) { return QString::number(v.toDouble(), 'g', 15); }
    // The stored lines in line order, as the rows give them.
    QString storedLines()
    {
        QStringList lines;
        const int n = count(QStringLiteral("select count(*) from tb202301_clkccsh"));
        for (int i = 1; i <= n; ++i) {
            const QString where = QStringLiteral(" from tb202301_clkccsh where f_dnxh=") + QString::number(i);
            lines << text(QStringLiteral("select f_clbm") + where) + "|" + figure(value(QStringLiteral("select f_sl") + where)) + "|"
                         + figure(value(QStringLiteral("select f_dj") + where)) + "|" + figure(value(QStringLiteral("select f_je") + where))
                         + "|" + text(QStringLiteral("select f_pc") + where) + "|" + figure(value(QStringLiteral("select f_bzq") + where));
        }
        return lines.join(QLatin1Char(';'));
    }
};

TEST_P(OpeningStockTyping, WhatIsTypedIsStored)
{
    const StockTypingRow &row = mvtest::currentRow(kStockTypingRows);
    setBatchMode(row.batch);
    Form *f = openProposingSeven();
    ASSERT_TRUE(f);
    ASSERT_EQ(f->edtDjh->text(), QStringLiteral("00000007"));
    typeKeys(QString::fromUtf8(row.keys), row.atOnce);
    EXPECT_EQ(archivetest::pressCtrl(QApplication::focusWidget(), Qt::Key_S, mv::IDOK), QStringList());
    EXPECT_EQ(storedLines(), QString::fromUtf8(row.lines));
    EXPECT_EQ(text(QStringLiteral("select max(f_djh) from tb202301_clkccsh")), QStringLiteral("00000007"));
    // The totals of the store room carry each line as stored.
    for (const QString &line : QString::fromUtf8(row.lines).split(QLatin1Char(';'))) {
        const QStringList p = line.split(QLatin1Char('|'));
        const QString total = QStringLiteral(" from tb202301_clyhj where f_ckbm='0002' and f_cwbm='' and f_clbm='") + p[0] + "'";
        EXPECT_EQ(figure(value(QStringLiteral("select f_qcsl") + total)) + "/" + figure(value(QStringLiteral("select f_qcje") + total)),
                  p[1] + "/" + p[3])
            << p[0].toStdString();
    }
}

MORVANE_DB_ROWS(OpeningStockTyping, kStockTypingRows);

// The number, the store room and a line typed as the window opens, before it has taken any
// key: nothing typed is dropped or lands in another field.
struct OpeningAheadRow {
    const char *name;
    bool atOnce;
};
const OpeningAheadRow kOpeningAheadRows[] = {{"at_once", true}, {"with_waits", false}};

class OpeningStockTypedAsItOpens : public OpeningStockTyping {};

TEST_P(OpeningStockTypedAsItOpens, TheNumberAndTheLineAreKept)
{
    const OpeningAheadRow &row = mvtest::currentRow(kOpeningAheadRows);
    // The menu's main window has the keyboard when its command opens the window.
    std::unique_ptr<TFrmQuarnTovka> mainWindow(new TFrmQuarnTovka(nullptr));
    mainWindow->RemoveActivationHandler();
    mainWindow->resize(1100, 700);
    mainWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow.get()));
    lastNumber(QString());
    // First use: the window asks for the number in its number field; a box would take the
    // keys typed meanwhile (the number and its Enter) and the rest would land elsewhere.
    mvtest::DialogScript script;
    Form *f = openByMenu();
    ASSERT_TRUE(f);
    EXPECT_TRUE(script.empty()) << script.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f->edtDjh->placeholderText(), QStringLiteral("请输入单据号！"));
    typeKeys(QStringLiteral("00000042\n0002\n002\n3\n2.675\n"), row.atOnce);
    EXPECT_EQ(f->edtDjh->text(), QStringLiteral("00000042"));
    EXPECT_EQ(archivetest::pressCtrl(QApplication::focusWidget(), Qt::Key_S, mv::IDOK), QStringList());
    EXPECT_EQ(storedLines(), QStringLiteral("002|3|2.675|8.03||0"));
    EXPECT_EQ(text(QStringLiteral("select f_djh from tb202301_clkccsh")), QStringLiteral("00000042"));
    EXPECT_EQ(text(QStringLiteral("select f_ckbm from tb202301_clkccsh")), QStringLiteral("0002"));
}

MORVANE_DB_ROWS(OpeningStockTypedAsItOpens, kOpeningAheadRows);

// A quantity, price or amount that is no figure is said so and keeps the cursor in its cell;
// the figure typed over it then is the one stored.
class OpeningStockNoFigure : public OpeningStockTyping {};

TEST_P(OpeningStockNoFigure, ATextThatIsNoFigureIsRefusedAndKeepsTheCell)
{
    Form *f = openProposingSeven();
    ASSERT_TRUE(f);
    {
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        mvtest::TypeWithWaits(QStringLiteral("0002\n002\n1.2.3\n"));
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("数量“1.2.3”不是数字，请重新输入！")});
        EXPECT_EQ(f->CurCol, int(Form::colQuantity));
        // Nothing of it counts: neither the cell nor the total keeps the "1.2" typed on the way.
        EXPECT_EQ(f->Cell(Form::colQuantity, 1), QString());
        EXPECT_EQ(f->labslsum->text(), QStringLiteral("0.00"));
        EXPECT_EQ(archivetest::pressCtrl(QApplication::focusWidget(), Qt::Key_S, mv::IDOK),
                  QStringList{QStringLiteral("数量“1.2.3”不是数字，请重新输入！")});
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh")), 0);
    // Backspace over it, then the figure.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    mvtest::TypeWithWaits(QStringLiteral("4\n2.5\n"));
    EXPECT_EQ(archivetest::pressCtrl(QApplication::focusWidget(), Qt::Key_S, mv::IDOK), QStringList());
    EXPECT_EQ(storedLines(), QStringLiteral("002|4|2.5|10||0"));
}

MORVANE_DB_SUITE(OpeningStockNoFigure);

} // namespace
