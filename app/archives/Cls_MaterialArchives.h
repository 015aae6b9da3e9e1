// The record class of the material archive, the table "tb" + period + "_clda". Besides
// saving, loading and deleting one material by its code it fills one level of the
// material tree, proposes the next free code of a level, keeps the leaf flag of a parent
// right and stores the material's photo.
#pragma once

#include "RecordInfoUnit.h"
#include "cls_Documents.h"

#include <QByteArray>
#include <QString>

namespace mv {
class Connection;
}

class TMaterial : public TDocuments, public TMaterialInfo {
public:
    TMaterial(TDataSet **query, const QString &period);

    // Inserts the material as a new leaf (result 1) or updates every field of the stored
    // code but its level and leaf flag (result 2), then stores the photo buffer; 0 when
    // anything failed, and then nothing of the save is kept. Numeric fields must read as
    // numbers (level, category and shelf life as whole numbers).
    int SaveRecord() override;
    // All info fields and the photo buffer from the row of f_clbm; 1 found, 0 not found or
    // failed.
    int LoadRecord() override;
    // Deletes the row of f_clbm; false when the statement failed.
    bool DeleteRecord() override;

    // The materials of one level under the parent code (every material of the level for an
    // empty parent), in ascending code order; a row has children when its leaf flag is 0.
    // A code whose length does not fit the level is left out and named in misfitCode.
    // Database errors throw.
    TTreeLevel ReadTreeLevel(int level, const QString &parentCode);
    // The next free code under the parent at the level held in f_jb; empty when the level's
    // codes are used up or anything failed.
    void GetNextCode(const QString &parentCode, int segmentLength, QString &code);
    QString GetNextCode(const QString &parentCode, int segmentLength);
    // The code's leaf flag after a child was added (0) or its last child deleted (1). A code
    // without a row changes nothing. Database errors throw.
    void UpdateParentLeafFlag(const QString &code, bool childAdded);
    // Replaces the stored photo of the code by the photo buffer (no photo when it is empty).
    // A buffer that holds no bitmap, or a database error, throws.
    void SavePhoto(const QString &code);

    // The photo: the bytes of a complete bitmap file; empty for no photo.
    QByteArray Photo;

private:
    QString Table() const;
    // The row and its photo written (1 inserted, 2 updated); throws on failure.
    int saveRow();
};
