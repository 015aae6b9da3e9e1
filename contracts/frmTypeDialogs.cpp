/*
 * Each dialog takes one name, trims it and hands it to a ContractStore built on the caller's
 * connection. buildNameDialog lays out the common form, and each constructor then connects its own
 * confirm button to cmdAddClick. Before a click the caller has to set gcnCM, plus either the type
 * to rename through FormLoad or, for a template, iContractTypeID and the frame's title. When the
 * store accepts the name, onDone runs first and accept() closes the dialog after it; a refused
 * name leaves out both.
 */
#include "frmTypeDialogs.h"

#include "ContractStore.h"
#include "MsgBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dorvell {

namespace {

void warn(QWidget *owner, const QString &text)
{
    mv::messageBox(text, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONWARNING, owner);
}

// Frame with one labelled name box, then "确定" and the cancel button.
QLineEdit *buildNameDialog(QDialog *dialog, QGroupBox *frame, const QString &label, QPushButton **ok, QPushButton **cancel)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto *edit = new QLineEdit(frame);
    edit->setObjectName(QStringLiteral("txtName"));
    auto *inner = new QVBoxLayout(frame);
    inner->addWidget(new QLabel(label, frame));
    inner->addWidget(edit);
    *ok = new QPushButton(QStringLiteral("确定"), dialog);
    *cancel = new QPushButton(QStringLiteral("取消"), dialog);
    (*ok)->setDefault(true);
    // Made without a parent: addLayout below places the row under the dialog's main layout, which
    // then owns it.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(*ok);
    buttons->addWidget(*cancel);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    dialog->setFixedSize(360, 150);
    // Only cancelling is wired here, since it is the same for both dialogs; the confirm button is
    // left to the constructor, whose class has its own cmdAddClick.
    QObject::connect(*cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return edit;
}

} // namespace

frmTypeDialog::frmTypeDialog(Mode mode, QWidget *parent) : QDialog(parent), m_mode(mode)
{
    setObjectName(mode == Add ? QStringLiteral("frmAddType") : QStringLiteral("frmTypeModify"));
    setWindowTitle(mode == Add ? QStringLiteral("合同类别    增加") : QStringLiteral("合同类别    修改"));
    fraType = new QGroupBox(this);
    fraType->setObjectName(QStringLiteral("fraType"));
    // Creates the two buttons and stores them through the pointers passed in, so naming or
    // connecting cmdAdd and cmdClose has to come after this call.
    txtName = buildNameDialog(this, fraType, QStringLiteral("类别名称："), &cmdAdd, &cmdClose);
    txtName->setMaxLength(100);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdAdd, &QPushButton::clicked, this, &frmTypeDialog::cmdAddClick);
}

void frmTypeDialog::FormLoad(qint64 id, const QString &name)
{
    typeId = id;
    txtName->setText(name);
}

void frmTypeDialog::cmdAddClick()
{
    // With no connection set the click has no effect: no message appears and the dialog stays
    // open.
    if (!gcnCM)
        return;
    const ContractStore store(*gcnCM);
    // A name that is blank after trimming is still passed on; the store's result alone decides
    // whether it is taken.
    const QString name = txtName->text().trimmed();
    if (m_mode == Add) {
        const IdResult r = store.AddType(name);
        if (!r.ok) {
            warn(this, r.message);
            return;
        }
        if (onDone)
            onDone(r.id, name);
    } else {
        // typeId comes from FormLoad and stays 0 if that was not called. A rename yields no new
        // id, so onDone gets this same one back.
        const StoreResult r = store.RenameType(typeId, name);
        if (!r.ok) {
            warn(this, r.message);
            return;
        }
        if (onDone)
            onDone(typeId, name);
    }
    accept();
}

frmAddTemplate::frmAddTemplate(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddTemplate"));
    setWindowTitle(QStringLiteral("增加新模板"));
    fraTemplate = new QGroupBox(this);
    fraTemplate->setObjectName(QStringLiteral("fraTemplate"));
    txtName = buildNameDialog(this, fraTemplate, QStringLiteral("模板名称："), &cmdAdd, &cmdCancel);
    txtName->setMaxLength(255);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdAdd, &QPushButton::clicked, this, &frmAddTemplate::cmdAddClick);
}

void frmAddTemplate::cmdAddClick()
{
    if (!gcnCM)
        return;
    const QString name = txtName->text().trimmed();
    const IdResult r = ContractStore(*gcnCM).AddTemplate(iContractTypeID, fraTemplate->title(), name);
    // A refusal can take several forms: an empty message shows no warning, closeDialog ends the
    // dialog as rejected, and field 1 puts the cursor back in the name box. In the last case the
    // dialog stays open for another try.
    if (!r.ok) {
        if (!r.message.isEmpty())
            warn(this, r.message);
        if (r.closeDialog)
            reject();
        else if (r.field == 1)
            txtName->setFocus();
        return;
    }
    if (onDone)
        onDone(r.id, name);
    accept();
}

} // namespace dorvell
