// The code lookup drop-down over the archives: settling, drilling down the code levels,
// name searches, the confirming kinds, kits, and the list's keys.
#include "LookupTestSupport.h"

#include "cls_LinkUnit.h"
#include "fun_NameIndexParts.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTest>

using namespace lookuptest;

namespace {

const QColor kTip(0x99, 0xCC, 0xFF);

// The columns and their order depend on what is searched by: the code comes first in a search by
// code, the name in a search by name. Tests compare the titles to catch a list that kept the
// columns of an earlier search.
QStringList titlesOf(const TLink &link)
{
    QStringList titles;
    for (int c = 0; c < link.ListView->columnCount(); ++c)
        titles << link.ListView->headerItem()->text(c);
    return titles;
}

// Only moves the current row; nothing is picked until a key or a double-click follows. A row past
// the end gives a null item and so leaves no row current.
void selectRow(TLink &link, int row)
{
    link.ListView->setCurrentItem(link.ListView->topLevelItem(row));
}

// Counts a character beyond ASCII as two, the measure the column widths are checked against: 材料ab
// gives 2 + 2 + 1 + 1 = 6.
int dbLength(const QString &text)
{
    int n = 0;
    for (QChar c : text)
        n += c.unicode() > 0x7F ? 2 : 1;
    return n;
}

// A bill object as the stock bills build theirs: a lookup with a collection of lines.
struct TTestLines {
    QStringList Items;
};
// Owns data of its own beside what it inherits, so a test can see that lookups leave that data
// alone and that deleting through a TLink pointer also ends the list.
class TTestSheetClass : public TLink {
public:
    TTestSheetClass() : Lines(std::make_unique<TTestLines>()) {}
    std::unique_ptr<TTestLines> Lines;
};

// Each test gets the materials tree, one data set on the main connection and a new lookup. A
// lookup either settles, filling the record and moving the focus to host.next, or opens the list,
// which the test then drives through enter, press and selectRow.
class LinkLookup : public LookupDbTest {
protected:
    // The base SetUp has to come first, because the lookup reads the code schemes when it is made
    // and the tree needs the period's tables.
    void SetUp() override
    {
        LookupDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        addMaterialTree();
        ds = std::make_unique<TDataSet>(&main());
        link = std::make_unique<TLink>();
        ASSERT_TRUE(host.showActive());
    }
    // Takes things down in the reverse order of their making: the lookup was handed the data set,
    // and the data set stands on the main connection that the base class ends.
    void TearDown() override
    {
        link.reset();
        ds.reset();
        LookupDbTest::TearDown();
    }
    // Mode 0 searches by code, 1 by name, 2 by article number and 3 by barcode. Width and height
    // of 0 leave the size of the list to the lookup.
    void material(quint8 mode, const QString &text)
    {
        link->LookupMaterial(mode, text, ds.get(), host.panel, 10, 30, 0, 0, info, host.edit, host.next, kTip);
    }
    void enter() { press(link->ListView, Qt::Key_Return); }

    HostWindow host;
    std::unique_ptr<TDataSet> ds;
    std::unique_ptr<TLink> link;
    TCailiaoInfo info;
};

} // namespace

TEST_P(LinkLookup, CodeSchemesThatCannotBeReadAreReportedNotHidden)
{
    // The parameter table is gone: a new lookup says why its code levels may be stale.
    main().run(QStringLiteral("drop table tbsysmsg"));
    // Stands ready before the lookup is constructed, because the message appears inside the
    // constructor and would otherwise wait for a user.
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    TLink another;
    EXPECT_EQ(script.count(), 1);
}

TEST_P(LinkLookup, LeafCodeSettlesWithoutListAndFillsTheRecord)
{
    // A stale value shows that the record is really overwritten. The amounts expected below are
    // the constants addMaterial writes for every material.
    info.f_clbm = QStringLiteral("old");
    material(0, QStringLiteral("001001001"));
    EXPECT_FALSE(link->ListVisible());
    EXPECT_EQ(info.f_clbm, QStringLiteral("001001001"));
    EXPECT_EQ(info.f_clmc, QStringLiteral("圆钢Φ10"));
    EXPECT_EQ(info.f_GgXh, QStringLiteral("Φ10"));
    EXPECT_EQ(info.f_clhh, QStringLiteral("HH-10"));
    EXPECT_EQ(info.f_cltm, QStringLiteral("690001"));
    EXPECT_EQ(info.f_jldw1, QStringLiteral("吨"));
    EXPECT_DOUBLE_EQ(info.f_clsl, 13.0);
    EXPECT_DOUBLE_EQ(info.f_zhjj, 2.5);
    EXPECT_EQ(info.f_jb, 3);
    EXPECT_EQ(info.f_mj, 1);
    EXPECT_EQ(info.f_bzq, 90);
    // A settled lookup drops its level, its exact mode and its search text, so the next one starts
    // from what is typed then.
    EXPECT_EQ(link->Level, 0);
    EXPECT_FALSE(link->Exact);
    EXPECT_TRUE(link->SearchText.isEmpty());
    EXPECT_TRUE(host.next->hasFocus());

    // A code typed with trailing blanks and in another case is the same code.
    material(0, QStringLiteral("001002001  "));
    EXPECT_EQ(info.f_clbm, QStringLiteral("001002001"));
}

TEST_P(LinkLookup, PrefixListsShallowestLevelAndEnterDrillsDownToALeaf)
{
    material(0, QStringLiteral("001"));
    ASSERT_TRUE(link->ListVisible());
    EXPECT_EQ(titlesOf(*link), (QStringList{QStringLiteral("材料编码"), QStringLiteral("材料名称及规格型号")}));
    EXPECT_EQ(rowsOf(*link), QStringList{QStringLiteral("001|钢材")});
    // Level names the level that the next Enter will list, not the one on show: 001 is of level 1,
    // so it is already 2. A single row that is a group is still listed, since only a leaf can be
    // settled.
    EXPECT_EQ(link->Level, 2);
    EXPECT_TRUE(link->ListView->hasFocus());
    EXPECT_TRUE(info.f_clbm.isEmpty());

    enter();
    EXPECT_EQ(rowsOf(*link), (QStringList{QStringLiteral("001001|圆钢"), QStringLiteral("001002|角钢")}));
    // The right arrow opens a group as Enter does.
    press(link->ListView, Qt::Key_Right);
    // A specification is added to the name in brackets. 001001002 has none, so its row shows the
    // name alone.
    EXPECT_EQ(rowsOf(*link), (QStringList{QStringLiteral("001001001|圆钢Φ10[Φ10]"), QStringLiteral("001001002|圆钢Φ12")}));
    selectRow(*link, 1);
    // A double-click is Enter.
    link->ListViewDblClick(link->ListView);
    EXPECT_FALSE(link->ListVisible());
    EXPECT_EQ(info.f_clbm, QStringLiteral("001001002"));
    EXPECT_EQ(link->Level, 0);
    EXPECT_TRUE(host.next->hasFocus());
}

