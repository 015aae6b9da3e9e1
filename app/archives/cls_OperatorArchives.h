// The record class of the operators, the table "tb" + period + "_czyda": code, name and
// the store room each operator belongs to. The administrator ("ADMIN") is kept by the
// operator administration and never listed or numbered here.
#pragma once

#include "RecordInfoUnit.h"
#include "cls_FlatDocuments.h"
#include "fun_OperatorAdmin.h"

namespace mv {
class Connection;
}

class TOperator : public TFlatDocuments, public TOperatorInfo {
public:
    TOperator(TDataSet **query, const QString &period);

    // Inserts a new operator whose password is its code (1), or updates name and store room
    // of the stored one and leaves its password alone (2); 0 when anything failed.
    // Both through the operator administration's routines (OperatorAdmin), so the archive
    // and the administration keep operators one way.
    int SaveRecord() override;
    // Removes the operator and its rights; false when that was refused or failed.
    bool DeleteRecord() override;
    // The same with the answer: an operator who made anything is refused with
    // "无法删除已发生业务的操作员!" (OperatorAdmin::DeleteOperator).
    TServiceResult Delete();
    // The row stored under the code f_czybm and the old code's row removed, together or
    // not at all; an operator who made anything keeps its code (refused).
    TServiceResult Rename(const QString &oldCode);

    // Whether a row of the table has the code (the administrator's included).
    static bool CodeExists(mv::Connection &conn, const QString &period, const QString &code);

    TOperatorEntry Entry() const;

protected:
    // The highest code but the administrator's.
    QString MaxCodeSql(QVariantList &values) const override;
    // Code, name and the name of the operator's store room, the administrator left out.
    QString ListSql(QVariantList &values) const override;
    QStringList RowCells(TDataSet &rows) override;
};
