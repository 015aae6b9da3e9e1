#include "fun_GoodsLedger.h"

#include "RowFlag.h"
#include "NativeRead.h"
#include "fun_PublicUnit.h"

#include <QSqlQuery>
#include <QStringBuilder>
#include <algorithm>
#include <cmath>

namespace stats {

namespace {

// One movement kind of the ledger.
struct TLedgerKind {
    int flag;
    const char *suffix, *alias, *date, *summary, *dailySummary;
    bool remark, increase;
    const char *quantity, *amount, *store, *position, *extra;
};

const TLedgerKind kKinds[] = {
    {1, "_clrk", "clrk", "f_rkrq", "入库 ", "入库", true, true, "f_bzsl", "f_je", "f_ckbm", "f_cwbm", ""},
    {2, "_clck", "clck", "f_ckrq", "出库 ", "出库", true, false, "f_bzsl", "f_cb", "f_ckbm", "f_cwbm", ""},
    {3, "_clsy", "clsy", "f_syrq", "损溢(溢) ", "损溢(溢) ", true, true, "f_bzsl", "f_je", "f_ckbm", "f_cwbm",
     "(clsy.f_sl > 0 or clsy.f_je > 0)"},
    {4, "_clsy", "clsy", "f_syrq", "损溢(损) ", "损溢(损) ", true, false, "-f_bzsl", "-f_je", "f_ckbm", "f_cwbm",
     "(clsy.f_sl < 0 or clsy.f_je < 0)"},
    {5, "_clyk", "clyk", "f_ykrq", "移库(移入) ", "移库(移入) ", false, true, "f_bzsl", "f_je", "f_yrck", "f_yrcw", ""},
    {6, "_clyk", "clyk", "f_ykrq", "移库(移出) ", "移库(移出) ", false, false, "f_bzsl", "f_je", "f_ycck", "f_yccw", ""},
};

// The ledger as one ordered statement: a part per period's opening and per period and kind,
// in the order the lines are made, so that lines of one date and kind keep that order (the
// part's number, then the stored order of the line table).
class TGoodsLedgerStatement {
public:
    TGoodsLedgerStatement(mv::DbKind kind, const TGoodsLedgerConditions &c) : m_c(c), m_sql(kind) {}

    // A column of the source, qualified.
    static QString col(const QString &alias, const QString &column)
    {
        if (column.startsWith(QLatin1Char('-')))
            return QLatin1Char('-') + alias + QLatin1Char('.') + column.mid(1);
        return alias + QLatin1Char('.') + column;
    }
    // An amount, with the material's tax with cost with tax.
    QString amount(const QString &expression) const
    {
        return m_c.costWithTax ? QStringLiteral("(%1)*(1+coalesce(clda.f_clsl,0)/100)").arg(expression) : expression;
    }
    // A figure as the ledger reads it: a float on the server (whose sums of a float column may
    // otherwise come as another type), as it is on the file database.
    QString figure(const QString &expression) const { return mv::floatValue(expression, m_sql.kind()); }
    // Where a part's rows stand among lines of the same date and kind: the part's number,
    // then the row's place in its table (none for a part of sums).
    QString place(const QString &alias) const
    {
        return QString::number(m_parts.size()) + QStringLiteral(" as f_part, ") + mv::rowPlace(alias, m_sql.kind())
               + QStringLiteral(" as f_row");
    }
    QString source(const QString &period, const QString &suffix, const QString &alias) const
    {
        QString s = mv::periodTable(period, suffix.mid(1)) + QLatin1Char(' ') + alias;
        if (m_c.costWithTax)
            s += QStringLiteral(" left join %1 clda on %2.f_clbm = clda.f_clbm")
                     .arg(mv::periodTable(period, QStringLiteral("clda")), alias);
        return s;
    }
    // The store and position conditions of every kind.
    QString storePlace(const QString &alias, const QString &store, const QString &position, QVariantList &values) const
    {
        TStatCondition s{!m_c.storeCode.isEmpty(), m_c.storeCode};
        QVariantList pattern;
        QString text = StoreRoomFilter(m_sql, col(alias, store), s, pattern);
        // No store room chosen and none of the operator's: the pattern "%" lets every store
        // code through and only a missing one stops, which the server then needs no text
        // work on every line to decide.
        if (pattern == QVariantList{QStringLiteral("%")})
            text = QStringLiteral(" and ") + col(alias, store) + QStringLiteral(" is not null");
        else
            values += pattern;
        if (!m_c.positionCode.isEmpty())
            text += m_sql.PrefixLike(col(alias, position), m_c.positionCode, values);
        return text;
    }
    // The material condition of one code: leaf, class or all.
    QString material(const QString &alias, const QString &code, bool leaf, QVariantList &values) const
    {
        if (leaf) {
            values.append(code);
            return QStringLiteral(" and ") + col(alias, QStringLiteral("f_clbm")) + QStringLiteral(" = ?");
        }
        if (code.isEmpty())
            return QString();
        return m_sql.PrefixLike(col(alias, QStringLiteral("f_clbm")), code, values);
    }

