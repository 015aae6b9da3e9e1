/*
 * Turns ticked conditions into a material query, lists its rows and hands one chosen material back
 * to the window that asked. The dialog collects the conditions and has the statement built; the
 * result window opens that statement in its constructor, so building has to come first. The answer
 * travels back through globals: the chosen code and level are stored, then a message tells the
 * window picked by SearchCaller to read them. The dialog and the result window live separately,
 * and the result window outlasts the dialog.
 */
#include "frm_GoodsSearch.h"

#include "Database.h"
#include "MDIArchivesForm.h"
#include "WinMsg.h"
#include "frm_MaterialTreeForm.h"
#include "fun_ErrorDisplay.h"
#include "var_GlobeUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

// At 0 neither locate target matches, so a chosen material is stored in LocatedCode and
// LocatedLevel but no window is told.
int SearchCaller = 0;
QString LocatedCode;
int LocatedLevel = 0;
QPointer<TfrmGoodsSearchResult> frmGoodsSearchResult;

namespace {

// Uses the widget's present size, so it has to run after resize(). On an available area of 1920 by
// 1040 from 0,0 the centre is 959,519, and a 360 by 260 dialog is moved to 779,389. Without a
// screen the widget stays where it is.
void centreOnScreen(QWidget *w)
{
    if (QScreen *screen = w->screen()) {
        const QRect area = screen->availableGeometry();
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Search dialog

TfrmGoodsSearch::TfrmGoodsSearch(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGoodsSearch"));
    setWindowTitle(QStringLiteral("材料查询"));
    // Closing only hides the dialog; whoever created it still owns it and has to free it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *group = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *grid = new QGridLayout(group);
    // Creates one condition line and stores both controls in the members passed by reference. The
    // tag tells the search which condition the box stands for; it is independent of the row, as
    // the code box has tag 1 but sits in row 2.
    auto box = [this, grid](QCheckBox *&check, QLineEdit *&edit, const char *name, const QString &caption, const char *editName, int tag,
                            int row) {
        check = new QCheckBox(caption, this);
        check->setObjectName(QString::fromLatin1(name));
        check->setProperty("tag", tag);
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        grid->addWidget(check, row, 0);
        grid->addWidget(edit, row, 1);
    };
    // The window's order, which is also the order of the conditions.
    box(CheckBox1, EdtSpmc, "CheckBox1", QStringLiteral("材料名称 "), "EdtSpmc", 0, 0);
    box(CheckBox2, edtSphh, "CheckBox2", QStringLiteral("材料货号"), "edtSphh", 2, 1);
    box(CheckBox4, edtSpbm, "CheckBox4", QStringLiteral("材料编码  "), "edtSpbm", 1, 2);
    box(CheckBox5, edtsptm, "CheckBox5", QStringLiteral("材料条码"), "edtsptm", 3, 3);
    box(CheckBox3, edtGysbm, "CheckBox3", QStringLiteral("材料产地"), "edtGysbm", 4, 4);
    box(CheckBox6, edtGysmc, "CheckBox6", QStringLiteral("规格型号"), "edtGysmc", 5, 5);

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { GuardedCall([this] { BitBtn1Click(); }, this); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(360, 260);
    centreOnScreen(this);
    FormShow();
}

void TfrmGoodsSearch::FormShow()
{
    // The statement is built from the conditions when the search runs.
}

void TfrmGoodsSearch::BitBtn1Click()
{
    const QList<QPair<QCheckBox *, QLineEdit *>> boxes = {{CheckBox1, EdtSpmc}, {CheckBox2, edtSphh},  {CheckBox4, edtSpbm},
                                                          {CheckBox5, edtsptm}, {CheckBox3, edtGysbm}, {CheckBox6, edtGysmc}};
    QList<TMaterialSearchCondition> conditions;
    // Ticked boxes alone count: a ticked box with an empty edit still becomes a condition, and
    // text beside an unticked box is ignored. Name and code ticked together give the tags 0 and 1,
    // in that order. The text is passed on untrimmed.
    for (const auto &b : boxes)
        if (b.first->isChecked())
            conditions.append({b.first->property("tag").toInt(), b.second->text()});
    if (BuildMaterialSearch(g_sCurPeriod, conditions)) {
        // Created only after the statement was built, because the constructor already fetches the
        // rows. It has no parent, so it stays open when the dialog goes.
        auto *result = new TfrmGoodsSearchResult(nullptr);
        frmGoodsSearchResult = result;
        result->show();
        result->raise();
    }
    accept();
}

// ---------------------------------------------------------------------------------------
// Result window

TfrmGoodsSearchResult::TfrmGoodsSearchResult(QWidget *parent) : QWidget(parent, Qt::Window), ADODataSet1(DM ? &DM->g_conn : nullptr)
{
    setObjectName(QStringLiteral("frmGoodsSearchResult"));
    setWindowTitle(QStringLiteral("材料查询结果"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *group = new QGroupBox(QStringLiteral("商品查询结果"), this);
    DBGrid1 = new QTableWidget(0, 5, group);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    const QStringList titles = {QStringLiteral("材料编码"), QStringLiteral("材料名称"), QStringLiteral("商品型号"),
                                QStringLiteral("材料货号"), QStringLiteral("材料条码")};
    // Titles, widths and the fields read in FormShow belong together by position; a new column
    // needs an entry in each, and the column counts of 5 changed too.
    const int widths[] = {85, 133, 105, 92, 80};
    DBGrid1->setHorizontalHeaderLabels(titles);
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    for (int i = 0; i < 5; ++i)
        DBGrid1->setColumnWidth(i, widths[i]);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(DBGrid1);

    BitBtn1 = new QPushButton(QStringLiteral("定位"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { GuardedCall([this] { BitBtn1Click(); }, this); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(560, 360);
    centreOnScreen(this);
    // Runs last, since it fills the grid created above.
    GuardedCall([this] { FormShow(); }, this);
}

TfrmGoodsSearchResult::~TfrmGoodsSearchResult() = default;

void TfrmGoodsSearchResult::FormShow()
{
    OpenMaterialSearch(&ADODataSet1);
    const char *const fields[] = {"f_clbm", "f_clmc", "f_ggxh", "f_clhh", "f_cltm"};
    // The rows must exist before the loop, as setItem ignores a cell outside the table. Grid row n
    // then holds record n of the data set, which BitBtn1Click relies on to find the record again.
    DBGrid1->setRowCount(ADODataSet1.recordCount());
    int row = 0;
    for (ADODataSet1.first(); !ADODataSet1.eof(); ADODataSet1.next(), ++row)
        for (int c = 0; c < 5; ++c)
            DBGrid1->setItem(row, c, new QTableWidgetItem(ADODataSet1.text(QString::fromLatin1(fields[c]))));
    ADODataSet1.first();
    // Makes the first row the current one, so that the locate button has a material without a
    // click.
    if (row > 0)
        DBGrid1->selectRow(0);
}

void TfrmGoodsSearchResult::BitBtn1Click()
{
    // No current row counts as row 0. With an empty result the check below fails, nothing is
    // located and the window just closes.
    const int row = DBGrid1->currentRow() >= 0 ? DBGrid1->currentRow() : 0;
    if (ADODataSet1.active() && row < ADODataSet1.recordCount()) {
        // The record is reached by stepping from the first one: for grid row 2, first() and two
        // calls of next(). Sorting the grid alone would break this match.
        ADODataSet1.first();
        for (int i = 0; i < row; ++i)
            ADODataSet1.next();
        // Both globals are set before the message goes out, because the message itself carries no
        // data.
        LocatedCode = ADODataSet1.text(QStringLiteral("f_clbm"));
        LocatedLevel = ADODataSet1.value(QStringLiteral("f_jb")).toInt();
        // Only a window that is still open hears of it; it selects the material before
        // this returns.
        QPointer<TMaterialTreeForm> target = SearchCaller == 1   ? MaterialLocateTarget
                                             : SearchCaller == 2 ? ScanMaterialLocateTarget
                                                                 : QPointer<TMaterialTreeForm>();
        if (target)
            mv::sendMessage(target->MessageHandle(), WM_LOCATEMATERIAL, 0, 0);
    }
    // The window is deleted once control is back in the event loop, so the members stay valid
    // until this handler returns.
    close();
}

void TfrmGoodsSearchResult::BitBtn2Click()
{
    ADODataSet1.close();
    close();
}
