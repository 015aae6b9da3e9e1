// The date pickers and the small dialogs of bill entry.
#include "LookupTestSupport.h"

#include "cls_LinkUnit.h"
#include "frm_Calendar.h"
#include "frm_EditBill.h"
#include "frm_InputCalendar.h"
#include "frm_InputDate.h"
#include "frm_InputSetPiece.h"
#include "frm_ListHelpUnit.h"
#include "frm_SelectIndent.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace lookuptest;

// ---------------------------------------------------------------------------------------------
// Date pickers

TEST(DatePickers, OpenOnTheEditsDateAndWriteThePickedDay)
{
    // Both pickers below share this edit, so the second one opens on what the first one wrote. It
    // is declared before them and so destroyed after them, which matters because they write into
    // it by pointer.
    QLineEdit edit;
    edit.setText(QStringLiteral("2003.01.31"));
    std::unique_ptr<TfrmInputCalendar> picker(TfrmInputCalendar::CreateForEdit(nullptr, true, &edit));
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("日历"));
    // The picker is never shown here, so the step that reads the edit and selects its day is
    // called by hand.
    picker->FormActivate();
    EXPECT_EQ(picker->mc->selectedDate(), QDate(2003, 1, 31));
    picker->mc->setSelectedDate(QDate(2003, 2, 5));
    picker->mcDblClick();
    EXPECT_EQ(edit.text(), QStringLiteral("2003.02.05"));
    EXPECT_EQ(picker->result(), int(QDialog::Accepted));

    // Without the long format only month and day are written.
    std::unique_ptr<TfrmCalendar> shortPicker(TfrmCalendar::CreateForEdit(nullptr, false, &edit));
    // The edit now holds 2003.02.05, the day the first picker wrote, and that is the date expected
    // on opening.
    shortPicker->FormActivate();
    EXPECT_EQ(shortPicker->mc->selectedDate(), QDate(2003, 2, 5));
    shortPicker->mc->setSelectedDate(QDate(2004, 3, 7));
    // Character 13 is the Enter key. It writes the day as a double click does, but in the short
    // format 2004-03-07 loses its year and becomes 03.07.
    QChar enter(13);
    shortPicker->mcKeyPress(enter);
    EXPECT_EQ(edit.text(), QStringLiteral("03.07"));
}

TEST(DatePickers, AnInvalidOrEmptyDateOpensOnTodayAndEscWritesNothing)
{
    // Three ways to have no usable date: 30 February has the right shape but is no day, the second
    // text is empty, and the third has dashes and a trailing letter. None of them raises a
    // message.
    for (const char *text : {"2003.02.30", "", "2003-01-01x"}) {
        QLineEdit edit;
        edit.setText(QLatin1String(text));
        std::unique_ptr<TfrmCalendar> picker(TfrmCalendar::CreateForEdit(nullptr, &edit));
        picker->FormActivate();
        EXPECT_EQ(picker->mc->selectedDate(), QDate::currentDate()) << text;
        // Esc must leave the edit exactly as it was, so even an unusable text is kept and not
        // replaced by today.
        QTest::keyClick(picker.get(), Qt::Key_Escape);
        EXPECT_EQ(picker->result(), int(QDialog::Rejected)) << text;
        EXPECT_EQ(edit.text(), QLatin1String(text));
    }
}

TEST(DatePickers, EnterOnTheCalendarWritesTheDayShownAndTheWindowStaysOnScreen)
{
    QLineEdit edit;
    edit.setText(QStringLiteral("2010.12.09"));
    std::unique_ptr<TfrmInputCalendar> picker(TfrmInputCalendar::CreateForEdit(nullptr, true, &edit));
    const QRect screen = picker->screen()->geometry();
    // With its corner 20 pixels from the lower right end of the screen the window would hang over
    // the edge, so showing it has to pull it back.
    picker->move(screen.right() - 20, screen.bottom() - 20);
    picker->show();
    // The frame can only be measured once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
    const QRect frame = picker->frameGeometry();
    EXPECT_LE(frame.right(), screen.right());
    EXPECT_LE(frame.bottom(), screen.bottom());
    // FormActivate is not called in this test: showing the window alone must have selected the
    // edit's day.
    EXPECT_EQ(picker->mc->selectedDate(), QDate(2010, 12, 9));
    // QCalendarWidget draws its days in an inner item view, and that view gets the keys while the
    // user moves among the days. The picker therefore has to catch Enter there and not only on
    // itself.
    QWidget *days = picker->mc->findChild<QAbstractItemView *>();
    ASSERT_NE(days, nullptr);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(edit.text(), QStringLiteral("2010.12.09"));
    EXPECT_EQ(picker->result(), int(QDialog::Accepted));
}

// ---------------------------------------------------------------------------------------------
// Bill-number dialogs and the production-date dialog