TEST_P(LinkLookup, EmptyTextListsTheFirstLevelAndALevelOneLeafSettles)
{
    // An empty prefix fits all nine materials, yet only the shallowest level among them is listed.
    // 003 is a leaf there, so Enter settles it and opens nothing.
    material(0, QString());
    EXPECT_EQ(rowsOf(*link), (QStringList{QStringLiteral("001|钢材"), QStringLiteral("002|木材"), QStringLiteral("003|油料")}));
    selectRow(*link, 2);
    enter();
    EXPECT_FALSE(link->ListVisible());
    EXPECT_EQ(info.f_clbm, QStringLiteral("003"));
}

TEST_P(LinkLookup, PrefixWithAllCodesOnOneLevelListsThemAllAndOneMatchSettles)
{
    // Seven characters end in the middle of a level. The codes below them, 001001001 and
    // 001001002, are both on level 3, so there is no group to open and the lookup turns exact.
    material(0, QStringLiteral("0010010"));
    EXPECT_TRUE(link->Exact);
    EXPECT_EQ(rowsOf(*link), (QStringList{QStringLiteral("001001001|圆钢Φ10[Φ10]"), QStringLiteral("001001002|圆钢Φ12")}));
    enter();
    EXPECT_EQ(info.f_clbm, QStringLiteral("001001001"));

    // Only 001002001 begins with these eight characters, and a single leaf settles without a list.
    material(0, QStringLiteral("00100200"));
    EXPECT_FALSE(link->ListVisible());
    EXPECT_EQ(info.f_clbm, QStringLiteral("001002001"));
}

TEST_P(LinkLookup, PrefixWithoutMatchSaysSoAndLeavesTheRecordEmpty)
{
    mvtest::DialogScript script;
    // Three lookups below each bring a message, so every dialog is answered, not just one. The
    // script keeps the texts in order for the comparison at the end.
    script.always(mv::IDOK);
    info.f_clbm = QStringLiteral("old");
    // The record is emptied even though nothing is found, so a caller cannot take the old value
    // for the result.
    material(0, QStringLiteral("9"));
    EXPECT_FALSE(link->ListVisible());
    EXPECT_TRUE(info.f_clbm.isEmpty());
    EXPECT_EQ(link->Level, 0);
    EXPECT_FALSE(link->Exact);
    // "%" and "_" typed by the user are no wildcards.
    material(0, QStringLiteral("%"));
    EXPECT_FALSE(link->ListVisible());
    // Read as a wildcard, the underscore would make this fit 001, 002 and 003 and open a list.
    material(0, QStringLiteral("00_"));
    EXPECT_FALSE(link->ListVisible());
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("没有找到与“9”相符的记录！"), QStringLiteral("没有找到与“%”相符的记录！"),
                                           QStringLiteral("没有找到与“00_”相符的记录！")}));
}

// Going up lists the level above under the code two levels higher. From 001001001 that code is
// 001, which gives 001001 and 001002. From there it is empty, so the whole first level appears,
// including 002 and 003, which the typed 001 had left out.
TEST_P(LinkLookup, LeftArrowGoesUpOneLevelUnderTheGrandparent)
{
    material(0, QStringLiteral("001"));
    enter();
    enter();
    ASSERT_EQ(rowsOf(*link), (QStringList{QStringLiteral("001001001|圆钢Φ10[Φ10]"), QStringLiteral("001001002|圆钢Φ12")}));
    press(link->ListView, Qt::Key_Left);
    EXPECT_EQ(rowsOf(*link), (QStringList{QStringLiteral("001001|圆钢"), QStringLiteral("001002|角钢")}));
    press(link->ListView, Qt::Key_Left);
    EXPECT_EQ(rowsOf(*link), (QStringList{QStringLiteral("001|钢材"), QStringLiteral("002|木材"), QStringLiteral("003|油料")}));
    press(link->ListView, Qt::Key_Left); // the first level: nothing above it
    EXPECT_EQ(rowsOf(*link).size(), 3);
    // The next Enter lists the children of the row then chosen.
    selectRow(*link, 1);
    enter();
    EXPECT_EQ(rowsOf(*link), QStringList{QStringLiteral("002001|松木")});
}

// In exact mode Enter on a group lists every code that begins with it, the group itself included,
// where the ordinary mode lists only the next level. The left arrow changes the level but not the
// mode, so 001001 brings three rows here and not two.
TEST_P(LinkLookup, LeftArrowKeepsExactSoAGroupThenListsEverythingUnderIt)
{
    material(0, QStringLiteral("0010010"));
    ASSERT_TRUE(link->Exact);
    press(link->ListView, Qt::Key_Left);
    EXPECT_EQ(rowsOf(*link), (QStringList{QStringLiteral("001001|圆钢"), QStringLiteral("001002|角钢")}));
    enter();
    EXPECT_EQ(rowsOf(*link),
              (QStringList{QStringLiteral("001001|圆钢"), QStringLiteral("001001001|圆钢Φ10[Φ10]"), QStringLiteral("001001002|圆钢Φ12")}));
}

// Esc gives the lookup up: the record stays empty and the focus returns to the edit, not to the
// next control. Level and Exact fall back too, so the search for 002 lists its own first level and
// not the deeper one reached before.
TEST_P(LinkLookup, EscHidesTheListAndTheNextEnterStartsAfresh)
{
    material(0, QStringLiteral("001"));
    enter();
    press(link->ListView, Qt::Key_Escape);
    EXPECT_FALSE(link->ListVisible());
    EXPECT_EQ(link->Level, 0);
    EXPECT_FALSE(link->Exact);
    EXPECT_TRUE(host.edit->hasFocus());
    EXPECT_TRUE(info.f_clbm.isEmpty());
    material(0, QStringLiteral("002"));
    EXPECT_EQ(rowsOf(*link), QStringList{QStringLiteral("002|木材")});
}

