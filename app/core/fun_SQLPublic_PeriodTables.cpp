#include "fun_SQLPublic.h"

#include "RowFlag.h"
#include "FixedValues.h"
#include "SchemaDdl.h"
#include "TableShape.h"
#include "fun_UnitOfWork.h"

#include <QDebug>
#include <QRegularExpression>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

// The set of tables every accounting period has: "tb" + period + suffix.

using schema::TableDef;

namespace {

const TableDef kPeriodClrk = {
    "_Clrk",
    "f_rkrq varchar(12); f_bmbm varchar(20); f_clbm varchar(20); f_rklxbm int default 0; "
    "f_gysbm varchar(20); f_djh varchar(12); f_dnxh int; f_ckbm varchar(12); f_cwbm "
    "varchar(12); f_pc varchar(20) default ''; f_sl float default 0; f_bzsl float default 0; "
    "f_jldw varchar(10) default ''; f_dj float default 0; f_je float default 0; f_clsl float "
    "default 0; f_scrq varchar(12) default ''; f_bzq int default 0; f_bz varchar(200) default "
    "''; f_zdrbm varchar(12) default ''; f_ywybm varchar(20) default ''; f_scbz varchar(1) "
    "default '" MV_ROW_LIVE "'; f_sj float default 0; f_qrr varchar(8) null; f_qrrq varchar(8) null; f_qrbz "
    "varchar(8) null",
    "ptb{P}_clrk",
    "f_djh,f_dnxh,f_scbz",
    {{"ix_tb{P}_clrk1", "f_rkrq,f_clbm"}, {"ix_tb{P}_clrk2", "f_rkrq,f_ckbm,f_cwbm"}, {"ix_tb{P}_clrk3", "f_rkrq,f_zdrbm"}}};

const TableDef kPeriodClck = {"_clck",
                              "f_ckrq varchar(12); f_bmbm varchar(20); f_clbm varchar(20); f_cklxbm int; f_djh "
                              "varchar(12); f_dnxh int; f_ckbm varchar(12); f_cwbm varchar(12); f_pc varchar(20) "
                              "default ''; f_sl float default 0; f_bzsl float default 0; f_jldw varchar(10) default ''; "
                              "f_dj float; f_cb float default 0; f_zdrbm varchar(12) default ''; f_clybm varchar(12) "
                              "default ''; f_bz varchar(200) default ''; f_scbz varchar(10) default '" MV_ROW_LIVE "'; f_xmbm "
                              "varchar(12) default ''",
                              "ptb{P}_clck",
                              "f_djh,f_dnxh,f_scbz",
                              {{"ix_tb{P}_clck1", "f_ckrq,f_clbm"},
                               {"ix_tb{P}_clck2", "f_ckrq,f_ckbm,f_cwbm"},
                               {"ix_tb{P}_clck3", "f_ckrq,f_zdrbm"},
                               {"ix_tb{P}_clck4", "f_ckrq,f_clybm"}}};

const TableDef kPeriodClyk = {"_clyk",
                              "f_ykrq varchar(12); f_clbm varchar(20); f_djh varchar(12); f_dnxh int; f_yrck "
                              "varchar(12); f_ycck varchar(20); f_yrcw varchar(12); f_yccw varchar(20); f_pc "
                              "varchar(20) default ''; f_sl float default 0; f_bzsl float default 0; f_jldw varchar(10) "
                              "default ''; f_dj float default 0; f_je float default 0; f_zdrbm varchar(12) default ''; "
                              "f_bz varchar(200) default ''; f_scbz varchar(10) default '" MV_ROW_LIVE "'",
                              "ptb{P}_clyk",
                              "f_djh,f_dnxh,f_scbz",
                              {{"ix_tb{P}_clyk1", "f_ykrq,f_clbm"},
                               {"ix_tb{P}_clyk2", "f_ykrq,f_yrck,f_yrcw"},
                               {"ix_tb{P}_clyk3", "f_ykrq,f_ycck,f_yccw"},
                               {"ix_tb{P}_clyk4", "f_ykrq,f_zdrbm"}}};

const TableDef kPeriodClsy = {"_clsy",
                              "f_syrq varchar(12); f_clbm varchar(20); f_djh varchar(12); f_dnxh int; f_sylx int; "
                              "f_ckbm varchar(12); f_cwbm varchar(12); f_pc varchar(20) default ''; f_sl float default "
                              "0; f_bzsl float default 0; f_jldw varchar(10) default ''; f_dj float default 0; f_je "
                              "float default 0; f_zdrbm varchar(12) default ''; f_bz varchar(200) default ''; f_scbz "
                              "varchar(10) default '" MV_ROW_LIVE "'",
                              "pTb{P}_clsy",
                              "f_djh,f_dnxh,f_scbz",
                              {{"Ix_tb{P}_clsy1", "f_syrq,f_clbm"}}};

const TableDef kPeriodClpd = {"_clpd",
                              "f_lrrq varchar(12); f_pdrq varchar(12); f_clbm varchar(20); f_pc varchar(20); f_djh "
                              "varchar(12); f_dnxh int; f_ckbm varchar(12); f_cwbm varchar(20); f_sl float default 0; "
                              "f_dj float default 0; f_je float default 0; f_zdrbm varchar(12) default ''; f_jzbz int "
                              "default 0; f_bz varchar(200) default ''; f_scbz varchar(10) default ''",
                              "pTb{P}_clpd",
                              "f_djh,f_dnxh,f_scbz",
                              {{"Ix_tb{P}_clpd1", "f_lrrq,f_clbm"}}};

const TableDef kPeriodPdxz = {"_pdxz",
                              "f_pdrq varchar(8); f_Ckbm varchar(12); f_cwbm varchar(20); f_clbm varchar(20); f_pc "
                              "varchar(20); f_czy varchar(12) default ''; f_zmsl float default 0; f_zmdj float null "
                              "default 0; f_zmje float default 0; f_zhjj float default 0",
                              "ptb{P}_pdxz",
                              "f_clbm,f_pc,f_ckbm,f_cwbm,f_pdrq",
                              {{"ix_tb{P}_pdxz1", "f_pdrq"}}};

const TableDef kPeriodPdsy = {"_pdsy",
                              "f_pdrq varchar(8); f_ckbm varchar(12); f_cwbm varchar(20); f_pc varchar(20); f_czy "
                              "varchar(12) default ''; f_clbm varchar(20); f_zmsl float default 0; f_dj float default "
                              "0; f_zmje float default 0; f_spsl float default 0; f_spje float default 0; f_Jzbz int "
                              "default 0; f_jzfa int default 0",
                              "ptb{P}_pdsy",
                              "f_clbm,f_ckbm,f_pc,f_cwbm,f_pdrq",
                              {{"ix_tb{P}_pdsy1", "f_pdrq"}}};

const TableDef kPeriodClrhj = {"_clrhj",
                               "f_rq varchar(8); f_ckbm varchar(12); f_cwbm varchar(12); f_clbm varchar(20); f_rksl "
                               "float default 0; f_rkje float default 0; f_cksl float default 0; f_ckje float default 0; "
                               "f_sysl float default 0; f_syje float default 0; f_shsl float default 0; f_shje float "
                               "default 0; f_yrsl float default 0; f_yrje float default 0; f_ycsl float default 0; "
                               "f_ycje float default 0; f_qtzcsl float default 0; f_qtzcje float default 0; f_qtsrsl "
                               "float default 0; f_qtsrje float default 0",
                               "pTb{P}_clrhj",
                               "f_rq,f_ckbm,f_cwbm,f_clbm",
                               {{"Ix_tb{P}_clrhj1", "f_rq"}}};

const TableDef kPeriodClyhj = {"_clyhj",
                               "f_ckbm varchar(12); f_cwbm varchar(12); f_clbm varchar(20); f_qcsl float default 0; "
                               "f_qcje float default 0; f_rksl float default 0; f_rkje float default 0; f_cksl float "
                               "default 0; f_ckje float default 0; f_ycsl float default 0; f_ycje float default 0; "
                               "f_yrsl float default 0; f_yrje float default 0; f_qtzcsl float default 0; f_qtzcje float "
                               "default 0; f_qtsrsl float default 0; f_qtsrje float default 0; f_sysl float default 0; "
                               "f_syje float default 0; f_shsl float default 0; f_shje float default 0",
                               "pTb{P}_clyhj",
                               "f_ckbm,f_cwbm,f_clbm",
                               {}};

const TableDef kPeriodClrpc = {"_clrpc",
                               "f_rq varchar(12); f_ckbm varchar(12); f_cwbm varchar(12); f_clbm varchar(20); f_pc "
                               "varchar(20); f_rksl float default 0; f_rkje float default 0; f_cksl float default 0; "
                               "f_ckje float default 0; f_ycsl float default 0; f_ycje float default 0; f_yrsl float "
                               "default 0; f_yrje float default 0; f_sysl float default 0; f_syje float default 0; "
                               "f_shsl float default 0; f_shje float default 0",
                               "pTb{P}_clrpc",
                               "f_rq,f_Ckbm,f_cwbm,f_clbm,f_pc",
                               {}};

const TableDef kPeriodClypc = {"_clypc",
                               "f_ckbm varchar(12); f_cwbm varchar(12); f_clbm varchar(20); f_pc varchar(20); f_qcsl "
                               "float default 0; f_qcje float default 0; f_Rksl float default 0; f_Rkje float default 0; "
                               "f_cksl float default 0; f_ckje float default 0; f_ycsl float default 0; f_ycje float "
                               "default 0; f_yrsl float default 0; f_yrje float default 0; f_sysl float default 0; "
                               "f_syje float default 0; f_shsl float default 0; f_shje float default 0; f_rkrq "
                               "varchar(12) null; f_scrq varchar(12) null; f_bzq int null",
                               "pTb{P}_clypc",
                               "f_Ckbm,f_cwbm,f_clbm,f_pc",
                               {}};

const TableDef kPeriodClkccsh = {"_Clkccsh",
                                 "f_djh varchar(12); f_dnxh int; f_cshrq varchar(8); f_ckbm varchar(12); f_cwbm "
                                 "varchar(12); f_clbm varchar(20); f_jldw varchar(10) default ''; f_pc varchar(20) default "
                                 "''; f_sl float default 0; f_bzsl float default 0; f_dj float default 0; f_je float "
                                 "default 0; f_rkrq varchar(8) default ''; f_scrq varchar(8) default ''; f_bzq int default "
                                 "0; f_zdrbm varchar(12) default ''; f_scbz varchar(1) default '" MV_ROW_LIVE "'",
                                 "ptb{P}_clkccsh",
                                 "f_djh,f_dnxh",
                                 {}};

const TableDef kPeriodZgclcsh = {"_zgclcsh",
                                 "f_djh varchar(12); f_dnxh int; f_cshrq varchar(8); f_bmbm varchar(12); f_rkdh "
                                 "varchar(20); f_rkdrq varchar(8); f_gysbm varchar(20); f_je float default 0; f_jxsj float "
                                 "default 0; f_bz varchar(200) default ''; f_zdrbm varchar(12) default ''; f_scbz "
                                 "varchar(1) default '" MV_ROW_LIVE "'",
                                 "ptb{P}_zgclcsh",
                                 "f_djh,f_dnxh",
                                 {}};

const TableDef kPeriodZtclcsh = {"_ztclcsh",
                                 "f_djh varchar(12); f_dnxh int; f_cshrq varchar(8); f_bmbm varchar(12); f_jhfph "
                                 "varchar(20); f_fprq varchar(8); f_gysbm varchar(20); f_je float default 0; f_jxsj float "
                                 "default 0; f_bz varchar(200) default ''; f_zdrbm varchar(12) default ''; f_scbz "
                                 "varchar(1) default '" MV_ROW_LIVE "'",
                                 "ptb{P}_ztclcsh",
                                 "f_djh,f_dnxh",
                                 {}};

const TableDef kPeriodYfzkcsh = {"_yfzkcsh",
                                 "f_djh varchar(12); f_dnxh int; f_cshrq varchar(8); f_bmbm varchar(12); f_gysbm "
                                 "varchar(20); f_yfje float default 0; f_bz varchar(200) default ''; f_zdrbm varchar(12) "
                                 "default ''; f_scbz varchar(1) default '" MV_ROW_LIVE "'",
                                 "ptb{P}_yfzkcsh",
                                 "f_djh,f_dnxh",
                                 {}};

const TableDef kPeriodCzrz = {"_Czrz",
                              "f_czybm varchar(12); f_qxbm varchar(12); f_jrsj varchar(12); f_tcsj varchar(12); f_bz "
                              "varchar(200)",
                              nullptr,
                              nullptr,
                              {}};

const TableDef kPeriodClda = {"_Clda",
                              "f_Clbm varchar(20); f_Clhh varchar(20) default ''; f_Clmc varchar(60) default ''; f_Cltm "
                              "varchar(15); f_Clcd varchar(60) default ''; f_ggxh varchar(60) default ''; f_Clsl float "
                              "default 17; f_jldw1 varchar(10) default ''; f_jldw2 varchar(10) default ''; f_dwbl2 "
                              "float default 0; f_Jldw3 varchar(10) default ''; f_Dwbl3 float default 0; f_jb int; f_mj "
                              "int default 0; f_zhjj float default 0; f_jhcb float default 0; f_zgkc float default 0; "
                              "f_zdkc float default 0; f_cllb int default 0; f_bzq int default 0; f_zp image null",
                              "ptb{P}_clda",
                              "f_Clbm",
                              {{"ix_tb{P}_clda", "f_clhh,f_clmc,f_jb,f_clbm"}}};

const TableDef kPeriodClyda = {
    "_Clyda", "f_Clybm varchar(12); f_Clymc varchar(16) default ''; f_bmbm varchar(12)", "ptb{P}_clyda", "f_Clybm", {}};

const TableDef kPeriodBmda = {"_bmda",
                              "f_bmbm varchar(12); f_bmmc varchar(20) default ''; f_fzr varchar(12) default ''; f_jb "
                              "int; f_mj int default 1",
                              "ptb{P}_bmda",
                              "f_bmbm",
                              {}};

const TableDef kPeriodBmyhda = {"_Bmyhda",
                                "F_bmbm varchar(20); F_khh varchar(20); F_zh varchar(20); F_dh varchar(20); F_dz "
                                "varchar(40)",
                                "ptb{P}_Bmyhda",
                                "f_bmbm,f_khh,f_zh",
                                {}};

const TableDef kPeriodCkda = {"_ckda",
                              "f_ckbm varchar(12); f_ckmc varchar(20) default ''; f_fzr varchar(16) default ''; f_dh "
                              "varchar(20) default ''; f_ip varchar(20) default ''",
                              "ptb{P}_ckda",
                              "f_ckbm",
                              {}};

const TableDef kPeriodCwda = {
    "_cwda", "f_ckbm varchar(12); f_cwbm varchar(20); f_bz varchar(200) default ''", "ptb{P}_cwda", "f_ckbm,f_cwbm", {}};

const TableDef kPeriodCzyda = {"_czyda",
                               "f_czybm varchar(12); f_czymc varchar(16) default ''; f_czykl varchar(12) default ''; "
                               "f_ckbm varchar(12) default ''; f_ck varchar(10) null; f_rk varchar(10) null",
                               "ptb{P}_czyda",
                               "f_czybm",
                               {}};

const TableDef kPeriodRklxda = {
    "_rklxda", "f_Rklxbm int; f_Rklxmc varchar(50) default ''; f_bz varchar(200)", "ptb{P}_rklxda", "f_rklxbm", {}};

const TableDef kPeriodCklxda = {
    "_cklxda", "f_cklxbm int; f_cklxmc varchar(50) default ''; f_bz varchar(200)", "ptb{P}_cklxda", "f_cklxbm", {}};

const TableDef kPeriodGysda = {"_gysda",
                               "f_gysbm varchar(20); f_gysmc varchar(60) default ''; f_Zjf varchar(20) default ''; "
                               "f_Gyslb varchar(16) default ''; f_Zczj varchar(60) default ''; f_Zxcl varchar(255) "
                               "default ''; f_Yzbm varchar(20) default ''; f_Dz varchar(255) default ''; f_Dh "
                               "varchar(20) default ''; f_Cz varchar(20) default ''; f_Http varchar(30) default ''; "
                               "f_EMail varchar(30) default ''; f_Khh varchar(255) default ''; f_Zh varchar(30) default "
                               "''; f_Sh varchar(30) default ''; f_Fr varchar(8) default ''; f_Lxr varchar(255) default "
                               "''; f_Snw varchar(10) default '0'; f_Gyslx varchar(10) default ''; f_Jb int; f_Mj int "
                               "default 1",
                               "pTb{P}_gysda",
                               "f_gysbm",
                               {}};

const TableDef kPeriodKhda = {"_khda",
                              "f_bm varchar(20); f_mc varchar(60) default ''; f_Zjf varchar(20) default ''; f_Zczj "
                              "varchar(60) default ''; f_Zxcl varchar(255) default ''; f_Yzbm varchar(20) default ''; "
                              "f_Dz varchar(255) default ''; f_Dh varchar(20) default ''; f_Cz varchar(20) default ''; "
                              "f_Http varchar(30) default ''; f_Email varchar(30) default ''; f_Khh varchar(255) "
                              "default ''; f_Zh varchar(30) default ''; f_Sh varchar(30) default ''; f_Fr varchar(8) "
                              "default ''; f_Lxr varchar(255) default ''; f_Snw varchar(10) default '0'; F_zdysk float "
                              "default 0; f_Jb int; f_Mj int default 1",
                              "pTb{P}_khda",
                              "f_bm",
                              {}};

const TableDef kPeriodTCda = {"_TCda", "f_tcbm varchar(8); f_tcmc varchar(40)", "pktcda{P}", "f_tcbm", {}};

const TableDef kPeriodTCnr = {"_TCnr", "f_tcbm varchar(8); f_spbm varchar(20); f_bzsl float", "pktcnr{P}", "f_tcbm,f_spbm", {}};

const TableDef kPeriodXmcbda = {"_xmcbda",
                                "f_xmbm varchar(12); f_xmmc varchar(60) default ''; f_bz varchar(200) default ''; f_jb "
                                "int default 1; f_mj int default 1",
                                "ptb{P}_xmcbda",
                                "f_xmbm",
                                {}};

const TableDef kPeriodCgddmx = {"_cgddmx",
                                "f_djh varchar(12); f_dnxh int; f_gysbm varchar(20); f_ddrq varchar(8); f_dhrq "
                                "varchar(8); f_ckbm varchar(12); f_bmbm varchar(20); f_clbm varchar(20); f_rklxbm "
                                "varchar(12); f_cwbm varchar(12); f_sl float default 0; F_bzsl float default 0; F_jldw "
                                "varchar(10) default ''; f_dj float default 0; f_je float default 0; f_clsl float default "
                                "0; F_rkbz int default 0; f_zdrbm varchar(12) default ''; F_ywybm varchar(12) default ''; "
                                "f_bz varchar(200); f_scbz varchar(10)",
                                "pTb{P}_cgddmx",
                                "f_djh,f_dnxh,f_scbz",
                                {}};

const TableDef kPeriodJHFP = {"_JHFP",
                              "f_djh varchar(12); f_dnxh int; f_gysbm varchar(20); f_djrq varchar(8); f_ckbm "
                              "varchar(12); f_bmbm varchar(20); f_clbm varchar(20); f_sl float default 0; F_bzsl float "
                              "default 0; F_jldw varchar(10) default ''; f_dj float default 0; f_je float default 0; "
                              "f_clsl float default 0; f_jxsj float; f_zdrbm varchar(12) default ''; F_ywybm "
                              "varchar(12) default ''; f_stdsl float; f_bz varchar(200); f_scbz varchar(10)",
                              "pTb{P}_JHFP",
                              "f_djh,f_dnxh,f_scbz",
                              {}};

const TableDef kPeriodFKMX = {"_FKMX",
                              "f_djh varchar(12); f_djrq varchar(8) default ''; f_fkbm varchar(20) default ''; f_fkjbr "
                              "varchar(20) default ''; f_fkyh varchar(50) default ''; f_fkzh varchar(50) default ''; "
                              "f_gysbm varchar(20) default ''; f_skyh varchar(50) default ''; f_skzh varchar(50) "
                              "default ''; f_zdr varchar(16) default ''; f_fkfs int default 0; F_fkje float default 0; "
                              "f_fkzl int default 0; f_bz varchar(200) default ''; f_scbz varchar(10) default " MV_ROW_LIVE,
                              "pTb{P}_FKMX",
                              "f_djh,f_scbz",
                              {}};

const TableDef kPeriodSKMX = {"_SKMX",
                              "f_djh varchar(12); f_djrq varchar(8) default ''; f_skbm varchar(20) default ''; f_skjbr "
                              "varchar(20) default ''; f_skyh varchar(50) default ''; f_skzh varchar(50) default ''; "
                              "f_khbm varchar(20) default ''; f_fkyh varchar(50) default ''; f_fkzh varchar(50) default "
                              "''; f_zdr varchar(16) default ''; f_skfs int default 0; F_skje float default 0; f_skzl "
                              "int default 0; f_bz varchar(200) default ''; f_scbz varchar(10) default '" MV_ROW_LIVE "'; f_sklx int "
                              "default 0",
                              "pTb{P}_SKMX",
                              "f_djh,f_scbz",
                              {}};

const TableDef kPeriodYfrhj = {"_yfrhj",
                               "f_rq varchar(8); f_bmbm varchar(20); f_gysbm varchar(20); f_brrkje float default 0; "
                               "f_brfpje float default 0; f_brfk float default 0",
                               "ptb{P}_yfrhj",
                               "f_rq,f_bmbm,f_gysbm",
                               {}};

const TableDef kPeriodYfyhj = {"_yfyhj",
                               "f_bmbm varchar(20); f_gysbm varchar(20); f_qcswje float default 0; f_qcjsje float "
                               "default 0; f_rkje float default 0; f_jhfpje float default 0; f_fkje float default 0",
                               "ptb{P}_yfyhj",
                               "f_bmbm,f_gysbm",
                               {}};

const TableDef kPeriodYsrhj = {"_Ysrhj",
                               "F_rq varchar(8); F_bmbm varchar(20); F_khbm varchar(20); F_rswxsje float default 0; "
                               "F_rkpje float default 0; F_rskje float default 0",
                               "pTb{P}_Ysrhj",
                               "f_rq,f_bmbm,f_khbm",
                               {}};

const TableDef kPeriodYsyhj = {"_Ysyhj",
                               "F_bmbm varchar(20); F_khbm varchar(20); F_qcswje float default 0; F_qcjsje float default "
                               "0; F_bqswxsje float default 0; F_bqkpje float default 0; F_skje float default 0",
                               "pTb{P}_Ysyhj",
                               "f_bmbm,f_khbm",
                               {}};

// Every table of a period, for the widths of its columns.
const TableDef *const kPeriodTables[] = {
    &kPeriodClrk,   &kPeriodClck,  &kPeriodClyk,  &kPeriodClsy,    &kPeriodClpd,    &kPeriodPdxz,    &kPeriodPdsy,    &kPeriodClrhj,
    &kPeriodClyhj,  &kPeriodClrpc, &kPeriodClypc, &kPeriodClkccsh, &kPeriodZgclcsh, &kPeriodZtclcsh, &kPeriodYfzkcsh, &kPeriodCzrz,
    &kPeriodClda,   &kPeriodClyda, &kPeriodBmda,  &kPeriodBmyhda,  &kPeriodCkda,    &kPeriodCwda,    &kPeriodCzyda,   &kPeriodRklxda,
    &kPeriodCklxda, &kPeriodGysda, &kPeriodKhda,  &kPeriodTCda,    &kPeriodTCnr,    &kPeriodXmcbda,  &kPeriodCgddmx,  &kPeriodJHFP,
    &kPeriodFKMX,   &kPeriodSKMX,  &kPeriodYfrhj, &kPeriodYfyhj,   &kPeriodYsrhj,   &kPeriodYsyhj};

// Tables whose rows every bill save rewrites: the materials' last in-store prices and the
// totals by day, month and batch. On the server an updated row is a new row version; with no
// room left in its page it goes to another page and every index of the table gets an entry
// for it (the materials have six), and the table grows save by save. Pages kept part empty
// let the new version stay in its page without touching the indexes, as long as no indexed
// column changes, which the saves' updates never do. A bill changed in every line rewrites
// every totals row it touches at once, most rows of their pages: only a page left half empty
// holds the new versions of all its rows (at 70% full it held those of fewer than half). The
// file database rewrites rows in place and has no such setting.
struct RoomyTable {
    const char *suffix;
    const char *fill;
};
const char *const kTotalsFill = "fillfactor=50";
const RoomyTable kRoomyTables[] = {{"_clda", "fillfactor=70"}, {"_clrhj", kTotalsFill}, {"_clyhj", kTotalsFill},
                                   {"_clrpc", kTotalsFill},    {"_clypc", kTotalsFill}, {"_yfrhj", kTotalsFill},
                                   {"_yfyhj", kTotalsFill},    {"_ysrhj", kTotalsFill}, {"_ysyhj", kTotalsFill}};

// The fill setting of a rewritten table, null for any other.
const char *roomyFill(const char *suffix)
{
    for (const RoomyTable &roomy : kRoomyTables)
        if (QString::fromLatin1(suffix).compare(QLatin1String(roomy.suffix), Qt::CaseInsensitive) == 0)
            return roomy.fill;
    return nullptr;
}

bool createPeriodTable(mv::Connection &conn, const TableDef &def, const QString &period)
{
    QStringList statements = schema::createStatements(def, mv::periodTable(period, QString::fromLatin1(def.name)), period, conn.kind());
    if (const char *fill = roomyFill(def.name); conn.kind() == mv::DbKind::Postgres && fill)
        statements.first() += QStringLiteral(" with (") + QLatin1String(fill) + QLatin1Char(')');
    for (const QString &sql : statements)
        conn.run(sql);
    return true;
}

} // namespace

