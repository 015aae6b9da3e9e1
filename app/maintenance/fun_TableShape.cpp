#include "fun_TableShape.h"

#include "SchemaDdl.h"
#include "dmd_DataModule.h"
#include "fun_MaintenanceSql.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

bool isPlainName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

void requirePlain(const QString &name)
{
    if (!isPlainName(name))
        throw mv::DbError(QStringLiteral("名称“%1”无效").arg(name));
}

TTableShape readFileShape(mv::Connection &conn, const QString &table)
{
    TTableShape shape;
    QString createSql;
    {
        QSqlQuery q = conn.query(QStringLiteral("select name, sql from sqlite_master where type = 'table' and lower(name) = lower(?)"),
                                 {table});
        if (!q.next())
            throw mv::DbError(QStringLiteral("表“%1”不存在").arg(table));
        shape.name = q.value(0).toString();
        createSql = q.value(1).toString();
    }
    QList<QPair<int, QString>> key;
    {
        QSqlQuery q = conn.query(QStringLiteral("select name, type, \"notnull\", dflt_value, pk from pragma_table_info(?)"),
                                 {shape.name});
        while (q.next()) {
            TColumnShape c;
            c.name = q.value(0).toString();
            c.type = q.value(1).toString();
            c.notNull = q.value(2).toInt() != 0;
            c.defaultText = q.value(3).isNull() ? QString() : q.value(3).toString();
            shape.columns.append(c);
            if (q.value(4).toInt() > 0)
                key.append({q.value(4).toInt(), c.name});
        }
    }
    std::sort(key.begin(), key.end());
    for (const auto &k : key)
        shape.keyColumns.append(k.second);
    static const QRegularExpression named(QStringLiteral("constraint\\s+\"?([A-Za-z0-9_]+)\"?\\s+primary\\s+key"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = named.match(createSql);
    if (m.hasMatch())
        shape.keyName = m.captured(1);
    QSqlQuery q = conn.query(QStringLiteral("select name, sql from sqlite_master where type = 'index' and lower(tbl_name) = "
                                            "lower(?) and sql is not null order by name"),
                             {shape.name});
    while (q.next()) {
        shape.indexNames.append(q.value(0).toString());
        shape.indexStatements.append(q.value(1).toString());
    }
    return shape;
}

TTableShape readServerShape(mv::Connection &conn, const QString &table)
{
    TTableShape shape;
    {
        QSqlQuery q = conn.query(QStringLiteral("select table_name from information_schema.tables where table_schema = "
                                                "current_schema() and table_name = lower(?)"),
                                 {table});
        if (!q.next())
            throw mv::DbError(QStringLiteral("表“%1”不存在").arg(table));
        shape.name = q.value(0).toString();
    }
    {
        QSqlQuery q = conn.query(
            QStringLiteral("select column_name, data_type, character_maximum_length, is_nullable, column_default "
                           "from information_schema.columns where table_schema = current_schema() and table_name = ? "
                           "order by ordinal_position"),
            {shape.name});
        while (q.next()) {
            TColumnShape c;
            c.name = q.value(0).toString();
            c.type = q.value(1).toString();
            if (!q.value(2).isNull())
                c.type += QStringLiteral("(%1)").arg(q.value(2).toInt());
            c.notNull = q.value(3).toString() == QLatin1String("NO");
            c.defaultText = q.value(4).isNull() ? QString() : q.value(4).toString();
            shape.columns.append(c);
        }
    }
    {
        QSqlQuery q = conn.query(
            QStringLiteral("select tc.constraint_name, kcu.column_name from information_schema.table_constraints tc "
                           "join information_schema.key_column_usage kcu on kcu.constraint_name = tc.constraint_name "
                           "and kcu.table_schema = tc.table_schema and kcu.table_name = tc.table_name "
                           "where tc.table_schema = current_schema() and tc.table_name = ? and tc.constraint_type = "
                           "'PRIMARY KEY' order by kcu.ordinal_position"),
            {shape.name});
        while (q.next()) {
            shape.keyName = q.value(0).toString();
            shape.keyColumns.append(q.value(1).toString());
        }
    }
    QSqlQuery q = conn.query(QStringLiteral("select indexname, indexdef from pg_indexes where schemaname = current_schema() "
                                            "and tablename = ? and lower(indexname) <> lower(?) order by indexname"),
                             {shape.name, shape.keyName});
    while (q.next()) {
        shape.indexNames.append(q.value(0).toString());
        shape.indexStatements.append(q.value(1).toString());
    }
    return shape;
}

// The rebuilds waiting under a TDeferredRebuilds: the connection, and the shape each table
// will be given, in the order they were first asked for.
struct TPendingRebuilds {
    mv::Connection *conn = nullptr;
    QList<TTableShape> shapes;

    TTableShape *find(const QString &table)
    {
        for (TTableShape &s : shapes)
            if (s.name.compare(table, Qt::CaseInsensitive) == 0)
                return &s;
        return nullptr;
    }
};

TPendingRebuilds *g_pending = nullptr;

bool deferring(mv::Connection &conn)
{
    return g_pending && g_pending->conn == &conn;
}

// The file database's way: the rows wait in a temporary table while the table is made
// again in its changed shape under its own name, with its indexes. A rename would do with
// one copy less, but renaming makes the file database read every table definition again,
// and a database of many periods holds a thousand of them.
void rebuildNow(mv::Connection &conn, const TTableShape &shape)
{
    const QString work = QStringLiteral("temp.mv_rebuild");
    QStringList items, names;
    for (const TColumnShape &c : shape.columns) {
        QString item = c.name + QLatin1Char(' ') + c.type;
        if (!c.defaultText.isEmpty())
            item += QStringLiteral(" default ") + c.defaultText;
        if (c.notNull)
            item += QStringLiteral(" not null");
        items.append(item);
        names.append(c.name);
    }
    if (!shape.keyColumns.isEmpty())
        items.append((shape.keyName.isEmpty() ? QString() : QStringLiteral("constraint ") + shape.keyName + QLatin1Char(' '))
                     + QStringLiteral("primary key (") + shape.keyColumns.join(QLatin1Char(',')) + QLatin1Char(')'));
    const QString columns = names.join(QLatin1Char(','));
    RunMaintenanceStep(conn, QStringLiteral("drop table if exists ") + work);
    RunMaintenanceStep(conn, QStringLiteral("create table ") + work + QStringLiteral(" as select ") + columns
                                 + QStringLiteral(" from ") + shape.name);
    RunMaintenanceStep(conn, QStringLiteral("drop table ") + shape.name);
    RunMaintenanceStep(conn, QStringLiteral("create table ") + shape.name + QStringLiteral(" (") + items.join(QStringLiteral(", "))
                                 + QLatin1Char(')'));
    RunMaintenanceStep(conn, QStringLiteral("insert into ") + shape.name + QStringLiteral(" (") + columns + QStringLiteral(") select ")
                                 + columns + QStringLiteral(" from ") + work);
    for (const QString &index : shape.indexStatements)
        RunMaintenanceStep(conn, index);
    RunMaintenanceStep(conn, QStringLiteral("drop table ") + work);
}

void rebuildFileTable(mv::Connection &conn, const TTableShape &shape)
{
    if (!deferring(conn)) {
        rebuildNow(conn, shape);
        return;
    }
    if (TTableShape *waiting = g_pending->find(shape.name))
        *waiting = shape;
    else
        g_pending->shapes.append(shape);
}

// Makes the waiting rebuild of the table, if any: with the indexes the table has now.
void flushTable(mv::Connection &conn, const QString &table)
{
    if (!deferring(conn))
        return;
    for (qsizetype i = 0; i < g_pending->shapes.size(); ++i) {
        if (g_pending->shapes[i].name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        TTableShape shape = g_pending->shapes.takeAt(i);
        // A table dropped meanwhile has nothing left to rebuild.
        if (conn.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'table' and lower(name) = lower(?)"),
                        {shape.name})
                .toInt()
            == 0)
            return;
        const TTableShape now = readFileShape(conn, shape.name);
        shape.indexNames = now.indexNames;
        shape.indexStatements = now.indexStatements;
        rebuildNow(conn, shape);
        return;
    }
}

// "type [null|not null] [default value]" in any order of the last two.
struct TColumnDefinition {
    QString type;
    bool notNull = true;
    QString defaultText;
};

TColumnDefinition parseDefinition(const QString &definition, mv::DbKind kind)
{
    const QStringList parts = definition.simplified().split(QLatin1Char(' '));
    TColumnDefinition d;
    d.type = schema::columnType(parts.value(0), kind);
    for (int i = 1; i < parts.size(); ++i) {
        const QString w = parts[i].toLower();
        if (w == QLatin1String("null"))
            d.notNull = false;
        else if (w == QLatin1String("not") && parts.value(i + 1).toLower() == QLatin1String("null"))
            ++i;
        else if (w == QLatin1String("default") && i + 1 < parts.size())
            d.defaultText = parts[++i];
        else
            throw mv::DbError(QStringLiteral("列定义无效：%1").arg(definition));
    }
    return d;
}

} // namespace

int TTableShape::columnIndex(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TableExists(mv::Connection &conn, const QString &name)
{
    const QString wanted = name.toUpper();
    for (const QString &t : GetTableNames(conn))
        if (t.toUpper() == wanted)
            return true;
    return false;
}

bool FieldExists(mv::Connection &conn, const QString &table, const QString &field)
{
    return conn.columnNames(table).contains(field, Qt::CaseInsensitive);
}

TTableShape ReadTableShape(mv::Connection &conn, const QString &table)
{
    requirePlain(table);
    if (deferring(conn))
        if (const TTableShape *waiting = g_pending->find(table))
            return *waiting;
    return conn.kind() == mv::DbKind::Jet ? readFileShape(conn, table) : readServerShape(conn, table);
}

void AlterColumn(mv::Connection &conn, const QString &table, const QString &column, const QString &definition)
{
    requirePlain(column);
    const TColumnDefinition d = parseDefinition(definition, conn.kind());
    TTableShape shape = ReadTableShape(conn, table);
    const int i = shape.columnIndex(column);
    if (i < 0)
        throw mv::DbError(QStringLiteral("表“%1”没有列“%2”").arg(table, column));
    TColumnShape &c = shape.columns[i];
    if (conn.kind() == mv::DbKind::Jet) {
        const bool sameDefault = d.defaultText.isEmpty() || d.defaultText == c.defaultText;
        if (c.notNull == d.notNull && sameDefault)
            return;
        if (d.notNull)
            // The rebuild's copy would fail on the first empty value all the same; saying so
            // first names the column.
            if (conn.scalar(QStringLiteral("select count(*) from ") + shape.name + QStringLiteral(" where ") + c.name
                            + QStringLiteral(" is null"))
                    .toLongLong()
                > 0)
                throw mv::DbError(QStringLiteral("表“%1”的列“%2”有空值").arg(table, column));
        c.notNull = d.notNull;
        if (!d.defaultText.isEmpty())
            c.defaultText = d.defaultText;
        rebuildFileTable(conn, shape);
        return;
    }
    QStringList actions;
    actions.append(QStringLiteral("alter column ") + c.name + QStringLiteral(" type ") + d.type);
    if (!d.defaultText.isEmpty())
        actions.append(QStringLiteral("alter column ") + c.name + QStringLiteral(" set default ") + d.defaultText);
    actions.append(QStringLiteral("alter column ") + c.name + (d.notNull ? QStringLiteral(" set not null") : QStringLiteral(" drop not null")));
    RunMaintenanceStep(conn, QStringLiteral("alter table ") + shape.name + QLatin1Char(' ') + actions.join(QStringLiteral(", ")));
}

void DropKeyConstraint(mv::Connection &conn, const QString &table, const QString &name)
{
    requirePlain(name);
    if (conn.kind() != mv::DbKind::Jet) {
        RunMaintenanceStep(conn, QStringLiteral(" Alter Table ") + table + QStringLiteral(" drop Constraint ") + name);
        return;
    }
    TTableShape shape = ReadTableShape(conn, table);
    if (shape.keyName.compare(name, Qt::CaseInsensitive) != 0)
        throw mv::DbError(QStringLiteral("表“%1”没有约束“%2”").arg(table, name));
    shape.keyName.clear();
    shape.keyColumns.clear();
    rebuildFileTable(conn, shape);
}

void AddPrimaryKey(mv::Connection &conn, const QString &table, const QString &name, const QStringList &columns)
{
    requirePlain(name);
    for (const QString &c : columns)
        requirePlain(c);
    if (conn.kind() != mv::DbKind::Jet) {
        RunMaintenanceStep(conn, QStringLiteral(" Alter Table ") + table + QStringLiteral(" add Constraint ") + name
                                     + QStringLiteral(" Primary Key(") + columns.join(QLatin1Char(',')) + QLatin1Char(')'));
        return;
    }
    TTableShape shape = ReadTableShape(conn, table);
    if (!shape.keyColumns.isEmpty())
        throw mv::DbError(QStringLiteral("表“%1”已有主键").arg(table));
    for (const QString &c : columns)
        if (shape.columnIndex(c) < 0)
            throw mv::DbError(QStringLiteral("表“%1”没有列“%2”").arg(table, c));
    shape.keyName = name;
    shape.keyColumns = columns;
    rebuildFileTable(conn, shape);
}

void ReplaceKeyConstraint(mv::Connection &conn, const QString &table, const QString &name, const QStringList &columns)
{
    if (conn.kind() != mv::DbKind::Jet) {
        DropKeyConstraint(conn, table, name);
        AddPrimaryKey(conn, table, name, columns);
        return;
    }
    requirePlain(name);
    for (const QString &c : columns)
        requirePlain(c);
    TTableShape shape = ReadTableShape(conn, table);
    if (shape.keyName.compare(name, Qt::CaseInsensitive) != 0)
        throw mv::DbError(QStringLiteral("表“%1”没有约束“%2”").arg(table, name));
    for (const QString &c : columns)
        if (shape.columnIndex(c) < 0)
            throw mv::DbError(QStringLiteral("表“%1”没有列“%2”").arg(table, c));
    shape.keyName = name;
    shape.keyColumns = columns;
    rebuildFileTable(conn, shape);
}

void AddColumn(mv::Connection &conn, const QString &table, const QString &definition)
{
    requirePlain(table);
    flushTable(conn, table);
    RunMaintenanceStep(conn, QStringLiteral(" Alter Table ") + table + QStringLiteral(" Add ")
                                 + schema::columnDefinition(definition, conn.kind()));
}

TDeferredRebuilds::TDeferredRebuilds(mv::Connection &conn)
{
    // Only the file database rebuilds, and only one set of rebuilds waits at a time.
    if (conn.kind() != mv::DbKind::Jet || g_pending)
        return;
    g_pending = new TPendingRebuilds;
    g_pending->conn = &conn;
    m_owner = true;
}

TDeferredRebuilds::~TDeferredRebuilds()
{
    if (!m_owner)
        return;
    delete g_pending;
    g_pending = nullptr;
}

void TDeferredRebuilds::flush()
{
    if (!m_owner)
        return;
    mv::Connection &conn = *g_pending->conn;
    while (!g_pending->shapes.isEmpty())
        flushTable(conn, g_pending->shapes.first().name);
}
