/*
 * Fills a newly created database with the rows it needs before first use. InitBaseData writes the
 * parameters, first period, operators and type codes from the globals and fixed values, then calls
 * InitRightsTable for the rights tree. The print layouts come separately through
 * ImportPrintSeedTables, which finds the archive, unpacks it into the temporary folder and passes
 * each file by way of ImportTableFromFile to CopyRowsIntoTable. The tables must exist beforehand.
 * Replacing steps delete and insert inside RunUnitStep, so old rows are not lost to a failed
 * insert.
 */
#include "fun_SQLPublic.h"

#include "FixedValues.h"
#include "Gbk.h"
#include "fun_PublicUnit.h"
#include "fun_UnitOfWork.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>

#ifdef MORVANE_HAVE_QUARNPUB
#include "ZipArchive.h"
#endif

// The rows a new database starts with: parameters, the first period, the administrator
// and the preset operator, the standard in-store and out-store types, the rights tree and
// the bill layouts of the seed archive.

namespace {

// One row of tbqx, kept as UTF-8 literals that InitRightsTable converts. The code is the key of
// TbQx, so it must be unique in the tree.
struct RightRow {
    const char *code;
    const char *caption; // the caption of the command that uses the right
    // Stored on its own because it does not always follow from the code's length: "0201" has level
    // 2, "1101" level 1.
    int level;
    // Written to f_mj. In this tree the level 1 rows carry 1 and the level 3 rows 0, while level 2
    // has both.
    int leaf;
};

// The rights tree. The captions are those of the menu commands and windows, which look
// their codes up by caption; "020103" has always carried a trailing blank.
const RightRow kRightsTree[] = {
    {"02", "材料管理", 1, 1},
    {"0201", "材料入库处理", 2, 1},
    {"020101", "入库单录入", 3, 0},
    {"020102", "入库单查询", 3, 0},
    {"020103", "入库明细查询 ", 3, 0},
    {"0202", "部门领料处理", 2, 1},
    {"020201", "领料单录入", 3, 0},
    {"020202", "领料单查询", 3, 0},
    {"020203", "领料明细查询", 3, 0},
    {"0203", "材料移库处理", 2, 1},
    {"020301", "移库单录入", 3, 0},
    {"020302", "移库单查询", 3, 0},
    {"020303", "移库明细查询", 3, 0},
    {"0204", "材料采购订单", 2, 1},
    {"020401", "采购订单录入", 3, 0},
    {"020402", "采购订单查询", 3, 0},
    {"020403", "采购单明细查询", 3, 0},
    {"0205", "进货发票处理", 2, 1},
    {"020501", "进货发票录入", 3, 0},
    {"020502", "进货发票查询", 3, 0},
    {"020503", "进货发票明细查询", 3, 0},
    {"0206", "在途暂估勾兑", 2, 1},
    {"0207", "在途明细查询", 2, 1},
    {"0208", "暂估明细查询", 2, 1},
    {"03", "库存管理", 1, 1},
    {"0301", "材料损溢处理", 2, 1},
    {"030101", "损溢单录入", 3, 0},
    {"030102", "损溢单查询", 3, 0},
    {"030103", "损溢明细查询", 3, 0},
    {"0302", "库存盘点处理", 2, 1},
    {"030201", "帐面库存提取", 3, 0},
    {"030202", "帐面库存查询", 3, 0},
    {"030203", "盘点表录入", 3, 0},
    {"030204", "盘点表查询", 3, 0},
    {"030205", "盘点表明细查询", 3, 0},
    {"030206", "盘点核对处理", 3, 0},
    {"030207", "盘点损溢明细查询", 3, 0},
    {"030208", "自动调整库存损溢", 3, 0},
    {"0303", "库存材料查询", 2, 0},
    {"0304", "材料库存明细帐", 2, 0},
    {"04", "统计报表", 1, 1},
    {"0401", "材料进出存统计", 2, 0},
    {"0402", "部门领料统计", 2, 0},
    {"0403", "最高库存预警", 2, 0},
    {"0404", "最低库存预警", 2, 0},
    {"0405", "保质期预警", 2, 0},
    {"05", "基础档案", 1, 1},
    {"0501", "材料档案管理", 2, 1},
    {"050101", "材料档案编辑", 3, 0},
    {"050102", "材料档案浏览", 3, 0},
    {"0502", "供应商档案管理", 2, 0},
    {"0503", "部门档案管理", 2, 0},
    {"0504", "仓库档案管理", 2, 0},
    {"0505", "仓位档案管理", 2, 0},
    {"0506", "材料员档案管理", 2, 0},
    {"0507", "入库类型维护", 2, 0},
    {"0508", "出库类型维护", 2, 0},
    {"06", "系统维护", 1, 1},
    {"0601", "操作员管理", 2, 0},
    {"0602", "操作日志查询", 2, 0},
    {"0603", "系统参数设置", 2, 0},
    {"0605", "打印方案设计", 2, 1},
    {"060501", "打印单据设计", 3, 0},
    {"060502", "打印方案导出", 3, 0},
    {"060503", "打印方案导入", 3, 0},
    {"0606", "数据备份与恢复", 2, 1},
    {"060601", "数据备份", 3, 0},
    {"060602", "数据恢复", 3, 0},
    {"0607", "系统结转下期", 2, 0},
    {"0608", "结转期查询", 2, 0},
    {"0609", "材料库存初始化", 2, 0},
    {"0610", "暂估材料初始化", 2, 0},
    {"0611", "在途材料初始化", 2, 0},
    {"0612", "应付帐款初始化", 2, 0},
    {"0613", "系统数据初始化", 2, 0},
    {"08", "往来管理", 1, 1},
    {"0801", "付款处理", 2, 1},
    {"080101", "付款单录入", 3, 0},
    {"080102", "付款单查询", 3, 0},
    {"080103", "付款单明细查询", 3, 0},
    {"0802", "应付帐款明细帐", 2, 1},
    {"10", "应付帐款统计", 1, 1},
    {"11", "合同管理", 1, 1},
    {"1101", "合同模板管理", 1, 1},
    {"1102", "合同制作", 1, 1},
    {"1103", "合同查询", 1, 1},
    {"12", "自动生成凭证", 1, 1},
    {"1201", "财务系统路径设置", 1, 1},
    {"1202", "会计科目设置", 1, 1},
    {"1203", "会计凭证制作", 1, 1},
    {"13", "图表分析", 1, 1},
    {"1301", "材料进出存分析", 1, 1},
    {"1302", "应付帐款分析", 1, 1},
    {"14", "初始化数据查询", 1, 1},
    {"1401", "材料库存初始化查询", 1, 1},
    {"1402", "暂估材料初始化查询", 1, 1},
    {"1403", "在途材料初始化查询", 1, 1},
    {"1404", "应付帐款初始化查询", 1, 1},
    {"15", "材料套件档案", 1, 1},
    {"16", "项目成本档案", 1, 1},
    {"17", "项目档案管理", 1, 1},
    {"18", "清除数据", 1, 1},
    {"1601", "总部数据通讯", 1, 1},
    {"1602", "分仓库数据通讯", 1, 1},
    {"20", "数据重新登账", 1, 1},
};

// The first values of the parameters, in the order they are written; the empty ones are
// filled from the settings.
struct SeedParam {
    const char *name;
    const char *value;
};

} // namespace

