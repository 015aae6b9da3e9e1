/*
 * Builds the bill search dialog and runs it for callers that want plain strings back.
 * AskBillSearch creates the dialog on the stack, fills its boxes, runs it modally and reads the
 * same boxes after it closes. The outcome is taken from the Cancelled flag, and the result of the
 * modal run is ignored. The date buttons write into the date boxes through a calendar that is
 * given the box itself.
 */
#include "frm_SearchCondition.h"

#include "MsgBox.h"
#include "frm_InputCalendar.h"
#include "fun_EnterPressesButton.h"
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
    // The cut goes by position: "2024.03.05" gives "20240305" and an empty box gives an empty
    // string. Month and day need their leading zero, as a shorter form shifts the characters.
    return text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2);
}

void pickDate(QWidget *owner, QToolButton *button, QLineEdit *edit)
{
    // The pointer deletes the calendar on return, so repeated picks do not pile up windows under
    // the owner.
    std::unique_ptr<TfrmInputCalendar> calendar(TfrmInputCalendar::CreateForEdit(owner, true, edit));
    calendar->move(button->mapToGlobal(QPoint(0, 0)));
    mv::execDialog(calendar.get());
}

} // namespace

Tfrmsearchcondition::Tfrmsearchcondition(QWidget *Owner)
    : TBillNumberDialog(Owner, QStringLiteral("单据查询"), QSize(300, 186), "frmsearchcondition")
{
    auto *group = new QGroupBox(QStringLiteral("查询条件"), this);
    group->setGeometry(10, 8, 280, 126);
    auto row = [&](const QString &caption, int y, const char *name) {
        return AddEditRow(group, caption, QRect(16, y, 72, 22), QRect(92, y, 140, 22), name);
    };
    edtDjrqBegin = row(QStringLiteral("起始日期："), 24, "edtDjrqBegin");
    edtDjrqEnd = row(QStringLiteral("终止日期："), 56, "edtDjrqEnd");
    edtBillNo = row(QStringLiteral("单 据 号："), 88, "edtBillNo");
    btnDjrqBegin = AddToolButtonBeside(edtDjrqBegin, 22, "btnDjrqBegin");
    btnDjrqEnd = AddToolButtonBeside(edtDjrqEnd, 22, "btnDjrqEnd");
    BitBtn1 = AddButton(QStringLiteral("确定"), QRect(60, 146, 75, 26), "BitBtn1");
    BitBtn2 = AddButton(QStringLiteral("返回"), QRect(164, 146, 75, 26), "BitBtn2");
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(btnDjrqBegin, &QToolButton::clicked, this, [this] { btnDjrqBeginClick(); });
    connect(btnDjrqEnd, &QToolButton::clicked, this, [this] { btnDjrqEndClick(); });
    // Enter goes from date to date to the number, and from the number it searches.
    EnterAlongChain({edtDjrqBegin, edtDjrqEnd, edtBillNo}, BitBtn1);
}

void Tfrmsearchcondition::BitBtn1Click()
{
    accept();
}

void Tfrmsearchcondition::BitBtn2Click()
{
    // Qt also calls reject for Escape and the close box, so only this flag tells "返回" apart from
    // them.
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
    // With the dates already filled in, the user can type a number and search with one Enter.
    dialog.edtBillNo->setFocus();
    mv::execDialog(&dialog);
    // After a cancel, input keeps what it held before the call.
    if (dialog.Cancelled)
        return false;
    input->begin = compact(dialog.edtDjrqBegin->text());
    input->end = compact(dialog.edtDjrqEnd->text());
    input->number = dialog.edtBillNo->text().trimmed();
    return true;
}
