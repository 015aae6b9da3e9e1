#include "fun_ReceivedForm.h"

#include "Database.h"
#include "TableFile.h"
#include "TextForm.h"
#include "fun_BillSave.h"
#include "fun_DecimalKind.h"

#include <QDate>
#include <QMetaType>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace {

// Fifteen digits before the point are the most a figure is shown, summed and rounded with
// exactly (fun_DecimalKind).
constexpr double kFigureLimit = 1e15;

// The kind of code a column holds: the archive table and column that store its codes, or the
// batches of the period's stock; empty for a bill number (trimmed only) and other columns.
struct TCodeColumn {
    const char *column;
    const char *table; // period table suffix the receiver keeps the codes in; null: trim only
    const char *code;  // its code column
};
const TCodeColumn kCodeColumns[] = {
    {"f_ckbm", "_ckda", "f_ckbm"}, {"f_ycck", "_ckda", "f_ckbm"},    {"f_yrck", "_ckda", "f_ckbm"}, {"f_cwbm", "_cwda", "f_cwbm"},
    {"f_yccw", "_cwda", "f_cwbm"}, {"f_yrcw", "_cwda", "f_cwbm"},    {"f_clbm", "_clda", "f_clbm"}, {"f_pc", "_clypc", "f_pc"},
    {"f_bmbm", "_bmda", "f_bmbm"}, {"f_gysbm", "_gysda", "f_gysbm"}, {"f_djh", nullptr, nullptr},
};

