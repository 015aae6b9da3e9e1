// The store-room window, the full pattern of the flat archives: codes proposed, padded,
// guarded against duplicates and against changes of codes with business, rows saved as
// they are committed, deleted, printed and imported.
#include "FlatTestSupport.h"

#include "AdvGrids.h"
#include "MDIArchivesForm.h"
#include "cls_Lantra.h"
#include "cls_StoreRoomArchives.h"
#include "dmd_ArchivesDataModule.h"
#include "frm_ImportCondition.h"
#include "frm_InStoreRoomStyleArchives.h"
#include "frm_StoreRoomArchives.h"
#include "fun_EnteredText.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using flattest::FlatDbTest;

namespace {

// Each test fills the store-room table, opens the window, works it through cells, keys and
// buttons, and then compares three places: the grid, the editor over its current cell, and the
// table itself. A cell is committed by typing through it, and also by Add or by closing, so
// several tests leave text in the editor and let one of those commit it. Dialogs are answered by a
// script set up before the step that raises them, and its texts show which were asked and in what
// order. Cells are addressed column first, then row, both from zero.
class StoreRoomWindow : public FlatDbTest {
protected:
    // Sums the table up as count:lowest-highest, so codes 0002 and 0007 give "2:0002-0007". The
    // coalesce is needed because min and max over no rows are null, which would make the whole
    // text null; an empty table gives "0:-". A code between the two ends shows in the count alone.
    QString names()
    {
        return text(QStringLiteral("select count(*)||':'||coalesce(min(f_ckbm),'')||'-'||coalesce(max(f_ckbm),'') from tb202301_ckda"));
    }
    // Runs the import with the options answered (cover or skip) and the file; the texts of
    // the messages that follow.
    QStringList importSheet(TfrmStoreRoomArchives *f, const QList<QVariantList> &rows, bool cover, int messages)
    {
        // The last argument is the number of messages the import is expected to bring up: 0 where
        // the sheet goes in quietly, 1 where it is refused or its problems are listed.
        return archivetest::runSheetImport(f->btn_dr, path(QStringLiteral("仓库.xlsx")), rows, cover, messages);
    }
};

TEST_P(StoreRoomWindow, AnEmptyArchiveShowsOneEmptyRowAndAddProposesTheFirstCode)
{
    TfrmStoreRoomArchives *f = open(frmStoreRoomArchives);
    // Four bars part five empty cells: the grid keeps one blank row where the table has none.
    EXPECT_EQ(rows(f), QStringList{QStringLiteral("||||")});
    // The blank row is no stored code, so it must not count among the known ones, against which
    // duplicates would be judged.
    EXPECT_TRUE(f->KnownCodes.isEmpty());
    f->btnRefresh->click();
    EXPECT_EQ(rows(f), QStringList{QStringLiteral("||||")});
    f->tbAdd->click();
    // The proposal fills the blank row instead of adding a second one below it.
    EXPECT_EQ(rows(f), QStringList{QStringLiteral("0001||||")});
    EXPECT_EQ(f->Editor->text(), QStringLiteral("0001"));
    // A second Add before the proposed row is saved adds nothing.
    f->tbAdd->click();
    EXPECT_EQ(f->Grid->RowCount(), 1);
    // The name completes the proposed row, code and name both present, and that is what lets the
    // commit store it.
    type(f, 1, 0, QStringLiteral("原料库"));
    EXPECT_EQ(names(), QStringLiteral("1:0001-0001"));
    EXPECT_EQ(f->CurCol, 2);
    // Enter through the last cell of the last row proposes the next code in a new row.
    type(f, 4, 0, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(rows(f), (QStringList{QStringLiteral("0001|原料库|||10.0.0.1"), QStringLiteral("0002||||")}));
    EXPECT_EQ(text(QStringLiteral("select f_ip from tb202301_ckda")), QStringLiteral("10.0.0.1"));
}

TEST_P(StoreRoomWindow, TitlesStandInsideTheGridFrameAndTheEditorCoversOneCell)
{
    main().run(QStringLiteral(
        "insert into tb202301_ckda(f_ckbm,f_ckmc,f_fzr,f_dh,f_ip) values('0001','原料库','','',''),('0002','成品库','','','')"));
    TfrmStoreRoomArchives *f = open(frmStoreRoomArchives);
    // CellRect counts from the viewport's corner while the titles are placed in the grid's own
    // coordinates, so the viewport's offset has to be added before the two can be compared.
    const QPoint viewport = f->Grid->viewport()->mapTo(f->Grid, QPoint(0, 0));
    for (int c = 0; c < f->TitleBoxes.size(); ++c) {
        QLineEdit *title = f->TitleBoxes[c];
        // Inside the grid's frame, above the rows, over its own column.
        EXPECT_EQ(title->parentWidget(), f->Grid) << c;
        EXPECT_GE(title->y(), f->Grid->frameWidth()) << c;
        // QRect's bottom is y + height - 1, so a title at y 1 with height 20 has its bottom at 20.
        // The check lets a title's last pixel line meet the first line of the rows, and no more.
        EXPECT_LE(title->geometry().bottom(), viewport.y()) << c;
        const QRect column = f->Grid->CellRect(c, 0).translated(viewport);
        EXPECT_EQ(title->x(), column.left()) << c;
    }
    f->MoveTo(1, 1);
    // The editor's position is relative to its own parent, so the cell is mapped to that widget,
    // whichever it is, and not to the grid.
    const QRect cell = f->Grid->CellRect(1, 1).translated(f->Grid->viewport()->mapTo(f->Editor->parentWidget(), QPoint(0, 0)));
    EXPECT_EQ(f->Editor->x(), cell.left());
    EXPECT_EQ(f->Editor->geometry().right(), cell.right());
}

TEST_P(StoreRoomWindow, ATypedCodeIsZeroFilledAndSavedWithItsRow)
{
    TfrmStoreRoomArchives *f = open(frmStoreRoomArchives);
    // The name is put in first, so that the code typed next completes the row and its commit can
    // save it.
    f->SetCell(1, 0, QStringLiteral("成品库"));
    type(f, 0, 0, QStringLiteral("5"));
    // Both the cell and the table must hold the padded form: 5 becomes 0005.
    EXPECT_EQ(f->Cell(0, 0), QStringLiteral("0005"));
    EXPECT_EQ(names(), QStringLiteral("1:0005-0005"));
    // A row without a name is not saved.
    f->tbAdd->click();
    type(f, 0, 1, QStringLiteral("0006"));
    EXPECT_EQ(names(), QStringLiteral("1:0005-0005"));
    // The code column takes digits only, and no cell takes a quote.
    f->MoveTo(0, 0);
    // EditorKeyPress answers whether the current cell takes the character, so the same letter is
    // refused in column 0 and accepted in column 1; the MoveTo before each group decides which
    // rule applies.
    EXPECT_FALSE(f->EditorKeyPress(QLatin1Char('a')));
    EXPECT_TRUE(f->EditorKeyPress(QLatin1Char('7')));
    f->MoveTo(1, 0);
    EXPECT_TRUE(f->EditorKeyPress(QLatin1Char('a')));
    EXPECT_FALSE(f->EditorKeyPress(QLatin1Char('\'')));
}

TEST_P(StoreRoomWindow, ChangedCodesAreGuarded)
{
    storeRoom(QStringLiteral("0001"), QStringLiteral("原料库"));
    storeRoom(QStringLiteral("0002"), QStringLiteral("成品库"));
    TfrmStoreRoomArchives *f = open(frmStoreRoomArchives);
    EXPECT_EQ(f->KnownCodes, (QStringList{QStringLiteral("0001"), QStringLiteral("0002")}));

    // The code of another row: refused, the old text returns, nothing is saved.
    {
        // Each step has its own script in its own block, so the texts compared are those of that
        // step alone.
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        // The typed 2 is padded before it is looked up, which is why the refusal names 0002.
        type(f, 0, 0, QStringLiteral("2"));
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("仓库编码：0002已经存在，请检查！")});
    }
    EXPECT_EQ(f->Cell(0, 0), QStringLiteral("0001"));
    EXPECT_EQ(f->Editor->text(), QStringLiteral("0001"));
    // Had the refused row been saved under 0002, this name would now be the first row's, 原料库.
    EXPECT_EQ(text(QStringLiteral("select f_ckmc from tb202301_ckda where f_ckbm='0002'")), QStringLiteral("成品库"));