    void opening(const QString &periodStart, const QString &period, const QString &materialCondition, const QVariantList &materialValues)
    {
        QVariantList values = {periodStart, period};
        QString sql = QStringLiteral(
                          "select cast(? as varchar(8)) as f_rq, cast(? as varchar(20)) as f_djh, 0 as f_flag, '期初余额' as f_zy, "
                          "%1 as f_sl, %2 as f_je, %3 from %4 where 1=1")
                          .arg(figure(QStringLiteral("sum(clyhj.f_qcsl)")),
                               figure(QStringLiteral("sum(") + amount(QStringLiteral("clyhj.f_qcje")) + QLatin1Char(')')), place(QString()),
                               source(period, QStringLiteral("_clyhj"), QStringLiteral("clyhj")));
        sql += materialCondition;
        values += materialValues;
        sql += storePlace(QStringLiteral("clyhj"), QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), values);
        m_parts.append({period, sql, values});
    }

    void lines(const QString &period, const QString &code, bool leaf, bool all, bool daily)
    {
        for (const TLedgerKind &k : kKinds) {
            const QString a = QLatin1String(k.alias);
            const QString date = col(a, QLatin1String(k.date));
            QString q = col(a, QLatin1String(k.quantity)), m = amount(col(a, QLatin1String(k.amount)));
            QString number = col(a, QStringLiteral("f_djh"));
            QString summary = QLatin1Char('\'') + QString::fromUtf8(k.summary) + QLatin1Char('\'');
            if (k.remark)
                summary += QStringLiteral(" || coalesce(") + col(a, QStringLiteral("f_bz")) + QStringLiteral(",'')");
            if (daily) {
                q = QStringLiteral("sum(") + q + QLatin1Char(')');
                m = QStringLiteral("sum(") + m + QLatin1Char(')');
                number = QStringLiteral("''");
                summary = QLatin1Char('\'') + QString::fromUtf8(k.dailySummary) + QLatin1Char('\'');
            }
            q = figure(q);
            m = figure(m);
            QVariantList values;
            QString sql = QStringLiteral("select %1, %2, %3, %4, %5, %6, %7 from %8 where %9 = '" MV_ROW_LIVE "'")
                              .arg(date, number, QString::number(k.flag), summary, q, m, place(daily ? QString() : a),
                                   source(period, QLatin1String(k.suffix), a), col(a, QStringLiteral("f_scbz")));
            if (!all)
                sql += material(a, code, leaf, values);
            if (*k.extra)
                sql += QStringLiteral(" and ") + QLatin1String(k.extra);
            sql += storePlace(a, QLatin1String(k.store), QLatin1String(k.position), values);
            if (daily)
                sql += QStringLiteral(" group by ") + date;
            m_parts.append({period, sql, values});
        }
    }

