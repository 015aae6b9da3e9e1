#include "fun_GoodsLedger.h"

#include "fun_PublicUnit.h"

#include <QSqlQuery>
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
    {3, "_clsy", "clsy", "f_syrq", "损溢(溢) ", "损溢(溢) ", true, true, "f_bzsl", "f_je", "f_ckbm", "f_cwbm", "(clsy.f_sl > 0 or clsy.f_je > 0)"},
    {4, "_clsy", "clsy", "f_syrq", "损溢(损) ", "损溢(损) ", true, false, "-f_bzsl", "-f_je", "f_ckbm", "f_cwbm", "(clsy.f_sl < 0 or clsy.f_je < 0)"},
    {5, "_clyk", "clyk", "f_ykrq", "移库(移入) ", "移库(移入) ", false, true, "f_bzsl", "f_je", "f_yrck", "f_yrcw", ""},
    {6, "_clyk", "clyk", "f_ykrq", "移库(移出) ", "移库(移出) ", false, false, "f_bzsl", "f_je", "f_ycck", "f_yccw", ""},
};

const char *const kColumns = "f_rq,f_djh,f_flag,f_zy,f_zjsl,f_zjje,f_jssl,f_jsje,f_jysl,f_jyje";

class TGoodsLedgerBuilder {
public:
    TGoodsLedgerBuilder(mv::Connection &conn, const TGoodsLedgerConditions &c, const QString &table)
        : m_conn(conn), m_c(c), m_sql(conn.kind()), m_table(table)
    {
    }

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
    QString source(const QString &period, const QString &suffix, const QString &alias) const
    {
        QString s = mv::periodTable(period, suffix.mid(1)) + QLatin1Char(' ') + alias;
        if (m_c.costWithTax)
            s += QStringLiteral(" left join %1 clda on %2.f_clbm = clda.f_clbm").arg(mv::periodTable(period, QStringLiteral("clda")), alias);
        return s;
    }
    // The store and position conditions of every kind.
    QString place(const QString &alias, const QString &store, const QString &position, QVariantList &values) const
    {
        TStatCondition s{!m_c.storeCode.isEmpty(), m_c.storeCode};
        QString text = StoreRoomFilter(m_sql, col(alias, store), s, values);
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

    void opening(const QString &period, const QString &materialCondition, const QVariantList &materialValues)
    {
        QVariantList values = {LedgerPeriodStartDate(m_conn, period), period};
        QString sql = QStringLiteral("insert into %1 (%2) select cast(? as varchar(8)), cast(? as varchar(20)), 0, '期初余额', 0, 0, 0, 0, sum(clyhj.f_qcsl), sum(%3) from %4 where 1=1")
                          .arg(m_table, QLatin1String(kColumns), amount(QStringLiteral("clyhj.f_qcje")),
                               source(period, QStringLiteral("_clyhj"), QStringLiteral("clyhj")));
        sql += materialCondition;
        values += materialValues;
        sql += place(QStringLiteral("clyhj"), QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), values);
        m_conn.run(sql, values);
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
            const QString figures = k.increase ? QStringLiteral("%1, %2, 0, 0").arg(q, m) : QStringLiteral("0, 0, %1, %2").arg(q, m);
            QVariantList values;
            QString sql = QStringLiteral("insert into %1 (%2) select %3, %4, %5, %6, %7, 0, 0 from %8 where %9 = '0'")
                              .arg(m_table, QLatin1String(kColumns), date, number, QString::number(k.flag), summary, figures,
                                   source(period, QLatin1String(k.suffix), a), col(a, QStringLiteral("f_scbz")));
            if (!all)
                sql += material(a, code, leaf, values);
            if (*k.extra)
                sql += QStringLiteral(" and ") + QLatin1String(k.extra);
            sql += place(a, QLatin1String(k.store), QLatin1String(k.position), values);
            if (daily)
                sql += QStringLiteral(" group by ") + date;
            m_conn.run(sql, values);
        }
    }

private:
    mv::Connection &m_conn;
    const TGoodsLedgerConditions &m_c;
    TStatSql m_sql;
    QString m_table;
};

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

TStatRows BuildGoodsLedgerRows(mv::Connection &conn, const TGoodsLedgerConditions &c, const QString &workBase, QString &currentCode,
                               const std::function<bool(const QString &)> &isLeaf)
{
    TStatWorkTables work(conn, workBase);
    const QString table = work.Create(QStringLiteral("_clkcmxz"),
                                      QStringLiteral("f_Rq varchar(8) not null, f_Djh varchar(20) not null, f_Flag int not null, "
                                                     "f_Zy varchar(255) not null, f_Zjsl float, f_Zjje float, f_Jssl float, "
                                                     "f_Jsje float, f_Jysl float, f_Jyje float"));
    TGoodsLedgerBuilder b(conn, c, table);
    const QStringList codes = c.materialCodes.isEmpty() ? QStringList{QString()} : c.materialCodes;
    if (!c.periods.isEmpty()) {
        if (codes.size() == 1 && codes[0].isEmpty() && c.allDetails) {
            for (const QString &p : c.periods) {
                b.opening(p, QString(), {});
                b.lines(p, QString(), false, true, false);
            }
        } else if (codes.size() == 1) {
            currentCode = codes[0];
            const bool leaf = !currentCode.isEmpty() && isLeaf(currentCode);
            for (const QString &p : c.periods) {
                QVariantList v;
                const QString m = b.material(QStringLiteral("clyhj"), currentCode, leaf, v);
                b.opening(p, m, v);
                b.lines(p, currentCode, leaf, false, !leaf && !c.costWithTax);
            }
        } else {
            QList<bool> leaves;
            for (const QString &code : codes)
                leaves.append(!code.isEmpty() && isLeaf(code));
            for (const QString &p : c.periods) {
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
                b.opening(p, QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')'), v);
            }
            for (int i = 0; i < codes.size(); ++i) {
                currentCode = codes[i];
                for (const QString &p : c.periods)
                    b.lines(p, codes[i], leaves[i], false, !leaves[i] && !c.costWithTax);
            }
        }
    }
    TStatRows rows = ReadRows(conn, {QStringLiteral("select * from ") + table + QStringLiteral(" order by f_rq, f_flag"), {}});
    rows.workBase = workBase;
    return rows;
}

