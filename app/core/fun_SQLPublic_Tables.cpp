/*
 * Defines the tables that are not split by period and creates them. Most are TableDef entries: a
 * name, a column text separated by semicolons, a key name, the key columns and a list of indexes.
 * CreateGlobalTables and CreatePrintTables hand them to schema::createTable in list order, while
 * the contract tables are ready SQL chosen by database kind. The same definitions answer questions
 * about columns in GlobalTextWidth and PrintSeedTableColumns, so a change to a column text also
 * changes those answers.
 */
#include "fun_SQLPublic.h"

#include "RowFlag.h"
#include "SchemaDdl.h"

// The tables that exist once: global tables, the print tables of bill layouts and print
// schemes, and the contract tables.

using schema::TableDef;

namespace {

// Global tables, in creation order.
const TableDef kTableTbzgmxmx = {
    "tbzgmxmx",
    "f_rkrq varchar(12); f_bmbm varchar(20); f_clbm varchar(20); f_rklxbm int default 0; "
    "f_gysbm varchar(20); f_djh varchar(12); f_dnxh int; f_ckbm varchar(12); f_cwbm "
    "varchar(12); f_pc varchar(20) default ''; f_sl float default 0; f_bzsl float default 0; "
    "f_jldw varchar(10) default ''; f_dj float default 0; f_je float default 0; f_clsl float "
    "default 0; f_scrq varchar(12) default ''; f_bzq int default 0; f_bz varchar(200) default "
    "''; f_zdrbm varchar(12) default ''; f_ywybm varchar(20) default ''; f_scbz varchar(1) "
    "default '" MV_ROW_LIVE "'; f_sj float default 0; f_gdje float default 0; f_sfgd int default 0",
    "ptbzgmxmx",
    "f_djh,f_rkrq,f_dnxh,f_scbz",
    {{"ix_tbzgmxmx1", "f_rkrq,f_clbm"}, {"ix_tbzgmxmx2", "f_rkrq,f_ckbm,f_cwbm"}, {"ix_tbzgmxmx3", "f_rkrq,f_zdrbm"}}};
// The key spans all four columns, so one f_bmbm may have several f_kmdm and just an identical row
// is refused. The key list spells f_bmBm differently from the column, which works because unquoted
// SQL names ignore case.
const TableDef kTableTbkjkmdz = {
    "Tbkjkmdz", "f_lb int; f_bmbm varchar(20); f_xtbm varchar(20); f_kmdm varchar(60)", "pTbkjkmdz", "f_lb,f_bmBm,f_xtbm,f_kmdm", {}};
// No key is declared, so the database itself would accept a name twice; SetSysParam prevents that
// by deleting before it inserts. It also inserts without a column list, so adding or swapping
// columns here breaks it.
const TableDef kTableTbSysMsg = {"TbSysMsg", "f_Csmc varchar(20); f_Csz varchar(255)", nullptr, nullptr, {}};
// One row is one grant: the key pair lets an operator hold a right once, and CheckRight asks just
// whether the row exists. f_QxBm has the same width as in TbQx, from which InitRightsTable copies
// it.
const TableDef kTableTbCzyQx = {"TbCzyQx", "f_CzyBm varchar(8); f_QxBm varchar(12)", "pTbCzyQx", "f_CzyBm,f_QxBm", {}};
// The rights tree that InitRightsTable fills from kRightsTree. Since f_QxBm is the key, a code
// that appears twice in that tree fails the rebuild.
const TableDef kTableTbQx = {"TbQx",
                             "f_QxBm varchar(12); f_QxMc varchar(40) default ''; f_Jb int default 0; f_Mj int default "
                             "1",
                             "pTbQx",
                             "f_QxBm",
                             {}};
// One row per period, with f_Jzq as the key. InitBaseData names three columns in its insert, so
// f_Bz gets its empty default.
const TableDef kTableTbXtJzq = {
    "TbXtJzq", "f_Jzq varchar(12); f_Qsrq varchar(12); f_JsRq varchar(12); f_Bz varchar(200) default ''", "pTbXtJzq", "f_Jzq", {}};
// f_djh alone is the key here, so a number occurs once; in tbzgmxmx it may repeat with another
// f_rkrq, f_dnxh or f_scbz. The eight characters of f_djrq hold a date without separators.
const TableDef kTableTbzgmx = {"tbzgmx",
                               "f_djh varchar(12); f_gysbm varchar(20); f_djrq varchar(8); f_zdrbm varchar(12) default "
                               "''; f_bmbm varchar(12); f_gjje float; f_jxsj float; f_bz varchar(200)",
                               "pTbZgMx",
                               "f_djh",
                               {}};
// Has the same columns and key column as tbzgmx, kept as a separate table with its own key name.
const TableDef kTableTbztmx = {"tbztmx",
                               "f_djh varchar(12); f_gysbm varchar(20); f_djrq varchar(8); f_zdrbm varchar(12) default "
                               "''; f_bmbm varchar(12); f_gjje float; f_jxsj float; f_bz varchar(200)",
                               "pTbZtmx",
                               "f_djh",
                               {}};
// With f_qxbm as the key, a right code has at most one f_Memu.
const TableDef kTableTbQXDZ = {"tbQXDZ", "f_qxbm varchar(12); f_Memu varchar(12)", "pTbqxdz", "f_qxbm", {}};

// Print tables, in creation order: the bill layouts (tbPrn...) and the grid print schemes
// (tbStdPrn...).
const TableDef kTableTbPrnSourceName = {"tbPrnSourceName", "SourceName varchar(60)", "pkPrnSourceName", "SourceName", {}};
// InvKind is the key here and returns as the first key column in the project, cell, form column,
// line and label tables. No foreign key is declared, so the database does not keep those tables in
// step with this one.
const TableDef kTableTbPrnInv = {"tbPrnInv", "InvKind varchar(3); InvName varchar(60); SourceName varchar(60)", "pkPrnInv", "InvKind", {}};
// The pair InvKind and PrjNo names one layout; cells, form columns, lines and labels repeat the
// pair and add their own number. This is one of the five tables filled from the seed archive,
// where CopyRowsIntoTable pairs columns by position, so their order must match the archive's
// files.
const TableDef kTableTbPrnProject = {"tbPrnProject",
                                     "InvKind varchar(3); PrjNo int; CurPrj int; PrjName varchar(60); InvWidth float; "
                                     "InvHeight float; InvPaperSize int; InvOrientation int; InvTop float; InvLeft float; "
                                     "InvPkg int",
                                     "pkPrnProject",
                                     "InvKind,PrjNo",
                                     {}};
// DataNo counts within one SourceName, so the same number may occur under different sources.
const TableDef kTableTbPrnCellData = {
    "tbPrnCellData", "SourceName varchar(60); DataNo int; DataName varchar(60)", "pkPrnCellData", "SourceName,DataNo", {}};
// Same shape as tbPrnCellData, but a table of its own, so a DataNo here is independent of the one
// there.
const TableDef kTableTbPrnFormData = {
    "tbPrnFormData", "SourceName varchar(60); DataNo int; DataName varchar(60)", "pkPrnFormData", "SourceName,DataNo", {}};
// Filled from the seed archive by column position, like tbPrnProject. CellNo separates the cells
// of one layout.
const TableDef kTableTbPrnCell = {"tbPrnCell",
                                  "InvKind varchar(3); PrjNo int; CellNo int; DataNo int; CellLTX float; CellLTY float; "
                                  "CellRBX float; CellRBY float; CellAlign int; CellPkg int; CellFont varchar(255)",
                                  "pkPrnCell",
                                  "InvKind,PrjNo,CellNo",
                                  {}};
// ColNo separates the columns of one layout. The FormLTX to FormRows fields are part of every
// column row, since the layout has no separate form table here.
const TableDef kTableTbPrnFormCol = {"tbPrnFormCol",
                                     "InvKind varchar(3); PrjNo int; ColNo int; DataNo int; FormLTX float; FormLTY float; "
                                     "FormRBX float; FormRBY float; FormRows int; ColLeft float; ColAlign int; ColPkg int; "
                                     "ColFont varchar(255)",
                                     "pkPrnFormCol",
                                     "InvKind,PrjNo,ColNo",
                                     {}};
const TableDef kTableTbPrnLine = {"tbPrnLine",
                                  "InvKind varchar(3); PrjNo int; PrnLineNo int; BeginX float; BeginY float; EndX float; "
                                  "EndY float; LineWidth int; LineColor int; LinePkg int",
                                  "pkPrnLine",
                                  "InvKind,PrjNo,PrnLineNo",
                                  {}};
// LabelText holds at most 255 characters, the widest text used in these definitions.
const TableDef kTableTbPrnLabel = {"tbPrnLabel",
                                   "InvKind varchar(3); PrjNo int; LabelNo int; LabelText varchar(255); LabelLTX float; "
                                   "LabelLTY float; LabelRBX float; LabelRBY float; LabelAlign int; LabelPkg int; LabelFont "
                                   "varchar(255)",
                                   "pkPrnLabel",
                                   "InvKind,PrjNo,LabelNo",
                                   {}};
// The pair F_FormID and F_PrjID names one scheme, and the three tables after it start their keys
// with the same pair. The columns from F_SalaryHeight on have defaults, so an insert that names
// just the earlier ones still gives a complete row, with a height of 2.
const TableDef kTableTbStdPrnPrj = {"tbStdPrnPrj",
                                    "F_FormID int; F_PrjID int; F_PrjName varchar(100); F_DefPrj int; F_Rows int; F_SpRow "
                                    "int; F_FixHeight float; F_Forms int; F_FormDist float; F_FixCols int; F_PageHead int; "
                                    "F_PageFoot int; F_PreNext int; F_PreNextCol int; F_Zero int; F_Thousand int; F_FormTop "
                                    "float; F_FormBottom float; F_FormLeft float; F_FormRight float; F_ColHeadFont "
                                    "varchar(255); F_DataFont varchar(255); F_Pkg int; F_SalaryHeight float default 2; "
                                    "F_dPara1 float default 0; F_dPara2 float default 0; F_iPara3 int default 0; F_iPara4 int "
                                    "default 0; F_sPara5 varchar(50) default ''; F_sPara6 varchar(50) default ''",
                                    "pkPrnPrj",
                                    "F_FormID,F_PrjID",
                                    {}};
const TableDef kTableTbStdPrnHead = {"tbStdPrnHead",
                                     "F_FormID int; F_PrjID int; F_Index int; F_Visible int; F_Pkg int; F_Font varchar(255); "
                                     "F_Align int; F_LRDist float; F_TopDist float; F_Content varchar(255)",
                                     "pkPrnHead",
                                     "F_FormID,F_PrjID,F_Index",
                                     {}};
// Mirrors tbStdPrnHead except that the vertical distance is F_BottomDist instead of F_TopDist;
// code that handles both has to switch that column name.
const TableDef kTableTbStdPrnFoot = {"tbStdPrnFoot",
                                     "F_FormID int; F_PrjID int; F_Index int; F_Visible int; F_Pkg int; F_Font varchar(255); "
                                     "F_Align int; F_LRDist float; F_BottomDist float; F_Content varchar(255)",
                                     "pkPrnFoot",
                                     "F_FormID,F_PrjID,F_Index",
                                     {}};
// F_Col is the third key part, so a scheme has one row per column.
const TableDef kTableTbStdPrnCol = {"tbStdPrnCol",
                                    "F_FormID int; F_PrjID int; F_Col int; F_ColWidth float; F_ColAlign int; F_HeadColAlign "
                                    "int; F_InPage int",
                                    "pkPrnCol",
                                    "F_FormID,F_PrjID,F_Col",
                                    {}};

// A definition has to be listed here to be created by CreateGlobalTables and to be found by
// GlobalTextWidth; declaring it above is not enough. The order is the creation order.
const TableDef *const kGlobalTables[] = {&kTableTbzgmxmx, &kTableTbkjkmdz, &kTableTbSysMsg, &kTableTbCzyQx, &kTableTbQx,
                                         &kTableTbXtJzq,  &kTableTbzgmx,   &kTableTbztmx,   &kTableTbQXDZ};

// The first nine are the bill layouts, the last four the grid print schemes. The tables named in
// g_slPrintSeedTables must be among them, or PrintSeedTableColumns has no columns to return for
// them.
const TableDef *const kPrintTables[] = {&kTableTbPrnSourceName, &kTableTbPrnInv,    &kTableTbPrnProject, &kTableTbPrnCellData,
                                        &kTableTbPrnFormData,   &kTableTbPrnCell,   &kTableTbPrnFormCol, &kTableTbPrnLine,
                                        &kTableTbPrnLabel,      &kTableTbStdPrnPrj, &kTableTbStdPrnHead, &kTableTbStdPrnFoot,
                                        &kTableTbStdPrnCol};

// The contract tables keep the shape each kind has always had: on the file database
// auto-numbered keys with named key constraints, created contracts, templates, types; on the
// server database identity columns without keys, created contracts, types, templates.
const char *const kContractTablesFile[] = {
    "CREATE TABLE tb_Contract (c_pkid integer NOT NULL CONSTRAINT pk_tb_Contract PRIMARY KEY AUTOINCREMENT, "
    "c_TemplateID double NOT NULL, c_J varchar(255) NOT NULL, c_Y varchar(255) NOT NULL, "
    "c_Date varchar(8) NOT NULL, c_Locked varchar(1) NOT NULL, c_BeingEdit varchar(1) NOT NULL, "
    "c_EditPerson varchar(255) NULL, c_PaperOrientation double NULL, c_PaperWidth double NULL, "
    "c_PaperHeight double NULL, c_LeftMargin double NULL, c_RightMargin double NULL, "
    "c_TopMargin double NULL, c_BottomMargin double NULL, c_Detail blob NULL)",
    "CREATE TABLE tb_Template (t_pkid integer NOT NULL CONSTRAINT pk_tb_Template PRIMARY KEY AUTOINCREMENT, "
    "t_ContractTypeID double NOT NULL, t_TemplateName varchar(255) NOT NULL, t_LockedPerson varchar(255) NULL, "
    "t_PaperOrientation double NULL, t_PaperWidth double NULL, t_PaperHeight double NULL, "
    "t_LeftMargin double NULL, t_RightMargin double NULL, t_TopMargin double NULL, "
    "t_BottomMargin double NULL, t_Template blob NULL)",
    "CREATE TABLE tb_ContractType (ct_pkid integer NOT NULL CONSTRAINT pk_tb_ContractType PRIMARY KEY AUTOINCREMENT, "
    "ct_ContractTypeName varchar(255) NOT NULL)"};

// Column names and their order match the file database's list, so a column added to one belongs in
// the other too. The types differ: numeric or float stands for double, and bytea for blob. BY
// DEFAULT lets an insert supply its own key value, and without a key constraint the database does
// not refuse a repeated one.
const char *const kContractTablesServer[] = {
    "CREATE TABLE tb_Contract (c_pkid bigint GENERATED BY DEFAULT AS IDENTITY (START WITH 1 INCREMENT BY 1) NOT NULL, "
    "c_TemplateID numeric(18, 0) NOT NULL, c_J varchar(255) NOT NULL, c_Y varchar(255) NOT NULL, "
    "c_Date varchar(8) NOT NULL, c_Locked varchar(1) NOT NULL, c_BeingEdit varchar(1) NOT NULL, "
    "c_EditPerson varchar(255) NULL, c_PaperOrientation numeric(18,0) NULL, c_PaperWidth float(8) NULL, "
    "c_PaperHeight float(8) NULL, c_LeftMargin float(8) NULL, c_RightMargin float(8) NULL, "
    "c_TopMargin float(8) NULL, c_BottomMargin float(8) NULL, c_Detail bytea NULL)",
    "CREATE TABLE tb_ContractType (ct_pkid bigint GENERATED BY DEFAULT AS IDENTITY (START WITH 1 INCREMENT BY 1) NOT NULL, "
    "ct_ContractTypeName varchar(255) NOT NULL)",
    "CREATE TABLE tb_Template (t_pkid bigint GENERATED BY DEFAULT AS IDENTITY (START WITH 1 INCREMENT BY 1) NOT NULL, "
    "t_ContractTypeID numeric(18, 0) NOT NULL, t_TemplateName varchar(255) NOT NULL, t_LockedPerson varchar(255) NULL, "
    "t_PaperOrientation numeric(18,0) NULL, t_PaperWidth float(8) NULL, t_PaperHeight float(8) NULL, "
    "t_LeftMargin float(8) NULL, t_RightMargin float(8) NULL, t_TopMargin float(8) NULL, "
    "t_BottomMargin float(8) NULL, t_Template bytea NULL)"};

} // namespace

