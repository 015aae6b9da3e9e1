/*
 * Describes the detail queries over stock, purchase, payment and opening lines as TQueryDef
 * values: table and alias, date column, output columns, joins and search clauses. No query is run
 * here; the functions assemble SQL fragments and return them. The fragments refer to one another
 * by table alias, so an output column from bmda needs the bmda join in the same definition. Small
 * helpers write the repeating rows, and queries of like shape share one builder that takes the
 * alias and the columns that differ. Code lists at the end pair stored numbers with captions.
 */
#include "fun_DetailQueries.h"
#include "RowFlag.h"

namespace query {

namespace {

using Out = QList<QPair<QString, QString>>;

// Joins the pairs in list order, which becomes the column order of the result: {clrk.f_pc, f_pc}
// gives "clrk.f_pc as f_pc". Expressions go in unchanged, so a constant has to bring its own SQL
// quotes.
QString outputList(const Out &fields)
{
    QStringList parts;
    for (const auto &[expr, alias] : fields)
        parts << expr + QStringLiteral(" as ") + alias;
    return parts.join(QLatin1Char(','));
}

// Most rows of a clause table: a begins-with test that also takes a list of codes.
TClauseRow listRow(const char *key, const char *label, const QString &column)
{
    return {QLatin1String(key), QString::fromUtf8(label), column, TClauseForm::BeginsWith, true, QString()};
}

// The counterpart of listRow for conditions that take a single value. Without a form given it is a
// begins-with test as well.
TClauseRow row(const char *key, const char *label, const QString &column, TClauseForm form = TClauseForm::BeginsWith)
{
    return {QLatin1String(key), QString::fromUtf8(label), column, form, false, QString()};
}

// Tests the store's name but also carries its code column in the last field. Both are written with
// the alias ckda, so the row fits only a definition that joins the store table under that name;
// the move query, which joins it twice under other names, cannot use it.
TClauseRow storeNameRow(const char *key, const char *label)
{
    return {QLatin1String(key),           QString::fromUtf8(label), QStringLiteral("ckda.f_ckmc"), TClauseForm::StoreName, true,
            QStringLiteral("ckda.f_ckbm")};
}

// Has no key and names two columns: the row's f_scbz mark, and in the last field the amount, whose
// sign also matters for the category. The amount column differs by table, which is why the caller
// names it.
TClauseRow categoryRow(const QString &alias, const QString &amountColumn)
{
    return {QString(), QStringLiteral("查询类别："),           alias + QStringLiteral(".f_scbz"), TClauseForm::Category,
            false,     alias + QLatin1Char('.') + amountColumn};
}

// The same column of an alias under its own name.
QPair<QString, QString> col(const QString &alias, const char *field)
{
    // Gives {"clda.f_clmc", "f_clmc"} for clda and f_clmc. Two tables with the same field in one
    // query need a hand-written alias instead, or the result would have two columns of one name.
    return {alias + QLatin1Char('.') + QLatin1String(field), QLatin1String(field)};
}

// Fillers for columns that a grouped query cannot show. They keep the column names the same for
// each preset, and as constants they may stand in a grouped select without being grouped by. One
// is text, the other a number, to suit the column replaced.
const QString kOne = QStringLiteral("'1'");
const QString kNumOne = QStringLiteral("1.0000");

// Multiplies by the material's own rate: clck.f_cb becomes clck.f_cb*(1+clda.f_clsl/100), a factor
// of 1.13 at 13 percent. No brackets are put round the expression, so it must be a single column
// or a product; in a sum only the last term would be taxed. The query must join clda.
QString taxed(const QString &expr, bool costWithTax)
{
    return costWithTax ? expr + QStringLiteral("*(1+clda.f_clsl/100)") : expr;
}

} // namespace

// Builds one definition in three shapes: the single lines, groups by supplier and material, or
// groups by supplier. The expressions for all three stand side by side in the output list, and the
// preset chooses among them. Grouped presets also get a wrapping select that adds up once more and
// gives the columns their final names.
TQueryDef InStoreQueryDef(int preset)
{
    TQueryDef def;
    def.lineSuffix = QStringLiteral("_clrk");
    def.lineAlias = QStringLiteral("clrk");
    def.dateColumn = QStringLiteral("clrk.f_rkrq");
    const QString c = QStringLiteral("clrk");
    // Replaces a zero quantity by 1 to avoid dividing by zero. Quantities 10 and 5 with amounts
    // 100 and 50 give a price of 150 / 15 = 10; quantities 5 and -5 add up to 0, and the price is
    // then simply the sum of the amounts.
    const QString G = QStringLiteral("(case when sum(clrk.f_bzsl)=0 then 1 else sum(clrk.f_bzsl) end)");
    // The tax factor from the line's own rate, not from the material's record as in taxed(). It is
    // not aggregated, so a grouped query that uses it must group by clrk.f_clsl.
    const QString R = QStringLiteral("(1+clrk.f_clsl/100)");
    const QString avg = QStringLiteral("sum(clrk.f_je)/") + G;
    // psSort is the plain line list in another order, so it takes the same expressions as psNone.
    const bool detail = preset == psNone || preset == psSort;
    const bool product = preset == psSupplierProduct;
    // Takes the expression for single lines, for supplier and material, or for supplier alone, in
    // that order. A preset that is neither detail nor product falls to the last one.
    auto pick = [&](const QString &d, const QString &p, const QString &s) { return detail ? d : product ? p : s; };
    // Grouped presets call their sums f_sl1 and f_je1, because the wrapping select adds them up
    // again and gives the names f_sl and f_je to its own results. Tax and amount with tax get the
    // 1 for psSupplier only, as the product preset works both out anew outside. Single lines add
    // the stored tax f_sj, whereas groups compute it from the rate, so the two may differ by
    // rounding: 0.10 at 13 percent with a stored tax of 0.01 makes 0.11 a line, but three such
    // lines grouped make 0.339.
    Out out = {
        {pick(DateText(QStringLiteral("clrk.f_rkrq"), QStringLiteral("-"), QStringLiteral("-")), kOne, kOne), QStringLiteral("f_rkrq")},
        {pick(QStringLiteral("clrk.f_bmbm"), kOne, kOne), QStringLiteral("f_bmbm")},
        {pick(QStringLiteral("bmda.f_bmmc"), kOne, kOne), QStringLiteral("f_bmmc")},
        {pick(QStringLiteral("clrk.f_clbm"), QStringLiteral("clrk.f_clbm"), kOne), QStringLiteral("f_clbm")},
        {pick(QStringLiteral("clda.f_clmc"), QStringLiteral("clda.f_clmc"), kOne), QStringLiteral("f_clmc")},
        {pick(QStringLiteral("clrk.f_djh"), kOne, kOne), QStringLiteral("f_djh")},
        {pick(QStringLiteral("clrk.f_ckbm"), QStringLiteral("clrk.f_ckbm"), kOne), QStringLiteral("f_ckbm")},
        {pick(QStringLiteral("ckda.f_ckmc"), QStringLiteral("ckda.f_ckmc"), kOne), QStringLiteral("f_ckmc")},
        {pick(QStringLiteral("clrk.f_cwbm"), kOne, kOne), QStringLiteral("f_cwbm")},
        {pick(QStringLiteral("clrk.f_pc"), kOne, kOne), QStringLiteral("f_pc")},
        {pick(QStringLiteral("clrk.f_sl"), QStringLiteral("sum(clrk.f_bzsl)"), QStringLiteral("sum(clrk.f_bzsl)")),
         detail ? QStringLiteral("f_sl") : QStringLiteral("f_sl1")},
        {pick(QStringLiteral("clrk.f_dj"), avg, avg), QStringLiteral("f_dj")},
        {pick(QStringLiteral("clrk.f_je"), QStringLiteral("sum(clrk.f_je)"), QStringLiteral("sum(clrk.f_je)")),
         detail ? QStringLiteral("f_je") : QStringLiteral("f_je1")},
        {pick(QStringLiteral("clrk.f_clsl"), QStringLiteral("clrk.f_clsl"), kNumOne), QStringLiteral("f_clsl")},
        {pick(QStringLiteral("clrk.f_dj*") + R, avg + QLatin1Char('*') + R, kNumOne), QStringLiteral("f_hsdj")},
        {pick(QStringLiteral("clrk.f_je+clrk.f_sj"), QStringLiteral("sum(clrk.f_je)*") + R, QStringLiteral("sum(clrk.f_je)*") + R),
         preset == psSupplier ? QStringLiteral("f_hsje1") : QStringLiteral("f_hsje")},
        {pick(DateText(QStringLiteral("clrk.f_scrq"), QStringLiteral("-"), QStringLiteral("-")), kOne, kOne), QStringLiteral("f_scrq")},
        {pick(QStringLiteral("clrk.f_bzq"), QStringLiteral("1"), QStringLiteral("1")), QStringLiteral("f_bzq")},
        {pick(QStringLiteral("clrk.f_bz"), kOne, kOne), QStringLiteral("f_bz")},
        {pick(QStringLiteral("clrk.f_zdrbm"), kOne, kOne), QStringLiteral("f_zdrbm")},
        {pick(QStringLiteral("czyda.f_czymc"), kOne, kOne), QStringLiteral("f_czymc")},
        {pick(QStringLiteral("clrk.f_ywybm"), kOne, kOne), QStringLiteral("f_ywybm")},
        {pick(QStringLiteral("clyda.f_clymc"), kOne, kOne), QStringLiteral("f_clymc")},
        {pick(QStringLiteral("rklxda.f_rklxmc"), kOne, kOne), QStringLiteral("f_rklxmc")},
        {pick(QStringLiteral("clrk.f_bzsl"), kNumOne, kNumOne), QStringLiteral("f_bzsl")},
        {pick(QStringLiteral("clrk.f_jldw"), QStringLiteral("clda.f_jldw1"), kOne), QStringLiteral("f_jldw")},
        {pick(QStringLiteral("clda.f_clhh"), kOne, kOne), QStringLiteral("f_clhh")},
        {pick(QStringLiteral("clda.f_ggxh"), QStringLiteral("clda.f_ggxh"), kOne), QStringLiteral("f_ggxh")},
        {pick(QStringLiteral("clda.f_cltm"), kOne, kOne), QStringLiteral("f_cltm")},
        {pick(QStringLiteral("clda.f_clcd"), QStringLiteral("clda.f_clcd"), kOne), QStringLiteral("f_clcd")},
        {QStringLiteral("clrk.f_gysbm"), QStringLiteral("f_gysbm")},
        {QStringLiteral("gysda.f_gysmc"), QStringLiteral("f_gysmc")},
        {pick(QStringLiteral("clrk.f_sj"), QStringLiteral("sum(clrk.f_je)*") + R + QStringLiteral("-sum(clrk.f_je)"),
              QStringLiteral("sum(clrk.f_je)*") + R + QStringLiteral("-sum(clrk.f_je)")),
         preset == psSupplier ? QStringLiteral("f_sj1") : QStringLiteral("f_sj")},
    };
    def.outputList = outputList(out);

    const TJoin clda{QStringLiteral("_clda"), QStringLiteral("clda"), QStringLiteral("clrk.f_clbm=clda.f_clbm")};
    const TJoin bmda{QStringLiteral("_bmda"), QStringLiteral("bmda"), QStringLiteral("clrk.f_bmbm=bmda.f_bmbm")};
    const TJoin ckda{QStringLiteral("_ckda"), QStringLiteral("ckda"), QStringLiteral("clrk.f_ckbm=ckda.f_ckbm")};
    const TJoin clyda{QStringLiteral("_clyda"), QStringLiteral("clyda"), QStringLiteral("clrk.f_ywybm=clyda.f_clybm")};
    const TJoin czyda{QStringLiteral("_czyda"), QStringLiteral("czyda"), QStringLiteral("clrk.f_zdrbm=czyda.f_czybm")};
    const TJoin rklxda{QStringLiteral("_rklxda"), QStringLiteral("rklxda"), QStringLiteral("clrk.f_rklxbm=rklxda.f_rklxbm")};
    const TJoin gysda{QStringLiteral("_gysda"), QStringLiteral("gysda"), QStringLiteral("clrk.f_gysbm=gysda.f_gysbm")};
    // Joins just the tables the chosen expressions read: psSupplier selects from gysda beside the
    // lines, the product preset from clda and ckda as well. An output column from a further table
    // must bring its join into the matching branch.
    if (detail)
        def.joins = {clda, bmda, ckda, clyda, czyda, rklxda, gysda};
    else if (product)
        def.joins = {clda, ckda, gysda};
    else
        def.joins = {gysda};

    // The column is what a condition is tested on: codes on the line itself, names and material
    // details on the joined table. The receipt type is tested by its code, although the output
    // shows its name.
    def.clauses = {
        listRow("bmbm", "部门编码：", c + ".f_bmbm"),
        listRow("bmmc", "部门名称：", QStringLiteral("bmda.f_bmmc")),
        listRow("clbm", "材料编码：", c + ".f_clbm"),
        listRow("clmc", "材料名称：", QStringLiteral("clda.f_clmc")),
        listRow("ywybm", "材料员编码：", c + ".f_ywybm"),
        {QStringLiteral("ckbm"), QStringLiteral("仓库编码："), c + ".f_ckbm", TClauseForm::StoreRoom, true, QString()},
        storeNameRow("ckmc", "仓库名称："),
        listRow("zdrbm", "制单人编码：", c + ".f_zdrbm"),
        row("djh", "单据号：", c + ".f_djh"),
        listRow("cw", "仓位：", c + ".f_cwbm"),
        row("pc", "批次：", c + ".f_pc"),
        listRow("gysbm", "供应商编码：", c + ".f_gysbm"),
        row("rklx", "入库类型：", c + ".f_rklxbm", TClauseForm::TypeCode),
        row("clhh", "材料货号：", QStringLiteral("clda.f_clhh")),
        row("bz", "备注：", c + ".f_bz", TClauseForm::Contains),
        row("ggxh", "规格型号：", QStringLiteral("clda.f_ggxh"), TClauseForm::Pattern),
        categoryRow(c, QStringLiteral("f_je")),
    };

    // Has to name each plain column of the two wrapping selects below; one that is neither grouped
    // nor summed is an error on stricter databases. For psSupplier most of these columns hold the
    // constant fillers, so in effect only the supplier tells the groups apart.
    const QString outerGroup = QStringLiteral(
        " group by f_clmc,f_ckmc,f_gysbm,f_gysmc,f_rkrq,f_bmbm,f_bmmc,f_clbm,f_djh,f_ckbm,f_cwbm,f_pc,f_clsl,f_scrq,f_bzq,"
        "f_bz,f_zdrbm,f_czymc,f_ywybm,f_clymc,f_rklxmc,f_bzsl,f_jldw, f_clhh,f_ggxh,f_cltm,f_clcd");
    // The same guard against a zero quantity as above, now over the inner sums.
    const QString g1 = QStringLiteral("(case when sum(f_sl1)=0 then 1 else sum(f_sl1) end)");
    switch (preset) {
    case psSupplierProduct:
        // The rate is part of the key because the tax factor is used unaggregated beside the sums.
        // One material bought from one supplier at two rates therefore gives two rows.
        def.groupBy = QStringLiteral(
            " group by clda.f_clmc,gysda.f_gysmc,ckda.f_ckbm,clrk.f_clbm,clrk.f_ckbm,ckda.f_ckmc,clrk.f_clsl,clda.f_jldw1,"
            "clda.f_ggxh,clrk.f_gysbm,clda.f_Clcd");
        // Divides the summed amount by the summed quantity and does not average the inner prices:
        // 10 pieces for 100 and 30 for 240 give 340 / 40 = 8.5, where the mean of 10 and 8 would
        // be 9. Tax follows from the sum and the rate, which is still a real column here.
        // Capturing by value is required, since the function is called after these locals are
        // gone.
        def.wrap = [=](const QString &sql) {
            return QStringLiteral("select f_rkrq,f_bmbm,f_bmmc,f_clbm,f_clmc,f_djh,f_ckbm,f_ckmc,f_cwbm,f_pc,sum(f_sl1) as f_sl,"
                                  "sum(f_je1)/")
                   + g1 + QStringLiteral(" as f_dj,sum(f_je1) as f_je,f_clsl,sum(f_je1)/") + g1
                   + QStringLiteral("*(1+f_clsl/100) as f_hsdj,sum(f_je1)*(1+f_clsl/100) as f_hsje,f_scrq,f_bzq,f_bz,f_zdrbm,"
                                    "f_czymc,f_ywybm,f_clymc,f_rklxmc,f_bzsl,f_jldw, f_clhh,f_ggxh,f_cltm,f_clcd,f_gysbm,"
                                    "f_gysmc,sum(f_je1)*(1+f_clsl/100)-sum(f_je1)  as f_sj from(")
                   + sql + QStringLiteral(") t") + outerGroup + QStringLiteral(" order by f_gysmc,f_clmc");
        };
        break;
    case psSupplier:
        // Groups by rate too, so that each inner row is taxed at one rate. The name f_clsl stands
        // without an alias, which works while gysda is the only join; clda has a column of that
        // name, and joining it would make the name ambiguous.
        def.groupBy = QStringLiteral(" group by gysda.f_gysmc,clrk.f_gysbm,f_clsl");
        // Merges a supplier's rates into one row. The inner query has replaced the rate by a
        // constant, so tax can no longer be worked out here and the inner results are added
        // instead: 100 at 13 percent and 200 at 6 percent come as 113 and 212 and give 325, with a
        // tax of 13 + 12 = 25. The constant f_hsdj is selected unsummed and so joins the grouping.
        def.wrap = [=](const QString &sql) {
            return QStringLiteral("select f_rkrq,f_bmbm,f_bmmc,f_clbm,f_clmc,f_djh,f_ckbm,f_ckmc,f_cwbm,f_pc,sum(f_sl1) as f_sl,"
                                  "sum(f_je1)/")
                   + g1
                   + QStringLiteral(" as f_dj,sum(f_je1) as f_je,f_clsl,f_hsdj,sum(f_hsje1) as f_hsje,f_scrq,f_bzq,f_bz,f_zdrbm,"
                                    "f_czymc,f_ywybm,f_clymc,f_rklxmc,f_bzsl,f_jldw, f_clhh,f_ggxh,f_cltm,f_clcd,f_gysbm,"
                                    "f_gysmc,sum(f_sj1) as f_sj from(")
                   + sql + QStringLiteral(") t") + outerGroup + QStringLiteral(",f_hsdj order by f_gysmc");
        };
        break;
    // Sorts by output names, so supplier and material name must stay in the output list. No
    // groupBy is set for single lines.
    case psSort: def.wrap = [](const QString &sql) { return sql + QStringLiteral(" order by f_gysmc,f_clmc"); }; break;
    default: break;
    }
    return def;
}

// With costWithTax the cost and the price are multiplied by the tax factor but keep their column
// names, so the reader of the result sees the same columns either way. The rate is the material's
// present one, since it is read from clda and not from the issue line.
TQueryDef OutStoreQueryDef(bool costWithTax)
{
    TQueryDef def;
    const QString c = QStringLiteral("clck");
    def.lineSuffix = QStringLiteral("_clck");
    def.lineAlias = c;
    def.dateColumn = QStringLiteral("clck.f_ckrq");
    def.outputList = outputList({
        {DateText(QStringLiteral("clck.f_ckrq"), QStringLiteral("-"), QStringLiteral("-")), QStringLiteral("f_ckrq")},
        col(c, "f_bmbm"),
        col(QStringLiteral("bmda"), "f_bmmc"),
        col(c, "f_clbm"),
        col(QStringLiteral("clda"), "f_clmc"),
        col(c, "f_djh"),
        col(c, "f_ckbm"),
        col(QStringLiteral("ckda"), "f_ckmc"),
        col(c, "f_cwbm"),
        col(c, "f_pc"),
        col(c, "f_sl"),
        {taxed(QStringLiteral("clck.f_cb"), costWithTax), QStringLiteral("f_cb")},
        col(c, "f_zdrbm"),
        col(QStringLiteral("czyda"), "f_czymc"),
        col(c, "f_clybm"),
        col(QStringLiteral("clyda"), "f_clymc"),
        col(c, "f_bz"),
        col(c, "f_bzsl"),
        col(QStringLiteral("cklxda"), "f_cklxmc"),
        col(c, "f_jldw"),
        col(QStringLiteral("clda"), "f_clhh"),
        col(QStringLiteral("clda"), "f_cltm"),
        col(QStringLiteral("clda"), "f_ggxh"),
        col(QStringLiteral("clda"), "f_clcd"),
        {taxed(QStringLiteral("clck.f_dj"), costWithTax), QStringLiteral("f_dj")},
        col(QStringLiteral("xmcbda"), "f_xmmc"),
    });
    // The project table is joined for its name only; the project condition below tests the code on
    // the line. clda is needed even when no material column is wanted, because taxed() reads its
    // rate.
    def.joins = {
        {QStringLiteral("_clda"), QStringLiteral("clda"), QStringLiteral("clck.f_clbm=clda.f_clbm")},
        {QStringLiteral("_bmda"), QStringLiteral("bmda"), QStringLiteral("clck.f_bmbm=bmda.f_bmbm")},
        {QStringLiteral("_ckda"), QStringLiteral("ckda"), QStringLiteral("clck.f_ckbm=ckda.f_ckbm")},
        {QStringLiteral("_czyda"), QStringLiteral("czyda"), QStringLiteral("clck.f_zdrbm=czyda.f_czybm")},
        {QStringLiteral("_clyda"), QStringLiteral("clyda"), QStringLiteral("clck.f_clybm=clyda.f_clybm")},
        {QStringLiteral("_cklxda"), QStringLiteral("cklxda"), QStringLiteral("clck.f_cklxbm=cklxda.f_cklxbm")},
        {QStringLiteral("_xmcbda"), QStringLiteral("xmcbda"), QStringLiteral("clck.f_xmbm=xmcbda.f_xmbm")},
    };
    // The key ywybm is the same as in the receipt query, but here it is tested on f_clybm, the
    // column this table has for it. The project code is compared as a whole and not by its
    // beginning. The category row looks at the stored cost without tax, whatever costWithTax says.
    def.clauses = {
        listRow("bmbm", "部门编码：", c + ".f_bmbm"),
        listRow("bmmc", "部门名称：", QStringLiteral("bmda.f_bmmc")),
        listRow("clbm", "材料编码：", c + ".f_clbm"),
        listRow("clmc", "材料名称：", QStringLiteral("clda.f_clmc")),
        listRow("ywybm", "材料员编码：", c + ".f_clybm"),
        {QStringLiteral("ckbm"), QStringLiteral("仓库编码："), c + ".f_ckbm", TClauseForm::StoreRoom, true, QString()},
        storeNameRow("ckmc", "仓库名称："),
        listRow("zdrbm", "制单人编码：", c + ".f_zdrbm"),
        row("djh", "单据号：", c + ".f_djh"),
        listRow("cw", "仓位：", c + ".f_cwbm"),
        row("pc", "批次：", c + ".f_pc"),
        row("clhh", "材料货号：", QStringLiteral("clda.f_clhh")),
        row("ggxh", "规格型号：", QStringLiteral("clda.f_ggxh"), TClauseForm::Pattern),
        row("cklx", "出库类型：", c + ".f_cklxbm", TClauseForm::TypeCode),
        row("bz", "备注：", c + ".f_bz", TClauseForm::Contains),
        row("xmbm", "项目编码：", c + ".f_xmbm", TClauseForm::Equals),
        categoryRow(c, QStringLiteral("f_cb")),
    };
    return def;
}

// A move has two stores and two places, one it leaves and one it enters. Price and amount take the
// tax factor when costWithTax is set, under unchanged names.
TQueryDef MoveStoreQueryDef(bool costWithTax)
{
    TQueryDef def;
    const QString c = QStringLiteral("clyk");
    def.lineSuffix = QStringLiteral("_clyk");
    def.lineAlias = c;
    def.dateColumn = QStringLiteral("clyk.f_ykrq");
    // The two store names are given the aliases f_yrckmc and f_ycckmc by hand; through col() both
    // would be called f_ckmc.
    def.outputList = outputList({
        {DateText(QStringLiteral("clyk.f_ykrq"), QStringLiteral("-"), QStringLiteral("-")), QStringLiteral("f_ykrq")},
        col(c, "f_clbm"),
        col(QStringLiteral("clda"), "f_clmc"),
        col(c, "f_djh"),
        col(c, "f_yrck"),
        {QStringLiteral("yrckda.f_ckmc"), QStringLiteral("f_yrckmc")},
        col(c, "f_ycck"),
        {QStringLiteral("ycckda.f_ckmc"), QStringLiteral("f_ycckmc")},
        col(c, "f_yccw"),
        col(c, "f_yrcw"),
        col(c, "f_pc"),
        col(c, "f_sl"),
        {taxed(QStringLiteral("clyk.f_dj"), costWithTax), QStringLiteral("f_dj")},
        {taxed(QStringLiteral("clyk.f_je"), costWithTax), QStringLiteral("f_je")},
        col(c, "f_zdrbm"),
        col(QStringLiteral("czyda"), "f_czymc"),
        col(c, "f_bz"),
        col(c, "f_bzsl"),
        col(c, "f_jldw"),
        col(QStringLiteral("clda"), "f_clhh"),
        col(QStringLiteral("clda"), "f_cltm"),
        col(QStringLiteral("clda"), "f_ggxh"),
        col(QStringLiteral("clda"), "f_clcd"),
    });
    // The store table is joined twice, once for each side of the move, and needs a separate alias
    // each time. The output list uses ycckda for the store goods leave and yrckda for the one they
    // enter; exchanging the two conditions would swap the names without any error.
    def.joins = {
        {QStringLiteral("_czyda"), QStringLiteral("czyda"), QStringLiteral("clyk.f_zdrbm=czyda.f_czybm")},
        {QStringLiteral("_clda"), QStringLiteral("clda"), QStringLiteral("clyk.f_clbm=clda.f_clbm")},
        {QStringLiteral("_ckda"), QStringLiteral("ycckda"), QStringLiteral("clyk.f_ycck=ycckda.f_ckbm")},
        {QStringLiteral("_ckda"), QStringLiteral("yrckda"), QStringLiteral("clyk.f_yrck=yrckda.f_ckbm")},
    };
    // The codes of both stores are tested on the line itself, so these conditions do not depend on
    // the two store joins. There is no store name condition here.
    def.clauses = {
        listRow("ycckbm", "移出仓库编码：", c + ".f_ycck"),
        listRow("yrckbm", "移入仓库编码：", c + ".f_yrck"),
        listRow("yccwbm", "移出仓位编码：", c + ".f_yccw"),
        listRow("yrcwbm", "移入仓位编码：", c + ".f_yrcw"),
        listRow("clbm", "材料编码：", c + ".f_clbm"),
        listRow("clmc", "材料名称：", QStringLiteral("clda.f_clmc")),
        row("djh", "单据号：", c + ".f_djh"),
        row("clhh", "材料货号：", QStringLiteral("clda.f_clhh")),
        row("pc", "批次：", c + ".f_pc"),
        row("bz", "备注：", c + ".f_bz", TClauseForm::Contains),
        categoryRow(c, QStringLiteral("f_je")),
    };
    return def;
}

// Built like the issue query, with price and amount under the tax switch. The type is a search
// condition only and is not among the output columns.
TQueryDef ProfitAndLossQueryDef(bool costWithTax)
{
    TQueryDef def;
    const QString c = QStringLiteral("clsy");
    def.lineSuffix = QStringLiteral("_clsy");
    def.lineAlias = c;
    def.dateColumn = QStringLiteral("clsy.f_syrq");
    def.outputList = outputList({
        {DateText(QStringLiteral("clsy.f_syrq"), QStringLiteral("-"), QStringLiteral("-")), QStringLiteral("f_syrq")},
        col(c, "f_clbm"),
        col(QStringLiteral("clda"), "f_clmc"),
        col(c, "f_djh"),
        col(c, "f_ckbm"),
        col(QStringLiteral("ckda"), "f_ckmc"),
        col(c, "f_cwbm"),
        col(c, "f_pc"),
        col(c, "f_sl"),
        {taxed(QStringLiteral("clsy.f_dj"), costWithTax), QStringLiteral("f_dj")},
        {taxed(QStringLiteral("clsy.f_je"), costWithTax), QStringLiteral("f_je")},
        col(c, "f_zdrbm"),
        col(QStringLiteral("czyda"), "f_czymc"),
        col(c, "f_bz"),
        col(c, "f_bzsl"),
        col(c, "f_jldw"),
        col(QStringLiteral("clda"), "f_clhh"),
        col(QStringLiteral("clda"), "f_cltm"),
        col(QStringLiteral("clda"), "f_ggxh"),
        col(QStringLiteral("clda"), "f_clcd"),
    });
    def.joins = {
        {QStringLiteral("_clda"), QStringLiteral("clda"), QStringLiteral("clsy.f_clbm=clda.f_clbm")},
        {QStringLiteral("_ckda"), QStringLiteral("ckda"), QStringLiteral("clsy.f_ckbm=ckda.f_ckbm")},
        {QStringLiteral("_czyda"), QStringLiteral("czyda"), QStringLiteral("clsy.f_zdrbm=czyda.f_czybm")},
    };
    // The category row is given the stored f_je, so the amount it looks at is not changed by
    // costWithTax.
    def.clauses = {
        listRow("clbm", "材料编码：", c + ".f_clbm"),
        listRow("clmc", "材料名称：", QStringLiteral("clda.f_clmc")),
        {QStringLiteral("ckbm"), QStringLiteral("仓库编码："), c + ".f_ckbm", TClauseForm::StoreRoom, true, QString()},
        storeNameRow("ckmc", "仓库名称："),
        listRow("cw", "仓位编码：", c + ".f_cwbm"),
        listRow("zdrbm", "制单人编码：", c + ".f_zdrbm"),
        row("djh", "单据号：", c + ".f_djh"),
        row("pc", "批次：", c + ".f_pc"),
        row("sylx", "损溢类型：", c + ".f_sylx", TClauseForm::AllTypes),
        row("clhh", "材料货号：", QStringLiteral("clda.f_clhh")),
        row("bz", "备注：", c + ".f_bz", TClauseForm::Contains),
        categoryRow(c, QStringLiteral("f_je")),
    };
    return def;
}

// The book side of a stock count: quantity, price and amount as recorded in f_zmsl, f_zmdj and
// f_zmje. The counted columns f_spsl, f_spje and f_spdj are selected as empty text, so the result
// has them without the table supplying a value.
TQueryDef BookStockQueryDef()
{
    TQueryDef def;
    const QString c = QStringLiteral("pdxz");
    def.lineSuffix = QStringLiteral("_pdxz");
    def.lineAlias = c;
    def.dateColumn = QStringLiteral("pdxz.f_pdrq");
    def.outputList = outputList({
        {DateText(QStringLiteral("pdxz.f_pdrq"), QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")),
         QStringLiteral("f_pdrq")},
        col(c, "f_ckbm"),
        col(c, "f_cwbm"),
        col(QStringLiteral("ckda"), "f_ckmc"),
        col(c, "f_clbm"),
        col(QStringLiteral("clda"), "f_clmc"),
        col(c, "f_czy"),
        col(c, "f_zmsl"),
        col(c, "f_zmdj"),
        col(c, "f_zmje"),
        col(c, "f_pc"),
        {QStringLiteral("''"), QStringLiteral("f_spsl")},
        {QStringLiteral("''"), QStringLiteral("f_spje")},
        {QStringLiteral("''"), QStringLiteral("f_spdj")},
        col(QStringLiteral("clda"), "f_jldw1"),
        col(QStringLiteral("clda"), "f_clhh"),
        col(QStringLiteral("clda"), "f_cltm"),
        col(QStringLiteral("clda"), "f_ggxh"),
        col(QStringLiteral("clda"), "f_clcd"),
    });
    def.joins = {
        {QStringLiteral("_ckda"), QStringLiteral("ckda"), QStringLiteral("pdxz.f_ckbm=ckda.f_ckbm")},
        {QStringLiteral("_clda"), QStringLiteral("clda"), QStringLiteral("pdxz.f_clbm=clda.f_clbm")},
    };
    // Only three conditions and no category row, so rows cannot be narrowed by their mark or the
    // sign of their amount.
    def.clauses = {
        listRow("clbm", "材料编码：", c + ".f_clbm"),
        row("clhh", "材料货号：", QStringLiteral("clda.f_clhh")),
        {QStringLiteral("ckbm"), QStringLiteral("仓库编码："), c + ".f_ckbm", TClauseForm::StoreRoom, true, QString()},
    };
    return def;
}

namespace {

// Expects eight digits, year first: "20240315" gives "盘点日期：2024.03.15". Missing digits raise no
// error, they just leave the parts between the dots empty.
QString countDateEntry(const QString &date)
{
    return QStringLiteral("盘点日期：") + date.left(4) + QLatin1Char('.') + date.mid(4, 2) + QLatin1Char('.') + date.mid(6, 2);
}

} // namespace

// The date passed in is used for the leading memo entry alone and puts no condition on the query;
// the caller has to filter by dateColumn itself.
TQueryDef StocktakingQueryDef(const QString &date)
{
    TQueryDef def;
    const QString c = QStringLiteral("clpd");
    def.lineSuffix = QStringLiteral("_clpd");
    def.lineAlias = c;
    // Sheets are found by the day they were keyed in; they show their count date.
    def.dateColumn = QStringLiteral("clpd.f_lrrq");
    // f_pdrq is shown although the search runs on f_lrrq, so a sheet may show a date outside the
    // span searched for. Price and amount go out as stored, without a tax switch.
    def.outputList = outputList({
        {DateText(QStringLiteral("clpd.f_pdrq"), QStringLiteral("-"), QStringLiteral("-")), QStringLiteral("f_pdrq")},
        col(c, "f_ckbm"),
        col(QStringLiteral("ckda"), "f_ckmc"),
        col(c, "f_clbm"),
        col(QStringLiteral("clda"), "f_clmc"),
        col(c, "f_zdrbm"),
        col(c, "f_djh"),
        col(c, "f_cwbm"),
        col(c, "f_sl"),
        col(c, "f_dj"),
        col(c, "f_bz"),
        col(c, "f_je"),
        col(QStringLiteral("czyda"), "f_czymc"),
        col(QStringLiteral("clda"), "f_clhh"),
        col(QStringLiteral("clda"), "f_cltm"),
        col(QStringLiteral("clda"), "f_ggxh"),
        col(QStringLiteral("clda"), "f_clcd"),
        col(QStringLiteral("clda"), "f_jldw1"),
    });
    def.joins = {
        {QStringLiteral("_ckda"), QStringLiteral("ckda"), QStringLiteral("clpd.f_ckbm=ckda.f_ckbm")},
        {QStringLiteral("_clda"), QStringLiteral("clda"), QStringLiteral("clpd.f_clbm=clda.f_clbm")},
        {QStringLiteral("_czyda"), QStringLiteral("czyda"), QStringLiteral("clpd.f_zdrbm=czyda.f_czybm")},
    };
    def.clauses = {
        listRow("clbm", "材料编码：", c + ".f_clbm"),
        listRow("clmc", "材料名称：", QStringLiteral("clda.f_clmc")),
        row("clhh", "材料货号：", QStringLiteral("clda.f_clhh")),
        {QStringLiteral("ckbm"), QStringLiteral("仓库编码："), c + ".f_ckbm", TClauseForm::StoreRoom, true, QString()},
        storeNameRow("ckmc", "仓库名称："),
        listRow("zdrbm", "制单人编码：", c + ".f_zdrbm"),
        listRow("zdrmc", "制单人名称：", QStringLiteral("czyda.f_czymc")),
        row("djh", "单据号：", c + ".f_djh"),
        row("bz", "备注：", c + ".f_bz", TClauseForm::Contains),
        categoryRow(c, QStringLiteral("f_je")),
    };
    // Set last but independent of the rest: it is a text for the memo and no clause.
    def.leadingMemoEntry = countDateEntry(date);
    return def;
}

// Lists the differences between count and book. As in the count sheet query, date only fills the
// memo entry, but here the search runs on the count date f_pdrq itself.
TQueryDef StocktakingProfitLossQueryDef(const QString &date)
{
    TQueryDef def;
    const QString c = QStringLiteral("pdsy");
    def.lineSuffix = QStringLiteral("_pdsy");
    def.lineAlias = c;
    def.dateColumn = QStringLiteral("pdsy.f_pdrq");
    // The two differences are computed by the database and not stored: a book quantity of 10 and a
    // counted one of 8 give f_sysl = -2. The operator column is called f_czy in this table, while
    // the joined table calls its code f_czybm.
    def.outputList = outputList({
        {DateText(QStringLiteral("pdsy.f_pdrq"), QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")),
         QStringLiteral("f_pdrq")},
        col(c, "f_ckbm"),
        col(QStringLiteral("ckda"), "f_ckmc"),
        col(c, "f_cwbm"),
        col(c, "f_czy"),
        col(QStringLiteral("czyda"), "f_czymc"),
        col(c, "f_clbm"),
        col(QStringLiteral("clda"), "f_clmc"),
        col(c, "f_zmsl"),
        col(c, "f_dj"),
        col(c, "f_zmje"),
        col(c, "f_spsl"),
        col(c, "f_spje"),
        col(QStringLiteral("clda"), "f_clhh"),
        col(QStringLiteral("clda"), "f_cltm"),
        col(QStringLiteral("clda"), "f_ggxh"),
        col(QStringLiteral("clda"), "f_clcd"),
        col(QStringLiteral("clda"), "f_jldw1"),
        // Counted less book: a surplus is positive, a loss negative.
        {QStringLiteral("pdsy.f_spsl-pdsy.f_zmsl"), QStringLiteral("f_sysl")},
        {QStringLiteral("pdsy.f_spje-pdsy.f_zmje"), QStringLiteral("f_syje")},
    });
    def.joins = {
        {QStringLiteral("_ckda"), QStringLiteral("ckda"), QStringLiteral("pdsy.f_ckbm=ckda.f_ckbm")},
        {QStringLiteral("_czyda"), QStringLiteral("czyda"), QStringLiteral("pdsy.f_czy=czyda.f_czybm")},
        {QStringLiteral("_clda"), QStringLiteral("clda"), QStringLiteral("pdsy.f_clbm=clda.f_clbm")},
    };
    // There is no category row, so this search offers no choice by mark or by sign. The operator's
    // code is tested on the line and the name on czyda.
    def.clauses = {
        listRow("clbm", "材料编码：", c + ".f_clbm"),
        listRow("clmc", "材料名称：", QStringLiteral("clda.f_clmc")),
        {QStringLiteral("ckbm"), QStringLiteral("仓库编码："), c + ".f_ckbm", TClauseForm::StoreRoom, true, QString()},
        storeNameRow("ckmc", "仓库名称："),
        row("clhh", "材料货号：", QStringLiteral("clda.f_clhh")),
        listRow("czybm", "操作员编码：", c + ".f_czy"),
        listRow("czymc", "操作员名称：", QStringLiteral("czyda.f_czymc")),
    };
    def.leadingMemoEntry = countDateEntry(date);
    return def;
}

namespace {

// Starts a definition with the parts that hang on the alias: "fkmx", "_fkmx" and "f_djrq" give the
// date column fkmx.f_djrq. Output columns, joins and clauses are left for the caller to fill in.
TQueryDef lineDef(const char *alias, const char *suffix, const char *dateField)
{
    TQueryDef def;
    def.lineAlias = QLatin1String(alias);
    def.lineSuffix = QLatin1String(suffix);
    def.dateColumn = def.lineAlias + QLatin1Char('.') + QLatin1String(dateField);
    return def;
}

// Shortens the joins below. The condition must use the same alias as the second argument, because
// nothing checks that the two agree.
TJoin join(const char *suffix, const char *alias, const QString &on)
{
    return {QLatin1String(suffix), QLatin1String(alias), on};
}

// Goods in transit and provisionally valued goods share their shape over their own table.
TQueryDef goodsNotMetDef(const char *alias, const char *table)
{
    // The suffix stays empty because these lines have one table, named in full by globalTable. The
    // alias passed in is used through t in columns, joins and clauses alike, so both callers get
    // the same result columns.
    TQueryDef def = lineDef(alias, "", "f_djrq");
    def.globalTable = QLatin1String(table);
    const QString t = def.lineAlias;
    def.outputList = outputList({
        col(t, "f_djh"),
        col(t, "f_gysbm"),
        col(QStringLiteral("gysda"), "f_gysmc"),
        {DateText(t + QStringLiteral(".f_djrq"), QStringLiteral("-"), QStringLiteral("-")), QStringLiteral("f_djrq")},
        col(t, "f_zdrbm"),
        col(QStringLiteral("czyda"), "f_czymc"),
        col(t, "f_bmbm"),
        col(QStringLiteral("bmda"), "f_bmmc"),
        col(t, "f_gjje"),
        col(t, "f_jxsj"),
        col(t, "f_bz"),
    });
    def.joins = {join("_gysda", "gysda", t + QStringLiteral(".f_gysbm=gysda.f_gysbm")),
                 join("_bmda", "bmda", t + QStringLiteral(".f_bmbm=bmda.f_bmbm")),
                 join("_czyda", "czyda", t + QStringLiteral(".f_zdrbm=czyda.f_czybm"))};
    // Tested on the lines' own codes and on names from the three joined tables. No category row is
    // offered.
    def.clauses = {
        listRow("gysbm", "厂商编码：", t + ".f_gysbm"),
        listRow("gysmc", "厂商名称：", QStringLiteral("gysda.f_gysmc")),
        listRow("bmbm", "部门编码：", t + ".f_bmbm"),
        listRow("bmmc", "部门名称：", QStringLiteral("bmda.f_bmmc")),
        row("bz", "备注：", t + ".f_bz", TClauseForm::Contains),
        listRow("zdrbm", "制单人编码：", t + ".f_zdrbm"),
        listRow("zdrmc", "制单人名称：", QStringLiteral("czyda.f_czymc")),
    };
    return def;
}

// The opening in-transit and provisional lines: their own number and date columns, and
// whether the maker rows take lists.
TQueryDef openingGoodsDef(const char *alias, const char *suffix, const char *number, const char *date, bool makerLists)
{
    // The names passed as number and date also become the result's column names, so the two
    // opening queries differ there: f_jhfph and f_fprq in one, f_rkdh and f_rkdrq in the other. A
    // reader of the result must ask for the names of its own query.
    TQueryDef def = lineDef(alias, suffix, "f_cshrq");
    const QString t = def.lineAlias;
    def.outputList = outputList({
        col(t, "f_djh"),
        {DateText(t + QStringLiteral(".f_cshrq"), QStringLiteral("."), QStringLiteral(".")), QStringLiteral("f_cshrq")},
        col(t, "f_bmbm"),
        col(QStringLiteral("bmda"), "f_bmmc"),
        col(t, number),
        {DateText(t + QLatin1Char('.') + QLatin1String(date), QStringLiteral("."), QStringLiteral(".")), QLatin1String(date)},
        col(t, "f_gysbm"),
        col(QStringLiteral("gysda"), "f_gysmc"),
        col(t, "f_je"),
        col(t, "f_jxsj"),
        col(t, "f_bz"),
        col(t, "f_zdrbm"),
        col(QStringLiteral("czyda"), "f_czymc"),
    });
    def.joins = {join("_bmda", "bmda", t + QStringLiteral(".f_bmbm=bmda.f_bmbm")),
                 join("_gysda", "gysda", t + QStringLiteral(".f_gysbm=gysda.f_gysbm")),
                 join("_czyda", "czyda", t + QStringLiteral(".f_zdrbm=czyda.f_czybm"))};
    TClauseRow zdrbm = listRow("zdrbm", "制单人编码：", t + ".f_zdrbm");
    TClauseRow zdrmc = listRow("zdrmc", "制单人名称：", QStringLiteral("czyda.f_czymc"));
    // listRow has just switched the list form on, so this assignment switches it off again when
    // makerLists is false. It touches the two maker rows and leaves the department and supplier
    // rows taking lists.
    zdrbm.listForm = zdrmc.listForm = makerLists;
    def.clauses = {
        listRow("bmbm", "部门编码：", t + ".f_bmbm"),
        listRow("bmmc", "部门名称：", QStringLiteral("bmda.f_bmmc")),
        listRow("gysbm", "厂商编码：", t + ".f_gysbm"),
        listRow("gysmc", "厂商名称：", QStringLiteral("gysda.f_gysmc")),
        zdrbm,
        zdrmc,
        row("bz", "备注：", t + ".f_bz", TClauseForm::Contains),
        categoryRow(t, QStringLiteral("f_je")),
    };
    return def;
}

// "case x when 0 then '现金' ... else '' end": a number shown as its caption.
QString captionCase(const QString &column, const QList<QPair<QString, int>> &items)
{
    // For fkmx.f_fkfs and the payment methods this begins "(case fkmx.f_fkfs when 0 then '现金' when
    // 1 then '支票'". A number that is not in the list shows as empty text. The captions are put
    // between single quotes as they are, so they must not contain one.
    QString text = QStringLiteral("(case ") + column;
    for (const auto &[caption, code] : items)
        text += QStringLiteral(" when %1 then '%2'").arg(code).arg(caption);
    return text + QStringLiteral(" else '' end)");
}

// Purchase-order and purchase-invoice lines: the same clauses over their own alias.
TQueryDef purchaseLineDef(const char *alias, const char *suffix, const char *dateField, const Out &out)
{
    // Both line tables must have the supplier, store, department, material, maker and buyer
    // columns named in the joins. The output list comes from the caller, who has to write it with
    // the same alias as the one passed here, as t below is taken from that argument.
    TQueryDef def = lineDef(alias, suffix, dateField);
    const QString t = def.lineAlias;
    def.outputList = outputList(out);
    def.joins = {join("_gysda", "gysda", t + QStringLiteral(".f_gysbm=gysda.f_gysbm")),
                 join("_ckda", "ckda", t + QStringLiteral(".f_ckbm=ckda.f_ckbm")),
                 join("_bmda", "bmda", t + QStringLiteral(".f_bmbm=bmda.f_bmbm")),
                 join("_clda", "clda", t + QStringLiteral(".f_clbm=clda.f_clbm")),
                 join("_czyda", "czyda", t + QStringLiteral(".f_zdrbm=czyda.f_czybm")),
                 join("_clyda", "clyda", t + QStringLiteral(".f_ywybm=clyda.f_clybm"))};
    // The condition on f_ywybm has the key clybm here, whereas the stock receipt query calls it
    // ywybm. Code that looks up a condition by key must use the one belonging to its query.
    def.clauses = {
        listRow("bmbm", "部门编码：", t + ".f_bmbm"),
        listRow("bmmc", "部门名称：", QStringLiteral("bmda.f_bmmc")),
        listRow("gysbm", "厂商编码：", t + ".f_gysbm"),
        listRow("gysmc", "厂商名称：", QStringLiteral("gysda.f_gysmc")),
        listRow("clbm", "材料编码：", t + ".f_clbm"),
        listRow("clmc", "材料名称：", QStringLiteral("clda.f_clmc")),
        {QStringLiteral("ckbm"), QStringLiteral("仓库编码："), t + ".f_ckbm", TClauseForm::StoreRoom, true, QString()},
        storeNameRow("ckmc", "仓库名称："),
        row("djh", "单据号：", t + ".f_djh"),
        listRow("clybm", "材料员编码：", t + ".f_ywybm"),
        row("clhh", "材料货号：", QStringLiteral("clda.f_clhh")),
        row("bz", "备注：", t + ".f_bz", TClauseForm::Contains),
        categoryRow(t, QStringLiteral("f_je")),
    };
    return def;
}

} // namespace

// The queries of goods in transit and of provisional goods differ only in alias and table, so a
// change in the shared builder reaches both.
TQueryDef HalfwayQueryDef()
{
    return goodsNotMetDef("ztmx", "tbztmx");
}

TQueryDef TempEstimateQueryDef()
{
    return goodsNotMetDef("zgmx", "tbzgmx");
}

// The maker conditions take a single value here, unlike those of the provisional goods below.
TQueryDef InitHalfwayQueryDef()
{
    return openingGoodsDef("ztclcsh", "_ztclcsh", "f_jhfph", "f_fprq", false);
}

// Same shape as the query above, with the receipt's number and date in place of the invoice's, and
// with lists allowed for the makers.
TQueryDef InitTempEstimateQueryDef()
{
    return openingGoodsDef("zgclcsh", "_zgclcsh", "f_rkdh", "f_rkdrq", true);
}

// Payments have their own names for common columns: the department is f_fkbm, the handler f_fkjbr
// and the maker f_zdr. The generic joins of the purchase lines would not fit, so they are written
// out here.
TQueryDef PaymentQueryDef()
{
    TQueryDef def = lineDef("fkmx", "_fkmx", "f_djrq");
    const QString t = def.lineAlias;
    // Method and kind are turned from numbers into captions inside the SQL, so the result already
    // holds readable text under the original column names.
    def.outputList = outputList({
        col(t, "f_djh"),
        {DateText(QStringLiteral("fkmx.f_djrq"), QStringLiteral("-"), QStringLiteral("-")), QStringLiteral("f_djrq")},
        col(t, "f_fkbm"),
        col(QStringLiteral("bmda"), "f_bmmc"),
        col(t, "f_fkjbr"),
        col(QStringLiteral("clyda"), "f_clymc"),
        col(t, "f_fkyh"),
        col(t, "f_fkzh"),
        col(t, "f_gysbm"),
        col(QStringLiteral("gysda"), "f_gysmc"),
        col(t, "f_skyh"),
        col(t, "f_skzh"),
        col(t, "f_zdr"),
        col(QStringLiteral("czyda"), "f_czymc"),
        {captionCase(QStringLiteral("fkmx.f_fkfs"), PaymentMethods()), QStringLiteral("f_fkfs")},
        col(t, "f_fkje"),
        {captionCase(QStringLiteral("fkmx.f_fkzl"), PaymentKinds()), QStringLiteral("f_fkzl")},
        col(t, "f_bz"),
    });
    def.joins = {join("_bmda", "bmda", QStringLiteral("fkmx.f_fkbm=bmda.f_bmbm")),
                 join("_clyda", "clyda", QStringLiteral("fkmx.f_fkjbr=clyda.f_clybm")),
                 join("_gysda", "gysda", QStringLiteral("fkmx.f_gysbm=gysda.f_gysbm")),
                 join("_czyda", "czyda", QStringLiteral("fkmx.f_zdr=czyda.f_czybm"))};
    // The conditions on method and kind are tested on the stored numbers, not on the captions the
    // output shows. The keys bmbm and clybm stand for f_fkbm and f_fkjbr in this table.
    def.clauses = {
        listRow("gysbm", "厂商编码：", t + ".f_gysbm"),
        listRow("gysmc", "厂商名称：", QStringLiteral("gysda.f_gysmc")),
        listRow("bmbm", "部门编码：", t + ".f_fkbm"),
        listRow("bmmc", "部门名称：", QStringLiteral("bmda.f_bmmc")),
        row("djh", "单据号：", t + ".f_djh"),
        row("skyh", "收款银行：", t + ".f_skyh"),
        row("skzh", "收款帐号：", t + ".f_skzh"),
        row("fkfs", "付款方式：", t + ".f_fkfs", TClauseForm::Coded),
        row("fklx", "付款类型：", t + ".f_fkzl", TClauseForm::CodedUnlessRed),
        listRow("clybm", "材料员编码：", t + ".f_fkjbr"),
        row("bz", "备注：", t + ".f_bz", TClauseForm::Contains),
        // "红冲" is the negative amount: no payment is stored with the deleted flag "2".
        categoryRow(t, QStringLiteral("f_fkje")),
    };
    return def;
}

// Order lines have two dates, the order date that the search runs on and f_dhrq, which is only
// shown. The string t repeats the alias passed as first argument, and the two must stay equal.
TQueryDef IndentBillQueryDef()
{
    const QString t = QStringLiteral("cgddmx");
    return purchaseLineDef(
        "cgddmx", "_cgddmx", "f_ddrq",
        {
            col(t, "f_djh"),
            col(t, "f_gysbm"),
            col(QStringLiteral("gysda"), "f_gysmc"),
            {DateText(QStringLiteral("cgddmx.f_ddrq"), QStringLiteral("-"), QStringLiteral("-")), QStringLiteral("f_ddrq")},
            {DateText(QStringLiteral("cgddmx.f_dhrq"), QStringLiteral("-"), QStringLiteral("-")), QStringLiteral("f_dhrq")},
            col(t, "f_ckbm"),
            col(QStringLiteral("ckda"), "f_ckmc"),
            col(t, "f_bmbm"),
            col(QStringLiteral("bmda"), "f_bmmc"),
            col(t, "f_clbm"),
            col(QStringLiteral("clda"), "f_clmc"),
            col(t, "f_sl"),
            col(t, "f_bzsl"),
            col(t, "f_jldw"),
            col(t, "f_dj"),
            col(t, "f_je"),
            col(t, "f_zdrbm"),
            col(QStringLiteral("czyda"), "f_czymc"),
            col(t, "f_ywybm"),
            col(QStringLiteral("clyda"), "f_clymc"),
            col(t, "f_bz"),
            col(QStringLiteral("clda"), "f_clhh"),
            col(QStringLiteral("clda"), "f_cltm"),
            col(QStringLiteral("clda"), "f_ggxh"),
            col(QStringLiteral("clda"), "f_clcd"),
        });
}

// Differs from the order lines in the output list: there is one date, and the tax f_jxsj follows
// the amount. Joins and clauses come from the shared builder, so the outputs may use the aliases
// joined there and no others.
TQueryDef BuyInvoiceQueryDef()
{
    const QString t = QStringLiteral("jhfp");
    return purchaseLineDef(
        "jhfp", "_jhfp", "f_djrq",
        {
            col(t, "f_djh"),
            col(t, "f_gysbm"),
            col(QStringLiteral("gysda"), "f_gysmc"),
            {DateText(QStringLiteral("jhfp.f_djrq"), QStringLiteral("-"), QStringLiteral("-")), QStringLiteral("f_djrq")},
            col(t, "f_ckbm"),
            col(QStringLiteral("ckda"), "f_ckmc"),
            col(t, "f_bmbm"),
            col(QStringLiteral("bmda"), "f_bmmc"),
            col(t, "f_clbm"),
            col(QStringLiteral("clda"), "f_clmc"),
            col(t, "f_sl"),
            col(t, "f_bzsl"),
            col(t, "f_jldw"),
            col(t, "f_dj"),
            col(t, "f_je"),
            col(t, "f_jxsj"),
            col(t, "f_zdrbm"),
            col(QStringLiteral("czyda"), "f_czymc"),
            col(t, "f_ywybm"),
            col(QStringLiteral("clyda"), "f_clymc"),
            col(t, "f_bz"),
            col(QStringLiteral("clda"), "f_clhh"),
            col(QStringLiteral("clda"), "f_cltm"),
            col(QStringLiteral("clda"), "f_ggxh"),
            col(QStringLiteral("clda"), "f_clcd"),
        });
}

// Opening payables have no material and no store, so three joins are enough. The amount is called
// f_yfje here, and the category row has to be given that name.
TQueryDef InitPaymentQueryDef()
{
    TQueryDef def = lineDef("yfzkcsh", "_yfzkcsh", "f_cshrq");
    const QString t = def.lineAlias;
    def.outputList = outputList({
        col(t, "f_djh"),
        {DateText(QStringLiteral("yfzkcsh.f_cshrq"), QStringLiteral("."), QStringLiteral(".")), QStringLiteral("f_cshrq")},
        col(t, "f_bmbm"),
        col(QStringLiteral("bmda"), "f_bmmc"),
        col(t, "f_gysbm"),
        col(QStringLiteral("gysda"), "f_gysmc"),
        col(t, "f_yfje"),
        col(t, "f_bz"),
        col(t, "f_zdrbm"),
        col(QStringLiteral("czyda"), "f_czymc"),
    });
    def.joins = {join("_bmda", "bmda", QStringLiteral("yfzkcsh.f_bmbm=bmda.f_bmbm")),
                 join("_gysda", "gysda", QStringLiteral("yfzkcsh.f_gysbm=gysda.f_gysbm")),
                 join("_czyda", "czyda", QStringLiteral("yfzkcsh.f_zdrbm=czyda.f_czybm"))};
    def.clauses = {
        listRow("bmbm", "部门编码：", t + ".f_bmbm"),
        listRow("bmmc", "部门名称：", QStringLiteral("bmda.f_bmmc")),
        listRow("gysbm", "厂商编码：", t + ".f_gysbm"),
        listRow("gysmc", "厂商名称：", QStringLiteral("gysda.f_gysmc")),
        listRow("zdrbm", "制单人编码：", t + ".f_zdrbm"),
        listRow("zdrmc", "制单人名称：", QStringLiteral("czyda.f_czymc")),
        row("bz", "备注：", t + ".f_bz", TClauseForm::Contains),
        categoryRow(t, QStringLiteral("f_yfje")),
    };
    return def;
}

// Opening stock has neither supplier nor department. The search runs on f_cshrq; the receipt and
// production dates are shown but not searched.
TQueryDef InitStockQueryDef()
{
    TQueryDef def = lineDef("clkccsh", "_clkccsh", "f_cshrq");
    const QString t = def.lineAlias;
    // Writes a date column with dots and gives it back under its own name, for the three dates of
    // this table. The prefix is the fixed alias clkccsh, so it has to change along with the
    // lineDef call above.
    auto dotted = [](const char *field) {
        return QPair<QString, QString>{
            DateText(QStringLiteral("clkccsh.") + QLatin1String(field), QStringLiteral("."), QStringLiteral(".")), QLatin1String(field)};
    };
    def.outputList = outputList({
        col(t, "f_djh"),
        dotted("f_cshrq"),
        col(t, "f_ckbm"),
        col(QStringLiteral("ckda"), "f_ckmc"),
        col(t, "f_cwbm"),
        col(t, "f_clbm"),
        col(QStringLiteral("clda"), "f_clmc"),
        col(t, "f_jldw"),
        col(t, "f_pc"),
        col(t, "f_bzsl"),
        col(t, "f_sl"),
        col(t, "f_dj"),
        col(t, "f_je"),
        dotted("f_rkrq"),
        dotted("f_scrq"),
        col(t, "f_bzq"),
        col(t, "f_zdrbm"),
        col(QStringLiteral("czyda"), "f_czymc"),
        col(QStringLiteral("clda"), "f_clhh"),
        col(QStringLiteral("clda"), "f_cltm"),
        col(QStringLiteral("clda"), "f_ggxh"),
        col(QStringLiteral("clda"), "f_clcd"),
    });
    def.joins = {join("_ckda", "ckda", QStringLiteral("clkccsh.f_ckbm=ckda.f_ckbm")),
                 join("_clda", "clda", QStringLiteral("clkccsh.f_clbm=clda.f_clbm")),
                 join("_czyda", "czyda", QStringLiteral("clkccsh.f_zdrbm=czyda.f_czybm"))};
    // The store code uses the StoreRoom form, unlike the begins-with test on the material code.
    // The place has the key cwbm here, where the stock queries above call it cw.
    def.clauses = {
        {QStringLiteral("ckbm"), QStringLiteral("仓库编码："), t + ".f_ckbm", TClauseForm::StoreRoom, true, QString()},
        storeNameRow("ckmc", "仓库名称："),
        listRow("clbm", "材料编码：", t + ".f_clbm"),
        listRow("clmc", "材料名称：", QStringLiteral("clda.f_clmc")),
        row("clhh", "材料货号：", QStringLiteral("clda.f_clhh")),
        listRow("zdrbm", "制单人编码：", t + ".f_zdrbm"),
        listRow("zdrmc", "制单人名称：", QStringLiteral("czyda.f_czymc")),
        listRow("cwbm", "仓位编码：", t + ".f_cwbm"),
        categoryRow(t, QStringLiteral("f_je")),
    };
    return def;
}

// The numbers are those stored in f_fkfs, and PaymentQueryDef builds its captions from this list.
// Renumbering an entry would relabel payments already stored; a new method needs a number not yet
// used.
QList<QPair<QString, int>> PaymentMethods()
{
    return {{QStringLiteral("现金"), 0}, {QStringLiteral("支票"), 1}, {QStringLiteral("汇票"), 2}, {QStringLiteral("其它"), 3}};
}

// Read by PaymentQueryDef for f_fkzl in the same way, so these numbers too must stay as they are
// stored.
QList<QPair<QString, int>> PaymentKinds()
{
    return {{QStringLiteral("货款"), 0}, {QStringLiteral("欠款"), 1}, {QStringLiteral("预收款"), 2}};
}

// The last number is 9 and does not follow on from 3, so a type's code must be taken from the pair
// and not from its place in the list.
QList<QPair<QString, int>> ProfitLossTypes()
{
    return {{QStringLiteral("盘点损溢"), 0},
            {QStringLiteral("进货损溢"), 1},
            {QStringLiteral("加工损溢"), 2},
            {QStringLiteral("其它"), 3},
            {QStringLiteral("盘点转损溢"), 9}};
}

// Translates a category caption into the code it is searched by. An unknown caption gives an empty
// string and no error, so a caller can tell it from the three known ones by testing for empty. For
// payments the code of "红冲" matches no stored mark, as noted at their category row.
QString CategoryCodeOf(const QString &caption)
{
    // The two marks come from RowFlag.h, so this test stays in step with the code that uses the
    // same macros. They must be string literals, or QStringLiteral would not compile.
    if (caption == QStringLiteral("正常"))
        return QStringLiteral(MV_ROW_LIVE);
    if (caption == QStringLiteral("作废"))
        return QStringLiteral(MV_ROW_DELETED);
    if (caption == QStringLiteral("红冲"))
        return QStringLiteral("2");
    return QString();
}

} // namespace query