TEST(SmallPickers, EditBillClosesWithOkOnEnterEvenEmptyAndCancelsOnEsc)
{
    TfrmEditBill dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("查单"));
    EXPECT_EQ(dlg.Label1->text(), QStringLiteral("输入单据号："));
    QTest::keyClick(dlg.edtdjh, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    // A fresh dialog is used because the first one already carries a result. Esc goes to the
    // button, to show that it cancels from there and not only from the edit.
    TfrmEditBill other;
    QTest::keyClick(other.btnok, Qt::Key_Escape);
    EXPECT_EQ(other.result(), int(QDialog::Rejected));

    TfrmSelectIndent indent;
    EXPECT_EQ(indent.windowTitle(), QStringLiteral("选择订货单单号"));
    // Bill numbers are text, so the leading zeros have to survive.
    indent.EdtDjh->setText(QStringLiteral("00000003"));
    QTest::keyClick(indent.EdtDjh, Qt::Key_Return);
    EXPECT_EQ(indent.result(), int(QDialog::Accepted));
    EXPECT_EQ(indent.EdtDjh->text(), QStringLiteral("00000003"));
}

TEST(SmallPickers, InputDateChecksTheFormatAndGivesDateAndDays)
{
    TfrmInputDate dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("输入生产日期和保质期"));
    dlg.gbxInf->setTitle(QStringLiteral("材料名称：圆钢"));
    // A real day, but month and day lack their leading zeros, so the format check refuses it.
    dlg.edtscrq->setText(QStringLiteral("2003.1.1"));
    dlg.edtbzq->setText(QStringLiteral("30"));
    {
        // The script answers the message box in the user's place and has to exist before the key
        // press that brings the box up.
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        QTest::keyClick(dlg.edtbzq, Qt::Key_Return);
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("日期格式应为：2000.01.01")});
        EXPECT_EQ(script.captions(), QStringList{QStringLiteral("错误")});
        EXPECT_EQ(script.shown().first().icon, int(mv::MB_ICONERROR));
    }
    EXPECT_TRUE(dlg.ProductionDate.isEmpty());
    dlg.edtscrq->setText(QStringLiteral("2003.01.01"));
    // Now the date is right and the number of days is not. One bad field is enough to keep both
    // results from being taken.
    dlg.edtbzq->setText(QStringLiteral("3x"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        QTest::keyClick(dlg.edtbzq, Qt::Key_Return);
        EXPECT_EQ(script.count(), 1);
    }
    EXPECT_TRUE(dlg.ProductionDate.isEmpty());
    // The same dialog goes on after two refusals. The accepted date is handed over as eight digits
    // without the dots, 2003.01.01 as 20030101.
    dlg.edtbzq->setText(QStringLiteral("30"));
    QTest::keyClick(dlg.edtbzq, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.ProductionDate, QStringLiteral("20030101"));
    EXPECT_EQ(dlg.ShelfLifeDays, 30);

    TfrmInputDate esc;
    QTest::keyClick(esc.edtscrq, Qt::Key_Escape);
    // Esc ends this dialog with its own mrNo, where the other dialogs here give Rejected.
    EXPECT_EQ(esc.result(), TfrmInputDate::mrNo);
    EXPECT_TRUE(esc.ProductionDate.isEmpty());
    EXPECT_EQ(esc.ShelfLifeDays, 0);
}

TEST(SmallPickers, InputDateHasAnOkButtonThatEnterPresses)
{
    TfrmInputDate dlg;
    ASSERT_NE(dlg.btnOK, nullptr);
    EXPECT_EQ(dlg.btnOK->text(), QStringLiteral("确定"));
    dlg.edtscrq->setText(QStringLiteral("2026.03.01"));
    dlg.edtbzq->setText(QStringLiteral("180"));
    QTest::keyClick(dlg.btnOK, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg.ProductionDate, QStringLiteral("20260301"));
    EXPECT_EQ(dlg.ShelfLifeDays, 180);
}

TEST(SmallPickers, InputDateCalendarButtonFillsTheDateEdit)
{
    TfrmInputDate dlg;
    dlg.edtscrq->setText(QStringLiteral("2003.01.31"));
    mvtest::DialogScript script;
    // The handler stands in for the modal run: it gets the opened dialog, works it as a user would
    // and passes its result back to the button's code. The cast holds only while the button opens
    // a TCalendarPicker.
    script.answerWith([](const mv::DialogRequest &r) {
        auto *picker = static_cast<TCalendarPicker *>(r.dialog);
        picker->FormActivate();
        EXPECT_EQ(picker->mc->selectedDate(), QDate(2003, 1, 31));
        picker->mc->setSelectedDate(QDate(2003, 2, 5));
        picker->mcDblClick();
        return mv::DialogReply{picker->result(), QString()};
    });
    dlg.btnDjrqBeginClick();
    EXPECT_EQ(script.captions(), QStringList{QStringLiteral("日历")});
    EXPECT_EQ(dlg.edtscrq->text(), QStringLiteral("2003.02.05"));
}

