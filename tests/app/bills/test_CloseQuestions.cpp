// Nothing typed is thrown away unasked: every entry window and every archive window with an
// add or change state, opened from the main window's menu as a user opens it and put into each
// unsaved state by keys alone, asks before it closes, whichever way it is closed (Esc, the close
// box, reconnecting, leaving the program, ending the work). "No" keeps the window and what was
// typed; "Yes" closes it; an untouched window closes without a question, and so does every bill
// window and opening window over a stored bill called up and left as it was loaded. A called-up
// bill is given up for a new one (新单) or for another called up (修改) by the same judgement:
// unasked while it is as loaded, asked once it changed ("No" keeps it, "Yes" goes on). The
// flat archives save every cell as it is left, the one being typed in as the window closes:
// they ask nothing and lose nothing. One named row a window, way and state, on both database
// kinds.
#include "BillTestSupport.h"

#include "Frm_ReConnected.h"
#include "KeyBurst.h"
#include "MDIArchivesForm.h"
#include "MDIBillsForm.h"
#include "MDIInput_new.h"
#include "MDIStockTakeForm.h"
#include "dmd_ArchivesDataModule.h"
#include "frm_MDIMain.h"
#include "frm_WorkWindow.h"
#include "cls_Inventory.h"
#include "frm_inputinstore.h"
#include "fun_InventorySheet.h"
#include "fun_PurchaseBills.h"
#include "frm_BillEntryWindow.h"
#include "fun_InStore.h"
#include "fun_OpeningBills.h"
#include "fun_StockGoodsInit.h"
#include "fun_WindowOpeners.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

// The ways of closing, then the ways of giving a called-up bill up without closing: 新单, 修改.
enum class Way { Esc, CloseBox, Reconnect, MainWindowClose, EndOfWork, NewBill, CallUp };
enum class State { Untouched, TypedHead, TypedLine, ChangedLoadedBill, UntouchedLoadedBill, TypedArchive };

// Where an archive window's user starts typing: the field that has the focus as it opens (a
// code, the kit's first material), a new code under 增加 (Ctrl+I), or a flat archive's first name
// (End and Right from its code; the name comes selected, so the typing replaces it).
enum class ArchiveTyping { None, FocusedField, Added, FlatName };

struct EntryWindow {
    const char *name;
    const char *caption;   // the menu command; empty: opened by its opener
    const char *opener;    // with no menu command
    bool typesLine;        // a line typed by keys is part of the table
    const char *savedBill; // a stored bill called up with 修改: one of kSavedBills
    ArchiveTyping archive = ArchiveTyping::None;
    const char *seed = nullptr;     // a row the window shows, put in before it opens
    const char *flatName = nullptr; // a flat archive: the name of its first row, read after the close
    bool escCloses = true;          // the operators' window has no keys of its own
};

