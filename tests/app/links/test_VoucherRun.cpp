// The accounting link on both database kinds: our bill lines (seeded straight into the
// period's tables) turned into vouchers of a seeded accounting database, value for value;
// numbering on from the period's vouchers and across one run; pages of six lines; side flags
// by kind; longest-prefix map rows; a failure in any conversion leaving no voucher; the
// subject map's checks, moves and removals.
#include "AccountingFixture.h"

using namespace accounting_test;

namespace {

// C() or D() fills %1 with the side and this range fills %2 at the end of the line's text, so the
// expected strings below hold only for runs over May 2026.
const QString TAG = QStringLiteral("{2026.05.01-2026.05.31}");

TEST_P(AccountingTest, InStoreVouchersTakeTheLongestMapPrefixAndBalance)
{
    map(1, QStringLiteral("01"), QStringLiteral("S"), QStringLiteral("2121"));
    map(1, QStringLiteral("0101"), QStringLiteral("S1"), QStringLiteral("212101"));
    map(2, QStringLiteral("01"), QStringLiteral("M"), QStringLiteral("1211"));
    map(3, QString(), QStringLiteral("17"), QStringLiteral("2171"));
    map(3, QString(), QStringLiteral("13"), QStringLiteral("2172"));
    // The three numbers are the amount, the tax and the tax rate. The rate comes back in the text
    // of the tax line, as in 进项税17.
    inStore(QStringLiteral("20260503"), QStringLiteral("0101"), QStringLiteral("S1"), QStringLiteral("M1"), 100, 17, 17);
    inStore(QStringLiteral("20260504"), QStringLiteral("0102"), QStringLiteral("S2"), QStringLiteral("M2"), 200, 34, 17);
    // X9 does not begin with M, the one material prefix mapped here. Its line is still written,
    // with an empty subject, and 10.004 appears as 10.00.
    inStore(QStringLiteral("20260504"), QStringLiteral("0102"), QStringLiteral("S2"), QStringLiteral("X9"), 10.004, 1.3, 13);
    // The extra last argument keeps this line out of the vouchers, and the next one is dated 1
    // June, after the range. An amount of 999 would show at once in a total if either slipped in.
    inStore(QStringLiteral("20260505"), QStringLiteral("0102"), QStringLiteral("S2"), QStringLiteral("M2"), 999, 1, 17,
            QStringLiteral("1"));
    inStore(QStringLiteral("20260601"), QStringLiteral("0102"), QStringLiteral("S2"), QStringLiteral("M2"), 999, 1, 17);
    inStore(QStringLiteral("20260506"), QStringLiteral("09"), QStringLiteral("S2"), QStringLiteral("M2"), 5, 0, 17);

    // The flags choose the conversions: in-store bills, requisitions and payments, which is also
    // the order in which one run numbers them.
    const VoucherResult r = run(request(true, false, false));
    ASSERT_TRUE(r.done) << r.messages.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(r.messages, QStringList{QStringLiteral("自动生成会计凭证成功！")});
    // The line under 0101/S1 goes to the nested entry only; department 09 has no entry.
    const QStringList expected = {
        QStringLiteral("13|1|0|%1|应付帐款%2|2121|245.30").arg(C(), TAG),
        QStringLiteral("13|1|1|%1|原材料%2||10.00").arg(D(), TAG),
        QStringLiteral("13|1|2|%1|原材料%2|1211|200.00").arg(D(), TAG),
        QStringLiteral("13|1|3|%1|进项税13%2|2172|1.30").arg(D(), TAG),
        QStringLiteral("13|1|4|%1|进项税17%2|2172|34.00").arg(D(), TAG),
        QStringLiteral("14|1|0|%1|应付帐款%2|212101|117.00").arg(C(), TAG),
        QStringLiteral("14|1|1|%1|原材料%2|1211|100.00").arg(D(), TAG),
        QStringLiteral("14|1|2|%1|进项税17%2|2172|17.00").arg(D(), TAG),
    };
    // A string reads voucher number, page, line on the page, side, text, subject, amount. The
    // debits of voucher 13 are 10.00 + 200.00 + 1.30 + 34.00 = 245.30, equal to its payables line.
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(headers(),
              (QStringList{QStringLiteral("13|2026.05.01|2026|5|1|0|张三|0"), QStringLiteral("14|2026.05.01|2026|5|1|0|张三|0")}));
    expectBalanced();
}

TEST_P(AccountingTest, AVoucherWithoutAPayablesLineWritesNoLineAndUsesNoNumber)
{
    map(1, QStringLiteral("01"), QString(), QStringLiteral("2121"));
    map(1, QStringLiteral("02"), QString(), QStringLiteral("2122"));
    // An empty prefix fits any material code, so M1 gets 1211 without an entry of its own.
    map(2, QString(), QString(), QStringLiteral("1211"));
    // Amount and tax cancel out: the payables line is 0.00 while the material line is not.
    inStore(QStringLiteral("20260503"), QStringLiteral("01"), QStringLiteral("S1"), QStringLiteral("M1"), 5, -5, 0);
    inStore(QStringLiteral("20260503"), QStringLiteral("02"), QStringLiteral("S1"), QStringLiteral("M1"), 8, 0, 0);
    const VoucherResult r = run(request(true, false, false));
    ASSERT_TRUE(r.done);
    // Department 02 must hold number 13. Had the dropped voucher of department 01 drawn a number
    // first, this one would be 14 and the period would have a gap.
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("13|1|0|%1|应付帐款%2|2122|8.00").arg(C(), TAG),
                                    QStringLiteral("13|1|1|%1|原材料%2|1211|8.00").arg(D(), TAG)}));
    EXPECT_EQ(headers().size(), 1);
}

