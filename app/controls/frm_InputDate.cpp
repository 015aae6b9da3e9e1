/*
 * Asks for a production date and a shelf life in days and hands them over in ProductionDate and
 * ShelfLifeDays. Enter leads from the date to the shelf life and from there to Accept, which the
 * OK button calls as well. Accept sets the two results only after both inputs pass its checks, and
 * Esc closes with mrNo without touching them. Keys at the edits and buttons go through
 * eventFilter, where FormKeyDown comes first and a key set to 0 counts as used up.
 */
#include "frm_InputDate.h"

#include "MsgBox.h"
#include "frm_InputCalendar.h"
#include "fun_EnterPressesButton.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

TfrmInputDate::TfrmInputDate(QWidget *Owner) : QDialog(Owner)
{
    setWindowTitle(QStringLiteral("输入生产日期和保质期"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(280, 144);
    gbxInf = new QGroupBox(this);
    gbxInf->setGeometry(8, 4, 264, 100);
    Label1 = new QLabel(QStringLiteral("生产日期："), gbxInf);
    Label1->setGeometry(16, 26, 70, 22);
    edtscrq = new QLineEdit(gbxInf);
    edtscrq->setGeometry(86, 26, 120, 22);
    btnDjrqBegin = new QPushButton(QStringLiteral("…"), gbxInf);
    btnDjrqBegin->setGeometry(208, 26, 24, 22);
    // Keeps Enter elsewhere in the dialog from opening the calendar.
    btnDjrqBegin->setAutoDefault(false);
    Label2 = new QLabel(QStringLiteral("保 质 期："), gbxInf);
    Label2->setGeometry(16, 62, 70, 22);
    edtbzq = new QLineEdit(gbxInf);
    edtbzq->setGeometry(86, 62, 120, 22);
    Label3 = new QLabel(QStringLiteral("天"), gbxInf);
    Label3->setGeometry(212, 62, 20, 22);
    // Enter in the shelf life accepts too; the button shows the store keeper how to finish.
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setGeometry(196, 112, 76, 26);
    btnOK->setAutoDefault(false);
    // With auto-default off, a push button does not answer Enter by itself, so this is arranged
    // separately.
    PressOnEnter(btnOK);
    connect(btnOK, &QPushButton::clicked, this, [this] { Accept(); });
    edtscrq->installEventFilter(this);
    edtbzq->installEventFilter(this);
    btnDjrqBegin->installEventFilter(this);
    btnOK->installEventFilter(this);
    connect(btnDjrqBegin, &QPushButton::clicked, this, [this] { btnDjrqBeginClick(); });
}

void TfrmInputDate::btnDjrqBeginClick()
{
    // The long format matches the ten characters Accept demands. The picker is a child of this
    // dialog but is freed here at the end of the call, so pickers do not pile up while the dialog
    // lives.
    std::unique_ptr<TfrmInputCalendar> calendar(TfrmInputCalendar::CreateForEdit(this, true, edtscrq));
    calendar->move(btnDjrqBegin->mapToGlobal(QPoint(0, 0)));
    mv::execDialog(calendar.get());
}

void TfrmInputDate::Accept()
{
    const QString date = edtscrq->text();
    // The length is tested first because at(4) and at(7) need those positions to exist.
    if (date.size() != 10 || date.at(4) != QLatin1Char('.') || date.at(7) != QLatin1Char('.')) {
        mv::messageBox(QStringLiteral("日期格式应为：2000.01.01"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
        edtscrq->setFocus(Qt::OtherFocusReason);
        return;
    }
    bool ok = false;
    // Blanks around the number are allowed. Empty text, other characters or a number too large for
    // int leave ok false, and the dialog stays open.
    const int days = edtbzq->text().trimmed().toInt(&ok);
    if (!ok) {
        mv::messageBox(QStringLiteral("“%1”不是有效的整数").arg(edtbzq->text()), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
        return;
    }
    // Drops the two points: "2000.01.01" becomes "2000" + "01" + "01" = "20000101".
    ProductionDate = date.left(4) + date.mid(5, 2) + date.mid(8, 2);
    ShelfLifeDays = days;
    accept();
}

void TfrmInputDate::edtscrqKeyDown(int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Key = 0;
        edtbzq->setFocus(Qt::OtherFocusReason);
    }
}

void TfrmInputDate::edtbzqKeyDown(int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Key = 0;
        Accept();
    }
}

void TfrmInputDate::FormKeyDown(int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Escape) {
        Key = 0;
        done(mrNo);
    }
}

bool TfrmInputDate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        int key = ke->key();
        FormKeyDown(key, ke->modifiers());
        // The test for 0 stops an edit's handler from acting on a key that has already closed the
        // dialog. For the two buttons only Esc is handled here; other keys go on to them.
        if (key != 0 && watched == edtscrq)
            edtscrqKeyDown(key, ke->modifiers());
        else if (key != 0 && watched == edtbzq)
            edtbzqKeyDown(key, ke->modifiers());
        if (key == 0)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmInputDate::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    FormKeyDown(key, event->modifiers());
    if (key == 0)
        return;
    // No default button: Enter outside the two edits does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}
