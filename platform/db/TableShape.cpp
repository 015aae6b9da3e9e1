/*
 * Reads a table's shape from the catalogue of SQLite or PostgreSQL and changes its columns and
 * primary key. On the server a change becomes ALTER TABLE statements. On SQLite the shape is read,
 * edited as a copy and given to rebuildFileTable, which rebuilds the table at once or, while
 * g_pending holds this connection, keeps the shape until TDeferredRebuilds::flush. ReadTableShape
 * and FieldExists answer from a kept shape first, so successive changes add up. A rebuild drops
 * the table halfway through its statements, so callers need a transaction around it that they roll
 * back when DbError is thrown.
 */
#include "TableShape.h"
#include "PlainName.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace mv {

namespace {

// The one hook of the process, made on first use, so it exists even for a caller that runs during
// static initialization.
StepHook &stepHook()
{
    static StepHook hook;
    return hook;
}

// A table or column name cannot be bound to a "?" placeholder and has to be spliced into the
// statement's text, so it is checked here first.
void requirePlain(const QString &name)
{
    if (!isPlainName(name))
        throw DbError(QStringLiteral("名称“%1”无效").arg(name));
}

// The table's entry and its indexes' statements in the file database's catalogue, read in
// one pass over it (it has no index, and a database of many periods holds thousands of
// entries); false when there is no such table.
bool readFileEntries(Connection &conn, const QString &table, TTableShape &shape)
{
    // Indexes SQLite makes by itself for a key or a unique constraint have a null sql and are left
    // out: the table's own statement makes them again. The results are appended, so the shape
    // passed in must have empty index lists.
    QSqlQuery q = conn.query(QStringLiteral("select type, name, sql from sqlite_master where lower(tbl_name) = lower(?) and "
                                            "(type = 'table' or (type = 'index' and sql is not null)) order by type desc, name"),
                             {table});
    bool found = false;
    while (q.next()) {
        if (q.value(0).toString() == QLatin1String("table")) {
            found = true;
            shape.name = q.value(1).toString();
            shape.createSql = q.value(2).toString();
        } else {
            shape.indexNames.append(q.value(1).toString());
            shape.indexStatements.append(q.value(2).toString());
        }
    }
    return found;
}

TTableShape readFileShape(Connection &conn, const QString &table)
{
    TTableShape shape;
    if (!readFileEntries(conn, table, shape))
        throw DbError(QStringLiteral("表“%1”不存在").arg(table));
    const QString createSql = shape.createSql;
    QList<QPair<int, QString>> key;
    {
        QSqlQuery q = conn.query(QStringLiteral("select name, type, \"notnull\", dflt_value, pk from pragma_table_info(?)"), {shape.name});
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
    return shape;
}

TTableShape readServerShape(Connection &conn, const QString &table)
{
    TTableShape shape;
    {
        // PostgreSQL folds unquoted names to lower case, so the name asked for is lowered, and the
        // catalogue's spelling is used in the queries that follow.
        QSqlQuery q = conn.query(QStringLiteral("select table_name from information_schema.tables where table_schema = "
                                                "current_schema() and table_name = lower(?)"),
                                 {table});
        if (!q.next())
            throw DbError(QStringLiteral("表“%1”不存在").arg(table));
        shape.name = q.value(0).toString();
    }
    {
        QSqlQuery q = conn.query(QStringLiteral("select column_name, data_type, character_maximum_length, is_nullable, column_default "
                                                "from information_schema.columns where table_schema = current_schema() and table_name = ? "
                                                "order by ordinal_position"),
                                 {shape.name});
        while (q.next()) {
            TColumnShape c;
            c.name = q.value(0).toString();
            c.type = q.value(1).toString();
            // The server reports the length apart from the type, and null for types without one:
            // "character varying" with 200 becomes "character varying(200)".
            if (!q.value(2).isNull())
                c.type += QStringLiteral("(%1)").arg(q.value(2).toInt());
            c.notNull = q.value(3).toString() == QLatin1String("NO");
            c.defaultText = q.value(4).isNull() ? QString() : q.value(4).toString();
            shape.columns.append(c);
        }
    }
    {
        // The join compares schema and table as well as the constraint's name, since PostgreSQL
        // lets constraints of different tables share a name. Ordering by ordinal_position keeps
        // the key's own column order.
        QSqlQuery q = conn.query(QStringLiteral("select tc.constraint_name, kcu.column_name from information_schema.table_constraints tc "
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
    // The index behind the primary key bears the constraint's name and is left out, because the
    // constraint brings it along.
    QSqlQuery q = conn.query(QStringLiteral("select indexname, indexdef from pg_indexes where schemaname = current_schema() "
                                            "and tablename = ? and lower(indexname) <> lower(?) order by indexname"),
                             {shape.name, shape.keyName});
    while (q.next()) {
        shape.indexNames.append(q.value(0).toString());
        shape.indexStatements.append(q.value(1).toString());
    }
    return shape;
}

// The rebuilds waiting under a TDeferredRebuilds: the connection, the shape each table
// will be given, in the order they were first asked for, and a scratch database in memory
// where an added column's statement is worked out.
struct TPendingRebuilds {
    Connection *conn = nullptr;
    // At most one entry for a table: both places that append look it up with find first.
    QList<TTableShape> shapes;
    // Only constructed here; statementWithColumn opens it when the first column is added, so a run
    // without added columns never opens it.
    Connection scratch{QStringLiteral("mv_shape_scratch")};
    QList<int> cacheSizes; // the connection's page caches before, main and temp

    // The pointer goes into the list, so it holds only until an entry is appended or taken out.
    TTableShape *find(const QString &table)
    {
        for (TTableShape &s : shapes)
            if (s.name.compare(table, Qt::CaseInsensitive) == 0)
                return &s;
        return nullptr;
    }
};

// Set by the TDeferredRebuilds that owns the waiting rebuilds and null at other times; deferring()
// must be true before it is dereferenced.
TPendingRebuilds *g_pending = nullptr;

// Compares the connection itself, so changes on a second connection run at once even while
// rebuilds wait on the first.
bool deferring(Connection &conn)
{
    return g_pending && g_pending->conn == &conn;
}

// The statement a rebuild makes the table with from its shape.
QString shapeStatement(const TTableShape &shape)
{
    // Gives, for example, "create table t_x (f_a integer not null, f_b double default 0,
    // constraint pk_x primary key (f_a))". The key goes in as a table constraint so that it can
    // keep its name and span several columns.
    QStringList items;
    for (const TColumnShape &c : shape.columns) {
        QString item = c.name + QLatin1Char(' ') + c.type;
        if (!c.defaultText.isEmpty())
            item += QStringLiteral(" default ") + c.defaultText;
        if (c.notNull)
            item += QStringLiteral(" not null");
        items.append(item);
    }
    if (!shape.keyColumns.isEmpty())
        items.append((shape.keyName.isEmpty() ? QString() : QStringLiteral("constraint ") + shape.keyName + QLatin1Char(' '))
                     + QStringLiteral("primary key (") + shape.keyColumns.join(QLatin1Char(',')) + QLatin1Char(')'));
    return QStringLiteral("create table ") + shape.name + QStringLiteral(" (") + items.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The file database's way: the rows wait in a temporary table, each column's value computed
// there, while the table is made again in its changed shape under its own name; the indexes
// are made after the rows are in. A rename would do with one copy less, but renaming makes
// the file database read every table definition again, and a database of many periods holds
// a thousand of them.
void rebuildNow(Connection &conn, const TTableShape &shape)
{
    // The temp prefix keeps the working table out of the main database and apart from a main table
    // of the same name.
    const QString work = QStringLiteral("temp.mv_rebuild");
    QStringList values, names;
    for (const TColumnShape &c : shape.columns) {
        // A column with a waiting value is selected as that expression under its own name, such as
        // "(coalesce(f_x, 0)) as f_x"; the others are selected plainly.
        values.append(c.source.isEmpty() ? c.name : QLatin1Char('(') + c.source + QStringLiteral(") as ") + c.name);
        names.append(c.name);
    }
    const QString columns = names.join(QLatin1Char(','));
    // Clears a working table that an earlier rebuild on this connection may have left.
    runStep(conn, QStringLiteral("drop table if exists ") + work);
    runStep(conn, QStringLiteral("create table ") + work + QStringLiteral(" as select ") + values.join(QLatin1Char(','))
                      + QStringLiteral(" from ") + shape.name);
    // The old table must go before the new one can take its name, and its indexes go with it; from
    // here until the insert ends the rows exist only in the working table.
    runStep(conn, QStringLiteral("drop table ") + shape.name);
    // createSql is filled here only when added columns were the last change to the shape; it then
    // keeps the wording of the stored statement. Otherwise the statement is put together from the
    // shape's fields.
    runStep(conn, shape.createSql.isEmpty() ? shapeStatement(shape) : shape.createSql);
    // The new table's constraints meet the rows here: a null in a "not null" column or a duplicate
    // under a new key makes this step fail. Both column lists are written out, so the copy goes by
    // name and not by position.
    runStep(conn, QStringLiteral("insert into ") + shape.name + QStringLiteral(" (") + columns + QStringLiteral(") select ") + columns
                      + QStringLiteral(" from ") + work);
    for (const QString &index : shape.indexStatements)
        runStep(conn, index);
    runStep(conn, QStringLiteral("drop table ") + work);
}

void rebuildFileTable(Connection &conn, TTableShape shape)
{
    // The changed shape makes the statement now.
    shape.createSql.clear();
    if (!deferring(conn)) {
        rebuildNow(conn, shape);
        return;
    }
    // Replacing the whole entry loses nothing as long as the shape came from ReadTableShape, which
    // hands out a copy of the waiting one, including the sources UpdateColumn has set.
    if (TTableShape *waiting = g_pending->find(shape.name))
        *waiting = shape;
    else
        g_pending->shapes.append(shape);
}

// The waiting shape of the table, made from the catalogue when nothing waits yet.
TTableShape &waitingShape(Connection &conn, const QString &table)
{
    // Call it only while deferring() is true. The reference returned points into the waiting list
    // and is good until the list changes.
    if (TTableShape *waiting = g_pending->find(table))
        return *waiting;
    g_pending->shapes.append(readFileShape(conn, table));
    return g_pending->shapes.last();
}

// The statement the file database keeps after "alter table ... add <column>" on a table made
// by this one: the same ALTER TABLE on a scratch table made by the same statement.
QString statementWithColumn(const QString &statement, const QString &table, const QString &column)
{
    // These statements go to the scratch connection with run, not runStep, so the step hook does
    // not see them; AddColumn announces its own step instead.
    Connection &scratch = g_pending->scratch;
    if (!scratch.isOpen()) {
        QString error;
        if (!scratch.openFile(QStringLiteral(":memory:"), &error))
            throw DbError(error);
    }
    // A failure in an earlier call may have left the scratch table behind, and making it again
    // would then fail.
    scratch.run(QStringLiteral("drop table if exists ") + table);
    scratch.run(statement);
    scratch.run(QStringLiteral("alter table ") + table + QStringLiteral(" add ") + column);
    // SQLite edits the stored text when it adds a column, so reading it back gives the exact
    // wording, for example "(f_a integer)" turned into "(f_a integer, f_sj double default 0 not
    // null)". The scratch table is empty; only its definition matters.
    const QString sql = scratch.scalar(QStringLiteral("select sql from sqlite_master where type = 'table' and name = ?"), {table})
                            .toString();
    scratch.run(QStringLiteral("drop table ") + table);
    return sql;
}

// Makes the waiting rebuild of the table, if any: with the indexes the table has now.
void flushTable(Connection &conn, const QString &table)
{
    if (!deferring(conn))
        return;
    for (qsizetype i = 0; i < g_pending->shapes.size(); ++i) {
        if (g_pending->shapes[i].name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        // The entry leaves the list before anything can fail or return, which is what lets the
        // loop in flush end. The table argument may refer to the name inside this very entry, as
        // it does when flush calls, so from here on only shape.name is used.
        TTableShape shape = g_pending->shapes.takeAt(i);
        // A table dropped meanwhile has nothing left to rebuild.
        TTableShape now;
        if (!readFileEntries(conn, shape.name, now))
            return;
        // Statements that make or drop indexes are not held back while a rebuild waits, so the
        // lists read when the shape was first taken may be out of date. Columns, key and sources
        // still come from the waiting shape.
        shape.indexNames = now.indexNames;
        shape.indexStatements = now.indexStatements;
        rebuildNow(conn, shape);
        return;
    }
}

// Gives the shape the named primary key on the columns, each of which it must have, and
// rebuilds the table in it.
void rebuildWithKey(Connection &conn, const QString &table, TTableShape shape, const QString &name, const QStringList &columns)
{
    // Checked before the shape is changed, so that a wrong name gives a clear error and leaves the
    // table, or its waiting shape, as it was.
    for (const QString &c : columns)
        if (shape.columnIndex(c) < 0)
            throw DbError(QStringLiteral("表“%1”没有列“%2”").arg(table, c));
    shape.keyName = name;
    shape.keyColumns = columns;
    rebuildFileTable(conn, shape);
}

// "type [null|not null] [default value]" in any order of the last two.
struct TColumnDefinition {
    QString type;
    // A definition that says neither "null" nor "not null" counts as not null, the same rule
    // columnDefinition follows.
    bool notNull = true;
    // Empty when the definition names no default; AlterColumn then keeps the one the column has.
    QString defaultText;
};

TColumnDefinition parseDefinition(const QString &definition, DbKind kind)
{
    // The text is split at blanks, so a default must be a single word: "default 0" is read, while
    // a quoted text with a blank inside leaves a word over and throws. For "float default 0 not
    // null" the loop takes "0" together with "default" and then "null" together with "not".
    const QStringList parts = definition.simplified().split(QLatin1Char(' '));
    TColumnDefinition d;
    d.type = columnType(parts.value(0), kind);
    for (int i = 1; i < parts.size(); ++i) {
        const QString w = parts[i].toLower();
        // A "null" met here stands alone, because the branch for "not" steps over the "null" that
        // belongs to it. A "not" at the end of the text finds an empty next word and falls through
        // to the error.
        if (w == QLatin1String("null"))
            d.notNull = false;
        else if (w == QLatin1String("not") && parts.value(i + 1).toLower() == QLatin1String("null"))
            ++i;
        else if (w == QLatin1String("default") && i + 1 < parts.size())
            d.defaultText = parts[++i];
        else
            throw DbError(QStringLiteral("列定义无效：%1").arg(definition));
    }
    return d;
}

} // namespace

// An empty function takes the hook away again.
void setStepHook(StepHook hook)
{
    stepHook() = std::move(hook);
}

// Announces a step without running anything. AddColumn and UpdateColumn call it before they touch
// the waiting shape, so a hook that throws leaves that shape unchanged.
void noteStep(const QString &what)
{
    if (stepHook())
        stepHook()(what);
}

void runStep(Connection &conn, const QString &sql, const QVariantList &values)
{
    // The hook comes first, so when it throws the statement is not run.
    if (stepHook())
        stepHook()(sql);
    conn.run(sql, values);
}

// The comparison ignores case, but a type that is not translated comes back exactly as written.
QString columnType(const QString &type, DbKind kind)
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

QString columnDefinition(const QString &columnText, DbKind kind)
{
    // At least a name and a type are needed. "f_x float default 0" becomes "f_x double default 0
    // not null" on the file database, and "f_y int null" becomes "f_y integer", since a column is
    // nullable when nothing is said.
    const QStringList parts = columnText.simplified().split(QLatin1Char(' '));
    if (parts.size() < 2)
        throw DbError(QStringLiteral("列定义无效：%1").arg(columnText));
    QString def = parts[0] + QLatin1Char(' ') + columnType(parts[1], kind);
    bool nullable = false;
    for (int i = 2; i < parts.size(); ++i) {
        const QString word = parts[i].toLower();
        if (word == QLatin1String("null")) {
            nullable = true;
        } else if (word == QLatin1String("default") && i + 1 < parts.size()) {
            def += QStringLiteral(" default ") + parts[++i];
        } else {
            // "not null" is not written in this form, being implied when "null" is absent, so a
            // "not" ends up here as well.
            throw DbError(QStringLiteral("列定义无效：%1").arg(columnText));
        }
    }
    if (!nullable)
        def += QStringLiteral(" not null");
    return def;
}

int TTableShape::columnIndex(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool FieldExists(Connection &conn, const QString &table, const QString &field)
{
    // A column added while rebuilds wait is not in the database yet; answering from the waiting
    // shape keeps a caller from adding it twice.
    if (deferring(conn))
        if (const TTableShape *waiting = g_pending->find(table))
            return waiting->columnIndex(field) >= 0;
    return conn.columnNames(table).contains(field, Qt::CaseInsensitive);
}

TTableShape ReadTableShape(Connection &conn, const QString &table)
{
    requirePlain(table);
    // The caller gets a copy: its edits count only once they are passed to rebuildFileTable.
    if (deferring(conn))
        if (const TTableShape *waiting = g_pending->find(table))
            return *waiting;
    return conn.kind() == DbKind::Sqlite ? readFileShape(conn, table) : readServerShape(conn, table);
}

void AlterColumn(Connection &conn, const QString &table, const QString &column, const QString &definition)
{
    requirePlain(column);
    const TColumnDefinition d = parseDefinition(definition, conn.kind());
    TTableShape shape = ReadTableShape(conn, table);
    const int i = shape.columnIndex(column);
    if (i < 0)
        throw DbError(QStringLiteral("表“%1”没有列“%2”").arg(table, column));
    TColumnShape &c = shape.columns[i];
    if (conn.kind() == DbKind::Sqlite) {
        // A definition without a default asks for no change of it, so "varchar(200) not null" on a
        // column that is already not null returns here without a rebuild.
        const bool sameDefault = d.defaultText.isEmpty() || d.defaultText == c.defaultText;
        if (c.notNull == d.notNull && sameDefault)
            return;
        // For a column with a waiting value the test runs on that expression, because the table
        // still holds the old values or lacks the column altogether. A column just added with
        // default 0 is tested as "(0) is null", which counts no rows.
        if (d.notNull)
            // The rebuild's copy would fail on the first empty value all the same; saying so
            // first names the column.
            if (conn.scalar(QStringLiteral("select count(*) from ") + shape.name + QStringLiteral(" where (")
                            + (c.source.isEmpty() ? c.name : c.source) + QStringLiteral(") is null"))
                    .toLongLong()
                > 0)
                throw DbError(QStringLiteral("表“%1”的列“%2”有空值").arg(table, column));
        c.notNull = d.notNull;
        if (!d.defaultText.isEmpty())
            c.defaultText = d.defaultText;
        rebuildFileTable(conn, shape);
        return;
    }
    // The actions are joined into one ALTER TABLE, so they take effect together or not at all:
    // "alter column f_x type double precision, alter column f_x set default 0, alter column f_x
    // set not null".
    QStringList actions;
    actions.append(QStringLiteral("alter column ") + c.name + QStringLiteral(" type ") + d.type);
    if (!d.defaultText.isEmpty())
        actions.append(QStringLiteral("alter column ") + c.name + QStringLiteral(" set default ") + d.defaultText);
    actions.append(QStringLiteral("alter column ") + c.name
                   + (d.notNull ? QStringLiteral(" set not null") : QStringLiteral(" drop not null")));
    runStep(conn, QStringLiteral("alter table ") + shape.name + QLatin1Char(' ') + actions.join(QStringLiteral(", ")));
}

void DropKeyConstraint(Connection &conn, const QString &table, const QString &name)
{
    requirePlain(name);
    if (conn.kind() != DbKind::Sqlite) {
        runStep(conn, QStringLiteral(" Alter Table ") + table + QStringLiteral(" drop Constraint ") + name);
        return;
    }
    TTableShape shape = ReadTableShape(conn, table);
    // An unnamed key has an empty keyName, which cannot equal a plain name, so it is reported as
    // missing too.
    if (shape.keyName.compare(name, Qt::CaseInsensitive) != 0)
        throw DbError(QStringLiteral("表“%1”没有约束“%2”").arg(table, name));
    // Without key columns shapeStatement writes no constraint at all. The columns keep their own
    // null flags.
    shape.keyName.clear();
    shape.keyColumns.clear();
    rebuildFileTable(conn, shape);
}

void AddPrimaryKey(Connection &conn, const QString &table, const QString &name, const QStringList &columns)
{
    requirePlain(name);
    for (const QString &c : columns)
        requirePlain(c);
    if (conn.kind() != DbKind::Sqlite) {
        runStep(conn, QStringLiteral(" Alter Table ") + table + QStringLiteral(" add Constraint ") + name + QStringLiteral(" Primary Key(")
                          + columns.join(QLatin1Char(',')) + QLatin1Char(')'));
        return;
    }
    TTableShape shape = ReadTableShape(conn, table);
    // The server refuses a second primary key by itself; on the file database the rebuild would
    // silently put the new key in place of the old one, so it is refused here.
    if (!shape.keyColumns.isEmpty())
        throw DbError(QStringLiteral("表“%1”已有主键").arg(table));
    rebuildWithKey(conn, table, shape, name, columns);
}

void ReplaceKeyConstraint(Connection &conn, const QString &table, const QString &name, const QStringList &columns)
{
    // The server takes two statements, so the key is already gone when adding the new one fails;
    // the caller's rollback brings it back.
    if (conn.kind() != DbKind::Sqlite) {
        DropKeyConstraint(conn, table, name);
        AddPrimaryKey(conn, table, name, columns);
        return;
    }
    requirePlain(name);
    for (const QString &c : columns)
        requirePlain(c);
    TTableShape shape = ReadTableShape(conn, table);
    if (shape.keyName.compare(name, Qt::CaseInsensitive) != 0)
        throw DbError(QStringLiteral("表“%1”没有约束“%2”").arg(table, name));
    // The old key is overwritten in the shape, so the rows are copied once, where dropping and
    // then adding would copy them twice when nothing waits.
    rebuildWithKey(conn, table, shape, name, columns);
}

void AddColumn(Connection &conn, const QString &table, const QString &definition)
{
    requirePlain(table);
    const QString column = columnDefinition(definition, conn.kind());
    const QString statement = QStringLiteral(" Alter Table ") + table + QStringLiteral(" Add ") + column;
    if (!deferring(conn)) {
        runStep(conn, statement);
        return;
    }
    // The hook gets the same text it would see if the statement ran, though only the waiting shape
    // changes.
    noteStep(statement);
    TTableShape &shape = waitingShape(conn, table);
    const QString name = column.section(QLatin1Char(' '), 0, 0);
    requirePlain(name);
    // The ALTER TABLE that would have refused the column does not run on the real table, so the
    // check is made here, in the words SQLite uses.
    if (shape.columnIndex(name) >= 0)
        throw DbError(QStringLiteral("duplicate column name: %1").arg(name));
    // An empty createSql means an earlier change altered more than the columns' number, so the
    // statement is first built from the shape. This must come before the new column is appended,
    // or the scratch table would already have it.
    shape.createSql = statementWithColumn(shape.createSql.isEmpty() ? shapeStatement(shape) : shape.createSql, shape.name, column);
    const TColumnDefinition d = parseDefinition(column.section(QLatin1Char(' '), 1), conn.kind());
    // The rows there get the default, as ALTER TABLE gives it them.
    shape.columns.append({name, d.type, d.notNull, d.defaultText, d.defaultText.isEmpty() ? QStringLiteral("null") : d.defaultText});
}

void UpdateColumn(Connection &conn, const QString &table, const QString &column, const QString &expression, bool onlyNulls)
{
    requirePlain(table);
    requirePlain(column);
    const QString statement = QStringLiteral(" update ") + table + QStringLiteral(" set ") + column + QLatin1Char('=') + expression
                              + (onlyNulls ? QStringLiteral(" where ") + column + QStringLiteral(" is Null ") : QStringLiteral(" "));
    // A table whose rebuild waits computes the values in its copy: one pass over its rows.
    if (!deferring(conn) || !g_pending->find(table)) {
        runStep(conn, statement);
        return;
    }
    noteStep(statement);
    TTableShape &shape = *g_pending->find(table);
    const int i = shape.columnIndex(column);
    if (i < 0)
        throw DbError(QStringLiteral("表“%1”没有列“%2”").arg(table, column));
    // Updates build on each other: a column added without a default has the source "null", and an
    // update of its nulls with f_a*f_b makes it "coalesce(null, f_a*f_b)". With onlyNulls false
    // the expression stands alone.
    TColumnShape &c = shape.columns[i];
    const QString now = c.source.isEmpty() ? c.name : c.source;
    c.source = onlyNulls ? QStringLiteral("coalesce(") + now + QStringLiteral(", ") + expression + QLatin1Char(')') : expression;
}

// Made while another one lives, or on the server, the object owns nothing, and its flush and
// destructor do nothing; changes on the first one's connection keep waiting for the first one.
TDeferredRebuilds::TDeferredRebuilds(Connection &conn)
{
    // Only the file database rebuilds, and only one set of rebuilds waits at a time.
    if (conn.kind() != DbKind::Sqlite || g_pending)
        return;
    g_pending = new TPendingRebuilds;
    g_pending->conn = &conn;
    m_owner = true;
    // The rebuilds of a large period change more pages than the file database keeps in
    // memory by default; every page it has to write out before the commit first makes it
    // write its journal to the disk. The pages stay in memory while the rebuilds wait (the
    // setting is the connection's alone, and goes back afterwards).
    for (const char *schema : {"main", "temp"}) {
        const QString pragma = QStringLiteral("pragma ") + QLatin1String(schema) + QStringLiteral(".cache_size");
        g_pending->cacheSizes.append(conn.scalar(pragma).toInt());
        // SQLite reads a negative cache_size as KiB rather than pages, so this allows 256 MiB for
        // each of the two schemas.
        conn.execIgnoringErrors(pragma + QStringLiteral("=-262144"));
    }
}

TDeferredRebuilds::~TDeferredRebuilds()
{
    if (!m_owner)
        return;
    // The connection and the saved sizes are taken out before the delete, since they are reached
    // through g_pending. The connection has to outlive this object.
    Connection &conn = *g_pending->conn;
    const QList<int> sizes = g_pending->cacheSizes;
    delete g_pending;
    g_pending = nullptr;
    int i = 0;
    // The order must match the constructor's, main and then temp, because the sizes were saved by
    // position.
    for (const char *schema : {"main", "temp"})
        conn.execIgnoringErrors(QStringLiteral("pragma ") + QLatin1String(schema) + QStringLiteral(".cache_size=")
                                + QString::number(sizes.value(i++)));
}

void TDeferredRebuilds::flush()
{
    if (!m_owner)
        return;
    Connection &conn = *g_pending->conn;
    // Each pass removes the first entry, so the loop ends. If a rebuild throws, the tables after
    // it still wait and are dropped by the destructor. After a flush the object goes on deferring,
    // and later changes need another one.
    while (!g_pending->shapes.isEmpty())
        flushTable(conn, g_pending->shapes.first().name);
}

QList<QPair<QString, QString>> catalogueNames(Connection &conn, const QStringList &relationPatterns, const QStringList &tablePatterns)
{
    const bool file = conn.kind() == DbKind::Sqlite;
    // SQLite's LIKE has no escape character unless one is named, while PostgreSQL uses the
    // backslash by default.
    const QString like = file ? QStringLiteral("%1 like ? escape '\\'") : QStringLiteral("%1::text like ?");
    QStringList relations, tables;
    QVariantList values;
    // The values are bound by position, so the relation patterns must be added before the table
    // patterns, as their placeholders stand in the statement. Each list needs at least one
    // pattern, since an empty one would leave "()" in the text.
    for (const QString &pattern : relationPatterns) {
        relations.append(like.arg(file ? QStringLiteral("name") : QStringLiteral("c.relname")));
        values.append(pattern);
    }
    for (const QString &pattern : tablePatterns) {
        tables.append(like.arg(file ? QStringLiteral("m.name") : QStringLiteral("c.relname")));
        values.append(pattern);
    }
    // A table that matches both lists gives one row with an empty column and one for each of its
    // columns. On the server "attnum > 0" leaves out the system columns, and "attisdropped" those
    // already dropped, which PostgreSQL keeps in its catalogue.
    const QString sql = file ? QStringLiteral("select lower(name), '' from sqlite_master where type in ('table', 'index') and (")
                                   + relations.join(QStringLiteral(" or "))
                                   + QStringLiteral(
                                       ") union all "
                                       "select lower(m.name), lower(p.name) from sqlite_master m join pragma_table_info(m.name) p "
                                       "where m.type = 'table' and (")
                                   + tables.join(QStringLiteral(" or ")) + QLatin1Char(')')
                             : QStringLiteral(
                                   "select lower(c.relname::text), '' from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                   "where n.nspname = current_schema() and c.relkind in ('r', 'i', 'v') and (")
                                   + relations.join(QStringLiteral(" or "))
                                   + QStringLiteral(") union all "
                                                    "select lower(c.relname::text), lower(a.attname::text) from pg_attribute a "
                                                    "join pg_class c on c.oid = a.attrelid join pg_namespace n on n.oid = c.relnamespace "
                                                    "where n.nspname = current_schema() and c.relkind = 'r' and a.attnum > 0 "
                                                    "and not a.attisdropped and (")
                                   + tables.join(QStringLiteral(" or ")) + QLatin1Char(')');
    QList<QPair<QString, QString>> names;
    QSqlQuery q = conn.query(sql, values);
    while (q.next())
        names.append({q.value(0).toString(), q.value(1).toString()});
    return names;
}

} // namespace mv