TEST_P(AccountingTest, OneRunNumbersOnAcrossConversionsPagesSixLinesAndPaysBankAndCash)
{
    map(1, QStringLiteral("01"), QString(), QStringLiteral("2121"));
    map(2, QString(), QString(), QStringLiteral("1211"));
    map(4, QStringLiteral("02"), QString(), QStringLiteral("4101"));
    map(4, QStringLiteral("0201"), QString(), QStringLiteral("410101"));
    // Kind 0 is matched on the department and the start of the bank account: 6222 begins with 62,
    // so the 300 goes to 1002. Kind 6 has neither key and serves the cash payment.
    map(0, QStringLiteral("01"), QStringLiteral("62"), QStringLiteral("1002"));
    map(6, QString(), QString(), QStringLiteral("1001"));
    inStore(QStringLiteral("20260503"), QStringLiteral("01"), QStringLiteral("S1"), QStringLiteral("M1"), 10, 0, 0);
    // Amounts 1 to 7 give seven lines a side, one more than a page holds, and each amount tells in
    // the checks below which line it came from.
    for (int i = 1; i <= 7; ++i)
        outStore(QStringLiteral("0201"), QStringLiteral("M%1").arg(i), i);
    // Department 0301 begins with neither 02 nor 0201, so this 99 must add no line; the count of
    // 14 below would catch it.
    outStore(QStringLiteral("0301"), QStringLiteral("M1"), 99);
    payment(QStringLiteral("01"), QStringLiteral("S1"), QStringLiteral("6222"), 1, 300);
    payment(QStringLiteral("01"), QStringLiteral("S1"), QString(), 0, 50.5);

    const VoucherResult r = run(request(true, true, true));
    ASSERT_TRUE(r.done) << r.messages.join(QLatin1Char('/')).toStdString();
    ASSERT_EQ(r.vouchers.size(), 3);
    EXPECT_EQ(r.vouchers[0].number, 13);
    EXPECT_EQ(r.vouchers[1].number, 14);
    EXPECT_EQ(r.vouchers[2].number, 15);
    // The filters below anchor the voucher number at the start of the string, so that a 14 or 15
    // inside a subject or an amount does not pick a line.
    const QStringList all = lines();
    // The requisition voucher: 7 debit and 7 credit lines, six a page.
    QStringList requisition = all.filter(QRegularExpression(QStringLiteral("^14\\|")));
    // With six lines a page, index i stands on page i / 6 + 1 at place i % 6: index 6 is 2|0,
    // index 7 is 2|1 and index 13 is 3|1. The debits come first, so the credits begin in the
    // middle of page two.
    ASSERT_EQ(requisition.size(), 14);
    EXPECT_EQ(requisition[0], QStringLiteral("14|1|0|%1|生产成本%2|410101|1.00").arg(D(), TAG));
    EXPECT_EQ(requisition[6], QStringLiteral("14|2|0|%1|生产成本%2|410101|7.00").arg(D(), TAG));
    EXPECT_EQ(requisition[7], QStringLiteral("14|2|1|%1|原材料%2|1211|1.00").arg(C(), TAG));
    EXPECT_EQ(requisition[13], QStringLiteral("14|3|1|%1|原材料%2|1211|7.00").arg(C(), TAG));
    // The payment voucher credits the bank and the cash paid.
    EXPECT_EQ(all.filter(QRegularExpression(QStringLiteral("^15\\|"))),
              (QStringList{QStringLiteral("15|1|0|%1|应付帐款%2|2121|350.50").arg(D(), TAG),
                           QStringLiteral("15|1|1|%1|银行%2|1002|300.00").arg(C(), TAG),
                           QStringLiteral("15|1|2|%1|现金%2|1001|50.50").arg(C(), TAG)}));
    expectBalanced();
}

