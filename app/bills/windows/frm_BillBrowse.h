// The bill browse windows "入库单查询", "领料单查询", "移库单查询" and "损溢单查询": stored
// bills shown one at a time, laid out like the printed form, stepped through (first, prior,
// next, last) within a date range and the operator's store room, found by number over the
// periods, deleted by their maker, previewed, printed singly or by range and, for in-store
// bills, confirmed.
//
// TfrmBillBrowse does all of it once; the four kinds (frm_BillBrowseKinds.h) give their grid
// columns, head boxes, the loading of their lines, their totals and their print data. What
// else differs between the kinds is the data of BrowseKind().
//
// Drill-down: a query window that wants one bill of one period shown sets the kind's
// g_bLocate... flag, g_sLocatePeriod and g_sLocateBillNo and creates the window (see
// OpenBillDrillDown); it then shows only "预览", "打印" and "退出".
#pragma once

#include "frm_WorkWindow.h"
#include "fun_BillBrowse.h"
#include "fun_BillPrintData.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class QAction;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QTimer;
class QToolBar;
class QToolButton;
class TAdvStringGrid;
class TDMinput;
class TStringGrid;

class TfrmBillBrowse : public TWorkWindow {
    Q_OBJECT
public:
    ~TfrmBillBrowse() override;

    const TBrowseKind &Kind() const { return m_kind; }

    // Controls.
    QToolBar *ToolBar = nullptr;
    QToolButton *btnFirst = nullptr;
    QToolButton *btnFront = nullptr;
    QToolButton *btnNext = nullptr;
    QToolButton *btnEnd = nullptr;
    QToolButton *btnBillNo = nullptr;
    QToolButton *btnDeleteBill = nullptr;
    QToolButton *btnConfirm = nullptr; // in-store only
    QToolButton *btnPreview = nullptr;
    QToolButton *btnPrint = nullptr;
    QToolButton *ToolButton1 = nullptr; // "连打"
    QToolButton *btnNoTax = nullptr;    // in-store only
    QToolButton *btnYesTax = nullptr;   // in-store only
    QToolButton *btnClose = nullptr;
    QLabel *labTitle = nullptr;
    QLabel *labDjh = nullptr;
    QLabel *labnian = nullptr;
    QLabel *labyue = nullptr;
    QLabel *labri = nullptr;
    QLabel *labzdr = nullptr;
    QLabel *labslhj = nullptr;
    QLabel *labjehj = nullptr;
    QLabel *labsjsum = nullptr;
    QLabel *labjshjsmallsum = nullptr;
    QLabel *labjshjbigsum = nullptr;
    QLabel *Labqrbz = nullptr;
    TAdvStringGrid *sgdinput = nullptr;
    QTimer *Timer1 = nullptr;
    // Shows or hides a button of the tool bar.
    void ShowToolButton(QToolButton *button, bool visible);
    // A head box by its name ("edtckmc"); nullptr when the kind has none.
    QLineEdit *Box(const QString &name) const { return m_boxes.value(name); }

    // State.
    QString BillPeriod;    // the period navigation reads
    QString CurrentBillNo; // where navigation stands
    QString DateBegin;     // "yyyymmdd"
    QString DateEnd;
    QString StoreFilter;
    QString ShownPeriod;   // the period of the bill shown (labDjh)
    QByteArray ShownStamp; // the stamp of its rows as loaded, handed back by a delete or confirmation
    bool DrillDown = false;
    // The right code the opener was given; the exit of the operation log is written for it.
    std::optional<QString> RightCode;

    // Routines.
    // Loads and shows the bill; false (the screen as it was, the lines emptied) when the
    // number has no live line in the period.
    bool LoadBill(const QString &period, const QString &number);
    void ClearBill();
    void FindBillInDateRange(const QString &begin, const QString &end, const QString &number);
    TServiceResult DeleteBill();
    TStringGrid *BuildPrintHead() const;
    TStringGrid *BuildPrintLines() const;
    // The texts of the head boxes and labels as they stand.
    TBillHeadTexts HeadTexts() const;

    // Handlers.
    void FormCreate();
    void FormClose() override;
    bool FormKeyDown(QKeyEvent *event);
    void btnFirstClick();
    void btnFrontClick();
    void btnNextClick();
    void btnEndClick();
    void btnBillNoClick();
    void btnDeleteBillClick();
    void btnPreviewClick();
    void btnPrintClick();
    void ToolButton1Click();
    void btnCloseClick();
    void Timer1Timer();

protected:
    // After the totals changed: a total too wide for its column widens the column, and the
    // form with it, so that no total is cut at the column's edge.
    void FitTotals();
    struct TColumnDef {
        QString title;
        int width;
        Qt::Alignment align;
    };
    struct TBoxDef {
        QString name;
        QString label;
        bool wide; // a whole row
    };

    TfrmBillBrowse(TBillKind kind, QWidget *parent);

    // What the kinds give.
    virtual QList<TColumnDef> ColumnDefs() const = 0;
    virtual QList<TBoxDef> BoxDefs() const = 0;
    virtual int PositionColumn() const = 0; // -1: none
    virtual int BatchColumn() const = 0;
    // The stamp of the rows loaded in *stamp (when given).
    virtual bool LoadLines(const QString &period, const QString &number, QByteArray *stamp = nullptr) = 0;
    virtual int LineCount() const = 0;
    // The date of the first line and the head boxes from it.
    virtual QString ShowHead() = 0;
    virtual QStringList GridRow(int line) const = 0;
    virtual void ShowTotals() = 0;
    virtual QStringList PrintHead(const TBillHeadTexts &head) const = 0;
    virtual TPrintRows PrintLines() const = 0;
    // After the lines are shown (the in-store marks).
    virtual void AfterLoad() {}
    // The kinds' own keys (added to the common ones).
    virtual QList<QPair<int, QToolButton *>> CtrlKeys() const { return {}; }

    // The sum of the numbers in a grid column's line rows.
    double SumGridColumn(int column) const;
    // The word of the kind's messages in a text ("已是首号%1!").
    QString Say(const QString &pattern) const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void layoutControls();
    void sizeRows(int lines);
    // The totals under the grid, each with its column.
    QList<QPair<int, QLabel *>> totalsColumns() const;
    void printShown(bool toPrinter);
    bool &drillFlag() const;

    const TBrowseKind &m_kind;
    QHash<QString, QLineEdit *> m_boxes;
    QHash<QToolButton *, QAction *> m_actions;
    QList<QLabel *> m_boxLabels;
    QList<QString> m_boxOrder;
    QList<TBoxDef> m_boxDefs;
    QList<QFrame *> m_frame;
    QLabel *m_amountCaption = nullptr;
    QLabel *m_bigCaption = nullptr;
    QLabel *m_smallCaption = nullptr;
    QLabel *m_makerCaption = nullptr;
    QWidget *m_panel = nullptr;
    TDMinput *m_data = nullptr;
};

// Opens the browse window of the kind on one bill of one period (a drill-down from a query
// or statistics window): sets the kind's drill flag and the two texts, creates the window
// and shows it. The window is the drill-down's own; it does not replace the menu's window.
TfrmBillBrowse *OpenBillDrillDown(TBillKind kind, const QString &period, const QString &number);
