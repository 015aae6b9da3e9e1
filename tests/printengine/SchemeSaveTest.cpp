// Storing the preview's settings as named schemes and removing them, on both database
// kinds: what is stored loads back the same, names are replaced in place, the default moves
// only within a report, and a failure anywhere leaves the four tables as they were.
#include "PrintTestSupport.h"

#include "PreviewSchemeCommands.h"
#include "frmOptions.h"
#include "frmPreview.h"
#include "frmPrjSave.h"
#include "mdlScheme.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace lantra;

namespace {

// Used by snapshot() and by the check after a delete, so a table missing here would go unwatched
// in both.
const QStringList kTables = {QStringLiteral("tbStdPrnPrj"), QStringLiteral("tbStdPrnHead"), QStringLiteral("tbStdPrnFoot"),
                             QStringLiteral("tbStdPrnCol")};

// Tests build an engine, store it with StoreScheme() or through a preview, and read the tables
// directly. For failures, failOn() installs a trigger, snapshot() taken before and after shows
// whether a row changed, and clearFailure() has to run before the next trigger is made.
class SchemeSaveTest : public printtest::PrintDbTest {
protected:
    // An engine as the preview holds it: the grid's columns, heads and foots whose content a
    // scheme carries, and the caller's settings backed up.
    std::unique_ptr<clsPrint> engine(int cols = 4, int heads = 2, int foots = 1)
    {
        auto print = std::make_unique<clsPrint>();
        printtest::bindEngine(*print, &conn());
        print->setDataSource(printtest::numberedGrid(10, cols));
        for (int i = 1; i <= heads; ++i)
            print->AddHead(QStringLiteral("表头%1").arg(i), true, true, kDefaultFontSpec, 0, 0, 1, true);
        for (int i = 1; i <= foots; ++i)
            print->AddFoot(QStringLiteral("表尾%1").arg(i), true, true, kDefaultFontSpec, 0, 0, 1, true);
        printtest::layOut(*print);
        // Comes last, once everything above is set, because this backup is what LoadScheme(-2)
        // goes back to.
        print->BackupSettings();
        return print;
    }

    static ColAttrList columns(int n)
    {
        ColAttrList list;
        // For four columns this gives widths 12.5 to 15.5, alignments 0 to 3, heading alignments 3
        // to 6 and page values -1, 1, 2, 2. Each field follows its own pattern, so values swapped
        // on the way to or from the table are noticed.
        for (int i = 0; i < n; ++i)
            list.append({12.5 + i, qint16(i % 10), qint16((i + 3) % 10), qint16(i < 1 ? -1 : 1 + i / 2)});
        return list;
    }

    // Every row of the four tables, as text, in key order.
    QStringList snapshot()
    {
        QStringList out;
        for (const QString &t : kTables) {
            QSqlQuery q = conn().query(QStringLiteral("select * from ") + t + QStringLiteral(" order by 1,2,3"));
            while (q.next()) {
                // The table name leads each row, so equal-looking rows of the head and foot tables
                // stay apart and a difference shows where it arose.
                QStringList row{t};
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i).toString();
                out << row.join('|');
            }
        }
        return out;
    }

    int defaultFlag(int form, int id)
    {
        // Both numbers are needed, since scheme numbers start again in each report: forms 0 and 7
        // can each have a scheme 1.
        return conn().scalar(QStringLiteral("select F_DefPrj from tbStdPrnPrj where F_FormID=? and F_PrjID=?"), {form, id}).toInt();
    }

