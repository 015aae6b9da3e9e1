// The kit window "材料套件档案": the kits of the current period in a tree, the selected kit's
// materials and quantities in a grid edited through one floating edit, a material entered
// only through the code lookup. Kits are created and renamed through the dialog "新增套件";
// contents reach the tables only on "保存".
#pragma once

#include "frm_WorkWindow.h"
#include "cls_LinkUnit.h"
#include "dmd_DataModule.h"
#include "fun_KitService.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAdvStringGrid;
class TLantra;

class TfrmSetMealArchives : public TWorkWindow {
    Q_OBJECT
public:
    explicit TfrmSetMealArchives(QWidget *parent = nullptr);
    ~TfrmSetMealArchives() override;

    // Controls.
    QToolBar *ToolBar;
    QToolButton *tbnExpand;
    QToolButton *tbnCollapse;
    QToolButton *tbnUp;
    QToolButton *tbnDown;
    QToolButton *tbnAdd;    // tag 1
    QToolButton *tbnModify; // tag 2
    QToolButton *btnDel;
    QToolButton *tbnSave;
    QToolButton *tbnDelete; // 删行
    QToolButton *tbnPreview;
    QToolButton *tbnPrint;
    QToolButton *tbnExit;
    QTreeWidget *trvSetMeal;
    QMenu *pmnuSetMeal;
    QWidget *pnlGrid;
    TAdvStringGrid *sgdInput;
    QLineEdit *edtCells;

    // Window state.
    QString Period;
    std::optional<QString> RightCode; // the opener's right code, for the exit time
    int FCol = 0;
    int FRow = 1;
    int FVisibleRows = 1;
    std::unique_ptr<TLink> FLink;
    TCailiaoInfo FMaterial;
    TDataSet FLookupData;
    std::unique_ptr<TLantra> FPrint;

    // Handlers.
    void FormShow() override;
    void FormClose() override;
    // The kit's lines changed (or a code typed into the editor) since they were shown or
    // saved: whatever closes the window asks first, as the contents reach the tables only on
    // "保存".
    bool HoldsTypedData() const override;
    // The kit's quantity column.
    QList<TFigureEntry> FigureEntries() const override;
    void tbnExpandClick(QObject *sender);
    void tbnAddClick(int tag);
    void tbnSaveClick();
    void tbnDeleteClick();
    void N1Click();
    void trvSetMealChange(QTreeWidgetItem *node);
    bool FormKeyDown(QKeyEvent *event);
    // The keys of the line grid's editor: Enter looks the material up, moves on or commits
    // the quantity; the arrows move (a quantity committed when left); true for those keys
    // while a kit is chosen.
    bool edtCellsKeyDown(int key);
    void edtCellsChange();
    void sgdInputMouseDown(int col, int row);

    // Routines.
    void AppendLine();
    // Column 0 starts the lookup and gives false; the pick, if any, arrives later. A quantity
    // that is no figure is refused in the column's words (false, the editor keeps the focus
    // and the cell keeps what it held).
    bool CommitCell(int column);
    void SetEditorMode();
    void ClearGrid();
    void PlaceCellEditor();
    void PrintKit(int mode);
    // The grid's lines, row 1 first.
    QList<TKitLine> GridLines() const;

    QTreeWidgetItem *RootNode() const { return m_root; }
    // The selected kit's code; empty for the root or no selection.
    QString SelectedKit() const;
    bool LookupOpen() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool cellEnterKey();
    void commitAndGoOn();
    bool cellRowKey(int step);
    bool cellRightKey();
    bool cellLeftKey();
    // Typed text a code or quantity cell does not take.
    bool refusesTyped(const QString &typed) const;
    void buildControls();
    void selectKitNode(QTreeWidgetItem *node);
    QTreeWidgetItem *addKitNode(const QString &code, const QString &name);
    void lookupMaterial();
    void moveTo(int col, int row);

    QTreeWidgetItem *m_root = nullptr;
    bool m_lookupPending = false;
    // The kit the grid shows, and its filled lines as they were shown.
    QString m_shownKit;
    QList<TKitLine> m_shownLines;
};

extern QPointer<TfrmSetMealArchives> frmSetMealArchives;