int PeriodTextWidth(const QString &suffix, const QString &column)
{
    return schema::textWidth(kPeriodTables, suffix, column);
}

bool CreateClpdTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodClpd, period);
}

bool CreateClsyTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodClsy, period);
}

bool CreateClrhjTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodClrhj, period);
}

bool CreateClyhjTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodClyhj, period);
}

bool CreateClrpcTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodClrpc, period);
}

bool CreateClypcTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodClypc, period);
}

bool CreateCldaTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodClda, period);
}

bool CreateClydaTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodClyda, period);
}

bool CreateCzrzTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodCzrz, period);
}

bool CreateClrkTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodClrk, period);
}

bool CreateBmdaTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodBmda, period);
}

bool CreateCwdaTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodCwda, period);
}

bool CreateCzydaTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodCzyda, period);
}

bool CreateClckTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodClck, period);
}

bool CreateClykTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodClyk, period);
}

bool CreateCklxdaTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodCklxda, period);
}

bool CreateRklxdaTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodRklxda, period);
}

bool CreatePdxzTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodPdxz, period);
}

bool CreateCkdaTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodCkda, period);
}

bool CreateYfrhjTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodYfrhj, period);
}

bool CreateYfyhjTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodYfyhj, period);
}

bool CreateGysdaTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodGysda, period);
}

