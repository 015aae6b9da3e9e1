#include "frm_AccountantSubjectSetup.h"

#include "AdvGrids.h"
#include "MsgBox.h"
#include "cls_Lantra.h"
#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TFrmAccountantSubjectSetup> FrmAccountantSubjectSetup;

namespace {

struct PageColumns {
    QList<QPair<const char *, int>> columns;
};

const PageColumns kPages[7] = {
    {{{"部门编码", 90}, {"部门名称", 144}, {"银行账号", 177}, {"银行名称", 179}, {"科目代码", 138}}},
    {{{"部门编码", 95}, {"部门名称", 158}, {"供应商编码", 101}, {"供应商名称", 194}, {"科目代码", 158}}},
    {{{"部门编码", 89}, {"部门名称", 158}, {"材料编码", 107}, {"材料名称", 255}, {"科目代码", 117}}},
    {{{"税率(%)", 134}, {"科目代码", 119}}},
    {{{"部门编码", 100}, {"部门名称", 158}, {"材料编码", 101}, {"材料名称", 207}, {"科目代码", 158}}},
    {{{"部门编码", 103}, {"部门名称", 197}, {"材料编码", 109}, {"材料名称", 218}, {"科目代码", 110}}},
    {{{"科目代码", 122}}},
};

// The grid row as the store takes it.
links::SubjectMapRow rowOf(TAdvStringGrid *g, int page, int row)
{
    if (page == 3)
        return {QString(), QString(), g->Cells(0, row).trimmed(), QString(), g->Cells(1, row).trimmed()};
    if (page == 6)
        return {QString(), QString(), QString(), QString(), g->Cells(0, row).trimmed()};
    return {g->Cells(0, row).trimmed(), g->Cells(1, row).trimmed(), g->Cells(2, row).trimmed(),
            g->Cells(3, row).trimmed(), g->Cells(4, row).trimmed()};
}

} // namespace

TFrmAccountantSubjectSetup::TFrmAccountantSubjectSetup(QWidget *parent) : TWorkWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("会计科目设置"));
    resize(774, 418);
    m_store = std::make_unique<links::SubjectMapStore>(DM->g_conn);
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    const auto button = [&](const QString &text) {
        auto *b = new QToolButton(bar);
        b->setText(text);
        bar->addWidget(b);
        return b;
    };
    btninsert = button(QStringLiteral("插行"));
    btndelete = button(QStringLiteral("删行"));
    btnpreview = button(QStringLiteral("预览"));
    btnprint = button(QStringLiteral("打印"));
    btnclose = button(QStringLiteral("退出"));
    outer->addWidget(bar);
    pclmain = new QTabWidget(this);
    for (int page = 0; page < 7; ++page) {
        auto *g = new TAdvStringGrid(pclmain);
        const auto &cols = kPages[page].columns;
        g->SetColCount(int(cols.size()));
        g->SetRowCount(2);
        g->SetFixedCols(0);
        g->SetFixedRows(1);
        g->SetDefaultRowHeight(20);
        g->SetTitle3D(false);
        g->SetOptions(g->Options() | goEditing | goVertLine | goHorzLine | goAlwaysShowEditor);
        g->Columns()->Clear();
        for (const auto &c : cols)
            g->Columns()->Add()->Title()->SetCaption(QString::fromUtf8(c.first));
        g->SetColCount(int(cols.size()));
        for (int c = 0; c < cols.size(); ++c)
            g->SetColWidths(c, cols[c].second);
        g->OnSelectCell = [this, page](QObject *, int, int row, bool &can) {
            if (page != Page() || row == m_row)
                return;
            // Leaving a row saves it; a refusal keeps the user on it.
            if (!RowEmpty(page, m_row) && !SaveSubjectMapRow(m_row)) {
                can = false;
                return;
            }
            RememberRowKey(row);
        };
        Grids[page] = g;
        pclmain->addTab(g, links::SubjectPageCaption(page));
        LoadSubjectMapPage(page);
    }
    // The pending-loss page is loaded but not reached.
    pclmain->setTabVisible(5, false);
    outer->addWidget(pclmain);
    connect(pclmain, &QTabWidget::currentChanged, this, [this](int page) {
        LeaveRow(m_page, m_row);
        m_page = page;
        m_row = 1;
        RememberRowKey(1);
    });
    connect(btninsert, &QToolButton::clicked, this, &TFrmAccountantSubjectSetup::btninsertClick);
    connect(btndelete, &QToolButton::clicked, this, &TFrmAccountantSubjectSetup::btndeleteClick);
    connect(btnpreview, &QToolButton::clicked, this, [this] { PrintSubjectMapPage(0); });
    connect(btnprint, &QToolButton::clicked, this, [this] { PrintSubjectMapPage(1); });
    connect(btnclose, &QToolButton::clicked, this, &QWidget::close);
    RememberRowKey(1);

    QString message;
    if (!m_store->LoadSubjects(DM->conn_Account, &message))
        mv::showInfo(message.isEmpty() ? QStringLiteral("由于连接会计核算服务器失败，请先进行财务系统路径设置！") : message,
                     QStringLiteral("提示"), this);
}