    // The statement of the parts of one period, or of all for an empty period, with its values.
    QString sql(const QString &period, QVariantList &values) const
    {
        QStringList parts;
        for (const TPart &part : m_parts)
            if (period.isEmpty() || part.period == period) {
                parts.append(part.sql);
                values += part.values;
            }
        // The row's place is read along to order the lines of one date and part by.
        return QStringLiteral("select f_rq, f_djh, f_flag, f_zy, f_sl, f_je, f_part, f_row from (")
               + parts.join(QStringLiteral(" union all ")) + QStringLiteral(") lines order by f_rq, f_flag, f_part");
    }

private:
    struct TPart {
        QString period, sql;
        QVariantList values;
    };
    const TGoodsLedgerConditions &m_c;
    TStatSql m_sql;
    QList<TPart> m_parts;
};

} // namespace

// Every line of each period dated after every line and the opening of the periods before it
// (dates of eight digits, none missing): then the periods' lines, each ordered alone, stand in
// the order of all of them ordered together. Judged from the dates of all lines of the
// periods' tables, which their indexes give at once.
bool GoodsLedgerPeriodsApart(mv::Connection &conn, const QStringList &periods, const QStringList &starts)
{
    auto plainDate = [](const QString &d) {
        if (d.size() != 8)
            return false;
        for (QChar ch : d)
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return false;
        return true;
    };
    for (const QString &d : starts)
        if (!plainDate(d))
            return false;
    // Both ends of every table's dates, each the first row of its date index: an aggregate
    // per end took the server longer to plan than to run. Empty dates sort first ascending on
    // the file database and first descending on the server, so a table holding a line without
    // a date gives that empty date at one of its ends.
    const bool server = conn.kind() == mv::DbKind::Postgres;
    QStringList parts;
    for (int i = 0; i < periods.size(); ++i)
        for (const TLedgerKind &k : kKinds) {
            if (k.flag == 4 || k.flag == 6)
                continue; // the same table as the kind before
            const QString table = mv::periodTable(periods[i], QLatin1String(k.suffix).mid(1));
            const QString date = QLatin1String(k.date);
            for (const QLatin1String order : {QLatin1String(""), QLatin1String(" desc")}) {
                const QString probe = QStringLiteral("select %1 as i, %2 as d from %3 order by %2%4 limit 1")
                                          .arg(QString::number(i), date, table, order);
                // The file database takes no ordered part of a union but as a subquery.
                parts.append(server ? QLatin1Char('(') + probe + QLatin1Char(')')
                                    : QStringLiteral("select * from (") + probe + QStringLiteral(") p") + QString::number(parts.size()));
            }
        }
    QList<QString> low = starts, high = starts;
    QSqlQuery q = conn.query(parts.join(QStringLiteral(" union all ")));
    while (q.next()) {
        const int i = q.value(0).toInt();
        if (q.isNull(1))
            return false; // a line without a date
        const QString d = q.value(1).toString();
        if (!plainDate(d))
            return false;
        low[i] = std::min(low[i], d);
        high[i] = std::max(high[i], d);
    }
    for (int i = 1; i < periods.size(); ++i)
        if (!(high[i - 1] < low[i]))
            return false;
    return true;
}

namespace {

// Kinds 1, 3 and 5 add to the stock.
bool IsIncrease(int kind)
{
    return kind >= 1 && kind <= 6 && kKinds[kind - 1].increase;
}

// The balance columns 10 to 12 by the ledger's rule.
void balanceCells(QStringList &row, double quantity, double amount, bool negativePrice)
{
    row[10] = FormatDecimal(DecimalKind::Quantity, quantity);
    row[12] = FormatDecimal(DecimalKind::Amount, amount);
    if (quantity == 0) {
        row[11] = FormatDecimal(DecimalKind::Price, amount);
        return;
    }
    // The price is the shown amount over the shown quantity: the figures the row reads.
    const double shownQuantity = RoundTo(quantity, DecimalKind::Quantity);
    if (shownQuantity == 0) {
        row[11] = FormatDecimal(DecimalKind::Price, 0);
        return;
    }
    const double price = RoundTo(amount, DecimalKind::Amount) / shownQuantity;
    row[11] = FormatDecimal(DecimalKind::Price, negativePrice ? std::fabs(price) : price);
}

QString unitPrice(double amount, double quantity, DecimalKind kind)
{
    return FormatDecimal(kind, quantity == 0 ? 0 : std::fabs(amount / quantity));
}

} // namespace