TEST_P(AccountingTest, AFailureInAnyConversionLeavesNoVoucherOfTheRun)
{
    map(1, QStringLiteral("01"), QString(), QStringLiteral("2121"));
    map(2, QString(), QString(), QStringLiteral("1211"));
    map(4, QStringLiteral("01"), QString(), QStringLiteral("4101"));
    inStore(QStringLiteral("20260503"), QStringLiteral("01"), QStringLiteral("S1"), QStringLiteral("M1"), 10, 0, 0);
    outStore(QStringLiteral("01"), QStringLiteral("M1"), 3);
    payment(QStringLiteral("01"), QStringLiteral("S1"), QString(), 0, 5);
    // The lines are compared with this state rather than with an empty list, so the check stays
    // right whatever the table holds before the run.
    const QStringList before = lines();
    // One pass for each conversion of the request. The later ones matter most: by then earlier
    // conversions have had their turn, and their vouchers must be gone too.
    for (int fail : {0, 1, 2}) {
        SCOPED_TRACE(fail);
        const VoucherResult r = run(request(true, true, true), fail);
        EXPECT_FALSE(r.done);
        EXPECT_TRUE(r.vouchers.isEmpty());
        // Only the last message is compared, since a more exact one may come before it, as the run
        // without map rows at the end of this test shows.
        EXPECT_EQ(r.messages.last(), QStringLiteral("自动生成会计凭证出错,请检查科目设置是否正确"));
        EXPECT_EQ(lines(), before);
        EXPECT_TRUE(headers().isEmpty());
    }
    // A database error in the last conversion: its source table is gone.
    main().run(QStringLiteral("drop table tb202605_fkmx"));
    // Dropping the table cannot be undone within the test, so this comes after the loop. The run
    // that follows asks for requisitions alone and does not need the payments table.
    EXPECT_FALSE(run(request(true, true, true)).done);
    EXPECT_TRUE(headers().isEmpty());
    // No map rows of a needed kind.
    main().run(QStringLiteral("delete from tbkjkmdz where f_lb = 4 or f_lb = 2"));
    // Requisitions use kind 4 for the cost side and kind 2 for the material side, and both are
    // empty now. The missing map is reported first, then the general failure.
    const VoucherResult r = run(request(false, true, false));
    EXPECT_EQ(r.messages, (QStringList{QStringLiteral("请先进行科目设定"), QStringLiteral("自动生成会计凭证出错,请检查科目设置是否正确")}));
}