// Each name serves twice, as the file name inside the unpacked archive and as the target table, so
// the two must stay the same.
const QStringList g_slPrintSeedTables = {QStringLiteral("tbPrnCell"), QStringLiteral("tbPrnFormCol"), QStringLiteral("tbPrnLabel"),
                                         QStringLiteral("tbPrnLine"), QStringLiteral("tbPrnProject")};

// Needs g_sCurPeriod, g_sStartDate, g_sCompanyName and g_sProgramVersion set beforehand, and
// besides the global tables also the period's own tables for operators and for in and out types.
// The parameters replace older rows, but the inserts after them are plain, so the method is meant
// for tables that do not hold these rows yet.
bool InitBaseData(mv::Connection &conn)
{
    const QString period = g_sCurPeriod;
    const QString operators = mv::periodTable(period, QStringLiteral("_czyda"));
    KeepDBConfigValue(QStringLiteral("XTQYRQ"), g_sStartDate);

    // Not everything LoadSysParams reads is written here: DWBM, CWGL or CJ, for example, have no
    // row and load as empty, off or 0. CBHSFF is a different name from the CBHS that is loaded as
    // a flag.
    const QList<QPair<QString, QString>> params = {
        {QStringLiteral("XTQYRQ"), g_sStartDate},          {QStringLiteral("DQYWQ"), period},
        {QStringLiteral("SLJD"), QStringLiteral("2")},     {QStringLiteral("YXJD"), QStringLiteral("2")},
        {QStringLiteral("HSDJJD"), QStringLiteral("2")},   {QStringLiteral("DJJD"), QStringLiteral("4")},
        {QStringLiteral("QSSL"), QStringLiteral("0.17")},  {QStringLiteral("CLJB"), QStringLiteral("333")},
        {QStringLiteral("KHJB"), QStringLiteral("333")},   {QStringLiteral("GYSJB"), QStringLiteral("333")},
        {QStringLiteral("XMCBJB"), QStringLiteral("333")}, {QStringLiteral("BMJB"), QStringLiteral("333")},
        {QStringLiteral("PWD"), QStringLiteral("KT571")},  {QStringLiteral("SJKBBH"), g_sProgramVersion},
        {QStringLiteral("CBHSFF"), QStringLiteral("0")},   {QStringLiteral("PCHS"), QStringLiteral("0")},
        {QStringLiteral("FIRSTRUN"), QStringLiteral("1")}, {QStringLiteral("DWMC"), g_sCompanyName},
        {QStringLiteral("JJLX"), QStringLiteral("0")},
    };
    for (const auto &p : params)
        SetSysParam(p.first, p.second, conn);

    const QString today = GetCurrentDateTime(conn).toString(QStringLiteral("yyyyMMdd"));
    // The first period starts on the current day, not on g_sStartDate, and its start is stored
    // without dashes, unlike g_sToday.
    conn.run(QStringLiteral(" insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq)  values(?,?,?)"), {period, today, QStringLiteral(MV_OPEN_END_DATE)});

    const QString insertOperator = QStringLiteral(" insert into ") + operators
                                   + QStringLiteral("(f_czybm,f_czymc,f_czykl,f_ckbm) values(?,?,?,?)");
    conn.run(insertOperator, {QStringLiteral("ADMIN"), QStringLiteral("管理员"), QString(), QString()});
    conn.run(insertOperator, {QStringLiteral(MV_PRESET_OPERATOR), QStringLiteral("管理员"), QStringLiteral(MV_PRESET_PASSWORD), QString()});

    const QString inTypes = QStringLiteral(" insert into ") + mv::periodTable(period, QStringLiteral("_rklxda"))
                            + QStringLiteral("(f_rklxbm,f_rklxmc,f_bz) values(?,?,?)");
    // The codes are fixed numbers. Code 0 is also the column default of f_rklxbm in tbzgmxmx, so a
    // row written there without a type carries this one.
    conn.run(inTypes, {0, QStringLiteral("购进"), QString()});
    conn.run(inTypes, {1, QStringLiteral("退回"), QString()});
    const QString outTypes = QStringLiteral(" insert into ") + mv::periodTable(period, QStringLiteral("_cklxda"))
                             + QStringLiteral("(f_cklxbm,f_cklxmc,f_bz) values(?,?,?)");
    conn.run(outTypes, {0, QStringLiteral("领料"), QString()});
    conn.run(outTypes, {1, QStringLiteral("退回"), QString()});
    conn.run(outTypes, {2, QStringLiteral("借用"), QString()});

    // The rebuild comes with its own unit step and grants the whole tree to the preset operator
    // inserted above.
    InitRightsTable(conn);
    return true;
}

