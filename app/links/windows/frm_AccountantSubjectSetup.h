// "会计科目设置": one page per kind of the subject map, each a grid edited through one
// floating cell editor. Codes and names come from the archive lookups on Enter, subjects from
// the accounting product's subject list; a row is saved when its subject is picked and when
// the user leaves it (another row, another page, closing). The store decides and writes, the
// window shows its refusals. The row's stored key is remembered when the row is entered, so
// a changed department, code or rate moves the stored row only when it is saved.
#pragma once

#include "frm_WorkWindow.h"
#include "fun_SubjectMapStore.h"

#include <QPointer>
#include <functional>
#include <memory>

class QLineEdit;
class QTabWidget;
class QToolButton;
class TAdvStringGrid;
class TDataSet;
class TLink;

class TFrmAccountantSubjectSetup : public TWorkWindow {
    Q_OBJECT
public:
    explicit TFrmAccountantSubjectSetup(QWidget *parent = nullptr);
    ~TFrmAccountantSubjectSetup() override;

    void LoadSubjectMapPage(int kind);
    bool SaveSubjectMapRow(int row);
    void RememberRowKey(int row);
    void btninsertClick();
    void btndeleteClick();
    void PrintSubjectMapPage(int flag);
    void FormClose() override;

    // The cell editor: laid over the current cell; Enter accepts (lookups, save, next row),
    // the arrows move between cells.
    void PlaceCellEditor();
    void FitCellEditor();
    bool AcceptCellEntry();
    bool CheckDuplicateRow(int row, const links::SubjectMapKey &key);
    bool AdvanceToNewRow();
    void GridMouseDown(int page, int col, int row);
    bool LookupPending() const { return m_lookupPending; }
    int CurrentCol() const { return m_col; }
    int CurrentRow() const { return m_row; }

    QTabWidget *pclmain = nullptr;
    QLineEdit *edtCells = nullptr;
    std::unique_ptr<TLink> Link;
    TAdvStringGrid *Grids[7] = {};
    QToolButton *btninsert = nullptr, *btndelete = nullptr, *btnpreview = nullptr, *btnprint = nullptr, *btnclose = nullptr;
    int Page() const;
    TAdvStringGrid *Grid() const { return Grids[Page()]; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void LeaveRow(int page, int row);
    void EditorToCell();
    bool EditorKey(int key);
    // The arrows of the cell editor: across from that end of the text (false: the editor's
    // own), a row up or down once the row shown is no duplicate.
    bool EditorColumnKey(int step);
    bool EditorRowKey(int step);
    QPoint ListPlace(int col, int row) const;
    // Runs apply once the lookup has settled: at once, or when its list closes.
    void FinishLookup(const std::function<void()> &apply);
    void ApplyCellRules();
    QList<links::SubjectMapKey> OtherKeys(int row) const;
    bool RowEmpty(int page, int row) const;
    std::unique_ptr<links::SubjectMapStore> m_store;
    links::SubjectMapKey m_key;
    int m_page = 0;
    int m_row = 1;
    int m_col = 0;
    bool m_lookupPending = false;
    std::unique_ptr<TDataSet> adsInput;
};

extern QPointer<TFrmAccountantSubjectSetup> FrmAccountantSubjectSetup;
