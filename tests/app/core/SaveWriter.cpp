// mvsavewriter <database file> <desk> <share> <desks>
// A second program on the same computer, for the tests: it opens the file database, prints
// "ready", waits for a line on its input, then saves (a line and the total it adds to, one
// unit of work each) until every desk has saved its share of lines in the file (or it has
// saved four times the shares of all). It ends by printing "saved <n>", or
// "refused: <message>" for a save that did not go through.
#include "Database.h"
#include "fun_UnitOfWork.h"

#include <QCoreApplication>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 5)
        return 2;
    const int desk = a[2].toInt();
    const int share = a[3].toInt();
    const int desks = a[4].toInt();
    mv::Connection conn(QStringLiteral("desk"));
    QString error;
    if (!conn.openFile(a[1], &error)) {
        std::printf("refused: %s\n", error.toUtf8().constData());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);
    int saved = 0;
    try {
        // Never for ever: with every program taking its turn, each saves its share long before.
        for (int no = 0; no < share * desks * 4; ++no) {
            // Asked now and then only: between two saves a program waits for nothing else.
            const int done = no % 8 != 0 ? 0
                                         : conn.scalar(QStringLiteral("select count(*) from (select f_desk from tbSaves group by f_desk "
                                                                      "having count(*) >= ?) s"),
                                                       {share})
                                               .toInt();
            if (done >= desks)
                break;
            const TServiceResult r = RunUnitOfWork(
                conn,
                [&](mv::Connection &c) {
                    c.run(QStringLiteral("insert into tbSaves values (?, ?)"), {desk, no});
                    c.run(QStringLiteral("update tbTotal set f_n = f_n + 1 where f_k = 1"));
                    return TServiceResult::done(1);
                },
                QStringLiteral("保存失败"), TUnitStart::Afresh);
            if (!r.ok()) {
                std::printf("refused: %s\n", r.message.toUtf8().constData());
                return 1;
            }
            ++saved;
        }
    } catch (const mv::DbError &e) {
        std::printf("refused: %s\n", e.logText().toUtf8().constData());
        return 1;
    }
    std::printf("saved %d\n", saved);
    return 0;
}