QString GoodsLedgerQueryCaption(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("入库单查询");
    case 2: return QStringLiteral("领料单查询");
    case 3:
    case 4: return QStringLiteral("损溢单查询");
    case 5:
    case 6: return QStringLiteral("移库单查询");
    default: return QString();
    }
}

namespace {

// A text column whose value mostly repeats from one line to the next (the date, the bill
// number, the summary): the string made for a line is handed on to the lines after it while
// the column's bytes stay the same, so that a ledger of a hundred thousand lines does not
// make a hundred thousand copies of a few hundred dates and numbers.
class TRepeatedText {
public:
    QString read(const TNativeRead &q, int column)
    {
        const mv::NativeValue v = q.native(column);
        if (v.type != QMetaType::QString) {
            m_kept = false;
            return q.text(column);
        }
        if (!m_kept || m_bytes != v.bytes) {
            m_bytes = v.bytes.toByteArray();
            m_text = q.text(column);
            m_kept = true;
        }
        return m_text;
    }

private:
    bool m_kept = false;
    QByteArray m_bytes;
    QString m_text;
};

} // namespace

void ReadGoodsLedgerLines(mv::Connection &conn, const TGoodsLedgerConditions &c, QString &currentCode,
                          const std::function<bool(const QString &)> &isLeaf, const std::function<void(const TGoodsLedgerLine &)> &take)
{
    if (c.periods.isEmpty())
        return;
    TGoodsLedgerStatement b(conn.kind(), c);
    const QStringList starts = LedgerPeriodStartDates(conn, c.periods);
    const QStringList codes = c.materialCodes.isEmpty() ? QStringList{QString()} : c.materialCodes;
    if (codes.size() == 1 && codes[0].isEmpty() && c.allDetails) {
        for (int i = 0; i < c.periods.size(); ++i) {
            b.opening(starts[i], c.periods[i], QString(), {});
            b.lines(c.periods[i], QString(), false, true, false);
        }
    } else if (codes.size() == 1) {
        currentCode = codes[0];
        const bool leaf = !currentCode.isEmpty() && isLeaf(currentCode);
        for (int i = 0; i < c.periods.size(); ++i) {
            QVariantList v;
            const QString m = b.material(QStringLiteral("clyhj"), currentCode, leaf, v);
            b.opening(starts[i], c.periods[i], m, v);
            b.lines(c.periods[i], currentCode, leaf, false, !leaf && !c.costWithTax);
        }
    } else {
        QList<bool> leaves;
        for (const QString &code : codes)
            leaves.append(!code.isEmpty() && isLeaf(code));
        for (int p = 0; p < c.periods.size(); ++p) {
            // One opening for all chosen materials together: or-joined code terms.
            QVariantList v;
            QStringList terms;
            for (int i = 0; i < codes.size(); ++i) {
                if (leaves[i]) {
                    v.append(codes[i]);
                    terms.append(QStringLiteral("clyhj.f_clbm = ?"));
                } else {
                    v.append(mv::likePattern(codes[i], mv::LikeMode::Prefix));
                    terms.append(mv::textPrefixLike(QStringLiteral("clyhj.f_clbm"), conn.kind()));
                }
            }
            b.opening(starts[p], c.periods[p], QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')'), v);
        }
        for (int i = 0; i < codes.size(); ++i) {
            currentCode = codes[i];
            for (const QString &p : c.periods)
                b.lines(p, codes[i], leaves[i], false, !leaves[i] && !c.costWithTax);
        }
    }
    // Periods whose dates do not overlap are ordered one at a time: small sorts the server
    // keeps in memory, where one sort of all the lines of a year would go to disk. The server
    // runs each period's statement while the lines of the one before are taken.
    QList<TNativeRead::Statement> statements;
    if (c.periods.size() > 1 && GoodsLedgerPeriodsApart(conn, c.periods, starts)) {
        for (const QString &p : c.periods) {
            TNativeRead::Statement s;
            s.sql = b.sql(p, s.values);
            statements.append(s);
        }
    } else {
        TNativeRead::Statement s;
        s.sql = b.sql(QString(), s.values);
        statements.append(s);
    }
    // Straight from the database library: a variant for every value of a hundred thousand
    // lines would cost more than the statement.
    TNativeRead q(conn, statements);
    // The statement orders by date, kind and part; the lines of one date and part are put in
    // the order they were stored here, where it takes a moment: the server compares row
    // places slowly, and sorting by them took it twice as long as the rest of its work.
    struct TPlacedLine {
        long long place;
        TGoodsLedgerLine line;
    };
    std::vector<TPlacedLine> run;
    TRepeatedText dates, numbers, summaries;
    bool runDateNull = false;
    long long runPart = -1;
    auto flush = [&] {
        auto byPlace = [](const TPlacedLine &a, const TPlacedLine &b) { return a.place < b.place; };
        if (!std::is_sorted(run.begin(), run.end(), byPlace))
            std::sort(run.begin(), run.end(), byPlace);
        for (const TPlacedLine &p : run)
            take(p.line);
        run.clear();
    };
    while (q.next()) {
        const long long part = q.integer(6);
        const bool dateNull = q.isNull(0);
        QString date = dates.read(q, 0);
        if (!run.empty() && (part != runPart || dateNull != runDateNull || date != run.front().line.date))
            flush();
        runPart = part;
        runDateNull = dateNull;
        TGoodsLedgerLine &line = run.emplace_back(TPlacedLine{q.place(7), {}}).line;
        line.date = std::move(date);
        line.number = numbers.read(q, 1);
        line.kind = int(q.integer(2));
        line.summary = summaries.read(q, 3);
        // One quantity and amount a line: the kind says which side they stand on.
        const double quantity = q.real(4), amount = q.real(5);
        const bool increase = IsIncrease(line.kind);
        line.openQuantity = line.kind == 0 ? quantity : 0;
        line.openAmount = line.kind == 0 ? amount : 0;
        line.inQuantity = increase ? quantity : 0;
        line.inAmount = increase ? amount : 0;
        line.outQuantity = line.kind != 0 && !increase ? quantity : 0;
        line.outAmount = line.kind != 0 && !increase ? amount : 0;
    }
    flush();
}

