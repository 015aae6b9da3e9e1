// The record class of the supplier archive, the table "tb" + period + "_gysda": suppliers
// coded by level under the scheme GYSJB, with their addresses, bank, tax number and
// contacts.
#pragma once

#include "RecordInfoUnit.h"
#include "cls_TreeDocuments.h"

class TGoodsSupplier : public TTreeDocuments, public TGoodsSupplierInfo {
public:
    TGoodsSupplier(TDataSet **query, const QString &period);

    // Inserts a new code as a leaf of the level f_jb (1), or updates every descriptive field
    // of the stored one (2), level and leaf flag unchanged; 0 when anything failed.
    int SaveRecord() override;
    // Reads all 21 fields of f_gysbm; 1 found, 0 not found or failed.
    int LoadRecord() override;
    bool DeleteRecord() override;

protected:
    QString LevelText() const override { return f_jb; }
};
