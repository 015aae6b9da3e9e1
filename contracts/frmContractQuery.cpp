/*
 * Lists the contracts that match gsQueryCondition and lets the user query again, preview one
 * contract or print the list. The caller sets start, title, operator and connection, then calls
 * FormLoad, which places the window and fills the grid. m_rows holds the contracts found, while
 * the grid may show a blank row besides; the contract's id travels in the first cell of its row.
 * Printing copies the grid's texts into a separate print grid, with column widths measured by the
 * same functions as on screen.
 */
#include "frmContractQuery.h"

#include "Database.h"
#include "DrawTarget.h"
#include "Lantra.h"
#include "MsgBox.h"
#include "fun_QueryList.h"
#include "frmQuerySet.h"
#include "mdlPrintProgram.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolBar>

namespace dorvell {

namespace {

// Caption and key of each button; the key becomes the action's object name and is what
// Toolbar1ButtonClick compares.
const char *const kButtons[][2] = {
    {"查询", "Query"}, {"详细", "KeyContractPreview"}, {"预览", "Preview"}, {"打印", "Print"}, {"退出", "Exit"}};

} // namespace

frmContractQuery::frmContractQuery(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmContractQuery"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    // False is passed wherever the measure is vertical, here and in the other twips conversions.
    setMinimumSize(TwipsToPixels(5000), TwipsToPixels(3000, false));

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const auto &b : kButtons) {
        QAction *action = Toolbar1->addAction(QString::fromUtf8(b[0]));
        const QString key = QString::fromLatin1(b[1]);
        action->setObjectName(key);
        connect(action, &QAction::triggered, this, [this, key] { Toolbar1ButtonClick(key); });
    }

    fraResult = new QGroupBox(QStringLiteral("查询结果"), this);
    fraResult->setObjectName(QStringLiteral("fraResult"));
    flgResult = new QTableWidget(fraResult);
    flgResult->setObjectName(QStringLiteral("flgResult"));
    flgResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    flgResult->setSelectionBehavior(QAbstractItemView::SelectRows);
    flgResult->setSelectionMode(QAbstractItemView::SingleSelection);
    flgResult->verticalHeader()->hide();
    flgResult->horizontalHeader()->setHighlightSections(false);
    // The list's font is the print engine's data font, so the fitted widths carry over to
    // the printed list.
    QFont listFont;
    listFont.setFamilies(lantra::fontFamiliesFor(QStringLiteral("宋体")));
    listFont.setPointSize(9);
    flgResult->setFont(listFont);
    connect(flgResult, &QTableWidget::cellDoubleClicked, this, [this] { ShowSelectedContract(); });
    resize(TwipsToPixels(9000), TwipsToPixels(6000, false));
}

frmContractQuery::~frmContractQuery()
{
    // Run through the dialog seam a window may go without being closed.
    FormTerminate();
}

QAction *frmContractQuery::Button(const QString &key) const
{
    return Toolbar1->findChild<QAction *>(key);
}

void frmContractQuery::FormLoad()
{
    setWindowTitle(gsTitle + QStringLiteral("合同查询"));
    // The frame's corner on the rectangle's corner, as the window's own Move places it.
    move(TwipsToPixels(start.iStartLeft), TwipsToPixels(start.iStartTop, false));
    // A start rectangle smaller than the minimum, or empty, opens at the minimum size.
    resize(qMax(TwipsToPixels(start.iStartWidth), minimumWidth()), qMax(TwipsToPixels(start.iStartHeight, false), minimumHeight()));
    // Qt holds back the resize event of a hidden window until it is shown, so the layout is run by
    // hand. LoadResultList fits the columns to the grid's width and needs it to be final.
    FormResize();
    LoadResultList();
}

// Fills the grid anew from the present condition; FormLoad and QueryAgain both use it.
void frmContractQuery::LoadResultList()
{
    const QStringList titles = QueryListTitles();
    // clear also removes the column titles, so they are set again each time.
    flgResult->clear();
    flgResult->setColumnCount(int(titles.size()));
    flgResult->setHorizontalHeaderLabels(titles);
    // One blank row stays when nothing is found, so the row count does not tell whether there are
    // results; m_rows does.
    flgResult->setRowCount(1);
    m_rows.clear();
    if (gcnCM && gsQueryCondition) {
        const ContractListResult result = ContractStore(*gcnCM).ListContracts(*gsQueryCondition);
        // A failed read is reported, then the list is filled with whatever rows came back.
        if (!result.ok)
            mv::messageBox(result.message, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONWARNING, this);
        m_rows = result.rows;
    }
    if (!m_rows.isEmpty())
        flgResult->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        // The number passed for the row counts from 1, while r counts from 0.
        const QStringList cells = QueryListCells(r + 1, m_rows[r]);
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(c == 0 ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
            // Kept out of sight in the first cell, where ShowSelectedContract reads it back.
            if (c == 0)
                item->setData(Qt::UserRole, m_rows[r].id);
            flgResult->setItem(r, c, item);
        }
    }
    // Selects the first row so that a contract can be opened at once. On an empty list the blank
    // row has no item, which ShowSelectedContract takes as nothing selected.
    flgResult->setCurrentCell(0, 0);
    FitResultColumns();
}