// Must run before anything that reads or writes parameters or rights, because TbSysMsg, TbQx and
// TbCzyQx are made here. The result is fixed to true, so a failure can reach the caller only as an
// exception.
bool CreateGlobalTables(mv::Connection &conn)
{
    for (const TableDef *def : kGlobalTables)
        schema::createTable(conn, *def, QString::fromLatin1(def->name));
    return true;
}

// Has to come before ImportPrintSeedTables, because CopyRowsIntoTable throws for a table without
// columns.
bool CreatePrintTables(mv::Connection &conn)
{
    for (const TableDef *def : kPrintTables)
        schema::createTable(conn, *def, QString::fromLatin1(def->name));
    return true;
}

// The statements have no "IF NOT EXISTS", so a second call on the same database fails at the first
// table that is already there.
void CreateContractTables(mv::Connection &conn)
{
    // Any kind other than Sqlite gets the server list, whose bytea and identity syntax the
    // database must understand.
    if (conn.kind() == mv::DbKind::Sqlite) {
        for (const char *sql : kContractTablesFile)
            conn.run(QString::fromLatin1(sql));
    } else {
        for (const char *sql : kContractTablesServer)
            conn.run(QString::fromLatin1(sql));
    }
}

// Takes the width from the definitions and not from the live database: f_QxMc of TbQx is declared
// as varchar(40). Just the tables in kGlobalTables are searched, so print and contract tables are
// not covered.
int GlobalTextWidth(const QString &table, const QString &column)
{
    return schema::textWidth(kGlobalTables, table, column);
}

