// A fresh program database of either kind on DM->g_conn for one benchmark, with the tables
// of its period (a copy of the one made first for it); a server database is dropped again at
// the end. PostgreSQL comes from
// MORVANE_PG_DSN; without it the server benchmarks are skipped.
#pragma once

#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The program's database of a period is made once a process for each kind and copied for
// every benchmark: its hundreds of tables cost the server about a second to make, a copy a
// few milliseconds, and the smoke runs (ctest) make dozens. The copy is the database the making
// leaves, file for file.
class BenchProgramTemplates {
public:
    // The made database for the settings the making reads (the period, start date, company and
    // version): a server database's name, or the file database's path; made on first use with
    // make on a connection of its own, empty with *error where it failed.
    static QString made(mv::DbKind kind, const mv::ServerParams &server, const std::function<void(mv::Connection &)> &make, QString *error)
    {
        const QString key = QStringList{kind == mv::DbKind::Sqlite ? QStringLiteral("file") : QStringLiteral("server"), g_sCurPeriod,
                                        g_sStartDate, g_sCompanyName, g_sProgramVersion}
                                .join(QLatin1Char('\n'));
        if (const auto found = templates().find(key); found != templates().end())
            return found->second;
        const QString name = QStringLiteral("benchtpl_%1_%2").arg(QCoreApplication::applicationPid()).arg(templates().size() + 1);
        mv::Connection c(QStringLiteral("benchtemplate"));
        bool opened;
        QString target;
        if (kind == mv::DbKind::Sqlite) {
            target = QDir::current().filePath(name + QStringLiteral(".db"));
            QFile::remove(target);
            opened = c.openFile(target, error);
        } else {
            target = name;
            mv::ServerParams p = server;
            p.database = QStringLiteral("postgres");
            mv::Connection admin(QStringLiteral("benchadmin"));
            if (!admin.openServer(p, error) || !admin.execIgnoringErrors(QStringLiteral("create database ") + name, {}, error))
                return QString();
            p.database = name;
            opened = c.openServer(p, error);
        }
        if (!opened)
            return QString();
        // One whose making failed is not left behind.
        try {
            make(c);
        } catch (...) {
            c.close();
            forget(kind, server, target);
            throw;
        }
        // Nothing may be open on a database the server copies, nor unwritten in a file copied.
        c.close();
        templates()[key] = target;
        return target;
    }
    // The server's made databases dropped, at the end of the process's benchmarks.
    static void dropAll(const QString &dsn)
    {
        for (const auto &[key, name] : templates())
            if (key.startsWith(QStringLiteral("server")))
                forget(mv::DbKind::Postgres, mv::ServerParams::fromDsn(dsn), name);
        templates().clear();
    }

private:
    // A made database gone: the server's dropped, the file removed.
    static void forget(mv::DbKind kind, mv::ServerParams server, const QString &target)
    {
        if (kind == mv::DbKind::Sqlite) {
            QFile::remove(target);
            return;
        }
        server.database = QStringLiteral("postgres");
        mv::Connection admin(QStringLiteral("benchadmin"));
        if (admin.openServer(server))
            admin.execIgnoringErrors(QStringLiteral("drop database if exists ") + target + QStringLiteral(" with (force)"));
    }
    // The made databases by the key of their settings.
    static std::map<QString, QString> &templates()
    {
        static std::map<QString, QString> templates;
        return templates;
    }
};

