/*
 * Runs a detail query from a condition dialog and shows its rows in a grid that can be sorted,
 * filtered, printed and drilled into, all steered by one TResultSpec. A search goes from
 * btnsearchClick to ReadDialog, which fills FHeld from the dialog, then to RunSearch, which builds
 * and opens the statement, and to AfterRun, which settles the column layout. FHeld is the working
 * set of conditions, while FAccepted is the copy taken when a dialog passes the empty-date check.
 * Column widths, order and visibility are stored under the spec's grid key and loaded again after
 * a run.
 */
#include "frm_QueryResult.h"

#include "AdvGridsFit.h"
#include "DBGridEh.h"
#include "MsgBox.h"
#include "cls_Lantra.h"
#include "frm_chooseUnit.h"
#include "fun_DetailQueries.h"
#include "fun_PublicUnit.h"
#include "fun_QuerySeams.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"
#include "fun_ShortcutKeys.h"
#include "var_GlobeUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

void question(QWidget *owner, const QString &text)
{
    mv::messageBox(text, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONQUESTION, owner);
}

} // namespace

// Builds the controls the spec asks for, then the grid columns, and only then loads the saved
// layout, which needs the columns to exist. No query runs here; the grid stays empty until a
// search opens Data.
TQueryResultWindow::TQueryResultWindow(const TResultSpec &spec, QWidget *parent) : TWorkWindow(parent), Data(&DM->g_conn), FSpec(spec)
{
    setWindowTitle(spec.caption);
    // Closing the window deletes it, so it must be created on the heap and no pointer to it may be
    // used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *tools = new QHBoxLayout;
    auto addTool = [&](const QString &caption, const QString &name, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setFlat(true);
        tools->addWidget(b);
        return b;
    };
    btnsearch = addTool(QStringLiteral("条件"), QStringLiteral("btnsearch"), QStringLiteral("Ctrl+Q"));
    btnchoose = addTool(spec.chooserCaption, QStringLiteral("btnchoose"), QStringLiteral("Ctrl+C"));
    btnpreview = addTool(QStringLiteral("预览"), QStringLiteral("btnpreview"), QStringLiteral("Ctrl+V"));
    btnprint = addTool(QStringLiteral("打印"), QStringLiteral("btnprint"), QStringLiteral("Ctrl+P"));
    if (spec.filter)
        btnfilter = addTool(QStringLiteral("过滤"), QStringLiteral("btnfilter"), QStringLiteral("Ctrl+F"));
    if (spec.cleanButton)
        btnclean = addTool(QStringLiteral("清除"), QStringLiteral("btnclean"), QString());
    btnexit = addTool(QStringLiteral("退出"), QStringLiteral("btnexit"), QStringLiteral("Ctrl+E"));
    tools->addStretch();
    layout->addLayout(tools);

    auto *top = new QHBoxLayout;
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setFixedHeight(spec.countDate ? 41 : 49);
    Memo1->setBackgroundRole(QPalette::Button);
    // The wait while a query runs shows as a busy bar.
    Animate1 = new QProgressBar(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setRange(0, 0);
    Animate1->setFixedWidth(spec.countDate ? 100 : 82);
    Animate1->hide();
    top->addWidget(Memo1);
    top->addWidget(Animate1);
    layout->addLayout(top);

    sgdview = new TDBGridEh(this);
    sgdview->setObjectName(QStringLiteral("sgdview"));
    for (const TGridColumn &c : spec.columns) {
        TColumnEh *col = sgdview->AddColumn(c.field, c.caption);
        // Titles are centred, save this one caption, which is matched by its exact text; rewording
        // it in a spec would centre it too.
        col->Title.Alignment = c.caption == QStringLiteral("材料税率(%)") ? Qt::AlignLeft : Qt::AlignHCenter;
        if (c.sum)
            col->Footer.ValueType = fvtSum;
        // Numbers stand right-aligned.
        for (const auto &[field, kind] : spec.formats)
            if (field == c.field)
                col->Alignment = col->Footer.Alignment = Qt::AlignRight;
    }
    sgdview->SetFooterRowCount(spec.noFooter ? 0 : 1);
    sgdview->SetSumListActive(!spec.noFooter);
    sgdview->SetDataSet(&Data);
    layout->addWidget(sgdview, 1);
    // Qt has already moved the header section when sectionMoved arrives. The handler moves it back
    // with signals blocked, as moveSection would otherwise emit sectionMoved again and re-enter
    // the handler. A drag from 2 to 5 thus becomes moveSection(5, 2), followed by
    // sgdviewColumnMoved(2, 5), which moves the grid's own column.
    if (spec.columnMoved) {
        sgdview->horizontalHeader()->setSectionsMovable(true);
        connect(sgdview->horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
            // The grid keeps its own column order; the header only reports the drag.
            QHeaderView *header = sgdview->horizontalHeader();
            const bool blocked = header->blockSignals(true);
            header->moveSection(to, from);
            header->blockSignals(blocked);
            sgdviewColumnMoved(from, to);
        });
    }
    // sectionClicked reports a logical index. It can serve as the grid's column number because
    // drags are undone in the header, which keeps logical and visual order equal.
    connect(sgdview->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { sgdviewTitleBtnClick(c); });
    connect(sgdview, &QAbstractItemView::doubleClicked, this, [this] { sgdviewDblClick(); });

    connect(btnsearch, &QPushButton::clicked, this, [this] { btnsearchClick(); });
    connect(btnchoose, &QPushButton::clicked, this, [this] { btnchooseClick(); });
    connect(btnpreview, &QPushButton::clicked, this, [this] { PrintResultGrid(0); });
    connect(btnprint, &QPushButton::clicked, this, [this] { PrintResultGrid(1); });
    if (btnfilter)
        connect(btnfilter, &QPushButton::clicked, this, [this] { btnfilterClick(); });
    if (btnclean)
        connect(btnclean, &QPushButton::clicked, this, [this] { btncleanClick(); });
    if (spec.listOnly) {
        // A list without conditions: Ctrl+Q must not reach a search it does not have.
        btnsearch->hide();
        btnsearch->setEnabled(false);
        Memo1->hide();
    }
    connect(btnexit, &QPushButton::clicked, this, [this] { close(); });

    // Without a known client area, that is with a width or height of 0, the window keeps its
    // default geometry.
    if (g_iClientWidth > 0 && g_iClientHeight > 0)
        setGeometry(0, 0, g_iClientWidth, g_iClientHeight);
    FLantra = std::make_unique<TLantra>();
    // The right code is looked up by the window caption, so changing a spec's caption changes the
    // lookup. It is kept in FRightCode so that FormClose logs the exit under the same code as this
    // entry.
    FRightCode = GetRightCodeByName(MainConnection(), spec.caption);
    LogFunctionEnter(MainConnection(), FRightCode);
    LoadGridLayout(sgdview, KeyPath(QStringLiteral("colwidths")), KeyPath(QStringLiteral("ColIndex")),
                   KeyPath(QStringLiteral("ColVisible")));
    // Without batch accounting there are no batches to show.
    for (int i = 0; !g_bBatch && i < sgdview->ColumnCount(); ++i)
        if (sgdview->Column(i)->Title.Caption == QStringLiteral("批次"))
            sgdview->Column(i)->SetVisible(false);
}