    // A statement of the given kind on the table fails (for inserts, only the row whose
    // numbering column has the given value).
    void failOn(const QString &table, const QString &what, const QString &when = QString())
    {
        if (kind() == mv::DbKind::Postgres) {
            // A PostgreSQL trigger runs a function, so one that raises is created first. "Or
            // replace" is needed because clearFailure() drops the trigger but leaves the function
            // in place for the next call.
            conn().run(QStringLiteral("create or replace function forced_failure() returns trigger language plpgsql "
                                      "as $$ begin raise exception 'forced failure'; end $$"));
            // The trigger works row by row, so a delete or update that meets no row does not fail.
            // Tests have to store matching rows first. PostgreSQL also requires the parentheses
            // around the condition.
            conn().run(QStringLiteral("create trigger tForced before ") + what + QStringLiteral(" on ") + table
                       + QStringLiteral(" for each row ") + (when.isEmpty() ? QString() : "when (" + when + ") ")
                       + QStringLiteral("execute function forced_failure()"));
        } else {
            // In SQLite, raise(abort) undoes only the failing statement and leaves the transaction
            // open, so the earlier statements of a save disappear only if the code under test
            // rolls them back.
            conn().run(QStringLiteral("create trigger tForced before ") + what + QStringLiteral(" on ") + table
                       + (when.isEmpty() ? QString() : " when " + when)
                       + QStringLiteral(" begin select raise(abort, 'forced failure'); end"));
        }
        // Kept because PostgreSQL needs the table name to drop a trigger. An empty name means that
        // no trigger is set, which makes clearFailure() do nothing.
        m_trigger = table;
    }

    void clearFailure()
    {
        if (m_trigger.isEmpty())
            return;
        conn().run(kind() == mv::DbKind::Postgres ? QStringLiteral("drop trigger tForced on ") + m_trigger
                                                  : QStringLiteral("drop trigger tForced"));
        m_trigger.clear();
    }

    // A preview window (not shown) over the engine, with the given scheme list.
    std::unique_ptr<frmPreview> previewOf(clsPrint &print, const QStringList &names)
    {
        auto preview = std::make_unique<frmPreview>();
        // The preview is given the engine's address, so a test declares the engine first and it is
        // then destroyed after the preview.
        preview->setPrintObject(&print);
        preview->cltCol = columns(int(print.GetColAttrs().size()));
        preview->cmbProject->addItems(names);
        preview->cmbProject->addItem(kOwnSettingsName);
        // The caller's settings stand last in the list, so entry 0 is the first stored scheme, or
        // the caller's settings when no names are given.
        preview->cmbProject->setCurrentIndex(0);
        return preview;
    }

    static QStringList entries(const QComboBox *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }

    QString m_trigger;
};