TGoodsLedgerGridFill::TGoodsLedgerGridFill(const QString &year, bool negativePrice) : m_negativePrice(negativePrice)
{
    m_grid.titles = QStringList{year + QStringLiteral("年|月"), year + QStringLiteral("年|日"), QStringLiteral("单据号"),
                                QStringLiteral("摘要"),         QStringLiteral("增加|数量"),    QStringLiteral("增加|单价"),
                                QStringLiteral("增加|金额"),    QStringLiteral("减少|数量"),    QStringLiteral("减少|单价"),
                                QStringLiteral("减少|金额　"),  QStringLiteral("结余|数量"),    QStringLiteral("结余|单价"),
                                QStringLiteral("结余|金额")};
}

void TGoodsLedgerGridFill::Add(const TGoodsLedgerLine &l)
{
    const int kind = l.kind;
    m_run.Take(kind, l.openQuantity, l.openAmount, l.inQuantity, l.inAmount, l.outQuantity, l.outAmount);
    if (kind == 0) {
        m_period = l.number;
        m_key = m_period + QStringLiteral("..");
        m_keyKind = 0;
    } else if (kind != m_keyKind || l.number != m_keyNumber) {
        // The lines of one bill follow one another: they share their key.
        m_key = m_period % QLatin1Char('.') % l.number % QLatin1Char('.') % GoodsLedgerQueryCaption(kind);
        m_keyKind = kind;
        m_keyNumber = l.number;
    }
    QStringList &row = m_grid.AddRow(m_key);
    // Lines of one day share the texts of its month and day.
    if (l.date != m_date) {
        m_date = l.date;
        m_month = l.date.mid(4, 2);
        m_day = l.date.mid(6, 2);
    }
    row[0] = m_month;
    row[1] = m_day;
    row[2] = kind == 0 ? QStringLiteral("第") + l.number + QStringLiteral("期") : l.number;
    row[3] = l.summary;
    if (IsIncrease(kind)) {
        row[4] = FormatDecimal(DecimalKind::Quantity, l.inQuantity);
        row[5] = unitPrice(l.inAmount, l.inQuantity, DecimalKind::Price);
        row[6] = FormatDecimal(DecimalKind::Amount, l.inAmount);
    } else if (kind != 0) {
        row[7] = FormatDecimal(DecimalKind::Quantity, l.outQuantity);
        row[8] = unitPrice(l.outAmount, l.outQuantity, DecimalKind::TaxPrice);
        row[9] = FormatDecimal(DecimalKind::Amount, l.outAmount);
    }
    balanceCells(row, m_run.quantity, m_run.amount, m_negativePrice);
}

