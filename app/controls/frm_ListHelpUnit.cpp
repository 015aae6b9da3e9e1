/*
 * Shows a flat list read from the database and hands the picked row back as text. CreateForKind
 * builds the dialog, fills the list and then fits the columns; the kind decides which query runs.
 * For bill numbers the table, date column and layout come from kBillLists, looked up by the global
 * g_sBillTableSuffix. The queries run on the shared data set DM->g_ads, which is closed again once
 * its rows are copied into the list. OK puts the result in PickedText.
 */
#include "frm_ListHelpUnit.h"

#include "RowFlag.h"
#include "Database.h"
#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "fun_PublicUnit.h"
#include "var_GlobeUnit.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>

namespace {

// With more rows than fit, the name column narrows to leave room for the scroll bar.
constexpr int kRowsInView = 18;

// What the bill query needs to know of one table: its suffix, its date column with the heading for
// it, and whether the supplier's name is shown too.
struct BillList {
    const char *suffix;
    const char *dateColumn;
    const char *dateTitle;
    bool withSupplier;
};

// Entries marked true are joined to the supplier archive, so their tables must have f_gysbm.
const BillList kBillLists[] = {
    {"_clck", "f_ckrq", "领料日期", false}, {"_clyk", "f_ykrq", "移库日期", false},       {"_clsy", "f_syrq", "损溢日期", false},
    {"_clpd", "f_pdrq", "盘点日期", false}, {"_clkccsh", "f_cshrq", "初始化日期", false}, {"_jhfp", "f_djrq", "开票日期", true},
    {"_clrk", "f_rkrq", "入库日期", true},  {"_fkmx", "f_djrq", "付款日期", true},        {"_cgddmx", "f_ddrq", "采购日期", true},
};

// Upper and lower case count as equal, so "_CLRK" finds "_clrk"; an unknown suffix gives null,
// which the caller must check.
const BillList *billListOf(const QString &suffix)
{
    for (const BillList &b : kBillLists)
        if (suffix.compare(QLatin1String(b.suffix), Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

} // namespace

TfrmListHelp::TfrmListHelp(QWidget *owner, const QString &filter, quint8 kind) : QDialog(owner), HelpKind(kind), Filter(filter)
{
    setWindowTitle(QStringLiteral("帮助"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(232, 317);
    lv = new QTableWidget(0, 3, this);
    lv->setGeometry(6, 6, 215, 261);
    lv->setHorizontalHeaderLabels({QStringLiteral("编码"), QStringLiteral("名称"), QString()});
    // The default minimum section size is larger than 1 pixel and would keep the third column from
    // shrinking out of sight.
    lv->horizontalHeader()->setMinimumSectionSize(1);
    // 80 + 129 + 1 = 210 pixels, which fits into the list's 215.
    lv->setColumnWidth(0, 80);
    lv->setColumnWidth(1, 129);
    lv->setColumnWidth(2, 1);
    lv->verticalHeader()->hide();
    lv->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    lv->horizontalHeader()->setStretchLastSection(false);
    lv->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lv->horizontalHeader()->setHighlightSections(false);
    lv->setShowGrid(true);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setSelectionMode(QAbstractItemView::SingleSelection);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv->setWordWrap(false);
    btnOK = new QPushButton(QStringLiteral("选取"), this);
    btnOK->setGeometry(24, 280, 75, 25);
    // As the default button it lets Enter pick the selected row.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("放弃"), this);
    btnCancel->setGeometry(128, 280, 75, 25);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(lv, &QTableWidget::cellDoubleClicked, this, [this](int, int) { btnOKClick(); });
}

TfrmListHelp *TfrmListHelp::CreateForKind(QWidget *Owner, const QString &Filter, quint8 Kind)
{
    auto *dlg = new TfrmListHelp(Owner, Filter, Kind);
    // The caller receives a dialog only when both steps succeed; on an exception it is deleted
    // here and the exception goes on to the caller.
    try {
        dlg->Fill();
        // Must follow Fill, since it measures the cell texts against the column widths Fill has
        // chosen.
        dlg->WidenColumnsToTexts();
    } catch (...) {
        delete dlg;
        throw;
    }
    return dlg;
}

// A bill or invoice number, a name or a date that would be cut widens its column, and the
// list grows by as much; the dialog follows through NeededWidth().
void TfrmListHelp::WidenColumnsToTexts()
{
    int grown = 0;
    for (int c = 0; c < lv->columnCount(); ++c) {
        const int width = lv->columnWidth(c);
        if (width <= 1)
            continue; // the unused third column
        // Fitting to the contents can also shrink a column, so the old width is put back unless
        // more is needed: a column of 80 needing 95 adds 15 to the growth, one needing 60 stays at
        // 80.
        lv->resizeColumnToContents(c);
        const int needed = lv->columnWidth(c);
        if (needed > width)
            grown += needed - width;
        else
            lv->setColumnWidth(c, width);
    }
    if (grown > 0) {
        // With a growth of 15 the list goes from 215 to 230 and needs 6 + 230 + 6 = 242 pixels, so
        // the dialog widens from 232 to 242.
        lv->resize(lv->width() + grown, lv->height());
        if (width() < NeededWidth())
            setFixedWidth(NeededWidth());
    }
}

// The left margin is counted again on the right: 6 + 215 + 6 = 227, or 307 for the list of 295
// with suppliers.
int TfrmListHelp::NeededWidth() const
{
    return lv->x() + lv->width() + lv->x();
}

// Works for columns 0 to 2 only: their header items are made in the constructor, and any other
// column has none to set a text on.
void TfrmListHelp::SetTitle(int column, const QString &title)
{
    lv->horizontalHeaderItem(column)->setText(title);
}

void TfrmListHelp::Fill()
{
    // Checked before DM is used; the exception leaves through CreateForKind.
    if (!DM)
        throw mv::DbError(QStringLiteral("数据库未连接"));
    TDataSet &ads = DM->g_ads;
    QString sql;
    QVariantList values;
    switch (HelpKind) {
    case 1:
        SetTitle(0, QStringLiteral("仓库编码"));
        SetTitle(1, QStringLiteral("仓库名称"));
        sql = QStringLiteral(" select f_ckbm,f_ckmc from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_ckda"))
              + QStringLiteral(" order by f_ckbm ");
        break;
    case 3:
        SetTitle(0, QStringLiteral("材料员编码"));
        SetTitle(1, QStringLiteral("材料员名称"));
        sql = QStringLiteral(" select f_clybm,f_clymc from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_clyda"))
              + QStringLiteral(" order by f_clybm ");
        break;
    case 4:
        SetTitle(0, QStringLiteral("仓位编码"));
        // Several store rooms can match the prefix, and distinct lists a position code they share
        // only once. No name is selected, so the second column stays empty.
        sql = QStringLiteral(" select distinct f_cwbm from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_cwda"))
              + QStringLiteral("  where ") + mv::textLike(QStringLiteral("f_ckbm")) + QStringLiteral(" order by f_cwbm");
        values << mv::likePattern(Filter, mv::LikeMode::Prefix);
        break;
    // Bill numbers have their own query and fill, because their dates are formatted and their
    // columns change places. A kind not handled here leaves the list empty.
    case 8: FillBillNumbers(); return;
    default: return;
    }
    lv->setRowCount(0);
    ads.close();
    ads.open(sql, values);
    if (ads.isEmpty()) {
        ads.close();
        return;
    }
    if (ads.recordCount() > kRowsInView)
        lv->setColumnWidth(1, 113);
    // setItem needs an existing row, so the rows are made from the record count before the loop
    // fills them.
    lv->setRowCount(ads.recordCount());
    int row = 0;
    for (ads.first(); !ads.eof(); ads.next(), ++row)
        for (int c = 0; c < ads.fieldCount(); ++c)
            lv->setItem(row, c, new QTableWidgetItem(ads.text(c)));
    ads.close();
}

void TfrmListHelp::FillBillNumbers()
{
    SetTitle(0, QStringLiteral("单据号"));
    const BillList *bill = billListOf(g_sBillTableSuffix);
    if (bill && bill->withSupplier) {
        SetTitle(1, QStringLiteral("供应商名称"));
        // The third column now carries the date: the list grows by the same 80 pixels, from 215 to
        // 295, and both buttons move 30 to the right.
        lv->setColumnWidth(2, 80);
        lv->resize(295, lv->height());
        btnOK->move(54, btnOK->y());
        btnCancel->move(158, btnCancel->y());
        FWide = true;
    }
    lv->setRowCount(0);
    // Another bill-table suffix names no list the bill forms open: the list stays empty.
    if (!bill)
        return;
    const QString t = mv::periodTable(g_sCurPeriod, g_sBillTableSuffix);
    const QString date = QLatin1String(bill->dateColumn);
    QString sql;
    if (bill->withSupplier) {
        // The suffix compared is the table entry's own spelling, so an exact comparison works
        // however the global is written.
        if (qstrcmp(bill->suffix, "_jhfp") == 0)
            SetTitle(0, QStringLiteral("发票号"));
        SetTitle(2, QString::fromUtf8(bill->dateTitle));
        const QString g = mv::periodTable(g_sCurPeriod, QStringLiteral("_gysda"));
        // Distinct folds the rows of one bill that agree in number, date and supplier into one.
        // The join leaves out a bill whose supplier code is not in the period's supplier archive.
        sql = QStringLiteral(" select Distinct ") + t + QStringLiteral(".f_djh,") + t + QLatin1Char('.') + date + QLatin1Char(',') + g
              + QStringLiteral(".f_gysmc from ") + t + QLatin1Char(',') + g + QStringLiteral("  where ") + t + QStringLiteral(".f_gysbm=")
              + g + QStringLiteral(".f_gysbm and ") + mv::textLike(t + QStringLiteral(".f_djh")) + QStringLiteral(" and  ") + t
              + QStringLiteral(".f_scbz='" MV_ROW_LIVE "' ");
        // Orders already taken into stock are not offered.
        if (qstrcmp(bill->suffix, "_cgddmx") == 0)
            sql += QStringLiteral(" and f_rkbz=0  ");
        sql += QStringLiteral(" order by  ") + date + QStringLiteral(" desc, ") + t + QStringLiteral(".f_djh desc");
    } else {
        SetTitle(1, QString::fromUtf8(bill->dateTitle));
        // Number and date come first here as in the supplier query, so the loop below can read
        // fields 0 and 1 alike for both.
        sql = QStringLiteral(" select Distinct f_djh,") + date + QStringLiteral(" from ") + t + QStringLiteral(" where  ")
              + mv::textLike(t + QStringLiteral(".f_djh")) + QStringLiteral(" and  ") + t + QStringLiteral(".f_scbz='" MV_ROW_LIVE "' ")
              + QStringLiteral(" order by  ") + date + QStringLiteral(" desc, f_djh desc");
    }
    TDataSet &ads = DM->g_ads;
    ads.close();
    ads.open(sql, {mv::likePattern(Filter, mv::LikeMode::Prefix)});
    if (ads.isEmpty()) {
        ads.close();
        return;
    }
    if (ads.recordCount() > kRowsInView)
        lv->setColumnWidth(1, 113);
    lv->setRowCount(ads.recordCount());
    int row = 0;
    for (ads.first(); !ads.eof(); ads.next(), ++row) {
        lv->setItem(row, 0, new QTableWidgetItem(ads.text(0)));
        const QString shown = FormatYMDText(ads.text(1), QStringLiteral("-"));
        if (bill->withSupplier) {
            // The supplier's name is field 2 but goes into column 1, ahead of the date.
            lv->setItem(row, 1, new QTableWidgetItem(ads.text(2)));
            lv->setItem(row, 2, new QTableWidgetItem(shown));
        } else {
            lv->setItem(row, 1, new QTableWidgetItem(shown));
        }
    }
    ads.close();
}

// Selecting the first row lets the user confirm at once. An empty list gets no selection, so OK
// then brings up the prompt in btnOKClick.
void TfrmListHelp::FormShow()
{
    if (lv->rowCount() > 0) {
        lv->setFocus(Qt::OtherFocusReason);
        lv->setCurrentCell(0, 0);
        lv->selectRow(0);
    }
}

void TfrmListHelp::btnOKClick()
{
    const QList<QTableWidgetItem *> selected = lv->selectedItems();
    // Without a selection the dialog stays open after the message, and PickedText is not touched.
    if (selected.isEmpty()) {
        QString text;
        switch (HelpKind) {
        case 1: text = QStringLiteral("请选择一个仓库"); break;
        case 3: text = QStringLiteral("请选择一个营业员"); break;
        case 4: text = QStringLiteral("请选择一个仓位"); break;
        case 8: text = QStringLiteral("请选择一个单据号"); break;
        default: break;
        }
        mv::messageBox(text, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONWARNING, this);
        return;
    }
    // Whole rows are selected, one at a time, so any selected item gives the right row.
    const int row = selected.first()->row();
    auto cell = [this, row](int c) {
        const QTableWidgetItem *item = lv->item(row, c);
        return item ? item->text() : QString();
    };
    // Only these kinds have a name in column 1: for kind 4 it is empty, and for kind 8 it holds a
    // date or a supplier. Code 01 with name A gives "01 A".
    if (HelpKind == 1 || HelpKind == 3)
        PickedText = cell(0) + QLatin1Char(' ') + cell(1);
    else
        PickedText = cell(0);
    accept();
}

void TfrmListHelp::FormKeyDown(int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Escape) {
        // A key of 0 tells keyPressEvent that the key is used up, so QDialog does not handle Esc a
        // second time.
        Key = 0;
        reject();
    }
}

void TfrmListHelp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // CreateForKind has filled the list before the dialog can be shown, so the first row is there
    // to select.
    FormShow();
}

void TfrmListHelp::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    FormKeyDown(key, event->modifiers());
    if (key == 0)
        return;
    QDialog::keyPressEvent(event);
}