TEST_P(LinkLookup, LeavingTheListEndsTheLookupWithTheFocusOnTheNextControl)
{
    material(0, QStringLiteral("001"));
    ASSERT_TRUE(link->ListView->hasFocus());
    // Moving the focus by hand stands for a click elsewhere. The lookup ends without a pick and
    // passes the focus on to host.next, although the edit was the one clicked.
    host.edit->setFocus(Qt::MouseFocusReason);
    // Lets the work that the change of focus may have queued run before the checks.
    QApplication::processEvents();
    EXPECT_FALSE(link->ListVisible());
    EXPECT_EQ(link->Level, 0);
    EXPECT_TRUE(host.next->hasFocus());
    EXPECT_TRUE(info.f_clbm.isEmpty());
}

TEST_P(LinkLookup, NameArticleAndBarcodeSearchesListLeavesAndSettleByCode)
{
    // Group 001001 is also named 圆钢 but is not listed, because a search by name looks at leaves
    // only. There are no levels to open, so Enter settles the chosen row by its code.
    material(1, QStringLiteral("圆钢"));
    EXPECT_EQ(titlesOf(*link), (QStringList{QStringLiteral("材料名称及规格型号"), QStringLiteral("材料编码")}));
    EXPECT_EQ(rowsOf(*link), (QStringList{QStringLiteral("圆钢Φ10[Φ10]|001001001"), QStringLiteral("圆钢Φ12|001001002")}));
    EXPECT_EQ(link->SearchBy, QStringLiteral("mc"));
    selectRow(*link, 1);
    enter();
    EXPECT_FALSE(link->ListVisible());
    EXPECT_EQ(info.f_clbm, QStringLiteral("001001002"));

    material(1, QStringLiteral("Φ12"));
    EXPECT_FALSE(link->ListVisible());
    EXPECT_EQ(info.f_clbm, QStringLiteral("001001002"));

    // Article numbers match anywhere and without regard to case.
    material(2, QStringLiteral("hh-1"));
    EXPECT_EQ(titlesOf(*link), (QStringList{QStringLiteral("材料货号"), QStringLiteral("材料编码"), QStringLiteral("材料名称及规格型号")}));
    EXPECT_EQ(rowsOf(*link), (QStringList{QStringLiteral("HH-10|001001001|圆钢Φ10[Φ10]"), QStringLiteral("HH-12|001001002|圆钢Φ12")}));
    enter();
    EXPECT_EQ(info.f_clbm, QStringLiteral("001001001"));

    // SearchBy follows the mode: mc after a search by name, tm after one by barcode. One match
    // settles as it does for codes.
    material(3, QStringLiteral("690002"));
    EXPECT_EQ(info.f_clbm, QStringLiteral("001001002"));
    EXPECT_EQ(link->SearchBy, QStringLiteral("tm"));
}

// Two characters are looked for in every name; three and more through the file database's
// name index, which must come to the same list.
TEST_P(LinkLookup, NameSearchListsAThousandRowsAndSaysSoForMore)
{
    {
        mv::Transaction tx(main());
        // 1001 rows are one more than a list may show. The code is 9 and the number padded to
        // eight digits, 7 giving 900000007, so each is a level 3 code of nine characters and meets
        // none of the tree's.
        for (int i = 0; i < 1001; ++i)
            addMaterial(QStringLiteral("9%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("批量件%1").arg(i), 3, 1);
        // The rows are committed together, which spares the database a commit for each of them,
        // and before the name index is made from them.
        tx.commit();
    }
    EnsureMaterialNameIndex(g_sCurPeriod, main()); // as the start makes it
    if (kind() == mv::DbKind::Sqlite) {
        // Makes sure that the index really answers for three characters. Without this the search
        // below could pass by the slower way and the index would go untested.
        ASSERT_TRUE(MaterialNameIndex(main(), table("_clda"), QStringLiteral("批量件")));
    }
    // One character, two, three: each ends in the notice, never in silence.
    for (const QString &typed : {QStringLiteral("批"), QStringLiteral("批量"), QStringLiteral("批量件")}) {
        // A new script for each text, so that each search has to bring exactly one message of its
        // own.
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        material(1, typed);
        EXPECT_FALSE(link->ListVisible()) << typed.toStdString();
        EXPECT_TRUE(info.f_clbm.isEmpty());
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("符合条件的记录超过1000条，请多输入几个字缩小查找范围！")})
            << typed.toStdString();
    }

    // One row fewer leaves exactly 1000, which is still listed: the limit refuses only what lies
    // above it.
    exec(QStringLiteral("delete from ") + table("_clda") + QStringLiteral(" where f_clmc = ?"), {QStringLiteral("批量件7")});
    for (const QString &typed : {QStringLiteral("批量"), QStringLiteral("批量件")}) {
        material(1, typed);
        EXPECT_TRUE(link->ListVisible()) << typed.toStdString();
        EXPECT_EQ(link->ListView->topLevelItemCount(), 1000);
    }

    // 批量件1, 批量件10..19, 批量件100..199, 批量件1000, in the order of their names.
    material(1, QStringLiteral("批量件1"));
    const QStringList rows = rowsOf(*link);
    // 1 + 10 + 100 + 1 = 112. Names sort as text and not as numbers, so 1000 stands before 101.
    ASSERT_EQ(rows.size(), 112);
    QStringList names;
    for (const QString &row : rows.mid(0, 5))
        names.append(row.section(QLatin1Char('|'), 0, 0));
    EXPECT_EQ(names, (QStringList{QStringLiteral("批量件1"), QStringLiteral("批量件10"), QStringLiteral("批量件100"),
                                  QStringLiteral("批量件1000"), QStringLiteral("批量件101")}));
}

