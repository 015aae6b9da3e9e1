/*
 * Builds the year-and-period choosers and the common frame of the dialogs that use them. A derived
 * window runs the base constructor, adds its rows to m_grid and then calls finishLayout, which
 * makes the buttons and connects them to the virtual BitBtn1Click. Showing the window runs
 * FormShow. An event filter on the boxes turns Enter and the arrow keys into focus moves, so the
 * order in which controls are created decides the keyboard's path.
 */
#include "frm_BackupPeriodBox.h"

#include "MsgBox.h"
#include "fun_ErrorDisplay.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// Fills four grid columns but leaves column + 2 free for the window's own label: built at column
// 1, the year stands in 1, the arrows in 2 and the list in 4, and the constructor puts "年  第" in
// 3.
void TPeriodBox::build(QWidget *owner, QGridLayout *grid, int row, int column, bool editableList)
{
    edtYear = new QLineEdit(owner);
    edtYear->setMaxLength(4);
    edtYear->setFixedWidth(56);
    // Zero digits are allowed so that the box can be emptied while typing; an empty or short year
    // is therefore possible and code() passes it on.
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
    // Padded to two digits, so 3 becomes "03" at index 2; show() relies on the index being the
    // number less one.
    for (int n = 1; n <= 12; ++n)
        cmbPhase->addItem(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    auto *spins = new QVBoxLayout;
    spins->setSpacing(0);
    spins->addWidget(spinUp);
    spins->addWidget(spinDown);
    grid->addWidget(edtYear, row, column);
    grid->addLayout(spins, row, column + 1);
    grid->addWidget(cmbPhase, row, column + 3);
    // The lambdas keep the address of this TPeriodBox, so it must not be copied or moved after
    // build and must live as long as its window; as a member of the dialog it does.
    QObject::connect(spinUp, &QToolButton::clicked, owner, [this] { SpinUpClick(); });
    QObject::connect(spinDown, &QToolButton::clicked, owner, [this] { SpinDownClick(); });
}

namespace {

// The filter is a child of the control it watches and is deleted with it. The target is held in a
// QPointer, so if that widget is gone Enter falls back to the tab order.
class TKeyWalker : public QObject {
public:
    TKeyWalker(QWidget *control, QWidget *enterTarget) : QObject(control), m_target(enterTarget) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the numeric keypad carries the keypad modifier, which must not count here.
        // Combinations with Shift, Ctrl or Alt pass through unchanged.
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
            // The sent key passes through this same filter again, but a Tab matches none of its
            // cases and a Backtab leaves at the modifier test, so it reaches the control and there
            // is no loop.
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

// "202403" gives the year "2024" and index 2, which is "03". Without a number in the text the
// index becomes -1 and no period is selected.
void TPeriodBox::show(const QString &period)
{
    edtYear->setText(period.left(4));
    cmbPhase->setCurrentIndex(period.mid(4, 2).toInt() - 1);
}

// Nothing is padded or checked: the year "24" with "03" gives "2403", so a caller that needs six
// characters must test for them.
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

TPeriodRangeDialog::TPeriodRangeDialog(QWidget *parent, const QString &title, const QString &rangeCaption, const QString &toCaption,
                                       bool editableEndList)
    : TLogsExitDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The grid belongs to no layout until finishLayout adds it to the window's.
    m_grid = new QGridLayout;
    m_grid->addWidget(new QLabel(rangeCaption, this), 0, 0);
    start.build(this, m_grid, 0, 1, false);
    m_grid->addWidget(new QLabel(QStringLiteral("年  第"), this), 0, 3);
    m_grid->addWidget(new QLabel(toCaption, this), 0, 5);
    end.build(this, m_grid, 0, 6, editableEndList);
    m_grid->addWidget(new QLabel(QStringLiteral("年  第 "), this), 0, 8);
    m_grid->addWidget(new QLabel(QStringLiteral("期 "), this), 0, 10);
    m_folder = new QLineEdit(this);
    Button1 = new QPushButton(QStringLiteral("浏览"), this);
    m_grid->addWidget(new QLabel(QStringLiteral("备份数据路径： "), this), 1, 0);
    m_grid->addWidget(m_folder, 1, 1, 1, 9);
    m_grid->addWidget(Button1, 1, 10);
    connect(Button1, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button1Click(); }, this); });
}

// Must be the last step of a derived constructor: BitBtn1, BitBtn2 and ProgressBar1 are null
// before it, and being created last puts the buttons at the end of the tab order.
void TPeriodRangeDialog::finishLayout()
{
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ProgressBar1, 1);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { GuardedCall([this] { BitBtn1Click(); }, this); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { close(); });
    // Enter walks the boxes to "确定"; no button is the window's default, so a key in a box
    // never starts a run.
    for (QWidget *box : std::initializer_list<QWidget *>{start.edtYear, start.cmbPhase, end.edtYear, end.cmbPhase})
        WalkWithKeys(box);
    // Enter in the folder box skips "浏览" and goes straight to "确定"; Down still follows the tab
    // order.
    WalkWithKeys(m_folder, BitBtn1);
}

void TPeriodRangeDialog::showEvent(QShowEvent *event)
{
    TLogsExitDialog::showEvent(event);
    // FormShow is pure virtual, so it cannot be called from the base constructor, where the
    // derived part does not exist yet.
    GuardedCall([this] { FormShow(); }, this);
}

void TPeriodRangeDialog::Button1Click()
{
    m_folder->setText(QDir::toNativeSeparators(mv::askFolder(this, QString(), QString())));
    BitBtn1->setFocus();
}
