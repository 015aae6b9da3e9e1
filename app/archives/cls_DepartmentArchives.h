// The record class of the department archive, the table "tb" + period + "_bmda":
// departments coded by level under the scheme BMJB, each with its person in charge.
#pragma once

#include "RecordInfoUnit.h"
#include "cls_TreeDocuments.h"

class TDepartment : public TTreeDocuments, public TDepartmentInfo {
public:
    TDepartment(TDataSet **query, const QString &period);

    // Inserts a new code as a leaf of the level f_jb (1), or updates name and person in
    // charge of the stored one (2), level and leaf flag unchanged; 0 when anything failed.
    int SaveRecord() override;
    // Reads the row of f_bmbm into the fields; 1 found, 0 not found or failed.
    int LoadRecord() override;
    // Deletes the row of f_bmbm; false when the statement failed.
    bool DeleteRecord() override;

protected:
    QString LevelText() const override { return f_jb; }
};