const EntryWindow kWindows[] = {
    {"in_store", "入库单录入", "", true, "in"},
    {"requisition", "领料单录入", "", false, "out"},
    {"move", "移库单录入", "", false, "move"},
    {"profit_and_loss", "损溢单录入", "", false, "pl"},
    {"count_sheet", "盘点表录入", "", false, "sheet"},
    {"opening_stock", "材料库存初始化", "", false, "opening_stock"},
    {"opening_payables", "应付帐款初始化", "", false, "opening_payables"},
    {"opening_in_transit", "在途材料初始化", "", false, "opening_in_transit"},
    {"opening_valued", "暂估材料初始化", "", false, "opening_valued"},
    {"purchase_order", "采购订单录入", "", false, "order"},
    {"invoice", "进货发票录入", "", false, "invoice"},
    {"payment", "付款单录入", "", false, "payment"},
    {"receipt", "", "OpenGatheringBillInputForm", false, ""},
    {"material_archive", "材料档案编辑", "", false, "", ArchiveTyping::Added},
    {"department_archive", "部门档案管理", "", false, "", ArchiveTyping::FocusedField},
    {"supplier_archive", "供应商档案管理", "", false, "", ArchiveTyping::FocusedField},
    {"item_cost_archive", "项目成本档案", "", false, "", ArchiveTyping::FocusedField},
    {"kit_archive", "材料套件档案", "", false, "", ArchiveTyping::FocusedField,
     "insert into tb202301_tcda(f_tcbm,f_tcmc) values('T1','焊接套件')"},
    {"store_room_archive", "仓库档案管理", "", false, "", ArchiveTyping::FlatName, nullptr,
     "select f_ckmc from tb202301_ckda where f_ckbm='01'"},
    {"material_man_archive", "材料员档案管理", "", false, "", ArchiveTyping::FlatName, nullptr,
     "select f_clymc from tb202301_clyda where f_clybm='Y1'"},
    {"in_type_archive", "入库类型维护", "", false, "", ArchiveTyping::FlatName, nullptr,
     "select f_rklxmc from tb202301_rklxda where f_rklxbm=1"},
    {"out_type_archive", "出库类型维护", "", false, "", ArchiveTyping::FlatName, "delete from tb202301_cklxda where f_cklxbm<>1",
     "select f_cklxmc from tb202301_cklxda where f_cklxbm=1"},
    // The operators' window saves a cell on Enter alone: the name typed is asked about.
    {"operator_archive", "", "OpenOperatorArchivesForm", false, "", ArchiveTyping::FlatName,
     "insert into tb202301_czyda(f_czybm,f_czymc) values('0001','李四')", nullptr, false},
};

// How a window calls its stored bill up and gives it up.
enum class NewBillBy { None, CtrlN, Button };
struct SavedBill {
    const char *kind;
    Qt::Key callUpKey; // with Ctrl
    const char *number;
    bool callUpAsks;   // 修改 asks before it gives a changed bill up
    NewBillBy newBill; // 新单 asks before it gives a changed bill up
    bool everyWay;     // the loaded states closed every way, else by Esc alone
    // The change: the line the editor stands on deleted (Ctrl+D), no text left typed, rather
    // than a figure typed over.
    bool deletesLine = false;
};
const SavedBill kSavedBills[] = {
    {"in", Qt::Key_E, "F1", true, NewBillBy::CtrlN, true},
    {"out", Qt::Key_E, "F1", true, NewBillBy::CtrlN, true},
    {"move", Qt::Key_E, "F1", true, NewBillBy::CtrlN, true},
    {"pl", Qt::Key_E, "F1", true, NewBillBy::CtrlN, true},
    // 选单 refuses a changed sheet with a warning instead of asking.
    {"sheet", Qt::Key_E, "F1", false, NewBillBy::None, true},
    {"order", Qt::Key_E, "F1", true, NewBillBy::None, true},
    // Its 新单 has no key.
    {"invoice", Qt::Key_E, "F1", true, NewBillBy::Button, true},
    {"payment", Qt::Key_E, "F1", true, NewBillBy::None, true},
    // The opening windows call a bill up with Ctrl+U, unasked, and have no 新单. A called-up
    // bill left without lines has changed too.
    {"opening_stock", Qt::Key_U, "1", false, NewBillBy::None, false, true},
    {"opening_payables", Qt::Key_U, "1", false, NewBillBy::None, false, true},
    {"opening_in_transit", Qt::Key_U, "1", false, NewBillBy::None, false, true},
    {"opening_valued", Qt::Key_U, "1", false, NewBillBy::None, false, true},
};
const SavedBill *savedBillOf(const EntryWindow &w)
{
    for (const SavedBill &b : kSavedBills)
        if (QLatin1String(b.kind) == QLatin1String(w.savedBill))
            return &b;
    return nullptr;
}

struct WayDef {
    Way way;
    const char *name;
};
const WayDef kWays[] = {{Way::Esc, "esc"},
                        {Way::CloseBox, "close_box"},
                        {Way::Reconnect, "reconnect"},
                        {Way::MainWindowClose, "main_window_close"},
                        {Way::EndOfWork, "end_of_work"}};

struct CloseRow {
    std::string name;
    const EntryWindow *window;
    Way way;
    State state;
};

