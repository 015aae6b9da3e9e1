// The schema upgrade: a new database taken back to an older release (what later releases
// added dropped again, what they changed put back) is upgraded and, after the core's column
// check, has the tables, columns, keys and indexes of a new database; a failure forced in
// each transaction group takes back that group alone.
#include "MaintenanceTestSupport.h"

#include "fun_MaintenanceSql.h"
#include "fun_SQLPublic.h"
#include "fun_SchemaUpgrade.h"
#include "TableShape.h"
#include "fun_Version.h"
#include "fun_PublicUnit.h"
#include "SchemaTakeBack.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSqlQuery>

using namespace mainttest;

namespace {

// Every table with its columns (order aside), key and indexes, as the catalogue tells them.
// The file database keeps no lengths, so there a declared length is no part of the shape.
QMap<QString, QStringList> SchemaOf(mv::Connection &conn)
{
    static const QRegularExpression length(QStringLiteral("\\(\\d+\\)"));
    QMap<QString, QStringList> schema;
    for (const QString &t : GetTableNames(conn)) {
        const mv::TTableShape s = mv::ReadTableShape(conn, t);
        QStringList lines;
        for (const mv::TColumnShape &c : s.columns)
            lines.append(QStringLiteral("column %1 %2%3 default %4")
                             .arg(c.name.toLower(), conn.kind() == mv::DbKind::Sqlite ? c.type.toLower().remove(length) : c.type.toLower(),
                                  c.notNull ? QStringLiteral(" not null") : QString(), c.defaultText));
        lines.sort();
        lines.append(QStringLiteral("key %1 (%2)").arg(s.keyName.toLower(), s.keyColumns.join(',').toLower()));
        for (const QString &ix : s.indexNames)
            lines.append(QStringLiteral("index ") + ix.toLower());
        schema.insert(t.toLower(), lines);
    }
    return schema;
}

class SchemaUpgradeTest : public MaintenanceDbTest {
protected:
    const QStringList periods = {kOld, kNext};

    void SetUp() override
    {
        MaintenanceDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        mv::Connection &c = main();
        mv::Transaction tx(c);
        ASSERT_TRUE(CreatePeriodTables(kNext, c));
        c.run("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq,f_bz) values(?,?,?,'')", {kNext, "20240201", "99999999"});
        for (const QString &p : periods) {
            put(table(p, "_clrk"), {{"f_djh", "R1"}, {"f_dnxh", 1}, {"f_je", 100.05}, {"f_clsl", 17}, {"f_sj", 17.01}});
            put(table(p, "_clrk"), {{"f_djh", "R1"}, {"f_dnxh", 2}, {"f_je", 3}, {"f_clsl", 17}, {"f_sj", 0.51}});
            put(table(p, "_clsy"), {{"f_djh", "S1"}, {"f_dnxh", 1}, {"f_sl", -2}, {"f_bzsl", -4}});
            put(table(p, "_pdsy"), {{"f_pdrq", "20240105"}, {"f_clbm", "01"}, {"f_zmsl", 3}});
            // Confirmation columns come without values when the column check adds them.
            c.run("update " + table(p, "_clrk") + " set f_qrr=null, f_qrrq=null, f_qrbz=null");
        }
        tx.commit();
        newSchema = SchemaOf(c);
        newData = data();
    }

    // Rows the steps change or must keep.
    QStringList data()
    {
        QStringList rows;
        for (const QString &p : periods)
            for (const char *suffix : {"_clrk", "_clsy", "_pdsy"})
                rows += DumpTable(main(), table(p, suffix));
        rows += DumpTable(main(), "tbqx");
        rows += DumpTable(main(), "tbczyqx");
        for (const char *name : {"KHJB", "XMCBJB", "SJKBBH"})
            rows.append(QString::fromLatin1(name) + '=' + GetSysParam(QString::fromLatin1(name), main()));
        return rows;
    }