// On the server, with more materials than a trigram's list may hold before it is left out
// ("材料0" stands in every name), the index is asked for the rest of the text and the rows,
// their order, the thousand-row rule and its notice stay those of the whole text.
TEST_P(LinkLookup, NameSearchWithACommonTrigramFindsWhatTheWholeTextFinds)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "the file database's name index has no such lists";
    // Each name has the number padded to seven digits, and every seventh ends in x: 7 becomes
    // 材料0000007x under code 900000007. One statement writes all 120000 rows on the server, where
    // single inserts would be slow.
    exec(QStringLiteral("insert into ") + table("_clda")
         + QStringLiteral(" (f_clbm,f_clmc,f_ggxh,f_cltm,f_clhh,f_jb,f_mj,f_jldw1) select '9' || lpad(i::text, 8, '0'), "
                          "case when i % 7 = 0 then '材料' || lpad(i::text, 7, '0') || 'x' else '材料' || lpad(i::text, 7, '0') end, "
                          "'', '', '', 3, 1, '个' from generate_series(1, 120000) i"));
    // Names holding the rest of a text but not the whole of it, which the whole text leaves out.
    addMaterial(QStringLiteral("800000001"), QStringLiteral("原料0010000"), 3, 1);
    // 原料0000123 holds 料00001 but not 材料00001. The index alone would return it for the rarer part,
    // so the lookup must still compare the whole text.
    addMaterial(QStringLiteral("800000002"), QStringLiteral("原料0000123"), 3, 1);
    // The sample of names comes from the server's statistics, which say nothing about the new rows
    // until they are gathered.
    exec(QStringLiteral("analyze ") + table("_clda"));
    const QStringList parts = RareNameParts(QStringLiteral("材料00001"), ServerNameSample(main(), table("_clda")));
    // Checks the way before the results: the search has to be cut into parts, and none may hold
    // the common trigram, or the loop below would not test what it is meant to.
    EXPECT_FALSE(parts.isEmpty()) << "the server's statistics tell the common trigram";
    EXPECT_FALSE(parts.join(QLatin1Char('|')).contains(QStringLiteral("材料0")));
    enum Outcome { List, One, TooMany };
    struct Case {
        const char *typed;
        Outcome outcome;
    };
    // The outcomes follow from the numbering. 材料00001 fits 100 to 199, 材料001234 fits 12340 to
    // 12349, and 000X fits the multiples of 7000, 17 of them. 材料0010000 is one name, while 材料000
    // fits 9999 names and 材料00 fits 99999.
    for (const Case &c : {Case{"材料00001", List}, Case{"材料001234", List}, Case{"000X", List}, Case{"材料0010000", One},
                          Case{"材料000", TooMany}, Case{"材料00", TooMany}}) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        QStringList expected;
        // The reference result comes from a plain comparison with the whole text, leaves only,
        // ordered by name and then code. The typed texts hold no wildcards, so they need no
        // escaping here.
        QSqlQuery q = main().query(QStringLiteral("select f_clmc, f_clbm from ") + table("_clda")
                                       + QStringLiteral(" where upper(f_clmc) like upper(?) and f_mj = 1 order by f_clmc, f_clbm"),
                                   {QLatin1Char('%') + typed + QLatin1Char('%')});
        while (q.next())
            expected.append(q.value(0).toString() + QLatin1Char('|') + q.value(1).toString());
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        // Empties the record, so a code found in it can only come from this case.
        info = {};
        material(1, typed);
        if (c.outcome == TooMany) {
            EXPECT_GT(expected.size(), 1000);
            EXPECT_FALSE(link->ListVisible());
            EXPECT_EQ(script.texts(), QStringList{QStringLiteral("符合条件的记录超过1000条，请多输入几个字缩小查找范围！")});
        } else if (c.outcome == One) {
            // With one match there is no list to compare, so the code is cut out of the expected
            // row and compared with the record.
            ASSERT_EQ(expected.size(), 1);
            EXPECT_EQ(info.f_clbm, expected[0].section(QLatin1Char('|'), 1));
        } else {
            EXPECT_GT(expected.size(), 1);
            EXPECT_EQ(rowsOf(*link), expected);
        }
    }
}