const std::vector<CloseRow> &closeRows()
{
    static const std::vector<CloseRow> rows = [] {
        std::vector<CloseRow> r;
        for (const EntryWindow &w : kWindows)
            for (const WayDef &way : kWays) {
                if (way.way == Way::Esc && !w.escCloses)
                    continue;
                const std::string at = std::string(w.name) + "_" + way.name;
                r.push_back({at + "_untouched", &w, way.way, State::Untouched});
                if (w.archive != ArchiveTyping::None) {
                    r.push_back({at + "_typed", &w, way.way, State::TypedArchive});
                    continue;
                }
                r.push_back({at + "_typed_head", &w, way.way, State::TypedHead});
                if (w.typesLine)
                    r.push_back({at + "_typed_line", &w, way.way, State::TypedLine});
                const SavedBill *saved = savedBillOf(w);
                if (saved && (saved->everyWay || way.way == Way::Esc))
                    r.push_back({at + "_changed_loaded_bill", &w, way.way, State::ChangedLoadedBill});
                // Whether a called-up bill changed is decided in one place, whichever way closes.
                if (saved && way.way == Way::Esc)
                    r.push_back({at + "_untouched_loaded_bill", &w, way.way, State::UntouchedLoadedBill});
            }
        // The same judgement gives a called-up bill up for another.
        for (const EntryWindow &w : kWindows) {
            const SavedBill *saved = savedBillOf(w);
            if (!saved)
                continue;
            for (const auto &[way, name, asks] : {std::tuple{Way::NewBill, "new_bill", saved->newBill != NewBillBy::None},
                                                  std::tuple{Way::CallUp, "call_up", saved->callUpAsks}}) {
                if (!asks)
                    continue;
                const std::string at = std::string(w.name) + "_" + name;
                r.push_back({at + "_untouched_loaded_bill", &w, way, State::UntouchedLoadedBill});
                r.push_back({at + "_changed_loaded_bill", &w, way, State::ChangedLoadedBill});
            }
        }
        return r;
    }();
    return rows;
}

// A question about unsaved work: closing, or giving the bill up (新单, 修改).
bool isCloseQuestion(const QString &text)
{
    return text.contains(QStringLiteral("是否确认退出")) || text.contains(QStringLiteral("尚未保存"))
           || text.contains(QStringLiteral("放弃"));
}

