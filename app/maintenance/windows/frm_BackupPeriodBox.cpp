#include "frm_BackupPeriodBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

void TPeriodBox::build(QWidget *owner, QGridLayout *grid, int row, int column, bool editableList)
{
    edtYear = new QLineEdit(owner);
    edtYear->setMaxLength(4);
    edtYear->setFixedWidth(56);
    edtYear->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), edtYear));
    spinUp = new QToolButton(owner);
    spinDown = new QToolButton(owner);
    spinUp->setArrowType(Qt::UpArrow);
    spinDown->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {spinUp, spinDown}) {
        b->setFixedSize(16, 11);
        b->setFocusPolicy(Qt::NoFocus);
    }
    cmbPhase = new QComboBox(owner);
    cmbPhase->setEditable(editableList);
    for (int n = 1; n <= 12; ++n)
        cmbPhase->addItem(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    auto *spins = new QVBoxLayout;
    spins->setSpacing(0);
    spins->addWidget(spinUp);
    spins->addWidget(spinDown);
    grid->addWidget(edtYear, row, column);
    grid->addLayout(spins, row, column + 1);
    grid->addWidget(cmbPhase, row, column + 3);
    QObject::connect(spinUp, &QToolButton::clicked, owner, [this] { SpinUpClick(); });
    QObject::connect(spinDown, &QToolButton::clicked, owner, [this] { SpinDownClick(); });
}

namespace {

class TKeyWalker : public QObject {
public:
    TKeyWalker(QWidget *control, QWidget *enterTarget) : QObject(control), m_target(enterTarget) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier)
            return false;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && m_target) {
            m_target->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (enter || key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) {
            // A Tab (Shift+Tab) sent to the control walks the window's tab order as the key would.
            QKeyEvent tab(QEvent::KeyPress, key->key() == Qt::Key_Up ? Qt::Key_Backtab : Qt::Key_Tab,
                          key->key() == Qt::Key_Up ? Qt::ShiftModifier : Qt::NoModifier);
            QApplication::sendEvent(watched, &tab);
            return true;
        }
        return false;
    }

private:
    QPointer<QWidget> m_target;
};

} // namespace

void WalkWithKeys(QWidget *control, QWidget *enterTarget)
{
    control->installEventFilter(new TKeyWalker(control, enterTarget));
}

void TPeriodBox::show(const QString &period)
{
    edtYear->setText(period.left(4));
    cmbPhase->setCurrentIndex(period.mid(4, 2).toInt() - 1);
}

QString TPeriodBox::code() const
{
    return edtYear->text() + cmbPhase->currentText();
}

void TPeriodBox::setEnabled(bool enabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{edtYear, cmbPhase, spinUp, spinDown})
        w->setEnabled(enabled);
}

void TPeriodBox::SpinUpClick()
{
    if (edtYear->text().isEmpty())
        return;
    edtYear->setText(QString::number(qMax(1, edtYear->text().toInt() - 1)));
}

void TPeriodBox::SpinDownClick()
{
    if (edtYear->text().isEmpty())
        return;
    edtYear->setText(QString::number(edtYear->text().toInt() + 1));
}
