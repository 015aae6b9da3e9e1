// The field values of one row of each archive table, all as texts: numbers, levels and
// flags included, in the form the record classes hand them to SQL. One record type per
// archive; the fields follow the columns in the order the record classes read and write
// them.
#pragma once

#include <QString>

struct TMaterialInfo {
    QString f_clbm;  // code
    QString f_clhh;  // article number
    QString f_clmc;  // name
    QString f_cltm;  // bar code
    QString f_clcd;  // place of origin
    QString f_ggxh;  // size and model (规格型号)
    QString f_clsl;  // tax rate in percent
    QString f_jldw1; // standard unit
    QString f_jldw2; // middle-pack unit
    QString f_dwbl2; // middle-pack ratio to the standard unit
    QString f_jldw3; // large-pack unit
    QString f_dwbl3; // large-pack ratio to the standard unit
    QString f_jb;    // level
    QString f_mj;    // leaf flag
    QString f_zhjj;  // last purchase price
    QString f_jhcb;  // planned cost
    QString f_zgkc;  // maximum stock
    QString f_zdkc;  // minimum stock
    QString f_cllb;  // category: 0 外购, 1 自制, 2 外加工, 3 其他
    QString f_bzq;   // shelf life in days
};

struct TDepartmentInfo {
    QString f_bmbm;
    QString f_bmmc;
    QString f_fzr; // person in charge
    QString f_jb;
    QString f_mj;
};

struct TGoodsSupplierInfo {
    QString f_gysbm;
    QString f_gysmc;
    QString f_zjf;   // mnemonic
    QString f_gyslb; // supplier category
    QString f_Zczj;  // registered capital
    QString f_zxcl;  // credit documents
    QString f_yzbm;  // postcode
    QString f_dz;    // address
    QString f_dh;    // telephone
    QString f_cz;    // fax
    QString f_http;
    QString f_email;
    QString f_khh;   // bank
    QString f_zh;    // account
    QString f_sh;    // tax number
    QString f_fr;    // legal person
    QString f_lxr;   // contact
    QString f_snw;   // inside or outside the province
    QString f_gyslx; // supplier type
    QString f_jb;
    QString f_mj;
};

// Name first, code second.
struct TItemCostInfo {
    QString f_xmmc;
    QString f_xmbm;
    QString f_bz;
    QString f_jb;
    QString f_mj;
};

struct TStoreRoomInfo {
    QString f_ckbm;
    QString f_ckmc;
    QString f_fzr;
    QString f_dh;
    QString f_ip;
};

// The fourth text is never read by the operator record's statements.
struct TOperatorInfo {
    QString f_czybm;
    QString f_czymc;
    QString f_ckbm;
    QString f_czykl;
};

struct TMaterialManInfo {
    QString f_clybm;
    QString f_clymc;
    QString f_bmbm;
};

struct TInStoreRoomStyleInfo {
    QString f_rklxbm;
    QString f_rklxmc;
    QString f_bz;
};

struct TOutStoreRoomStyleInfo {
    QString f_cklxbm;
    QString f_cklxmc;
    QString f_bz;
};

struct TStoreRoomPositionInfo {
    QString f_ckbm;
    QString f_cwbm;
    QString f_bz;
};