TServiceResult saveBillOf(const QString &kind)
{
    if (kind == QLatin1String("opening_stock")) {
        TOpeningStockLine l;
        l.openingDate = QStringLiteral("20230101");
        l.store = QStringLiteral("01");
        l.material = QStringLiteral("001");
        l.unit = QStringLiteral("个");
        l.quantity = QStringLiteral("10");
        l.price = QStringLiteral("2");
        l.amount = QStringLiteral("20");
        l.shelfLife = QStringLiteral("0");
        l.maker = g_sOperatorCode;
        return SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("1"), {l}, false);
    }
    if (kind.startsWith(QLatin1String("opening_"))) {
        TOpeningBillLine l;
        l.lineNo = 1;
        l.supplier = QStringLiteral("S1");
        l.amount = QStringLiteral("5");
        l.tax = QStringLiteral("1");
        l.document = QStringLiteral("1001");
        l.documentDate = QStringLiteral("20221231");
        const TOpeningBillKind opening = kind == QLatin1String("opening_payables")     ? TOpeningBillKind::Dues
                                         : kind == QLatin1String("opening_in_transit") ? TOpeningBillKind::InTransit
                                                                                       : TOpeningBillKind::Valuation;
        return SaveOpeningBill(MainConnection(), opening, kPeriod,
                               {QStringLiteral("1"), QStringLiteral("20230101"), QStringLiteral("01"), g_sOperatorCode}, {l});
    }
    if (kind == QLatin1String("in")) {
        TInStoreRecords r;
        *r.Add() = BillDbTest::inLine("F1", "20230105", "01", "A", "001", "P1", 10, 100);
        return SaveInStoreBill(MainConnection(), r, false, {}, false);
    }
    if (kind == QLatin1String("out")) {
        ToutStoreRecords r;
        *r.Add() = BillDbTest::outLine("F1", "20230107", "01", "A", "001", "P1", 10, 100);
        return SaveOutStoreBill(MainConnection(), r, {});
    }
    if (kind == QLatin1String("move")) {
        TmoveStoreRecords r;
        *r.Add() = BillDbTest::moveLine("F1", "20230108", "01", "A", "02", "B", "001", "P1", 10, 100);
        return SaveMoveBill(MainConnection(), r, {});
    }
    if (kind == QLatin1String("pl")) {
        TsyStoreRecords r;
        *r.Add() = BillDbTest::plLine("F1", "20230109", "01", "A", "001", "P1", 10, 100);
        return SaveProfitLossBill(MainConnection(), r, {});
    }
    if (kind == QLatin1String("sheet")) {
        TInventoryRecords r;
        TInventoryRecord &l = *r.Add();
        l.f_djh = QStringLiteral("F1");
        l.f_pdrq = l.f_lrrq = QStringLiteral("20230120");
        l.f_ckbm = QStringLiteral("01");
        l.f_clbm = QStringLiteral("001");
        l.f_dwxh = 1;
        l.f_jldw = l.f_jldw1 = QStringLiteral("个");
        l.f_sl = 10;
        l.f_dj = 2;
        l.f_je = 20;
        l.f_zdrbm = QStringLiteral("ADMIN");
        return SaveSheet(MainConnection(), r, {}, g_bBatch);
    }
    if (kind == QLatin1String("payment")) {
        TMoneyBill m;
        m.f_djh = QStringLiteral("F1");
        m.f_djrq = QStringLiteral("20230105");
        m.department = QStringLiteral("01");
        m.clerk = QStringLiteral("Y1");
        m.partner = QStringLiteral("S1");
        m.maker = QStringLiteral("ADMIN");
        m.amount = 100;
        return SaveMoneyBill(MainConnection(), pkPayment, m, {});
    }
    TInStoreRecords r;
    TInStoreRecord &l = *r.Add();
    l = BillDbTest::inLine("F1", "20230101", "01", "", "001", "", 10, 100);
    l.f_bmbm = QStringLiteral("01");
    l.f_gysbm = QStringLiteral("S1");
    l.f_ywybm = QStringLiteral("Y1");
    l.f_ddrq = l.f_dhrq = QStringLiteral("20230101");
    return kind == QLatin1String("order") ? SaveIndentBill(MainConnection(), r, {}) : SaveStockInvoice(MainConnection(), r, {});
}