// Gives the engine new settings, stores them, returns to the backup and loads the scheme again,
// once by its number and once as the default. Fields are compared one by one, so a failure names
// the one that was lost.
TEST_P(SchemeSaveTest, WhatIsSavedLoadsBackTheSame)
{
    auto print = engine(4, 3, 2);
    print->setRows(17);
    print->setSpRow(false);
    print->setFixHeight(7.25);
    print->setForms(2);
    print->setFormDist(12.5);
    print->setFixCols(1);
    print->setPageHead(false);
    print->setPageFoot(false);
    print->setPreNext(true);
    print->setPreNextCol(2);
    print->setZero(false);
    print->setThousand(true);
    print->setFormTop(11.1);
    print->setFormBottom(12.2);
    print->setFormLeft(13.3);
    print->setFormRight(14.4);
    // Quotes anywhere in the texts, fractional font sizes and colours of all three bytes.
    print->setColHeadFont(QStringLiteral("1,0,O'Font,10.5,0,1,16711935,"));
    // The quote sits directly before the comma that ends the font name, where wrong quoting would
    // also spoil the fields after it.
    print->setDataFont(QStringLiteral("0,1,宋体',9,1,0,255,"));
    print->setPkg(true);
    print->setSalaryHeight(3.5);
    print->setPaperWidth(100.5);
    print->setPaperHeight(150.25);
    print->setPaperSize(256);
    print->setOrientation(2);
    // Needed for the pass with -1 below, which asks for the default scheme and not for a number.
    print->SetDefPrj(true);
    // The list is held by reference, so the assignments below change the engine itself. The texts
    // contain quotes, a semicolon and two dashes, which could end a statement or start a comment
    // if they were joined into SQL unescaped.
    HeadFootList &heads = print->GetHeads();
    heads[0] = {false, true, QStringLiteral("1,1,黑体,14,0,0,0,"), 1, 2.5, 8.75, QStringLiteral("It's '头'; --"), true};
    heads[1].sContent = QStringLiteral("kvt007");
    heads[2].sContent = QStringLiteral("'");
    print->GetFoots()[1] = {true, false, QStringLiteral("0,0,宋体,9,0,0,0,"), 2, 4.5, 3.25, QStringLiteral("第'1'页"), true};

    // These are copies, not references, because the loads below overwrite the engine's settings
    // and lists.
    const clsPrj saved = print->CurrentSettings();
    const HeadFootList savedHeads = print->GetHeads();
    const HeadFootList savedFoots = print->GetFoots();
    // StoreScheme() takes the columns as an argument, so these widths are stored and not the ones
    // the engine has laid out.
    const ColAttrList cols = columns(4);
    const QString name = QStringLiteral("O'Neil's '方案'");

    const SchemeOutcome out = StoreScheme(*print, cols, name);
    ASSERT_TRUE(out.ok) << out.detail.toStdString();
    EXPECT_EQ(out.id, 1) << "the report's first scheme";
    EXPECT_TRUE(out.isNew);
    EXPECT_EQ(conn().scalar(QStringLiteral("select F_PrjName from tbStdPrnPrj")).toString(), name);
    // The test never sets this text field; a single space is what the table then holds.
    EXPECT_EQ(conn().scalar(QStringLiteral("select F_sPara5 from tbStdPrnPrj")).toString(), QStringLiteral(" "));

    // Back to the caller's settings, then the scheme by its number and as the default.
    ASSERT_TRUE(print->LoadScheme(-2));
    // Getting 30 and not the stored 17 shows that the engine has let go of the saved settings, so
    // the loads below cannot succeed on leftovers.
    EXPECT_EQ(print->Rows(), 30);
    for (qint16 id : {qint16(1), qint16(-1)}) {
        // Resets the engine between the passes. Otherwise the pass with -1 would find the values
        // that the pass with 1 had already loaded.
        print->LoadScheme(-2);
        ASSERT_TRUE(print->LoadScheme(id)) << id;
        const clsPrj &got = print->CurrentSettings();
        EXPECT_EQ(got.iRows, saved.iRows);
        EXPECT_EQ(got.bSpRow, saved.bSpRow);
        EXPECT_EQ(got.dFixHeight, saved.dFixHeight);
        EXPECT_EQ(got.iForms, saved.iForms);
        EXPECT_EQ(got.dFormDist, saved.dFormDist);
        EXPECT_EQ(got.iFixCols, saved.iFixCols);
        EXPECT_EQ(got.bPageHead, saved.bPageHead);
        EXPECT_EQ(got.bPageFoot, saved.bPageFoot);
        EXPECT_EQ(got.bPreNext, saved.bPreNext);
        EXPECT_EQ(got.iPreNextCol, saved.iPreNextCol);
        EXPECT_EQ(got.bZero, saved.bZero);
        EXPECT_EQ(got.bThousand, saved.bThousand);
        EXPECT_EQ(got.dFormTop, saved.dFormTop);
        EXPECT_EQ(got.dFormBottom, saved.dFormBottom);
        EXPECT_EQ(got.dFormLeft, saved.dFormLeft);
        EXPECT_EQ(got.dFormRight, saved.dFormRight);
        EXPECT_EQ(got.sColHeadFont, saved.sColHeadFont);
        EXPECT_EQ(got.sDataFont, saved.sDataFont);
        EXPECT_EQ(got.bPkg, saved.bPkg);
        EXPECT_TRUE(got.bDefPrj);
        EXPECT_EQ(got.dSalaryHeight, saved.dSalaryHeight);
        EXPECT_EQ(got.dPara1, saved.dPara1);
        EXPECT_EQ(got.dPara2, saved.dPara2);
        EXPECT_EQ(got.iPara3, saved.iPara3);
        EXPECT_EQ(got.iPara4, saved.iPara4);
        // Pass 0 compares the heads, pass 1 the foots. The sizes are asserted before one index is
        // used on both lists. In a failure, the trace 02 means the third head.
        for (int pass = 0; pass < 2; ++pass) {
            const HeadFootList &want = pass == 0 ? savedHeads : savedFoots;
            const HeadFootList &have = pass == 0 ? print->GetHeads() : print->GetFoots();
            ASSERT_EQ(have.size(), want.size());
            for (int i = 0; i < want.size(); ++i) {
                EXPECT_EQ(have[i].bVisible, want[i].bVisible) << pass << i;
                EXPECT_EQ(have[i].bPkg, want[i].bPkg) << pass << i;
                EXPECT_EQ(have[i].sFont, want[i].sFont) << pass << i;
                EXPECT_EQ(have[i].iAlign, want[i].iAlign) << pass << i;
                EXPECT_EQ(have[i].dLRDist, want[i].dLRDist) << pass << i;
                EXPECT_EQ(have[i].dBottomDist, want[i].dBottomDist) << pass << i;
                EXPECT_EQ(have[i].sContent, want[i].sContent) << pass << i;
            }
        }
        const ColAttrList &got2 = print->GetColAttrs();
        ASSERT_EQ(got2.size(), cols.size());
        for (int i = 0; i < cols.size(); ++i) {
            EXPECT_EQ(got2[i].dColWidth, cols[i].dColWidth) << "widths before fitting, column " << i;
            EXPECT_EQ(got2[i].iColAlign, cols[i].iColAlign);
            EXPECT_EQ(got2[i].iHeadColAlign, cols[i].iHeadColAlign);
            EXPECT_EQ(got2[i].iInPage, cols[i].iInPage);
        }
    }
    EXPECT_EQ(SchemeIdByName(*print, name), 1) << "the name is found as typed, quotes and all";
}

