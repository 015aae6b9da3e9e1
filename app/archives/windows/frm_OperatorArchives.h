// The operator window "操作员档案管理": code, name and store room of the operators of the
// current period, the administrator never among them. A reduced flat archive: only Enter
// commits, Add and Delete act at once, nothing is printed, refreshed or imported, and
// nothing is saved when the window closes. Operators and their rights are otherwise kept
// in the operator administration.
#pragma once

#include "frm_FlatArchiveForm.h"

#include <QPointer>
#include <memory>

class TOperator;

class QListWidget;

class TfrmOperatorArchives : public TFlatArchiveForm {
    Q_OBJECT
public:
    explicit TfrmOperatorArchives(QWidget *parent = nullptr);

    QListWidget *lsbOperator;
    TAdvStringGrid *&sgdOperator = Grid;
    QLineEdit *&edtOperator = Editor;

    void FormClose() override;
    // Only Enter saves a cell here, and the close saves nothing: a cell typed into and not yet
    // saved is asked about, however the window closes.
    bool HoldsTypedData() const override;
    bool GridKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    void GridSelectCell(int col, int row) override;
    void sgdOperatorMouseDown();
    void EditorExit() override;
    void tbAddClick() override;
    void tbDeleteClick() override;
    void lsbOperatorDblClick();
    void lsbOperatorKeyDown(int key);

    bool FillGrid() override;
    QString GetNextCode() override;
    void SaveRow(int row) override;
    bool CodeInUse(const QString &, int) override { return false; }
    bool DeleteCode(const QString &code) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The keys of the grid's editor: the arrows move a row, or a column from the end of the
    // text; Enter stores the cell (a changed code renames the operator) and moves on.
    bool StepRow(int step);
    bool StepColumn(int step);
    bool EnterOperatorCell();
    void OpenList();
    // The operator of the row as the grid holds it, its store room found by name.
    std::unique_ptr<TOperator> RowRecord(int row);
};

// The window while it is open.
extern QPointer<TfrmOperatorArchives> frmOperatorArchives;