class CloseQuestions : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        prepareBillWindows();
        g_bBatch = false;
        g_bUsePosition = false;
        ClearWindowOpeners();
        RegisterBillWindows();
        RegisterPurchaseWindows();
        RegisterArchiveWindows();
        RegisterStockTakeWindows();
        mainWindow = billtest::openMainWindow();
    }
    void TearDown() override
    {
        // Whatever a failed row left open goes without its questions.
        billtest::closeMainWindow(mainWindow);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowOpeners();
        // The archive windows' data module is bound to this test's connection.
        FreePOSDM();
        BillDbTest::TearDown();
    }

    TWorkWindow *open(const EntryWindow &w)
    {
        if (w.seed)
            main().run(QString::fromUtf8(w.seed));
        // The opening bills want a first number typed before anything else.
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        return billtest::openFromMainWindow(mainWindow, QString::fromUtf8(w.caption), QString::fromLatin1(w.opener));
    }

    // The key typed, as a user presses it on the control with the focus.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        QTest::keyClick(at, key, modifiers);
        QCoreApplication::processEvents();
    }

    // Puts the window into the row's state by keys; returns the edit typed into (to see the
    // typing kept) or null.
    QPointer<QLineEdit> bringInto(TWorkWindow *w, const CloseRow &row)
    {
        switch (row.state) {
        case State::Untouched: return nullptr;
        case State::TypedHead: {
            QPointer<QLineEdit> edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            EXPECT_TRUE(edit && w->isAncestorOf(edit)) << "the window has the focus in one of its edits";
            mvtest::TypeBurst(QStringLiteral("12"));
            return edit;
        }
        case State::TypedLine: {
            // 部门, 仓库 (picked from its list), 材料员, 供应商, 入库类型, then material, quantity and
            // price.
            mvtest::DialogScript script;
            script.always(mv::IDOK);
            mvtest::TypeWithWaits(QStringLiteral("01\n01\n\nY1\nS1\n1\n001\n10\n2.5\n"));
            auto *in = qobject_cast<Tfrminputstore *>(w);
            EXPECT_TRUE(in && in->LineCount() == 1) << "the line was typed";
            return nullptr;
        }
        case State::TypedArchive: {
            mvtest::DialogScript script;
            script.always(mv::IDOK);
            if (row.window->archive == ArchiveTyping::Added)
                press(Qt::Key_I, Qt::ControlModifier);
            else if (row.window->archive == ArchiveTyping::FlatName) {
                press(Qt::Key_End);
                press(Qt::Key_Right);
            }
            QPointer<QLineEdit> edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            EXPECT_TRUE(edit && w->isAncestorOf(edit)) << "the window has the focus in one of its edits";
            mvtest::TypeBurst(QStringLiteral("12"));
            return edit;
        }
        case State::UntouchedLoadedBill:
        case State::ChangedLoadedBill: {
            const TServiceResult saved = saveBillOf(QString::fromLatin1(row.window->savedBill));
            EXPECT_TRUE(saved.ok()) << saved.message.toStdString();
            const SavedBill &bill = *savedBillOf(*row.window);
            {
                int asked = 0;
                mvtest::DialogScript script;
                script.answerWith([&asked, &bill](const mv::DialogRequest &r) {
                    // The number typed into 修改's dialog.
                    auto *number = r.dialog ? r.dialog->findChild<QLineEdit *>() : nullptr;
                    if (!number)
                        return mv::DialogReply{mv::IDOK, {}};
                    ++asked;
                    // Over whatever number the dialog proposes.
                    QTest::keyClick(number, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(number, QString::fromLatin1(bill.number));
                    return mv::DialogReply{QDialog::Accepted, {}};
                });
                // 修改 by its key, which every bill window and opening window has.
                press(bill.callUpKey, Qt::ControlModifier);
                EXPECT_EQ(asked, 1) << "the number is asked for";
                EXPECT_EQ(script.count(), 1) << "and the bill called up without a message";
            }
            if (row.state == State::UntouchedLoadedBill)
                return nullptr;
            if (bill.deletesLine) {
                press(Qt::Key_D, Qt::ControlModifier);
                return nullptr;
            }
            // A change: a figure typed over in the line the editor stands on.
            QPointer<QLineEdit> edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            EXPECT_TRUE(edit && w->isAncestorOf(edit));
            mvtest::TypeBurst(QStringLiteral("7"));
            return edit;
        }
        }
        return nullptr;
    }

    // Closes the window the row's way (or gives its bill up), answering the question with
    // answer; the texts of the questions asked. A dialog shown (修改's, for its number) is
    // cancelled and counted in modals.
    QStringList closeBy(Way way, TWorkWindow *w, int answer, int *modals = nullptr)
    {
        QStringList asked;
        mvtest::DialogScript script;
        script.always(mv::IDOK);
        mv::DialogAnswerer reply = [&](const mv::DialogRequest &r) {
            if (r.kind == mv::DialogKind::MessageBox && isCloseQuestion(r.text)) {
                asked << r.text;
                return mv::DialogReply{answer, {}};
            }
            if (r.kind == mv::DialogKind::Modal) {
                if (modals)
                    ++*modals;
                return mv::DialogReply{QDialog::Rejected, {}};
            }
            // 请确认是否退出系统？ and any notice on the way.
            return mv::DialogReply{mv::IDOK, {}};
        };
        const mv::DialogAnswerer outer = mv::setDialogAnswerer(reply);
        switch (way) {
        case Way::Esc: press(Qt::Key_Escape); break;
        case Way::CloseBox:
            if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
                sub->close();
            break;
        case Way::Reconnect: {
            // The reconnect dialog answered 确定 once; when it comes back, given up.
            bool first = true;
            mv::setDialogAnswerer([&](const mv::DialogRequest &r) {
                if (r.kind == mv::DialogKind::Modal && first) {
                    first = false;
                    return mv::DialogReply{QDialog::Accepted, {}};
                }
                return reply(r);
            });
            OpenReconnectForm();
            break;
        }
        case Way::MainWindowClose: mainWindow->close(); break;
        case Way::EndOfWork: mainWindow->ActionByCaption(QStringLiteral("结束我的操作"))->trigger(); break;
        case Way::NewBill:
            if (savedBillOf(*currentRow().window)->newBill == NewBillBy::CtrlN)
                press(Qt::Key_N, Qt::ControlModifier);
            else
                QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("btnNew")), Qt::LeftButton);
            break;
        case Way::CallUp: press(savedBillOf(*currentRow().window)->callUpKey, Qt::ControlModifier); break;
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mv::setDialogAnswerer(outer);
        return asked;
    }

    static const CloseRow &currentRow() { return mvtest::currentRow(closeRows()); }

    // The row's way went through: the window closed, a new bill begun (新单), or the number of
    // another bill asked for (修改).
    static bool wentOn(Way way, TWorkWindow *w, int modals)
    {
        if (way == Way::NewBill)
            return w && static_cast<TBillEntryWindow *>(w)->LineCount() == 0;
        if (way == Way::CallUp)
            return w && modals == 1;
        return !w;
    }

    TFrmQuarnTovka *mainWindow = nullptr;
};

} // namespace