namespace {

// The balance columns 10 to 12 by the ledger's rule.
void balanceCells(QStringList &row, double quantity, double amount, bool negativePrice)
{
    row[10] = FormatByPrecisionKind(0, quantity);
    row[12] = FormatByPrecisionKind(2, amount);
    if (quantity == 0) {
        row[11] = FormatByPrecisionKind(11, amount);
        return;
    }
    const double shownQuantity = row[10].toDouble();
    if (shownQuantity == 0) {
        row[11] = FormatByPrecisionKind(11, 0);
        return;
    }
    const double price = row[12].toDouble() / shownQuantity;
    row[11] = FormatByPrecisionKind(11, negativePrice ? std::fabs(price) : price);
}

QString unitPrice(double amount, double quantity, int kind)
{
    return FormatByPrecisionKind(kind, quantity == 0 ? 0 : std::fabs(amount / quantity));
}

} // namespace

TLedgerGrid FillGoodsLedgerGrid(const TStatRows &rows, const QString &year, bool negativePrice)
{
    TLedgerGrid g;
    g.titles = QStringList{year + QStringLiteral("年|月"), year + QStringLiteral("年|日"), QStringLiteral("单据号"), QStringLiteral("摘要"),
                           QStringLiteral("增加|数量"), QStringLiteral("增加|单价"), QStringLiteral("增加|金额"),
                           QStringLiteral("减少|数量"), QStringLiteral("减少|单价"), QStringLiteral("减少|金额　"),
                           QStringLiteral("结余|数量"), QStringLiteral("结余|单价"), QStringLiteral("结余|金额")};
    TRunningBalance run;
    QString period;
    // The fields by position, looked up once for all rows.
    const int fRq = rows.field(QStringLiteral("f_rq")), fDjh = rows.field(QStringLiteral("f_djh")), fFlag = rows.field(QStringLiteral("f_flag"));
    const int fZy = rows.field(QStringLiteral("f_zy")), fZjsl = rows.field(QStringLiteral("f_zjsl")), fZjje = rows.field(QStringLiteral("f_zjje"));
    const int fJssl = rows.field(QStringLiteral("f_jssl")), fJsje = rows.field(QStringLiteral("f_jsje"));
    const int fJysl = rows.field(QStringLiteral("f_jysl")), fJyje = rows.field(QStringLiteral("f_jyje"));
    for (const QVariantList &r : rows.rows) {
        const int kind = r[fFlag].toInt();
        const double zq = r[fZjsl].toDouble(), za = r[fZjje].toDouble();
        const double jq = r[fJssl].toDouble(), ja = r[fJsje].toDouble();
        run.Take(kind, r[fJysl].toDouble(), r[fJyje].toDouble(), zq, za, jq, ja);
        const QString date = r[fRq].toString();
        const QString number = r[fDjh].toString();
        QString key;
        if (kind == 0) {
            period = number;
            key = period + QStringLiteral("..");
        } else {
            key = period + QLatin1Char('.') + number + QLatin1Char('.') + GoodsLedgerQueryCaption(kind);
        }
        QStringList &row = g.AddRow(key);
        row[0] = date.mid(4, 2);
        row[1] = date.mid(6, 2);
        row[2] = kind == 0 ? QStringLiteral("第") + number + QStringLiteral("期") : number;
        row[3] = r[fZy].toString();
        if (kind == 1 || kind == 3 || kind == 5) {
            row[4] = FormatByPrecisionKind(0, zq);
            row[5] = unitPrice(za, zq, 11);
            row[6] = FormatByPrecisionKind(2, za);
        } else if (kind != 0) {
            row[7] = FormatByPrecisionKind(0, jq);
            row[8] = unitPrice(ja, jq, 12);
            row[9] = FormatByPrecisionKind(2, ja);
        }
        balanceCells(row, run.quantity, run.amount, negativePrice);
    }
    if (rows.rows.isEmpty())
        return g;
    QStringList &total = g.AddRow(QStringLiteral(".."));
    total[2] = QStringLiteral("总发生额");
    total[4] = FormatByPrecisionKind(0, run.inQuantity);
    total[5] = unitPrice(run.inAmount, run.inQuantity, 11);
    total[6] = FormatByPrecisionKind(2, run.inAmount);
    total[7] = FormatByPrecisionKind(0, run.outQuantity);
    total[8] = unitPrice(run.outAmount, run.outQuantity, 12);
    total[9] = FormatByPrecisionKind(2, run.outAmount);
    balanceCells(total, run.quantity, run.amount, negativePrice);
    return g;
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