TLedgerGrid TGoodsLedgerGridFill::Finish()
{
    if (!m_grid.cells.isEmpty()) {
        QStringList &total = m_grid.AddRow(QStringLiteral(".."));
        total[2] = QStringLiteral("总发生额");
        total[4] = FormatDecimal(DecimalKind::Quantity, m_run.inQuantity);
        total[5] = unitPrice(m_run.inAmount, m_run.inQuantity, DecimalKind::Price);
        total[6] = FormatDecimal(DecimalKind::Amount, m_run.inAmount);
        total[7] = FormatDecimal(DecimalKind::Quantity, m_run.outQuantity);
        total[8] = unitPrice(m_run.outAmount, m_run.outQuantity, DecimalKind::TaxPrice);
        total[9] = FormatDecimal(DecimalKind::Amount, m_run.outAmount);
        balanceCells(total, m_run.quantity, m_run.amount, m_negativePrice);
    }
    return std::move(m_grid);
}

TLedgerGrid FillGoodsLedgerGrid(const QList<TGoodsLedgerLine> &lines, const QString &year, bool negativePrice)
{
    TGoodsLedgerGridFill fill(year, negativePrice);
    for (const TGoodsLedgerLine &l : lines)
        fill.Add(l);
    return fill.Finish();
}

TLedgerGrid BuildGoodsLedgerGrid(mv::Connection &conn, const TGoodsLedgerConditions &c, QString &currentCode,
                                 const std::function<bool(const QString &)> &isLeaf, const QString &year, bool negativePrice)
{
    TGoodsLedgerGridFill fill(year, negativePrice);
    ReadGoodsLedgerLines(conn, c, currentCode, isLeaf, [&fill](const TGoodsLedgerLine &l) { fill.Add(l); });
    return fill.Finish();
}

QString GetLeafSpecification(mv::Connection &conn, const QString &currentPeriod, const QString &code)
{
    if (code.isEmpty())
        return QString();
    QSqlQuery q = conn.query(QStringLiteral("select f_mj, f_ggxh from ") + mv::periodTable(currentPeriod, QStringLiteral("clda"))
                                 + QStringLiteral(" where f_clbm = ?"),
                             {code});
    return q.next() && q.value(0).toInt() == 1 ? q.value(1).toString() : QString();
}

QStringList StepMaterial(mv::Connection &conn, const QString &currentPeriod, const QString &code, bool forward)
{
    const QString order = mv::textOrder(QStringLiteral("f_clbm"), conn.kind());
    QSqlQuery q = conn.query(QStringLiteral("select f_clbm, f_clmc from ") + mv::periodTable(currentPeriod, QStringLiteral("clda"))
                                 + QStringLiteral(" where ") + order + (forward ? QStringLiteral(" > ") : QStringLiteral(" < "))
                                 + mv::textOrder(QStringLiteral("?"), conn.kind()) + QStringLiteral(" order by ") + order
                                 + (forward ? QString() : QStringLiteral(" desc")),
                             {code});
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString()};
}

} // namespace stats