bool CreateSkmxTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodSKMX, period);
}

bool CreateFkmxTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodFKMX, period);
}

bool CreateJhfpTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodJHFP, period);
}

bool CreateCgddmxTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodCgddmx, period);
}

bool CreateYsrhjTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodYsrhj, period);
}

bool CreateYsyhjTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodYsyhj, period);
}

bool CreateKhdaTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodKhda, period);
}

bool CreateClkccshTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodClkccsh, period);
}

bool CreateZgclcshTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodZgclcsh, period);
}

bool CreateZtclcshTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodZtclcsh, period);
}

bool CreateYfzkcshTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodYfzkcsh, period);
}

bool CreateTcdaTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodTCda, period);
}

bool CreateTcnrTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodTCnr, period);
}

bool CreateXmcbdaTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodXmcbda, period);
}

bool CreateBmyhdaTable(const QString &period, mv::Connection &conn)
{
    return createPeriodTable(conn, kPeriodBmyhda, period);
}

bool CreatePdsyTable(const QString &period, mv::Connection &conn)
{
    // Stock-taking also keeps a work copy of this table under an infix of its own ("tmp").
    static const QRegularExpression infix(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!infix.match(period).hasMatch())
        throw mv::DbError(QStringLiteral("会计期间“%1”无效").arg(period));
    schema::createTable(conn, kPeriodPdsy, QStringLiteral("tb") + period + QStringLiteral("_pdsy"), period);
    return true;
}