// Defined here because unique_ptr needs the complete TLantra to delete it, and cls_Lantra.h is
// included above.
TQueryResultWindow::~TQueryResultWindow() = default;

// Specs that share a gridKey share one saved layout; a new gridKey starts without the widths,
// order and visibility saved under the old one.
QString TQueryResultWindow::KeyPath(const QString &leaf) const
{
    return QStringLiteral("Software\\Quarn\\Morvane\\Columns\\") + FSpec.gridKey + QLatin1Char('\\') + leaf;
}

// Stores only the widths; column order and visibility are not written here. The exit entry closes
// the one logged by the constructor.
void TQueryResultWindow::FormClose()
{
    SaveGridColumnWidths(sgdview, KeyPath(QStringLiteral("colwidths")));
    LogFunctionExit(MainConnection(), FRightCode);
}

// Takes ownership of a dialog that has already been run. The first btnsearchClick reads its result
// instead of showing another, so it must be handed over before that click; later clicks don't look
// at it.
void TQueryResultWindow::TakeFirstDialog(std::unique_ptr<TQueryConditionDialog> dialog)
{
    FFirstDialog = std::move(dialog);
}

// Picks the visible columns by position: the supplier preset leaves 7, 19, 20 and 22, the
// supplier-product preset 7 to 13 and 17 to 22, and other presets show all columns. Adding or
// removing a column in a spec that uses presets shifts these numbers. psNone changes neither the
// columns nor the drill flag.
void TQueryResultWindow::ApplyPreset(int preset)
{
    if (preset == query::psNone)
        return;
    for (int i = 0; i < sgdview->ColumnCount(); ++i) {
        bool shown = true;
        if (preset == query::psSupplier)
            shown = i == 7 || i == 19 || i == 20 || i == 22;
        else if (preset == query::psSupplierProduct)
            shown = (i >= 7 && i <= 13) || (i >= 17 && i <= 22);
        sgdview->Column(i)->SetVisible(shown);
    }
    // A summary row is no bill: it opens nothing.
    FDrillBound = preset == query::psSort;
}