TEST_P(LinkLookup, TypedWildcardsAndQuotesMatchLiterally)
{
    addMaterial(QStringLiteral("004"), QStringLiteral("100%纯棉"), 1, 1);
    addMaterial(QStringLiteral("005"), QStringLiteral("100X纯棉"), 1, 1);
    addMaterial(QStringLiteral("006"), QStringLiteral("O'Neil 扳手"), 1, 1);
    // As a wildcard the percent sign would fit 100X纯棉 as well and open a list of two. Taken
    // literally it fits 004 alone, which settles.
    material(1, QStringLiteral("100%"));
    EXPECT_EQ(info.f_clbm, QStringLiteral("004"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        // An underscore read as any character would fit both 100%纯棉 and 100X纯棉; as itself it fits
        // neither.
        material(1, QStringLiteral("0_纯"));
        EXPECT_TRUE(info.f_clbm.isEmpty());
        EXPECT_EQ(script.count(), 1) << "a text that matches nothing says so";
    }
    material(1, QStringLiteral("O'Neil"));
    EXPECT_EQ(info.f_clbm, QStringLiteral("006"));
}

TEST_P(LinkLookup, SuppliersClientsAndDepartmentsSettleIntoTheirRecords)
{
    addSupplier(QStringLiteral("A01"), QStringLiteral("甲公司"), 1, 1);
    addSupplier(QStringLiteral("A02"), QStringLiteral("乙公司"), 1, 1);
    TGYSInfo supplier;
    // The code is typed in lower case and the record gets it as stored. f_zjf is built from the
    // code by addSupplier, so it shows that the whole row was read.
    link->LookupSupplier(0, QStringLiteral("a01"), ds.get(), host.panel, 0, 0, 0, 0, supplier, host.edit, host.next, kTip);
    EXPECT_EQ(supplier.f_gysbm, QStringLiteral("A01"));
    EXPECT_EQ(supplier.f_zjf, QStringLiteral("ZJFA01"));
    link->LookupSupplier(1, QStringLiteral("公司"), ds.get(), host.panel, 0, 0, 0, 0, supplier, host.edit, host.next, kTip);
    EXPECT_EQ(titlesOf(*link), (QStringList{QStringLiteral("供应商名称"), QStringLiteral("供应商编码")}));
    // Rows are ordered by name and not by code, so A02 comes first and is what Enter picks.
    EXPECT_EQ(rowsOf(*link), (QStringList{QStringLiteral("乙公司|A02"), QStringLiteral("甲公司|A01")}));
    enter();
    EXPECT_EQ(supplier.f_gysbm, QStringLiteral("A02"));

    addClient(QStringLiteral("K01"), QStringLiteral("客户一"), 1, 1);
    TKHInfo client;
    link->LookupClient(0, QStringLiteral("K"), ds.get(), host.panel, 0, 0, 0, 0, client, host.edit, host.next, kTip);
    EXPECT_EQ(client.f_bm, QStringLiteral("K01"));
    EXPECT_DOUBLE_EQ(client.f_Zdysk, 100.5);

    addDepartment(QStringLiteral("001"), QStringLiteral("生产部"), 1, 0);
    addDepartment(QStringLiteral("001001"), QStringLiteral("一车间"), 2, 1);
    TBuMenInfo department;
    link->LookupDepartment(0, QStringLiteral("001001"), ds.get(), host.panel, 0, 0, 0, 0, department, host.edit, host.next, kTip);
    EXPECT_EQ(department.f_bmmc, QStringLiteral("一车间"));
    // The department record holds its level as text, unlike the material record, where it is a
    // number.
    EXPECT_EQ(department.f_jb, QStringLiteral("2"));
    EXPECT_EQ(department.f_mj, 1);
    EXPECT_EQ(department.f_Fzr, QStringLiteral("张三"));
}

TEST_P(LinkLookup, CostItemListsStartWithNoCostItemWhichClearsTheRecord)
{
    addProject(QStringLiteral("01"), QStringLiteral("项目一"), 1, 1, QStringLiteral("说明"));
    addProject(QStringLiteral("02"), QStringLiteral("项目二"), 1, 1);
    TXMInfo project;
    // A single match settles directly; the extra row for no cost item appears only when a list is
    // shown.
    link->LookupProject(0, QStringLiteral("01"), ds.get(), host.panel, 0, 0, 0, 0, project, host.edit, host.next, kTip);
    EXPECT_EQ(project.f_xmbm, QStringLiteral("01"));
    EXPECT_EQ(project.f_bz, QStringLiteral("说明"));
    EXPECT_EQ(project.f_jb, QStringLiteral("1"));

    link->LookupProject(0, QStringLiteral("0"), ds.get(), host.panel, 0, 0, 0, 0, project, host.edit, host.next, kTip);
    EXPECT_EQ(rowsOf(*link), (QStringList{QStringLiteral("|不属于任何项目"), QStringLiteral("01|项目一"), QStringLiteral("02|项目二")}));
    // Set after the list has opened, so the empty fields below can only come from picking the
    // first row.
    project.f_xmbm = QStringLiteral("stale");
    project.f_bz = QStringLiteral("stale");
    enter();
    EXPECT_FALSE(link->ListVisible());
    EXPECT_TRUE(project.f_xmbm.isEmpty());
    EXPECT_TRUE(project.f_xmmc.isEmpty());
    EXPECT_TRUE(project.f_bz.isEmpty());
    EXPECT_TRUE(host.next->hasFocus());
}

TEST_P(LinkLookup, StoreRoomOfOneMatchSettlesAtOnceAndSeveralAreListed)
{
    addStoreRoom(QStringLiteral("01"), QStringLiteral("一号库"));
    addStoreRoom(QStringLiteral("02"), QStringLiteral("二号库"));
    addStoreRoom(QStringLiteral("11"), QStringLiteral("十一号库"));
    TCangKuInfo room;
    auto lookup = [&](const QString &text) {
        link->LookupStoreRoom(0, text, ds.get(), host.panel, 0, 0, 0, 0, room, host.edit, host.next, kTip);
    };
    // One match is the pick, as a single leaf of the coded archives is: no list waits for a
    // confirming Enter, so what is typed next reaches the next field.
    lookup(QStringLiteral("1"));
    EXPECT_FALSE(link->ListVisible());
    EXPECT_EQ(room.f_ckbm, QStringLiteral("11"));
    EXPECT_EQ(room.f_ckmc, QStringLiteral("十一号库"));
    EXPECT_EQ(room.f_Fzr, QStringLiteral("李四"));
    EXPECT_EQ(room.f_ip, QStringLiteral("10.0.0.1"));
    EXPECT_FALSE(link->Exact);
    EXPECT_TRUE(host.next->hasFocus());

    lookup(QStringLiteral("0"));
    // The record is emptied as soon as a new lookup starts, not only when a row is picked.
    EXPECT_TRUE(room.f_ckbm.isEmpty());
    EXPECT_EQ(rowsOf(*link), (QStringList{QStringLiteral("01|一号库"), QStringLiteral("02|二号库")}));
    selectRow(*link, 1);
    enter();
    EXPECT_FALSE(link->ListVisible());
    EXPECT_EQ(room.f_ckbm, QStringLiteral("02"));
    EXPECT_EQ(room.f_ckmc, QStringLiteral("二号库"));
    EXPECT_TRUE(host.next->hasFocus());
}

TEST_P(LinkLookup, KeysTypedWhileTheListIsShownGoOnTheEdit)
{
    addStoreRoom(QStringLiteral("01"), QStringLiteral("一号库"));
    addStoreRoom(QStringLiteral("02"), QStringLiteral("二号库"));
    TCangKuInfo room;
    host.edit->setText(QStringLiteral("0"));
    link->LookupStoreRoom(0, QStringLiteral("0"), ds.get(), host.panel, 0, 0, 0, 0, room, host.edit, host.next, kTip);
    ASSERT_TRUE(link->ListVisible());
    // The list has the focus, so the key arrives there first. It closes the list and is passed on
    // to the edit, where it follows the 0 already typed and makes 02; no room is picked on the
    // way.
    QTest::keyClicks(link->ListView, QStringLiteral("2"));
    EXPECT_FALSE(link->ListVisible());
    EXPECT_TRUE(host.edit->hasFocus());
    EXPECT_EQ(host.edit->text(), QStringLiteral("02"));
    EXPECT_TRUE(room.f_ckbm.isEmpty());
}

TEST_P(LinkLookup, MaterialClerksOfTheDepartmentItsAncestorsAndNone)
{
    addClerk(QStringLiteral("c01"), QStringLiteral("无部门"), QString());
    addClerk(QStringLiteral("c02"), QStringLiteral("上级部门"), QStringLiteral("001"));
    addClerk(QStringLiteral("c03"), QStringLiteral("本部门"), QStringLiteral("001001"));
    addClerk(QStringLiteral("c04"), QStringLiteral("兄弟部门"), QStringLiteral("001002"));
    TCaiLiaoYuanInfo clerk;
    // For 001001 the clerks of that department, of 001 above it and of no department are offered.
    // 001002 is a sibling and stays out, although it shares the first three characters.
    link->LookupMaterialMan(0, QStringLiteral("c"), ds.get(), host.panel, 0, 0, 0, 0, clerk, host.edit, host.next, QStringLiteral("001001"),
                            kTip);
    EXPECT_EQ(rowsOf(*link), (QStringList{QStringLiteral("c01|无部门"), QStringLiteral("c02|上级部门"), QStringLiteral("c03|本部门")}));
    selectRow(*link, 2);
    enter();
    EXPECT_EQ(clerk.f_clybm, QStringLiteral("c03"));
    EXPECT_EQ(clerk.f_bmbm, QStringLiteral("001001"));

    // Without a department the filter falls away and all four clerks are listed, the sibling's
    // included.
    link->LookupMaterialMan(0, QStringLiteral("c"), ds.get(), host.panel, 0, 0, 0, 0, clerk, host.edit, host.next, QString(), kTip);
    EXPECT_EQ(rowsOf(*link).size(), 4);
}

TEST_P(LinkLookup, PositionsOfTheStoreRoomAndTheConfirmedPickFillsTheRecord)
{
    addPosition(QStringLiteral("01"), QStringLiteral("A1"));
    addPosition(QStringLiteral("01"), QStringLiteral("A2"));
    addPosition(QStringLiteral("02"), QStringLiteral("A1"));
    addPosition(QStringLiteral("02"), QStringLiteral("B1"));
    TcangWeiInfo position;
    // A position is known by store room and code together, since A1 exists in both 01 and 02. The
    // store argument narrows the search to one room, and an empty one searches them all.
    auto lookup = [&](const QString &text, const QString &store) {
        link->LookupStorePosition(1, text, ds.get(), host.panel, 0, 0, 0, 0, position, host.edit, host.next, store, kTip);
    };
    lookup(QStringLiteral("A"), QStringLiteral("01"));
    EXPECT_EQ(titlesOf(*link), (QStringList{QStringLiteral("仓库编码"), QStringLiteral("仓位编码")}));
    // A1 of room 02 fits the text too and is missing only because of the store room.
    EXPECT_EQ(rowsOf(*link), (QStringList{QStringLiteral("01|A1"), QStringLiteral("01|A2")}));
    selectRow(*link, 1);
    enter();
    EXPECT_FALSE(link->ListVisible());
    EXPECT_EQ(position.f_ckbm, QStringLiteral("01"));
    EXPECT_EQ(position.f_cwbm, QStringLiteral("A2"));
    EXPECT_EQ(position.f_bz, QStringLiteral("备注A2"));

    lookup(QStringLiteral("A1"), QString());
    EXPECT_EQ(rowsOf(*link), (QStringList{QStringLiteral("01|A1"), QStringLiteral("02|A1")}));

    // One match is the pick at once.
    lookup(QStringLiteral("B"), QStringLiteral("02"));
    EXPECT_FALSE(link->ListVisible());
    EXPECT_EQ(position.f_ckbm, QStringLiteral("02"));
    EXPECT_EQ(position.f_cwbm, QStringLiteral("B1"));

    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    // B1 exists, but in room 02, so in room 01 the text counts as not found.
    lookup(QStringLiteral("B"), QStringLiteral("01"));
    EXPECT_FALSE(link->ListVisible());
    EXPECT_TRUE(position.f_cwbm.isEmpty());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("没有找到与“B”相符的记录！")});
    // Nothing typed and no position in the store room: no position is the value, the line
    // goes on without a question (a store room without positions takes lines).
    lookup(QString(), QStringLiteral("09"));
    EXPECT_FALSE(link->ListVisible());
    EXPECT_TRUE(position.f_cwbm.isEmpty());
    // Still the one message from the search before: this lookup asked nothing.
    EXPECT_EQ(script.count(), 1);
}

