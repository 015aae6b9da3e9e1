/*
 * Brings a database written by an older release up to the present schema by running an ordered
 * table of small steps, one per release. RunSchemaUpgrade settles the start version, selects the
 * steps above it and runs them in up to three units of work, each committed on its own. The steps
 * work through one shared TRun, which holds the connection, the period codes read once at the
 * start, and the progress callback. After each step its release goes into SJKBBH inside the same
 * transaction, so the stored version and the schema move together. Later steps build on what
 * earlier ones made, so their order in the table matters.
 */
#include "fun_SchemaUpgrade.h"

#include "RowFlag.h"
#include "FixedValues.h"
#include "fun_Version.h"
#include "SchemaDdl.h"
#include "fun_MaintenanceSql.h"
#include "fun_UnitOfWork.h"
#include "fun_SQLPublic.h"
#include "TableShape.h"

#include <QSqlQuery>
#include <optional>

namespace {

// The global tables as the releases that introduced them made them; later steps change
// them into their present form (the remarks of 8.1.12).
const schema::TableDef kTbzgmx1 = {"tbzgmx",
                                   "f_djh varchar(12); f_gysbm varchar(20); f_djrq varchar(8); f_zdrbm varchar(12) default ''; "
                                   "f_bmbm varchar(12); f_gjje float; f_jxsj float; f_bz varchar(60)",
                                   "pTbZgMx",
                                   "f_djh",
                                   {}};
const schema::TableDef kTbztmx1 = {"tbztmx",
                                   "f_djh varchar(12); f_gysbm varchar(20); f_djrq varchar(8); f_zdrbm varchar(12) default ''; "
                                   "f_bmbm varchar(12); f_gjje float; f_jxsj float; f_bz varchar(60)",
                                   "pTbZtmx",
                                   "f_djh",
                                   {}};
// The fields are table name, columns parted by semicolons, key constraint name, key columns and
// extra indexes; the empty braces mean no index beyond the key.
const schema::TableDef kTbQxdz = {"tbQXDZ", "f_qxbm varchar(12); f_Memu varchar(12)", "pTbqxdz", "f_qxbm", {}};
const schema::TableDef kTbkjkmdz = {
    "Tbkjkmdz", "f_lb int; f_bmbm varchar(20); f_xtbm varchar(20); f_kmdm varchar(60)", "pTbkjkmdz", "f_lb,f_bmBm,f_xtbm,f_kmdm", {}};
// Made by step 8.1.20 when it is missing. The default of f_scbz is joined in by the compiler from
// neighbouring string literals, so MV_ROW_LIVE has to stay a macro that expands to a literal. The
// last field lists three further indexes, each as a name and its columns.
const schema::TableDef kTbzgmxmx = {
    "tbzgmxmx",
    "f_rkrq varchar(12); f_bmbm varchar(20); f_clbm varchar(20); f_rklxbm int default 0; f_gysbm varchar(20); "
    "f_djh varchar(12); f_dnxh int; f_ckbm varchar(12); f_cwbm varchar(12); f_pc varchar(20) default ''; "
    "f_sl float default 0; f_bzsl float default 0; f_jldw varchar(10) default ''; f_dj float default 0; "
    "f_je float default 0; f_clsl float default 0; f_scrq varchar(12) default ''; f_bzq int default 0; "
    "f_bz varchar(200) default ''; f_zdrbm varchar(12) default ''; f_ywybm varchar(20) default ''; "
    "f_scbz varchar(1) default '" MV_ROW_LIVE "'; f_sj float default 0; f_gdje float default 0; f_sfgd int default 0",
    "ptbzgmxmx",
    "f_djh,f_rkrq,f_dnxh,f_scbz",
    {{"ix_tbzgmxmx1", "f_rkrq,f_clbm"}, {"ix_tbzgmxmx2", "f_rkrq,f_ckbm,f_cwbm"}, {"ix_tbzgmxmx3", "f_rkrq,f_zdrbm"}}};

// One entry of the rights tree as AddRight takes it. The captions are UTF-8 text while the codes
// are plain Latin-1, which is why rights() converts the two differently.
struct TRightRow {
    const char *code;
    const char *caption;
    int level;
    int leaf;
};

const TRightRow kRights812[] = {{"0204", "材料采购订单", 2, 1},     {"020401", "采购订单录入", 3, 0},     {"020402", "采购订单查询", 3, 0},
                                {"020403", "采购单明细查询", 3, 0}, {"0205", "进货发票处理", 2, 1},       {"020501", "进货发票录入", 3, 0},
                                {"020502", "进货发票查询", 3, 0},   {"020503", "进货发票明细查询", 3, 0}, {"0206", "在途暂估勾兑", 2, 1},
                                {"0207", "在途明细查询", 2, 1},     {"0208", "暂估明细查询", 2, 1},       {"08", "应收应付", 1, 1},
                                {"0801", "付款处理", 2, 1},         {"080101", "付款单录入", 3, 0},       {"080102", "付款单查询", 3, 0},
                                {"080103", "付款单明细查询", 3, 0}, {"0802", "应付帐款明细帐", 2, 1}};
const TRightRow kRights813[] = {
    {"0610", "暂估商品初始化", 2, 0}, {"0611", "在途商品初始化", 2, 0}, {"0612", "应付帐款初始化", 2, 0}, {"0613", "系统数据初始化", 2, 0}};
const TRightRow kRights814[] = {{"10", "应付帐款统计", 1, 1},       {"11", "合同管理", 1, 1},         {"1101", "合同模板管理", 1, 1},
                                {"1102", "合同制作", 1, 1},         {"1103", "合同查询", 1, 1},       {"12", "自动生成凭证", 1, 1},
                                {"1201", "财务系统路径设置", 1, 1}, {"1202", "会计科目设置", 1, 1},   {"1203", "会计凭证制作", 1, 1},
                                {"13", "图表分析", 1, 1},           {"1301", "材料进出存分析", 1, 1}, {"1302", "应付帐款分析", 1, 1}};

// What the steps share during one run. Its helpers pass their work through RunMaintenanceStep or
// NoteMaintenanceStep under a readable name, so a failure can be provoked at a chosen step;
// addColumnIfMissing is the exception and goes straight to the database layer.
struct TRun {
    mv::Connection &conn;
    QStringList periods;
    TUpgradeProgress progress;