namespace {

// The codes and names that lookups and saves compare by their text key (mv::textKey: upper
// case, trailing blanks ignored). Each gets an index on that same expression, so comparing
// a typed code or name finds its rows without reading the whole archive. A second index
// serves "starts with" (mv::textPrefixLike): on the server on upper(column) with pattern
// operators, which compare by bytes whatever the database's collation; on the file database
// on the bare column without regard to case, as its LIKE compares.
struct KeyIndex {
    const char *suffix;
    const char *column;
    bool prefix;
};

const KeyIndex kKeyIndexes[] = {
    {"_clda", "f_clbm", true}, {"_clda", "f_clmc", true}, {"_gysda", "f_gysbm", true}, {"_gysda", "f_gysmc", true},
    {"_bmda", "f_bmbm", true}, {"_ckda", "f_ckbm", true}, {"_ckda", "f_ckmc", false},  {"_clyda", "f_clybm", true},
    {"_khda", "f_bm", true},   {"_khda", "f_mc", true},
};

} // namespace

namespace {

// The index on the text key of one archive column, and (when the column is looked up by
// what it starts with) the second index serving that.
QString keyIndexName(const QString &table, const KeyIndex &k)
{
    return QStringLiteral("ix_") + table + QStringLiteral("_k") + QString::fromLatin1(k.column).mid(2);
}

// "Contains" lookups of a material's name compare upper(f_clmc) LIKE '%typed%', which no
// b-tree serves, so they read the whole archive. On the server a trigram index on that same
// expression serves them. pg_trgm comes with the server and is a trusted extension: the
// program's user may make it in its own database. Where it cannot, no such index is made and
// the lookup reads the archive as before; the rows found are the same either way.
// The file database has no such index kind: there a full-text table of the names with the
// trigram tokenizer, kept by triggers on the archive, names the rows that may match (see
// MaterialNameIndex below). It is kept in the period in use only, where lookups read: the
// file database reads the definition of every table, index and trigger at the first
// statement of each connection, and one index in each of many periods made every start
// half as long again.
const char *const kTrigramTable = "_clda";
const char *const kTrigramColumn = "f_clmc";

// Names not yet sorted into the trigram index's lists wait in a list of their own that every
// lookup reads through; the server's default lets it grow to 4 MB (some 20,000 names after an
// import), which made a lookup three times as long until the next vacuum. A small one is
// sorted in every few hundred names.
const char *const kTrigramPending = "gin_pending_list_limit=64";

QString trigramIndexName(const QString &table)
{
    return QStringLiteral("ix_") + table + QStringLiteral("_t") + QString::fromLatin1(kTrigramColumn).mid(2);
}

// The schema holding pg_trgm, empty when it is not in the database.
QString trigramSchema(mv::Connection &conn)
{
    return conn
        .scalar(QStringLiteral("select n.nspname from pg_extension e join pg_namespace n on n.oid = e.extnamespace "
                               "where e.extname = 'pg_trgm'"))
        .toString();
}

// Whether the SQLite library the program runs on has full-text tables with the trigram
// tokenizer (a property of the library, asked once).
bool fileTrigramsAvailable(mv::Connection &conn)
{
    static const bool available = [&conn] {
        const QString probe = mv::tempTable(QStringLiteral("mv_trigram_probe"), mv::DbKind::Sqlite);
        const bool ok = conn.execIgnoringErrors(QStringLiteral("create virtual table ") + probe
                                                + QStringLiteral(" using fts5(x, tokenize='trigram')"));
        if (ok)
            conn.execIgnoringErrors(QStringLiteral("drop table ") + probe);
        return ok;
    }();
    return available;
}

// The schema of pg_trgm, made first when it is missing and may be made; empty on the file
// database and where the server refuses it.
QString ensureTrigrams(mv::Connection &conn)
{
    if (conn.kind() != mv::DbKind::Postgres)
        return QString();
    QString schema = trigramSchema(conn);
    if (schema.isEmpty() && conn.execIgnoringErrors(QStringLiteral("create extension if not exists pg_trgm")))
        schema = trigramSchema(conn);
    return schema;
}

// The name index of the file database and its three triggers, by the archive's name.
struct FileNameIndex {
    QString table;
    QString triggers[3];
    explicit FileNameIndex(const QString &materials)
        : table(materials.toLower() + QStringLiteral("_nm")), triggers{table + QStringLiteral("_ai"), table + QStringLiteral("_ad"),
                                                                       table + QStringLiteral("_au")}
    {
    }
};

// True when the name index of the archive is there with its three triggers.
bool fileNameIndexStands(mv::Connection &conn, const FileNameIndex &nm, const QString &materials)
{
    return conn.scalar(QStringLiteral("select count(*) from sqlite_master where (type='trigger' and lower(tbl_name)=lower(?) "
                                      "and name in (?,?,?)) or (type='table' and name=?)"),
                       {materials, nm.triggers[0], nm.triggers[1], nm.triggers[2], nm.table})
               .toInt()
           == 4;
}

void dropFileNameIndexTriggers(mv::Connection &conn, const FileNameIndex &nm)
{
    for (const QString &trigger : nm.triggers)
        conn.run(QStringLiteral("drop trigger if exists ") + trigger);
}

// The name index of a period's materials on the file database, made again with every name in
// it unless it is there with all its triggers. A trigger goes with its table: whatever made
// the archive again (a rebuild of its columns, a restore) left the index behind without them,
// and the index is only trusted while they stand; made again, it is filled in the same step.
void ensureFileNameIndex(mv::Connection &conn, const QString &materials)
{
    const FileNameIndex nm(materials);
    // Standing, as at most starts, it needs no more questions (nor the probe of the library).
    if (fileNameIndexStands(conn, nm, materials) || !fileTrigramsAvailable(conn) || !conn.tableExists(materials))
        return;
    // Whole or not at all, in the caller's unit of work when there is one.
    RunUnitStep(conn, [&](mv::Connection &conn) {
        const QString column = QLatin1String(kTrigramColumn);
        dropFileNameIndexTriggers(conn, nm);
        conn.run(QStringLiteral("drop table if exists ") + nm.table);
        conn.run(QStringLiteral("create virtual table ") + nm.table + QStringLiteral(" using fts5(") + column
                 + QStringLiteral(", tokenize='trigram')"));
        conn.run(QStringLiteral("insert into ") + nm.table + QStringLiteral(" (rowid,") + column + QStringLiteral(") select rowid,")
                 + column + QStringLiteral(" from ") + materials);
        const QString add = QStringLiteral("insert into ") + nm.table + QStringLiteral(" (rowid,") + column
                            + QStringLiteral(") values (new.rowid,new.") + column + QStringLiteral(");");
        const QString remove = QStringLiteral("delete from ") + nm.table + QStringLiteral(" where rowid=old.rowid;");
        conn.run(QStringLiteral("create trigger ") + nm.triggers[0] + QStringLiteral(" after insert on ") + materials
                 + QStringLiteral(" begin ") + add + QStringLiteral(" end"));
        conn.run(QStringLiteral("create trigger ") + nm.triggers[1] + QStringLiteral(" after delete on ") + materials
                 + QStringLiteral(" begin ") + remove + QStringLiteral(" end"));
        conn.run(QStringLiteral("create trigger ") + nm.triggers[2] + QStringLiteral(" after update of ") + column + QStringLiteral(" on ")
                 + materials + QStringLiteral(" begin ") + remove + QLatin1Char(' ') + add + QStringLiteral(" end"));
    });
}

} // namespace