TEST_P(AccountingTest, RunsReconnectFromTheKeyAndNeedTheAccountingPeriod)
{
    map(1, QString(), QString(), QStringLiteral("2121"));
    // The quote in the supplier code, like the one in the preparer's name below, must pass through
    // the run as plain data and not end a string in a statement.
    inStore(QStringLiteral("20260503"), QStringLiteral("01"), QStringLiteral("S'1"), QStringLiteral("M1"), 10, 0, 0);
    // Another window left the connection on some other database.
    QString error;
    // The run has to set up the shared connection from the stored settings. If it kept whatever
    // was open, it would look for the accounting tables in other.db and fail.
    ASSERT_TRUE(DM->conn_Account.openFile(path(QStringLiteral("other.db")), &error));
    VoucherRequest r = request(true, false, false);
    r.preparer = QStringLiteral("O'Neil");
    ASSERT_TRUE(run(r).done);
    EXPECT_EQ(headers().size(), 1);
    EXPECT_TRUE(headers().first().endsWith(QStringLiteral("|O'Neil|0")));

    // Without a readable accounting period nothing runs.
    {
        mv::Connection a(QStringLiteral("acc_period"));
        ASSERT_TRUE(ConnectAccountSystem(a, settings));
        // The two database kinds keep the current accounting period in different tables. The
        // connection lives only in this block, so it is gone before the next run starts.
        a.run(settings.dbType == 1 ? QStringLiteral("delete from ID0001_XTSZ") : QStringLiteral("delete from ZTGL"));
    }
    EXPECT_EQ(run(r).messages, QStringList{QStringLiteral("无法读取会计软件的当前会计年度和月份,请检查财务系统路径设置")});
    // Still the one voucher of the first run: a refused run adds nothing and takes nothing away.
    EXPECT_EQ(headers().size(), 1);

    // A set id that is not a plain name never reaches a table name.
    AccountSettings bad = settings;
    bad.setId = QStringLiteral("1;dr");
    // The empty result means the settings were stored. The set id is therefore judged when the run
    // connects, before it becomes part of a name such as ID0001_YE.
    ASSERT_EQ(WriteAccountSettings(bad), QString());
    EXPECT_EQ(run(r).messages, QStringList{QStringLiteral("连接不上会计软件数据库,请检查设置是否正确!")});
}

TEST_P(AccountingTest, TheRunsChecksComeFirst)
{
    // An empty message stands for a request that passes the check.
    struct Case {
        QString begin, end;
        int mode;
        bool any;
        QString preparer, message;
    };
    // Each failing case breaks one field and leaves the others valid, so its message can come from
    // that field alone. The last case passes with mode 1 and the same day at both ends: a range of
    // one day is allowed.
    const QList<Case> cases = {
        {QStringLiteral("0000.00.00"), QStringLiteral("2026.05.31"), 0, true, QStringLiteral("a"), QStringLiteral("开始日期错误")},
        {QStringLiteral("2026.05.01"), QStringLiteral("2026.02.30"), 0, true, QStringLiteral("a"), QStringLiteral("结束日期错误")},
        {QStringLiteral("2026.05.02"), QStringLiteral("2026.05.01"), 0, true, QStringLiteral("a"),
         QStringLiteral("开始日期不能大于结束日期")},
        {QStringLiteral("2026.05.01"), QStringLiteral("2026.05.01"), 0, false, QStringLiteral("a"),
         QStringLiteral("请选择一个要转入会计系统的项目")},
        {QStringLiteral("2026.05.01"), QStringLiteral("2026.05.01"), 0, true, QStringLiteral("  "), QStringLiteral("请填写制证人姓名")},
        {QStringLiteral("2026.05.01"), QStringLiteral("2026.05.01"), -1, true, QStringLiteral("a"), QStringLiteral("请选择结转方式")},
        {QStringLiteral("2026.05.01"), QStringLiteral("2026.05.01"), 1, true, QStringLiteral("a"), QString()},
    };
    for (const Case &c : cases) {
        VoucherRequest r = request(false, false, c.any);
        r.beginText = c.begin;
        r.endText = c.end;
        r.mode = c.mode;
        r.preparer = c.preparer;
        EXPECT_EQ(VoucherRun::Check(r), c.message) << c.message.toStdString();
    }
    // The key goes only after the loop. From here a request that is valid in itself is still
    // stopped, because there are no settings to connect with.
    ASSERT_TRUE(mv::Registry().deleteKey(QStringLiteral("AccountInterFace")));
    EXPECT_EQ(run(request(true, false, false)).messages, QStringList{QStringLiteral("请先进行财务系统路径设置")});
    // Amounts get two decimals: 0.004 drops to 0.00, and -12.345 becomes -12.35, not -12.34.
    EXPECT_EQ(VoucherAmountText(0.004), QStringLiteral("0.00"));
    EXPECT_EQ(VoucherAmountText(-12.345), QStringLiteral("-12.35"));
}