// Measures every text in twips, the titles first and then the rows, so a grid of 2 rows and 3
// columns gives 3 lists of 3 widths. A missing title or cell counts as an empty text.
QList<QList<int>> frmContractQuery::ListTextWidths() const
{
    const QFontMetrics metrics(flgResult->font());
    const int cols = flgResult->columnCount();
    QList<QList<int>> widths;
    QList<int> titleRow;
    for (int c = 0; c < cols; ++c) {
        const QTableWidgetItem *title = flgResult->horizontalHeaderItem(c);
        titleRow.append(PixelsToTwips(metrics.horizontalAdvance(title ? title->text() : QString())));
    }
    widths.append(titleRow);
    for (int r = 0; r < flgResult->rowCount(); ++r) {
        QList<int> row;
        for (int c = 0; c < cols; ++c) {
            const QTableWidgetItem *item = flgResult->item(r, c);
            row.append(PixelsToTwips(metrics.horizontalAdvance(item ? item->text() : QString())));
        }
        widths.append(row);
    }
    return widths;
}

// Passes the grid's own width as the room to share out; PrintQueryList passes 0 instead and gets
// the widths without that share.
void frmContractQuery::FitResultColumns()
{
    const int cols = flgResult->columnCount();
    const QList<int> fitted = FitColumnWidths(ListTextWidths(), cols, PixelsToTwips(flgResult->width()));
    for (int c = 0; c < cols; ++c)
        flgResult->setColumnWidth(c, TwipsToPixels(fitted[c]));
}

void frmContractQuery::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

// Lays out tool bar, frame and grid by hand, as there is no layout manager. At 15 twips a pixel
// the grid starts 8 pixels into the frame and is 16 narrower, so a frame of 600 pixels holds a
// grid of 584.
void frmContractQuery::FormResize()
{
    Toolbar1->setGeometry(0, 0, width(), Toolbar1->sizeHint().height());
    const int left = TwipsToPixels(20);
    const int top = Toolbar1->height() + TwipsToPixels(20, false);
    const int frameWidth = width() - left - TwipsToPixels(120);
    const int frameHeight = height() - top - TwipsToPixels(400, false);
    // In a very small window the frame and grid keep their last place rather than take a negative
    // size.
    if (frameWidth <= 0 || frameHeight <= 0)
        return;
    fraResult->setGeometry(left, top, frameWidth, frameHeight);
    // The floor of 1 covers a frame narrower than its borders: 10 pixels less 16 would give -6.
    flgResult->setGeometry(TwipsToPixels(120), TwipsToPixels(240, false), qMax(1, frameWidth - TwipsToPixels(240)),
                           qMax(1, frameHeight - TwipsToPixels(360, false)));
    FitResultColumns();
}

void frmContractQuery::Toolbar1ButtonClick(const QString &key)
{
    if (key == QStringLiteral("Query"))
        QueryAgain();
    else if (key == QStringLiteral("KeyContractPreview"))
        ShowSelectedContract();
    else if (key == QStringLiteral("Preview"))
        PrintQueryList(0);
    else if (key == QStringLiteral("Print"))
        PrintQueryList(1);
    else if (key == QStringLiteral("Exit"))
        reject();
}

void frmContractQuery::QueryAgain()
{
    // Emptied so that a cancelled dialog can be told from an answered one. On cancel the list on
    // screen stays as it was.
    gsQueryCondition.reset();
    frmQuerySet dialog(this);
    dialog.start = {PixelsToTwips(x()), PixelsToTwips(y(), false), PixelsToTwips(width()), PixelsToTwips(height(), false)};
    dialog.FormLoad();
    mv::execDialog(&dialog);
    if (gsQueryCondition)
        LoadResultList();
}