// Saves one name again with changing numbers of heads and foots while a second scheme stands
// beside it, then checks which number a new name gets after a delete.
TEST_P(SchemeSaveTest, AnExistingNameKeepsItsNumberAndAllItsRowsAreReplaced)
{
    auto print = engine(3, 2, 1);
    print->SetDefPrj(false);
    ASSERT_EQ(StoreScheme(*print, columns(3), QStringLiteral("月报")).id, 1);
    ASSERT_EQ(StoreScheme(*print, columns(3), QStringLiteral("季报")).id, 2);

    struct Step {
        int heads;
        int foots;
        int rows;
    };
    // The heads go from 2 to 4, 1 and 0, the foots from 1 to 0, 3 and 1. Shrinking lists reveal
    // old rows that were not deleted, growing ones reveal rows that were not added.
    for (const Step &s : {Step{4, 0, 21}, Step{1, 3, 22}, Step{0, 1, 23}}) {
        // The engine keeps its lists between the steps, so each is topped up or cut to the wanted
        // length; where the length already fits, neither loop runs.
        while (print->GetHeads().size() < s.heads)
            print->AddHead(QStringLiteral("加"));
        while (print->GetHeads().size() > s.heads)
            print->GetHeads().removeLast();
        while (print->GetFoots().size() < s.foots)
            print->AddFoot(QStringLiteral("加"));
        while (print->GetFoots().size() > s.foots)
            print->GetFoots().removeLast();
        print->setRows(qint16(s.rows));
        const SchemeOutcome out = StoreScheme(*print, columns(3), QStringLiteral("月报"));
        ASSERT_TRUE(out.ok) << out.detail.toStdString();
        EXPECT_EQ(out.id, 1);
        EXPECT_FALSE(out.isNew);
        EXPECT_EQ(printtest::rowCount(conn(), QStringLiteral("tbStdPrnPrj")), 2);
        EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from tbStdPrnHead where F_PrjID=1")).toInt(), s.heads);
        EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from tbStdPrnFoot where F_PrjID=1")).toInt(), s.foots);
        EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from tbStdPrnCol where F_PrjID=1")).toInt(), 3);
        EXPECT_EQ(conn().scalar(QStringLiteral("select F_Rows from tbStdPrnPrj where F_PrjID=1")).toInt(), s.rows);
        EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from tbStdPrnHead where F_PrjID=2")).toInt(), 2)
            << "the other scheme keeps its rows";
    }
    // A new name takes the highest number plus one, also after a delete.
    ASSERT_TRUE(RemoveScheme(*print, QStringLiteral("季报")).ok);
    // 月报 ended the loop without heads, so once 季报 is removed no head row may be left at all.
    EXPECT_EQ(printtest::rowCount(conn(), QStringLiteral("tbStdPrnHead")), 0);
    // Only number 1 is still stored, so the number 2 of the removed scheme is given out again.
    EXPECT_EQ(StoreScheme(*print, columns(3), QStringLiteral("年报")).id, 2);
    EXPECT_TRUE(RemoveScheme(*print, QStringLiteral("没有")).gone);
}

