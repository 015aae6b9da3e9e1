/*
 * Asks which business tables and which dates go into a package made by hand. The constructor makes
 * one tick box per table on offer and sets both dates to today; after OK the caller reads the
 * choice through the getters while the dialog object still exists.
 */
#include "frm_HandSetup.h"

#include "cls_Com.h"
#include "frm_ChoiceBoxes.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QDateEdit *datePicker(QWidget *parent)
{
    auto *edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

} // namespace

TfrmHandSetup::TfrmHandSetup(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("分仓库下载数据项选择"));
    Label1 = new QLabel(QStringLiteral("分仓库下载数据："), this);
    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0, 1, 2);
    // Counts the boxes placed, not the choices looped over, so skipped kinds leave no holes in the
    // grid. Two boxes go in a row below the label in row 0: the fourth box (at = 3) lands in row 1
    // + 3 / 2 = 2, column 1.
    int at = 0;
    for (const CommTableChoice &c : CommTableChoices()) {
        if (c.kind != 1)
            continue;
        QCheckBox *box = CreateChoiceBox(this, c);
        boxes.append(box);
        grid->addWidget(box, 1 + at / 2, at % 2);
        ++at;
    }
    dtpSStart = datePicker(this);
    dtpSEnd = datePicker(this);
    auto *dates = new QFormLayout;
    dates->addRow(QStringLiteral("起始日期"), dtpSStart);
    dates->addRow(QStringLiteral("结束日期"), dtpSEnd);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(dates);
    main->addLayout(OkCancelRow(this, Button1, Button2, true));
    FormCreate();
}

void TfrmHandSetup::FormCreate()
{
    dtpSStart->setDate(QDate::currentDate());
    dtpSEnd->setDate(QDate::currentDate());
}

QString TfrmHandSetup::ChosenTables() const
{
    return CheckedTableList(boxes);
}

QString TfrmHandSetup::StartDate() const
{
    return dtpSStart->date().toString(QStringLiteral("yyyyMMdd"));
}

QString TfrmHandSetup::EndDate() const
{
    return dtpSEnd->date().toString(QStringLiteral("yyyyMMdd"));
}
