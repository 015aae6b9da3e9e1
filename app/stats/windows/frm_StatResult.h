// The result window every statistics pair shows its rows in.
//
// A work window with the tool bar 查询, 选项, (separator), 预览, 打印, (separator), 退出 and
// any buttons a pair adds; a data grid whose layout is saved under the registry key family
// "Software\Quarn\Morvane\Columns\<grid key>"; an optional panel above the grid for
// condition labels. It logs its entry when created and its exit when closed, with the right
// code of its caption; it saves its column widths when closed. The Ctrl keys are a table:
// Q search, P print, and C/V/X or E/Y/W for column chooser, preview and exit as the pair
// says; the hints always read Ctrl+Q/C/V/P/X.
//
// A search runs through RunSearch: the wait box shows while the pair's UI-free search
// reads its rows; the rows go into the window's data set (kept after the search's work
// tables are gone), the grid shows them, and an empty result says "没有符合条件的记录".
// A click on a sortable title sorts the rows in the window, ascending then descending.
#pragma once

#include "cls_Lantra.h"
#include "dmd_DataModule.h"
#include "frm_WorkWindow.h"
#include "fun_DecimalKind.h"
#include "fun_StatSearch.h"

#include <QDialog>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPaintEvent;
class QTimer;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TDBGridEh;

// A small running search picture: a magnifying glass circling, one step a tick. It moves
// while the event loop runs; a search that holds the loop leaves it on its last picture.
class TSearchAnimation : public QWidget {
public:
    explicit TSearchAnimation(QWidget *parent = nullptr);
    int Frame() const { return m_frame; }
    bool Running() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer *m_timer;
    int m_frame = 0;
};

// The box "正在查询请稍候........" shown while a search runs: no title bar, on top, centred,
// with the running search picture left of the text.
class TfrmSearchWait : public QDialog {
public:
    explicit TfrmSearchWait(QWidget *parent = nullptr);
    TSearchAnimation *aniSearch = nullptr;
    QLabel *lblWait = nullptr;
};

// A key press that a statistics window's controls see runs the window's key handler,
// guarded; true when the handler used it.
bool RunStatWindowKey(QWidget *window, QEvent *event, const std::function<bool(int key, Qt::KeyboardModifiers)> &formKeyDown);

// Puts a statistics window at the top left of the work area with the work area's size and
// logs the entry for the right code of its caption.
void PlaceStatWindow(QWidget *window, const QString &caption);

// Which keys a window answers besides Ctrl+Q and Ctrl+P.
enum class TStatKeys { CVX, EYW };

// One column of a result grid.
struct TStatColumn {
    QString field;
    QString caption;
    bool visible = true;
    bool titleButton = false;                       // sortable by a title click
    enum Footer { None, Sum, Total } footer = None; // Total: the text "合    计"
    QString mask;                                   // display format ("0.00"), empty for texts
    Qt::Alignment alignment = Qt::AlignLeft;
    int width = 80;
};

// A column: visible or hidden at first, sortable by its title, its footer, and the display
// mask of its decimal kind (none for a text column).
TStatColumn StatColumn(const char *field, const char *caption, bool visible = true, bool title = false,
                       TStatColumn::Footer footer = TStatColumn::None, std::optional<DecimalKind> maskKind = std::nullopt);

class TfrmStatCondition;

class TfrmStatResult : public TWorkWindow {
public:
    // extraButton, when given, is the object name and caption of a button the pair adds
    // right after 预览 (no shortcut).
    TfrmStatResult(const QString &caption, const QString &gridKey, TStatKeys keys, QWidget *parent = nullptr,
                   const QPair<QString, QString> &extraButton = {});
    ~TfrmStatResult() override;

    // The registry paths of the layout: "Software\Quarn\Morvane\Columns\<key>\ColWidths" ...
    QString WidthsKey() const;
    QString IndexKey() const;
    QString VisibleKey() const;

    // Set by the opener: the right code logged on entry and exit.
    QString RightCode;

    TDBGridEh *dbgView = nullptr;
    TDataSet rst;
    TLantra Lantra;
    QToolBar *ToolBar = nullptr;
    QToolButton *btnSearch = nullptr;
    QToolButton *btnChoose = nullptr;
    QToolButton *btnPreview = nullptr;
    QToolButton *btnPrint = nullptr;
    QToolButton *btnExit = nullptr;
    // The panel above the grid where a pair puts its condition labels (empty at first).
    QVBoxLayout *TopPanel = nullptr;
    QToolButton *ExtraButton = nullptr;

    // The conditions of the last accepted dialog: each row's state by key, the dates as
    // "YYYYMMDD".
    QMap<QString, stats::TStatCondition> SavedConditions;
    QString BeginDate;
    QString EndDate;
    stats::TStatCondition Saved(const QString &key) const { return SavedConditions.value(key); }
    // The dialog's rows and dates into the saved conditions (texts trimmed when asked), and
    // back into a dialog.
    void SaveConditions(const TfrmStatCondition &dialog, bool trimTexts);
    void FillConditions(TfrmStatCondition &dialog) const;

    virtual void btnSearchClick() = 0;
    void btnChooseClick();
    void btnPreviewClick() { Print(0); }
    void btnPrintClick() { Print(1); }
    void btnExitClick() { close(); }
    // Sorts by the column's field when it has a title button; repeated clicks swap the
    // direction, and the title shows the sort marker of the column and direction.
    void dbgViewTitleBtnClick(int column);
    bool TitleSorting() const { return m_titleSorting; }
    // The key's action, as FormKeyDown would run it: true when a button was clicked.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    // Runs the search with the wait box. On success the rows are shown (after keep(), when
    // given, removed what the window hides) and true returned; an empty result says so. On
    // failure onError gets the words for the user (the database layer's for a failure it
    // recognises, else "查询出错"; the driver's text goes to the log only) and the grid keeps
    // what it showed; a work table that could not be made or filled goes to onFillError when
    // given.
    bool RunSearch(const std::function<stats::TStatRows()> &search, const std::function<void(const QString &)> &onError,
                   const std::function<bool(const stats::TStatRows &, int)> &keep = {},
                   const std::function<void(const QString &)> &onFillError = {});
    // Shows the rows (already filtered) and keeps the current title sort.
    void ShowRows(const stats::TStatRows &rows);

    void FormClose() override;

protected:
    // The columns in their default order; makes the grid's columns and loads the layout.
    void SetColumns(const QList<TStatColumn> &columns);
    // Prints or previews the grid under the head lines (text, kind, alignment) and foot lines.
    struct PrintLine {
        QString text;
        int kind;
        quint8 alignment;
    };
    void PrintGrid(int mode, const QList<PrintLine> &heads, const QList<PrintLine> &foots);
    virtual void Print(int mode) = 0;
    QToolButton *AddButton(const QString &caption, const char *name, const QString &hint);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sortRows();
    void showSortMarker();
    QString m_caption;
    QString m_gridKey;
    TStatKeys m_keys;
    bool m_titleSorting = false;
    QSet<QString> m_sortable;
    QString m_sortField;
    bool m_sortDescending = false;
};
