// The record class of the operators, the table "tb" + period + "_czyda": code, name and
// the store room each operator belongs to. The administrator ("ADMIN") is kept by the
// operator administration and never listed or numbered here.
#pragma once

#include "RecordInfoUnit.h"
#include "cls_FlatDocuments.h"

class TOperator : public TFlatDocuments, public TOperatorInfo {
public:
    TOperator(TDataSet **query, const QString &period);

    // Inserts a new operator whose password is its code (1), or updates name and store room
    // of the stored one and leaves its password alone (2); 0 when anything failed.
    int SaveRecord() override;
    bool DeleteRecord() override;

    // Whether a row of the table has the code (the administrator's included).
    static bool CodeExists(const QString &period, const QString &code);

protected:
    // The highest code but the administrator's.
    QString MaxCodeSql(QVariantList &values) const override;
    // Code, name and the name of the operator's store room, the administrator left out.
    QString ListSql(QVariantList &values) const override;
    QStringList RowCells(TDataSet &rows) override;
};
