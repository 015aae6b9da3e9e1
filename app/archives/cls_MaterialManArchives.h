// The record class of the material clerks, the table "tb" + period + "_clyda": the clerks
// named on in-store and out-store lines, each with the department they belong to.
#pragma once

#include "RecordInfoUnit.h"
#include "cls_FlatDocuments.h"

class TMaterialMan : public TFlatDocuments, public TMaterialManInfo {
public:
    TMaterialMan(TDataSet **query, const QString &period);

    // Inserts a new code (1) or updates name and department of the stored one (2); 0 when
    // anything failed.
    int SaveRecord() override;
    bool DeleteRecord() override;

protected:
    QString MaxCodeSql(QVariantList &values) const override;
    // Code, name and the name of the clerk's department (empty when it names none).
    QString ListSql(QVariantList &values) const override;
    QString PrintSql(QVariantList &values) const override;
    QStringList RowCells(TDataSet &rows) override;
};
