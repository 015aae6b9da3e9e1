// The accounting link's test fixture: our program database of the period 202605 and a
// seeded accounting database of the same kind (files in the test's folder, or tables in the
// same server database), set up in the key AccountInterFace, holding vouchers 1 to 12.
#pragma once

#include "AppTestSupport.h"

#include "Registry.h"
#include "fun_AccountConnection.h"
#include "fun_SubjectMapStore.h"
#include "fun_VoucherRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>

using namespace links;

namespace accounting_test {

// The helpers below spell their tables as tb202605_..., so a change of P needs the same change in
// their SQL.
const QString P = QStringLiteral("202605");

// A test seeds source rows with map(), inStore(), outStore() and payment(), turns a request() into
// vouchers with run(), and reads the result back through lines() and headers(). Those two open
// their own connection from settings, so they see what is stored in the accounting set and not the
// state of the run.
class AccountingTest : public apptest::ProgramDbTest {
protected:
    void SetUp() override
    {
        SetUpProgramDatabase(P, QStringLiteral("20260501"));
        // A skip or fatal failure inside the base set-up only returns from that function, so it
        // has to be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        settings = makeSettings(QStringLiteral("0001"));
        CreateAccountingDatabase(settings, QStringLiteral("测试帐套"), 2026, 5);
        // An empty text means the settings were stored; any other return fails here and is
        // printed.
        ASSERT_EQ(WriteAccountSettings(settings), QString());
        // Vouchers 1 to 12 of the accounting period, and one of another month.
        mv::Connection a(QStringLiteral("acc_setup"));
        ASSERT_TRUE(ConnectAccountSet(a, settings));
        // With 1 to 12 taken in May, headers() can tell new vouchers by PZH > 12.
        for (int n = 1; n <= 12; ++n)
            a.run(QStringLiteral("insert into ID0001_PZGL_M (PZH, KJN, KJY) values (?, 2026, 5)"), {n});
        // Number 40 belongs to April: a highest number taken without regard to the month would be
        // 40 instead of 12.
        a.run(QStringLiteral("insert into ID0001_PZGL_M (PZH, KJN, KJY) values (40, 2026, 4)"));
    }

    // The settings follow the database kind under test: dbType 0 uses only a path, dbType 1 a
    // server with user and password.
    AccountSettings makeSettings(const QString &set)
    {
        AccountSettings s;
        s.setId = set;
        if (kind() == mv::DbKind::Sqlite) {
            s.dbType = 0;
            // The path must end in "/DataBase/": the window tests cut these ten characters off to
            // get the text of the path edit.
            s.path = workDir() + QStringLiteral("/Vossik/DataBase/");
        } else {
            s.dbType = 1;
            const mv::ServerParams p = mv::ServerParams::fromDsn(mvtest::DatabaseTest::serverDsn());
            // The form is host:port/database, for example db:1433/t1. The database is the
            // program's own, and a window test swaps the part after the slash to get one that does
            // not exist.
            s.server = p.host + QLatin1Char(':') + QString::number(p.port) + QLatin1Char('/') + databaseName();
            s.user = p.user;
            s.password = p.password;
        }
        return s;
    }

    // The kind goes into f_lb and decides what code means: map(3, QString(), "17", "2171") gives
    // the rate 17 the subject 2171.
    void map(int kind, const QString &dept, const QString &code, const QString &subject)
    {
        main().run(QStringLiteral("insert into tbkjkmdz (f_lb, f_bmbm, f_xtbm, f_kmdm) values (?, ?, ?, ?)"), {kind, dept, code, subject});
    }
    void inStore(const QString &date, const QString &dept, const QString &sup, const QString &mat, double je, double sj, double rate,
                 const QString &live = QStringLiteral("0"))
    {
        main().run(QStringLiteral("insert into tb202605_clrk (f_djh, f_dnxh, f_rkrq, f_bmbm, f_gysbm, f_clbm, f_je, f_sj, "
                                  "f_clsl, f_scbz, f_ckbm, f_cwbm) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '01', '01')"),
                   {QStringLiteral("R%1").arg(++seq), 1, date, dept, sup, mat, je, sj, rate, live});
    }
    // The date is fixed at 10 May, inside the range of request(); only department, material and
    // cost vary.
    void outStore(const QString &dept, const QString &mat, double cb)
    {
        main().run(QStringLiteral(
                       "insert into tb202605_clck (f_djh, f_dnxh, f_ckrq, f_bmbm, f_clbm, f_cb, f_scbz, f_ckbm, f_cwbm, f_cklxbm, f_dj) "
                       "values (?, 1, '20260510', ?, ?, ?, '0', '01', '01', 0, 0)"),
                   {QStringLiteral("C%1").arg(++seq), dept, mat, cb});
    }
    // The date is fixed at 12 May, inside the range of request().
    void payment(const QString &dept, const QString &sup, const QString &account, int method, double amount)
    {
        main().run(QStringLiteral("insert into tb202605_fkmx (f_djh, f_djrq, f_fkbm, f_gysbm, f_skzh, f_fkfs, f_fkje, f_scbz) "
                                  "values (?, '20260512', ?, ?, ?, ?, ?, '0')"),
                   {QStringLiteral("F%1").arg(++seq), dept, sup, account, method, amount});
    }

