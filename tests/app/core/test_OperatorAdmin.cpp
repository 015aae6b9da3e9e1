// The operator administration's routines without any window: add, change, rename and
// delete an operator, its password and rights, and the rule that an operator who made
// bills stays, on each kind of database.
#include "CoreTestSupport.h"
#include "FixedValues.h"

#include "fun_OperatorAdmin.h"

#include "WriteTurns.h"

#include <QFile>
#include <QSqlQuery>
#include <QtEndian>
#include <chrono>
#include <latch>
#include <thread>

namespace coretest {
namespace {

// The SQL written out in these tests spells this period into its table names, as in
// tb202301_czyda, so a change here has to be made in those statements too.
const QString kPeriod = QStringLiteral("202301");

// Each test gets a new database for kPeriod, calls the OperatorAdmin routines through
// MainConnection() and then reads the tables with SQL of its own, so a routine's report is checked
// against what was really stored.
class OperatorAdminTest : public CoreDbTest {
protected:
    void SetUp() override
    {
        SetUpNewDatabase(kPeriod);
        if (HasFatalFailure() || IsSkipped())
            return;
    }
    QString row(const QString &code)
    {
        QSqlQuery q = main().query(QStringLiteral("select f_czymc,f_czykl,f_ckbm,f_ck,f_rk from tb202301_czyda where f_czybm=?"), {code});
        if (!q.next())
            return QStringLiteral("<none>");
        QStringList cells;
        for (int i = 0; i < 5; ++i)
            cells.append(q.value(i).toString().trimmed());
        return cells.join(QLatin1Char('|'));
    }
    // The table of rights carries no period in its name, so the count takes no period either. The
    // code is put straight into the statement and must hold no quote.
    int rights(const QString &code)
    {
        return count(QStringLiteral("select count(*) from tbczyqx where f_czybm='") + code + QLatin1Char('\''));
    }
    // Makes every delete of the operator table fail, as a lock or a broken disk would.
    void refuseDeletes()
    {
        // Both triggers fire per row, so only a delete that matches an operator fails; inserts and
        // updates still work. PostgreSQL needs a function for the trigger to call, and since its
        // body is itself a quoted text, the quotes inside are doubled.
        if (kind() == mv::DbKind::Sqlite) {
            main().run(QStringLiteral("create trigger refuse before delete on tb202301_czyda "
                                      "begin select raise(abort, 'refused'); end"));
        } else {
            main().run(QStringLiteral("create function refuse_delete() returns trigger language plpgsql as "
                                      "'begin raise exception ''refused''; end'"));
            main().run(QStringLiteral("create trigger refuse before delete on tb202301_czyda "
                                      "for each row execute function refuse_delete()"));
        }
    }
};

TEST_P(OperatorAdminTest, AddChangeAndClearKeepThePasswordRules)
{
    TOperatorEntry e{QStringLiteral("0001"), QStringLiteral("张三"), QString(), true, false};
    const TServiceResult added = OperatorAdmin::AddOperator(MainConnection(), kPeriod, e);
    ASSERT_TRUE(added.ok()) << added.message.toStdString();
    // The first password is the code.
    EXPECT_EQ(row(QStringLiteral("0001")), QStringLiteral("张三|0001||1|"));
    // The pair holds the permissions in the entry's order, and the blank cell left by the add
    // reads as false.
    EXPECT_EQ(OperatorAdmin::Permissions(MainConnection(), kPeriod, QStringLiteral("0001")), std::make_pair(true, false));

    // The same code again fails and leaves the row alone; the driver's words about the key go
    // to the log only.
    e.name = QStringLiteral("别人");
    const TServiceResult again = OperatorAdmin::AddOperator(MainConnection(), kPeriod, e);
    EXPECT_EQ(again.status, TServiceResult::Failed);
    EXPECT_EQ(again.message, QStringLiteral("数据库执行出错（详细原因已记入日志）！"));
    // A failed insert must also end its transaction, or the statements that follow would run
    // inside it.
    EXPECT_FALSE(main().inTransaction());

    // A password different from the code lets the next checks tell a kept password from one set
    // back to "0001".
    main().run(QStringLiteral("update tb202301_czyda set f_czykl='secret' where f_czybm='0001'"));
    e.name = QStringLiteral("张三丰");
    e.negativeRequisition = false;
    e.confirmInStore = true;
    // The count saved tells the two outcomes apart: 2 for a row that was there and is changed, 1
    // for a new one, as the save of 0002 below shows.
    EXPECT_EQ(OperatorAdmin::ChangeOperator(MainConnection(), kPeriod, e).saved, 2);
    // Withdrawing a permission by a change writes 0, while one not given at the add stayed blank.
    EXPECT_EQ(row(QStringLiteral("0001")), QStringLiteral("张三丰|secret||0|1"));
    // The archive's save leaves the permissions as they are.
    EXPECT_EQ(
        OperatorAdmin::SaveOperator(MainConnection(), kPeriod, {QStringLiteral("0001"), QStringLiteral("O'Neil"), QString(), {}, {}}).saved,
        2);
    // The quote in the name must arrive in the table as typed, without ending the SQL text early.
    EXPECT_EQ(row(QStringLiteral("0001")), QStringLiteral("O'Neil|secret||0|1"));
    EXPECT_EQ(
        OperatorAdmin::SaveOperator(MainConnection(), kPeriod, {QStringLiteral("0002"), QStringLiteral("李四"), QString(), {}, {}}).saved,
        1);

    // Clearing does not leave the password empty: it goes back to the code, the same as for a new
    // operator.
    EXPECT_TRUE(OperatorAdmin::ClearPassword(MainConnection(), kPeriod, QStringLiteral("0001")).ok());
    EXPECT_EQ(row(QStringLiteral("0001")), QStringLiteral("O'Neil|0001||0|1"));
    // The administrator is never listed; the preset operator is.
    QStringList listed;
    for (const TOperatorRow &op : OperatorAdmin::ListOperators(MainConnection(), kPeriod))
        listed.append(op.code.trimmed());
    EXPECT_FALSE(listed.contains(QStringLiteral("ADMIN"), Qt::CaseInsensitive));
    EXPECT_TRUE(listed.contains(QStringLiteral(MV_PRESET_OPERATOR)));
    EXPECT_TRUE(listed.contains(QStringLiteral("0002")));
}

TEST_P(OperatorAdminTest, StoreRoomsAndRightsAreDecidedByTheDatabase)
{
    main().run(QStringLiteral("insert into tb202301_ckda(f_ckbm,f_ckmc,f_fzr,f_dh,f_ip) values('01','总库','','','')"));
    // An empty store room code passes, since an operator need not belong to one; the blank behind
    // "01 " in the next check is ignored.
    EXPECT_TRUE(OperatorAdmin::StoreRoomExists(MainConnection(), kPeriod, QString()));
    EXPECT_TRUE(OperatorAdmin::StoreRoomExists(MainConnection(), kPeriod, QStringLiteral("01 ")));
    EXPECT_FALSE(OperatorAdmin::StoreRoomExists(MainConnection(), kPeriod, QStringLiteral("02")));

    ASSERT_TRUE(OperatorAdmin::AddOperator(MainConnection(), kPeriod,
                                           {QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("01"), {}, {}})
                    .ok());
    // Names that name no right grant nothing; the group's rights come by their own names.
    ASSERT_TRUE(OperatorAdmin::SaveRights(
                    MainConnection(), QStringLiteral("0001"),
                    {QStringLiteral("数据备份与恢复"), QStringLiteral("数据备份"), QStringLiteral("数据恢复"), QStringLiteral("材料采购")})
                    .ok());
    // Four names went in and three rows came out: the group's name "数据备份与恢复" adds none, the other
    // three add one each.
    EXPECT_EQ(rights(QStringLiteral("0001")), 3);
    EXPECT_TRUE(OperatorAdmin::RightNames(MainConnection(), QStringLiteral("0001")).contains(QStringLiteral("数据备份")));
    // Saving replaces the whole set of rights and does not add to it, so an empty list takes away
    // all three.
    ASSERT_TRUE(OperatorAdmin::SaveRights(MainConnection(), QStringLiteral("0001"), {}).ok());
    EXPECT_EQ(rights(QStringLiteral("0001")), 0);
}

TEST_P(OperatorAdminTest, AnOperatorWhoMadeBillsIsRefusedAndOthersGoWithTheirRights)
{
    for (const char *code : {"0001", "0002", "0003"})
        ASSERT_TRUE(
            OperatorAdmin::AddOperator(MainConnection(), kPeriod, {QString::fromLatin1(code), QStringLiteral("某"), QString(), {}, {}})
                .ok());
    // The two bills name their maker in different tables and columns, f_zdrbm here and f_zdr
    // below, and this table has no period in its name. The check before a delete has to look at
    // both.
    main().run(QStringLiteral("insert into tbzgmx(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) "
                              "values('000001','01','20230105','0001','01',0,0,'')"));
    main().run(QStringLiteral("insert into tb202301_fkmx(f_djh,f_zdr) values('000001','0002')"));
    // Gives 0003 a right to lose, otherwise the count of 0 after the delete would prove nothing.
    OperatorAdmin::SaveRights(MainConnection(), QStringLiteral("0003"), {QStringLiteral("数据备份")});

    // The preset operator is refused with the same message, although this test enters no bill for
    // it. Only 0003, who has none, may go.
    struct Case {
        const char *code;
        TServiceResult::Status status;
    } const cases[] = {{"0001", TServiceResult::Refused},
                       {"0002", TServiceResult::Refused},
                       {MV_PRESET_OPERATOR, TServiceResult::Refused},
                       {"0003", TServiceResult::Done}};
    for (const Case &c : cases) {
        const QString code = QString::fromLatin1(c.code);
        const TServiceResult r = OperatorAdmin::DeleteOperator(MainConnection(), kPeriod, code);
        EXPECT_EQ(r.status, c.status) << c.code;
        if (r.status == TServiceResult::Refused) {
            EXPECT_EQ(r.message, QStringLiteral("无法删除已发生业务的操作员!"));
        }
    }
    EXPECT_EQ(row(QStringLiteral("0001")), QStringLiteral("某|0001|||"));
    EXPECT_EQ(row(QStringLiteral("0003")), QStringLiteral("<none>"));
    // The rights went with the operator, so a new 0003 starts without any.
    EXPECT_EQ(rights(QStringLiteral("0003")), 0);
    EXPECT_EQ(row(QStringLiteral("0002")), QStringLiteral("某|0002|||"));
}

// An operator who made anything keeps its code: the bills would otherwise name a code nobody
// has. One who made nothing moves to the new code with its rights gone.
TEST_P(OperatorAdminTest, AnOperatorWhoMadeBillsKeepsItsCode)
{
    for (const char *code : {"0001", "0002", "0003"})
        ASSERT_TRUE(
            OperatorAdmin::AddOperator(MainConnection(), kPeriod, {QString::fromLatin1(code), QStringLiteral("某"), QString(), {}, {}})
                .ok());
    // These are other tables than the delete test fills, so the two tests together cover four
    // places where an operator can appear as maker.
    main().run(QStringLiteral("insert into tb202301_clkccsh(f_djh,f_dnxh,f_cshrq,f_ckbm,f_cwbm,f_clbm,f_zdrbm) "
                              "values('1',1,'20230105','01','','001','0001')"));
    main().run(QStringLiteral("insert into tb202301_skmx(f_djh,f_zdr) values('000001','0002')"));
    for (const char *code : {"0001", "0002"}) {
        const QString old = QString::fromLatin1(code);
        const TServiceResult r = OperatorAdmin::RenameOperator(MainConnection(), kPeriod, old,
                                                               {QStringLiteral("0009"), QStringLiteral("某"), QString(), {}, {}});
        EXPECT_EQ(r.status, TServiceResult::Refused) << code;
        EXPECT_EQ(r.message, QStringLiteral("操作员编码：%1已经发生业务，不能修改！").arg(old));
        // The old code stands in the password's place too, because the operators still have their
        // first password.
        EXPECT_EQ(row(old), QStringLiteral("某|") + old + QStringLiteral("|||"));
    }
    EXPECT_EQ(row(QStringLiteral("0009")), QStringLiteral("<none>"));
    EXPECT_TRUE(OperatorAdmin::RenameOperator(MainConnection(), kPeriod, QStringLiteral("0003"),
                                              {QStringLiteral("0009"), QStringLiteral("某"), QString(), {}, {}})
                    .ok());
    EXPECT_EQ(row(QStringLiteral("0003")), QStringLiteral("<none>"));
    // The password follows to the new code: it was 0003 before the rename and is 0009 after it.
    EXPECT_EQ(row(QStringLiteral("0009")), QStringLiteral("某|0009|||"));
}

TEST_P(OperatorAdminTest, ARenameWhoseDeleteFailsLeavesOneOperatorAndSaysSo)
{
    ASSERT_TRUE(
        OperatorAdmin::AddOperator(MainConnection(), kPeriod, {QStringLiteral("0001"), QStringLiteral("张三"), QString(), {}, {}}).ok());
    const TOperatorEntry renamed{QStringLiteral("0009"), QStringLiteral("张三"), QString(), {}, {}};
    refuseDeletes();
    const TServiceResult failed = OperatorAdmin::RenameOperator(MainConnection(), kPeriod, QStringLiteral("0001"), renamed);
    EXPECT_EQ(failed.status, TServiceResult::Failed);
    EXPECT_EQ(failed.message, QStringLiteral("操作员编码0001改为0009失败，没有保存任何修改：数据库执行出错（详细原因已记入日志）！"));
    // The new row must vanish together with the failed delete; otherwise the same person would be
    // listed under both codes.
    EXPECT_EQ(row(QStringLiteral("0009")), QStringLiteral("<none>"));
    EXPECT_EQ(row(QStringLiteral("0001")), QStringLiteral("张三|0001|||"));
    EXPECT_FALSE(main().inTransaction());

    // SQLite drops a trigger by its name alone, PostgreSQL also wants the table it belongs to.
    main().run(QStringLiteral("drop trigger refuse") + (kind() == mv::DbKind::Sqlite ? QString() : QStringLiteral(" on tb202301_czyda")));
    // The same rename now succeeds, which it could not if the failed one had left a row 0009
    // behind.
    EXPECT_EQ(OperatorAdmin::RenameOperator(MainConnection(), kPeriod, QStringLiteral("0001"), renamed).saved, 1);
    EXPECT_EQ(row(QStringLiteral("0001")), QStringLiteral("<none>"));
    EXPECT_EQ(row(QStringLiteral("0009")), QStringLiteral("张三|0009|||"));
}

// The writers that have queued for the file database so far (the counter at the start of
// its queue file).
quint64 queuedWriters(const QString &database)
{
    QFile queue(mv::WriteTurns::queuePath(database));
    // Without a queue file the count is 0, and so it is for a file shorter than the eight bytes of
    // the counter.
    if (!queue.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray count = queue.read(8);
    return count.size() == 8 ? qFromLittleEndian<quint64>(count.constData()) : 0;
}

// An operator deleted while another desktop saves the first bill the operator made: the
// question whether the operator made bills waits for that save, and the delete is refused.
TEST_P(OperatorAdminTest, ADeleteMeetsABillSavedMeanwhileOnAnotherDesktop)
{
    if (kind() != mv::DbKind::Sqlite)
        GTEST_SKIP() << "the file database's write lock; on the server a bill save takes no lock the delete could wait for";
    ASSERT_TRUE(
        OperatorAdmin::AddOperator(MainConnection(), kPeriod, {QStringLiteral("0003"), QStringLiteral("某"), QString(), {}, {}}).ok());
    // Keeps the delete from starting before the other thread has its bill written but not
    // committed.
    std::latch holding(1);
    QString error;
    std::thread other([&] {
        // The connection is made inside the thread because Qt lets a database connection be used
        // only in the thread that created it.
        mv::Connection conn(QStringLiteral("otherDesktop"));
        if (!conn.openFile(databaseName(), &error)) {
            // Releases the test's wait when the file does not open; the error is then reported
            // after the join.
            holding.count_down();
            return;
        }
        try {
            mv::Transaction tx(conn);
            conn.run(QStringLiteral("insert into tb202301_fkmx(f_djh,f_zdr) values('000009','0003')"));
            // Read after the insert, so this writer's own place is already counted, and before the
            // latch opens, so the delete's is not. Read later, the count might include the delete,
            // and the loop below would wait out its full minute.
            const quint64 queued = queuedWriters(databaseName());
            holding.count_down();
            // Holds the bill until the delete has queued behind it.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (queuedWriters(databaseName()) == queued && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            // Only now does the bill become visible to others, so a delete that had looked for
            // bills before getting its turn would have missed it.
            tx.commit();
        } catch (const mv::DbError &e) {
            error = e.message();
        }
    });
    holding.wait();
    const TServiceResult r = OperatorAdmin::DeleteOperator(MainConnection(), kPeriod, QStringLiteral("0003"));
    // The join comes before the assertions: it makes the error text safe to read here, and a fatal
    // assertion that returned with the thread still joinable would end the whole program.
    other.join();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(r.status, TServiceResult::Refused) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("无法删除已发生业务的操作员!"));
    EXPECT_EQ(row(QStringLiteral("0003")), QStringLiteral("某|0003|||"));
}

MORVANE_DB_SUITE(OperatorAdminTest);

} // namespace
} // namespace coretest