    QString table(const QString &period, const char *suffix) const { return mv::periodTable(period, QString::fromLatin1(suffix)); }
    void sql(const QString &statement) { RunMaintenanceStep(conn, statement); }
    // A routine of the core: the seam sees its name first, so a test can make it fail.
    template <class F>
    void call(const QString &what, F &&routine)
    {
        // The name is noted before the routine runs, so a failure raised here leaves the routine's
        // own work undone.
        NoteMaintenanceStep(what);
        routine();
    }
    void create(const schema::TableDef &def)
    {
        call(QStringLiteral("create ") + QString::fromLatin1(def.name),
             [&] { schema::createTable(conn, def, QString::fromLatin1(def.name)); });
    }
    // The creator receives only the period and the connection and settles the table name itself.
    // The suffix serves just to name the step, so passing a different one changes the noted name
    // and not the table.
    void createFor(const QString &period, bool (*creator)(const QString &, mv::Connection &), const char *suffix)
    {
        call(QStringLiteral("create ") + table(period, suffix), [&] { creator(period, conn); });
    }
    void param(const QString &name, const QString &value)
    {
        call(QStringLiteral("SetSysParam ") + name, [&] { SetSysParam(name, value, conn); });
    }
    void rights(const TRightRow *rows, size_t n)
    {
        // Each row is a step of its own, noted for instance as "AddRight 0204", so a run can be
        // made to fail between two rows.
        for (size_t i = 0; i < n; ++i)
            call(QStringLiteral("AddRight ") + QString::fromLatin1(rows[i].code), [&] {
                AddRight(QString::fromLatin1(rows[i].code), QString::fromUtf8(rows[i].caption), rows[i].level, rows[i].leaf, conn);
            });
    }
    // Gives the rights to the one preset operator; the other operators' rights are not touched
    // here.
    void grants(const TRightRow *rows, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            call(QStringLiteral("AddOperatorRight ") + QString::fromLatin1(rows[i].code),
                 [&] { AddOperatorRight(QStringLiteral(MV_PRESET_OPERATOR), QString::fromLatin1(rows[i].code), conn); });
    }
    void rightsTree()
    {
        call(QStringLiteral("InitRightsTable"), [&] { InitRightsTable(conn); });
    }
    // For steps that may meet a table which already has the column, for instance because it was
    // created in a newer form.
    void addColumnIfMissing(const QString &t, const char *definition)
    {
        const QString def = QString::fromLatin1(definition);
        // The column name is the definition up to its first blank: "f_cllb int default 0" is
        // looked up as f_cllb. A definition must therefore start with the name, without a leading
        // blank.
        if (!mv::FieldExists(conn, t, def.section(QLatin1Char(' '), 0, 0)))
            mv::AddColumn(conn, t, def);
    }
};

// Takes the number of rows from the array's type, 4 for kRights813. A plain pointer does not match
// the parameter, so a wrong argument fails to compile instead of giving a wrong count.
template <size_t N>
constexpr size_t count(const TRightRow (&)[N])
{
    return N;
}

void step811(TRun &r)
{
    // The tables and columns are added without asking whether they exist, so this step relies on
    // the start version to keep it from running twice on one database. It is also the step that
    // reports progress, after each period; the later steps run without moving it.
    for (int i = 0; i < r.periods.size(); ++i) {
        const QString &p = r.periods[i];
        r.createFor(p, &CreateKhdaTable, "_khda");
        r.createFor(p, &CreateSkmxTable, "_SKMX");
        r.createFor(p, &CreateFkmxTable, "_FKMX");
        r.createFor(p, &CreateJhfpTable, "_JHFP");
        r.createFor(p, &CreateCgddmxTable, "_cgddmx");
        r.createFor(p, &CreateYsrhjTable, "_Ysrhj");
        r.createFor(p, &CreateYsyhjTable, "_Ysyhj");
        mv::AddColumn(r.conn, r.table(p, "_yfrhj"), QStringLiteral("f_brfpje float default 0"));
        mv::AddColumn(r.conn, r.table(p, "_yfyhj"), QStringLiteral("f_jhfpje float default 0"));
        if (r.progress)
            r.progress(i, int(r.periods.size()));
    }
    r.create(kTbzgmx1);
    r.create(kTbztmx1);
    r.create(kTbQxdz);
    r.param(QStringLiteral("KHJB"), QStringLiteral("333"));
}

void step812(TRun &r)
{
    r.grants(kRights812, count(kRights812));
    r.rights(kRights812, count(kRights812));
}

void step813(TRun &r)
{
    r.rights(kRights813, count(kRights813));
    r.grants(kRights813, count(kRights813));
}

void step814(TRun &r)
{
    r.create(kTbkjkmdz);
    r.rights(kRights814, count(kRights814));
    r.grants(kRights814, count(kRights814));
    // Right 08 came in with step 8.1.2 under the caption 应收应付. This renames it, so it has to run
    // after that step.
    r.sql(QStringLiteral("update tbqx set f_qxmc='往来管理' where f_qxbm='08'"));
}

void step815(TRun &r)
{
    r.call(QStringLiteral("CreateContractTables"), [&] { CreateContractTables(r.conn); });
}

void step816(TRun &r)
{
    // Rebuilds each period's _pdsy table in the form CreatePdsyTable gives it, carrying the rows
    // through one working table. The name must be the one CreatePdsyTable makes for the period
    // "tmp", since the copies and the final drop address the table by this text.
    const QString work = QStringLiteral("tbtmp_pdsy");
    r.call(QStringLiteral("create ") + work, [&] { CreatePdsyTable(QStringLiteral("tmp"), r.conn); });
    for (const QString &p : r.periods) {
        const QString t = r.table(p, "_pdsy");
        // The working table is reused for every period. Without this delete the rows of the period
        // before would be copied into the next one as well.
        r.sql(QStringLiteral(" delete from ") + work);
        // By column name: the older table may hold its columns in another order.
        CopyTableRows(r.conn, t, work);
        // The old table may go only after its rows are in the working table. Both statements
        // belong to the group's transaction, so a failure between the drop and the copy back
        // undoes the drop too.
        r.sql(QStringLiteral(" Drop Table ") + t);
        r.createFor(p, &CreatePdsyTable, "_pdsy");
        CopyTableRows(r.conn, work, t);
    }
    r.sql(QStringLiteral(" Drop Table ") + work);
}

void step817(TRun &r)
{
    for (const QString &p : r.periods) {
        r.createFor(p, &CreateClkccshTable, "_Clkccsh");
        r.createFor(p, &CreateZgclcshTable, "_zgclcsh");
        r.createFor(p, &CreateZtclcshTable, "_ztclcsh");
        r.createFor(p, &CreateYfzkcshTable, "_yfzkcsh");
    }
}

void step818(TRun &r)
{
    for (const QString &p : r.periods)
        r.addColumnIfMissing(r.table(p, "_clda"), "f_cllb int default 0");
}

void step819(TRun &r)
{
    for (const QString &p : r.periods)
        for (const char *suffix : {"_clpd", "_clsy", "_clrk", "_clck", "_clyk"}) {
            const QString t = r.table(p, suffix);
            // The constraint name follows from the table: period 200501 with suffix _clpd gives
            // pTb200501_clpd.
            const QString key = QStringLiteral("pTb") + p + QString::fromLatin1(suffix);
            // With f_scbz in the key, two rows may share f_djh and f_dnxh as long as their f_scbz
            // differs.
            mv::ReplaceKeyConstraint(r.conn, t, key, {QStringLiteral("f_djh"), QStringLiteral("f_dnxh"), QStringLiteral("f_scbz")});
        }
}

void step8110(TRun &r)
{
    // The tax column comes without values for the lines already there, as it always came:
    // 8.1.13 computes them and gives the column its final form.
    for (const QString &p : r.periods)
        r.addColumnIfMissing(r.table(p, "_clrk"), "f_sj float null");
}

void step8111(TRun &r)
{
    r.rightsTree();
}

void step8112(TRun &r)
{
    // The list includes tables that 8.1.1 and 8.1.7 create, so the widening has to come after
    // them. WidenRemarkColumn passes over a missing table without an error, so a misspelt suffix
    // here would go unnoticed.
    for (const QString &p : r.periods)
        for (const char *suffix : {"_zgclcsh", "_ztclcsh", "_yfzkcsh", "_clpd", "_clsy", "_czrz", "_clrk", "_cwda", "_clck", "_clyk",
                                   "_rklxda", "_cklxda", "_cgddmx", "_jhfp", "_fkmx", "_skmx"})
            WidenRemarkColumn(r.conn, r.table(p, suffix));
    for (const char *t : {"tbxtjzq", "tbzgmx", "tbztmx"})
        WidenRemarkColumn(r.conn, QString::fromLatin1(t));
}

void step8113(TRun &r)
{
    for (const QString &p : r.periods) {
        // The amounts are filled before the column becomes not null; in the other order the lines
        // that 8.1.10 left without a value would violate the new definition.
        FixInStoreTaxAmounts(r.conn, p);
        mv::AlterColumn(r.conn, r.table(p, "_clrk"), QStringLiteral("f_sj"), QStringLiteral("float default 0 not null"));
    }
    r.rightsTree();
}

void step8114(TRun &r)
{
    for (const QString &p : r.periods) {
        if (!r.conn.tableExists(r.table(p, "_TCda")))
            r.createFor(p, &CreateTcdaTable, "_TCda");
        if (!r.conn.tableExists(r.table(p, "_TCNR")))
            r.createFor(p, &CreateTcnrTable, "_TCnr");
    }
    r.rightsTree();
}

void step8115(TRun &r)
{
    for (const QString &p : r.periods) {
        const QString t = r.table(p, "_ckda");
        if (!r.conn.tableExists(t))
            continue;
        for (const char *column : {"f_dh", "f_ip"}) {
            const QString c = QString::fromLatin1(column);
            // Each column is tested on its own, so a table that has f_dh but lacks f_ip still gets
            // the second one.
            if (mv::FieldExists(r.conn, t, c))
                continue;
            mv::AddColumn(r.conn, t, c + QStringLiteral(" varchar(20) default ''"));
            // Writes the empty text into the rows already there, so that they do not depend on
            // whether adding a column with a default fills existing rows.
            mv::UpdateColumn(r.conn, t, c, QStringLiteral("''"), true);
        }
    }
    r.rightsTree();
}

void step8116(TRun &r)
{
    for (const QString &p : r.periods) {
        const QString t = r.table(p, "_yfrhj");
        if (!r.conn.tableExists(t))
            continue;
        const QString key = QStringLiteral("pTb") + p + QStringLiteral("_yfrhj");
        // The key allows one row for each combination of f_rq, f_bmbm and f_gysbm in a period.
        mv::ReplaceKeyConstraint(r.conn, t, key, {QStringLiteral("f_rq"), QStringLiteral("f_bmbm"), QStringLiteral("f_gysbm")});
    }
}

void step8117(TRun &r)
{
    for (const QString &p : r.periods) {
        if (!r.conn.tableExists(r.table(p, "_xmcbda")))
            r.createFor(p, &CreateXmcbdaTable, "_xmcbda");
        const QString t = r.table(p, "_clck");
        if (!mv::FieldExists(r.conn, t, QStringLiteral("f_xmbm"))) {
            mv::AddColumn(r.conn, t, QStringLiteral("f_xmbm varchar(12) default ''"));
            mv::UpdateColumn(r.conn, t, QStringLiteral("f_xmbm"), QStringLiteral("''"), false);
        }
    }
    r.param(QStringLiteral("XMCBJB"), QStringLiteral("333"));
}

void step8118(TRun &r)
{
    // This step must run exactly once, because a second run would turn the signs back: with f_sl
    // -5, an f_bzsl of 2 becomes -2, and would become 2 again. Nothing in the rows shows that they
    // were converted; only SJKBBH, written in the same transaction, keeps the step from repeating.
    for (const QString &p : r.periods) {
        const QString t = r.table(p, "_clsy");
        if (r.conn.tableExists(t))
            r.sql(QStringLiteral(" update ") + t + QStringLiteral(" set f_bzsl=-f_bzsl where f_sl<0 "));
    }
}

void step8119(TRun &r)
{
    for (const QString &p : r.periods) {
        const QString t = r.table(p, "_clda");
        if (r.conn.tableExists(t) && !mv::FieldExists(r.conn, t, QStringLiteral("f_bzq"))) {
            mv::AddColumn(r.conn, t, QStringLiteral("f_bzq int default 0"));
            mv::UpdateColumn(r.conn, t, QStringLiteral("f_bzq"), QStringLiteral("0"), false);
        }
    }
}

void step8120(TRun &r)
{
    // The global table and the period tables are each tested before they are created, so those
    // already present keep their rows.
    if (!r.conn.tableExists(QStringLiteral("tbzgmxmx")))
        r.create(kTbzgmxmx);
    for (const QString &p : r.periods)
        if (!r.conn.tableExists(r.table(p, "_bmyhda")))
            r.createFor(p, &CreateBmyhdaTable, "_Bmyhda");
}

// One entry of the upgrade: the release it leads to, its transaction group and the function that
// does the work.
struct TUpgradeStep {
    const char *release;
    int group; // steps of one group share one transaction
    void (*run)(TRun &);
};

// The steps run in the order of this table, so releases and groups must both rise from top to
// bottom. A new step goes at the end. A group above 3 also needs the loop bound and the success
// test in RunSchemaUpgrade changed, since both name 3 as the last group.
const TUpgradeStep kSteps[] = {
    {"8.1.1", 1, step811},   {"8.1.2", 1, step812},   {"8.1.3", 1, step813},   {"8.1.4", 1, step814},   {"8.1.5", 1, step815},
    {"8.1.6", 1, step816},   {"8.1.7", 1, step817},   {"8.1.8", 1, step818},   {"8.1.9", 1, step819},   {"8.1.10", 1, step8110},
    {"8.1.11", 1, step8111}, {"8.1.12", 1, step8112}, {"8.1.13", 1, step8113}, {"8.1.14", 1, step8114}, {"8.1.15", 1, step8115},
    {"8.1.16", 1, step8116}, {"8.1.17", 1, step8117}, {"8.1.18", 1, step8118}, {"8.1.19", 2, step8119}, {"8.1.20", 3, step8120},
};

} // namespace

