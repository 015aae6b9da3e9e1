// The store list and the exchange settings windows on the store-room archive.
#include "ExchangeWindowTestSupport.h"
#include "cls_Com.h"
#include "frm_CsSetup.h"
#include "frm_HandSetup.h"
#include "frm_Setup.h"
#include "frm_ZbSetup.h"
#include "var_GlobeUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

using namespace extest;

namespace {

// Drives the store-list loader and the four settings windows directly, by setting controls and
// calling their click handlers, then checks what they leave in the shared list, the exchange
// state, the globals or the comm ini. SetUp seeds four store rooms that the tests know by code,
// address and phone; 01 and A01B stand for the head office's own. Where a click opens another
// dialog or a message box, a DialogScript answers it and so has to be prepared before that click.
class ExchangeWindowsTest : public ExchangeWindowDbTest {
protected:
    void SetUp() override
    {
        ExchangeWindowDbTest::SetUp();
        // A return from the base SetUp after a fatal failure or a skip does not stop this one, so
        // without the check the inserts would run with no usable database.
        if (HasFatalFailure() || IsSkipped())
            return;
        addStore("01", "总部库", "", "");
        addStore("A01B", "总部二库", "", "");
        addStore("02", "二号店", "10.0.0.2", "8802");
        addStore("03", "三号店", "10.0.0.3", "8803");
    }
    // Keeps order and doubles, so the comparisons check both.
    static QStringList codes(const TLsdRecords &list)
    {
        QStringList out;
        for (int i = 0; i < list.LsdRecordCount(); ++i)
            out.append(list.GetLsdRecord(i)->Ckbm);
        return out;
    }
    static QStringList lines(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out.append(list->item(i)->text());
        return out;
    }
};

TEST_P(ExchangeWindowsTest, StoreListLeavesOutTheOwnStores)
{
    TLsdRecords list;
    LoadStoreList(QStringLiteral("01"), list, MainConnection());
    // A01B is left out along with 01: the own code is looked for anywhere in a store room's code,
    // not compared whole.
    EXPECT_EQ(codes(list), (QStringList{QStringLiteral("02"), QStringLiteral("03")}));
    EXPECT_EQ(list.GetLsdRecord(0)->Ip, QStringLiteral("10.0.0.2"));
    EXPECT_EQ(list.GetLsdRecord(0)->Done, 0);
    // With no own code nothing is left out. The list already held two records and ends with four,
    // not six, so a load replaces what was there.
    LoadStoreList(QString(), list, MainConnection());
    EXPECT_EQ(list.LsdRecordCount(), 4);
    // A code that matches nothing, and a pattern character typed as a code, leave it as it was.
    main().run(QStringLiteral("delete from tb200501_ckda where f_ckbm <> '01'"));
    // Only 01 remains and it contains 0, so leaving out the matches gives no rows; the list then
    // keeps its four earlier records instead of being emptied.
    LoadStoreList(QStringLiteral("0"), list, MainConnection());
    EXPECT_EQ(list.LsdRecordCount(), 4);
    // Taken literally, % occurs in no code, so 01 is loaded and replaces the four. Read as a
    // wildcard it would match 01, give no rows and leave the count at 4.
    LoadStoreList(QStringLiteral("%"), list, MainConnection());
    EXPECT_EQ(codes(list), QStringList{QStringLiteral("01")});
}

TEST_P(ExchangeWindowsTest, StoreChooserMovesLinesAndTakesTheChosen)
{
    // A record the archive does not have, as a marker: while 09 is there, the chooser has not
    // touched the caller's list.
    TLsdRecords stores;
    *stores.AddLsdRecord() = TLsdRecord{QStringLiteral("09"), QStringLiteral("旧"), {}, {}, {}, 1};
    TfrmCsSetup w(stores);
    w.Mode = QStringLiteral("1");
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("数据项选择"));
    EXPECT_TRUE(w.labPeriod->isHidden());
    // A line is the code, two blanks and the name; the lines added by hand below need the same
    // form to count as doubles.
    EXPECT_EQ(lines(w.lboxNo), (QStringList{QStringLiteral("02  二号店"), QStringLiteral("03  三号店")}));
    EXPECT_EQ(w.SpeedButton1->toolTip(), QStringLiteral("选定一个方案"));

    // OK with nothing chosen leaves the store list as it was.
    w.Button1Click();
    EXPECT_EQ(codes(stores), QStringList{QStringLiteral("09")});

