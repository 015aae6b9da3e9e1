// The record class of the item-cost archive, the table "tb" + period + "_xmcbda": the
// projects requisitions are charged to, coded by level under the scheme XMCBJB, each with a
// remark. Unlike suppliers, whether an item cost has others under it is asked of the next
// level when a level is read; its own leaf flag does not decide the tree.
#pragma once

#include "RecordInfoUnit.h"
#include "cls_TreeDocuments.h"

class TItemCost : public TTreeDocuments, public TItemCostInfo {
public:
    TItemCost(TDataSet **query, const QString &period);

    // Inserts a new code as a leaf of the level f_jb (1), or updates name and remark of the
    // stored one (2), level and leaf flag unchanged; 0 when anything failed.
    int SaveRecord() override;
    // Reads the row of f_xmbm into the five fields; 1 found, 0 not found or failed.
    int LoadRecord() override;
    // Deletes the row of f_xmbm; false when the statement failed. Checks nothing: the
    // caller decides whether the code may go.
    bool DeleteRecord() override;

protected:
    QString LevelText() const override { return f_jb; }
};