TFrmAccountantSubjectSetup::~TFrmAccountantSubjectSetup() = default;

int TFrmAccountantSubjectSetup::Page() const
{
    return pclmain ? pclmain->currentIndex() : 0;
}

void TFrmAccountantSubjectSetup::LoadSubjectMapPage(int kind)
{
    TAdvStringGrid *g = Grids[kind];
    const QList<links::SubjectMapRow> rows = m_store->Load(kind, g_sCurPeriod);
    if (rows.isEmpty())
        return;
    g->SetRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        const links::SubjectMapRow &r = rows[i];
        const QStringList cells = kind == 3 ? QStringList{r.code, r.subject}
                                  : kind == 6 ? QStringList{r.subject}
                                              : QStringList{r.dept, r.deptName, r.code, r.codeName, r.subject};
        for (int c = 0; c < cells.size(); ++c)
            g->SetCells(c, i + 1, cells[c]);
    }
}

bool TFrmAccountantSubjectSetup::RowEmpty(int page, int row) const
{
    TAdvStringGrid *g = Grids[page];
    if (row < 1 || row >= g->RowCount())
        return true;
    for (int c = 0; c < g->ColCount(); ++c)
        if (!g->Cells(c, row).trimmed().isEmpty())
            return false;
    return true;
}

void TFrmAccountantSubjectSetup::RememberRowKey(int row)
{
    m_row = row;
    const links::SubjectMapRow r = rowOf(Grid(), Page(), row);
    // A row whose subject is empty was never stored under its key.
    m_key = r.subject.isEmpty() ? links::SubjectMapKey() : links::SubjectMapKey{r.dept, r.code};
}

bool TFrmAccountantSubjectSetup::SaveSubjectMapRow(int row)
{
    const int page = Page();
    const links::SubjectMapRow r = rowOf(Grids[page], page, row);
    links::SubjectSaveResult result;
    try {
        result = m_store->Save(page, m_key, r);
    } catch (const mv::DbError &e) {
        mv::showError(e.message(), QStringLiteral("错误"), this);
        return false;
    }
    if (!result.message.isEmpty()) {
        mv::showInfo(result.message, result.caption, this);
        return false;
    }
    if (result.saved)
        m_key = {r.dept, r.code};
    return true;
}

// Leaving a row (page change, closing): its save runs whatever it answers; a row without a
// subject then gives up the row stored under its remembered key.
void TFrmAccountantSubjectSetup::LeaveRow(int page, int row)
{
    if (RowEmpty(page, row))
        return;
    const int current = pclmain->currentIndex();
    pclmain->blockSignals(true);
    pclmain->setCurrentIndex(page);
    SaveSubjectMapRow(row);
    const links::SubjectMapRow r = rowOf(Grids[page], page, row);
    if (page != 6 && r.subject.isEmpty() && (!m_key.dept.isEmpty() || !m_key.code.isEmpty()))
        m_store->Remove(page, m_key);
    pclmain->setCurrentIndex(current);
    pclmain->blockSignals(false);
}

void TFrmAccountantSubjectSetup::btninsertClick()
{
    if (Page() == 6)
        return;
    Grid()->InsertRow(qMax(1, Grid()->Row()));
    RememberRowKey(qMax(1, Grid()->Row()));
}

void TFrmAccountantSubjectSetup::btndeleteClick()
{
    TAdvStringGrid *g = Grid();
    const int row = g->Row();
    if (!RowEmpty(Page(), row)) {
        if (mv::messageBox(QStringLiteral("是否确认删除该行?"), QStringLiteral("删除记录"), mv::MB_YESNO | mv::MB_DEFBUTTON2,
                           mv::MB_ICONQUESTION, this) != mv::IDYES)
            return;
        const links::SubjectMapRow r = rowOf(g, Page(), row);
        m_store->Remove(Page(), {r.dept, r.code});
    }
    if (g->RowCount() > 2) {
        g->RemoveRow(row);
    } else {
        for (int c = 0; c < g->ColCount(); ++c)
            g->SetCells(c, 1, QString());
    }
    RememberRowKey(qMin(row, g->RowCount() - 1));
}

void TFrmAccountantSubjectSetup::PrintSubjectMapPage(int flag)
{
    TLantra lantra;
    lantra.AddHeadLine(links::SubjectPrintTitle(Page()), 1, 1);
    lantra.AddFootLine(QStringLiteral("制表：        "), 0, 2);
    lantra.PrintAdvGrid(Grid(), flag, -1);
}

void TFrmAccountantSubjectSetup::FormClose()
{
    LeaveRow(Page(), m_row);
    LogFunctionExit(GetRightCodeByName(windowTitle()));
}
