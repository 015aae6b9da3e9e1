// The record class of the store-room archive, the table "tb" + period + "_ckda": code,
// name, person in charge, telephone and IP address of one store room.
#pragma once

#include "RecordInfoUnit.h"
#include "cls_FlatDocuments.h"

class TStoreRoom : public TFlatDocuments, public TStoreRoomInfo {
public:
    TStoreRoom(TDataSet **query, const QString &period);

    // Inserts a new code (1) or updates name, telephone, IP address and person in charge of
    // the stored one (2); 0 when anything failed.
    int SaveRecord() override;
    // Deletes the row of f_ckbm; false when the statement failed.
    bool DeleteRecord() override;

protected:
    QString MaxCodeSql(QVariantList &values) const override;
    QString ListSql(QVariantList &values) const override;
    QString PrintSql(QVariantList &values) const override;
    QStringList RowCells(TDataSet &rows) override;
};
