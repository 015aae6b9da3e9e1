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

class QTreeWidget;
class QTreeWidgetItem;

// Holds updates of a tree back while it is filled, and lets them go again however the fill
// ends.
class TreeDrawingSuspended {
public:
    explicit TreeDrawingSuspended(QTreeWidget *tree);
    ~TreeDrawingSuspended();
    TreeDrawingSuspended(const TreeDrawingSuspended &) = delete;
    TreeDrawingSuspended &operator=(const TreeDrawingSuspended &) = delete;

private:
    QTreeWidget *m_tree;
    bool m_was;
};

// A tree node's text is its code, a blank and its name: the code.
QString TreeNodeCode(const QTreeWidgetItem *node);
// Depth of a node below the tree's root node (the root's children are level 1).
int TreeNodeLevel(const QTreeWidgetItem *node);
// Opens the node's ancestors without their expansion handler (their children are loaded),
// then makes the node current and scrolls to it.
void SelectTreeNode(QTreeWidget *tree, QTreeWidgetItem *node);

class TTreeDocuments : public TDocuments {
public:
    struct Shape {
        QString suffix;        // "_bmda"
        QString codeColumn;    // "f_bmbm"
        QString nameColumn;    // "f_bmmc"
        QString schemeParam;   // "BMJB"
        QString codeLabel;     // "部门编码：", in the message about a code that fits no level
        // True: a row's own f_mj tells whether it has children (suppliers); false: the next
        // level is looked up (departments).
        bool leafFromFlag = false;
        // True: FillTreeLevel removes the node's children before it fills (departments);
        // false: the caller removes the placeholder first (suppliers).
        bool clearOnFill = false;
    };

    TTreeDocuments(TDataSet **query, const QString &period, const Shape &shape);

    // Adds the rows of the level under the node in ascending code order, each as
    // "code name": a row with children gets images 2/3 and an empty placeholder child
    // (images 5/4), a leaf images 4/5. Without a node the tree is cleared and the rows are
    // added at its top, the level then coming from LevelText(). withClear removes the
    // node's children first. A code whose length is not the level's cumulative length shows
    // label + code + "不符合编码级别定义，请检查！" and ends the fill. When the node is the
    // tree's top node it is expanded. Database errors throw.
    void FillLevel(const QString &level, QTreeWidget *tree, QTreeWidgetItem *node, bool withClear);
    // The next free code below the parent at the level LevelText(); empty when the level's
    // codes are used up or anything failed.
    QString NextCode(const QString &parentCode, int segmentLength);
    // The parent's leaf flag after a child was added (0, only where it was 1) or its last
    // child removed (1). Database errors throw.
    void SetParentLeafFlag(const QString &code, bool childAdded);

    // The archive's level under the node, with or without clearing its children first as
    // the shape says; see FillLevel.
    void FillTreeLevel(const QString &level, QTreeWidget *tree, QTreeWidgetItem *node)
    {
        FillLevel(level, tree, node, m_shape.clearOnFill);
    }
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

    virtual QString LevelText() const = 0;
    QString Table() const;
    const Shape &shape() const { return m_shape; }

private:
    Shape m_shape;
};
