#include "ContractTestSupport.h"

#include "fun_SQLPublic.h"
#include "mdlContract.h"
#include "mdlPrintProgram.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <signal.h>

namespace contracttest {

void ContractDbTest::SetUp()
{
    mvtest::DatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    CreateContractTables(conn());
    CreatePrintTables(conn());
}

void ContractDbTest::TearDown()
{
    if (dorvell::gdPrintTaskID != 0)
        dorvell::CloseProcessWindows(dorvell::gdPrintTaskID);
    dorvell::SetPrintProgramFolder(QString());
    dorvell::gsQueryCondition.reset();
    mvtest::DatabaseTest::TearDown();
}

qint64 ContractDbTest::lastId(const QString &table, const QString &key)
{
    return conn().scalar(QStringLiteral("select max(%1) from %2").arg(key, table)).toLongLong();
}

qint64 ContractDbTest::addType(const QString &name)
{
    conn().run(QStringLiteral("insert into tb_ContractType (ct_ContractTypeName) values (?)"), {name});
    return lastId(QStringLiteral("tb_ContractType"), QStringLiteral("ct_pkid"));
}

qint64 ContractDbTest::addTemplate(qint64 type, const QString &name)
{
    conn().run(QStringLiteral("insert into tb_Template (t_ContractTypeID, t_TemplateName, t_LockedPerson, "
                              "t_PaperOrientation, t_PaperWidth, t_PaperHeight) values (?, ?, '', 0, 21.59, 27.94)"),
               {type, name});
    return lastId(QStringLiteral("tb_Template"), QStringLiteral("t_pkid"));
}

qint64 ContractDbTest::addContract(qint64 templ, const QString &partyA, const QString &partyB, const QString &date,
                                   const QList<std::optional<double>> &margins, const QByteArray &body)
{
    QVariantList values{templ, partyA, partyB, date};
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> m = margins.value(i);
        values.append(m ? QVariant(*m) : QVariant());
    }
    values.append(body.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(body));
    conn().run(QStringLiteral("insert into tb_Contract (c_TemplateID, c_J, c_Y, c_Date, c_Locked, c_BeingEdit, "
                              "c_EditPerson, c_LeftMargin, c_TopMargin, c_RightMargin, c_BottomMargin, c_Detail) "
                              "values (?, ?, ?, ?, '0', '0', '', ?, ?, ?, ?, ?)"),
               values);
    return lastId(QStringLiteral("tb_Contract"), QStringLiteral("c_pkid"));
}

StandIn::StandIn(const QString &folder) : m_folder(folder), m_record(QDir(folder).filePath(QStringLiteral("starts.txt")))
{
    QDir().mkpath(folder);
    const QString program = QDir(folder).filePath(QStringLiteral("Tessal"));
    QFile::remove(program);
    QFile::copy(QStringLiteral(TESSAL_STANDIN), program);
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("TESSAL_RECORD", m_record.toLocal8Bit());
    dorvell::SetPrintProgramFolder(folder);
}

StandIn::~StandIn()
{
    qunsetenv("TESSAL_RECORD");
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
