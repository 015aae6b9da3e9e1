/*
 * Runs the small modal form that creates a kit or renames one, and hands the outcome back through
 * public fields. The caller sets the mode, the period and, for a rename, the kit's code and name,
 * then calls FormShow before running the dialog, because the constructor only builds the controls.
 * Confirming checks the two edits and passes them to KitService. A stored kit accepts the dialog,
 * a refusal keeps it open for correction, and a failure closes it as rejected. After the run the
 * caller reads FSaved, and on success FKitCode and FKitName.
 */
#include "frm_NewSetMeal.h"

#include "MsgBox.h"
#include "fun_ErrorDisplay.h"
#include "fun_KitService.h"
#include "dmd_DataModule.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TfrmNewSetMeal *NewSetMealDialog()
{
    // The QPointer turns null when the dialog is destroyed, so a later call builds a new one
    // instead of returning a dangling pointer.
    static QPointer<TfrmNewSetMeal> dialog;
    if (!dialog)
        dialog = new TfrmNewSetMeal(nullptr);
    return dialog;
}

TfrmNewSetMeal::TfrmNewSetMeal(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewSetMeal"));
    setWindowTitle(QStringLiteral("新增套件"));
    edtTcbm = new QLineEdit(this);
    edtTcbm->setObjectName(QStringLiteral("edtTcbm"));
    edtTcbm->setMaxLength(8);
    // The validator also accepts an empty text, since {0,8} allows no digits, so btnOKClick still
    // has to test for a missing code.
    edtTcbm->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), edtTcbm));
    edtTcmc = new QLineEdit(this);
    edtTcmc->setObjectName(QStringLiteral("edtTcmc"));
    edtTcmc->setMaxLength(40);
    edtTcmc->setMinimumWidth(260);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnExit = new QPushButton(QStringLiteral("退出"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    // Enter in the edits moves on (see eventFilter); on "确定" it stores the kit.
    btnOK->setDefault(true);
    btnExit->setAutoDefault(false);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("套件编码："), this), 0, 0);
    grid->addWidget(edtTcbm, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("套件名称："), this), 1, 0);
    grid->addWidget(edtTcmc, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { GuardedCall([this] { btnOKClick(); }, this); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    edtTcbm->installEventFilter(this);
    edtTcmc->installEventFilter(this);
}

void TfrmNewSetMeal::FormShow()
{
    // One dialog serves many runs, so a success left from the previous run must be cleared before
    // the user can cancel this one.
    FSaved = false;
    if (FMode == 1) {
        edtTcbm->clear();
        edtTcmc->clear();
        edtTcbm->setReadOnly(false);
        edtTcbm->setFocus();
        return;
    }
    edtTcbm->setText(FKitCode);
    edtTcmc->setText(FKitName);
    // In a rename the code identifies the kit to change, so it can be read but not edited, and
    // typing starts at the end of the old name.
    edtTcbm->setReadOnly(true);
    edtTcmc->setFocus();
    edtTcmc->setCursorPosition(int(edtTcmc->text().size()));
}

bool TfrmNewSetMeal::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter is consumed here. Passed on, it would reach the dialog and click its default
        // button, storing the kit while the user is still moving from the code to the name.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            (watched == edtTcbm ? static_cast<QWidget *>(edtTcmc) : btnOK)->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmNewSetMeal::btnOKClick()
{
    auto info = [this](const QString &text, QLineEdit *focus) {
        mv::messageBox(text, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        focus->setFocus();
        focus->setCursorPosition(int(focus->text().size()));
    };
    const QString code = edtTcbm->text().trimmed();
    const QString name = edtTcmc->text().trimmed();
    if (code.isEmpty()) {
        info(QStringLiteral("请输入套件编码！"), edtTcbm);
        return;
    }
    if (name.isEmpty()) {
        info(QStringLiteral("请输入套件名称！"), edtTcmc);
        return;
    }
    // Both calls take the trimmed texts. In a rename the code comes from the read-only edit that
    // FormShow filled from FKitCode.
    const TServiceResult result = FMode == 1 ? KitService::Create(MainConnection(), Period, code, name)
                                             : KitService::Rename(MainConnection(), Period, code, name);
    if (result.status == TServiceResult::Refused) {
        // A refusal leaves the dialog open with the focus where the user can correct it: the code
        // for a new kit, the name in a rename, where the code is locked.
        info(result.message, FMode == 1 ? edtTcbm : edtTcmc);
        return;
    }
    if (!result.ok()) {
        // Nothing was stored: the window is told so and shows no kit.
        ShowApplicationError(result.message, this);
        FSaved = false;
        reject();
        return;
    }
    // The out fields change only after the service has succeeded, so a cancelled or failed run
    // leaves the caller's values as they were.
    FKitCode = code;
    FKitName = name;
    FSaved = true;
    accept();
}