TEST_P(AccountingTest, TheSubjectMapChecksMovesAndRemovesRows)
{
    SubjectMapStore store(main());
    {
        mv::Connection a(QStringLiteral("acc_ye"));
        ASSERT_TRUE(ConnectAccountSet(a, settings));
        // Here 1 marks a code with further codes under it and 0 one at the lowest level: 1002 is
        // refused below and 100201 passes.
        for (const auto &[code, leaf] : {std::pair{"1002", 1}, std::pair{"100201", 0}})
            a.run(QStringLiteral("insert into ID0001_YE (KJN, KJY, KMDM, KMMC, SFMJ) values (2026, 5, ?, '', ?)"),
                  {QString::fromLatin1(code), leaf});
        // This row belongs to month 4. Only the current month's subjects may be listed, so 9999
        // has to be unknown below.
        a.run(QStringLiteral("insert into ID0001_YE (KJN, KJY, KMDM, KMMC, SFMJ) values (2026, 4, '9999', '', 0)"));
    }
    ASSERT_TRUE(store.LoadSubjects(DM->conn_Account));
    EXPECT_EQ(store.Subjects(), (QStringList{QStringLiteral("1002,1"), QStringLiteral("100201,0")}));
    // The store keeps its own list, so the connection is closed after loading and the checks work
    // without it.
    EXPECT_FALSE(DM->conn_Account.isOpen());
    EXPECT_EQ(store.CheckSubject(QStringLiteral("100201"), 0), QString());
    // The second argument is the map kind, and it picks the page named in the message: 0 for the
    // bank page, 1 for payables.
    EXPECT_EQ(store.CheckSubject(QStringLiteral("1002"), 0), QStringLiteral("银行存款页上的1002科目代码不是末级!\r\n请核实!"));
    EXPECT_EQ(store.CheckSubject(QStringLiteral("9999"), 1), QStringLiteral("应付帐款页上的9999科目代码不存在!\r\n请核实!"));

    // Reads the table itself instead of asking the store, in key order and trimmed, so padded
    // columns compare alike on both database kinds.
    const auto stored = [&] {
        QSqlQuery q = main().query(QStringLiteral("select f_lb, f_bmbm, f_xtbm, f_kmdm from tbkjkmdz order by f_lb, f_bmbm, f_xtbm"));
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toString().trimmed(), q.value(2).toString().trimmed(), q.value(3).toString().trimmed());
        return out;
    };
    // Save takes the kind, the old key and five cells. An empty old key means a new row. The
    // subject is the last cell, which is why the refused 1002 reports column 4, counted from 0.
    SubjectSaveResult r = store.Save(0, {}, {QStringLiteral("01"), {}, QStringLiteral("62'1"), {}, QStringLiteral("1002")});
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.column, 4);
    // The kinds ask for different keys: the department for 0, the supplier for 1 and the tax rate
    // for 3. Kind 6, saved below, needs neither.
    EXPECT_EQ(store.Save(0, {}, {QString(), {}, QStringLiteral("621"), {}, QStringLiteral("100201")}).message,
              QStringLiteral("部门编码不能为空，请将部门编码录入完整！"));
    EXPECT_EQ(store.Save(1, {}, {QStringLiteral("01"), {}, QString(), {}, QStringLiteral("100201")}).message,
              QStringLiteral("供应商编码不能为空，请将供应商编码录入完整！"));
    EXPECT_EQ(store.Save(3, {}, {QString(), {}, QString(), {}, QStringLiteral("100201")}).message,
              QStringLiteral("税率不能为空，请将税率录入完整！"));
    ASSERT_TRUE(store.Save(0, {}, {QStringLiteral("01"), {}, QStringLiteral("62'1"), {}, QStringLiteral("100201")}).saved);
    ASSERT_TRUE(store.Save(3, {}, {QString(), {}, QStringLiteral("17"), {}, QStringLiteral("100201")}).saved);
    ASSERT_TRUE(store.Save(6, {}, {QString(), {}, QString(), {}, QStringLiteral("100201")}).saved);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("0|01|62'1|100201"), QStringLiteral("3||17|100201"), QStringLiteral("6|||100201")}));
    // An empty subject stores nothing and keeps the old row.
    EXPECT_FALSE(
        store.Save(0, {QStringLiteral("01"), QStringLiteral("62'1")}, {QStringLiteral("02"), {}, QStringLiteral("62'1"), {}, QString()})
            .saved);
    EXPECT_EQ(stored().size(), 3);
    // A changed department moves the row when it is saved under the new key.
    ASSERT_TRUE(store
                    .Save(0, {QStringLiteral("01"), QStringLiteral("62'1")},
                          {QStringLiteral("02"), {}, QStringLiteral("62'1"), {}, QStringLiteral("100201")})
                    .saved);
    ASSERT_TRUE(
        store.Save(3, {QString(), QStringLiteral("17")}, {QString(), {}, QStringLiteral("13"), {}, QStringLiteral("100201")}).saved);
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("0|02|62'1|100201"), QStringLiteral("3||13|100201"), QStringLiteral("6|||100201")}));
    store.Remove(0, {QStringLiteral("02"), QStringLiteral("62'1")});
    store.Remove(6, {});
    EXPECT_EQ(stored(), QStringList{QStringLiteral("3||13|100201")});
    EXPECT_EQ(store.Load(3, P).size(), 1);

    // Without settings no subject list: every code passes.
    ASSERT_TRUE(mv::Registry().deleteKey(QStringLiteral("AccountInterFace")));
    // The same store held a list a moment ago. The failed load must empty it, or the unknown code
    // would be refused on the next line.
    EXPECT_FALSE(store.LoadSubjects(DM->conn_Account));
    EXPECT_EQ(store.CheckSubject(QStringLiteral("nothing"), 0), QString());
}