namespace {

// The key indexes of the period; true when the materials' trigram index is there too (only
// the server has one, where pg_trgm may be used).
bool createKeyIndexes(const QString &period, mv::Connection &conn)
{
    for (const KeyIndex &k : kKeyIndexes) {
        const QString table = mv::periodTable(period, QLatin1String(k.suffix));
        // A period kept from a version without one of these archives has nothing to index.
        if (!conn.tableExists(table))
            continue;
        const QString column = QLatin1String(k.column);
        const QString name = keyIndexName(table, k);
        conn.run(QStringLiteral("create index if not exists ") + name + QStringLiteral(" on ") + table + QStringLiteral(" (")
                 + mv::textKey(column) + QLatin1Char(')'));
        if (!k.prefix)
            continue;
        conn.run(QStringLiteral("create index if not exists ") + name + QStringLiteral("p on ") + table + QStringLiteral(" (")
                 + mv::prefixIndexKey(column, conn.kind()) + QLatin1Char(')'));
    }
    const QString materials = mv::periodTable(period, QLatin1String(kTrigramTable));
    if (conn.kind() != mv::DbKind::Postgres || !conn.tableExists(materials))
        return false;
    const QString trigrams = ensureTrigrams(conn);
    if (trigrams.isEmpty())
        return false;
    conn.run(QStringLiteral("create index if not exists ") + trigramIndexName(materials) + QStringLiteral(" on ") + materials
             + QStringLiteral(" using gin (upper(") + QLatin1String(kTrigramColumn) + QStringLiteral(") \"")
             + QString(trigrams).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QStringLiteral("\".gin_trgm_ops) with (")
             + QLatin1String(kTrigramPending) + QLatin1Char(')'));
    return true;
}

} // namespace