    void dropColumn(const QString &t, const char *column)
    {
        main().run("alter table " + t + " drop column " + QString::fromLatin1(column));
    }
    void takeBackTo(const QString &version) { TakeBackToRelease(main(), periods, version); }

    // The upgrade, then the column check as the start goes on after it.
    TSchemaUpgradeResult upgrade(const QString &version, const TUpgradeProgress &progress = {})
    {
        const TSchemaUpgradeResult r = RunSchemaUpgrade(main(), version, progress);
        if (r.ok)
            UpgradeSchema(main());
        return r;
    }

    // The tables whose shape differs from a new database's, each with what differs.
    QStringList differences(const QMap<QString, QStringList> &now) const
    {
        QStringList out;
        QStringList tables = newSchema.keys() + now.keys();
        tables.removeDuplicates();
        for (const QString &t : tables) {
            if (!now.contains(t) || !newSchema.contains(t)) {
                out.append(t + (now.contains(t) ? " added" : " missing"));
                continue;
            }
            for (const QString &line : newSchema[t])
                if (!now[t].contains(line))
                    out.append(t + " lacks " + line);
            for (const QString &line : now[t])
                if (!newSchema[t].contains(line))
                    out.append(t + " has " + line);
        }
        return out;
    }

    QMap<QString, QStringList> newSchema;
    QStringList newData;
};

TEST_P(SchemaUpgradeTest, EveryOlderReleaseEndsWithTheSchemaOfANewDatabase)
{
    // Each release is taken back from the database the last upgrade left, so each upgrade
    // also starts from what the one before made.
    for (const char *release : {"8.1.0", "8.1.3", "8.1.12", "8.1.19"}) {
        SCOPED_TRACE(release);
        takeBackTo(QString::fromLatin1(release));
        ASSERT_NE(SchemaOf(main()), newSchema) << "the fixture is older";
        const TSchemaUpgradeResult r = upgrade(QString::fromLatin1(release));
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.version, "8.1.20");
        EXPECT_EQ(differences(SchemaOf(main())), QStringList());
        EXPECT_EQ(data(), newData) << "tax amounts computed, profit-and-loss signs, kept stock-taking rows, rights";
        EXPECT_FALSE(main().tableExists(QStringLiteral("tbtmp_pdsy")));
    }
}

// The file database keeps each table's and index's statement as text, and other programs
// read it: an upgrade from the oldest release leaves exactly the text it always left.
TEST_P(SchemaUpgradeTest, FileDatabaseKeepsTheStatementsItAlwaysStored)
{
    if (kind() != mv::DbKind::Sqlite)
        GTEST_SKIP() << "the server keeps no statement text";
    takeBackTo(QStringLiteral("8.1.0"));
    const TSchemaUpgradeResult r = upgrade(QStringLiteral("8.1.0"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The indexes that refuse a second live bill of one number came later, beside the
    // statements pinned here, and so did the indexes of deleted bills by their number.
    // So did the table of the periods' schema levels, and the materials' name index with its
    // triggers and the tables it keeps its data in.
    QSqlQuery q = main().query(QStringLiteral("select type, name, tbl_name, sql from sqlite_master "
                                              "where name not like 'ux\\_%\\_live' escape '\\' "
                                              "and name not like 'ix\\_%\\_gone' escape '\\' "
                                              "and name not like '%\\_clda\\_nm%' escape '\\' "
                                              "and lower(tbl_name) <> 'tbschemalevel' order by type, name"));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (q.next())
        for (int i = 0; i < 4; ++i)
            hash.addData((q.value(i).toString() + QLatin1Char('\n')).toUtf8());
    EXPECT_EQ(hash.result().toHex().toStdString(), "990ad57261e6b52757cbc573ac7ec9a3eef5f3430c38207b367e8afc8110a6e2");
}

TEST_P(SchemaUpgradeTest, AFailureTakesBackItsOwnGroupOnly)
{
    takeBackTo("8.1.0");
    const QMap<QString, QStringList> oldSchema = SchemaOf(main());
    const QStringList oldData = data();
    const auto failAt = [](const char *part) {
        const QString text = QString::fromLatin1(part);
        SetMaintenanceStepHook([text](const QString &sql) {
            if (sql.contains(text, Qt::CaseInsensitive))
                throw mv::DbError("forced failure");
        });
    };
    // The first group late in its run: everything back, rebuilt tables included.
    failAt("set f_xmbm=''");
    TSchemaUpgradeResult r = upgrade("8.1.0");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.version, "8.1.0");
    EXPECT_FALSE(main().inTransaction());
    EXPECT_EQ(SchemaOf(main()), oldSchema);
    EXPECT_EQ(data(), oldData);
    // 8.1.19 fails: the first group stays.
    failAt("set f_bzq=0");
    r = upgrade("8.1.0");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.version, "8.1.18");
    EXPECT_TRUE(mv::FieldExists(main(), table(kNext, "_clck"), "f_xmbm"));
    EXPECT_FALSE(mv::FieldExists(main(), table(kOld, "_clda"), "f_bzq"));
    // 8.1.20 fails: 8.1.19 stays.
    failAt("create tbzgmxmx");
    r = upgrade(r.version);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.version, "8.1.19");
    EXPECT_TRUE(mv::FieldExists(main(), table(kOld, "_clda"), "f_bzq"));
    EXPECT_FALSE(main().tableExists(QStringLiteral("tbzgmxmx")));
    // The next start goes on from there.
    SetMaintenanceStepHook(nullptr);
    r = upgrade(r.version);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(differences(SchemaOf(main())), QStringList());
}