// Builds a new dialog from the last state. Field texts may come from FAccepted, but the ticks are
// taken from FHeld, so a text can return without its tick. It must run before btnsearchClick
// resets FHeld and FPreset, as it reads both.
std::unique_ptr<TQueryConditionDialog> TQueryResultWindow::MakePrefilledDialog()
{
    auto dlg = std::make_unique<TQueryConditionDialog>(FSpec.conditions, this);
    const query::TQueryConditions &shown = FSpec.prefillFromAccepted ? FAccepted : FHeld;
    for (const TConditionField &f : FSpec.conditions.fields) {
        dlg->Edit(f.key)->setText(shown.get(f.key).value);
        if (FHeld.get(f.key).on)
            dlg->Check(f.key)->setChecked(true);
    }
    if (dlg->cmbType) {
        dlg->cmbType->setCurrentText(FHeld.typeName);
        if (dlg->chkType && FHeld.get(FSpec.conditions.typeKey).on)
            dlg->chkType->setChecked(true);
    }
    for (const TCodedBox &box : FSpec.conditions.codedBoxes)
        if (FHeld.coded.contains(box.key))
            dlg->Coded(box.key)->setCurrentText(FHeld.coded.value(box.key).second);
    if (dlg->cmbscbz && FSpec.prefillCategory && !FHeld.categoryCaption.isEmpty())
        dlg->cmbscbz->setCurrentText(FHeld.categoryCaption);
    dlg->SetPreset(FPreset);
    // Held dates may be log stamps with four more digits, so only the first eight are shown:
    // 202403050000 is cut to 20240305 and then given its dots. With no held date, the dialog's own
    // today is used.
    auto dateText = [&](const QString &held) {
        return held.isEmpty() ? dlg->TodayText() : FormatYMDText(held.left(8), QStringLiteral("."));
    };
    dlg->edtBeginDate->setText(dateText(FHeld.beginDate));
    if (dlg->edtEndDate)
        dlg->edtEndDate->setText(dateText(FHeld.endDate));
    return dlg;
}

void TQueryResultWindow::btnsearchClick()
{
    std::unique_ptr<TQueryConditionDialog> dlg;
    bool ok = false;
    // The dialog handed over has already been closed by the user, so only its result is read. From
    // the second click on, a prefilled dialog is built and shown.
    if (!FFirstRun && FFirstDialog) {
        dlg = std::move(FFirstDialog);
        ok = dlg->result() == QDialog::Accepted;
    } else {
        dlg = MakePrefilledDialog();
        ok = mv::execDialog(dlg.get()) == QDialog::Accepted;
    }
    FFirstRun = true;
    // Everything but the dates (and a count sheet's category) is read afresh.
    query::TQueryConditions kept;
    kept.beginDate = FHeld.beginDate;
    kept.endDate = FHeld.endDate;
    if (FSpec.keepCategory) {
        kept.categoryCode = FHeld.categoryCode;
        kept.categoryCaption = FHeld.categoryCaption;
    }
    // The reset waits until the dialog is built, because the prefill reads the old values. It also
    // happens on cancel: FHeld then holds just the kept dates and category, while FAccepted still
    // has the last accepted conditions.
    FHeld = kept;
    FPreset = 0;
    if (ok)
        ReadDialog(*dlg);
    else
        AfterRun();
    // The dialog goes here, once, whatever happened above.
}

