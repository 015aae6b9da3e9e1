/*
 * Collects the conditions for a contract search: name, either party and a date range, each
 * switched on by its check box. MakeCondition turns the entries into a condition or names the date
 * box to correct; a good condition goes to gsQueryCondition and closes the dialog. One calendar
 * serves both date boxes, with m_dateTarget remembering which of them gets the day. The opener
 * sets start before FormLoad, which centres the dialog on that rectangle.
 */
#include "frmQuerySet.h"

#include "ContractCondition.h"
#include "MsgBox.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

namespace dorvell {

frmQuerySet::frmQuerySet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQuerySet"));
    setWindowTitle(QStringLiteral("合同查询条件设定"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Measures are in twips; the false passed to TwipsToPixels goes with vertical ones.
    setFixedSize(TwipsToPixels(6375 - 120), TwipsToPixels(2985 - 400, false));

    fraContract = new QGroupBox(this);
    fraContract->setObjectName(QStringLiteral("fraContract"));
    fraContract->setGeometry(TwipsToPixels(120), TwipsToPixels(60, false), TwipsToPixels(6000), TwipsToPixels(1800, false));
    // Lets eventFilter see mouse presses that land on the frame itself; presses on the boxes
    // inside go to those boxes.
    fraContract->installEventFilter(this);

    // The members come in by reference to the pointer, so the helper fills them itself. Rows lie
    // 380 twips apart (240, 620, 1000), and the date row follows at 1380.
    const auto row = [this](QCheckBox *&check, QLineEdit *&edit, const char *caption, int top, const char *name) {
        check = new QCheckBox(QString::fromUtf8(caption), fraContract);
        check->setObjectName(QStringLiteral("chk") + QLatin1String(name));
        check->setGeometry(TwipsToPixels(240), TwipsToPixels(top, false), TwipsToPixels(1200), TwipsToPixels(300, false));
        edit = new QLineEdit(fraContract);
        edit->setObjectName(QStringLiteral("txt") + QLatin1String(name));
        edit->setGeometry(TwipsToPixels(1500), TwipsToPixels(top, false), TwipsToPixels(4200), TwipsToPixels(300, false));
    };
    row(chkName, txtName, "合同名称", 240, "Name");
    row(chkJ, txtJ, "甲方", 620, "J");
    row(chkY, txtY, "乙方", 1000, "Y");
    chkDate = new QCheckBox(QStringLiteral("订立时间"), fraContract);
    chkDate->setObjectName(QStringLiteral("chkDate"));
    chkDate->setGeometry(TwipsToPixels(240), TwipsToPixels(1380, false), TwipsToPixels(1200), TwipsToPixels(300, false));
    // A date box with its calendar button at its right.
    const auto dateBox = [this](QLineEdit *&edit, QToolButton *&button, int left, int number) {
        const int top = TwipsToPixels(1380, false);
        const int height = TwipsToPixels(300, false);
        edit = new QLineEdit(fraContract);
        edit->setObjectName(QStringLiteral("txtDate%1").arg(number));
        edit->setGeometry(TwipsToPixels(left), top, TwipsToPixels(1600), height);
        button = new QToolButton(fraContract);
        button->setObjectName(QStringLiteral("cmdD%1").arg(number));
        button->setText(QStringLiteral("…"));
        button->setGeometry(TwipsToPixels(left + 1600), top, TwipsToPixels(300), height);
    };
    // From left 1500 the box reaches 3100 and its button 3400. The label takes 3480 to 3720, and
    // the second pair starts at 3780 and ends at 5680, just inside the 5700 where the long boxes
    // end. A change of width here moves the figures after it.
    dateBox(txtDate1, cmdD1, 1500, 1);
    lblTo = new QLabel(QStringLiteral("至"), fraContract);
    lblTo->setGeometry(TwipsToPixels(3480), TwipsToPixels(1380, false), TwipsToPixels(240), TwipsToPixels(300, false));
    dateBox(txtDate2, cmdD2, 3780, 2);

    // A child of the dialog, not of the frame, so it can lie over both the frame and the buttons;
    // ToggleCalendar therefore works in the dialog's coordinates.
    mvDate = new QCalendarWidget(this);
    mvDate->setObjectName(QStringLiteral("mvDate"));
    mvDate->setGridVisible(true);
    mvDate->hide();

    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setGeometry(TwipsToPixels(3360), TwipsToPixels(1980, false), TwipsToPixels(1200), TwipsToPixels(400, false));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(TwipsToPixels(4740), TwipsToPixels(1980, false), TwipsToPixels(1200), TwipsToPixels(400, false));

    connect(cmdOK, &QPushButton::clicked, this, &frmQuerySet::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &frmQuerySet::cmdCancelClick);
    connect(cmdD1, &QToolButton::clicked, this, &frmQuerySet::cmdD1Click);
    connect(cmdD2, &QToolButton::clicked, this, &frmQuerySet::cmdD2Click);
    connect(mvDate, &QCalendarWidget::clicked, this, &frmQuerySet::mvDateClick);
    // The calendar goes away when the focus leaves it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // The calendar's inner widgets take the focus too, so moving between them must not close
        // it; isAncestorOf covers them. A null now, when the focus leaves the application, closes
        // it as well.
        if (mvDate->isVisible() && old && (old == mvDate || mvDate->isAncestorOf(old))
            && !(now && (now == mvDate || mvDate->isAncestorOf(now))))
            mvDate->hide();
    });
}

