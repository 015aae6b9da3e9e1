// The result window both ledgers show their rows in: a work window with the tool bar 查询,
// 预览, 打印, the ledger's own buttons and 退出 (Ctrl+Q, Ctrl+V, Ctrl+P, Ctrl+X), a header
// panel with the ledger's labels, and the string grid with its two-line titles. It logs its
// entry and exit for the right code of its caption and keeps no layout.
#pragma once

#include "cls_Lantra.h"
#include "frm_WorkWindow.h"
#include "fun_LedgerBase.h"

#include <functional>

class QGridLayout;
class QLabel;
class QToolBar;
class QToolButton;
class TAdvStringGrid;

class TfrmLedgerWindow : public TWorkWindow {
public:
    TfrmLedgerWindow(const QString &caption, const QString &title, const QList<int> &widths, const QList<int> &rightAligned, int rowHeight,
                     QWidget *parent = nullptr);
    ~TfrmLedgerWindow() override;

    TAdvStringGrid *asg = nullptr;
    QToolBar *ToolBar = nullptr;
    QToolButton *btnSearch = nullptr, *btnPreview = nullptr, *btnPrint = nullptr, *btnExit = nullptr;
    // Where the ledger puts its header labels.
    QGridLayout *HeaderLayout = nullptr;
    TLantra Lantra;
    // The drill-down keys of the rows shown (data row r has Keys[r - 1]).
    QStringList Keys;

    virtual void btnSearchClick() = 0;
    virtual void Print(int mode) = 0;
    // Ctrl+Q/V/P/X click their buttons; true when a key was used.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Empties the grid, keeping its titles.
    void ClearGrid();
    // Shows the ledger's titles, rows and keys.
    void ShowGrid(const stats::TLedgerGrid &grid);
    void FormClose() override;
    // Runs the build with the wait box and the hourglass, handing it a new work-table base;
    // false when a statement failed.
    bool BuildWithWaitBox(const std::function<stats::TStatRows(const QString &workBase)> &build, stats::TStatRows &rows);
    // Runs the work with the wait box and the hourglass; false when a statement failed.
    bool RunWithWaitBox(const std::function<void()> &work);

protected:
    // A button of the ledger's own before 退出.
    QToolButton *AddButton(const QString &caption, const char *name);
    // A caption and its value label in the header.
    QLabel *AddHeaderLabel(int row, int column, const QString &caption, const char *name);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_caption;
    QAction *m_exitAction = nullptr;
};