    // Covers the whole of May. The three flags are plain bools in the order in-store, requisition,
    // payment, so a swapped pair still compiles.
    VoucherRequest request(bool in, bool req, bool pay)
    {
        VoucherRequest r;
        r.beginText = QStringLiteral("2026.05.01");
        r.endText = QStringLiteral("2026.05.31");
        r.mode = 0;
        r.inStore = in;
        r.requisition = req;
        r.payment = pay;
        // The blanks around the name are passed on as they are; the ZZR field in headers() shows
        // what the run made of them.
        r.preparer = QStringLiteral(" 张三 ");
        r.period = P;
        return r;
    }

    // Each call builds a fresh VoucherRun, so a second run in a test shares only the databases
    // with the first. failKind is set before Run() starts.
    VoucherResult run(const VoucherRequest &r, int failKind = -1)
    {
        VoucherRun vr(main(), DM->conn_Account);
        vr.failKind = failKind;
        return vr.Run(r);
    }

    // Lines of the run's vouchers: number|page|line|flag|summary|subject|amount.
    // The rows of a query on the accounting set's own database.
    QList<QVariantList> accountRows(const QString &sql)
    {
        mv::Connection a(QStringLiteral("acc_read"));
        // An ASSERT cannot stand in a function that returns a value, so a failed connection is
        // recorded and the query is still tried.
        EXPECT_TRUE(ConnectAccountSet(a, settings));
        QSqlQuery q = a.query(sql);
        QList<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            // The values are copied out because the query and its connection end with this
            // function.
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            rows << row;
        }
        return rows;
    }
    QStringList lines()
    {
        // The indexes below follow this column order. Sorting by voucher, page and line lets tests
        // compare whole lists.
        const auto rows = accountRows(QStringLiteral("select PZH, PZFYH, PZFYXH, JDBZ, ZY, KMDM, JE, KJN, KJY, PZLX, DFKM, SL, WBJE, JSFS "
                                                     "from ID0001_PZGL_D order by PZH, PZFYH, PZFYXH"));
        QStringList out;
        for (const QVariantList &v : rows) {
            const auto value = [&v](int i) { return v[i]; };
            // Values that must be the same on all lines are checked here and left out of the text.
            EXPECT_EQ(value(7).toInt(), 2026);
            EXPECT_EQ(value(8).toInt(), 5);
            EXPECT_EQ(value(9).toString(), QString());
            EXPECT_EQ(value(11).toDouble(), 0.0);
            // The strings go in through one arg() call, so a summary holding a percent marker is
            // not filled in again. Amounts get two fixed decimals: 1234.5 reads 1234.50.
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(value(0).toInt())
                       .arg(value(1).toInt())
                       .arg(value(2).toInt())
                       .arg(value(3).toString(), value(4).toString(), value(5).toString(), QString::number(value(6).toDouble(), 'f', 2));
        }
        return out;
    }
    QStringList headers()
    {
        // Leaves out the seeded vouchers, 1 to 12 by number and 40 by month, so an empty list
        // means that no voucher was added for May.
        const auto rows = accountRows(QStringLiteral("select PZH, PZRQ, KJN, KJY, YSPZZS, PZZT, ZZR, PZBZ from ID0001_PZGL_M "
                                                     "where PZH > 12 and KJY = 5 order by PZH"));
        QStringList out;
        for (const QVariantList &v : rows) {
            const auto value = [&v](int i) { return v[i]; };
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                       .arg(value(0).toInt())
                       .arg(value(1).toString())
                       .arg(value(2).toInt())
                       .arg(value(3).toInt())
                       .arg(value(4).toInt())
                       .arg(value(5).toString(), value(6).toString())
                       .arg(value(7).toInt());
        }
        return out;
    }
    // The flag that expectBalanced() counts as plus. It differs by database kind, so expected
    // lines should be built with D() and C() and not with literals.
    QString D() const { return kind() == mv::DbKind::Sqlite ? QStringLiteral("J") : QStringLiteral("0"); }
    // On SQLite this is the letter D, which is not what D() returns.
    QString C() const { return kind() == mv::DbKind::Sqlite ? QStringLiteral("D") : QStringLiteral("1"); }

    // Every voucher balances.
    void expectBalanced()
    {
        // Sums by voucher number: a D() line of 113.00 with two others of 100.00 and 13.00 nets to
        // 0. Any flag other than D() counts as minus, and a summary containing '|' would shift the
        // fields.
        QMap<int, double> net;
        for (const QString &l : lines()) {
            const QStringList f = l.split(QLatin1Char('|'));
            net[f[0].toInt()] += (f[3] == D() ? 1 : -1) * f[6].toDouble();
        }
        // The tolerance is below one cent and absorbs only floating-point error. With no lines the
        // loop checks nothing, so a test must also look at the lines themselves.
        for (auto it = net.begin(); it != net.end(); ++it)
            EXPECT_NEAR(it.value(), 0.0, 0.001) << "voucher " << it.key();
    }

    AccountSettings settings;
    // Shared by the three row helpers, so document numbers do not repeat within a test: R1, C2,
    // F3.
    int seq = 0;
};

} // namespace accounting_test
