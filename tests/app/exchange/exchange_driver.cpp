// Drives the exchange packages from the command line, outside the program:
//
//   exchange_driver init   <db> <period>:<first day>:<last day>...
//   exchange_driver build  <db> <start> <end> <table list> <tables folder> <send folder>
//   exchange_driver unpack <package folder> <unpack folder>
//   exchange_driver load   <db> <store code> <unpack folder>
//
// <db> is a SQLite file, or a PostgreSQL server in libpq's "host=... dbname=..." form.
// init makes the global tables and the tables of the periods (for trying it by hand).
// Prints the result and the log lines; exits 0 when the step succeeded.
#include "DataTransferUnit.h"
#include "fun_SQLPublic.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

QTextStream out(stdout);

bool open(mv::Connection &conn, const QString &db)
{
    QString error;
    const bool ok = db.contains(QLatin1Char('=')) ? conn.openServer(mv::ServerParams::fromDsn(db), &error) : conn.openFile(db, &error);
    if (!ok)
        out << "无法打开数据库: " << error << Qt::endl;
    return ok;
}

int report(const TransferResult &r)
{
    out << (r.ok ? "结果: 成功" : "结果: 失败") << Qt::endl;
    if (!r.error.isEmpty())
        out << "原因: " << r.error << Qt::endl;
    for (const QString &line : r.log)
        out << line << Qt::endl;
    return r.ok ? 0 : 1;
}

int usage()
{
    out << "exchange_driver init <db> <period>:<first>:<last>...\n"
           "exchange_driver build <db> <start> <end> <list> <tables folder> <send folder>\n"
           "exchange_driver unpack <package folder> <unpack folder>\n"
           "exchange_driver load <db> <store code> <unpack folder>"
        << Qt::endl;
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    if (a.isEmpty())
        return usage();
    const QString step = a[0];
    mv::Connection conn(QStringLiteral("driver"));
    try {
        if (step == QLatin1String("init") && a.size() >= 3) {
            if (!open(conn, a[1]))
                return 1;
            mv::Transaction tx(conn);
            CreateGlobalTables(conn);
            for (const QString &p : a.mid(2)) {
                const QStringList parts = p.split(QLatin1Char(':'));
                if (parts.size() != 3)
                    return usage();
                CreatePeriodTables(parts[0], conn);
                conn.run(QStringLiteral("insert into TbXtJzq (f_jzq,f_qsrq,f_jsrq) values (?,?,?)"), {parts[0], parts[1], parts[2]});
            }
            tx.commit();
            out << "结果: 成功" << Qt::endl;
            return 0;
        }
        if (step == QLatin1String("build") && a.size() == 7) {
            if (!open(conn, a[1]))
                return 1;
            return report(BuildTransferPackage(a[2], a[3], a[4], a[5], a[6], conn));
        }
        if (step == QLatin1String("unpack") && a.size() == 3)
            return report(UnpackTransferPackage(a[1], a[2]));
        if (step == QLatin1String("load") && a.size() == 4) {
            if (!open(conn, a[1]))
                return 1;
            return report(LoadTransferPackage(a[2], a[3], conn));
        }
    } catch (const mv::DbError &e) {
        out << "结果: 失败" << Qt::endl << "原因: " << e.message() << Qt::endl;
        return 1;
    }
    return usage();
}