// Copies the dialog into FHeld, checks the dates and runs the query. An empty date or a reversed
// range shows a message and returns before RunSearch and AfterRun, so the rows on screen stay.
void TQueryResultWindow::ReadDialog(TQueryConditionDialog &dlg)
{
    const TConditionSpec &cs = FSpec.conditions;
    for (const TConditionField &f : cs.fields)
        FHeld.set(f.key, dlg.Edit(f.key)->text(), dlg.Check(f.key)->isChecked());
    // The name is held even when the box is not ticked, so that the next dialog can show it. The
    // code is fetched from the database only for a ticked, non-empty name.
    if (cs.typeBox == tbInStore || cs.typeBox == tbOutStore) {
        const QString name = dlg.cmbType->currentText();
        const bool on = dlg.chkType->isChecked();
        FHeld.set(cs.typeKey, name, on);
        FHeld.typeName = name;
        if (on && !name.isEmpty())
            FHeld.typeCode = cs.typeBox == tbInStore ? GetInTypeCode(MainConnection(), name) : GetOutTypeCode(MainConnection(), name);
    } else if (cs.typeBox == tbProfitLoss) {
        // This type box has no tick: its choice counts when the name is in the list. Any other
        // text leaves typeName and typeCode as the reset in btnsearchClick made them.
        for (const auto &[name, code] : query::ProfitLossTypes())
            if (dlg.cmbType->currentText() == name) {
                FHeld.typeName = name;
                FHeld.typeCode = code;
            }
    }
    // A caption that is none of the box's items asks for nothing.
    for (const TCodedBox &box : cs.codedBoxes) {
        const QString caption = dlg.Coded(box.key)->currentText();
        FHeld.coded[box.key] = {0, QString()};
        for (const auto &[item, code] : box.items)
            if (item == caption)
                FHeld.coded[box.key] = {code, caption};
    }
    const QString beginText = dlg.edtBeginDate->text();
    // A dialog with a single date box asks for one day, so the same text serves as both ends of
    // the range.
    const QString endText = dlg.edtEndDate ? dlg.edtEndDate->text() : beginText;
    if (beginText.isEmpty() || endText.isEmpty()) {
        question(this, QStringLiteral("起始日期或结束日期不能为空值!"));
        return;
    }
    FHeld.beginDate = NormalizeDateText(beginText, QStringLiteral("."));
    FHeld.endDate = NormalizeDateText(endText, QStringLiteral("."));
    // Log stamps carry hours and minutes after the day. For 20240305 the range becomes
    // 202403050000 to 202403052400, and as text 2400 sorts after every minute of that day, so the
    // whole last day is included.
    if (FSpec.logStamps) {
        FHeld.beginDate += QStringLiteral("0000");
        FHeld.endDate += QStringLiteral("2400");
    }
    FHeld.costWithTax = g_bCostWithTax;
    FPreset = dlg.Preset();
    if (dlg.cmbscbz) {
        const QString caption = dlg.cmbscbz->currentText();
        const QString code = query::CategoryCodeOf(caption);
        // With keepCategory, a caption that yields no code leaves the category carried over from
        // the previous search. Without it, the empty code is stored and clears the category.
        if (!FSpec.keepCategory || !code.isEmpty()) {
            FHeld.categoryCode = code;
            FHeld.categoryCaption = caption;
        }
    }
    if (FSpec.countDate)
        Memo1->clear();
    else
        WriteDateLine(beginText, endText);
    if (cs.presets)
        ApplyPreset(FPreset);
    // Copied before the range check below, so even conditions with reversed dates can prefill the
    // next dialog.
    FAccepted = FHeld;
    // The dates are compared as text, which gives the right order because year, month and day
    // stand in that order with fixed widths. Equal dates pass, so a one-day range is allowed.
    if (FHeld.beginDate > FHeld.endDate) {
        question(this, QStringLiteral("起始日期不能大于结束日期!"));
        return;
    }
    RunSearch();
    AfterRun();
}

// Shows the dates as they were typed, not in their normalized form. It clears the memo first
// because RunSearch only appends its condition lines.
void TQueryResultWindow::WriteDateLine(const QString &beginText, const QString &endText)
{
    Memo1->clear();
    Memo1->appendPlainText(QStringLiteral("     开始日期：") + beginText + QString(50, QLatin1Char(' ')) + QStringLiteral("结束日期：")
                           + endText);
}