// Enter on an empty field with nothing to list ends in a message, the focus back on the
// field, as every lookup ends in a list, a value or a message; a cost item may stay empty.
TEST_P(LinkLookup, NothingTypedAndNothingThereSaysSo)
{
    main().run(QStringLiteral("delete from tb202301_clyda"));
    main().run(QStringLiteral("delete from tb202301_xmcbda"));
    // The focus starts on the other control, so finding it on the edit afterwards proves that the
    // lookup moved it there.
    host.next->setFocus();
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        TCaiLiaoYuanInfo clerk;
        link->LookupMaterialMan(0, QString(), ds.get(), host.panel, 0, 0, 0, 0, clerk, host.edit, host.next, QStringLiteral("001"), kTip);
        EXPECT_FALSE(link->ListVisible());
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("没有可供选择的记录！")});
        EXPECT_TRUE(clerk.f_clybm.isEmpty());
        EXPECT_TRUE(host.edit->hasFocus());
    }
    // No answer is prepared, because no dialog is expected; the script only records whether one
    // appears.
    mvtest::DialogScript none;
    TXMInfo project;
    link->LookupProject(0, QString(), ds.get(), host.panel, 0, 0, 0, 0, project, host.edit, host.next, kTip);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(project.f_xmbm.isEmpty());
}

