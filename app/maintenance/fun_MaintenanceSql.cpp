#include "fun_MaintenanceSql.h"

#include "TableShape.h"
#include "cls_DataSet.h"
#include "fun_UnitOfWork.h"

#include <QSqlQuery>
#include <QDebug>
#include <QSqlRecord>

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

namespace {

// The columns of a table as a query over it reports them, in their order; one cheap query
// on either kind (the server's catalogue views are slow to ask table by table).
QStringList columnsOf(mv::Connection &conn, const QString &table)
{
    QStringList names;
    const QSqlRecord rec = conn.query(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0")).record();
    for (int i = 0; i < rec.count(); ++i)
        names.append(rec.fieldName(i));
    return names;
}

} // namespace

QStringList SharedColumns(mv::Connection &conn, const QString &target, const QString &source)
{
    const QStringList targetColumns = columnsOf(conn, target);
    QStringList sourceColumns = columnsOf(conn, source);
    for (QString &c : sourceColumns)
        c = c.toLower();
    QStringList shared;
    for (const QString &c : targetColumns)
        if (sourceColumns.contains(c.toLower()))
            shared.append(c);
    if (shared.isEmpty())
        throw mv::DbError(QStringLiteral("表%1或表%2不存在").arg(target, source));
    return shared;
}

void CopyTableRows(mv::Connection &conn, const QString &source, const QString &target, const QString &condition, const QVariantList &values)
{
    const QString columns = SharedColumns(conn, target, source).join(QLatin1Char(','));
    QString sql = QStringLiteral(" insert into ") + target + QStringLiteral("(") + columns + QStringLiteral(") select ") + columns
                  + QStringLiteral(" from ") + source;
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    RunMaintenanceStep(conn, sql, values);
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
