// What the contract library's tests share: the contract and print-scheme tables of the
// program's schema on a fresh database of each kind, rows to query, and the stand-in print
// program.
#pragma once

#include "TestHarness.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace contracttest {

class ContractDbTest : public mvtest::DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    qint64 addType(const QString &name);
    qint64 addTemplate(qint64 type, const QString &name);
    // A contract with its margins (cm; empty for NULL) and its body.
    qint64 addContract(qint64 templ, const QString &partyA, const QString &partyB, const QString &date,
                       const QList<std::optional<double>> &margins = {}, const QByteArray &body = QByteArray());
    qint64 lastId(const QString &table, const QString &key);
};

// Ends what a test left of the print program (its window, the folder it was found in). The
// window suites get it from ContractPrintSupport.cpp; the store suites, which link no
// window, from ContractStoreSupport.cpp, where there is nothing to end.
void closePrintProgram();

// The stand-in print program in a folder of the test's own, found by the library there;
// every start appends its arguments to a record file.
class StandIn {
public:
    explicit StandIn(const QString &folder);
    ~StandIn();
    QString folder() const { return m_folder; }
    // The starts recorded so far: the arguments of each, then "size=<bytes of the document>".
    QList<QStringList> starts() const;
    // Waits until n starts are recorded (at most five seconds).
    bool waitForStarts(int n) const;

private:
    QString m_folder;
    QString m_record;
};

// Waits until the process is gone (at most five seconds).
bool waitUntilEnded(qint64 pid);

} // namespace contracttest