    // An unchanged code deletes nothing.
    type(f, 0, 0, QStringLiteral("0001"));
    EXPECT_EQ(names(), QStringLiteral("2:0001-0002"));

    // Answering No keeps the old code.
    {
        mvtest::DialogScript script;
        script.answer(mv::IDNO);
        type(f, 0, 0, QStringLiteral("7"));
        // The question names the code being given up, 0001, not the 0007 typed over it.
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("是否覆盖仓库编码：0001?")});
    }
    EXPECT_EQ(f->Cell(0, 0), QStringLiteral("0001"));
    EXPECT_EQ(names(), QStringLiteral("2:0001-0002"));

    // Yes saves the new code and deletes the old one.
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        type(f, 0, 0, QStringLiteral("7"));
    }
    // Still two rows, and the lowest code is now 0002: 0007 came in and 0001 went. Had the old row
    // stayed, this would read 3:0001-0007.
    EXPECT_EQ(names(), QStringLiteral("2:0002-0007"));
    EXPECT_EQ(text(QStringLiteral("select f_ckmc from tb202301_ckda where f_ckbm='0007'")), QStringLiteral("原料库"));
    // The known codes follow the grid's rows and are not sorted again: 0007 stands first because
    // its row does.
    EXPECT_EQ(f->KnownCodes.first(), QStringLiteral("0007"));

    // A code with business in the period totals (by material or by batch) may not change.
    for (bool batch : {false, true}) {
        // Both total tables are emptied in each round, so that the refusal rests on the one kind
        // of total stored next and not on what the round before left.
        main().run(QStringLiteral("delete from tb202301_clyhj"));
        main().run(QStringLiteral("delete from tb202301_clypc"));
        total(QStringLiteral("0002"), QString(), QStringLiteral("001"), batch);
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        type(f, 0, 1, QStringLiteral("9"));
        // One text only: business is checked before the replace question would be asked, so the
        // user is not asked about a change that cannot be made.
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("仓库编码：0002已经发生业务，不能修改！")});
        EXPECT_EQ(f->Cell(0, 1), QStringLiteral("0002"));
    }
    EXPECT_EQ(names(), QStringLiteral("2:0002-0007"));
}

