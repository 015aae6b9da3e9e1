#include "frm_SearchCondition.h"

#include "MsgBox.h"
#include "frm_InputCalendar.h"
#include "fun_BillPrintData.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <memory>

namespace {

// Characters 1-4, 6-7 and 9-10 of "yyyy.mm.dd".
QString compact(const QString &text)
{
    return text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2);
}

void pickDate(QWidget *owner, QToolButton *button, QLineEdit *edit)
{
    std::unique_ptr<TfrmInputCalendar> calendar(TfrmInputCalendar::CreateForEdit(owner, true, edit));
    calendar->move(button->mapToGlobal(QPoint(0, 0)));
    mv::execDialog(calendar.get());
}

} // namespace

Tfrmsearchcondition::Tfrmsearchcondition(QWidget *Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("frmsearchcondition"));
    setWindowTitle(QStringLiteral("单据查询"));
    setFixedSize(300, 186);
    auto *group = new QGroupBox(QStringLiteral("查询条件"), this);
    group->setGeometry(10, 8, 280, 126);
    auto row = [&](const QString &caption, int y, QLineEdit *&edit, const char *name) {
        auto *label = new QLabel(caption, group);
        label->setGeometry(16, y, 72, 22);
        edit = new QLineEdit(group);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setGeometry(92, y, 140, 22);
    };
    row(QStringLiteral("起始日期："), 24, edtDjrqBegin, "edtDjrqBegin");
    row(QStringLiteral("终止日期："), 56, edtDjrqEnd, "edtDjrqEnd");
    row(QStringLiteral("单 据 号："), 88, edtBillNo, "edtBillNo");
    auto calendarButton = [&](QLineEdit *edit, const char *name) {
        auto *b = new QToolButton(group);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QStringLiteral("…"));
        b->setGeometry(edit->x() + edit->width() + 2, edit->y(), 22, 22);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    btnDjrqBegin = calendarButton(edtDjrqBegin, "btnDjrqBegin");
    btnDjrqEnd = calendarButton(edtDjrqEnd, "btnDjrqEnd");
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(60, 146, 75, 26);
    BitBtn2 = new QPushButton(QStringLiteral("返回"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(164, 146, 75, 26);
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(btnDjrqBegin, &QToolButton::clicked, this, [this] { btnDjrqBeginClick(); });
    connect(btnDjrqEnd, &QToolButton::clicked, this, [this] { btnDjrqEndClick(); });
    connect(edtBillNo, &QLineEdit::returnPressed, this, [this] { BitBtn1Click(); });
}

void Tfrmsearchcondition::BitBtn1Click()
{
    accept();
}

void Tfrmsearchcondition::BitBtn2Click()
{
    Cancelled = true;
    reject();
}

void Tfrmsearchcondition::btnDjrqBeginClick()
{
    pickDate(this, btnDjrqBegin, edtDjrqBegin);
}

void Tfrmsearchcondition::btnDjrqEndClick()
{
    pickDate(this, btnDjrqEnd, edtDjrqEnd);
}

bool AskBillSearch(QWidget *owner, const QString &number, const QString &begin, const QString &end, TBillSearchInput *input)
{
    Tfrmsearchcondition dialog(owner);
    dialog.edtBillNo->setText(number);
    dialog.edtDjrqBegin->setText(DottedDate(begin.isEmpty() ? end : begin));
    dialog.edtDjrqEnd->setText(DottedDate(end));
    dialog.edtBillNo->setFocus();
    mv::execDialog(&dialog);
    if (dialog.Cancelled)
        return false;
    input->begin = compact(dialog.edtDjrqBegin->text());
    input->end = compact(dialog.edtDjrqEnd->text());
    input->number = dialog.edtBillNo->text().trimmed();
    return true;
}
