// What the record classes of the tree-coded archives share (departments, suppliers): one
// level of the archive's tree filled under a node, the next free code below a parent, and
// the parent's leaf flag kept right when a child comes or goes.
//
// The level scheme is a system parameter (one digit per level, each the length of that
// level's code segment); rows carry their level in f_jb and the leaf flag in f_mj.
#pragma once

#include "cls_Documents.h"

#include <QString>
#include <functional>

class TTreeDocuments : public TDocuments {
public:
    struct Shape {
        QString suffix;      // "_bmda"
        QString codeColumn;  // "f_bmbm"
        QString nameColumn;  // "f_bmmc"
        QString schemeParam; // "BMJB"
        QString codeLabel;   // "部门编码：", in the message about a code that fits no level
        // True: a row's own f_mj tells whether it has children (suppliers); false: the next
        // level is looked up (departments).
        bool leafFromFlag = false;
        // True: the window removes a node's children before it shows a level under it
        // (departments); false: the caller removes the placeholder first (suppliers).
        bool clearOnFill = false;
    };

    TTreeDocuments(TDataSet **query, const QString &period, const Shape &shape);

    // The rows of the level under the parent code (every row of the level for an empty
    // parent) in ascending code order. A row has children when the next level holds a code
    // under it (departments) or when its own leaf flag says so (suppliers). A code whose
    // length is not the level's cumulative length is left out and named in misfitCode.
    // Database errors throw.
    TTreeLevel ReadLevel(int level, const QString &parentCode);
    // The next free code below the parent at the level LevelText(); empty when the level's
    // codes are used up or anything failed.
    QString NextCode(const QString &parentCode, int segmentLength);
    // The same at the level given.
    QString NextCodeAt(int level, const QString &parentCode, int segmentLength);
    // The parent's leaf flag after a child was added (0, only where it was 1) or its last
    // child removed (1). Database errors throw.
    void SetParentLeafFlag(const QString &code, bool childAdded);

    // The level the record's level field names, for the top of the tree.
    TTreeLevel ReadTopLevel();
    const Shape &shape() const { return m_shape; }
    // "tb" + period + shape().suffix.
    QString Table() const;
    // The next free code below the parent at the level LevelText(); empty when none is left.
    QString GetNextCode(const QString &parentCode, int segmentLength) { return NextCode(parentCode, segmentLength); }
    void UpdateParentLeafFlag(const QString &code, bool childAdded) { SetParentLeafFlag(code, childAdded); }

protected:
    // The record steps of the derived archives, keyed on the code column.
    // Inserts the code (1) when it is not stored yet, its level parsed from levelText and
    // handed to insert, else runs update (2); 0 when the level is no integer or anything
    // failed.
    int SaveByCode(const QString &code, const QString &levelText, const std::function<void(int level)> &insert,
                   const std::function<void()> &update);
    // Opens the row of the code and hands it to readRow; 1 found, 0 not found or failed.
    int LoadByCode(QString code, const std::function<void(TDataSet &row)> &readRow);
    // Deletes the row of the code; false when the statement failed.
    bool DeleteByCode(const QString &code);
    // The archives whose row is code, name, one more text, level and leaf flag
    // (departments, item costs): SaveByCode that inserts the five or updates name and the
    // text, and LoadByCode into the five fields.
    int SaveNamedRow(const QString &code, const QString &name, const QString &textColumn, const QString &text, const QString &levelText);
    int LoadNamedRow(QString &code, QString &name, const QString &textColumn, QString &text, QString &level, QString &leaf);

    virtual QString LevelText() const = 0;

private:
    Shape m_shape;
};
