/*
 * Builds the databases that exchange tests compare and turns their contents into texts that can be
 * compared directly. A fixture makes its own database and a second one beside it, and both go
 * through the same table setup. Tests then seed rows through one generic insert and read tables
 * back as sorted dumps, so neither row order nor column order affects a comparison. A process-wide
 * counter keeps the names of connections and server databases apart. The second database must
 * report that it opened before its connection is used.
 */
#include "ExchangeTestSupport.h"

#include "TestHarness.h"
#include "fun_SQLPublic.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

namespace extest {

// Const objects at namespace scope are normally private to their source file; the extern
// declarations in the header are what let other files link to these two.
const QString kJan = QStringLiteral("200501");
const QString kFeb = QStringLiteral("200502");

namespace {

// Raised once for each connection name and once more for a server database's name. With process id
// 4711, a first PostgreSQL side database "branch" gets exside_branch_4711_1 and
// mvex_branch_4711_2.
std::atomic<int> g_counter{0};

// The dumps cover just these tables, so a difference in a table missing here goes unnoticed. The
// order is free, as the result is keyed by table name.
const QStringList kDumpSuffixes = {QStringLiteral("clda"), QStringLiteral("gysda"), QStringLiteral("khda"),  QStringLiteral("bmda"),
                                   QStringLiteral("ckda"), QStringLiteral("cwda"),  QStringLiteral("clyda"), QStringLiteral("tcda"),
                                   QStringLiteral("clrk"), QStringLiteral("clck"),  QStringLiteral("clyk"),  QStringLiteral("cgddmx"),
                                   QStringLiteral("clsy"), QStringLiteral("clrhj"), QStringLiteral("clyhj"), QStringLiteral("clrpc"),
                                   QStringLiteral("clypc")};

QString typed(const QVariant &v)
{
    // Comes before the type switch because a null QVariant can still carry a type; a null text
    // would otherwise print as an empty "T:".
    if (!v.isValid() || v.isNull())
        return QStringLiteral("N");
    // Integer widths share one letter, so a column read as Int from one database and LongLong from
    // the other still compares equal. Seventeen digits tell any two different doubles apart: 0.1
    // prints as F:0.10000000000000001.
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return QStringLiteral("I:") + QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return QStringLiteral("F:") + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QByteArray: return QStringLiteral("B:") + QString::fromLatin1(v.toByteArray().toHex());
    default: return QStringLiteral("T:") + v.toString();
    }
}

} // namespace

// A failed open or create does not throw here: m_ok stays false and m_error receives the reason,
// so callers check ok() first.
SideDatabase::SideDatabase(mv::DbKind kind, const QString &folder, const QString &name) : m_kind(kind)
{
    m_conn = std::make_unique<mv::Connection>(
        QStringLiteral("exside_%1_%2_%3").arg(name).arg(QCoreApplication::applicationPid()).arg(++g_counter));
    if (kind == mv::DbKind::Sqlite) {
        // SQLite creates a missing file but not a missing folder.
        QDir().mkpath(folder);
        m_ok = m_conn->openFile(QDir(folder).filePath(name + QStringLiteral(".db")), &m_error);
        return;
    }
    // PostgreSQL folds the unquoted name in "create database" to lower case but takes the name in
    // a connection request literally, so both must be lower case already.
    m_dbName = QStringLiteral("mvex_%1_%2_%3").arg(name).arg(QCoreApplication::applicationPid()).arg(++g_counter).toLower();
    if (!mvtest::serverAdminExec(QStringLiteral("create database ") + m_dbName, &m_error))
        return;
    const mv::ServerParams p = mvtest::DatabaseTest::serverParams(m_dbName);
    m_ok = m_conn->openServer(p, &m_error);
}

SideDatabase::~SideDatabase()
{
    // Closed before the drop, as PostgreSQL refuses to drop a database in use; "force" ends
    // sessions that remain. "if exists" covers a create that failed after the name was set.
    m_conn->close();
    if (m_kind == mv::DbKind::Postgres && !m_dbName.isEmpty())
        mvtest::serverAdminExec(QStringLiteral("drop database if exists ") + m_dbName + QStringLiteral(" with (force)"), nullptr);
}

void createExchangeTables(mv::Connection &conn)
{
    mv::Transaction tx(conn);
    CreateGlobalTables(conn);
    CreatePeriodTables(kJan, conn);
    CreatePeriodTables(kFeb, conn);
    conn.run(QStringLiteral("insert into TbXtJzq (f_jzq,f_qsrq,f_jsrq) values (?,?,?)"),
             {kJan, QStringLiteral("20050101"), QStringLiteral("20050131")});
    // The end day 99999999 sorts after every real yyyymmdd date, which leaves February without an
    // end, while January stops at 20050131.
    conn.run(QStringLiteral("insert into TbXtJzq (f_jzq,f_qsrq,f_jsrq) values (?,?,?)"),
             {kFeb, QStringLiteral("20050201"), QStringLiteral("99999999")});
    conn.run(QStringLiteral("insert into TbSysMsg (f_csmc,f_csz) values (?,?)"), {QStringLiteral("DQYWQ"), kJan});
    tx.commit();
}