TEST_P(LinkLookup, KitsOpenTheCallersDataSetOnTheKitContents)
{
    addKit(QStringLiteral("01"), QStringLiteral("套餐一"), {{QStringLiteral("001001001"), 2}, {QStringLiteral("002001"), 1}});
    addKit(QStringLiteral("011"), QStringLiteral("套餐十一"), {{QStringLiteral("003"), 5}});
    addKit(QStringLiteral("02"), QStringLiteral("套餐二"), {{QStringLiteral("003"), 1.5}});
    TDataSet kit(&main());
    // The kit lookup has no record to fill. Its result is the data set passed first, opened on one
    // row for each line of the kit, with the material's name beside its code. The remaining
    // lookup, by prefix and with a list, works as for the other kinds.
    link->LookupKit(&kit, 0, QStringLiteral("02"), host.panel, 0, 0, 100, 100, host.edit, host.next, kTip);
    EXPECT_FALSE(link->ListVisible());
    ASSERT_TRUE(kit.active());
    ASSERT_EQ(kit.recordCount(), 1);
    EXPECT_EQ(kit.text(QStringLiteral("f_tcmc")), QStringLiteral("套餐二"));
    EXPECT_EQ(kit.text(QStringLiteral("f_tcbm")), QStringLiteral("02"));
    EXPECT_DOUBLE_EQ(kit.value(QStringLiteral("f_bzsl")).toDouble(), 1.5);
    EXPECT_EQ(kit.text(QStringLiteral("f_clmc")), QStringLiteral("油料"));
    EXPECT_TRUE(host.next->hasFocus());

    link->LookupKit(&kit, 0, QStringLiteral("0"), host.panel, 0, 0, 100, 100, host.edit, host.next, kTip);
    EXPECT_EQ(rowsOf(*link), (QStringList{QStringLiteral("01|套餐一"), QStringLiteral("011|套餐十一"), QStringLiteral("02|套餐二")}));
    // Kit 01 is picked as itself, although the code of kit 011 begins with it.
    enter();
    EXPECT_FALSE(link->ListVisible());
    // Kit 01 has two lines and kit 011 one, so a pick that went by prefix would give three rows.
    ASSERT_EQ(kit.recordCount(), 2);
    EXPECT_EQ(kit.text(QStringLiteral("f_tcbm")), QStringLiteral("01"));
    EXPECT_EQ(kit.text(QStringLiteral("f_clbm")), QStringLiteral("001001001"));

    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    link->LookupKit(&kit, 0, QStringLiteral("9"), host.panel, 0, 0, 100, 100, host.edit, host.next, kTip);
    EXPECT_FALSE(link->ListVisible());
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("没有找到与“9”相符的记录！")});
}

TEST_P(LinkLookup, RowsWidenTheColumnsAndTheListButNeverMoveIt)
{
    addStoreRoom(QStringLiteral("01"), QStringLiteral("一号库"));
    addStoreRoom(QStringLiteral("02"), QStringLiteral("二号库房的名字很长很长很长很长很长很长"));
    TCangKuInfo room;
    const QFontMetrics fm(link->ListView->font());
    const int a = fm.horizontalAdvance(QLatin1Char('a'));
    // A place near the panel's right and bottom edges moves the list inside it.
    link->LookupStoreRoom(0, QStringLiteral("0"), ds.get(), host.panel, 600, 360, 0, 100, room, host.edit, host.next, kTip);
    ASSERT_TRUE(link->ListVisible());
    EXPECT_EQ(link->ListView->pos(), QPoint(host.panel->width() - 32 * a, host.panel->height() - 100));
    EXPECT_EQ(link->ListView->parentWidget(), host.panel);
    // The column must hold the long name at the width of a capital A for each single-byte place, a
    // double-byte character taking two.
    const int longName = dbLength(QStringLiteral("二号库房的名字很长很长很长很长很长很长")) * fm.horizontalAdvance(QLatin1Char('A'));
    EXPECT_GE(link->ListView->columnWidth(1), longName);
    // The list grows with its columns plus 4 for the frame. It may then reach past the panel's
    // edge, but the position checked above stays.
    EXPECT_EQ(link->ListView->width(), 4 + link->ListView->columnWidth(0) + link->ListView->columnWidth(1));

    // A title keeps its column at least as wide as the title in double-byte characters.
    material(0, QStringLiteral("003"));
    material(0, QStringLiteral("00"));
    EXPECT_GE(link->ListView->columnWidth(1), dbLength(QStringLiteral("材料名称及规格型号")) * fm.horizontalAdvance(QStringLiteral("啊")));
}

TEST_P(LinkLookup, ABillObjectLooksUpThroughItselfAndFreesItsListWithIt)
{
    auto *sheet = new TTestSheetClass;
    sheet->Lines->Items << QStringLiteral("line 1");
    TCailiaoInfo picked;
    sheet->LookupMaterial(0, QStringLiteral("001002001"), ds.get(), host.panel, 0, 0, 0, 0, picked, host.edit, host.next, kTip);
    EXPECT_EQ(picked.f_clbm, QStringLiteral("001002001"));
    EXPECT_EQ(sheet->Lines->Items, QStringList{QStringLiteral("line 1")});

    // The list is left open on purpose, so the object is deleted in the middle of a lookup.
    sheet->LookupMaterial(0, QStringLiteral("001"), ds.get(), host.panel, 0, 0, 0, 0, picked, host.edit, host.next, kTip);
    ASSERT_TRUE(sheet->ListVisible());
    // A QPointer turns null when its widget is destroyed, so it can be asked after the delete.
    QPointer<TLinkListView> list = sheet->ListView;
    TLink *asLookup = sheet;
    // Deletes through the base type, which needs a virtual destructor to reach the derived
    // members. The list is a child of the panel, which lives on, so the lookup itself must delete
    // it.
    delete asLookup;
    EXPECT_TRUE(list.isNull());
}

TEST_P(LinkLookup, AListTakenAlongByItsParentWindowIsMadeAnew)
{
    auto *form = new QWidget(host.window.get());
    form->resize(300, 200);
    form->show();
    material(0, QStringLiteral("001"));
    // A second window is passed while the list already belongs to the panel.
    link->LookupMaterial(0, QStringLiteral("002"), ds.get(), form, 0, 0, 0, 0, info, host.edit, host.next, kTip);
    ASSERT_TRUE(link->ListVisible());
    press(link->ListView, Qt::Key_Escape);
    // The list keeps the parent it was first given.
    EXPECT_EQ(link->ListView->parentWidget(), host.panel);
    // Qt deletes child widgets with their parent, so the list goes too. The lookup has to notice
    // its null pointer and make a new list, this time in the window it is given.
    delete host.panel;
    host.panel = nullptr;
    EXPECT_TRUE(link->ListView.isNull());
    link->LookupMaterial(0, QStringLiteral("002"), ds.get(), form, 0, 0, 0, 0, info, host.edit, host.next, kTip);
    ASSERT_TRUE(link->ListVisible());
    EXPECT_EQ(link->ListView->parentWidget(), form);
    EXPECT_EQ(rowsOf(*link), QStringList{QStringLiteral("002|木材")});
}