TEST_P(CloseQuestions, UnsavedWorkIsAskedAboutAndKeptOnNo)
{
    const CloseRow &row = mvtest::currentRow(closeRows());
    QPointer<TWorkWindow> w = open(*row.window);
    ASSERT_TRUE(w) << "the command opens the window";
    const QString title = w->windowTitle();
    QPointer<QLineEdit> typedInto = bringInto(w, row);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(w);
    const QString typedText = typedInto ? typedInto->text() : QString();
    if (row.state == State::TypedArchive && row.window->flatName) {
        EXPECT_EQ(closeBy(row.way, w, mv::IDNO), QStringList()) << "a flat archive saves the cell as it closes";
        EXPECT_FALSE(w);
        // Read on a connection of its own: a reconnect given up leaves the program's closed.
        EXPECT_EQ(openSecond(QStringLiteral("check"))->scalar(QString::fromUtf8(row.window->flatName)).toString(), QStringLiteral("12"))
            << "what was typed is stored";
        return;
    }

    int modals = 0;
    if (row.state == State::Untouched || row.state == State::UntouchedLoadedBill) {
        EXPECT_EQ(closeBy(row.way, w, mv::IDNO, &modals), QStringList()) << "an untouched window goes on without a question";
        EXPECT_TRUE(wentOn(row.way, w, modals)) << "the untouched " << title.toStdString() << " went on";
        return;
    }
    const QStringList asked = closeBy(row.way, w, mv::IDNO, &modals);
    EXPECT_EQ(asked.size(), 1) << asked.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(w) << "No keeps the window";
    EXPECT_FALSE(wentOn(row.way, w, modals)) << "and its bill";
    if (typedInto) {
        EXPECT_EQ(typedInto->text(), typedText) << "and what was typed";
    }
    if (row.way == Way::MainWindowClose) {
        EXPECT_TRUE(mainWindow->isVisible());
    }

    EXPECT_EQ(closeBy(row.way, w, mv::IDYES, &modals).size(), 1);
    EXPECT_TRUE(wentOn(row.way, w, modals)) << "Yes goes on";
}

MORVANE_DB_ROWS(CloseQuestions, closeRows());