const TCodeColumn *codeColumn(const QString &column)
{
    for (const TCodeColumn &c : kCodeColumns)
        if (column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The date column of a table's rows, and whether its dates must lie in the package's range.
struct TDateColumn {
    const char *suffix;
    const char *column;
    bool inRange;
};
const TDateColumn kDateColumns[] = {{"clrk", "f_rkrq", true}, {"clck", "f_ckrq", true},  {"clrhj", "f_rq", true},
                                    {"clrpc", "f_rq", true},  {"clyk", "f_ykrq", false}, {"clsy", "f_syrq", false}};

bool isRealDate(const QString &text)
{
    if (text.size() != 8)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid();
}

bool isNumberType(const QMetaType &type, bool *whole)
{
    const mv::ColumnType t = mv::columnTypeOf(type);
    *whole = t == mv::ColumnType::Integer;
    return t == mv::ColumnType::Integer || t == mv::ColumnType::Float;
}

// A received value as the words of a refusal write it: a number as the messages write numbers.
QString shown(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
        return GeneralNumberText(v.toDouble());
    return v.toString();
}

// The figure a received value is, as a typed figure is read; nothing where it is none.
std::optional<double> receivedFigure(const QVariant &v, bool whole)
{
    double value = 0;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short: value = double(v.toLongLong()); break;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort: value = double(v.toULongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: value = v.toDouble(); break;
    case QMetaType::QString: {
        const std::optional<double> typed = ReadTypedFigure(v.toString());
        if (!typed)
            return std::nullopt;
        value = *typed;
        break;
    }
    default: return std::nullopt;
    }
    if (!std::isfinite(value) || std::fabs(value) >= kFigureLimit)
        return std::nullopt;
    if (whole && (value != std::floor(value) || std::fabs(value) > 2147483647.0))
        return std::nullopt;
    return value;
}

} // namespace

TReceivedForm::TReceivedForm(mv::Connection &conn, const QString &startDate, const QString &endDate)
    : m_conn(conn), m_start(startDate), m_end(endDate)
{
}

std::optional<QString> TReceivedForm::rangeRefusal(const QString &startDate, const QString &endDate)
{
    if (isRealDate(startDate) && isRealDate(endDate) && startDate <= endDate)
        return std::nullopt;
    return QStringLiteral("数据包的日期范围“%1,%2”不是有效的日期，没有加载任何数据！").arg(startDate, endDate);
}

QString TReceivedForm::spelling(const QString &period, const char *table, const char *column, const QString &code)
{
    if (!table || code.isEmpty())
        return code;
    const QString slot = period + QLatin1String(table);
    auto found = m_spellings.find(slot);
    if (found == m_spellings.end()) {
        QHash<QString, QString> known;
        QSqlQuery q = m_conn.query(QStringLiteral("select distinct ") + QLatin1String(column) + QStringLiteral(" from ")
                                   + mv::periodTable(period, QLatin1String(table)));
        while (q.next()) {
            const QString stored = q.value(0).toString();
            const QString key = mv::compareKey(stored, m_conn.textCase());
            // Of several spellings stored for one key, the first the database gives serves.
            if (!known.contains(key))
                known.insert(key, stored);
        }
        found = m_spellings.insert(slot, known);
    }
    const QString key = mv::compareKey(code, m_conn.textCase());
    const auto stored = found->constFind(key);
    if (stored != found->constEnd())
        return *stored;
    // A code the receiver does not hold yet keeps the package's first spelling of it.
    found->insert(key, code);
    return code;
}

std::optional<QString> TReceivedForm::bringToForm(const QString &path, const QString &fileName, const QString &period,
                                                  const QString &suffix)
{
    mv::TableData data;
    QString error;
    if (!mv::readTableFile(path, data, &error))
        return error;
    if (data.rows.isEmpty())
        return std::nullopt;
    const QSqlRecord local = m_conn.db().record(mv::periodTable(period, suffix));
    const auto refusal = [&](qsizetype row, int column, const QString &what) {
        return QStringLiteral("数据包文件%1第%2行%3列%4，没有加载任何数据！")
            .arg(fileName)
            .arg(row + 1)
            .arg(data.columns[column].name, what);
    };

    // What each received column is to the receiver.
    struct TColumnRule {
        bool figure = false, whole = false;
        const TCodeColumn *code = nullptr;
        bool date = false, inRange = false;
    };
    QList<TColumnRule> rules(data.columns.size());
    for (int i = 0; i < data.columns.size(); ++i) {
        TColumnRule &r = rules[i];
        const QString &name = data.columns[i].name;
        const int at = local.indexOf(name);
        if (at >= 0 && isNumberType(local.field(at).metaType(), &r.whole)) {
            r.figure = true;
            data.columns[i].type = r.whole ? mv::ColumnType::Integer : mv::ColumnType::Float;
            continue;
        }
        r.code = codeColumn(name);
        for (const TDateColumn &d : kDateColumns)
            if (suffix == QLatin1String(d.suffix) && name.compare(QLatin1String(d.column), Qt::CaseInsensitive) == 0) {
                r.date = true;
                r.inRange = d.inRange;
            }
    }

    bool changed = false;
    mv::TableRows rows;
    for (qsizetype n = 0; n < data.rows.size(); ++n) {
        QVariantList row = data.rows.at(n);
        for (int i = 0; i < rules.size() && i < row.size(); ++i) {
            const TColumnRule &r = rules[i];
            QVariant &v = row[i];
            if (r.figure) {
                if (v.isNull())
                    continue;
                const std::optional<double> figure = receivedFigure(v, r.whole);
                if (!figure)
                    return refusal(n, i, QStringLiteral("的“%1”不是可以接收的数字").arg(shown(v)));
                const QVariant formed = r.whole ? QVariant(qint64(*figure)) : QVariant(*figure);
                if (formed.metaType() != v.metaType() || formed != v)
                    changed = true;
                v = formed;
                continue;
            }
            if (r.date) {
                const QString date = v.toString();
                if (v.isNull() || !isRealDate(date))
                    return refusal(n, i, QStringLiteral("的“%1”不是日期").arg(v.isNull() ? QString() : date));
                if (r.inRange && (date < m_start || date > m_end))
                    return refusal(n, i, QStringLiteral("的日期%1不在数据包的日期范围%2至%3内").arg(date, m_start, m_end));
                continue;
            }
            if (r.code && !v.isNull()) {
                const QString typed = mv::enteredText(v.toString()).trimmed();
                const QString formed = spelling(period, r.code->table, r.code->code, typed);
                if (formed != v.toString()) {
                    changed = true;
                    v = formed;
                }
            }
        }
        rows.append(row);
    }
    if (!changed)
        return std::nullopt;
    data.rows = rows;
    if (!mv::saveTableFile(data, path, &error))
        return error;
    return std::nullopt;
}
