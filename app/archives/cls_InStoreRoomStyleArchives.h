// The record class of the in-store type archive, the table "tb" + period + "_rklxda": the
// type's number, name and remark.
#pragma once

#include "RecordInfoUnit.h"
#include "cls_FlatDocuments.h"

class TInStoreRoomStyle : public TTypeDocuments, public TInStoreRoomStyleInfo {
public:
    TInStoreRoomStyle(TDataSet **query, const QString &period);

    // Inserts a new number (1) or updates name and remark of the stored one (2); 0 when
    // anything failed, a number that is no whole number included.
    int SaveRecord() override { return SaveType(f_rklxbm, f_rklxmc, f_bz); }
    bool DeleteRecord() override { return DeleteType(f_rklxbm); }
};
