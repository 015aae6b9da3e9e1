/*
 * Checks stored payables and list amounts against a remembered baseline plus the opening lines
 * that exist now. The baseline is read from the database into two maps; each check works on copies
 * of them, adds the present opening lines and compares the result with the stored rows, so one
 * baseline serves several checks. It has to be taken after the other writers' rows are in and
 * before opening lines are saved, since a line already contained in it would be counted twice. The
 * text snapshot is independent of the baseline, and the small builders only fill in the lines and
 * heads to be saved.
 */
#include "OpeningBillTestSupport.h"

#include "var_GlobeUnit.h"

#include <QStringList>
#include <tuple>

namespace openingtest {

namespace {

// Trims and upper-cases each part, so that codes differing only in case or outer spaces meet under
// one key: " a1" and "001" give "A1|001".
QString keyOf(const QStringList &parts)
{
    QStringList k;
    for (const QString &p : parts)
        k.append(p.trimmed().toUpper());
    return k.join(QLatin1Char('|'));
}

// Amounts are compared as text with four decimals, so that rounding in sums of doubles does not
// count: 0.1 + 0.2 and 0.3 both give "0.3000".
QString fixed(double v)
{
    return QString::number(v, 'f', 4);
}

} // namespace

void OpeningBillDbTest::SetUp()
{
    ArchiveDbTest::SetUp();
    // A fatal failure or a skip in the base only returns from the base's own function, so it has
    // to be asked for here before the database is used.
    if (HasFatalFailure() || IsSkipped())
        return;
    main().run(QStringLiteral("insert into tb202301_bmda(f_bmbm,f_bmmc,f_jb,f_mj) values('001','采购部',1,1),('002','生产部',1,1)"));
    // Two suppliers share a name: a row keeps the one picked.
    main().run(QStringLiteral("insert into tb202301_gysda(f_gysbm,f_gysmc,f_jb,f_mj) values('001','钢厂',1,1),('002','同名公司',1,1),"
                              "('003','同名公司',1,1)"));
    g_iClientWidth = 1000;
    g_iClientHeight = 620;
}

// Gives opening lines something to be added to: with 5 already in f_qcswje for 001 and 001, an
// opening due of 3 makes the check expect 8. The 7 in f_rkje is outside the baseline; only the
// snapshot shows a change to it.
void OpeningBillDbTest::addOtherWriters()
{
    main().run(QStringLiteral("insert into tb202301_yfyhj(f_bmbm,f_gysbm,f_qcswje,f_rkje) values('001','001',5,7)"));
    main().run(QStringLiteral("insert into tbztmx(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) "
                              "values('1001','001','20221201','X','002',50,8.5,'发票')"));
    main().run(QStringLiteral("insert into tbzgmx(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) "
                              "values('2001','001','20221202','X','002',30,5.1,'入库')"));
}

void OpeningBillDbTest::takeBaseline()
{
    // Emptied first, so that a second call does not go on expecting rows that have gone since the
    // first.
    m_payables.clear();
    m_lists.clear();
    TDataSet q(&main());
    q.open(QStringLiteral("select f_bmbm,f_gysbm,f_qcswje from tb202301_yfyhj"));
    for (q.first(); !q.eof(); q.next())
        m_payables[keyOf({q.text(0), q.text(1)})] = q.value(2).toDouble();
    // The list's name is part of the key, which keeps equal document numbers in the two lists
    // apart.
    for (const char *list : {"tbztmx", "tbzgmx"}) {
        q.open(QStringLiteral("select f_djh,f_gjje,f_jxsj from ") + QString::fromLatin1(list));
        for (q.first(); !q.eof(); q.next())
            m_lists[keyOf({QString::fromLatin1(list), q.text(0)})] = {q.value(1).toDouble(), q.value(2).toDouble()};
    }
}

void OpeningBillDbTest::expectBaselinePlusLiveLines(const QString &when)
{
    SCOPED_TRACE(when.toStdString());
    QMap<QString, double> payables = m_payables;
    QMap<QString, QPair<double, double>> lists = m_lists;
    TDataSet q(&main());
    q.open(QStringLiteral("select f_bmbm,f_gysbm,f_yfje from tb202301_yfzkcsh"));
    // A key the baseline lacks starts at 0 here, so a payables row that exists only because of an
    // opening line is expected too, with just that line's amount.
    for (q.first(); !q.eof(); q.next())
        payables[keyOf({q.text(0), q.text(1)})] += q.value(2).toDouble();
    // Each entry names the opening table, its column with the document number, and the list its
    // lines are added to. Lines with the same document number add up in one list row.
    for (const auto &[table, column, list] :
         {std::tuple{"tb202301_ztclcsh", "f_jhfph", "tbztmx"}, std::tuple{"tb202301_zgclcsh", "f_rkdh", "tbzgmx"}}) {
        q.open(QStringLiteral("select ") + QString::fromLatin1(column) + QStringLiteral(",f_je,f_jxsj from ") + QString::fromLatin1(table));
        for (q.first(); !q.eof(); q.next()) {
            auto &sum = lists[keyOf({QString::fromLatin1(list), q.text(0)})];
            sum.first += q.value(1).toDouble();
            sum.second += q.value(2).toDouble();
        }
    }
    QMap<QString, double> storedPayables;
    q.open(QStringLiteral("select f_bmbm,f_gysbm,f_qcswje from tb202301_yfyhj"));
    for (q.first(); !q.eof(); q.next()) {
        const QString k = keyOf({q.text(0), q.text(1)});
        // Two rows whose codes differ only in case or outer spaces are also reported, because the
        // keys are normalised. The later row's amount is then the one compared.
        EXPECT_FALSE(storedPayables.contains(k)) << "two payables rows for " << k.toStdString();
        storedPayables[k] = q.value(2).toDouble();
    }
    for (auto it = payables.begin(); it != payables.end(); ++it) {
        EXPECT_TRUE(storedPayables.contains(it.key())) << "no payables row for " << it.key().toStdString();
        // For a missing row value() gives 0 without inserting the key, so the loop over the stored
        // rows below sees only rows that were really read.
        EXPECT_EQ(fixed(storedPayables.value(it.key())), fixed(it.value())) << it.key().toStdString();
    }
    // A row with neither a baseline nor a live line may stay behind, for instance after its
    // opening line was deleted, but only with an amount of zero.
    for (auto it = storedPayables.begin(); it != storedPayables.end(); ++it)
        if (!payables.contains(it.key())) {
            EXPECT_EQ(fixed(it.value()), fixed(0)) << it.key().toStdString();
        }
    QMap<QString, QPair<double, double>> storedLists;
    for (const char *list : {"tbztmx", "tbzgmx"}) {
        q.open(QStringLiteral("select f_djh,f_gjje,f_jxsj from ") + QString::fromLatin1(list));
        for (q.first(); !q.eof(); q.next())
            storedLists[keyOf({QString::fromLatin1(list), q.text(0)})] = {q.value(1).toDouble(), q.value(2).toDouble()};
    }
    for (auto it = lists.begin(); it != lists.end(); ++it) {
        EXPECT_TRUE(storedLists.contains(it.key())) << "no list row for " << it.key().toStdString();
        EXPECT_EQ(fixed(storedLists.value(it.key()).first), fixed(it.value().first)) << it.key().toStdString();
        EXPECT_EQ(fixed(storedLists.value(it.key()).second), fixed(it.value().second)) << it.key().toStdString();
    }
    for (auto it = storedLists.begin(); it != storedLists.end(); ++it)
        if (!lists.contains(it.key())) {
            EXPECT_EQ(fixed(it.value().first), fixed(0)) << it.key().toStdString();
            EXPECT_EQ(fixed(it.value().second), fixed(0)) << it.key().toStdString();
        }
}

// Every query has an order by, so equal contents give equal text, and the "--" after each table
// keeps its rows apart from the next table's even when it is empty.
QString OpeningBillDbTest::snapshot()
{
    QStringList out;
    const char *const queries[] = {
        "select f_bmbm,f_gysbm,f_qcswje,f_qcjsje,f_rkje,f_fkje from tb202301_yfyhj order by f_bmbm,f_gysbm",
        "select f_djh,f_dnxh,f_cshrq,f_bmbm,f_gysbm,f_yfje,f_bz,f_zdrbm,f_scbz from tb202301_yfzkcsh order by f_djh,f_dnxh",
        "select f_djh,f_dnxh,f_cshrq,f_bmbm,f_jhfph,f_fprq,f_gysbm,f_je,f_jxsj,f_bz,f_zdrbm from tb202301_ztclcsh order by f_djh,f_dnxh",
        "select f_djh,f_dnxh,f_cshrq,f_bmbm,f_rkdh,f_rkdrq,f_gysbm,f_je,f_jxsj,f_bz,f_zdrbm from tb202301_zgclcsh order by f_djh,f_dnxh",
        "select f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz from tbztmx order by f_djh",
        "select f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz from tbzgmx order by f_djh"};
    TDataSet q(&main());
    for (const char *sql : queries) {
        q.open(QString::fromLatin1(sql));
        for (q.first(); !q.eof(); q.next()) {
            QStringList row;
            for (int c = 0; c < q.fieldCount(); ++c) {
                const QVariant v = q.value(c);
                row.append(v.typeId() == QMetaType::Double ? fixed(v.toDouble()) : v.toString());
            }
            out.append(row.join(QLatin1Char('|')));
        }
        out.append(QStringLiteral("--"));
    }
    return out.join(QLatin1Char('\n'));
}

TOpeningBillLine OpeningBillDbTest::dues(int lineNo, const QString &supplier, const QString &amount, const QString &remark)
{
    TOpeningBillLine l;
    l.lineNo = lineNo;
    l.supplier = supplier;
    l.amount = amount;
    l.remark = remark;
    return l;
}

// The document date is fixed at 20221215, before the period 202301; the fields not set here keep
// the defaults of the line type.
TOpeningBillLine OpeningBillDbTest::goods(int lineNo, const QString &document, const QString &supplier, const QString &amount,
                                          const QString &tax, const QString &remark)
{
    TOpeningBillLine l;
    l.lineNo = lineNo;
    l.document = document;
    l.documentDate = QStringLiteral("20221215");
    l.supplier = supplier;
    l.amount = amount;
    l.tax = tax;
    l.remark = remark;
    return l;
}

// The values go in by position: number, date, department, operator. The date lies within the
// period 202301.
TOpeningBillHead OpeningBillDbTest::head(const QString &billNo, const QString &department)
{
    return {billNo, QStringLiteral("20230105"), department, QStringLiteral("ADMIN")};
}

} // namespace openingtest