// The order matters: the fitted widths are saved before the layout is loaded, so loading brings
// back the stored order and visibility without undoing the new fit.
void TQueryResultWindow::AfterRun()
{
    AutoSizeGridColumns(sgdview);
    SaveGridColumnWidths(sgdview, KeyPath(QStringLiteral("colwidths")));
    LoadGridLayout(sgdview, KeyPath(QStringLiteral("colwidths")), KeyPath(QStringLiteral("ColIndex")),
                   KeyPath(QStringLiteral("ColVisible")));
    if (FSpec.prepareFooter)
        PrepareGridFooter(sgdview);
}

// Finds the accounting periods to read, then builds and opens the statement. A non-empty forced
// list replaces the lookup by date. FPeriods keeps the periods joined by semicolons; empty parts
// are dropped when it is split, so a lookup that finds nothing gives an empty list and ends the
// run, with a message only if the spec has one.
void TQueryResultWindow::RunSearch(const QStringList &forced)
{
    Animate1->show();
    // The period table holds days; log stamps find their periods by their days.
    FPeriods = forced.isEmpty() ? ListPeriodsInDateRange(MainConnection(), FHeld.beginDate.left(8), FHeld.endDate.left(8))
                                : forced.join(QLatin1Char(';'));
    const QStringList periods = FPeriods.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (periods.isEmpty()) {
        Animate1->hide();
        if (!FSpec.noPeriodMessage.isEmpty())
            mv::messageBox(FSpec.noPeriodMessage, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONERROR, this);
        return;
    }
    // Building the statement and opening it share one handler, but only DbError is caught; any
    // other exception leaves the function with the busy bar still showing.
    try {
        const query::TQueryStatement st = query::BuildQueryStatement(FSpec.def(FHeld, FPreset), periods, FHeld, DM->g_conn.kind());
        for (const QString &line : query::FormatConditionMemo(st.memoEntries))
            Memo1->appendPlainText(line);
        // The memo reads from its first line, the dates.
        Memo1->moveCursor(QTextCursor::Start);
        sgdview->setFocus();
        Data.close();
        // The condition values travel beside the SQL text as parameters, so st.values must stay in
        // step with the statement built for it.
        Data.open(st.sql, st.values);
    } catch (const mv::DbError &) {
        // The busy bar goes and the grid is emptied before the message opens, as the box holds up
        // the code until it is answered.
        Animate1->hide();
        Data.close();
        sgdview->DataChanged();
        question(this, FSpec.errorMessage);
        return;
    }
    Animate1->hide();
    for (int i = 0; i < sgdview->ColumnCount(); ++i) {
        TColumnEh *col = sgdview->Column(i);
        // Masks are set again after each run. The old one is cleared first, so a column whose
        // field is not in the formats list ends with none.
        col->DisplayFormat.clear();
        for (const auto &[field, kind] : FSpec.formats)
            if (col->FieldName == field)
                col->DisplayFormat = DecimalMask(kind);
    }
    // The grid is refreshed once the masks are in place, and the widening below then measures the
    // figures as they are shown.
    sgdview->DataChanged();
    // A figure or total wider than its column widens the column, on screen and so in print,
    // which takes the grid's widths.
    WidenFiguresToTexts(sgdview);
}

// The preview button passes 0 and the print button 1; the rest is the same for both.
void TQueryResultWindow::PrintResultGrid(int toPrinter)
{
    TColumnEh *first = sgdview->Column(0);
    // The first footer cell holds the word for the total only while printing. It is reset to no
    // footer afterwards, not to its earlier type, so a spec with printFooter must not sum its
    // first column.
    if (FSpec.printFooter && first) {
        first->Footer.ValueType = fvtStaticText;
        first->Footer.Value = QStringLiteral("合计");
    }
    FLantra->AddHeadLine(FSpec.printTitle, 1, 1);
    FLantra->AddHeadLine(QStringLiteral("第<当前页号>／<总页号>页"), 3, 2);
    FLantra->AddFootLine(QStringLiteral("制表：        "), 0, 2);
    // Collected after the first cell has been given its text, or the printed total row would lack
    // its label.
    const QStringList footers = sgdview->FooterTexts();
    FLantra->PrintDBGridEh(sgdview, toPrinter, &footers);
    if (FSpec.printFooter && first) {
        first->Footer.ValueType = fvtNon;
        first->Footer.Value.clear();
    }
}