QStringList LoadPeriodList(mv::Connection &conn)
{
    QStringList periods;
    QSqlQuery q = conn.query(QStringLiteral(" select f_jzq from TbXtjzq "));
    // The codes are trimmed because they become part of table names, where trailing blanks from
    // the column would lead to a different name.
    while (q.next())
        periods.append(q.value(0).toString().trimmed());
    return periods;
}

void WidenRemarkColumn(mv::Connection &conn, const QString &table)
{
    if (conn.tableExists(table) && mv::FieldExists(conn, table, QStringLiteral("f_bz")))
        mv::AlterColumn(conn, table, QStringLiteral("f_bz"), QStringLiteral("varchar(200) not null"));
}

// The rate is a percentage: an f_je of 12.50 with an f_clsl of 17 gives 2.125, which is stored as
// 2.13.
void FixInStoreTaxAmounts(mv::Connection &conn, const QString &period)
{
    // Rounded as decimal text, so a half cent goes up on both kinds of database. Where the
    // in-store table's rebuild waits, the amounts are computed in its copy.
    mv::UpdateColumn(conn, mv::periodTable(period, QStringLiteral("_clrk")), QStringLiteral("f_sj"),
                     QStringLiteral("round(cast(f_je * f_clsl / 100 as numeric), 2)"), true);
}

