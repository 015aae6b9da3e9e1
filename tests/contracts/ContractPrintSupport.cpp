// The stand-in print program, for the suites of the contract windows.
#include "ContractTestSupport.h"

#include "mdlContract.h"
#include "mdlPrintProgram.h"

#include <QDir>
#include <QFile>
#include <QThread>

namespace contracttest {

void closePrintProgram()
{
    if (dorvell::gdPrintTaskID != 0)
        dorvell::CloseProcessWindows(dorvell::gdPrintTaskID);
    // Undoes the folder set by the StandIn constructor. The destructor resets only environment
    // variables, so the folder would otherwise outlast the test.
    dorvell::SetPrintProgramFolder(QString());
}

StandIn::StandIn(const QString &folder) : m_folder(folder), m_record(QDir(folder).filePath(QStringLiteral("starts.txt")))
{
    QDir().mkpath(folder);
    const QString program = QDir(folder).filePath(QStringLiteral("Tessal"));
    // QFile::copy does not overwrite, so a copy left from an earlier run has to go first.
    QFile::remove(program);
    QFile::copy(QStringLiteral(TESSAL_STANDIN), program);
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Passed through the environment, which a started child process inherits by default.
    qputenv("TESSAL_RECORD", m_record.toLocal8Bit());
    dorvell::SetPrintProgramFolder(folder);
}

StandIn::~StandIn()
{
    qunsetenv("TESSAL_RECORD");
    // Not set by this class; clearing it keeps a value set during a test from reaching later ones.
    qunsetenv("TESSAL_STAY");
}

QList<QStringList> StandIn::starts() const
{
    QFile file(m_record);
    QList<QStringList> all;
    if (!file.open(QIODevice::ReadOnly))
        return all;
    QStringList current;
    for (const QString &line : QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.isEmpty()) {
            // An empty line closes a start. Lines after the last one are left out, so a
            // half-written record is not counted: "a\nb\n\nc" gives one start, [a, b].
            if (!current.isEmpty())
                all.append(current);
            current.clear();
            continue;
        }
        current.append(line);
    }
    return all;
}

bool StandIn::waitForStarts(int n) const
{
    // 100 rounds of 50 ms make the five seconds; the record is read afresh each round.
    for (int i = 0; i < 100; ++i) {
        if (starts().size() >= n)
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool waitUntilEnded(qint64 pid)
{
    for (int i = 0; i < 100; ++i) {
        if (!dorvell::IsPrintProgramRunning(pid))
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace contracttest
