// The operator administration "操作员管理": the operators of the current period on the left,
// the rights of the selected operator as a tree of the main menu's commands on the right.
// Rights are rows of TbCzyQx; a ticked node grants the TbQx rights of its caption.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QLabel;
class QMenuBar;
class QTableWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

class TFrmOpPower : public QWidget {
    Q_OBJECT
public:
    explicit TFrmOpPower(QWidget *parent = nullptr);
    ~TFrmOpPower() override;

    QToolBar *tlbOpPower;
    QAction *btnAdd;
    QAction *btnModify;
    QAction *btnDelete;
    QAction *btnClear;
    QAction *btnExit;
    QTableWidget *OpListView;   // code, name, store room
    QTreeWidget *PowerTreeView; // the rights tree with check boxes

    void FormCreate();
    void BuildRightsTree();
    void LoadOperatorList();
    void LoadOperatorRights(const QString &code);
    // In one transaction; false (after telling so) when it failed and was rolled back.
    bool SaveOperatorRights(const QString &code);
    bool CanDeleteOperator(const QString &code);
    static bool TableHasRowsFor(const QString &table, const QString &code, const QString &column);
    static bool StoreRoomExists(const QString &code);
    static QString StripAccelerator(const QString &caption);

    // Selecting a row of the operator list.
    void OpListViewSelectItem(int row);
    void btnAddClick();
    void btnModifyClick();
    void btnDeleteClick();
    void btnClearClick();
    void btnExitClick();

    // The operator whose rights the tree shows; empty when none.
    QString CurrentOperator() const { return m_current; }
    // The selected row's operator code; empty when none.
    QString SelectedOperator() const;
    // The tree node with that text (blanks count); nullptr when none.
    QTreeWidgetItem *FindNode(const QString &text) const;
    // Clicking a node as the user does: an already selected node toggles.
    void ClickNode(QTreeWidgetItem *node);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addMenuNodes(class QAction *item, int depth, QList<QTreeWidgetItem *> &last);
    void PowerTreeViewChange(QTreeWidgetItem *node);
    void setSubtree(QTreeWidgetItem *node, Qt::CheckState state);
    void fitListColumns();
    void selectionChanged();
    int selectedRow() const;

    QString m_current;
    bool m_reservedMessageShown = false;
    bool m_updating = false;
    QTreeWidgetItem *m_pressedNode = nullptr;
    bool m_pressedWasCurrent = false;
    Qt::CheckState m_pressedState = Qt::Unchecked;
};

// The open window, or nullptr.
extern QPointer<TFrmOpPower> FrmOpPower;