// Gets the same order and visibility keys that AfterRun loads from, so both must keep using the
// same two leaf names.
void TQueryResultWindow::btnchooseClick()
{
    ShowColumnChooser(sgdview, KeyPath(QStringLiteral("ColIndex")), KeyPath(QStringLiteral("ColVisible")), this);
}

// Each click turns the filter on or off; an empty function takes it away.
void TQueryResultWindow::btnfilterClick()
{
    FFilterOn = !FFilterOn;
    if (!FFilterOn) {
        sgdview->SetRowFilter({});
        return;
    }
    // A row stays if either figure is not zero: 0 and 12.5 is kept, 0 and 0 is hidden. A field
    // missing from the result gives index -1, for which value() returns an empty variant that
    // counts as 0.
    sgdview->SetRowFilter([](const QStringList &fields, const QVariantList &row) {
        const int sl = int(fields.indexOf(QStringLiteral("f_zmsl")));
        const int je = int(fields.indexOf(QStringLiteral("f_zmje")));
        return row.value(sl).toDouble() != 0 || row.value(je).toDouble() != 0;
    });
}

void TQueryResultWindow::sgdviewTitleBtnClick(int column)
{
    TColumnEh *col = sgdview->Column(column);
    if (!col)
        return;
    // Columns are matched by caption, since a moved column no longer stands at its place in the
    // spec. One marked as having no title button ignores the click.
    for (const TGridColumn &c : FSpec.columns)
        if (c.caption == col->Title.Caption && !c.titleButton)
            return;
    WidenColumnToCaption(sgdview, column);
    // The first click sorts ascending, every further one turns the order round.
    const bool ascending = !FSortAscending.value(col->Title.Caption, false);
    // The direction is remembered per caption. Clicking A, then B, then A again sorts A ascending,
    // B ascending and then A descending.
    FSortAscending[col->Title.Caption] = ascending;
    sgdview->SortByColumn(column, ascending);
}

// Opens the bill behind the current row. It does nothing if the spec names no target, if the rows
// are summaries, or if there is no current row.
void TQueryResultWindow::sgdviewDblClick()
{
    if (FSpec.drillCaption.isEmpty() || !FDrillBound)
        return;
    const int row = sgdview->currentIndex().row();
    if (row < 0)
        return;
    const QString billNo = sgdview->FieldValue(row, QStringLiteral("f_djh")).toString();
    // The row's own date, used as both ends of a range, gives the period list in which the bill is
    // to be opened, whatever range the search covered.
    const QString date = NormalizeDateText(sgdview->FieldValue(row, FSpec.drillDateField).toString(), QStringLiteral("-"));
    OpenBillFromQuery(FSpec.drillCaption, ListPeriodsInDateRange(MainConnection(), date, date), billNo);
}

void TQueryResultWindow::sgdviewColumnMoved(int from, int to)
{
    sgdview->MoveColumn(from, to);
    PrepareGridFooter(sgdview);
}

// Returning false lets the watched object still receive the event, here without passing through
// the base filter. Returning true swallows the key, so a handled Ctrl+C opens the column chooser
// and does not reach the focused widget as a copy.
bool TQueryResultWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (HandleFrameStateChange(watched, event))
        return false;
    if (event->type() == QEvent::KeyPress) {
        // The table is built on each key press from the current button pointers. btnfilter is only
        // created when the spec asks for it, so RunShortcut has to accept an entry without a
        // button.
        const TShortcutTable keys = {
            {Qt::Key_Q, true, btnsearch}, {Qt::Key_C, true, btnchoose}, {Qt::Key_V, true, btnpreview},    {Qt::Key_P, true, btnprint},
            {Qt::Key_E, true, btnexit},   {Qt::Key_F, true, btnfilter}, {Qt::Key_Escape, false, btnexit},
        };
        if (RunShortcut(keys, static_cast<QKeyEvent *>(event)))
            return true;
    }
    return TWorkWindow::eventFilter(watched, event);
}