TEST_P(SchemeSaveTest, TheDefaultFlagMovesOnlyWithinTheReport)
{
    // The flagged scheme of form 7 is there to catch an update that clears default flags without
    // looking at the form.
    printtest::insertScheme(conn(), 7, 1, QStringLiteral("别的报表"), true);
    auto print = engine();
    print->SetDefPrj(true);
    ASSERT_TRUE(StoreScheme(*print, columns(4), QStringLiteral("甲")).ok);
    // The engine still has its default flag set, so this save takes the default away from 甲.
    ASSERT_TRUE(StoreScheme(*print, columns(4), QStringLiteral("乙")).ok);
    EXPECT_EQ(defaultFlag(0, 1), 0);
    EXPECT_EQ(defaultFlag(0, 2), 1);
    EXPECT_EQ(defaultFlag(7, 1), 1) << "another report keeps its default";
    print->SetDefPrj(false);
    ASSERT_TRUE(StoreScheme(*print, columns(4), QStringLiteral("丙")).ok);
    EXPECT_EQ(defaultFlag(0, 2), 1) << "a scheme saved without the flag takes nothing away";
    EXPECT_EQ(defaultFlag(0, 3), 0);
    print->SetDefPrj(true);
    // This save replaces scheme 1, so it shows that the flag also moves when an existing scheme is
    // overwritten and not only when a new one is added.
    ASSERT_TRUE(StoreScheme(*print, columns(4), QStringLiteral("甲")).ok);
    EXPECT_EQ(defaultFlag(0, 1), 1);
    EXPECT_EQ(defaultFlag(0, 2), 0);
    EXPECT_EQ(defaultFlag(7, 1), 1);
}