// The old row that cannot go takes the new one with it: the change is one unit of work.
TEST_P(StoreRoomWindow, AChangedCodeWhoseOldRowCannotGoIsNotMade)
{
    storeRoom(QStringLiteral("0001"), QStringLiteral("原料库"));
    if (kind() == mv::DbKind::Sqlite) {
        // The trigger stops deletes and lets inserts through, so the new row can be written and
        // only the removal of the old one fails. Without one unit of work, 0001 and 0007 would
        // both remain.
        main().run(QStringLiteral("create trigger refuse before delete on tb202301_ckda begin select raise(abort, 'refused'); end"));
    } else {
        // PostgreSQL needs a function behind a trigger. Its body is itself a quoted text, hence
        // the doubled quotes around the message.
        main().run(
            QStringLiteral("create function refuse_delete() returns trigger language plpgsql as 'begin raise exception ''refused''; end'"));
        main().run(QStringLiteral("create trigger refuse before delete on tb202301_ckda for each row execute function refuse_delete()"));
    }
    TfrmStoreRoomArchives *f = open(frmStoreRoomArchives);
    mvtest::DialogScript script;
    // Two dialogs in this order: the replace question is answered yes, then the message about the
    // failed change is acknowledged.
    script.answer(mv::IDYES).answer(mv::IDOK);
    type(f, 0, 0, QStringLiteral("7"));
    ASSERT_EQ(script.count(), 2);
    EXPECT_EQ(script.texts()[1], QStringLiteral("仓库编码：0001未能改为0007，原记录保留。数据库执行出错（详细原因已记入日志）！"));
    EXPECT_EQ(names(), QStringLiteral("1:0001-0001"));
    EXPECT_EQ(f->Cell(0, 0), QStringLiteral("0001"));
}

