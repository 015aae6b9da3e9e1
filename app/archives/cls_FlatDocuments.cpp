/*
 * Carries the shared save, listing, printing and numbering of archives whose codes have no levels.
 * The shared methods ask virtual hooks for a statement and its bound values, run it and pass the
 * rows on, so a subclass supplies only SQL and cells. UpsertRow is the write path: it looks the
 * keys up, then inserts or updates. TTypeDocuments fills the hooks for tables with a numeric code,
 * a name and a remark. UpsertRow and DeleteType keep their error and report failure by their
 * result, while the reading methods let errors through.
 */
#include "cls_FlatDocuments.h"

#include "cls_DataSet.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_PublicUnit.h"

TFlatDocuments::TFlatDocuments(TDataSet **query, const QString &period) : TDocuments(query, period) {}

QString TFlatDocuments::NextFlatCode(const QString &highest)
{
    const QString text = highest.trimmed();
    if (text.isEmpty())
        return QStringLiteral("0001");
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("“%1”不是有效的整数").arg(text));
    // "0041" is read as 41 and gives "0042". After "9999" comes "10000", as the padding only fills
    // up and never cuts.
    return PadWithZeros(4, QString::number(value + 1));
}

QString TFlatDocuments::GetNextCode()
{
    // A local query, so asking for a code does not disturb what the caller's query has open.
    TDataSet qSet(&Conn());
    TDataSet *q = &qSet;
    CloseQuery(q);
    QVariantList values;
    q->open(MaxCodeSql(values), values);
    const QString highest = q->text(0);
    CloseQuery(q);
    return NextFlatCode(highest);
}

bool TFlatDocuments::OpenPrintRows(TDataSet *query)
{
    QVariantList values;
    const QString sql = PrintSql(values);
    // Checked before the close, so an archive without a print statement leaves the passed query
    // untouched.
    if (sql.isEmpty())
        return false;
    CloseQuery(query);
    query->open(sql, values);
    return true;
}

int TFlatDocuments::UpsertRow(const QString &table, const QList<Field> &keys, const QList<Field> &fields)
{
    TDataSet *q = Query();
    try {
        QString where;
        QVariantList keyValues;
        // Builds the condition and its values in step, one value per key: a numeric key gives
        // "f_rklxbm=?", and further keys are joined with " and ". At least one key is required, as
        // the lookup selects the first key's column.
        for (const Field &k : keys) {
            where += (where.isEmpty() ? QString() : QStringLiteral(" and "))
                     + (k.text ? mv::textEquals(k.column) : k.column + QStringLiteral("=?"));
            keyValues.append(k.value);
        }
        CloseQuery(q);
        q->open(QStringLiteral("select ") + keys.first().column + QStringLiteral(" from ") + table + QStringLiteral(" where ") + where,
                keyValues);
        const bool exists = !q->isEmpty();
        CloseQuery(q);
        if (!exists) {
            QStringList columns;
            QStringList marks;
            QVariantList values;
            // Keys go before fields in columns, marks and values alike, which keeps each value at
            // the position of its column.
            for (const QList<Field> *part : {&keys, &fields})
                for (const Field &f : *part) {
                    columns.append(f.column);
                    marks.append(QStringLiteral("?"));
                    values.append(f.value);
                }
            ExecArchiveSql(Conn(),
                           QStringLiteral("insert into ") + table + QLatin1Char('(') + columns.join(QLatin1Char(','))
                               + QStringLiteral(") values(") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                           values);
            return 1;
        }
        QStringList sets;
        QVariantList values;
        // Key columns are not part of the set list, so an update leaves the stored spelling of a
        // text key as it was.
        for (const Field &f : fields) {
            sets.append(f.column + QStringLiteral("=?"));
            values.append(f.value);
        }
        // The marks of the set list come before those of the condition, so the field values must
        // precede the key values.
        ExecArchiveSql(Conn(),
                       QStringLiteral("update ") + table + QStringLiteral(" set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where ")
                           + where,
                       values + keyValues);
        return 2;
    } catch (const std::exception &) {
        KeepFailure();
        CloseQuery(q);
        return 0;
    }
}

TFlatRows TFlatDocuments::ListRows()
{
    TDataSet *q = Query();
    CloseQuery(q);
    QVariantList values;
    q->open(ListSql(values), values);
    TFlatRows rows;
    // RowCells receives the query that drives this loop, so an override may read the current row
    // but must not move to another.
    for (q->first(); !q->eof(); q->next())
        rows.append(RowCells(*q));
    CloseQuery(q);
    return rows;
}

// ---------------------------------------------------------------------------------------
// In-store and out-store types

TTypeDocuments::TTypeDocuments(TDataSet **query, const QString &period, const QString &suffix, const QString &codeColumn,
                               const QString &nameColumn)
    : TFlatDocuments(query, period), m_suffix(suffix), m_code(codeColumn), m_name(nameColumn)
{
}

QString TTypeDocuments::FormatTypeNumber(const QString &number)
{
    return PadWithZeros(4, number.trimmed());
}

int TTypeDocuments::TypeNumber(const QString &text)
{
    bool ok = false;
    // Base 10 applies despite leading zeros, so the displayed "0010" reads back as 10. A number
    // too large for an int clears ok and is refused like a text.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("“%1”不是有效的整数").arg(text));
    return value;
}

int TTypeDocuments::SaveType(const QString &number, const QString &name, const QString &remark)
{
    int code = 0;
    try {
        // Converted ahead of UpsertRow and thus outside its try, so a bad number needs its own
        // handler to end as 0 with the error kept.
        code = TypeNumber(number);
    } catch (const std::exception &) {
        KeepFailure();
        return 0;
    }
    // The false marks the key as numeric, so it is compared as an int rather than as code text.
    return UpsertRow(TableName(m_suffix), {{m_code, code, false}}, {{m_name, name}, {QStringLiteral("f_bz"), remark}});
}

bool TTypeDocuments::DeleteType(const QString &number)
{
    try {
        // TypeNumber is called inside the try, so a text that is no whole number also returns
        // false and no delete is run.
        ExecArchiveSql(Conn(),
                       QStringLiteral("delete from ") + TableName(m_suffix) + QStringLiteral(" where ") + m_code + QStringLiteral("=?"),
                       {TypeNumber(number)});
        return true;
    } catch (const std::exception &) {
        KeepFailure();
        return false;
    }
}

QString TTypeDocuments::MaxCodeSql(QVariantList &) const
{
    // The codes are stored as ints, so the maximum goes by value: 10 ranks above 9, which as texts
    // would be the other way round.
    return QStringLiteral("select max(") + m_code + QStringLiteral(") from ") + TableName(m_suffix);
}

QString TTypeDocuments::ListSql(QVariantList &) const
{
    // RowCells reads these columns by position, so their order must stay code, name, remark.
    return QStringLiteral("Select distinct ") + m_code + QLatin1Char(',') + m_name + QStringLiteral(",f_bz From ") + TableName(m_suffix)
           + QStringLiteral(" order by ") + m_code;
}

QStringList TTypeDocuments::RowCells(TDataSet &rows)
{
    return {FormatTypeNumber(rows.text(0)), rows.text(1), rows.text(2)};
}

QString TTypeDocuments::PrintSql(QVariantList &) const
{
    // Printing does not pass through RowCells, so the code arrives as the bare number, 7 rather
    // than "0007".
    return QStringLiteral("select ") + m_code + QLatin1Char(',') + m_name + QStringLiteral(",f_bz from ") + TableName(m_suffix)
           + QStringLiteral(" order by ") + m_code;
}
