#include "SchemaDdl.h"

#include <QRegularExpression>

namespace schema {

QString columnType(const QString &type, mv::DbKind kind)
{
    const QString t = type.toLower();
    if (t == QLatin1String("int") || t == QLatin1String("integer"))
        return QStringLiteral("integer");
    if (t == QLatin1String("float"))
        return mv::floatTypeName(kind);
    if (t == QLatin1String("image"))
        return mv::blobTypeName(kind);
    return type;
}

QString columnDefinition(const QString &columnText, mv::DbKind kind)
{
    const QStringList parts = columnText.simplified().split(QLatin1Char(' '));
    if (parts.size() < 2)
        throw mv::DbError(QStringLiteral("列定义无效：%1").arg(columnText));
    QString def = parts[0] + QLatin1Char(' ') + columnType(parts[1], kind);
    bool nullable = false;
    for (int i = 2; i < parts.size(); ++i) {
        const QString word = parts[i].toLower();
        if (word == QLatin1String("null")) {
            nullable = true;
        } else if (word == QLatin1String("default") && i + 1 < parts.size()) {
            def += QStringLiteral(" default ") + parts[++i];
        } else {
            throw mv::DbError(QStringLiteral("列定义无效：%1").arg(columnText));
        }
    }
    if (!nullable)
        def += QStringLiteral(" not null");
    return def;
}

QStringList columnNames(const TableDef &def)
{
    QStringList names;
    for (const QString &columnText : QString::fromLatin1(def.columns).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names.append(columnText.simplified().section(QLatin1Char(' '), 0, 0));
    return names;
}

QStringList createStatements(const TableDef &def, const QString &tableName, const QString &infix,
                             mv::DbKind kind)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]*$"));
    // Only names of our own reach these statements; the check keeps it that way.
    if (!plain.match(tableName).hasMatch() || tableName.isEmpty() || !plain.match(infix).hasMatch())
        throw mv::DbError(QStringLiteral("表名“%1”无效").arg(tableName));
    auto named = [&infix](const char *pattern) {
        return QString::fromLatin1(pattern).replace(QStringLiteral("{P}"), infix);
    };
    QStringList items;
    for (const QString &columnText : QString::fromLatin1(def.columns).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        items.append(columnDefinition(columnText, kind));
    if (def.keyName)
        items.append(QStringLiteral("constraint ") + named(def.keyName) + QStringLiteral(" primary key (")
                     + QString::fromLatin1(def.keyColumns) + QLatin1Char(')'));
    QStringList statements;
    statements.append(QStringLiteral("create table ") + tableName + QStringLiteral(" (") + items.join(QStringLiteral(", "))
                      + QLatin1Char(')'));
    for (const IndexDef &ix : def.indexes) {
        if (!ix.name)
            break;
        statements.append(QStringLiteral("create index ") + named(ix.name) + QStringLiteral(" on ") + tableName
                          + QStringLiteral(" (") + QString::fromLatin1(ix.columns) + QLatin1Char(')'));
    }
    return statements;
}

void createTable(mv::Connection &conn, const TableDef &def, const QString &tableName, const QString &infix)
{
    for (const QString &sql : createStatements(def, tableName, infix, conn.kind()))
        conn.run(sql);
}

} // namespace schema