// Derives typed columns from the definition text, in declared order, without needing a connection.
// For tbPrnCell the list starts with InvKind as Text, PrjNo as Integer and, from the fifth column,
// CellLTX as Float.
QList<mv::TableColumn> PrintSeedTableColumns(const QString &table)
{
    QList<mv::TableColumn> columns;
    for (const TableDef *def : kPrintTables) {
        // Case is ignored, so "TBPRNCELL" finds tbPrnCell as well.
        if (table.compare(QString::fromLatin1(def->name), Qt::CaseInsensitive) != 0)
            continue;
        // The text is cut at each semicolon, so a default value in a print table must not contain
        // one.
        for (const QString &columnText : QString::fromLatin1(def->columns).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // simplified() removes the blank left after the semicolon; otherwise the first part
            // would be empty and the name would land in the type's place. " F_iPara3 int default
            // 0" becomes F_iPara3, int, default, 0, of which the first two count.
            const QStringList parts = columnText.simplified().split(QLatin1Char(' '));
            const QString type = parts.value(1).toLower();
            // Text is the fallback for every type word other than int and float, which covers
            // varchar(n) with its length attached. A new numeric type in a definition needs a
            // branch here, or its column is treated as text.
            mv::ColumnType t = mv::ColumnType::Text;
            if (type == QLatin1String("int"))
                t = mv::ColumnType::Integer;
            else if (type == QLatin1String("float"))
                t = mv::ColumnType::Float;
            columns.append(mv::TableColumn{parts.value(0), t});
        }
    }
    // A name that is not in kPrintTables gives an empty list, not an error.
    return columns;
}
