// "会计科目设置": one page per kind of the subject map, each an editable grid. A row is
// saved when the user leaves it (another row, another page, closing); the store decides and
// writes, the window shows its refusals. The row's stored key is remembered when the row is
// entered, so a changed department, code or rate moves the stored row only when it is saved.
#pragma once

#include "frm_WorkWindow.h"
#include "fun_SubjectMapStore.h"

#include <QPointer>
#include <memory>

class QTabWidget;
class QToolButton;
class TAdvStringGrid;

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

    QTabWidget *pclmain = nullptr;
    TAdvStringGrid *Grids[7] = {};
    QToolButton *btninsert = nullptr, *btndelete = nullptr, *btnpreview = nullptr, *btnprint = nullptr,
                *btnclose = nullptr;
    int Page() const;
    TAdvStringGrid *Grid() const { return Grids[Page()]; }

private:
    void LeaveRow(int page, int row);
    bool RowEmpty(int page, int row) const;
    std::unique_ptr<links::SubjectMapStore> m_store;
    links::SubjectMapKey m_key;
    int m_page = 0;
    int m_row = 1;
};

extern QPointer<TFrmAccountantSubjectSetup> FrmAccountantSubjectSetup;
