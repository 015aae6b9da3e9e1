// A service reads and writes only through the connection it is handed. Each test here hands a
// second database (another file, another server database) while the program's own connection
// stays open on the first, different in what matters, so a read or write that went to the
// program's connection shows; and the services answer with no data module at all.
#include "ArchiveServiceSupport.h"

#include "dmd_ArchivesDataModule.h"
#include "fun_DepartmentService.h"
#include "fun_FlatArchiveService.h"
#include "fun_MaterialService.h"
#include "fun_OperationLog.h"
#include "fun_SQLPublic.h"
#include "fun_SupplierService.h"

#include <QCoreApplication>
#include <atomic>
#include <functional>
#include <utility>

namespace {

using archivetest::ArchiveDbTest;

std::atomic<int> g_sideCounter{0};

// A material as its window hands it over: every number given.
TMaterialInfo materialInfo(const QString &code, const QString &name)
{
    TMaterialInfo m;
    m.f_clbm = code;
    m.f_clmc = name;
    for (QString *number : {&m.f_clsl, &m.f_dwbl2, &m.f_dwbl3, &m.f_zhjj, &m.f_jhcb, &m.f_zgkc, &m.f_zdkc, &m.f_cllb, &m.f_bzq})
        *number = QStringLiteral("0");
    return m;
}

// The program's data module out of sight while it lives (and the archive data module gone):
// whatever reached for either would find none.
class NoDataModule {
public:
    NoDataModule() : m_dm(std::exchange(DM, nullptr)) { FreePOSDM(); }
    ~NoDataModule()
    {
        FreePOSDM();
        DM = m_dm;
    }
    NoDataModule(const NoDataModule &) = delete;
    NoDataModule &operator=(const NoDataModule &) = delete;

private:
    TDM *m_dm;
};

class HandedConnectionTest : public ArchiveDbTest {
protected:
    void SetUp() override
    {
        ArchiveDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_side = std::make_unique<mv::Connection>(
            QStringLiteral("side_%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_sideCounter));
        QString error;
        if (kind() == mv::DbKind::Sqlite) {
            ASSERT_TRUE(m_side->openFile(path(QStringLiteral("side.db")), &error)) << error.toStdString();
            CreateDatabaseObjects(*m_side);
            return;
        }
        // The second server database is a copy of the program's made the same way.
        const QString made = programDatabaseTemplate(&error);
        ASSERT_FALSE(made.isEmpty()) << error.toStdString();
        m_sideName = QStringLiteral("mvside_%1_%2").arg(QCoreApplication::applicationPid()).arg(g_sideCounter.load());
        ASSERT_TRUE(mvtest::serverAdminExec(QStringLiteral("create database ") + m_sideName + QStringLiteral(" template ") + made
                                                + QStringLiteral(" strategy file_copy"),
                                            &error))
            << error.toStdString();
        ASSERT_TRUE(m_side->openServer(serverParams(m_sideName), &error)) << error.toStdString();
    }
    void TearDown() override
    {
        if (m_side)
            m_side->close();
        m_side.reset();
        if (!m_sideName.isEmpty())
            mvtest::serverAdminExec(QStringLiteral("drop database if exists ") + m_sideName + QStringLiteral(" with (force)"), nullptr);
        ArchiveDbTest::TearDown();
    }

    mv::Connection &side() { return *m_side; }
    static int countOn(mv::Connection &conn, const QString &sql, const QVariantList &values = {})
    {
        return conn.scalar(sql, values).toInt();
    }
    static void addLogRow(mv::Connection &conn, const QString &entered, const QString &left)
    {
        conn.run(QStringLiteral("insert into tb202301_czrz (f_czybm,f_qxbm,f_jrsj,f_tcsj,f_bz) values('ADMIN','0602',?,?,'')"),
                 {entered, left});
    }
    static int logRows(mv::Connection &conn) { return countOn(conn, QStringLiteral("select count(*) from tb202301_czrz")); }
    static int materials(mv::Connection &conn, const QString &code)
    {
        return countOn(conn, QStringLiteral("select count(*) from tb202301_clda where f_clbm=?"), {code});
    }

private:
    std::unique_ptr<mv::Connection> m_side;
    QString m_sideName;
};

// The log of the handed database is cleared by its own periods: the program's database knows
// no period over the days, and its rows stay.
TEST_P(HandedConnectionTest, LogDeleteClearsTheHandedDatabaseByItsOwnPeriods)
{
    for (mv::Connection *c : {&main(), &side()})
        addLogRow(*c, QStringLiteral("202301100800"), QStringLiteral("202301100900"));
    // A new database's first period starts on the day it was made: the days are set here.
    side().run(QStringLiteral("update tbxtjzq set f_qsrq='20230101' where f_jzq='202301'"));
    main().run(QStringLiteral("update tbxtjzq set f_qsrq='20230201' where f_jzq='202301'"));

    const TServiceResult result = query::DeleteLogRows(side(), QStringLiteral("20230105"), QStringLiteral("20230115"));

    EXPECT_EQ(result.status, TServiceResult::Done) << result.message.toStdString();
    EXPECT_EQ(logRows(side()), 0);
    EXPECT_EQ(logRows(main()), 1);
}

// The material save's refusal rules are read from the database it saves to: there the parent
// has stock movements; in the program's database it has none.
TEST_P(HandedConnectionTest, MaterialSaveReadsItsRefusalRulesFromTheHandedDatabase)
{
    for (mv::Connection *c : {&main(), &side()})
        c->run(QStringLiteral("insert into tb202301_clda (f_clbm,f_clmc,f_cltm,f_jb,f_mj) values ('001','钢材','',1,1)"));
    side().run(QStringLiteral("insert into tb202301_clyhj (f_ckbm,f_cwbm,f_clbm,f_rksl) values ('01','','001',5)"));

    const TServiceResult result = MaterialService::Save(side(), kPeriod, materialInfo(QStringLiteral("001001"), QStringLiteral("圆钢")),
                                                        QByteArray());

    EXPECT_EQ(result.status, TServiceResult::Refused);
    EXPECT_EQ(result.message, QStringLiteral("此材料已有业务发生，不能增加次级材料！"));
    EXPECT_EQ(materials(side(), QStringLiteral("001001")), 0);
    EXPECT_EQ(materials(main(), QStringLiteral("001001")), 0);
}

// Services called with no data module at all, on the handed database: each answers with its
// result and writes there.
struct TServiceRow {
    const char *name;
    std::function<void(mv::Connection &)> before; // on the handed database
    std::function<TServiceResult(mv::Connection &)> call;
    std::function<bool(mv::Connection &)> written; // true when the handed database shows the work
};

const QString kRowPeriod = QStringLiteral("202301");

const TServiceRow kServiceRows[] = {
    {"log_delete",
     [](mv::Connection &c) {
         c.run(QStringLiteral("insert into tb202301_czrz (f_czybm,f_qxbm,f_jrsj,f_tcsj,f_bz) "
                              "values('ADMIN','0602','202301100800','202301100900','')"));
         c.run(QStringLiteral("update tbxtjzq set f_qsrq='20230101' where f_jzq='202301'"));
     },
     [](mv::Connection &c) { return query::DeleteLogRows(c, QStringLiteral("20230105"), QStringLiteral("20230115")); },
     [](mv::Connection &c) { return c.scalar(QStringLiteral("select count(*) from tb202301_czrz")).toInt() == 0; }},
    {"material_save", nullptr,
     [](mv::Connection &c) {
         return MaterialService::Save(c, kRowPeriod, materialInfo(QStringLiteral("002"), QStringLiteral("木材")), QByteArray());
     },
     [](mv::Connection &c) { return c.scalar(QStringLiteral("select count(*) from tb202301_clda where f_clbm='002'")).toInt() == 1; }},
    {"material_delete",
     [](mv::Connection &c) {
         c.run(QStringLiteral("insert into tb202301_clda (f_clbm,f_clmc,f_cltm,f_jb,f_mj) values ('003','铜材','',1,1)"));
     },
     [](mv::Connection &c) { return MaterialService::Delete(c, kRowPeriod, QStringLiteral("003")); },
     [](mv::Connection &c) { return c.scalar(QStringLiteral("select count(*) from tb202301_clda where f_clbm='003'")).toInt() == 0; }},
    {"department_save", nullptr,
     [](mv::Connection &c) {
         return DepartmentService::Save(c, kRowPeriod, {QStringLiteral("009"), QStringLiteral("九部"), QString()});
     },
     [](mv::Connection &c) { return c.scalar(QStringLiteral("select count(*) from tb202301_bmda where f_bmbm='009'")).toInt() == 1; }},
    {"supplier_save", nullptr,
     [](mv::Connection &c) {
         TGoodsSupplierInfo info;
         info.f_gysbm = QStringLiteral("009");
         info.f_gysmc = QStringLiteral("九号供应商");
         return SupplierService::Save(c, kRowPeriod, info);
     },
     [](mv::Connection &c) { return c.scalar(QStringLiteral("select count(*) from tb202301_gysda where f_gysbm='009'")).toInt() == 1; }},
    {"store_room_delete",
     [](mv::Connection &c) { c.run(QStringLiteral("insert into tb202301_ckda (f_ckbm,f_ckmc) values ('98','旧库')")); },
     [](mv::Connection &c) { return StoreRoomService::Delete(c, kRowPeriod, QStringLiteral("98")); },
     [](mv::Connection &c) { return c.scalar(QStringLiteral("select count(*) from tb202301_ckda where f_ckbm='98'")).toInt() == 0; }},
};

class HandedServiceTest : public HandedConnectionTest {};

TEST_P(HandedServiceTest, AnswersOnTheHandedDatabaseWithNoDataModule)
{
    const TServiceRow &row = mvtest::currentRow(kServiceRows);
    if (row.before)
        row.before(side());
    TServiceResult result;
    {
        NoDataModule none;
        ASSERT_NO_THROW(result = row.call(side()));
    }
    EXPECT_EQ(result.status, TServiceResult::Done) << result.message.toStdString();
    EXPECT_TRUE(row.written(side()));
}

} // namespace

MORVANE_DB_SUITE(HandedConnectionTest);
MORVANE_DB_ROWS(HandedServiceTest, kServiceRows);