    // ">" never doubles a line, ">>" may.
    w.lboxNo->item(0)->setSelected(true);
    w.SpeedButton1Click();
    w.lboxNo->addItem(QStringLiteral("02  二号店"));
    // The list is now 03, 02, so row 1 is the line just added. As 02 is already chosen, the click
    // takes it from here and adds nothing there.
    w.lboxNo->item(1)->setSelected(true);
    w.SpeedButton1Click();
    EXPECT_EQ(lines(w.lboxYes), QStringList{QStringLiteral("02  二号店")});
    EXPECT_EQ(lines(w.lboxNo), QStringList{QStringLiteral("03  三号店")});
    w.lboxNo->addItem(QStringLiteral("02  二号店"));
    w.SpeedButton3Click();
    EXPECT_EQ(lines(w.lboxYes), (QStringList{QStringLiteral("02  二号店"), QStringLiteral("03  三号店"), QStringLiteral("02  二号店")}));
    EXPECT_EQ(w.lboxNo->count(), 0);

    // A store room deleted meanwhile adds nothing.
    main().run(QStringLiteral("delete from tb200501_ckda where f_ckbm = '03'"));
    w.Button1Click();
    // OK looks up the chosen 02, 03, 02 in the archive: 03 finds no row, and each 02 gives its own
    // record. The phone, which no line shows, comes from there too.
    EXPECT_EQ(codes(stores), (QStringList{QStringLiteral("02"), QStringLiteral("02")}));
    EXPECT_EQ(stores.GetLsdRecord(0)->Dh, QStringLiteral("8802"));
    EXPECT_EQ(stores.GetLsdRecord(0)->Done, 0);
    // Only lines move back, so 03 returns as well although its store room is deleted.
    w.SpeedButton4Click();
    EXPECT_EQ(w.lboxYes->count(), 0);
    EXPECT_EQ(w.lboxNo->count(), 3);
}

TEST_P(ExchangeWindowsTest, SettingsAtTheHeadOffice)
{
    TExchangeState state;
    LoadStoreList(g_sCompanyCode, state.Stores, MainConnection());
    state.Stores.GetLsdRecord(0)->Done = 1; // store 02 has had its exchange
    ExchangeStartDate = QStringLiteral("20050103");
    ExchangeEndDate = QStringLiteral("20050120");
    TfrmSetup w(state);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("通讯设置"));
    EXPECT_TRUE(TfrmSetup::isGreen(w.hbtnModem));
    EXPECT_TRUE(TfrmSetup::isGreen(w.hbtnOne));
    // Stores already done are left out, so the combo box's first row is record 1 of the list. Rows
    // and records must not be mixed up: the address typed below belongs to record 1, and record 0
    // keeps its own.
    EXPECT_EQ(w.cbboxLsdmc->count(), 1);
    EXPECT_EQ(w.cbboxLsdmc->currentText(), QStringLiteral("三号店"));
    EXPECT_EQ(w.edtLsdbm->text(), QStringLiteral("03"));
    EXPECT_EQ(w.edtIP->text(), QStringLiteral("10.0.0.3"));
    EXPECT_EQ(w.dtpSStart->date(), QDate(2005, 1, 3));

    w.hbtnIPClick();
    // The second click must leave the button green: these buttons choose a transport, they do not
    // toggle.
    w.hbtnIPClick();
    EXPECT_TRUE(TfrmSetup::isGreen(w.hbtnIP));
    EXPECT_FALSE(TfrmSetup::isGreen(w.hbtnModem));
    w.edtIP->setText(QStringLiteral("10.0.0.33"));
    w.dtpSEnd->setDate(QDate(2005, 1, 31));
    // OK writes to two places: transport, scope and address go to the caller's state, the end date
    // and the peer store to the globals.
    w.btnOkClick();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(state.Transport, QStringLiteral("1"));
    EXPECT_FALSE(state.AllStores);
    EXPECT_EQ(state.Stores.GetLsdRecord(1)->Ip, QStringLiteral("10.0.0.33"));
    EXPECT_EQ(state.Stores.GetLsdRecord(0)->Ip, QStringLiteral("10.0.0.2"));
    EXPECT_EQ(ExchangeEndDate, QStringLiteral("20050131"));
    EXPECT_EQ(PeerStoreCode, QStringLiteral("03"));

    // One store: every store room of the archive, the own ones too, all pending again.
    TfrmSetup again(state);
    again.show();
    again.hbtnOneClick();
    // The click changes the caller's state at once, without waiting for OK.
    EXPECT_EQ(state.Stores.LsdRecordCount(), 4);
    EXPECT_EQ(again.cbboxLsdmc->count(), 4);

    // Several stores: the store chooser, captioned for stores.
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &r) {
        EXPECT_EQ(r.caption, QStringLiteral("连锁店选择"));
        return mv::DialogReply{QDialog::Rejected, {}};
    });
    again.hbtnMoreClick();
    EXPECT_EQ(script.count(), 1);
    // Cancelling the chooser does not undo the choice of several stores, and in that mode the
    // single address box is disabled.
    EXPECT_TRUE(TfrmSetup::isGreen(again.hbtnMore));
    EXPECT_FALSE(again.edtIP->isEnabled());
}

