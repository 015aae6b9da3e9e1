// The result window of the detail queries, set up from a description of its pair.
//
// It holds the conditions of the last accepted run; "条件" shows the condition dialog
// (the first time the one its menu command showed), reads it, runs one statement over the
// periods of the dates and fills the grid once; the footers sum; a title click sorts the
// rows already read; "选项" opens the column chooser; "预览" and "打印" go through the
// print bridge; a double click on a row opens its bill; the column layout is saved under
// the grid's key. Closing saves the widths and logs the exit.
#pragma once

#include "dmd_DataModule.h"
#include "frm_QueryCondition.h"
#include "frm_WorkWindow.h"
#include "fun_DecimalKind.h"
#include "fun_QueryBuilder.h"

#include <QMap>
#include <QSet>
#include <functional>
#include <memory>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TDBGridEh;
class TLantra;

struct TGridColumn {
    QString field;
    QString caption;
    bool sum = false;
    bool titleButton = true; // the title sorts
};

struct TResultSpec {
    QString caption; // the window's caption, also its right's caption
    QString gridKey; // the layout's key under "Columns"
    QString chooserCaption = QStringLiteral("选项");
    QString printTitle;
    QString drillCaption; // the browse window a double click opens; empty for none
    QString drillDateField;
    QList<TGridColumn> columns;
    QList<QPair<QString, DecimalKind>> formats; // field and the decimal kind of its mask
    std::function<query::TQueryDef(const query::TQueryConditions &conds, int preset)> def;
    QString errorMessage = QStringLiteral("数据库查询异常!");
    bool prepareFooter = false;       // footers prepared after every "条件"
    bool columnMoved = false;         // a dragged column prepares the footers again
    bool countDate = false;           // one count date instead of a range
    bool keepCategory = false;        // a typed category other than the three keeps the last one
    bool prefillCategory = true;      // a later dialog shows the held category
    bool prefillFromAccepted = false; // a later dialog shows the last accepted values, even after a cancel
    bool filter = false;              // "过滤" hides rows whose book quantity and amount are zero
    bool printFooter = true;          // printing puts "合计" under the first column for the print
    bool logStamps = false;           // the dates are held as log stamps, whole days
    bool noFooter = false;
    bool cleanButton = false; // "清除"
    bool listOnly = false;    // no conditions and no memo: the rows as the window opens
    QString noPeriodMessage;  // shown when no period holds the dates; none when empty
    TConditionSpec conditions;
};

class TQueryResultWindow : public TWorkWindow {
public:
    explicit TQueryResultWindow(const TResultSpec &spec, QWidget *parent = nullptr);
    ~TQueryResultWindow() override;

    const TResultSpec &Spec() const { return FSpec; }
    // The dialog the menu command showed; the first "条件" reads it and frees it.
    void TakeFirstDialog(std::unique_ptr<TQueryConditionDialog> dialog);
    // Shows the columns of an in-store preset (by position) and binds the double click.
    void ApplyPreset(int preset);

    void btnsearchClick();
    // Runs the held conditions over the periods of the held dates, or over the given ones.
    void RunSearch(const QStringList &periods = {});
    virtual void btncleanClick() {}
    // Empties the memo and writes its date line.
    void WriteDateLine(const QString &beginText, const QString &endText);
    void PrintResultGrid(int toPrinter);
    void btnchooseClick();
    void btnfilterClick();
    void sgdviewTitleBtnClick(int column);
    void sgdviewDblClick();
    void sgdviewColumnMoved(int from, int to);

    const query::TQueryConditions &Held() const { return FHeld; }
    int HeldPreset() const { return FPreset; }
    QString LastPeriods() const { return FPeriods; }
    bool DrillBound() const { return FDrillBound; }
    QString KeyPath(const QString &leaf) const;
    // A dialog for a later "条件", prefilled from the held conditions.
    std::unique_ptr<TQueryConditionDialog> MakePrefilledDialog();

    QPushButton *btnsearch = nullptr;
    QPushButton *btnchoose = nullptr;
    QPushButton *btnpreview = nullptr;
    QPushButton *btnprint = nullptr;
    QPushButton *btnfilter = nullptr;
    QPushButton *btnclean = nullptr;
    QPushButton *btnexit = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QProgressBar *Animate1 = nullptr;
    TDBGridEh *sgdview = nullptr;
    TDataSet Data;

    void FormClose() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void AfterRun();
    query::TQueryConditions &HeldForChange() { return FHeld; }

private:
    void ReadDialog(TQueryConditionDialog &dlg);

    TResultSpec FSpec;
    std::unique_ptr<TLantra> FLantra;
    std::unique_ptr<TQueryConditionDialog> FFirstDialog;
    query::TQueryConditions FHeld;
    int FPreset = 0;
    bool FFirstRun = false;
    bool FDrillBound = true;
    bool FFilterOn = false;
    QString FPeriods;
    QString FRightCode;
    QMap<QString, bool> FSortAscending;
    query::TQueryConditions FAccepted; // the conditions of the last run a dialog was accepted for
};
