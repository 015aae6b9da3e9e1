#include "fun_WorkTable.h"

#include "fun_MaintenanceSql.h"

const QString g_sWorkTable = QStringLiteral("Temptable");

void DropWorkTable(mv::Connection &conn)
{
    RunMaintenanceStep(conn, QStringLiteral("drop table if exists ") + mv::tempTable(g_sWorkTable, conn.kind()));
}

void FillWorkTable(mv::Connection &conn, const QString &select, const QVariantList &values)
{
    DropWorkTable(conn);
    RunMaintenanceStep(conn, QStringLiteral("create temp table ") + g_sWorkTable + QStringLiteral(" as ") + select, values);
}

QString UpdateFromStatement(const TUpdateFrom &update, const QString &source)
{
    QStringList sets;
    for (const auto &a : update.assignments)
        sets.append(a.first + QStringLiteral(" = ") + update.workAlias + QLatin1Char('.') + a.second);
    QStringList joins;
    for (const QString &k : update.keys)
        joins.append(update.alias + QLatin1Char('.') + k + QStringLiteral(" = ") + update.workAlias + QLatin1Char('.') + k);
    return QStringLiteral("update ") + update.table + QStringLiteral(" as ") + update.alias + QStringLiteral(" set ")
           + sets.join(QStringLiteral(", ")) + QStringLiteral(" from ") + source + QStringLiteral(" as ") + update.workAlias
           + QStringLiteral(" where ") + joins.join(QStringLiteral(" and "));
}

void UpdateFromWorkTable(mv::Connection &conn, const TUpdateFrom &update)
{
    RunMaintenanceStep(conn, UpdateFromStatement(update, g_sWorkTable));
}

void UpdateFromSelect(mv::Connection &conn, const TUpdateFrom &update, const QString &select, const QVariantList &values)
{
    if (conn.kind() == mv::DbKind::Jet) {
        FillWorkTable(conn, select, values);
        UpdateFromWorkTable(conn, update);
        return;
    }
    RunMaintenanceStep(conn, UpdateFromStatement(update, QLatin1Char('(') + select + QLatin1Char(')')), values);
}

void InsertMissingKeys(mv::Connection &conn, const QString &table, const QString &source, const QStringList &keys,
                       const QList<QPair<QString, QString>> &columns)
{
    QStringList names, values, match;
    for (const auto &c : columns) {
        names.append(c.first);
        values.append(c.second);
    }
    for (const QString &k : keys)
        match.append(QStringLiteral("p.") + k + QStringLiteral("=c.") + k);
    RunMaintenanceStep(conn, QStringLiteral(" insert into ") + table + QLatin1Char('(') + names.join(QLatin1Char(','))
                                 + QStringLiteral(") select ") + values.join(QLatin1Char(',')) + QStringLiteral(" from ") + source
                                 + QStringLiteral(" c where Not Exists (select 1 from ") + table + QStringLiteral(" p where ")
                                 + match.join(QStringLiteral(" and ")) + QLatin1Char(')'));
}