class BenchProgramDatabase {
public:
    // beforeClose runs before the connection closes (modules that hold queries on it).
    BenchProgramDatabase(mv::DbKind kind, benchmark::State &state, const QString &period, const QString &prefix,
                         std::function<void()> beforeClose = {})
        : m_beforeClose(std::move(beforeClose))
    {
        static int counter = 0;
        ++counter;
        g_sCurPeriod = period;
        g_sCompanyName = QStringLiteral("基准单位");
        g_sStartDate = period + QStringLiteral("01");
        const QString dsn = QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN"));
        if (kind == mv::DbKind::Postgres && dsn.isEmpty()) {
            state.SkipWithError("MORVANE_PG_DSN not set");
            return;
        }
        const mv::ServerParams server = kind == mv::DbKind::Postgres ? mv::ServerParams::fromDsn(dsn) : mv::ServerParams();
        QString error;
        const QString made = BenchProgramTemplates::made(
            kind, server,
            [&period](mv::Connection &c) {
                CreateDatabaseObjects(c);
                // The benchmarks' bills are made by this operator, and a save refuses a maker
                // the period does not hold.
                const QString operators = mv::periodTable(period, QStringLiteral("_czyda"));
                c.run(QStringLiteral("insert into ") + operators
                      + QStringLiteral("(f_czybm,f_czymc) select 'ADMIN','基准操作员' where not exists (select 1 from ") + operators
                      + QStringLiteral(" where f_czybm='ADMIN')"));
            },
            &error);
        if (made.isEmpty()) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        if (kind == mv::DbKind::Sqlite) {
            const QString file = QDir::current().filePath(QStringLiteral("%1%2.db").arg(prefix).arg(counter));
            QFile::remove(file);
            if (!QFile::copy(made, file) || !DM->g_conn.openFile(file, &error))
                state.SkipWithError(error.isEmpty() ? "the program's database was not copied" : error.toStdString().c_str());
        } else {
            m_name = QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(counter);
            mv::ServerParams p = server;
            p.database = QStringLiteral("postgres");
            mv::Connection admin(QStringLiteral("benchadmin"));
            if (!admin.openServer(p, &error)
                || !admin.execIgnoringErrors(QStringLiteral("create database ") + m_name + QStringLiteral(" template ") + made
                                                 + QStringLiteral(" strategy file_copy"),
                                             {}, &error)) {
                state.SkipWithError(error.toStdString().c_str());
                m_name.clear();
                return;
            }
            p.database = m_name;
            if (!DM->g_conn.openServer(p, &error)) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
        }
        // What making a database writes beside it.
        KeepDBConfigValue(QStringLiteral("XTQYRQ"), g_sStartDate);
    }
    ~BenchProgramDatabase()
    {
        if (m_beforeClose)
            m_beforeClose();
        DM->g_conn.close();
        if (m_name.isEmpty())
            return;
        mv::ServerParams p = mv::ServerParams::fromDsn(QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN")));
        p.database = QStringLiteral("postgres");
        mv::Connection admin(QStringLiteral("benchadmin"));
        if (admin.openServer(p))
            admin.execIgnoringErrors(QStringLiteral("drop database if exists ") + m_name + QStringLiteral(" with (force)"));
    }
    bool ok() const { return DM->g_conn.isOpen(); }

private:
    std::function<void()> m_beforeClose;
    QString m_name;
};

// Wall seconds a run took, by the name Google Benchmark prints without its iteration suffix
// ("BM_Ledger/100000"), so a benchmark can print its ratios in the same run.
using BenchSeconds = std::map<std::string, double>;

class BenchSecondsRecorder : public benchmark::ConsoleReporter {
public:
    explicit BenchSecondsRecorder(BenchSeconds &out) : m_out(out) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.error_occurred || r.iterations <= 0)
                continue;
            std::string name = r.benchmark_name();
            const auto cut = name.find("/iterations:");
            if (cut != std::string::npos)
                name.erase(cut);
            for (const char *suffix : {"/real_time", "/manual_time"}) {
                const auto at = name.find(suffix);
                if (at != std::string::npos)
                    name.erase(at);
            }
            m_out[name] = r.real_accumulated_time / double(r.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    BenchSeconds &m_out;
};

// The main block of such a benchmark: a working folder, temporary folder and registry file of
// its own, the main data module, then the benchmarks; setup runs before them, report after
// them with the seconds of every run. Benchmarks that open windows pass QApplication as App.
template <class App = QCoreApplication>
int RunProgramBenchmarks(int argc, char **argv, const std::function<void()> &setup = {},
                         const std::function<void(const BenchSeconds &)> &report = {})
{
    // As the program's own main block does.
    mv::keepFreedMemory();
    App app(argc, argv);
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    qputenv("TMPDIR", work.path().toLocal8Bit());
    qputenv("MORVANE_REGISTRY", (work.path() + QStringLiteral("/bench.reg")).toLocal8Bit());
    TDM dm;
    if (setup)
        setup();
    benchmark::Initialize(&argc, argv);
    BenchSeconds seconds;
    BenchSecondsRecorder recorder(seconds);
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    BenchProgramTemplates::dropAll(QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN")));
    if (report)
        report(seconds);
    return 0;
}