void InitRightsTable(mv::Connection &conn)
{
    // All of it or none: a rebuild that fails halfway must not leave the preset operator
    // without rights.
    RunUnitStep(conn, [](mv::Connection &conn) {
        conn.run(QStringLiteral("delete from tbqx "));
        // Just the preset operator's grants are dropped; those of other operators survive a
        // rebuild, so changing a code in the tree leaves their old grants under the old code. The
        // operator macro has to be a string literal, because it is joined into the statement at
        // compile time.
        conn.run(QStringLiteral("delete from tbCzyqx where f_czybm='" MV_PRESET_OPERATOR "'"));
        // The statement of AddRight, prepared once for the whole tree.
        QSqlQuery add = conn.prepared(QStringLiteral(" insert into tbqx(f_qxbm,f_qxmc,f_jb,f_mj)  values(?,?,?,?)"));
        for (const RightRow &r : kRightsTree)
            conn.execPrepared(add, {QString::fromUtf8(r.code), QString::fromUtf8(r.caption), r.level, r.leaf});
        add.finish();
        // Copies the codes from tbqx instead of walking the tree again, so it must follow the
        // inserts above; run earlier it would grant nothing.
        conn.run(QStringLiteral(" insert into tbCzyQx(f_czybm,f_qxbm)  select '" MV_PRESET_OPERATOR "',f_qxbm from tbqx "));
    });
}