// A row the database will not take is told, not passed over as saved.
TEST_P(StoreRoomWindow, ASaveTheDatabaseRefusesIsTold)
{
    if (kind() == mv::DbKind::Sqlite) {
        main().run(QStringLiteral("create trigger refuse before insert on tb202301_ckda begin select raise(abort, 'refused'); end"));
    } else {
        main().run(
            QStringLiteral("create function refuse_insert() returns trigger language plpgsql as 'begin raise exception ''refused''; end'"));
        main().run(QStringLiteral("create trigger refuse before insert on tb202301_ckda for each row execute function refuse_insert()"));
    }
    TfrmStoreRoomArchives *f = open(frmStoreRoomArchives);
    // The code is set without being committed by keys, so the first save tried is the one that
    // typing the name sets off.
    f->SetCell(0, 0, QStringLiteral("0001"));
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    type(f, 1, 0, QStringLiteral("原料库"));
    ASSERT_EQ(script.count(), 1);
    EXPECT_FALSE(script.texts()[0].isEmpty());
    EXPECT_FALSE(script.texts()[0].contains(QStringLiteral("refused"))) << "the driver's words go to the log";
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_ckda")), 0);
}

TEST_P(StoreRoomWindow, ATypedDuplicateIsNeitherSavedByAddNorByClosing)
{
    storeRoom(QStringLiteral("0001"), QStringLiteral("原料库"));
    storeRoom(QStringLiteral("0002"), QStringLiteral("成品库"));
    TfrmStoreRoomArchives *f = open(frmStoreRoomArchives);
    // The changed name is the marker: if the duplicate were written over row 0002, that row would
    // read 改名 at the end.
    f->SetCell(1, 0, QStringLiteral("改名"));
    f->MoveTo(0, 0);
    // Setting the text leaves the cell uncommitted, so it is the Add click that has to commit it
    // and meet the duplicate.
    f->Editor->setText(QStringLiteral("0002"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        f->tbAdd->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("仓库编码：0002已经存在，请检查！")});
    }
    // A refused commit also stops the Add: no third row is proposed.
    EXPECT_EQ(f->Grid->RowCount(), 2);
    f->MoveTo(0, 0);
    // The duplicate is put into the editor once more, so that closing has an uncommitted one to
    // deal with.
    f->Editor->setText(QStringLiteral("0002"));
    close(f);
    EXPECT_EQ(text(QStringLiteral("select f_ckmc from tb202301_ckda where f_ckbm='0002'")), QStringLiteral("成品库"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_ckda")), 2);
}

TEST_P(StoreRoomWindow, ClosingCommitsTheEditedCellAndAConfirmedChangeOfCode)
{
    storeRoom(QStringLiteral("0001"), QStringLiteral("原料库"));
    TfrmStoreRoomArchives *f = open(frmStoreRoomArchives);
    f->MoveTo(2, 0);
    f->Editor->setText(QStringLiteral(" 张三 "));
    // Leaving the editor commits the person's cell before the code is edited, so two separate
    // edits reach the close.
    f->EditorExit();
    f->MoveTo(0, 0);
    f->Editor->setText(QStringLiteral("3"));
    close(f);
    // The person typed was kept; the new code replaced the old one.
    EXPECT_EQ(text(QStringLiteral("select f_ckbm||'/'||f_fzr from tb202301_ckda")), QStringLiteral("0003/ 张三 "));
}

TEST_P(StoreRoomWindow, DeleteAsksRefusesCodesInUseAndListsAgain)
{
    storeRoom(QStringLiteral("0001"), QStringLiteral("原料库"));
    storeRoom(QStringLiteral("0002"), QStringLiteral("成品库"));
    total(QStringLiteral("0001"), QString(), QStringLiteral("001"), true);
    TfrmStoreRoomArchives *f = open(frmStoreRoomArchives);
    {
        mvtest::DialogScript script;
        // The delete question comes first and the check for business after it, so a yes is still
        // followed by the refusal.
        script.answer(mv::IDYES).answer(mv::IDOK);
        f->tbDelete->click();
        EXPECT_EQ(script.texts(),
                  (QStringList{QStringLiteral("是否删除选定的仓库？"), QStringLiteral("仓库编码：0001已经发生业务，不能删除！")}));
    }
    f->MoveTo(0, 1);
    {
        mvtest::DialogScript script;
        script.answer(mv::IDNO);
        f->tbDelete->click();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_ckda")), 2);
    f->MoveTo(0, 1);
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        f->tbDelete->click();
    }
    EXPECT_EQ(rows(f), QStringList{QStringLiteral("0001|原料库|||")});
    EXPECT_EQ(f->KnownCodes, QStringList{QStringLiteral("0001")});
    // The deleted row was row 1; with one row left, the current row must fall back to 0 and not
    // point past the end.
    EXPECT_EQ(f->CurRow, 0);
}

TEST_P(StoreRoomWindow, PrintHandsTheFirstThreeColumnsToTheEngine)
{
    // Stored in the wrong order on purpose of the last check: the first printed row must be 0001,
    // so the list goes by code and not by order of entry.
    storeRoom(QStringLiteral("0002"), QStringLiteral("成品库"));
    storeRoom(QStringLiteral("0001"), QStringLiteral("原料库"));
    TfrmStoreRoomArchives *f = open(frmStoreRoomArchives);
    mvtest::DialogScript script;
    // Whatever dialog the preview raises is dismissed; the carrier is filled all the same and can
    // be read afterwards.
    script.always(QDialog::Rejected);
    f->tbPreview->click();
    auto carrier = f->PrintBridge->Carrier();
    ASSERT_EQ(carrier->Cols(), 3);
    // One title row and two store rooms make three; TextMatrix takes the row first, so row 0 holds
    // the titles.
    ASSERT_EQ(carrier->Rows(), 3);
    EXPECT_EQ(carrier->TextMatrix(0, 2), QStringLiteral("负责人"));
    EXPECT_EQ(carrier->TextMatrix(1, 0), QStringLiteral("0001"));
}

TEST_P(StoreRoomWindow, ImportTakesOneTitleListsProblemsAndSkipsOrCovers)
{
    storeRoom(QStringLiteral("0001"), QStringLiteral("原料库"));
    TfrmStoreRoomArchives *f = open(frmStoreRoomArchives);
    // Only the first title is the right one. The sheet is still accepted, so one matching title in
    // its place is enough.
    const QVariantList titles{QStringLiteral("仓库编号"), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"),
                              QStringLiteral("x")};
    const QList<QVariantList> sheet{titles,
                                    {QStringLiteral("0001"), QStringLiteral("新原料库"), QStringLiteral("王")},
                                    {QStringLiteral("0010"), QStringLiteral("辅料库")}};
    EXPECT_EQ(importSheet(f, sheet, false, 0), QStringList());
    EXPECT_EQ(text(QStringLiteral("select f_ckmc from tb202301_ckda where f_ckbm='0001'")), QStringLiteral("原料库"));
    // Skipping leaves the stored 0001 alone but still takes in the new 0010, which makes two rows.
    EXPECT_EQ(rows(f).size(), 2);
    EXPECT_EQ(importSheet(f, sheet, true, 0), QStringList());
    EXPECT_EQ(text(QStringLiteral("select f_ckmc||f_fzr from tb202301_ckda where f_ckbm='0001'")), QStringLiteral("新原料库王"));

    // 30 rows without a name: the first 21 are listed, then two "……", and nothing goes in.
    QList<QVariantList> noNames{titles};
    for (int i = 0; i < 30; ++i)
        noNames.append({QStringLiteral("1%1").arg(i, 3, 10, QLatin1Char('0'))});
    const QStringList shown = importSheet(f, noNames, false, 1);
    ASSERT_EQ(shown.size(), 1);
    const QStringList lines = shown[0].split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // 21 problems and two "……" make 23 lines.
    ASSERT_EQ(lines.size(), 23);
    // The heading is parted from the first problem by two \r, not by \r\n, so the split leaves
    // both in the first line. Row numbers are the sheet's: the titles are row 1, so the record at
    // i stands in row i + 2, and 1020 in row 22.
    EXPECT_EQ(lines[0], QStringLiteral("Excel表格中以下数据有问题请检查数据： \r\r第2行仓库编码:1000的仓库名称不能为空"));
    EXPECT_EQ(lines[20], QStringLiteral("第22行仓库编码:1020的仓库名称不能为空"));
    EXPECT_EQ(lines[21], QStringLiteral("……"));
    // A text longer than its column is a problem of its row too.
    const QStringList tooLong = importSheet(
        f, {titles, {QStringLiteral("0011"), QStringLiteral("一个名字实在太长太长太长太长太长太长太长的仓库")}}, false, 1);
    ASSERT_EQ(tooLong.size(), 1);
    EXPECT_TRUE(tooLong[0].contains(QStringLiteral("第2行仓库名称的内容超过20个字符")));
    // Still the two rows from before: neither the sheet without names nor the one with the long
    // name left anything behind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_ckda")), 2);
    // No title in its place refuses the sheet.
    const QVariantList none{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")};
    EXPECT_EQ(importSheet(f, {none, {QStringLiteral("0012"), QStringLiteral("甲")}}, false, 1),
              QStringList{QStringLiteral("Excel数据格式错误！")});
}

TEST_P(StoreRoomWindow, EachWindowKeepsItsOwnLastColumnWidth)
{
    for (int i = 1; i <= 40; ++i)
        storeRoom(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("库%1").arg(i));
    TfrmStoreRoomArchives *rooms = open(frmStoreRoomArchives);
    TfrmInStoreRoomStyleArchives *types = open(frmInStoreRoomStyleArchives);
    EXPECT_EQ(rooms->Grid->ColWidths(4), 193 - 16);
    EXPECT_EQ(types->Grid->ColWidths(2), 346);
    // Listing one window again must change neither its own last width nor that of the other window
    // open beside it.
    rooms->btnRefresh->click();
    EXPECT_EQ(rooms->Grid->ColWidths(4), 193 - 16);
    EXPECT_EQ(types->Grid->ColWidths(2), 346);
}

TEST_P(StoreRoomWindow, OpenersOfTheFlatArchivesOpenOnceAndCloseTheirLogRows)
{
    RegisterArchiveWindows();
    const struct {
        const char *opener;
        const char *code;
    } openers[] = {{"OpenStoreRoomArchivesForm", "0504"}, {"OpenInStoreRoomStyleForm", "0507"},    {"OpenOutStoreRoomStyleForm", "0508"},
                   {"OpenStoreRoomPositionForm", "0505"}, {"OpenMaterialManArchivesForm", "0506"}, {"OpenOperatorArchivesForm", ""}};
    for (const auto &o : openers) {
        const QString code = QString::fromLatin1(o.code);
        const WindowOpener opener = FindWindowOpener(QString::fromLatin1(o.opener));
        ASSERT_TRUE(opener) << o.opener;
        opener(code);
        // The second call must not log another opening: one row per code in the log shows the
        // window was opened once.
        opener(code);
        EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm=?"), {code}), 1) << o.opener;
    }
    // Each window closes its own entry row, the material clerks' too, whose caption differs
    // from its command's.
    QList<QPointer<TFlatArchiveForm>> windows;
    // The windows are gathered before any is closed, and held by QPointer, which turns null if a
    // window is destroyed along the way; hence the test before each close.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TFlatArchiveForm *>(w))
            windows.append(form);
    EXPECT_EQ(windows.size(), 6);
    for (const QPointer<TFlatArchiveForm> &w : windows)
        if (w)
            close(w);
    // A log row still open has its f_tcsj null or empty, so a count of 0 means every opening was
    // closed off.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_tcsj is null or f_tcsj=''")), 0);
    // An operator without the right gets no window.
    g_sOperatorCode = QStringLiteral("739");
    main().run(QStringLiteral("delete from tbczyqx where f_qxbm='0504'"));
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    OpenStoreRoomArchivesForm(QStringLiteral("0504"));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("您没有进行这项操作的权限！")});
    // The window opened earlier is closed by now, so a null pointer here shows that the refused
    // call created none.
    EXPECT_FALSE(frmStoreRoomArchives);
}

