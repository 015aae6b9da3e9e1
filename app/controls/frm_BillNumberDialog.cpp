/*
 * Builds small fixed-size dialogs that ask for a bill number, placing captions, edits and buttons
 * by given rectangles. Closing keys reach CloseByKey by two paths: eventFilter catches them at
 * registered child widgets, keyPressEvent at the dialog itself. Both pass a copy of the key and
 * take a 0 left in it to mean that the key is used up. A derived class must create its widgets
 * before it registers them with CloseByKeysOn.
 */
#include "frm_BillNumberDialog.h"

#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString kEllipsis = QStringLiteral("…");

void nameIt(QObject *object, const char *name)
{
    if (name)
        object->setObjectName(QString::fromLatin1(name));
}

} // namespace

TBillNumberDialog::TBillNumberDialog(QWidget *owner, const QString &caption, QSize size, const char *name, Qt::WindowFlags flags)
    : QDialog(owner)
{
    nameIt(this, name);
    setWindowTitle(caption);
    // setWindowFlags replaces the whole set, so a caller that passes flags must include
    // Qt::Dialog. Without flags, those QDialog chose stay.
    if (flags)
        setWindowFlags(flags);
    setFixedSize(size);
}

// Both widgets belong to parent and their rectangles are in its coordinates. The label is handed
// out only if the caller passes a place for it.
QLineEdit *TBillNumberDialog::AddEditRow(QWidget *parent, const QString &caption, QRect labelRect, QRect editRect, const char *name,
                                         QLabel **label)
{
    auto *l = new QLabel(caption, parent);
    l->setGeometry(labelRect);
    if (label)
        *label = l;
    auto *edit = new QLineEdit(parent);
    nameIt(edit, name);
    edit->setGeometry(editRect);
    return edit;
}

QToolButton *TBillNumberDialog::AddToolButtonBeside(QLineEdit *edit, int width, const char *name)
{
    auto *button = new QToolButton(edit->parentWidget());
    nameIt(button, name);
    button->setText(kEllipsis);
    // Reads the edit's geometry, so the edit must be placed first. An edit at x 96, 130 wide, puts
    // the button at 96 + 130 + 2 = 228. Both share one parent, hence one coordinate system.
    button->setGeometry(edit->x() + edit->width() + 2, edit->y(), width, edit->height());
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QPushButton *TBillNumberDialog::AddButton(const QString &text, QRect rect, const char *name)
{
    auto *button = new QPushButton(text, this);
    nameIt(button, name);
    button->setGeometry(rect);
    return button;
}

void TBillNumberDialog::PickNumberInto(QLineEdit *edit)
{
    edit->setText(ExtractField(PickBillNumber(edit->text()), QLatin1Char(' '), 1));
}

void TBillNumberDialog::CloseByKeysOn(const QList<QWidget *> &widgets)
{
    for (QWidget *w : widgets) {
        m_keyWidgets.append(w);
        // The dialog is only noted in the list, since its own keys arrive in keyPressEvent.
        if (w != this)
            w->installEventFilter(this);
    }
}

void TBillNumberDialog::CloseByKey(int &key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        accept();
    } else if (key == Qt::Key_Escape) {
        key = 0;
        reject();
    }
}

bool TBillNumberDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the key from the widget, so Enter on a registered Cancel button accepts
    // the dialog and does not press the button.
    if (event->type() == QEvent::KeyPress && m_keyWidgets.contains(watched)) {
        int key = static_cast<QKeyEvent *>(event)->key();
        CloseByKey(key);
        if (key == 0)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TBillNumberDialog::keyPressEvent(QKeyEvent *event)
{
    if (m_keyWidgets.contains(this)) {
        int key = event->key();
        CloseByKey(key);
        if (key == 0)
            return;
    }
    QDialog::keyPressEvent(event);
}

TOneNumberDialog::TOneNumberDialog(QWidget *owner, const QString &caption, const QString &label)
    : TBillNumberDialog(owner, caption, QSize(270, 96), nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    m_number = AddEditRow(this, label, QRect(12, 16, 84, 22), QRect(96, 16, 130, 22), nullptr, &Label1);
    btn1 = AddButton(kEllipsis, QRect(228, 16, 24, 22));
    // Push buttons in a dialog are auto-default from the start; left so, Enter in the edit could
    // press this one and open the picker.
    btn1->setAutoDefault(false);
    btnok = AddButton(QStringLiteral("确认"), QRect(52, 56, 75, 25));
    btncancel = AddButton(QStringLiteral("取消"), QRect(144, 56, 75, 25));
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    connect(btnok, &QPushButton::clicked, this, [this] { btnokClick(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { btncancelClick(); });
}
