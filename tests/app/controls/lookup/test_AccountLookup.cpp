// The accounting-subject lookup over the accounting product's own database, and the bank
// accounts of a department.
#include "LookupTestSupport.h"

#include "Registry.h"
#include "cls_LinkUnit.h"

#include <QDir>

using namespace lookuptest;

namespace {

const QColor kTip(0xFF, 0xFF, 0xE1);

// Two connections are in play: main() holds the archives, bank accounts among them, and
// DM->conn_Account holds the accounting subjects. A test starts a subject lookup through subject()
// and finds the result in info, either at once or after a key on the list.
class AccountLookup : public LookupDbTest {
protected:
    void SetUp() override
    {
        LookupDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Runs after the base SetUp, since it needs the data module, the test's folder and the
        // kind of database under test.
        createAccountingDatabase();
        link = std::make_unique<TLink>();
        ASSERT_TRUE(host.showActive());
    }
    // The lookup is destroyed while the data module and its connections are still there; the base
    // class takes those down afterwards.
    void TearDown() override
    {
        link.reset();
        LookupDbTest::TearDown();
    }

    // The accounting product's database: on the file kind a set file holding the balances
    // and, in the product's folder, the system file with the current year and month; on the
    // server kind one database with the set's settings and balances.
    void createAccountingDatabase()
    {
        // The registry key tells the lookup where to connect, so what is written there must match
        // what is created here. The set id 001 reappears in each derived name: QR001.mdb for the
        // set file and ID001_ before the tables.
        mv::Connection &acc = DM->conn_Account;
        QString error;
        mv::Registry reg;
        ASSERT_TRUE(reg.openKey(QStringLiteral("AccountInterFace"), true));
        ASSERT_TRUE(reg.writeString(QStringLiteral("ZTID"), QStringLiteral("001")));
        // 0 stands for the file kind and 1 for the server kind; the lookup chooses by it which of
        // the other values to read.
        ASSERT_TRUE(reg.writeInteger(QStringLiteral("DBType"), kind() == mv::DbKind::Sqlite ? 0 : 1));
        if (kind() == mv::DbKind::Sqlite) {
            QDir().mkpath(path(QStringLiteral("zw")));
            ASSERT_TRUE(reg.writeString(QStringLiteral("Path"), path(QStringLiteral("zw")) + QLatin1Char('/')));
            {
                // The system file is spelt in capitals here; the lookup finds it anyway.
                mv::Connection system(QStringLiteral("test_account_system"));
                ASSERT_TRUE(system.openFile(path(QStringLiteral("zw/QUARNWIN.MDB")), &error)) << error.toStdString();
                // The connection lives in this block only, so the system file is closed again
                // before a lookup opens it.
                system.run(QStringLiteral("create table ZTGL (ZTID varchar(10), ZTMC varchar(40), DQKJN int, DQKJY int)"));
                // The row is keyed ID001 while the registry holds 001. Year 2023 and month 1
                // decide which balance rows count as current.
                system.run(QStringLiteral("insert into ZTGL values ('ID001', '测试帐套', 2023, 1)"));
            }
            ASSERT_TRUE(acc.openFile(path(QStringLiteral("zw/QR001.mdb")), &error)) << error.toStdString();
        } else {
            const mv::ServerParams p = serverParams(databaseName());
            // Host, port and database travel in one value, in the form host:port/database.
            ASSERT_TRUE(reg.writeString(QStringLiteral("ServerName"),
                                        p.host + QLatin1Char(':') + QString::number(p.port) + QLatin1Char('/') + p.database));
            ASSERT_TRUE(reg.writeString(QStringLiteral("UserName"), p.user));
            ASSERT_TRUE(reg.writeString(QStringLiteral("PassWord"), p.password));
            ASSERT_TRUE(acc.openServer(p, &error)) << error.toStdString();
            // The server kind keeps the current year and month in a table of the set itself, where
            // the file kind has one row per set in ZTGL.
            acc.run(QStringLiteral("create table ID001_XTSZ (DQKJN int, DQKJY int)"));
            acc.run(QStringLiteral("insert into ID001_XTSZ values (2023, 1)"));
        }
        acc.run(QStringLiteral("create table ID001_YE (KMDM varchar(20), KMMC varchar(40), KMFL varchar(10), "
                               "KMJB int, SFMJ int, KJN int, KJY int)"));
        // SFMJ of 1 marks a subject that has a next level, the reverse of f_mj in the archives,
        // where 1 is a leaf. 1003 belongs to month 12 of 2022 and is there to be left out.
        const QVariantList rows[] = {
            {QStringLiteral("1001"), QStringLiteral("现金"), QStringLiteral("资产"), 1, 0, 2023, 1},
            {QStringLiteral("1002"), QStringLiteral("银行存款"), QStringLiteral("资产"), 1, 1, 2023, 1},
            {QStringLiteral("100201"), QStringLiteral("工行"), QStringLiteral("资产"), 2, 0, 2023, 1},
            {QStringLiteral("100202"), QStringLiteral("建行"), QStringLiteral("资产"), 2, 0, 2023, 1},
            {QStringLiteral("1003"), QStringLiteral("旧科目"), QStringLiteral("资产"), 1, 0, 2022, 12},
            {QStringLiteral("2202"), QStringLiteral("应付账款"), QStringLiteral("负债"), 1, 0, 2023, 1},
        };
        for (const QVariantList &r : rows)
            acc.run(QStringLiteral("insert into ID001_YE values (?,?,?,?,?,?,?)"), r);
    }

