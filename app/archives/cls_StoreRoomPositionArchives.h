// The record class of the store-room positions, the table "tb" + period + "_cwda": the
// positions (shelves, bays) of each store room, named freely, with a remark. A position is
// known by its store room and its name together.
#pragma once

#include "RecordInfoUnit.h"
#include "cls_FlatDocuments.h"

class TStoreRoomPosition : public TFlatDocuments, public TStoreRoomPositionInfo {
public:
    TStoreRoomPosition(TDataSet **query, const QString &period);

    // Inserts a new position of the store room (1) or updates the remark of the stored one
    // (2); 0 when anything failed.
    int SaveRecord() override;
    bool DeleteRecord() override;
    // The positions of the store room: position and remark.
    TFlatRows ListRows(const QString &storeCode);

protected:
    QString MaxCodeSql(QVariantList &values) const override;
    QString ListSql(QVariantList &values) const override;
    QString PrintSql(QVariantList &values) const override;
    QStringList RowCells(TDataSet &rows) override;
};