// Half the difference in size is added to the caller's corner: for a caller at 100 and 800 pixels
// wide, a 400 pixel dialog goes to 100 + 200 = 300. If the dialog is the larger one, the
// difference is negative and it sticks out evenly on both sides.
void frmQuerySet::FormLoad()
{
    // Centred on the caller's rectangle.
    const int left = TwipsToPixels(start.iStartLeft) + (TwipsToPixels(start.iStartWidth) - frameGeometry().width()) / 2;
    const int top = TwipsToPixels(start.iStartTop, false) + (TwipsToPixels(start.iStartHeight, false) - frameGeometry().height()) / 2;
    move(left, top);
}

void frmQuerySet::cmdOKClick()
{
    // Texts are passed on even when their check box is off; the by flags tell MakeCondition which
    // of them count.
    ConditionInput input;
    input.byName = chkName->isChecked();
    input.name = txtName->text();
    input.byPartyA = chkJ->isChecked();
    input.partyA = txtJ->text();
    input.byPartyB = chkY->isChecked();
    input.partyB = txtY->text();
    input.byDate = chkDate->isChecked();
    input.dateFrom = txtDate1->text();
    input.dateTo = txtDate2->text();
    const ConditionCheck check = MakeCondition(input);
    // On a refusal gsQueryCondition keeps its earlier value and the dialog stays open. badField 1
    // sends the focus to the first date box, any other value to the second.
    if (!check.condition) {
        mv::messageBox(check.message, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONWARNING, this);
        (check.badField == 1 ? txtDate1 : txtDate2)->setFocus();
        return;
    }
    gsQueryCondition = check.condition;
    accept();
}

void frmQuerySet::cmdCancelClick()
{
    reject();
}

void frmQuerySet::ToggleCalendar(int target)
{
    // Target 2 means the second date box, any other value the first, as mvDateClick reads it.
    m_dateTarget = target;
    // txtName's position is relative to the frame, so it is mapped to the dialog; the calendar
    // lines up with the left edge of the entry boxes.
    const QPoint at = fraContract->mapTo(this, txtName->geometry().topLeft());
    mvDate->move(at.x(), fraContract->y() + TwipsToPixels(120, false));
    mvDate->adjustSize();
    // A call while the calendar is open closes it.
    mvDate->setVisible(!mvDate->isVisible());
    if (mvDate->isVisible()) {
        // cmdOK and cmdCancel were created after the calendar and so lie above it until it is
        // raised. It needs the focus because losing it is what closes the calendar.
        mvDate->raise();
        mvDate->setFocus();
    }
}

// Writes month and day with two digits: 5 March 2024 becomes 2024年03月05日.
void frmQuerySet::mvDateClick(const QDate &date)
{
    QLineEdit *box = m_dateTarget == 2 ? txtDate2 : txtDate1;
    box->setText(date.toString(QStringLiteral("yyyy年MM月dd日")));
    mvDate->hide();
}

// A press on the dialog's bare surface closes the calendar; eventFilter does the same for the
// frame.
void frmQuerySet::mousePressEvent(QMouseEvent *event)
{
    mvDate->hide();
    QDialog::mousePressEvent(event);
}

bool frmQuerySet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fraContract && event->type() == QEvent::MouseButtonPress)
        mvDate->hide();
    // The press is observed, not consumed, so the frame still gets it.
    return QDialog::eventFilter(watched, event);
}

} // namespace dorvell