TEST_P(SchemeSaveTest, AFailedSaveOrDeleteChangesNoTable)
{
    // Heads, foots and columns are all present, so that each delete trigger below has a row to
    // fire on.
    auto print = engine(4, 2, 2);
    // With the flag set, saving one scheme has to clear the flag of the other, which gives the
    // update trigger its row.
    print->SetDefPrj(true);
    ASSERT_TRUE(StoreScheme(*print, columns(4), QStringLiteral("甲")).ok);
    ASSERT_TRUE(StoreScheme(*print, columns(4), QStringLiteral("乙")).ok);
    auto preview = previewOf(*print, {QStringLiteral("甲"), QStringLiteral("乙")});
    // Differs from the rows stored for both schemes, so a save that got only partly through would
    // change the snapshot.
    print->setRows(44);

    struct Case {
        const char *table;
        const char *what;
        const char *when;
    };
    // The conditions on the second head and the fourth column let earlier rows in before the
    // failure, so the cases include saves that have already written part of their rows.
    const Case saves[] = {{"tbStdPrnPrj", "delete", ""},
                          {"tbStdPrnPrj", "update", ""},
                          {"tbStdPrnPrj", "insert", ""},
                          {"tbStdPrnHead", "delete", ""},
                          {"tbStdPrnHead", "insert", "new.F_Index=2"},
                          {"tbStdPrnFoot", "delete", ""},
                          {"tbStdPrnFoot", "insert", "new.F_Index=1"},
                          {"tbStdPrnCol", "delete", ""},
                          {"tbStdPrnCol", "insert", "new.F_Col=4"}};
    for (const Case &c : saves) {
        SCOPED_TRACE(std::string(c.what) + " on " + c.table);
        failOn(QLatin1String(c.table), QLatin1String(c.what), QLatin1String(c.when));
        const QStringList before = snapshot();
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        SaveScheme(*preview, QStringLiteral("甲"));
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("保存时错误！")});
        EXPECT_EQ(script.captions(), QStringList{QStringLiteral("警告")});
        EXPECT_EQ(snapshot(), before);
        // A new name has no old rows to delete, so a delete trigger would not fire and the save
        // would go through.
        if (QLatin1String(c.what) != QLatin1String("delete")) {
            // A new name fails the same way and does not join the list.
            script.answer(mv::IDOK);
            SaveScheme(*preview, QStringLiteral("丙"));
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(entries(preview->cmbProject).size(), 3);
        }
        // The triggers share the name tForced, so the old one has to go before the next case
        // creates its own.
        clearFailure();
    }

    const Case deletes[] = {
        {"tbStdPrnPrj", "delete", ""}, {"tbStdPrnHead", "delete", ""}, {"tbStdPrnFoot", "delete", ""}, {"tbStdPrnCol", "delete", ""}};
    for (const Case &c : deletes) {
        SCOPED_TRACE(std::string("removing, ") + c.what + " on " + c.table);
        failOn(QLatin1String(c.table), QLatin1String(c.what));
        const QStringList before = snapshot();
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDOK);
        // Entry 1 is 乙, the name the question below must show. It stays selected for the later
        // deletes in this test.
        preview->cmbProject->setCurrentIndex(1);
        keyDelete_Click(*preview);
        EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("确信删除方案'乙'吗?"), QStringLiteral("数据库错误！")}));
        EXPECT_EQ(script.captions(), (QStringList{QStringLiteral("问题"), QStringLiteral("错误")}));
        // "No" is the default button, so pressing Enter without reading deletes nothing.
        EXPECT_EQ(script.shown().at(0).buttons, mv::MB_YESNO | mv::MB_DEFBUTTON2);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(entries(preview->cmbProject).size(), 3) << "the list is not changed";
        clearFailure();
    }

    // A lookup that cannot run stops the save before anything is written.
    const QStringList before = snapshot();
    // This setting is shared with the code under test, so it is put back below. snapshot() takes
    // its names from kTables and still reads the real tables.
    Library().prjTable = QStringLiteral("tbNoSuchTable");
    mvtest::DialogScript script;
    // Two replies are needed because the failed lookup shows its own message before the save
    // reports its failure.
    script.answer(mv::IDOK).answer(mv::IDOK);
    SaveScheme(*preview, QStringLiteral("甲"));
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("数据库错误"), QStringLiteral("保存时错误！")}));
    // A delete whose lookup fails says so, and does not claim the scheme is gone.
    script.answer(mv::IDYES).answer(mv::IDOK);
    keyDelete_Click(*preview);
    // The script is still the one used for the save, so mid(2) skips the two messages that belong
    // to it.
    EXPECT_EQ(script.texts().mid(2), (QStringList{QStringLiteral("确信删除方案'乙'吗?"), QStringLiteral("数据库错误")}));
    Library().prjTable = QStringLiteral("tbStdPrnPrj");
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(entries(preview->cmbProject).size(), 3);

    // A scheme another desktop removed meanwhile.
    conn().run(QStringLiteral("delete from tbStdPrnPrj where F_PrjID=2"));
    // The row was deleted behind the preview's back, so the list still offers 乙 and the question
    // comes up before the delete finds nothing.
    script.answer(mv::IDYES).answer(mv::IDOK);
    keyDelete_Click(*preview);
    EXPECT_EQ(script.texts().last(), QStringLiteral("该方案已被删除！"));
    EXPECT_EQ(script.captions().last(), QStringLiteral("警告"));
}

// SQLite does not enforce a declared text length, so on that database the limit cannot come from
// the column and has to be kept by the code.
TEST_P(SchemeSaveTest, ANameOfMoreThanAHundredCharactersFailsOnBothKinds)
{
    auto print = engine();
    auto preview = previewOf(*print, {});
    const QStringList before = snapshot();
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    SaveScheme(*preview, QString(101, QChar(0x540D)));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("保存时错误！")});
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(entries(preview->cmbProject), QStringList{kOwnSettingsName});

    // The quote makes this name 100 characters as typed but 101 if doubled for SQL, so the limit
    // is shown to count the name itself.
    const QString longest = QString(99, QChar(0x540D)) + '\'';
    SaveScheme(*preview, longest);
    // The count stays at 1 from the refused name, because a successful save shows no message and
    // needs no reply.
    EXPECT_EQ(script.count(), 1) << "a hundred characters are stored";
    EXPECT_EQ(entries(preview->cmbProject), (QStringList{longest, kOwnSettingsName}));
    EXPECT_EQ(preview->cmbProject->currentText(), longest);
    EXPECT_EQ(SchemeIdByName(*print, longest), 1);
}