void frmContractQuery::ShowSelectedContract()
{
    // Checked before the database is read, since the preview opens in the print program.
    if (!CheckPrintProgram())
        return;
    const int row = flgResult->currentRow();
    // The item is null on the blank row of an empty list, so nothing opens.
    const QTableWidgetItem *key = row >= 0 ? flgResult->item(row, 0) : nullptr;
    if (!key || !gcnCM)
        return;
    const ContractPrintCopy copy = ContractStore(*gcnCM).LoadContractCopy(key->data(Qt::UserRole).toLongLong());
    if (!copy.ok) {
        mv::messageBox(copy.message, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONWARNING, this);
        return;
    }
    // A contract no longer there since the list was read opens nothing and gives no message.
    if (!copy.found)
        return;
    const PageMargins &m = copy.margins;
    StartPrintProgram(copy.templateName, copy.body, kPreviewSwitchCapital, {m.left, m.top, m.right, m.bottom});
}

// A flag of 0 previews and other values print; all else is the same for both. The test is on
// m_rows because the grid has a row even when empty.
void frmContractQuery::PrintQueryList(int flag)
{
    if (m_rows.isEmpty()) {
        mv::messageBox(QStringLiteral("无数据可供预览!"), QStringLiteral("提示窗"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return;
    }
    try {
        // Held in a member, so the grid outlives this method; the next preview or print replaces
        // it.
        msfPreview = std::make_shared<lantra::FlexGrid>();
        lantra::FlexGrid &grid = *msfPreview;
        const int cols = flgResult->columnCount();
        grid.setCols(cols);
        // One row more than the list, for the titles: 12 contracts give 13 rows, and list row r
        // lands in grid row r + 1.
        grid.setRows(flgResult->rowCount() + 1);
        // The columns print as wide as their texts: the share of the window's spare width
        // would only make the engine narrow every column to the paper, and cut the dates
        // and types of a wide window's list in two.
        const QList<int> widths = FitColumnWidths(ListTextWidths(), cols, 0);
        for (int c = 0; c < cols; ++c) {
            grid.setColAlignment(c, c == 0 ? lantra::flexAlignRightCenter : lantra::flexAlignLeftCenter);
            grid.setColWidth(c, widths[c]);
            const QTableWidgetItem *title = flgResult->horizontalHeaderItem(c);
            grid.setTextMatrix(0, c, title ? title->text() : QString());
            for (int r = 0; r < flgResult->rowCount(); ++r) {
                const QTableWidgetItem *item = flgResult->item(r, c);
                grid.setTextMatrix(r + 1, c, item ? item->text() : QString());
            }
        }
        lantra::clsPrint print;
        print.setAdoDBConnect(gcnCM);
        // The four names are globals that must be set before this window prints;
        // clsContract::ShowQuery fills them.
        print.SetTable(gsPrnPrj, gsPrnHead, gsPrnFoot, gsPrnCol);
        print.setDataSource(msfPreview);
        print.setFormID(giFormID);
        print.AddHead(gsTitle + QStringLiteral("合同查询结果"), true, true, QStringLiteral("1,0,宋体,15,0,0,255,"), 1, 0, 10, false);
        print.AddHead(QStringLiteral("第<当前页号>／<总页号>页"), true, true, QStringLiteral("0,0,宋体,9,0,0,0,"), 2, 0, 1, false);
        print.AddFoot(QStringLiteral("制表: ") + gsOperator, true, true, QStringLiteral("0,0,宋体,9,0,0,0,"), 2, 0, 1, false);
        print.setFixCols(0);
        print.setSpRow(false);
        print.setSpaceRowIsNewPage(false);
        print.setColOfSpace(1);
        print.setSalaryWay(false);
        const bool started = flag != 0 ? print.StartPrint() : print.StartPreview();
        // The engine says why a print could not start, rather than nothing happening.
        if (!started)
            mv::messageBox(QStringLiteral("打印出错：") + print.ErrorDescription(), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONWARNING,
                           this);
    } catch (const lantra::EngineError &error) {
        // Engine errors bring their own description; other exceptions are put into words by
        // plainFailureText. Neither leaves the button's handler.
        mv::messageBox(QStringLiteral("打印出错：") + error.description(), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONWARNING, this);
    } catch (const std::exception &error) {
        mv::messageBox(QStringLiteral("打印出错：") + mv::plainFailureText(error), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONWARNING,
                       this);
    }
}

// Called from both done and the destructor; the flag lets the previews be ended once, whichever
// comes first.
void frmContractQuery::FormTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    EndPreviewsOfWindow();
}

void frmContractQuery::done(int result)
{
    FormTerminate();
    QDialog::done(result);
}

} // namespace dorvell