    // Starts a lookup by code. The list may still be open when this returns, and info is then
    // filled by a later Return on a row.
    void subject(const QString &text) { link->LookupAccountSubject(0, text, host.panel, info, 10, 30, host.edit, host.next, kTip); }

    HostWindow host;
    std::unique_ptr<TLink> link;
    TKJKMInfo info;
};

} // namespace

TEST_P(AccountLookup, ALeafSubjectTypedInFullSettlesWithoutList)
{
    subject(QStringLiteral("1001"));
    EXPECT_FALSE(link->ListVisible());
    EXPECT_EQ(info.KMDM, QStringLiteral("1001"));
    EXPECT_EQ(info.KMMC, QStringLiteral("现金"));
    EXPECT_EQ(info.KMFL, QStringLiteral("资产"));
    EXPECT_EQ(info.KMJB, 1);
    EXPECT_EQ(info.SFMJ, 0);
    // Level 0 is the resting state: a settled lookup leaves nothing behind that could steer the
    // next one.
    EXPECT_EQ(link->Level, 0);
    EXPECT_TRUE(host.next->hasFocus());
}

TEST_P(AccountLookup, ASubjectWithANextLevelOpensItAndASubSubjectSettles)
{
    subject(QStringLiteral("100"));
    ASSERT_TRUE(link->ListVisible());
    // Only the current year and month count, and only the shallowest level under the prefix.
    EXPECT_EQ(rowsOf(*link), (QStringList{QStringLiteral("1001|现金|资产"), QStringLiteral("1002|银行存款|资产")}));
    // Row 1 is 1002. Its SFMJ is 1, so Return lists level 2 below it and leaves the record empty
    // until a subject without a next level is picked.
    link->ListView->setCurrentItem(link->ListView->topLevelItem(1));
    press(link->ListView, Qt::Key_Return);
    EXPECT_EQ(rowsOf(*link), (QStringList{QStringLiteral("100201|工行|资产"), QStringLiteral("100202|建行|资产")}));
    EXPECT_TRUE(info.KMDM.isEmpty());
    link->ListView->setCurrentItem(link->ListView->topLevelItem(1));
    press(link->ListView, Qt::Key_Return);
    EXPECT_FALSE(link->ListVisible());
    EXPECT_EQ(info.KMDM, QStringLiteral("100202"));
    EXPECT_EQ(info.KMJB, 2);
    EXPECT_EQ(info.SFMJ, 0);
    EXPECT_EQ(link->Level, 0);

    // A single row that opens a level is listed, not settled.
    subject(QStringLiteral("1002"));
    EXPECT_EQ(rowsOf(*link), QStringList{QStringLiteral("1002|银行存款|资产")});
    EXPECT_TRUE(info.KMDM.isEmpty());
}

// The shared connection is first pointed at a file without subject tables and then closed. Both
// lookups succeed only if each one connects anew from the registry values.
TEST_P(AccountLookup, TheLookupConnectsFromTheKeyWhereverTheSharedConnectionWasLeft)
{
    QString error;
    ASSERT_TRUE(DM->conn_Account.openFile(path(QStringLiteral("elsewhere.db")), &error)) << error.toStdString();
    subject(QStringLiteral("2202"));
    EXPECT_EQ(info.KMDM, QStringLiteral("2202"));
    DM->conn_Account.close();
    subject(QStringLiteral("1001"));
    EXPECT_EQ(info.KMDM, QStringLiteral("1001"));
}

// 1003 does exist, but only for an earlier month, so it counts as missing just as the prefix 9
// does.
TEST_P(AccountLookup, NoSubjectUnderThePrefixShowsNothing)
{
    subject(QStringLiteral("1003"));
    EXPECT_FALSE(link->ListVisible());
    EXPECT_TRUE(info.KMDM.isEmpty());
    subject(QStringLiteral("9"));
    EXPECT_FALSE(link->ListVisible());
}