TEST_P(ExchangeWindowsTest, ABranchDoesNotCloseWithoutTheHeadOfficeAddress)
{
    TExchangeState state;
    state.Role = QStringLiteral("1");
    state.Transport = QStringLiteral("1");
    WriteCommSetting(QStringLiteral("TEL"), QStringLiteral("0571"));
    TfrmSetup w(state);
    w.show();
    EXPECT_TRUE(w.cbboxLsdmc->isHidden());
    EXPECT_TRUE(w.btnData->isHidden());
    EXPECT_EQ(w.edtIP->y(), 108);
    EXPECT_EQ(w.btnOk->y(), 169);
    EXPECT_TRUE(TfrmSetup::isGreen(w.hbtnIP));
    EXPECT_EQ(w.edtTel->text(), QStringLiteral("0571"));

    mvtest::DialogScript script;
    // One answer for each refusal. Only one field is empty at a time, so each message can be tied
    // to its field.
    script.answer(mv::IDOK).answer(mv::IDOK);
    w.btnOkClick();
    EXPECT_TRUE(w.isVisible());
    w.edtTel->clear();
    w.edtIP->setText(QStringLiteral("10.0.0.1"));
    // Leaving by reject() passes the same check as OK, so cancelling is no way round it.
    w.reject();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("总部IP地址还没填写！"), QStringLiteral("总部电话还没填写！")}));
    EXPECT_EQ(script.captions(), (QStringList{QStringLiteral("错误"), QStringLiteral("错误")}));
    w.edtTel->setText(QStringLiteral("0571-1"));
    w.btnOkClick();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_P(ExchangeWindowsTest, TableChooserReadsAndWritesCommIni)
{
    TfrmZbSetup w;
    w.show();
    ASSERT_EQ(w.boxes.size(), 15);
    for (QCheckBox *box : w.boxes)
        EXPECT_FALSE(box->isChecked());
    w.findChild<QCheckBox *>(QStringLiteral("chbox_ckda"))->setChecked(true);
    w.findChild<QCheckBox *>(QStringLiteral("chbox_clrhj"))->setChecked(true);
    w.Button1Click();
    // List 0 holds the archive tables and list 1 the business tables, each name ended by a
    // semicolon. The names are those of the boxes after chbox_.
    EXPECT_EQ(ReadCommTableChoice(CommIniPath(), 0), QStringLiteral("ckda;"));
    EXPECT_EQ(ReadCommTableChoice(CommIniPath(), 1), QStringLiteral("clrhj;"));

    // Shown again it ticks what the file says; Cancel writes nothing.
    TfrmZbSetup next;
    next.show();
    EXPECT_TRUE(next.findChild<QCheckBox *>(QStringLiteral("chbox_ckda"))->isChecked());
    next.findChild<QCheckBox *>(QStringLiteral("chbox_clda"))->setChecked(true);
    next.Button2->click();
    EXPECT_EQ(ReadCommTableChoice(CommIniPath(), 0), QStringLiteral("ckda;"));

    // The settings window reads the lists again after the chooser's OK.
    TExchangeState state;
    TfrmSetup setup(state);
    EXPECT_EQ(setup.ArchiveTables, QStringLiteral("ckda;"));
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &r) {
        EXPECT_EQ(r.caption, QStringLiteral("通讯数据项设置"));
        auto *chooser = static_cast<TfrmZbSetup *>(r.dialog);
        // The script answers in place of showing the window, so the saved ticks have to be loaded
        // here. Otherwise OK would write clyk; alone and lose the clrhj; saved above.
        chooser->FormShow(); // what showing it does
        r.dialog->findChild<QCheckBox *>(QStringLiteral("chbox_clyk"))->setChecked(true);
        chooser->Button1Click();
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    setup.btnDataClick();
    // clyk comes first although it was ticked later: the order is not that of ticking.
    EXPECT_EQ(setup.BusinessTables, QStringLiteral("clyk;clrhj;"));
}

TEST_P(ExchangeWindowsTest, DownloadChooserStartsEmptyOnToday)
{
    TfrmHandSetup w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("分仓库下载数据项选择"));
    ASSERT_EQ(w.boxes.size(), 7);
    EXPECT_EQ(w.boxes.first()->text(), QStringLiteral("材料入库明细"));
    EXPECT_EQ(w.StartDate(), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(w.ChosenTables(), QString());
    // Boxes are reached by position: 1 is clck and 6, the last, is clyhj. Reordering them changes
    // which tables these ticks mean.
    w.boxes[1]->setChecked(true);
    w.boxes[6]->setChecked(true);
    EXPECT_EQ(w.ChosenTables(), QStringLiteral("clck;clyhj;"));
}

// TEST_P bodies run only once their suite is instantiated, so this line is needed for the tests
// above to run.
MORVANE_DB_SUITE(ExchangeWindowsTest);

} // namespace