void CreateKeyIndexes(const QString &period, mv::Connection &conn)
{
    createKeyIndexes(period, conn);
}

std::optional<TNameCandidates> MaterialNameIndex(mv::Connection &conn, const QString &materials, const QString &typed)
{
    if (conn.kind() != mv::DbKind::Sqlite)
        return std::nullopt;
    // A trigram index finds nothing for a text of fewer than three characters; a NUL would
    // end the phrase early.
    if (typed.toUcs4().size() < 3 || typed.contains(QChar(0)))
        return std::nullopt;
    const FileNameIndex nm(materials);
    if (!fileNameIndexStands(conn, nm, materials))
        return std::nullopt;
    // The whole text as one quoted phrase: nothing in it is an operator of the match syntax.
    return TNameCandidates{nm.table,
                           QLatin1Char('"') + QString(typed).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"')};
}

TNameIndexPause::TNameIndexPause(mv::Connection &conn, const QString &table, qint64 rows) : m_conn(conn), m_table(table)
{
    if (conn.kind() != mv::DbKind::Sqlite || !table.endsWith(QLatin1String(kTrigramTable), Qt::CaseInsensitive))
        return;
    const FileNameIndex nm(table);
    if (!fileNameIndexStands(conn, nm, table))
        return;
    // Kept by its triggers, the index writes each row on its own (a statement that reaches it
    // writes what it gathered at its end): some twenty microseconds a row, against three for
    // filling it from the archive once.
    if (rows >= 0 && rows * 4 < conn.scalar(QStringLiteral("select count(*) from ") + table).toLongLong())
        return;
    dropFileNameIndexTriggers(conn, nm);
    m_paused = true;
}

void TNameIndexPause::resume()
{
    if (m_paused)
        ensureFileNameIndex(m_conn, m_table);
    m_paused = false;
}

void EnsureMaterialNameIndex(const QString &period, mv::Connection &conn)
{
    const QString materials = mv::periodTable(period, QLatin1String(kTrigramTable));
    if (conn.kind() == mv::DbKind::Sqlite) {
        ensureFileNameIndex(conn, materials);
        return;
    }
    // The server's trigram index made before its waiting list was kept small.
    const QString index = trigramIndexName(materials).toLower();
    if (conn.scalar(QStringLiteral("select count(*) from pg_class where relname = ? and relkind = 'i' and relnamespace = "
                                   "to_regnamespace(current_schema()) and not coalesce(reloptions, '{}') @> array[?]"),
                    {index, QLatin1String(kTrigramPending)})
            .toInt()
        > 0)
        conn.run(QStringLiteral("alter index ") + index + QStringLiteral(" set (") + QLatin1String(kTrigramPending) + QLatin1Char(')'));
}

void DropMaterialNameIndex(const QString &period, mv::Connection &conn)
{
    if (conn.kind() != mv::DbKind::Sqlite)
        return;
    // The index is not among the tables listed. Its triggers go first: left without it, they
    // would refuse every change of the archive. Quiet as the drops of the period's tables are.
    const FileNameIndex nm(mv::periodTable(period, QLatin1String(kTrigramTable)));
    for (const QString &trigger : nm.triggers)
        conn.execIgnoringErrors(QStringLiteral("drop trigger if exists ") + trigger);
    conn.execIgnoringErrors(QStringLiteral("drop table if exists ") + nm.table);
}

namespace {

// The bill tables: per bill the live rows (f_scbz '0') and at most one deleted generation;
// bills of several lines number them (f_dnxh) from the same first number, so two live bills
// of one compared number meet on their first line.
struct LiveBillIndex {
    const char *suffix;
    bool lines;
};

const LiveBillIndex kLiveBillIndexes[] = {
    {"_clrk", true},   {"_clck", true}, {"_clyk", true},  {"_clsy", true},  {"_clpd", true},
    {"_cgddmx", true}, {"_jhfp", true}, {"_skmx", false}, {"_fkmx", false},
};

// The index of a bill table's deleted rows by their compared number.
QString goneBillIndexName(const QString &table)
{
    return QStringLiteral("ix_") + table + QStringLiteral("_gone");
}

} // namespace

namespace {

// False when a table's index waits for its duplicate bill numbers to be mended.
bool createLiveBillIndexes(const QString &period, mv::Connection &conn)
{
    bool all = true;
    for (const LiveBillIndex &b : kLiveBillIndexes) {
        const QString table = mv::periodTable(period, QLatin1String(b.suffix));
        if (!conn.tableExists(table))
            continue;
        const QString sql = QStringLiteral("create unique index if not exists ux_") + table + QStringLiteral("_live on ") + table
                            + QStringLiteral(" (") + mv::textKey(QStringLiteral("f_djh"))
                            + (b.lines ? QStringLiteral(",f_dnxh") : QString()) + QStringLiteral(") where f_scbz='" MV_ROW_LIVE "'");
        // Data written before the index may hold two live bills of one compared number: the
        // index then waits for someone to mend them, and the program still starts.
        if (QString error; !conn.execIgnoringErrors(sql, {}, &error)) {
            qWarning().noquote() << "no live bill number index on" << table << ":" << error;
            all = false;
        }
        // A delete first drops the bill's earlier deleted copy by its compared number; without
        // this index that read the period's whole bill table. Only deleted rows are in it, so
        // the saves, which write live rows, never pay for it.
        conn.run(QStringLiteral("create index if not exists ") + goneBillIndexName(table) + QStringLiteral(" on ") + table
                 + QStringLiteral(" (") + mv::textKey(QStringLiteral("f_djh")) + QStringLiteral(") where f_scbz='" MV_ROW_DELETED "'"));
    }
    return all;
}

// The schema level of a period: what the program has made of its tables. A period at the
// program's level has every column, key index and bill number index a period made now
// has, and a start leaves it alone. Whatever makes a period's tables records the level once
// every piece is there; whatever may leave a period with less (a restore that makes tables
// again, the upgrade from an older release) takes the level away, and the next start checks
// the period in the catalogue. Raise the level when periods are given something new.
constexpr int kSchemaLevel = 3;
const char *const kLevelTable = "TbSchemaLevel";

void ensureLevelTable(mv::Connection &conn)
{
    const QString create = QStringLiteral("create table if not exists ") + QLatin1String(kLevelTable)
                           + QStringLiteral(" (f_jzq varchar(6) not null, f_jb integer not null, f_trgm integer default 0 not null, "
                                            "constraint pTbSchemaLevel primary key (f_jzq))");
    // The file database: changes nothing, and takes no write lock, where the table is there.
    if (conn.kind() != mv::DbKind::Postgres) {
        conn.run(create);
        return;
    }
    if (conn.tableExists(QLatin1String(kLevelTable)))
        return;
    // The server's "if not exists" does not hold against another desktop making the table at
    // the same moment: the later maker fails on the catalogue's unique keys. Desktops that
    // start together make it in turn under one key lock; the next finds it made.
    constexpr qint64 kLevelTableLock = 0x4d76'5363'684c'766cLL; // "MvSchLvl"
    RunUnitStep(conn, [&](mv::Connection &conn) {
        conn.lockKeys({kLevelTableLock});
        conn.run(create);
    });
}

// The periods are at the program's level; trigrams: their materials have the trigram index.
void recordLevels(mv::Connection &conn, const QStringList &periods, bool trigrams)
{
    if (periods.isEmpty())
        return;
    ensureLevelTable(conn);
    for (qsizetype from = 0; from < periods.size(); from += 100) {
        const QStringList chunk = periods.mid(from, 100);
        QStringList rows;
        QVariantList values;
        for (const QString &period : chunk) {
            rows.append(QStringLiteral("(?,?,?)"));
            values << period << kSchemaLevel << (trigrams ? 1 : 0);
        }
        conn.run(QStringLiteral("insert into ") + QLatin1String(kLevelTable) + QStringLiteral(" (f_jzq,f_jb,f_trgm) values ")
                     + rows.join(QLatin1Char(','))
                     + QStringLiteral(" on conflict (f_jzq) do update set f_jb=excluded.f_jb, f_trgm=excluded.f_trgm"),
                 values);
    }
}

} // namespace

void CreateLiveBillIndexes(const QString &period, mv::Connection &conn)
{
    createLiveBillIndexes(period, conn);
}

void ForgetSchemaLevels(const QStringList &periods, mv::Connection &conn)
{
    ensureLevelTable(conn);
    if (periods.isEmpty()) {
        conn.run(QStringLiteral("delete from ") + QLatin1String(kLevelTable));
        return;
    }
    for (const QString &period : periods)
        conn.run(QStringLiteral("delete from ") + QLatin1String(kLevelTable) + QStringLiteral(" where f_jzq=?"), {period});
}

bool CreatePeriodTables(const QString &period, mv::Connection &conn)
{
    using Creator = bool (*)(const QString &, mv::Connection &);
    static const Creator creators[] = {
        &CreateClpdTable,    &CreateClsyTable,    &CreateClrhjTable,   &CreateClyhjTable,   &CreateClrpcTable,  &CreateClypcTable,
        &CreateCldaTable,    &CreateClydaTable,   &CreateCzrzTable,    &CreateClrkTable,    &CreateBmdaTable,   &CreateCwdaTable,
        &CreateCzydaTable,   &CreateClckTable,    &CreateClykTable,    &CreateCklxdaTable,  &CreateRklxdaTable, &CreatePdxzTable,
        &CreatePdsyTable,    &CreateCkdaTable,    &CreateYfrhjTable,   &CreateYfyhjTable,   &CreateGysdaTable,  &CreateSkmxTable,
        &CreateFkmxTable,    &CreateJhfpTable,    &CreateCgddmxTable,  &CreateYsrhjTable,   &CreateYsyhjTable,  &CreateKhdaTable,
        &CreateClkccshTable, &CreateZgclcshTable, &CreateZtclcshTable, &CreateYfzkcshTable, &CreateTcdaTable,   &CreateTcnrTable,
        &CreateXmcbdaTable,  &CreateBmyhdaTable};
    for (Creator create : creators)
        if (!create(period, conn))
            return false;
    const bool trigrams = createKeyIndexes(period, conn);
    if (createLiveBillIndexes(period, conn))
        recordLevels(conn, {period}, trigrams);
    return true;
}

namespace {

// Columns that later versions added to the tables of a period, in the order they are added.
struct UpgradeColumn {
    const char *suffix;
    const char *definition;
};

const UpgradeColumn kUpgradeColumns[] = {
    {"_clda", "f_zp image null"},       {"_czyda", "f_ck varchar(10) null"}, {"_czyda", "f_rk varchar(10) null"},
    {"_clrk", "f_qrr varchar(8) null"}, {"_clrk", "f_qrrq varchar(8) null"}, {"_clrk", "f_qrbz varchar(8) null"},
};

// The column names of a table as a query over it reports them.
QStringList fieldNames(mv::Connection &conn, const QString &table)
{
    QSqlQuery q = conn.query(QStringLiteral("select * from ") + table + QStringLiteral(" where 1<>1"));
    QStringList names;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        names.append(rec.fieldName(i));
    return names;
}

} // namespace

namespace {

// The preset operator may confirm in-store bills and enter negative out-store quantities,
// unless someone has decided otherwise for either.
void giveOperatorFlags(mv::Connection &conn, const QString &period)
{
    const QString operators = mv::periodTable(period, QStringLiteral("_czyda"));
    QSqlQuery q = conn.query(QStringLiteral(" select f_rk,f_ck  from ") + operators
                             + QStringLiteral(" where f_czybm='" MV_PRESET_OPERATOR "'"));
    bool bothEmpty = true;
    if (q.next())
        bothEmpty = q.value(0).toString().trimmed().isEmpty() && q.value(1).toString().trimmed().isEmpty();
    q.finish();
    if (bothEmpty) {
        conn.run(QStringLiteral("Update ") + operators + QStringLiteral(" set f_rk='1'  where f_czybm='" MV_PRESET_OPERATOR "'"));
        conn.run(QStringLiteral("Update ") + operators + QStringLiteral(" set f_ck='1'  where f_czybm='" MV_PRESET_OPERATOR "'"));
    }
}

// One period brought to the program's schema: the columns later versions added, the key
// indexes, and the preset operator's flags; its level recorded once every piece is there.
// Throws DbError when a table is missing.
void upgradePeriod(mv::Connection &conn, const QString &period)
{
    // One period at a time: a period that fails keeps the ones before it upgraded, and
    // none is left half done.
    RunUnitStep(conn, [&](mv::Connection &conn) {
        QHash<QString, QStringList> columns;
        for (const UpgradeColumn &col : kUpgradeColumns) {
            const QString table = mv::periodTable(period, QString::fromLatin1(col.suffix));
            const QString definition = QString::fromLatin1(col.definition);
            const QString name = definition.section(QLatin1Char(' '), 0, 0);
            if (!columns.contains(table))
                columns.insert(table, fieldNames(conn, table));
            if (!columns[table].contains(name, Qt::CaseInsensitive)) {
                conn.run(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ") + mv::columnDefinition(definition, conn.kind()));
                columns[table].append(name);
            }
        }
        // Periods made before the text-key indexes get them.
        const bool trigrams = createKeyIndexes(period, conn);
        // A live bill number index that waits for duplicates to be mended is tried again at the
        // next start: the period stays below the level until then.
        const bool live = createLiveBillIndexes(period, conn);
        giveOperatorFlags(conn, period);
        if (live)
            recordLevels(conn, {period}, trigrams);
    });
}

// What the catalogue holds, in lower case: every table and index name, and the columns of
// the tables that gained columns, as "table.column".
struct SchemaCatalogue {
    QSet<QString> relations;
    QSet<QString> columns;
    bool trigrams = false; // the server has pg_trgm: the materials' names have their trigram index
};

// One statement for all the periods asked about: a start must not ask about each table of
// each period on its own.
SchemaCatalogue readCatalogue(mv::Connection &conn, const QStringList &periods)
{
    QStringList suffixes;
    for (const UpgradeColumn &col : kUpgradeColumns)
        if (!suffixes.contains(QLatin1String(col.suffix)))
            suffixes.append(QLatin1String(col.suffix));
    QStringList ofPeriods, tables;
    // Every table and index whose name holds "tb<period>_": the period's tables, their keys
    // and indexes.
    for (const QString &period : periods)
        ofPeriods.append(QStringLiteral("%tb") + period + QStringLiteral("\\_%"));
    for (const QString &period : periods)
        for (const QString &suffix : suffixes)
            tables.append(QStringLiteral("tb") + period + QLatin1Char('\\') + suffix);
    SchemaCatalogue catalogue;
    for (const auto &[relation, column] : mv::catalogueNames(conn, ofPeriods, tables)) {
        if (column.isEmpty())
            catalogue.relations.insert(relation);
        else
            catalogue.columns.insert(relation + QLatin1Char('.') + column);
    }
    return catalogue;
}

// True when the catalogue shows every added column and every key index of the period; the
// operator flags are checked apart.
bool periodSchemaIsCurrent(const SchemaCatalogue &catalogue, const QString &period)
{
    const QString materials = mv::periodTable(period, QLatin1String(kTrigramTable)).toLower();
    if (catalogue.trigrams && catalogue.relations.contains(materials)
        && !catalogue.relations.contains(trigramIndexName(materials).toLower()))
        return false;
    for (const UpgradeColumn &col : kUpgradeColumns) {
        const QString table = mv::periodTable(period, QString::fromLatin1(col.suffix)).toLower();
        const QString name = QString::fromLatin1(col.definition).section(QLatin1Char(' '), 0, 0).toLower();
        if (!catalogue.columns.contains(table + QLatin1Char('.') + name))
            return false;
    }
    for (const KeyIndex &k : kKeyIndexes) {
        const QString table = mv::periodTable(period, QLatin1String(k.suffix)).toLower();
        if (!catalogue.relations.contains(table))
            continue;
        const QString name = keyIndexName(table, k).toLower();
        if (!catalogue.relations.contains(name) || (k.prefix && !catalogue.relations.contains(name + QLatin1Char('p'))))
            return false;
    }
    // The index that refuses a second live bill of one number, and the one of deleted bills.
    for (const LiveBillIndex &b : kLiveBillIndexes) {
        const QString table = mv::periodTable(period, QLatin1String(b.suffix)).toLower();
        if (catalogue.relations.contains(table)
            && (!catalogue.relations.contains(QStringLiteral("ux_") + table + QStringLiteral("_live"))
                || !catalogue.relations.contains(goneBillIndexName(table))))
            return false;
    }
    return true;
}

// The periods among these whose preset operator has neither flag: one statement over all
// their operator tables.
QSet<QString> periodsWithoutOperatorFlags(mv::Connection &conn, const QStringList &periods)
{
    QSet<QString> result;
    QStringList parts;
    QVariantList values;
    for (const QString &period : periods) {
        parts.append(QStringLiteral("select ?, f_rk, f_ck from ") + mv::periodTable(period, QStringLiteral("_czyda"))
                     + QStringLiteral(" where f_czybm='" MV_PRESET_OPERATOR "'"));
        values.append(period);
    }
    for (qsizetype from = 0; from < parts.size(); from += 200) {
        QVariantList chunk = values.mid(from, 200);
        QSqlQuery q = conn.query(parts.mid(from, 200).join(QStringLiteral(" union all ")), chunk);
        while (q.next())
            if (q.value(1).toString().trimmed().isEmpty() && q.value(2).toString().trimmed().isEmpty())
                result.insert(q.value(0).toString());
    }
    return result;
}

// The rewritten tables of periods made before they were given room for their updates get it
// now. Only pages filled from now on keep the room, which is what the saves' updates need:
// a row moved out of a full page lands in one of them. The setting changes no stored value;
// where the server refuses it (another user owns the table) the period works as before.
void leaveRoomForUpdates(mv::Connection &conn, const QStringList &periods)
{
    if (conn.kind() != mv::DbKind::Postgres)
        return;
    QStringList names, fills;
    QHash<QString, const char *> fillOf;
    for (const QString &period : periods)
        for (const RoomyTable &roomy : kRoomyTables) {
            names.append(mv::periodTable(period, QLatin1String(roomy.suffix)).toLower());
            fills.append(QLatin1String(roomy.fill));
            fillOf.insert(names.last(), roomy.fill);
        }
    QStringList lacking;
    {
        QSqlQuery q = conn.query(
            QStringLiteral("select relname from pg_class join unnest(string_to_array(?, ','), string_to_array(?, ',')) "
                           "as w(name, fill) on relname = w.name where relkind = 'r' "
                           "and relnamespace = to_regnamespace(current_schema()) "
                           "and not coalesce(reloptions, '{}') @> array[w.fill]"),
            {names.join(QLatin1Char(',')), fills.join(QLatin1Char(','))});
        while (q.next())
            lacking.append(q.value(0).toString());
    }
    for (const QString &table : lacking)
        if (QString error; !conn.execIgnoringErrors(QStringLiteral("alter table ") + table + QStringLiteral(" set (")
                                                        + QLatin1String(fillOf.value(table)) + QLatin1Char(')'),
                                                    {}, &error))
            qWarning().noquote() << "no room for updates kept in" << table << ":" << error;
}

} // namespace

void UpgradeSchema(mv::Connection &conn)
{
    QStringList periods;
    {
        QSqlQuery q = conn.query(QStringLiteral(" select f_jzq from tbxtjzq "));
        while (q.next())
            periods.append(q.value(0).toString().trimmed());
    }
    if (periods.isEmpty())
        return;
    // Most starts find every period at the program's level and look no further. A period
    // below it, or without one (made by an older release, restored, or taken back to an
    // older release), is checked in the catalogue, all such periods in one statement, and
    // only one that lacks something goes through its upgrade, which does what it always did.
    ensureLevelTable(conn);
    struct Recorded {
        int level = 0;
        bool trigrams = false;
    };
    QHash<QString, Recorded> recorded;
    {
        QSqlQuery q = conn.query(QStringLiteral("select f_jzq, f_jb, f_trgm from ") + QLatin1String(kLevelTable));
        while (q.next())
            recorded.insert(q.value(0).toString().trimmed(), {q.value(1).toInt(), q.value(2).toInt() != 0});
    }
    // The server may have been given pg_trgm since a period's level was recorded.
    const bool trigrams = !ensureTrigrams(conn).isEmpty();
    QStringList due;
    for (const QString &period : periods) {
        const auto it = recorded.constFind(period);
        if (it == recorded.constEnd() || it->level < kSchemaLevel || (trigrams && !it->trigrams))
            due.append(period);
    }
    // A level left by a period that is gone would otherwise speak for tables made again later.
    QStringList gone;
    for (auto it = recorded.constBegin(); it != recorded.constEnd(); ++it)
        if (!periods.contains(it.key()))
            gone.append(it.key());
    if (!gone.isEmpty())
        ForgetSchemaLevels(gone, conn);
    if (!due.isEmpty()) {
        leaveRoomForUpdates(conn, due);
        SchemaCatalogue catalogue = readCatalogue(conn, due);
        catalogue.trigrams = trigrams;
        QStringList current;
        for (const QString &period : due)
            if (periodSchemaIsCurrent(catalogue, period))
                current.append(period);
        const QSet<QString> unflagged = periodsWithoutOperatorFlags(conn, current);
        QStringList verified;
        for (const QString &period : due) {
            if (!current.contains(period) || unflagged.contains(period))
                upgradePeriod(conn, period);
            else
                verified.append(period);
        }
        recordLevels(conn, verified, trigrams);
    }
    // The preset operator's rows of the period in use may come back without flags (restored,
    // entered again): they are looked at every start, whatever the level.
    const QString inUse = GetSysParam(QStringLiteral("DQYWQ"), conn).trimmed();
    if (periods.contains(inUse) && !due.contains(inUse) && periodsWithoutOperatorFlags(conn, {inUse}).contains(inUse))
        giveOperatorFlags(conn, inUse);
    // The name index of the file database, in the period in use: made at the first start of
    // a period, and again where the archive was made again without it.
    if (periods.contains(inUse))
        EnsureMaterialNameIndex(inUse, conn);
}