// The set id becomes part of table names, which cannot be bound as values, so only a plain name is
// accepted. A missing id reads back as empty and is refused the same way. Both errors reach the
// caller as exceptions, since the lookup was called directly and not from a key on the list.
TEST_P(AccountLookup, AnAccountSetIdThatIsNoPlainNameIsRefused)
{
    mv::Registry reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("AccountInterFace"), true));
    ASSERT_TRUE(reg.writeString(QStringLiteral("ZTID"), QStringLiteral("1 or 1=1")));
    EXPECT_THROW(subject(QStringLiteral("1")), mv::DbError);
    ASSERT_TRUE(reg.deleteValue(QStringLiteral("ZTID")));
    EXPECT_TRUE(ReadAccountSetId().isEmpty());
    EXPECT_THROW(subject(QStringLiteral("1")), mv::DbError);
}

// Department 001 has two accounts at the same bank, so the bank's name alone cannot identify a
// pick. Choosing the third row must bring account 333 and its phone, not those of 111.
TEST_P(AccountLookup, BankAccountsOfTheDepartmentAndThePickedAccountItself)
{
    addBank(QStringLiteral("001"), QStringLiteral("中国银行"), QStringLiteral("111"), QStringLiteral("81"));
    addBank(QStringLiteral("001"), QStringLiteral("中国工商银行"), QStringLiteral("222"), QStringLiteral("82"));
    addBank(QStringLiteral("001"), QStringLiteral("中国银行"), QStringLiteral("333"), QStringLiteral("83"));
    addBank(QStringLiteral("002"), QStringLiteral("中国银行"), QStringLiteral("444"), QStringLiteral("84"));
    TDataSet ds(&main());
    TBMYHInfo bank;
    auto lookup = [&](const QString &text, const QString &dept) {
        link->LookupDepartmentBank(0, text, dept, &ds, host.panel, 0, 0, 0, 0, bank, host.edit, host.next, kTip);
    };
    lookup(QStringLiteral("中国"), QStringLiteral("001"));
    EXPECT_EQ(rowsOf(*link),
              (QStringList{QStringLiteral("中国工商银行|222"), QStringLiteral("中国银行|111"), QStringLiteral("中国银行|333")}));
    // The department of the last bank lookup is kept in this global, outside the lookup object.
    EXPECT_EQ(BankDeptCode, QStringLiteral("001"));
    link->ListView->setCurrentItem(link->ListView->topLevelItem(2));
    press(link->ListView, Qt::Key_Return);
    EXPECT_FALSE(link->ListVisible());
    EXPECT_EQ(bank.f_khh, QStringLiteral("中国银行"));
    EXPECT_EQ(bank.f_zh, QStringLiteral("333"));
    EXPECT_EQ(bank.f_dh, QStringLiteral("83"));
    EXPECT_EQ(bank.f_dz, QStringLiteral("地址333"));
    // The pick fills the account's fields but leaves the department code of the record empty.
    EXPECT_TRUE(bank.f_bmbm.isEmpty());
    EXPECT_TRUE(host.next->hasFocus());

    // Department 002 has one matching account, so it settles without a list.
    lookup(QStringLiteral("中"), QStringLiteral("002"));
    EXPECT_FALSE(link->ListVisible());
    EXPECT_EQ(bank.f_zh, QStringLiteral("444"));

    lookup(QStringLiteral("农业"), QStringLiteral("001"));
    EXPECT_FALSE(link->ListVisible());
    // A search that finds nothing clears the record; the 444 of the lookup before must not remain.
    EXPECT_TRUE(bank.f_zh.isEmpty());

    // The next lookup of another kind starts afresh with its own columns.
    addStoreRoom(QStringLiteral("01"), QStringLiteral("一号库"));
    addStoreRoom(QStringLiteral("02"), QStringLiteral("二号库"));
    TCangKuInfo room;
    // The same list widget is used again, so the bank columns have to give way to those of the
    // store rooms.
    link->LookupStoreRoom(0, QStringLiteral("0"), &ds, host.panel, 0, 0, 0, 0, room, host.edit, host.next, kTip);
    EXPECT_EQ(link->ListView->headerItem()->text(0), QStringLiteral("仓库编码"));
    EXPECT_EQ(rowsOf(*link).size(), 2);
}

// TEST_P cases run only once instantiated; this does it for the database kinds that the fixture
// tells apart through kind().
MORVANE_DB_SUITE(AccountLookup);
