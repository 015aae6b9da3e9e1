// What the purchase-side browse windows share: one stored bill of a period at a time, read
// only. The window keeps the browsed period, a date range, a code filter and the shown number;
// it steps through the live bills of its kind (首单, 前单, 后单, 末单), deletes the shown bill
// (current period, its maker only), and runs its tool buttons from a key table. Opened from a
// query row (drill-down) it starts on the given bill with an unbounded date range and keeps
// only 预览, 打印 and 退出: the other buttons are hidden and their keys do nothing. A window
// whose opener logged its entry logs its exit; a drill-down window logs neither.
#pragma once

#include "cls_InStore.h"
#include "frm_WorkWindow.h"
#include "fun_ShortcutKeys.h"

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QTimer;
class TAdvStringGrid;
class QToolBar;
class QToolButton;

class TPurchaseBrowseWindow : public TWorkWindow {
    Q_OBJECT

public:
    QToolBar *ToolBar1 = nullptr;
    // Confirms the bill-print library's dialog during a batch print (1000 ms).
    QTimer *Timer1 = nullptr;
    // The right code the opener logged the entry under; none for a drill-down window.
    std::optional<QString> RightCode;

    QString FPeriod, FDateFrom, FDateTo, FFilter, FNumber;
    TInStoreRecords FLines;
    QByteArray FStamp; // the shown bill's stamp as loaded, handed back by 删单
    bool FDrillDown = false;

    // Loads and shows one bill; false (after the message) when there is none, the shown bill
    // staying.
    virtual bool LoadBill(const QString &period, const QString &number, const QString &filter, const QString &dateTo,
                          const QString &dateFrom) = 0;

    void StepFirst();
    void StepPrior();
    void StepNext();
    void StepLast();
    // 删单: the checks, the question, the deletion, then the next bill, else the last, else an
    // empty window.
    void DeleteShownBill();
    // 单号: a number over the periods of a date range; the first period that holds it is browsed.
    void FindBillByNumber();
    // 连打: every live bill of a range of the current period, printed in turn; the browse
    // position stays, the window shows the last bill printed.
    void BatchPrint();
    void CloseWindow();

    bool FormKeyDown(QKeyEvent *event);
    void FormClose() override;

protected:
    // kind: the purchase bill kind; drillFlag: the program-wide flag of this window kind.
    TPurchaseBrowseWindow(QWidget *parent, const QString &caption, int kind, bool &drillFlag);

    QToolButton *AddButton(const QString &caption, const char *name, const QString &hint, const std::function<void()> &click);
    void AddSeparator();
    // The white panel under the tool bar with the form's heading; labels and read-only edits on it.
    QWidget *AddPaperPanel(const char *name, const QString &heading, int headingLeft, const QSize &minimum);
    static QLabel *PanelLabel(QWidget *panel, const QString &text, int x, int y, int width = 80);
    static QLineEdit *ReadOnlyEdit(QWidget *panel, int x, int y, int width);
    struct TGridColumn {
        const char *title;
        int width;
        Qt::Alignment alignment;
    };
    // The line grid "sgdinput" at (x, y): a title row and six line rows of 20 pixels, sized
    // to its columns, a vertical scroll bar only.
    static TAdvStringGrid *AddLineGrid(QWidget *panel, const QList<TGridColumn> &columns, int x, int y);
    // The line grid with its totals under it, each over its column: a figure too wide for its
    // column (a cell, or a total after FitGridTotals) widens the column and the grid, the
    // totals follow their columns, and the panel and the window grow to hold the grid.
    void FollowGridFigures(TAdvStringGrid *grid, const QList<QPair<int, QLabel *>> &totals);
    // After the totals changed: a total too wide for its column widens the column.
    void FitGridTotals();
    // A column's title.
    static void SetColumnTitle(TAdvStringGrid *grid, int column, const QString &title);
    // Shows lines rows (7 rows at least) and empties every line cell.
    static void ClearLineGrid(TAdvStringGrid *grid, int lines);
    void SetKeys(const TShortcutTable &keys) { m_keys = keys; }
    // Sets period, range, filter and number for the menu or the drill-down, loads the bill,
    // and reduces the tool bar of a drill-down window to the buttons given.
    void StartBrowse(const QString &filter, const QList<QToolButton *> &drillButtons);
    // Empties the head and the grid.
    virtual void ClearShown() = 0;
    // The number the shown bill carries.
    virtual QString ShownNumber() const = 0;
    // Prints the shown bill (toPrinter) or previews it.
    virtual void PrintShown(bool toPrinter) = 0;
    // Where the focus goes after 单号.
    virtual QWidget *FocusAfterFind() const { return nullptr; }
    // 删单 on a bill of another period; whether only its maker deletes; after the last bill
    // of the range is deleted.
    virtual QString OutsidePeriodMessage() const;
    virtual bool DeleteByMakerOnly() const { return true; }
    virtual QString NothingLeftMessage() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step(const QString &found, const char *endMessage);
    void gridWidened(int growth);
    TAdvStringGrid *m_figureGrid = nullptr;
    QList<QPair<int, QLabel *>> m_gridTotals;
    int m_kind;
    bool &m_drillFlag;
    TShortcutTable m_keys;
};
