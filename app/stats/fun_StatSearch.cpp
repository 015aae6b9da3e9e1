/*
 * Holds the common ground of the statistics: result rows kept in memory, fragments of SQL with
 * their bound values, and temporary work tables. Fragment builders append to the caller's value
 * list as they return text, so they must be called in the order their text stands in the
 * statement. Rows read through ReadRows no longer depend on the query or its tables. The work
 * table object cleans up when it goes out of scope, so reading has to be done by then.
 */
#include "fun_StatSearch.h"

#include "fun_PublicUnit.h"
#include "fun_SearchHelpers.h"
#include "var_GlobeUnit.h"

#include <QDebug>
#include <QSqlQuery>
#include <QSqlRecord>

namespace stats {

int TStatRows::field(const QString &name) const
{
    // Case is ignored, and the first of several equal names wins.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TStatRows::value(int row, const QString &name) const
{
    const int f = field(name);
    // An unknown field or a row out of range gives the same invalid value as a database null, so
    // number answers 0 and text answers "" for all three. A misspelt field name therefore raises
    // no error.
    if (f < 0 || row < 0 || row >= rows.size())
        return QVariant();
    return rows[row][f];
}

double TStatRows::number(int row, const QString &name) const
{
    return value(row, name).toDouble();
}

QString TStatRows::text(int row, const QString &name) const
{
    const QVariant v = value(row, name);
    return v.isValid() ? v.toString() : QString(QLatin1String(""));
}

void TStatRows::filter(const std::function<bool(const TStatRows &, int)> &keep)
{
    QList<QVariantList> kept;
    for (int i = 0; i < rows.size(); ++i)
        if (keep(*this, i))
            kept.append(rows[i]);
    // The rows are replaced only after the loop, so keep sees the full list and the original row
    // numbers throughout: with the second of three dropped, the third is still asked about as row
    // 2.
    rows = kept;
}

TStatRows ReadRows(mv::Connection &conn, const TStatStatement &statement)
{
    TStatRows result;
    // Forward only: the driver hands each row over once instead of keeping a copy of all.
    QSqlQuery q = conn.prepared(statement.sql);
    conn.execPrepared(q, statement.values);
    const QSqlRecord rec = q.record();
    const int width = rec.count();
    // Field names are taken before the first row is fetched, so a result without rows still has
    // its columns.
    for (int i = 0; i < width; ++i)
        result.fields.append(rec.fieldName(i).toLower());
    while (q.next()) {
        QVariantList row;
        row.reserve(width);
        for (int i = 0; i < width; ++i) {
            // Both drivers give a null as a null value of the column's type; the rows keep
            // it as no value at all.
            QVariant v = q.value(i);
            row.append(v.isNull() ? QVariant() : std::move(v));
        }
        result.rows.append(std::move(row));
    }
    return result;
}

QString TStatSql::NullSum(const QString &x)
{
    // A sum over no rows, or over nulls only, is null in SQL; the coalesce makes it 0 so that it
    // can be used in further arithmetic.
    return QStringLiteral("coalesce(sum(") + x + QStringLiteral("),0)");
}

QString TStatSql::PrefixLike(const QString &column, const QString &text, QVariantList &values) const
{
    // Adds one value for the one question mark in the returned text. The leading " and " means the
    // caller needs a condition in front of it.
    values.append(mv::likePattern(text, mv::LikeMode::Prefix));
    return QStringLiteral(" and ") + mv::textPrefixLike(column, m_kind);
}

QString TStatSql::ContainsLike(const QString &column, const QString &text, QVariantList &values) const
{
    values.append(mv::likePattern(text, mv::LikeMode::Contains));
    return QStringLiteral(" and ") + mv::textLike(column);
}

QString TStatSql::DayValue(const QString &c) const
{
    return mv::dayOfText(c, m_kind);
}

QString TStatSql::BoundDayValue() const
{
    // Unlike the like-builders, this takes no value list; the caller binds the day at the matching
    // place.
    return mv::boundDay(m_kind);
}

QString TStatSql::DayText(const QString &dayValue, const QString &days) const
{
    return mv::dayText(dayValue, days, m_kind);
}

QString TStatSql::DaysBetween(const QString &laterDay, const QString &earlierDay) const
{
    return mv::daysBetween(laterDay, earlierDay, m_kind);
}

QString StoreRoomFilter(const TStatSql &sql, const QString &column, const TStatCondition &store, QVariantList &values)
{
    // Adds a condition in every case, even with nothing typed, so a value is always appended too.
    return sql.PrefixLike(column, UseOperatorStoreFilter(store.inForce(), store.text) ? g_sOperatorStore : store.text, values);
}

QString PrefixConditions(const TStatSql &sql, const QList<TPrefixCondition> &conditions, QVariantList &values)
{
    QString text;
    for (const TPrefixCondition &c : conditions)
        if (c.condition->inForce())
            text += sql.PrefixLike(c.column, c.condition->text, values);
    return text;
}

QString StoreNameFilter(const TStatSql &sql, const QString &nameColumn, const QString &codeColumn, const TStatCondition &name,
                        QVariantList &values)
{
    if (!name.inForce())
        return QString();
    // Kept as a statement of its own because the operands of + may be evaluated in either order,
    // which could append the code's value before the name's.
    const QString text = sql.PrefixLike(nameColumn, name.text, values);
    return text + sql.PrefixLike(codeColumn, g_sOperatorStore, values);
}

QStringList PeriodsInRange(mv::Connection &conn, const QString &beginDate, const QString &endDate)
{
    // Skipping empty parts makes an empty answer an empty list instead of one nameless period.
    return ListPeriodsInDateRange(conn, beginDate, endDate).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QString MakeWorkBase(const QString &operatorCode, const QString &stamp)
{
    QString code = operatorCode;
    // The base becomes part of table names, which cannot be bound, so everything but ASCII letters
    // and digits turns into "_": code "a-7" gives "tempa_7" followed by the stamp. The stamp
    // itself is used as given.
    for (QChar &c : code)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            c = QLatin1Char('_');
    return QStringLiteral("temp") + code + stamp;
}

QString NewWorkBase(mv::Connection &conn)
{
    return MakeWorkBase(g_sOperatorCode, GetCurrentDateTime(conn).toString(QStringLiteral("yyyyMMddHHmmss")));
}

TStatWorkTables::TStatWorkTables(mv::Connection &conn, const QString &workBase) : m_conn(conn), m_base(workBase)
{
    // On SQLite with no transaction running no guard is made, and the destructor drops the tables
    // by name.
    if (conn.kind() != mv::DbKind::Sqlite || conn.inTransaction())
        m_transaction.emplace(conn);
}

TStatWorkTables::~TStatWorkTables()
{
    // With a transaction its guard rolls back, which takes the tables with it.
    for (auto table = m_made.crbegin(); table != m_made.crend(); ++table) {
        // The error is caught here because an exception leaving a destructor would end the
        // program.
        try {
            m_conn.dropTempTable(*table);
        } catch (const mv::DbError &e) {
            // A temporary table goes with the connection in any case.
            qWarning().noquote() << "work table left:" << e.logText();
        }
    }
}

QString TStatWorkTables::Create(const QString &suffix, const QString &columns)
{
    const QString name = m_base + suffix;
    try {
        m_conn.run(QStringLiteral("create temp table ") + name + QStringLiteral(" (") + columns + QStringLiteral(")"));
    } catch (const mv::DbError &e) {
        throw TStatFillError(e);
    }
    // Noted only once the table exists, and only without a transaction, so the destructor tries to
    // drop just what was really created.
    if (!m_transaction)
        m_made.append(name);
    return name;
}

void TStatWorkTables::Index(const QString &table, const QString &columns)
{
    // The index name comes from the table alone, so a table can have one index made this way. An
    // error here passes on unchanged, not as a TStatFillError.
    m_conn.run(QStringLiteral("create index ") + table + QStringLiteral("_k on ") + table + QStringLiteral(" (") + columns
               + QStringLiteral(")"));
}

} // namespace stats
