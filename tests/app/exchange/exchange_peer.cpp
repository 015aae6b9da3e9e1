// One side of a TCP exchange as a program of its own: the exchange window, offscreen, on a
// database and folder of its own. The TCP exchange test runs two or three of these in
// network namespaces of their own, since every side listens on the file port.
//
//   exchange_peer <office|branch> <folder> <db> <own code> <send|answer> <conversations>
//                 [peer address] [stores "code=address,..."] [all]
//
// <db> is a SQLite file or a PostgreSQL "host=... dbname=..." text; the tables of a new
// database are made and seeded first. Prints the log, then "ROW <table> <row>" for the exchanged tables, and exits
// 0 when the expected number of conversations ended. MORVANE_PEER_LINES seeds a branch with
// that many more lines and MORVANE_PEER_TIMEOUT_S (default 40) bounds the run: the
// conversation benchmark uses both.
#include "DataTransferUnit.h"
#include "ExchangeTestSupport.h"
#include "dmd_DataModule.h"
#include "frm_POSCom.h"
#include "fun_TellanBinding.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextStream>
#include <QTimer>

using namespace extest;

int main(int argc, char **argv)
{
    // MORVANE_PEER_SHOW shows the window on the display and keeps it a few seconds after the
    // end, to look at it.
    const bool show = qEnvironmentVariableIsSet("MORVANE_PEER_SHOW");
    if (!show)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    QTextStream out(stdout);
    if (a.size() < 6) {
        out << "usage: exchange_peer <office|branch> <folder> <db> <own> <send|answer> <n> [peer] [stores] [all]\n";
        return 2;
    }
    const bool office = a[0] == QLatin1String("office");
    const QString db = a[2];
    SetTellanLibraryPath(QString::fromUtf8(TELLAN_LIBRARY_FILE));
    TDM dm;
    QString error;
    const bool opened = db.contains(QLatin1Char('=')) ? dm.g_conn.openServer(mv::ServerParams::fromDsn(db), &error)
                                                      : dm.g_conn.openFile(db, &error);
    if (!opened) {
        out << "无法打开数据库: " << error << Qt::endl;
        return 1;
    }
    mv::Connection &c = dm.g_conn;
    // A database of an earlier run is used as it is (an exchange after a failed one).
    const bool fresh = !GetTableNames(c).contains(QStringLiteral("TbXtJzq"), Qt::CaseInsensitive);
    if (fresh)
        createExchangeTables(c);
    g_sCurPeriod = kJan;
    g_sCompanyCode = a[3];
    if (!fresh) {
    } else if (office) {
        insertRow(c, kJan, QStringLiteral("clda"),
                  {{QStringLiteral("f_clbm"), QStringLiteral("0001")},
                   {QStringLiteral("f_clmc"), QStringLiteral("螺丝")},
                   {QStringLiteral("f_cltm"), QStringLiteral("")},
                   {QStringLiteral("f_jb"), 1}});
        for (const QString &store : a.value(7).split(QLatin1Char(','), Qt::SkipEmptyParts))
            insertRow(c, kJan, QStringLiteral("ckda"),
                      {{QStringLiteral("f_ckbm"), store.section(QLatin1Char('='), 0, 0)},
                       {QStringLiteral("f_ckmc"), QStringLiteral("分店") + store.section(QLatin1Char('='), 0, 0)},
                       {QStringLiteral("f_ip"), store.section(QLatin1Char('='), 1)},
                       {QStringLiteral("f_dh"), QString()}});
    } else {
        addInLine(c, kJan, QStringLiteral("20050112"), a[3], QStringLiteral("R") + a[3], 1, 12.5);
        addInLine(c, kJan, QStringLiteral("20050113"), a[3], QStringLiteral("S") + a[3], 1, 3.0);
        // MORVANE_PEER_LINES: that many more in-store lines, bills of 1,000 lines (benchmark).
        const int more = qEnvironmentVariableIntValue("MORVANE_PEER_LINES");
        mv::Transaction tx(c);
        for (int i = 0; i < more; ++i)
            addInLine(c, kJan, QStringLiteral("20050115"), a[3], QStringLiteral("B%1").arg(i / 1000, 6, 10, QLatin1Char('0')), i % 1000 + 1,
                      1.0 + i % 7);
        tx.commit();
    }
    SetExchangeProgramFolder(a[1]);

    auto *window = new TfrmPOSCom(office, a[1]);
    bool silenceSet = false;
    const int silence = qEnvironmentVariableIntValue("MORVANE_EXCHANGE_SILENCE_MS", &silenceSet);
    window->Session->silenceLimitMs = silenceSet ? silence : 8000;
    window->State.Transport = QStringLiteral("1");
    window->State.AllStores = a.value(8) == QLatin1String("all");
    ExchangeStartDate = QStringLiteral("20050110");
    ExchangeEndDate = QStringLiteral("20050120");
    ArchiveTableList = QStringLiteral("clda;");
    BusinessTableList = QStringLiteral("clrk;");
    if (!office)
        PeerAddress = a.value(6);
    const int expected = a[5].toInt();
    int ended = 0;
    QObject::connect(window->Session, &ExchangeSession::conversationEnded, &app, [&](bool) {
        if (++ended >= expected)
            QTimer::singleShot(show ? 4000 : 0, &app, [] { QCoreApplication::exit(0); });
    });
    bool timeoutSet = false;
    const int timeoutS = qEnvironmentVariableIntValue("MORVANE_PEER_TIMEOUT_S", &timeoutSet);
    QTimer::singleShot((timeoutSet ? timeoutS : 40) * 1000, &app, [] { QCoreApplication::exit(3); });
    QElapsedTimer clock;
    if (show) {
        window->setWindowTitle(office ? QStringLiteral("总部数据通讯") : QStringLiteral("分仓库数据通讯"));
        window->show();
    }
    QTimer::singleShot(show ? 1500 : 0, window, [window, &a, &clock] {
        clock.start();
        if (a[4] == QLatin1String("answer"))
            window->btnAnswerClick();
        else
            window->btnSendClick();
        QTextStream(stderr) << "READY" << Qt::endl;
    });
    const int code = app.exec();
    const qint64 elapsed = clock.elapsed();
    out << window->Memo1->toPlainText() << Qt::endl;
    out << "ELAPSED " << elapsed << Qt::endl;
    for (int i = 0; i < window->State.Stores.LsdRecordCount(); ++i)
        out << "DONE " << window->State.Stores.GetLsdRecord(i)->Ckbm << ' ' << window->State.Stores.GetLsdRecord(i)->Done << Qt::endl;
    for (const QString &suffix : {QStringLiteral("clrk"), QStringLiteral("clda")}) {
        const QString table = mv::periodTable(kJan, suffix);
        const int rows = c.scalar(QStringLiteral("select count(*) from ") + table).toInt();
        out << "COUNT " << suffix << ' ' << rows << Qt::endl;
        if (rows <= 100)
            for (const QString &row : dumpTable(c, table))
                out << "ROW " << suffix << ' ' << row << Qt::endl;
    }
    window->Session->stopThreads();
    std::_Exit(code);
}
