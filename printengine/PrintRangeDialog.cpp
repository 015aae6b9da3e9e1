/*
 * Builds the common parts of a print dialog and turns its text boxes into checked 16-bit values. A
 * deriving window calls placeRangeRows and makeButtons while it is being built, sets TotalPages,
 * and then fills the boxes with showWholeRange. takeEntries reads the boxes back into the public
 * fields, and Ok tells whether they passed the checks.
 */
#include "PrintRangeDialog.h"

#include "MsgBox.h"
#include "mdlPrint.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <cmath>

namespace lantra {

namespace {

// A box's number rounded to a whole one; false when it is no number or outside the 16-bit
// range.
bool boxNumber(const QLineEdit *box, qint16 &value)
{
    // Commas are dropped before the conversion, so "1,000" that passes the numeric check is read
    // as 1000. On failure value is left untouched.
    QString t = box->text().trimmed();
    if (!IsNumericText(t))
        return false;
    t.remove(',');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return false;
    // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    // The range is tested after rounding, so the cast below cannot overflow.
    const double r = std::nearbyint(v);
    if (r < -32768 || r > 32767)
        return false;
    value = qint16(r);
    return true;
}

} // namespace

PrintRangeDialog::PrintRangeDialog(QWidget *parent, const QString &name) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("打印"));
    setObjectName(name);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_frame = new QGroupBox(QStringLiteral("参数"), this);
    m_grid = new QGridLayout(m_frame);
    txtFromPage = new QLineEdit(m_frame);
    txtToPage = new QLineEdit(m_frame);
    txtCopies = new QLineEdit(m_frame);
    for (QLineEdit *e : {txtFromPage, txtToPage, txtCopies})
        e->setFixedWidth(48);
}

// Fills grid rows 0 and 1, so a window's own rows start at 2. The stretch at the end of each row
// keeps the boxes to the left.
void PrintRangeDialog::placeRangeRows(QWidget *afterFrom, QWidget *afterTo, QWidget *afterCopies)
{
    const auto box = [](QHBoxLayout *row, QLineEdit *edit, QWidget *after) {
        row->addWidget(edit);
        if (after)
            row->addWidget(after);
    };
    auto *range = new QHBoxLayout;
    box(range, txtFromPage, afterFrom);
    range->addWidget(new QLabel(QStringLiteral("页到"), m_frame));
    box(range, txtToPage, afterTo);
    range->addWidget(new QLabel(QStringLiteral("页"), m_frame));
    range->addStretch(1);
    m_grid->addWidget(new QLabel(QStringLiteral("打印范围：从"), m_frame), 0, 0);
    m_grid->addLayout(range, 0, 1);
    auto *copyRow = new QHBoxLayout;
    box(copyRow, txtCopies, afterCopies);
    copyRow->addStretch(1);
    m_grid->addWidget(new QLabel(QStringLiteral("份    数："), m_frame), 1, 0);
    m_grid->addLayout(copyRow, 1, 1);
}

// The controls are only created here; placing them and connecting their signals is left to the
// deriving window.
void PrintRangeDialog::makeButtons()
{
    chkNoLine = new QCheckBox(QStringLiteral("套打"), this);
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdOK->setDefault(true);
}

// TotalPages must be set before this call, as it is copied into the box as text.
void PrintRangeDialog::showWholeRange()
{
    txtFromPage->setText(QStringLiteral("1"));
    txtToPage->setText(QString::number(TotalPages));
    txtCopies->setText(QStringLiteral("1"));
}

bool PrintRangeDialog::takeEntries()
{
    qint16 f = 0, t = 0, c = 0;
    const bool fOk = boxNumber(txtFromPage, f);
    const bool tOk = boxNumber(txtToPage, t);
    const bool cOk = boxNumber(txtCopies, c);
    // The fields are overwritten before the checks, with 0 for an unreadable box, so after a
    // refusal they hold the rejected entries and only Ok may be relied on.
    FromPage = f;
    ToPage = t;
    Copies = c;
    QString message;
    // Only the first fault is reported. With 10 pages, "5" to "3" passes this test and fails the
    // next, since 3 is below 5; with TotalPages at 0 every start page is refused.
    if (!fOk || f <= 0 || f > TotalPages)
        message = QStringLiteral("起始页号必须在1~%1之间!").arg(TotalPages);
    else if (!tOk || t < f || t > TotalPages)
        message = QStringLiteral("终止页号必须在1~%1之间,且大于等于起始页号!").arg(TotalPages);
    else if (!cOk || c <= 0 || c > 100)
        message = QStringLiteral("份数必须在1~100之间!");
    if (!message.isEmpty()) {
        mv::messageBox(message, QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return false;
    }
    Pkg = chkNoLine->isChecked();
    Ok = true;
    // The dialog stays open; closing it is up to the caller.
    return true;
}

} // namespace lantra
