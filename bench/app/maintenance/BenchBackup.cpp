// The backup of a period with many bill lines against its floor, every row read through the
// SQLite C API or libpq plus zlib level 1 over the same table-file bytes, and its restore
// against reading the same table files and inserting their rows through the C API or libpq.
// One run covers both database kinds and prints each ratio.
//
//   build/bench/bench_backup [--lines=N]            (default 200,000 in-store lines)
//   MORVANE_PG_DSN="host=127.0.0.1 port=5432 user=postgres" build/bench/bench_backup --lines=1000000
#include "../../BenchSizes.h"
#include "BenchFloor.h"
#include "TableFile.h"
#include "fun_PeriodBackup.h"
#include "fun_PeriodRestore.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"
#include "Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <zlib.h>

namespace {

const QString kPeriod = QStringLiteral("202401");
int g_lines = 200000;
// Seconds per iteration by full benchmark name, such as Backup/SQLite/iterations:1/real_time;
// Recorder fills it and main's summary reads it.
QMap<QString, double> g_seconds;
std::map<mv::DbKind, double> g_peakGrowth; // MB the backup held beyond what was resident before it

// A new program database of the kind with one period of bill lines; dropped at the end.
class BackupDatabase {
public:
    // Each early way out leaves m_ok false, so callers must ask ok() before using conn(). Without
    // MORVANE_PG_DSN it returns before m_dbName is set, and the destructor then has nothing to
    // drop.
    BackupDatabase(mv::DbKind kind, const QString &name) : m_conn(name)
    {
        if (kind == mv::DbKind::Sqlite) {
            const QString file = QDir::current().filePath(name + QStringLiteral(".db"));
            QFile::remove(file);
            m_ok = m_conn.openFile(file);
        } else {
            const QString dsn = QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN"));
            if (dsn.isEmpty())
                return;
            // The process id keeps two simultaneous runs on one server from choosing the same
            // database name.
            m_dbName = QStringLiteral("benchbk_%1").arg(QCoreApplication::applicationPid());
            if (!serverAdmin(QStringLiteral("create database ") + m_dbName))
                return;
            mv::ServerParams p = mv::ServerParams::fromDsn(dsn);
            p.database = m_dbName;
            m_ok = m_conn.openServer(p);
        }
        if (!m_ok)
            return;
        CreateDatabaseObjects(m_conn);
        mv::Transaction tx(m_conn);
        QSqlQuery line = m_conn.prepared(
            QStringLiteral("insert into ") + mv::periodTable(kPeriod, QStringLiteral("clrk"))
            + QStringLiteral(" (f_rkrq,f_bmbm,f_clbm,f_gysbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_pc,f_sl,f_dj,f_je,f_sj,f_bz,"
                             "f_scbz) values (?,'01',?,'G001',?,?,'02','A-01','P1',?,12.5,?,?,'入库','0')"));
        for (int i = 0; i < g_lines; ++i) {
            const double qty = 1 + i % 17;
            m_conn.execPrepared(line, {QStringLiteral("202401%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                                       QStringLiteral("%1").arg(i % 5000 + 1, 9, 10, QLatin1Char('0')),
                                       QStringLiteral("%1").arg(i / 500 + 1, 8, 10, QLatin1Char('0')), i % 500 + 1, qty, qty * 12.5,
                                       qty * 2.125});
        }
        tx.commit();
    }
    ~BackupDatabase()
    {
        // PostgreSQL refuses to drop a database that has sessions, so this connection closes first
        // and force ends any that remain. The if exists lets the drop pass when the create had
        // failed.
        m_conn.close();
        if (!m_dbName.isEmpty())
            serverAdmin(QStringLiteral("drop database if exists ") + m_dbName + QStringLiteral(" with (force)"));
    }
    bool ok() const { return m_ok; }
    mv::Connection &conn() { return m_conn; }

    static bool serverAdmin(const QString &sql)
    {
        mv::ServerParams p = mv::ServerParams::fromDsn(QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN")));
        // A database cannot be created or dropped from a session on itself, hence the switch to
        // postgres, the usual maintenance database of the same server.
        p.database = QStringLiteral("postgres");
        mv::Connection a(QStringLiteral("benchbkadmin"));
        return a.openServer(p) && a.execIgnoringErrors(sql);
    }

private:
    mv::Connection m_conn;
    QString m_dbName;
    bool m_ok = false;
};

// One database per kind, shared by its six measures, so what one measure does to the rows is what
// the next one finds.
std::map<int, std::unique_ptr<BackupDatabase>> g_dbs;

BackupDatabase *databaseOf(mv::DbKind kind, benchmark::State &state)
{
    // Built on first use, before the caller's timed loop, so loading the lines is not measured. A
    // failed database stays in the map as well, so later measures of that kind are skipped without
    // a new attempt.
    auto &db = g_dbs[int(kind)];
    if (!db)
        db = std::make_unique<BackupDatabase>(kind, kind == mv::DbKind::Sqlite ? QStringLiteral("bk_sqlite") : QStringLiteral("bk_pg"));
    if (!db->ok()) {
        state.SkipWithError("no database of this kind (MORVANE_PG_DSN not set?)");
        return nullptr;
    }
    return db.get();
}

QString kindName(mv::DbKind kind)
{
    return kind == mv::DbKind::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

// These folders are how the measures hand work to one another: stage leaves table files in staged
// for the floors, and backup leaves its archive in archives for restore. mkpath also succeeds when
// the folder exists.
QString folderOf(mv::DbKind kind, const char *what)
{
    const QString f = QDir::current().filePath(kindName(kind) + QLatin1Char('-') + QString::fromLatin1(what));
    QDir().mkpath(f);
    return f;
}

void backup(benchmark::State &state, mv::DbKind kind)
{
    BackupDatabase *db = databaseOf(kind, state);
    if (!db)
        return;
    // Resetting the peak makes the next reading stand for what is resident now, so growth is not
    // hidden under an earlier high such as the one left by loading the lines.
    resetPeakResident();
    const long long before = peakResidentBytes();
    for (auto _ : state) {
        const TBackupResult r = BackupPeriodData(db->conn(), folderOf(kind, "archives"), kPeriod, kPeriod,
                                                 [](const QString &) { return true; });
        if (r.code != 0) {
            state.SkipWithError(r.message.toStdString().c_str());
            return;
        }
    }
    state.counters["archive_bytes"] = double(QFileInfo(folderOf(kind, "archives") + QStringLiteral("/202401.QRC")).size());
    g_peakGrowth[kind] = double(peakResidentBytes() - before) / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations() * g_lines);
}

// Staging alone: the manifest and the table files the archive is packed from.
void stage(benchmark::State &state, mv::DbKind kind)
{
    BackupDatabase *db = databaseOf(kind, state);
    if (!db)
        return;
    const QStringList names = GetTableNames(db->conn());
    for (auto _ : state)
        StageBackupPeriod(db->conn(), kPeriod, names, folderOf(kind, "staged"));
    state.SetItemsProcessed(state.iterations() * g_lines);
}

// The same table files as the backup stages, compressed with zlib level 1 in memory.
void zlibFloor(benchmark::State &state, mv::DbKind kind)
{
    BackupDatabase *db = databaseOf(kind, state);
    if (!db)
        return;
    const QString staged = folderOf(kind, "staged");
    QList<QByteArray> files;
    // Takes in the manifest as well as the table files, and reads them before the loop so that
    // disk time stays out of the zlib figure. If Stage has not run, the list is empty and this
    // floor comes out near zero.
    for (QDirIterator it(staged, QDir::Files); it.hasNext();) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            files.append(f.readAll());
    }
    double in = 0, out = 0;
    for (auto _ : state) {
        in = out = 0;
        for (const QByteArray &bytes : files) {
            // compressBound gives the largest size the packed bytes can take, so compress2 cannot
            // run out of room. It then overwrites size with the real length, which is what out
            // adds up.
            uLongf size = compressBound(uLong(bytes.size()));
            QByteArray packed(qsizetype(size), Qt::Uninitialized);
            compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(bytes.constData()),
                      uLong(bytes.size()), 1);
            in += double(bytes.size());
            out += double(size);
        }
    }
    state.counters["table_file_bytes"] = in;
    state.counters["zlib1_bytes"] = out;
}

// The tables of the staged manifest, in its order.
QStringList stagedTables(mv::DbKind kind)
{
    QFile f(folderOf(kind, "staged") + QLatin1Char('/') + kPeriod + QStringLiteral(".Txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The first two lines are not taken as table names. Blank lines are dropped before mid(2)
    // counts, so both of those must hold text for the list to start at the right name.
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(2);
}

// Reading every row of the backed-up tables once through the SQLite C API or libpq, each
// value fetched: what any backup has to do before it can write a byte. One warm connection;
// on the server each table the faster of a query's rows and COPY TO STDOUT.
void readRows(benchmark::State &state, mv::DbKind kind)
{
    BackupDatabase *db = databaseOf(kind, state);
    if (!db)
        return;
    QStringList selects;
    // Names come from the staged manifest, so Stage must have run before; without it there is
    // nothing to select.
    for (const QString &table : stagedTables(kind))
        selects.append(QStringLiteral("select * from ") + table);
    const benchfloor::Target target = benchfloor::targetOf(db->conn());
    for (auto _ : state) {
        QString error;
        const benchfloor::ReadResult r = benchfloor::selectTables(target, selects, &error);
        if (r.seconds < 0) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(r.seconds);
    }
}

void restore(benchmark::State &state, mv::DbKind kind)
{
    BackupDatabase *db = databaseOf(kind, state);
    if (!db)
        return;
    for (auto _ : state) {
        // Reads the archive that backup left and restores it into the database it came from, so
        // Backup has to come earlier in the run.
        const TRestoreResult r = RestorePeriodData(db->conn(), folderOf(kind, "archives"), kPeriod, kPeriod, false, kPeriod);
        if (!r.ok) {
            state.SkipWithError(r.message.toStdString().c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * g_lines);
}

// The restore's floor: the bytes of every staged table file read from the disk, and the rows
// they hold put in place of the live ones through the SQLite C API or libpq, all in one
// transaction. The rows are taken out of the files before the clock, as any floor's rows are:
// how the program's own file format is decoded is the program's work, not the floor's.
void rawInsert(benchmark::State &state, mv::DbKind kind)
{
    BackupDatabase *db = databaseOf(kind, state);
    if (!db)
        return;
    const QString staged = folderOf(kind, "staged");
    const QStringList manifest = stagedTables(kind);
    const benchfloor::Target target = benchfloor::targetOf(db->conn());
    std::vector<benchfloor::TableInsert> tables;
    QStringList files;
    for (const QString &table : manifest) {
        QString error;
        mv::TableData data;
        // The manifest's spelling is tried first and lower case next, the form to which PostgreSQL
        // folds unquoted names.
        const QString file = staged + QLatin1Char('/') + (QFile::exists(staged + QLatin1Char('/') + table) ? table : table.toLower());
        if (!mv::readTableFile(file, data, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        benchfloor::TableInsert t;
        t.table = table;
        for (const mv::TableColumn &c : data.columns)
            t.columns.append(c.name);
        for (const QVariantList &row : data.rows)
            t.rows.add(row);
        // The table still holds live rows, so without this delete the insert would double them or
        // collide with their keys.
        t.before = {QStringLiteral("delete from ") + table};
        tables.push_back(std::move(t));
        files.append(file);
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 bytes = 0;
        // The bytes are read for their disk time alone, as the rows were decoded above;
        // DoNotOptimize keeps the total from being discarded as unused.
        for (const QString &file : files) {
            QFile f(file);
            if (f.open(QIODevice::ReadOnly))
                bytes += f.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
        const double reading = clock.nsecsElapsed() / 1e9;
        QString error;
        const double inserting = benchfloor::insertTables(target, tables, &error);
        if (inserting < 0) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.SetIterationTime(reading + inserting);
    }
    state.SetItemsProcessed(state.iterations() * g_lines);
}

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Skipped benchmarks are left out, so their names later read as 0. real_accumulated_time
        // holds the manual time where a benchmark sets its own, and the division gives seconds
        // whatever display unit is registered.
        for (const Run &r : runs)
            if (!r.error_occurred && r.iterations > 0)
                g_seconds[QString::fromStdString(r.benchmark_name())] = r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // As the program's own main block does.
    mv::keepFreedMemory();
    QCoreApplication app(argc, argv);
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        // With several --lines options the last one counts, and max turns 0, a negative number or
        // unreadable text into one line.
        if (std::strncmp(argv[i], "--lines=", 8) == 0)
            g_lines = std::max(1, std::atoi(argv[i] + 8));
        else
            args.push_back(argv[i]);
    }
    int n = int(args.size());
    QTemporaryDir work;
    // Database files, staged folders and archives are placed under the current directory, so this
    // switch has to come before the first measure runs.
    QDir::setCurrent(work.path());
    qputenv("TMPDIR", work.path().toLocal8Bit());
    g_sCurPeriod = kPeriod;
    g_sStartDate = QStringLiteral("20240101");
    g_sCompanyName = QStringLiteral("测试单位");

    // Benchmarks run in the order they are registered, and later ones need files from earlier
    // ones: Stage precedes ReadRows, Zlib1 and RawInsert, and Backup precedes Restore.
    const struct {
        const char *name;
        void (*run)(benchmark::State &, mv::DbKind);
    } measures[] = {{"Stage", stage},     {"ReadRows", readRows}, {"Backup", backup},
                    {"Zlib1", zlibFloor}, {"Restore", restore},   {"RawInsert", rawInsert}};
    for (mv::DbKind kind : {mv::DbKind::Sqlite, mv::DbKind::Postgres}) {
        for (const auto &m : measures) {
            auto run = m.run;
            auto *b = benchmark::RegisterBenchmark((std::string(m.name) + "/" + kindName(kind).toStdString()).c_str(),
                                                   [kind, run](benchmark::State &s) { run(s, kind); })
                          ->Iterations(1)
                          ->Unit(benchmark::kSecond);
            // These two report their own seconds through SetIterationTime. The others go by wall
            // clock, as this process's CPU time would miss waits for the disk and the server.
            if (run == readRows || run == rawInsert)
                b->UseManualTime();
            else
                b->UseRealTime();
        }
    }
    benchmark::Initialize(&n, args.data());
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    // Closes the connections and drops the server database while app and the work directory still
    // exist, which static destruction after main would not.
    g_dbs.clear();

    std::printf("\n%d bill lines in one period\n", g_lines);
    // Tries the wall-clock name, then the manual one, and gives 0 if neither was recorded. The
    // iterations:1 part comes from Iterations(1) above, so the two must agree.
    auto secs = [](const char *what, const QString &k) {
        const QString name = QString::fromLatin1(what) + QLatin1Char('/') + k + QStringLiteral("/iterations:1");
        return g_seconds.value(name + QStringLiteral("/real_time"), g_seconds.value(name + QStringLiteral("/manual_time")));
    };
    for (mv::DbKind kind : {mv::DbKind::Sqlite, mv::DbKind::Postgres}) {
        const QString k = kindName(kind);
        const double floor = secs("ReadRows", k) + secs("Zlib1", k);
        // A missing measure reads as 0 and would falsify the floor or the ratio, so the line needs
        // all three. Reading in 0.4 s and packing in 0.6 s make a floor of 1.0 s, and a backup of
        // 2.5 s then gives a ratio of 2.5.
        if (secs("Backup", k) > 0 && secs("Zlib1", k) > 0 && secs("ReadRows", k) > 0)
            std::printf(
                "%s: backup %.2f s (staging the table files %.2f s) against the floor, reading the rows through the C API %.2f s + zlib "
                "level 1 %.2f s = %.2f s: ratio %.2f (goal at most 3)\n",
                qPrintable(k), secs("Backup", k), secs("Stage", k), secs("ReadRows", k), secs("Zlib1", k), floor,
                secs("Backup", k) / floor);
        if (g_peakGrowth.count(kind))
            std::printf("%s: peak resident size during the backup %.0f MB above the %s before it\n", qPrintable(k), g_peakGrowth[kind],
                        "size");
        if (secs("Restore", k) > 0 && secs("RawInsert", k) > 0)
            std::printf("%s: restore %.2f s against the floor (the table files read, their rows through the C API) %.2f s: ratio %.2f\n",
                        qPrintable(k), secs("Restore", k), secs("RawInsert", k), secs("Restore", k) / secs("RawInsert", k));
    }
    return 0;
}