TEST_P(LinkLookup, ADatabaseErrorInTheListsKeyHandlerIsShownNotThrown)
{
    material(0, QStringLiteral("001"));
    // No tables exist for this period, so the query that Enter starts is bound to fail. The list
    // is opened beforehand, while the period is still right.
    g_sCurPeriod = QStringLiteral("2023");
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    // The error arises inside a Qt event handler, which an exception must not leave, so it ends in
    // a message box under the application's title. Lookups called directly throw instead.
    enter();
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.captions().first(), g_sApplicationTitle);
    EXPECT_EQ(script.shown().first().icon, int(mv::MB_ICONERROR));
    g_sCurPeriod = kPeriod;
}

MORVANE_DB_SUITE(LinkLookup);

// ---------------------------------------------------------------------------------------------
// Code levels need no database.

// Which parts of a typed text the server's trigram index is asked for, from a sample of the
// names with their shares: the runs of trigrams no more common than the limit, or the whole
// text (no parts) when none or all of its trigrams are common.
TEST(NameIndexParts, PartsLeaveOutTheCommonTrigrams)
{
    // Shares are parts of all rows, so 材料0 stands in 0.4 + 0.4 = 0.8 of a million names, 800000 in
    // all, while 料00 stands in 400000. With a limit of 500000 only the first is common.
    const TNameSample sample{
        {{QStringLiteral("材料0000001"), 0.4}, {QStringLiteral("材料0999999"), 0.4}, {QStringLiteral("螺丝M8X20"), 0.2}}, 1e6};
    struct Case {
        const char *name, *typed;
        TNameSample sample;
        double commonRows;
        QStringList parts;
    };
    // 材料00001 breaks into 材料0, 料00, 000, 000 and 001. The first is dropped and the rest join up
    // again to 料00001. A common trigram in the middle leaves two parts, as in 9材料09. In the small
    // archive 0.8 of 10000 rows stays far below the limit, so nothing is left out.
    const Case cases[] = {
        {"common head", "材料00001", sample, 5e5, {QStringLiteral("料00001")}},
        {"common middle", "9材料09", sample, 5e5, {QStringLiteral("9材料"), QStringLiteral("料09")}},
        {"common tail", "X材料0", sample, 5e5, {QStringLiteral("X材料")}},
        {"lower case compared as upper", "x20abc", sample, 1e5, {QStringLiteral("20ABC")}},
        {"characters beyond the first plane", "\U00020000材料0", sample, 5e5, {QStringLiteral("\U00020000材料")}},
        {"nothing common", "丝M8X20", sample, 5e5, {}},
        {"a small archive", "材料00001", {sample.names, 1e4}, 5e5, {}},
        {"all common", "材料0", sample, 5e5, {}},
        {"two characters", "材料", sample, 1, {}},
        {"no statistics", "材料00001", {{}, 1e6}, 5e5, {}},
    };
    // The case's name goes into the message, as the texts alone would not tell which rule broke.
    for (const Case &c : cases)
        EXPECT_EQ(RareNameParts(QString::fromUtf8(c.typed), c.sample, c.commonRows), c.parts) << c.name;
}

// GetParentCode answers with the code two levels up, the one the left arrow lists under: 001002003
// gives 001, not 001002, and a code of one or two levels gives an empty text. Both calls also
// store their results in Level and SearchText, which the last two checks of the loop cover.
TEST(LinkCodeLevels, LevelsAndParentsUnderTheScheme333)
{
    TLink link;
    // The scheme is a global shared by all lookups, so it is saved here and put back at the end
    // for the tests that follow.
    const QString saved = MaterialLevels;
    MaterialLevels = QStringLiteral("333");
    link.Kind = QStringLiteral("CaiLiao");
    const struct {
        const char *code;
        int level;
        const char *parent;
    } cases[] = {
        {"001002003", 3, "001"}, {"001002", 2, ""}, {"0010020030", 3, "001"}, {"", 0, ""}, {"0", 1, ""}, {"001", 1, ""},
    };
    // A code that stops inside a level counts as being on it, so 0 is of level 1. One that runs
    // past the last level stays on it: the ten characters of 0010020030 still give level 3.
    for (const auto &c : cases) {
        EXPECT_EQ(link.GetCodeLevel(QLatin1String(c.code)), c.level) << c.code;
        EXPECT_EQ(link.GetParentCode(QLatin1String(c.code)), QLatin1String(c.parent)) << c.code;
        EXPECT_EQ(link.Level, c.level) << c.code;
        EXPECT_EQ(link.SearchText, QLatin1String(c.parent)) << c.code;
    }
    // Another kind reads its own scheme.
    link.Kind = QStringLiteral("CangKu");
    EXPECT_EQ(link.GetCodeLevel(QStringLiteral("001")), 0);
    MaterialLevels = saved;
}

TEST(LinkCodeLevels, AncestorListsForTheInList)
{
    struct Case {
        const char *scheme, *code, *marks;
        QVariantList values;
    };
    // The digits of a scheme are the lengths of its levels. Under 24 the code 0101 has a first
    // level of two characters and only half of the four of its second, so the list closes with the
    // whole code. There is one mark for each value.
    const Case cases[] = {
        {"333", "001002", "?,?,?", {QString(""), QStringLiteral("001"), QStringLiteral("001002")}},
        {"333", "", "?", {QString("")}},
        {"24", "0101", "?,?,?", {QString(""), QStringLiteral("01"), QStringLiteral("0101")}},
        // A quote is a character of the bound code, never SQL text.
        {"333", "a'b", "?,?", {QString(""), QStringLiteral("a'b")}},
    };
    for (const Case &c : cases) {
        // A value already in the list must stay in front, because callers bind the ancestor codes
        // after the values of earlier marks in the same statement.
        QVariantList values{QStringLiteral("before")};
        EXPECT_EQ(GetAncestorCodeList(QLatin1String(c.scheme), QString::fromUtf8(c.code), values), QLatin1String(c.marks)) << c.code;
        EXPECT_EQ(values, QVariantList{QStringLiteral("before")} + c.values) << c.code;
    }
}
