/*
 * Reads the compact column text of a table definition, cut at ";" and then at blanks, and derives
 * column names, text widths and the SQL that creates the table. createTable runs the list from
 * createStatements in its order, where the table comes before the indexes that need it.
 */
#include "SchemaDdl.h"

#include "TableShape.h"

#include <QRegularExpression>

namespace schema {

QStringList columnNames(const TableDef &def)
{
    QStringList names;
    // simplified() trims each piece and folds inner runs of blanks, so the first section is the
    // name however the definition is spaced.
    for (const QString &columnText : QString::fromLatin1(def.columns).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names.append(columnText.simplified().section(QLatin1Char(' '), 0, 0));
    return names;
}

int textWidth(const TableDef &def, const QString &column)
{
    // The type must be one word: "varchar(20)" gives 20, while "varchar (20)" would be split in
    // two and give 0.
    static const QRegularExpression varchar(QStringLiteral("^varchar\\((\\d+)\\)$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &columnText : QString::fromLatin1(def.columns).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = columnText.simplified().split(QLatin1Char(' '));
        if (parts.value(0).compare(column, Qt::CaseInsensitive) != 0)
            continue;
        const QRegularExpressionMatch m = varchar.match(parts.value(1));
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    return 0;
}

int textWidth(std::span<const TableDef *const> defs, const QString &table, const QString &column)
{
    // The first definition with the table's name settles the answer; if it lacks the column the
    // result is 0 and later definitions are not searched.
    for (const TableDef *def : defs)
        if (table.compare(QLatin1String(def->name), Qt::CaseInsensitive) == 0)
            return textWidth(*def, column);
    return 0;
}

QStringList createStatements(const TableDef &def, const QString &tableName, const QString &infix, mv::DbKind kind)
{
    // The pattern accepts empty text, which a table without an infix needs, so the table name has
    // its own test for emptiness.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]*$"));
    // Only names of our own reach these statements; the check keeps it that way.
    if (!plain.match(tableName).hasMatch() || tableName.isEmpty() || !plain.match(infix).hasMatch())
        throw mv::DbError(QStringLiteral("表名“%1”无效").arg(tableName));
    // With the infix 01, a key named "PK_{P}_A" becomes "PK_01_A". Column texts and the table name
    // do not pass through here.
    auto named = [&infix](const char *pattern) { return QString::fromLatin1(pattern).replace(QStringLiteral("{P}"), infix); };
    QStringList items;
    for (const QString &columnText : QString::fromLatin1(def.columns).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        items.append(mv::columnDefinition(columnText, kind));
    if (def.keyName)
        items.append(QStringLiteral("constraint ") + named(def.keyName) + QStringLiteral(" primary key (")
                     + QString::fromLatin1(def.keyColumns) + QLatin1Char(')'));
    QStringList statements;
    statements.append(QStringLiteral("create table ") + tableName + QStringLiteral(" (") + items.join(QStringLiteral(", "))
                      + QLatin1Char(')'));
    for (const IndexDef &ix : def.indexes) {
        // Unused places of the fixed array have a null name, and the first of them ends the list,
        // so indexes must be filled in without gaps.
        if (!ix.name)
            break;
        statements.append(QStringLiteral("create index ") + named(ix.name) + QStringLiteral(" on ") + tableName + QStringLiteral(" (")
                          + QString::fromLatin1(ix.columns) + QLatin1Char(')'));
    }
    return statements;
}

void createTable(mv::Connection &conn, const TableDef &def, const QString &tableName, const QString &infix)
{
    for (const QString &sql : createStatements(def, tableName, infix, conn.kind()))
        conn.run(sql);
}

} // namespace schema