// Runs two previews of the same report, each with an engine of its own, so the scheme the second
// one offers can only come from the tables.
TEST_P(SchemeSaveTest, ChangedSettingsAreSavedFromThePreviewFoundNextTimeAndDeleted)
{
    auto makeEngine = [this] {
        auto print = std::make_unique<clsPrint>();
        printtest::bindEngine(*print, &conn());
        // Forty rows at the default 30 a page make 2 pages, and at the 10 entered later they make
        // 4. The page counts below rest on this.
        print->setDataSource(printtest::numberedGrid(40, 4));
        print->setSpRow(false);
        print->AddHead(QStringLiteral("标题"));
        return print;
    };
    // Runs the steps on the preview window and closes it.
    auto onPreview = [](std::function<void(frmPreview &)> steps) {
        // The steps are captured by value, because the returned function runs after this lambda
        // has ended and its parameter is gone.
        return [steps](const mv::DialogRequest &request) {
            auto *preview = qobject_cast<frmPreview *>(request.dialog);
            EXPECT_NE(preview, nullptr);
            mv::DialogReply reply;
            if (!preview)
                return reply;
            steps(*preview);
            // The exit key comes after the steps and before the result is read, since closing the
            // window is what settles the result.
            preview->tlbPreview_ButtonClick(QStringLiteral("keyExit"));
            reply.code = preview->result();
            return reply;
        };
    };

    auto first = makeEngine();
    mvtest::DialogScript script;
    script.answerWith(onPreview([&](frmPreview &preview) {
        EXPECT_TRUE(preview.key(QStringLiteral("keySave"))->isEnabled());
        EXPECT_TRUE(preview.key(QStringLiteral("keyDelete"))->isEnabled());
        EXPECT_TRUE(preview.key(QStringLiteral("keyPara"))->isEnabled());
        EXPECT_EQ(preview.totalPages(), 2);

        // "参数": ten rows a page, and the pages are redrawn.
        mvtest::DialogScript inner;
        // The inner script answers dialogs opened from the preview while the outer script's reply
        // is still running.
        inner.answerWith([](const mv::DialogRequest &r) {
            auto *options = qobject_cast<frmOptions *>(r.dialog);
            EXPECT_NE(options, nullptr);
            EXPECT_EQ(r.caption, QStringLiteral("打印参数设置"));
            mv::DialogReply rep;
            if (!options)
                return rep;
            options->txtFormRows->setText(QStringLiteral("10"));
            options->cmdOK_Click();
            rep.code = options->result();
            return rep;
        });
        preview.tlbPreview_ButtonClick(QStringLiteral("keyPara"));
        EXPECT_EQ(preview.totalPages(), 4);
        EXPECT_EQ(preview.panelText(1), QStringLiteral("当前页为第1/4页"));
        EXPECT_EQ(printtest::rowCount(conn(), QStringLiteral("tbStdPrnPrj")), 0) << "the dialog writes nothing";

        // "存盘": the name dialog refuses a blank name and "默认值", then takes a trimmed one.
        inner.answerWith([](const mv::DialogRequest &r) {
            auto *save = qobject_cast<frmPrjSave *>(r.dialog);
            EXPECT_NE(save, nullptr);
            EXPECT_EQ(r.caption, QStringLiteral("方案保存"));
            mv::DialogReply rep;
            if (!save)
                return rep;
            EXPECT_EQ(save->cmbProject->count(), 0) << "\"默认值\" is not offered";
            EXPECT_EQ(save->cmbProject->currentText(), QString());
            mvtest::DialogScript refusals;
            // One reply is for the blank name and one for the reserved name. Both messages come up
            // while the name dialog is still open, so they get a script of their own here.
            refusals.answer(mv::IDOK).answer(mv::IDOK);
            save->cmbProject->setEditText(QStringLiteral("   "));
            save->cmdSave_Click();
            // The spaces around the name show that it is trimmed before it is compared with the
            // reserved one.
            save->cmbProject->setEditText(QStringLiteral(" 默认值 "));
            save->cmdSave_Click();
            EXPECT_EQ(refusals.texts(), (QStringList{QStringLiteral("方案名称不能为空！"), QStringLiteral("方案名称不能叫'默认值'")}));
            EXPECT_EQ(refusals.captions(), (QStringList{QStringLiteral("警告"), QStringLiteral("警告")}));
            save->cmbProject->setEditText(QStringLiteral("  我的方案 "));
            save->cmdSave_Click();
            rep.code = save->result();
            return rep;
        });
        preview.tlbPreview_ButtonClick(QStringLiteral("keySave"));
        EXPECT_EQ(entries(preview.cmbProject), (QStringList{QStringLiteral("我的方案"), kOwnSettingsName}));
        EXPECT_EQ(preview.cmbProject->currentText(), QStringLiteral("我的方案"));
        EXPECT_EQ(conn().scalar(QStringLiteral("select F_PrjName from tbStdPrnPrj")).toString(), QStringLiteral("我的方案"));
        EXPECT_EQ(preview.totalPages(), 4) << "saving changes no page";

        // A cancelled name dialog writes nothing.
        inner.answerWith([](const mv::DialogRequest &r) {
            auto *save = qobject_cast<frmPrjSave *>(r.dialog);
            EXPECT_EQ(save->cmbProject->currentText(), QStringLiteral("我的方案")) << "the scheme shown";
            save->cmdCancel_Click();
            mv::DialogReply rep;
            rep.code = save->result();
            return rep;
        });
        preview.tlbPreview_ButtonClick(QStringLiteral("keySave"));
        // The count is still 1, the scheme saved before, so the cancelled dialog has added no
        // second one.
        EXPECT_EQ(printtest::rowCount(conn(), QStringLiteral("tbStdPrnPrj")), 1);
    }));
    ASSERT_TRUE(first->StartPreview()) << first->ErrorDescription().toStdString();

    // The next preview of the report starts from the saved default scheme.
    auto second = makeEngine();
    script.answerWith(onPreview([&](frmPreview &preview) {
        EXPECT_EQ(entries(preview.cmbProject), (QStringList{QStringLiteral("我的方案"), kOwnSettingsName}));
        EXPECT_EQ(preview.cmbProject->currentText(), QStringLiteral("我的方案"));
        // This engine was set up for 30 rows a page, so 4 pages mean that the stored 10 rows are
        // in force.
        EXPECT_EQ(preview.totalPages(), 4);

        // "No" keeps the scheme; "Yes" removes it and shows the caller's settings.
        mvtest::DialogScript inner;
        inner.answer(mv::IDNO);
        preview.tlbPreview_ButtonClick(QStringLiteral("keyDelete"));
        EXPECT_EQ(printtest::rowCount(conn(), QStringLiteral("tbStdPrnPrj")), 1);
        inner.answer(mv::IDYES);
        preview.tlbPreview_ButtonClick(QStringLiteral("keyDelete"));
        EXPECT_EQ(inner.texts().last(), QStringLiteral("确信删除方案'我的方案'吗?"));
        // Removing the scheme has to empty the head, foot and column tables as well, since it was
        // the only one stored.
        for (const QString &t : kTables)
            EXPECT_EQ(printtest::rowCount(conn(), t), 0) << t.toStdString();
        EXPECT_EQ(entries(preview.cmbProject), QStringList{kOwnSettingsName});
        EXPECT_EQ(second->Rows(), 30) << "the caller's settings are shown again";
        EXPECT_EQ(preview.totalPages(), 2);
        // On "默认值" nothing happens.
        preview.tlbPreview_ButtonClick(QStringLiteral("keyDelete"));
        // The two dialogs are the questions answered with "No" and "Yes". No reply is queued for
        // the third click, which must not open one.
        EXPECT_EQ(inner.count(), 2);
    }));
    ASSERT_TRUE(second->StartPreview()) << second->ErrorDescription().toStdString();
    EXPECT_EQ(script.count(), 2);
}

MORVANE_DB_SUITE(SchemeSaveTest);

} // namespace