// ---------------------------------------------------------------------------------------------
// With a database: picking a bill number and a kit.

namespace {

class PickersDb : public LookupDbTest {};

} // namespace

TEST_P(PickersDb, EditBillPickButtonTakesTheBillNumber)
{
    insertRow(table("_clsy"), {{QStringLiteral("f_djh"), QStringLiteral("00000012")},
                               {QStringLiteral("f_dnxh"), 1},
                               {QStringLiteral("f_syrq"), QStringLiteral("20230110")},
                               {QStringLiteral("f_scbz"), QStringLiteral("0")}});
    // The pick list finds its bill table through this global, so it must be set before the button
    // is clicked.
    g_sBillTableSuffix = QStringLiteral("_clsy");
    TfrmEditBill dlg;
    dlg.setWindowTitle(QStringLiteral("损溢单单据号"));
    dlg.edtdjh->setText(QStringLiteral("0000"));
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &r) {
        auto *list = static_cast<TfrmListHelp *>(r.dialog);
        // FormShow is called by hand to fill the list; OK then takes the current row, here the
        // only bill.
        list->FormShow();
        list->btnOKClick();
        return mv::DialogReply{list->result(), QString()};
    });
    dlg.btn1Click();
    EXPECT_EQ(dlg.edtdjh->text(), QStringLiteral("00000012"));
    // A cancelled list must leave the number picked before in place.
    script.answer(QDialog::Rejected);
    dlg.btn1Click();
    EXPECT_EQ(dlg.edtdjh->text(), QStringLiteral("00000012"));
}

TEST_P(PickersDb, SetPieceKeepsTheKitCountAndLooksTheKitUp)
{
    addMaterialTree();
    addKit(QStringLiteral("01"), QStringLiteral("套餐一"), {{QStringLiteral("001001001"), 2}, {QStringLiteral("002001"), 1}});
    addKit(QStringLiteral("02"), QStringLiteral("套餐二"), {{QStringLiteral("003"), 1}});
    TDataSet kits(&main());
    // The data set and the count belong to the caller and are reached by pointer. Opening the
    // dialog already sets the count, from 0 to 1.
    double count = 0;
    TfrmInputSetPiece dlg(nullptr, TSetPieceHost{&kits, &count});
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("选择套件"));
    EXPECT_DOUBLE_EQ(count, 1);
    EXPECT_EQ(dlg.EdtNumber->text(), QStringLiteral("1"));
    dlg.EdtNumber->setText(QStringLiteral("2.5"));
    EXPECT_DOUBLE_EQ(count, 2.5);
    // The count follows the edit at each change, but a text that is no number leaves the last good
    // value, 2.5.
    dlg.EdtNumber->setText(QStringLiteral("2.5x"));
    EXPECT_DOUBLE_EQ(count, 2.5);

    // One kit settles at once.
    dlg.edtBm->setText(QStringLiteral("01"));
    QTest::keyClick(dlg.edtBm, Qt::Key_Return);
    EXPECT_EQ(dlg.edtBm->text(), QStringLiteral("01"));
    EXPECT_EQ(dlg.edtMc->text(), QStringLiteral("套餐一"));
    // The caller's data set now holds the materials of kit 01, which are two.
    EXPECT_EQ(kits.recordCount(), 2);

    // Several kits: the list drops under the code edit and Enter there picks.
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Both 01 and 02 begin with 0, so the code alone cannot settle the kit.
    dlg.edtBm->setText(QStringLiteral("0"));
    // The dialog does not wait in a loop of its own: the list stays open and the pick
    // reaches the dialog through the event loop.
    dlg.spnbmClick();
    auto *list = dlg.findChild<TLinkListView *>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->topLevelItemCount(), 2);
    list->setCurrentItem(list->topLevelItem(1));
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.edtBm->text(), QStringLiteral("02"));
    EXPECT_EQ(dlg.edtMc->text(), QStringLiteral("套餐二"));
    EXPECT_EQ(kits.text(QStringLiteral("f_clbm")), QStringLiteral("003"));
    // Picking a kit fills the dialog but does not end it; Enter in the count edit does that below.
    EXPECT_EQ(dlg.result(), 0);

    QTest::keyClick(dlg.EdtNumber, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));

    // Closing the dialog while its list is open ends it; the pick never comes.
    QPointer<TfrmInputSetPiece> other = new TfrmInputSetPiece(nullptr, TSetPieceHost{&kits, &count});
    // QPointer turns null when its object is destroyed, which lets the last check see that the
    // dialog is gone.
    other->show();
    other->edtBm->setText(QStringLiteral("0"));
    other->spnbmClick();
    ASSERT_TRUE(other->findChild<TLinkListView *>()->isVisible());
    delete other.data();
    // Runs whatever is still queued, so that a late pick aimed at the deleted dialog would show up
    // here.
    QCoreApplication::processEvents();
    EXPECT_TRUE(other.isNull());
}

MORVANE_DB_SUITE(PickersDb);