TEST_P(AccountingTest, TheKeyListsAccountSetsWithFileNamesFoundWithoutRegardToCase)
{
    if (settings.dbType == 0) {
        const QString dir = settings.path;
        // The folder path ends in a separator, as the file names are joined to it directly. The
        // renaming comes before the first connection, so the lookup meets only the lower-case
        // names.
        ASSERT_TRUE(QFile::rename(dir + QStringLiteral("QuarnWIN.MDB"), dir + QStringLiteral("quarnwin.mdb")));
        ASSERT_TRUE(QFile::rename(dir + QStringLiteral("QR0001.MDB"), dir + QStringLiteral("qr0001.mdb")));
    }
    AccountSettings s;
    ASSERT_TRUE(ReadAccountSettings(s));
    mv::Connection a(QStringLiteral("acc_sets"));
    ASSERT_TRUE(ConnectAccountSystem(a, s));
    const QList<AccountSet> sets = ListAccountSets(a, s.dbType);
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].item(), QStringLiteral("0001 测试帐套"));
    ASSERT_TRUE(ConnectAccountSet(a, s));
    EXPECT_TRUE(a.tableExists(QStringLiteral("ID0001_PZGL_D")));
    // A folder without the files is not reached.
    s.path = workDir() + QStringLiteral("/nowhere/DataBase/");
    if (s.dbType == 0) {
        EXPECT_FALSE(ConnectAccountSystem(a, s));
        // The failed connection must not leave a new, empty database file behind, which a later
        // attempt would take for a real one.
        EXPECT_FALSE(QFileInfo::exists(s.path + QStringLiteral("QuarnWIN.MDB")));
    }
}

} // namespace

// GoogleTest runs TEST_P bodies only for an instantiated suite, so the tests above depend on this
// line.
MORVANE_DB_SUITE(AccountingTest);