TEST_P(SchemaUpgradeTest, OnlyLaterStepsRunAndProgressFollowsTheFirstStepsPeriods)
{
    // At 8.1.19 only 8.1.20 runs: a missing _clda column of 8.1.19 stays missing.
    takeBackTo("8.1.19");
    dropColumn(table(kOld, "_clda"), "f_bzq");
    QList<QPair<int, int>> progress;
    ASSERT_TRUE(upgrade("8.1.19", [&](int pos, int max) { progress.append({pos, max}); }).ok);
    EXPECT_FALSE(mv::FieldExists(main(), table(kOld, "_clda"), "f_bzq"));
    mv::AddColumn(main(), table(kOld, "_clda"), "f_bzq int default 0");
    EXPECT_TRUE(main().tableExists(QStringLiteral("TBZGMXMX")));
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{0, 2}, {2, 2}}));

    // From the oldest release the first step moves the bar period by period.
    takeBackTo("8.1.0");
    progress.clear();
    ASSERT_TRUE(upgrade("8.1.0", [&](int pos, int max) { progress.append({pos, max}); }).ok);
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{0, 2}, {0, 2}, {1, 2}, {2, 2}}));

    // A version that does not read is refused, and nothing runs.
    const TSchemaUpgradeResult bad = RunSchemaUpgrade(main(), "8.1");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.version, "8.1.20");
}

TEST_P(SchemaUpgradeTest, ACurrentDatabaseIsLeftAsItIsAndSaidToBeCurrent)
{
    // "8.1.3": a window shown before another desktop upgraded the database.
    for (const char *shown : {"8.1.20", "8.1.3"}) {
        SCOPED_TRACE(shown);
        const TSchemaUpgradeResult r = RunSchemaUpgrade(main(), QString::fromLatin1(shown));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.message, "数据库已是最新版本，不需要升级！");
        EXPECT_EQ(r.version, "8.1.20");
        EXPECT_EQ(SchemaOf(main()), newSchema);
        EXPECT_EQ(data(), newData);
    }
    // Another desktop went as far as 8.1.19 since the window showed 8.1.3: only 8.1.20 runs.
    takeBackTo("8.1.19");
    const TSchemaUpgradeResult r = upgrade("8.1.3");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(differences(SchemaOf(main())), QStringList());
}