// Returns the archive's path without its ".QRC" extension, looking in the current folder first and
// then beside the program. If neither has it, the bare name comes back, and ImportPrintSeedTables
// then stops at its own existence check.
QString PrintSeedArchive()
{
    const QString name = QStringLiteral("QuarnCL");
    if (QFileInfo::exists(QDir::current().filePath(name + QStringLiteral(".QRC"))))
        return name;
    // applicationDirPath() needs an application object; without one this place is skipped.
    const QString beside = QCoreApplication::instance() ? QDir(QCoreApplication::applicationDirPath()).filePath(name) : QString();
    if (!beside.isEmpty() && QFileInfo::exists(beside + QStringLiteral(".QRC")))
        return beside;
    return name;
}

// True means that the unpacking was attempted, not that it succeeded. A build without the archive
// library returns false, which makes the caller leave the print tables untouched.
bool UnpackPrintSeedArchive(const QString &archiveBase, const QString &targetFolder)
{
#ifdef MORVANE_HAVE_QUARNPUB
    // The library shows its own messages; its result is not what decides here, the files
    // it leaves are.
    quarnpub::UnpackArchive(archiveBase, targetFolder, QString(), 1);
    return true;
#else
    Q_UNUSED(archiveBase);
    Q_UNUSED(targetFolder);
    return false;
#endif
}

// An empty archiveBase means the default place from PrintSeedArchive. A missing archive is no
// error: the method returns and the tables keep what they hold.
void ImportPrintSeedTables(mv::Connection &conn, const QString &archiveBase)
{
    const QString archive = archiveBase.isEmpty() ? PrintSeedArchive() : archiveBase;
    if (!QFileInfo::exists(archive + QStringLiteral(".QRC")))
        return;
    // The temporary folder is handed over with its trailing separator, so the archive
    // library writes into it and never clears it.
    const QString temp = QDir::tempPath() + QLatin1Char('/');
    // Copies left by an earlier run must not pass for what this archive holds.
    for (const QString &table : g_slPrintSeedTables)
        QFile::remove(temp + table);
    if (!UnpackPrintSeedArchive(archive, temp))
        return;
    // Each table is replaced in its own unit step. A file that cannot be read throws DbError, and
    // the tables after it in the list are not reached.
    for (const QString &table : g_slPrintSeedTables)
        ImportTableFromFile(table, temp + table, conn);
}

void ImportTableFromFile(const QString &table, const QString &file, mv::Connection &conn)
{
    mv::TableData data;
    QString error;
    if (!mv::readTableFile(file, data, &error))
        throw mv::DbError(error);
    // A readable file without rows changes nothing; it does not clear the table.
    if (!data.rows.isEmpty())
        CopyRowsIntoTable(table, data, conn);
}

// Replaces the whole content of a table with the source rows. An empty source returns before the
// delete, so existing rows stay.
void CopyRowsIntoTable(const QString &table, const mv::TableData &source, mv::Connection &conn)
{
    if (source.rows.isEmpty())
        return;
    // A table name cannot be bound as a value and is joined into the statements below, so it must
    // be a plain identifier: "tbPrnCell" passes, "tb Prn" throws.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(table).hasMatch())
        throw mv::DbError(QStringLiteral("表名“%1”无效").arg(table));
    const QStringList columns = conn.columnNames(table);
    if (columns.isEmpty())
        throw mv::DbError(QStringLiteral("表“%1”不存在").arg(table));
    // Field by field in column order, as many as the source has.
    const int n = int(qMin(columns.size(), source.columns.size()));
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks.append(QStringLiteral("?"));
    RunUnitStep(conn, [&](mv::Connection &conn) {
        conn.run(QStringLiteral("delete from ") + table);
        // For n = 3 this reads like "insert into t (a,b,c) values (?,?,?)"; it is prepared once
        // and executed for each source row.
        QSqlQuery insert = conn.prepared(QStringLiteral("insert into ") + table + QStringLiteral(" (")
                                         + columns.mid(0, n).join(QLatin1Char(',')) + QStringLiteral(") values (")
                                         + marks.join(QLatin1Char(',')) + QLatin1Char(')'));
        for (const QVariantList &row : source.rows)
            conn.execPrepared(insert, row.mid(0, n));
        insert.finish();
    });
}
