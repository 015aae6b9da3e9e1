/*
 * Gathers the payables of the chosen periods into one temporary work table, reads it back in date
 * order and turns the rows into a grid. Each period adds an opening row, then purchases, non-cash
 * payments and cash payments, marked 0 to 3 in f_flag. That flag steers both the sort and the
 * grid: 0 restarts the balance, 1 raises it, 2 and 3 lower it. The grid step needs the rows in the
 * order they were read, since the balance is carried from row to row.
 */
#include "fun_PayableLedger.h"

#include "RowFlag.h"
#include "fun_PublicUnit.h"

namespace stats {

TStatRows BuildPayableLedgerRows(mv::Connection &conn, const TPayableLedgerConditions &c, const QString &workBase,
                                 const std::function<bool(const QString &)> &isLeaf)
{
    // Owns the work table until the method returns, so the rows have to be read into memory before
    // that.
    TStatWorkTables work(conn, workBase);
    const QString table = work.Create(QStringLiteral("_yfmxz"), QStringLiteral("f_rq varchar(8) not null, f_djh varchar(20) not null, "
                                                                               "f_flag int not null, f_zy varchar(255) not null, "
                                                                               "f_zjje float, f_jsje float, f_jyje float"));
    const TStatSql sql(conn.kind());
    // An empty code is never a leaf; it takes the prefix branch below, which then covers all
    // suppliers.
    const bool leaf = !c.supplierCode.isEmpty() && isLeaf(c.supplierCode);
    const QString head = QStringLiteral("insert into ") + table + QStringLiteral(" (f_rq, f_djh, f_flag, f_zy, f_zjje, f_jsje, f_jyje) ");
    // The supplier, and the department on the table's own department column: a department
    // narrows the purchases and payments as it narrows the opening, so every balance of the
    // ledger is that department's and runs on from one period into the next.
    auto supplier = [&](QVariantList &values, const QString &departmentColumn) {
        // Values are appended in the order of their question marks: supplier first, department
        // second. Whatever the statement binds earlier, such as the opening's date and label, must
        // already be in the list.
        QString where;
        if (leaf) {
            values.append(c.supplierCode);
            where = QStringLiteral(" where f_gysbm = ?");
        } else {
            values.append(mv::likePattern(c.supplierCode, mv::LikeMode::Prefix));
            where = QStringLiteral(" where ") + mv::textPrefixLike(QStringLiteral("f_gysbm"), conn.kind());
        }
        if (!c.departmentCode.isEmpty())
            where += sql.PrefixLike(departmentColumn, c.departmentCode, values);
        return where;
    };
    const QString department = QStringLiteral("f_bmbm"), payer = QStringLiteral("f_fkbm");
    for (const QString &p : c.periods) {
        // Opening: one row per period, also over no rows.
        QVariantList v = {LedgerPeriodStartDate(conn, p), QStringLiteral("第") + p + QStringLiteral("期")};
        // A sum without "group by" returns one row even when nothing matches. Its null total is
        // stored as null and later read as 0, so the period still restarts the balance.
        QString s = head + QStringLiteral("select cast(? as varchar(8)), cast(? as varchar(20)), 0, '期初余额', 0, 0, sum(")
                    + (c.basis == 0 ? QStringLiteral("f_qcswje") : QStringLiteral("f_qcjsje")) + QStringLiteral(") from ")
                    + mv::periodTable(p, QStringLiteral("yfyhj"));
        s += supplier(v, department);
        conn.run(s, v);

        // Purchases: in-store bills (amount and tax) or invoices (amount and input tax).
        const QString date = c.basis == 0 ? QStringLiteral("f_rkrq") : QStringLiteral("f_djrq");
        const QString tax = c.basis == 0 ? QStringLiteral("f_sj") : QStringLiteral("f_jxsj");
        v.clear();
        // Each part has its own coalesce, because 100 plus a null tax would be null and the bill
        // would drop out of the sum. For a class the bill number is left empty, since one row may
        // stand for several bills.
        s = head + QStringLiteral("select ") + date + (leaf ? QStringLiteral(", f_djh") : QStringLiteral(", ''"))
            + QStringLiteral(", 1, '入库', sum(coalesce(f_je,0) + coalesce(") + tax + QStringLiteral(",0)), 0, 0 from ")
            + mv::periodTable(p, c.basis == 0 ? QStringLiteral("clrk") : QStringLiteral("jhfp"));
        // Grouping has to match the select list. Two bills of 117 and 50 on one day give two rows
        // for a leaf supplier, but one row of 167 for a class.
        s += supplier(v, department) + QStringLiteral(" and f_scbz = '" MV_ROW_LIVE "' group by ")
             + (leaf ? QStringLiteral("f_djh, ") : QString()) + date;
        conn.run(s, v);

        // Non-cash payments: per line for a supplier, per day for a class.
        const QString payments = mv::periodTable(p, QStringLiteral("fkmx"));
        v.clear();
        // Payments are filtered on f_fkbm, where the opening and purchases use f_bmbm. The leaf
        // branch copies single lines, so it has no sum and no grouping.
        if (leaf)
            s = head + QStringLiteral("select f_djrq, f_djh, 2, '付款(非现金)', 0, f_fkje, 0 from ") + payments + supplier(v, payer)
                + QStringLiteral(" and f_scbz = '" MV_ROW_LIVE "' and f_fkfs <> 0");
        else
            s = head + QStringLiteral("select f_djrq, '', 2, '付款(非现金)', 0, sum(f_fkje), 0 from ") + payments + supplier(v, payer)
                + QStringLiteral(" and f_scbz = '" MV_ROW_LIVE "' and f_fkfs <> 0 group by f_djrq");
        conn.run(s, v);

        // Cash payments: one row per day.
        v.clear();
        // Summed by day even for a leaf supplier, hence the empty bill number. A period without
        // cash payments adds no row here.
        s = head + QStringLiteral("select f_djrq, '', 3, '付款(现金)', 0, sum(f_fkje), 0 from ") + payments + supplier(v, payer)
            + QStringLiteral(" and f_scbz = '" MV_ROW_LIVE "' and f_fkfs = 0 group by f_djrq");
        conn.run(s, v);
    }
    // The flag comes second in the order so that an opening dated on the period's first day stands
    // ahead of that day's purchases and payments. Otherwise the opening would wipe them out of the
    // balance.
    TStatRows rows = ReadRows(conn, {QStringLiteral("select * from ") + table + QStringLiteral(" order by f_rq, f_flag, f_djh"), {}});
    rows.workBase = workBase;
    return rows;
}

TLedgerGrid FillPayableLedgerGrid(const TStatRows &rows, const QString &year)
{
    TLedgerGrid g;
    g.titles = QStringList{year + QStringLiteral("年|月"), year + QStringLiteral("年|日"), QStringLiteral("单据号"),
                           QStringLiteral("摘要"),         QStringLiteral("增加金额"),     QStringLiteral("减少金额"),
                           QStringLiteral("结余金额")};
    TRunningBalance run;
    for (int i = 0; i < rows.rows.size(); ++i) {
        const int kind = rows.value(i, QStringLiteral("f_flag")).toInt();
        const double in = rows.number(i, QStringLiteral("f_zjje")), out = rows.number(i, QStringLiteral("f_jsje"));
        const double open = rows.number(i, QStringLiteral("f_jyje"));
        // With an opening of 1000, a purchase of 234 and a payment of 500, the balance runs 1000,
        // 1234, 734. Quantities are passed as 0, as this ledger carries amounts only.
        run.Take(kind, 0, open, 0, in, 0, out);
        const QString date = rows.text(i, QStringLiteral("f_rq"));
        QStringList &row = g.AddRow();
        // Cuts month and day from "YYYYMMDD": "20050315" gives "03" and "15".
        row[0] = date.mid(4, 2);
        row[1] = date.mid(6, 2);
        row[2] = rows.text(i, QStringLiteral("f_djh"));
        row[3] = rows.text(i, QStringLiteral("f_zy"));
        if (kind == 0) {
            row[6] = FormatDecimal(DecimalKind::Amount, open);
        } else if (kind == 1) {
            row[4] = FormatDecimal(DecimalKind::Amount, in);
            row[6] = FormatDecimal(DecimalKind::Amount, run.amount);
        } else {
            row[5] = FormatDecimal(DecimalKind::Amount, out);
            row[6] = FormatDecimal(DecimalKind::Amount, run.amount);
        }
    }
    if (rows.rows.isEmpty())
        return g;
    QStringList &total = g.AddRow();
    total[2] = QStringLiteral("总发生额");
    total[4] = FormatDecimal(DecimalKind::Amount, run.inAmount);
    total[5] = FormatDecimal(DecimalKind::Amount, run.outAmount);
    // The closing balance is that of the last row, not a sum of the column, whereas the two
    // turnover figures beside it add up all periods.
    total[6] = FormatDecimal(DecimalKind::Amount, run.amount);
    return g;
}

} // namespace stats