TEST_P(SchemaUpgradeTest, TaxAmountsOnlyWhereMissingRoundedToTheCent)
{
    mv::Connection &c = main();
    const QString t = table(kOld, "_clrk");
    mv::AlterColumn(c, t, "f_sj", "float null");
    c.run("update " + t + " set f_sj=null where f_dnxh=1");
    put(t, {{"f_djh", "R2"}, {"f_dnxh", 1}, {"f_je", 0.5}, {"f_clsl", 1}}); // 0.005: half a cent up
    c.run("update " + t + " set f_sj=null where f_djh='R2'");
    c.run("update " + t + " set f_sj=9 where f_dnxh=2");
    FixInStoreTaxAmounts(c, kOld);
    EXPECT_EQ(DumpTable(c, "(select f_djh, f_dnxh, f_sj from " + t + ") x"),
              QStringList({"f_djh=R1|f_dnxh=1|17.01", "f_djh=R1|f_dnxh=2|9.00", "f_djh=R2|f_dnxh=1|0.01"}));
}

// The file database rebuilds the in-store table of a period once for every change the steps
// make to it (key, tax column, remarks), with the tax amounts computed in the copy.
TEST_P(SchemaUpgradeTest, FileDatabaseRebuildsTheInStoreTableOnce)
{
    if (kind() != mv::DbKind::Sqlite)
        GTEST_SKIP() << "the server alters its tables in place";
    takeBackTo("8.1.0");
    QStringList statements;
    SetMaintenanceStepHook([&](const QString &sql) { statements.append(sql.simplified().toLower()); });
    const TSchemaUpgradeResult r = upgrade("8.1.0");
    SetMaintenanceStepHook(nullptr);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    for (const QString &p : periods)
        EXPECT_EQ(statements.count("drop table " + table(p, "_clrk").toLower()), 1) << p.toStdString();
    EXPECT_EQ(data(), newData) << "tax amounts computed in the copy";
}

MORVANE_DB_SUITE(SchemaUpgradeTest);

// An upgrade the database cannot take says why in the user's words, not "升级失败！" nor the
// driver's English, and leaves the schema and the recorded release as they were.
class UpgradeFailures : public SchemaUpgradeTest {};

TEST_P(UpgradeFailures, SaysWhyAndKeepsTheOldSchema)
{
    const mvtest::TFailureRow &r = failureRow();
    takeBackTo("8.1.0");
    // No free page left inside the file: the first change that needs room needs a new page.
    if (kind() == mv::DbKind::Sqlite)
        main().run("vacuum");
    const QMap<QString, QStringList> oldSchema = SchemaOf(main());
    makeFailure(main(), r);
    const TSchemaUpgradeResult result = RunSchemaUpgrade(main(), "8.1.0");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, mv::failureMessage(r.failure));
    undoFailure(main());
    std::unique_ptr<mv::Connection> other;
    if (kind() != mv::DbKind::Sqlite)
        other = openSecond("check");
    mv::Connection &check = other ? *other : main();
    EXPECT_EQ(SchemaOf(check), oldSchema);
    EXPECT_EQ(GetSysParam("SJKBBH", check), "8.1.0");
}

MORVANE_DB_ROWS_BY_KIND(UpgradeFailures, mvtest::kFileFailureRows, mvtest::kServerFailureRows);

TEST(VersionText, MalformedVersionsAreErrorsNotLower)
{
    EXPECT_TRUE(IsLowerVersion("8.1.3", "8.1.20"));
    EXPECT_FALSE(IsLowerVersion("8.1.20", "8.1.3"));
    for (const char *bad : {"", "8.1", "8.1.x", "8..20", "8.1.20.1"}) {
        EXPECT_THROW(IsLowerVersion(QString::fromLatin1(bad), "8.1.20"), EConvertError) << bad;
        EXPECT_THROW(IsLowerVersion("8.1.20", QString::fromLatin1(bad)), EConvertError) << bad;
    }
    EXPECT_EQ(SchemaUpgradeReleases().size(), 20);
    EXPECT_EQ(SchemaUpgradeReleases().last(), "8.1.20");
}

} // namespace