// The editor comes to each cell by keys with what the cell holds selected: a name typed
// replaces the stored one; an arrow first edits the selected value in place.
TEST_P(StoreRoomWindow, TheEditorSelectsWhatTheCellHoldsAndTypingReplacesIt)
{
    main().run(QStringLiteral(
        "insert into tb202301_ckda(f_ckbm,f_ckmc,f_fzr,f_dh,f_ip) values('0001','原料库','','',''),('0002','成品库','','','')"));
    InstallEnteredTextCleaning(); // as the program does at its start
    RegisterArchiveWindows();
    OpenStoreRoomArchivesForm(QStringLiteral("0504"));
    TfrmStoreRoomArchives *f = frmStoreRoomArchives;
    ASSERT_TRUE(f);
    ASSERT_EQ(f->Editor->text(), QStringLiteral("0001"));
    EXPECT_EQ(f->Editor->selectedText(), QStringLiteral("0001"));
    // The first Right only drops the selection and leaves the cursor at the end of the code, so
    // the column stays 0; the second, with no text left to cross, moves on to the name.
    QTest::keyClick(f->Editor, Qt::Key_Right);
    EXPECT_EQ(f->CurCol, 0);
    EXPECT_FALSE(f->Editor->hasSelectedText());
    QTest::keyClick(f->Editor, Qt::Key_Right);
    ASSERT_EQ(f->CurCol, 1);
    EXPECT_EQ(f->Editor->selectedText(), QStringLiteral("原料库"));
    QTest::keyClicks(f->Editor, QStringLiteral("B1"));
    // Down commits the name and goes to the same column of the next row, whose own name then comes
    // up selected.
    QTest::keyClick(f->Editor, Qt::Key_Down);
    EXPECT_EQ(text(QStringLiteral("select f_ckmc from tb202301_ckda where f_ckbm='0001'")), QStringLiteral("B1"));
    ASSERT_EQ(f->CurRow, 1);
    EXPECT_EQ(f->Editor->selectedText(), QStringLiteral("成品库"));
    // Home and typing edit in place.
    QTest::keyClick(f->Editor, Qt::Key_Home);
    // Home has dropped the selection and put the cursor in front, so the A is added to 成品库 where
    // it would otherwise have replaced it.
    QTest::keyClicks(f->Editor, QStringLiteral("A"));
    QTest::keyClick(f->Editor, Qt::Key_Up);
    EXPECT_EQ(text(QStringLiteral("select f_ckmc from tb202301_ckda where f_ckbm='0002'")), QStringLiteral("A成品库"));
    // The opener's window is not among the fixture's: it closes here, not in a later test.
    close(f);
}

MORVANE_DB_SUITE(StoreRoomWindow);

} // namespace
