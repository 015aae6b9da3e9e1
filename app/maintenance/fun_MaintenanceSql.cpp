#include "fun_MaintenanceSql.h"

#include "TableShape.h"
#include "cls_DataSet.h"
#include "fun_UnitOfWork.h"

#include <QSqlQuery>
#include <QDebug>

// The hook is the database layer's step hook: the schema changes there run their statements
// through it as well, and a test watching the maintenance sees them too.
void SetMaintenanceStepHook(TMaintenanceStepHook hook)
{
    mv::setStepHook(std::move(hook));
}

void NoteMaintenanceStep(const QString &what)
{
    mv::noteStep(what);
}

void RunMaintenanceStep(mv::Connection &conn, const QString &sql, const QVariantList &values)
{
    mv::runStep(conn, sql, values);
}

QString QuotedTableName(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool DropTableQuietly(mv::Connection &conn, const QString &table)
{
    return conn.execIgnoringErrors(QStringLiteral("drop table if exists ") + QuotedTableName(table));
}

QStringList TablesOfPeriod(mv::Connection &conn, const QString &period)
{
    if (!mv::isPeriodCode(period))
        throw mv::DbError(QStringLiteral("会计期间“%1”不是六位数字").arg(period));
    QStringList names;
    for (const QString &name : GetTableNames(conn))
        if (name.contains(period))
            names.append(name);
    return names;
}

QString MaintenanceFailureText(const mv::DbError &error, const QString &stepMessage)
{
    qWarning().noquote() << "maintenance run failed:" << error.logText();
    return DatabaseFailureMessage(error, OwnWordsOrStep(stepMessage)(error));
}
