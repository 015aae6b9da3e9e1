/*
 * Edits one operator's data in a fixed-size dialog and hands the result back as a TOperatorEntry.
 * The caller fills the fields before FormShow, which reads the permissions for the code it finds
 * there, and collects Entry after the dialog was accepted; nothing is saved here. Enter walks
 * through the fields via eventFilter and FieldKeys, ending in the store-room lookup. The picked
 * store room waits in StoreRoomInfo and enters the text field when the OK button receives the
 * focus.
 */
#include "frm_EditOpUnit.h"

#include "MsgBox.h"
#include "frm_OpPowerUnit.h"
#include "fun_OperatorAdmin.h"
#include "fun_ErrorDisplay.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// Without a data module the lookup data set is created with no connection.
TEditOpForm::TEditOpForm(QWidget *parent) : QDialog(parent), m_lookupData(DM ? &DM->g_conn : nullptr)
{
    setWindowTitle(QStringLiteral("编辑操作员"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    OpNoEdit = new QLineEdit(this);
    OpNoEdit->setMaxLength(12);
    // Operator codes are digits; the field takes nothing else, typed or pasted.
    OpNoEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), OpNoEdit));
    OpNameEdit = new QLineEdit(this);
    OpNameEdit->setMaxLength(16);
    Oplsdedit = new QLineEdit(this);
    Oplsdedit->setMaxLength(12);
    CheckBox1 = new QCheckBox(QStringLiteral("领料数量可录负值"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("入库单审核"), this);
    BitBtn1 = new QPushButton(QStringLiteral("确认(&O)"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn1->setAutoDefault(true);
    BitBtn2->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("操作员工号："), this), 0, 0);
    grid->addWidget(OpNoEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("操作员姓名："), this), 1, 0);
    grid->addWidget(OpNameEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("所属仓库："), this), 2, 0);
    grid->addWidget(Oplsdedit, 2, 1);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(CheckBox1);
    boxes->addWidget(CheckBox2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(boxes);
    outer->addLayout(buttons);
    // The window takes the size its contents need and cannot be resized by the user.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // eventFilter sees only the objects registered here: three fields for their keys, and the OK
    // button for its focus event.
    for (QWidget *w : {static_cast<QWidget *>(OpNoEdit), static_cast<QWidget *>(OpNameEdit), static_cast<QWidget *>(Oplsdedit),
                       static_cast<QWidget *>(BitBtn1)})
        w->installEventFilter(this);
    // What the user types in the field is no longer the picked store room.
    connect(Oplsdedit, &QLineEdit::textEdited, this, [this] { StoreRoomInfo.f_ckbm.clear(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { GuardedCall([this] { BitBtn1Click(); }, this); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    Link = std::make_unique<TLink>();
}

TEditOpForm::~TEditOpForm() = default;

void TEditOpForm::FormShow()
{
    // An empty code means there is no operator to look up, so the boxes keep their current state;
    // the same holds when no permissions are found.
    const QString code = OpNoEdit->text().trimmed();
    if (code.isEmpty())
        return;
    const auto permissions = OperatorAdmin::Permissions(MainConnection(), g_sCurPeriod, code);
    if (!permissions)
        return;
    CheckBox1->setChecked(permissions->first);
    CheckBox2->setChecked(permissions->second);
}

TOperatorEntry TEditOpForm::Entry() const
{
    TOperatorEntry entry;
    entry.code = OpNoEdit->text().trimmed();
    entry.name = OpNameEdit->text().trimmed();
    entry.storeCode = Oplsdedit->text().trimmed();
    entry.negativeRequisition = CheckBox1->isChecked();
    entry.confirmInStore = CheckBox2->isChecked();
    return entry;
}

void TEditOpForm::OplsdeditLookup()
{
    // The field's lower left corner in dialog coordinates, so that the list opens directly beneath
    // it.
    const QPoint below = Oplsdedit->mapTo(this, QPoint(0, Oplsdedit->height()));
    Link->LookupStoreRoom(0, Oplsdedit->text(), &m_lookupData, this, below.x(), below.y(), 185, 0, StoreRoomInfo, Oplsdedit, BitBtn1,
                          QColor(0x99, 0xCC, 0xFF));
}

void TEditOpForm::BitBtn1Click()
{
    // The store room is tested first, so when several entries are wrong its message is the one
    // shown. By the time this runs through a button that took the focus, a picked code has already
    // been copied into the field.
    if (!OperatorAdmin::StoreRoomExists(MainConnection(), g_sCurPeriod, Oplsdedit->text().trimmed())) {
        mv::messageBox(QStringLiteral("无效的仓库编码！"), QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        Oplsdedit->setFocus();
        return;
    }
    if (OpNoEdit->text().trimmed().isEmpty() || OpNameEdit->text().trimmed().isEmpty()) {
        mv::messageBox(QStringLiteral("操作员编码和名称均不能为空!"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONWARNING, this);
        return;
    }
    accept();
}

TShortcutTable TEditOpForm::FieldKeys(QObject *field)
{
    // Builds a handler that moves the focus to one widget. The inner lambda captures next by value
    // because it runs after this function has returned.
    const auto to = [](QWidget *next) -> std::function<bool()> {
        return [next] {
            next->setFocus();
            return true;
        };
    };
    if (field == OpNoEdit)
        return EnterKeys(to(OpNameEdit));
    if (field == OpNameEdit)
        return EnterKeys(to(Oplsdedit));
    if (field == Oplsdedit)
        return EnterKeys([this] {
            GuardedCall([this] { OplsdeditLookup(); }, this);
            return true;
        });
    // Other objects, the OK button among them, get an empty table, so their keys go the ordinary
    // way.
    return {};
}

bool TEditOpForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == BitBtn1 && event->type() == QEvent::FocusIn) {
        // setText does not emit textEdited, so this copy leaves StoreRoomInfo intact, while typing
        // clears it. A code typed after a pick is therefore not overwritten when the button gets
        // the focus.
        if (!StoreRoomInfo.f_ckbm.isEmpty())
            Oplsdedit->setText(StoreRoomInfo.f_ckbm);
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // The cast is valid only because other event types have returned above.
    auto *key = static_cast<QKeyEvent *>(event);
    if (RunShortcut(FieldKeys(watched), key))
        return true;
    // The number takes digits and Backspace only; any other character is swallowed.
    const QString text = key->text();
    // The test for printable text lets control keys through: Backspace and Ctrl+C carry control
    // characters, 5 is a digit and passes, while a letter returns true and never reaches the
    // field. Pasted text does not come this way and is held to digits by the validator.
    if (watched == OpNoEdit && !text.isEmpty() && text.at(0).isPrint()
        && !(text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')))
        return true;
    return QDialog::eventFilter(watched, event);
}