// QMap returns keys() and values() in the same key order, so each mark meets its own column:
// f_ckbm and f_ckmc give "(f_ckbm,f_ckmc) values (?,?)". The row needs at least one column, and
// names go into the SQL unescaped.
void insertRow(mv::Connection &conn, const QString &period, const QString &suffix, const QMap<QString, QVariant> &row)
{
    QStringList marks;
    for (int i = 0; i < row.size(); ++i)
        marks.append(QStringLiteral("?"));
    conn.run(QStringLiteral("insert into ") + mv::periodTable(period, suffix) + QStringLiteral(" (") + row.keys().join(QLatin1Char(','))
                 + QStringLiteral(") values (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
             row.values());
}

void addInLine(mv::Connection &conn, const QString &period, const QString &date, const QString &store, const QString &billNo, int line,
               double amount, const QString &deleted, const QString &remark, const QVariant &confirmedBy)
{
    // f_sj follows from the amount, so 100 gives 17, while f_sl and f_bzsl stay 3 whatever the
    // amount.
    insertRow(conn, period, QStringLiteral("clrk"),
              {{QStringLiteral("f_rkrq"), date},
               {QStringLiteral("f_bmbm"), QStringLiteral("01")},
               {QStringLiteral("f_clbm"), QStringLiteral("0001")},
               {QStringLiteral("f_gysbm"), QStringLiteral("G1")},
               {QStringLiteral("f_djh"), billNo},
               {QStringLiteral("f_dnxh"), line},
               {QStringLiteral("f_ckbm"), store},
               {QStringLiteral("f_cwbm"), QStringLiteral("01")},
               {QStringLiteral("f_sl"), 3.0},
               {QStringLiteral("f_bzsl"), 3.0},
               {QStringLiteral("f_je"), amount},
               {QStringLiteral("f_sj"), amount * 0.17},
               {QStringLiteral("f_bz"), remark},
               {QStringLiteral("f_scbz"), deleted},
               {QStringLiteral("f_qrr"), confirmedBy}});
}

void addOutLine(mv::Connection &conn, const QString &period, const QString &date, const QString &store, const QString &billNo, int line,
                double cost, const QString &deleted)
{
    // f_cb is stored as given and is not worked out from the fixed f_dj of 1.5.
    insertRow(conn, period, QStringLiteral("clck"),
              {{QStringLiteral("f_ckrq"), date},
               {QStringLiteral("f_bmbm"), QStringLiteral("02")},
               {QStringLiteral("f_clbm"), QStringLiteral("0002")},
               {QStringLiteral("f_cklxbm"), 1},
               {QStringLiteral("f_djh"), billNo},
               {QStringLiteral("f_dnxh"), line},
               {QStringLiteral("f_ckbm"), store},
               {QStringLiteral("f_cwbm"), QStringLiteral("01")},
               {QStringLiteral("f_dj"), 1.5},
               {QStringLiteral("f_cb"), cost},
               {QStringLiteral("f_scbz"), deleted}});
}

// The condition is given without the word "where", and its question marks are filled from values
// in order. Equal rows each keep their own entry, so duplicates show up in a comparison.
QStringList dumpTable(mv::Connection &conn, const QString &table, const QString &where, const QVariantList &values)
{
    QSqlQuery q = conn.query(QStringLiteral("select * from ") + table + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where),
                             values);
    QStringList rows;
    while (q.next()) {
        const QSqlRecord rec = q.record();
        QStringList cells;
        // NULL is asked of the query and passed on as an invalid QVariant, so it prints as N
        // whatever the column's type.
        for (int i = 0; i < rec.count(); ++i)
            cells.append(rec.fieldName(i).toLower() + QLatin1Char('=') + typed(q.isNull(i) ? QVariant() : q.value(i)));
        cells.sort();
        rows.append(cells.join(QLatin1Char('|')));
    }
    rows.sort();
    return rows;
}

// Gives 34 entries, 17 suffixes for two periods; an empty table keeps its key with an empty list.
QMap<QString, QStringList> dumpAll(mv::Connection &conn)
{
    QMap<QString, QStringList> all;
    for (const QString &period : {kJan, kFeb})
        for (const QString &suffix : kDumpSuffixes) {
            const QString table = mv::periodTable(period, suffix);
            all.insert(table, dumpTable(conn, table));
        }
    return all;
}

// Returns bare names without subfolders. A folder that does not exist also gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void OfficeAndBranchTest::SetUp()
{
    mvtest::DatabaseTest::SetUp();
    // A fatal failure or skip in the base SetUp only returns from that function, so it has to be
    // checked before its connection is used.
    if (HasFatalFailure() || IsSkipped())
        return;
    createExchangeTables(conn());
    m_branchDb = std::make_unique<SideDatabase>(kind(), path(QStringLiteral("branchdb")), QStringLiteral("branch"));
    ASSERT_TRUE(m_branchDb->ok()) << m_branchDb->error().toStdString();
    createExchangeTables(branchDb());
}

void OfficeAndBranchTest::TearDown()
{
    // The branch's connection closes before the base class tears down. After an early return from
    // SetUp the pointer is null and reset() does nothing.
    m_branchDb.reset();
    mvtest::DatabaseTest::TearDown();
}

} // namespace extest
