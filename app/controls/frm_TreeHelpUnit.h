// The tree lookup dialog: one hierarchical archive (materials, departments, suppliers, cost
// items) as a tree that loads a node's children when the node is first expanded or clicked.
// Created by the picking routines for one pick, run modally and freed.
#pragma once

#include <QDialog>
#include <QString>
#include <QTreeWidget>

#include <functional>
#include <memory>

class QPushButton;
class TDataSet;

// The tree control of the lookup dialogs and of the windows that locate codes in a tree:
// OnClick is the tree's click handler, which LocateTreeNodeByCode runs as a user's click.
class TTreeNT : public QTreeWidget {
public:
    explicit TTreeNT(QWidget *parent = nullptr);
    std::function<void(QObject *Sender)> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The archive trees of the kinds below, loaded one level at a time: the root "所有…" with
// the first level, and a node's children when it is opened (a node with children not yet
// loaded carries one placeholder child with an empty text). The current period's archive.
void LoadArchiveTreeTop(TTreeNT *Tree, quint8 Kind);
void LoadArchiveTreeChildren(quint8 Kind, QTreeWidgetItem *Node);

class TfrmTreeHelp : public QDialog {
public:
    // Kind 0 materials, 2 departments, 5 suppliers, 7 cost items. Loads the first level.
    static TfrmTreeHelp *CreateForKind(QWidget *Owner, quint8 Kind);
    ~TfrmTreeHelp() override;

    // After OK: the picked node's text ("code name"), empty for a root node.
    QString PickedText;
    quint8 HelpKind = 0;

    // The dialog's controls and handlers.
    TTreeNT *tnt = nullptr;
    QPushButton *btnConfirm = nullptr;
    QPushButton *btnCancel = nullptr;
    void tntExpanding(QTreeWidgetItem *Node);
    void tntClick(QObject *Sender);
    void btnConfirmClick();
    void FormKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void FormCreate();

    // The root node texts of the kinds; picking one of them picks nothing.
    static bool IsRootText(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TfrmTreeHelp(QWidget *owner, quint8 kind);
    void LoadFirstLevel();
    void LoadChildren(QTreeWidgetItem *node);

    std::unique_ptr<TDataSet> rst;
    bool FLoading = false;
};