QStringList SchemaUpgradeReleases()
{
    QStringList releases;
    for (const TUpgradeStep &s : kSteps)
        releases.append(QString::fromLatin1(s.release));
    return releases;
}

const QString g_sUpgradeFailed = QStringLiteral("升级失败！");
const QString g_sSchemaAlreadyCurrent = QStringLiteral("数据库已是最新版本，不需要升级！");

namespace {

// The version the run starts from: the one the window read when it was shown, or the stored
// one when a desktop upgraded the database further since (its steps are not run again).
QString UpgradeStartVersion(const QString &dataVersion, mv::Connection &conn)
{
    // A version the window read that does not read is an error of the run, as before.
    IsLowerVersion(dataVersion, dataVersion);
    const QString stored = GetSysParam(QStringLiteral("SJKBBH"), conn);
    try {
        // The higher of the two versions wins. If the window read 8.1.5 and the database now holds
        // 8.1.18, the run starts from 8.1.18 and skips the steps up to it; if the stored one is
        // equal or lower, the window's version stands.
        if (IsLowerVersion(dataVersion, stored))
            return stored;
    } catch (const std::exception &) {
        // A stored version that does not read speaks for nothing.
    }
    return dataVersion;
}

} // namespace

TSchemaUpgradeResult RunSchemaUpgrade(mv::Connection &conn, const QString &dataVersion, const TUpgradeProgress &progress)
{
    TSchemaUpgradeResult result;
    // The failure text is set first, so any way out that sets nothing else reports a failed
    // upgrade. It is replaced when nothing is due, when the last group is committed, or when the
    // database layer has better words.
    result.message = g_sUpgradeFailed;
    try {
        const QString from = UpgradeStartVersion(dataVersion, conn);
        bool anyDue = false;
        for (const TUpgradeStep &s : kSteps)
            anyDue = anyDue || IsLowerVersion(from, QString::fromLatin1(s.release));
        if (!anyDue) {
            // Nothing to run: the database already has every step (another desktop may have
            // upgraded it while this window was shown). Running the steps again would fail
            // on the objects they make.
            result.ok = true;
            result.message = g_sSchemaAlreadyCurrent;
            result.version = GetSysParam(QStringLiteral("SJKBBH"), conn);
            return result;
        }
        // The period list is read once, before the first group's transaction, and serves all three
        // groups.
        TRun run{conn, LoadPeriodList(conn), progress};
        if (progress)
            progress(0, int(run.periods.size()));
        // Each pass collects the due steps of one group and commits them together. From 8.1.18,
        // for example, the first group has no steps but still runs to forget the schema levels,
        // then 8.1.19 and 8.1.20 follow one by one.
        for (int group = 1; group <= 3; ++group) {
            QList<const TUpgradeStep *> due;
            for (const TUpgradeStep &s : kSteps)
                if (s.group == group && IsLowerVersion(from, QString::fromLatin1(s.release)))
                    due.append(&s);
            // The first group's unit of work is there even with nothing in it.
            if (due.isEmpty() && group > 1)
                continue;
            const TServiceResult done = RunUnitOfWork(
                conn,
                [&](mv::Connection &c) {
                    // The steps make and change period tables as the releases did, not as a
                    // period made now has them: no recorded level may speak for them, and the
                    // next start checks every period.
                    if (group == 1)
                        ForgetSchemaLevels({}, c);
                    // A table that several steps change is rebuilt once on the file database.
                    mv::TDeferredRebuilds rebuilds(c);
                    for (const TUpgradeStep *s : due) {
                        s->run(run);
                        // The release is written after its step, in the same transaction. If a run
                        // from 8.1.5 fails in 8.1.14, the whole first group is undone and SJKBBH
                        // reads 8.1.5 again; once the group commits it reads 8.1.18.
                        run.param(QStringLiteral("SJKBBH"), QString::fromLatin1(s->release));
                    }
                    // Carries out the waiting rebuilds while the transaction is still open, so a
                    // failing rebuild undoes the group's steps and their SJKBBH with it.
                    rebuilds.flush();
                    return TServiceResult::done();
                },
                [&](const mv::DbError &e) {
                    // Keeps the database's own message for the log; the returned text is what the
                    // window falls back on.
                    result.error = e.logText();
                    return g_sUpgradeFailed;
                });
            // The later groups are not tried after a failure, as they build on the earlier ones.
            // What earlier groups committed stays.
            if (!done.ok()) {
                result.message = done.message;
                break;
            }
            // Success is declared here alone. The last group is never skipped in a run that gets
            // this far: 8.1.20 is the highest release, so whenever some step is due, it is due as
            // well.
            if (group == 3) {
                result.ok = true;
                result.message.clear();
            }
        }
        if (result.ok && progress)
            progress(int(run.periods.size()), int(run.periods.size()));
    } catch (const mv::DbError &e) {
        // Reached by database errors raised outside a unit of work, such as reading the stored
        // version or the period list.
        result.error = e.logText();
        result.message = DatabaseFailureMessage(e, g_sUpgradeFailed);
    } catch (const std::exception &e) {
        // An error of another kind, for instance a version text that cannot be read, goes to the
        // log only; the message keeps the general failure text.
        result.error = QString::fromUtf8(e.what());
    }
    // Read again after success and failure alike, because a failed run may have committed some
    // groups. An error here is swallowed, leaving the version empty, so that it does not hide the
    // result already found.
    try {
        result.version = GetSysParam(QStringLiteral("SJKBBH"), conn);
    } catch (const std::exception &) {
    }
    return result;
}
