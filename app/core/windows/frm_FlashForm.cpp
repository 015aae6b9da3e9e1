/*
 * Hosts the navigation picture and turns its numbered commands into opened work windows. One table
 * ties each number to a right code and the name of an opener; it serves both to grey out buttons
 * and to carry out clicks. A click travels from the picture's FSCommand signal through GuardedCall
 * to FlashFSCommand, which finds the row and calls the registered opener. Openers are looked up by
 * name at the moment of use, so one registered after this window was built still works.
 */
#include "frm_FlashForm.h"

#include "cls_NavigationMovie.h"
#include "frm_MDIMain.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// A QPointer becomes null by itself when the window is deleted, so other code can test it to see
// whether the window exists.
QPointer<TFlashForm> FlashForm;

namespace {

TFlashForm::Command command(int number, const char *code, const char *opener)
{
    return {number, QString::fromLatin1(code), QString::fromLatin1(opener)};
}

// The pointer leads into the static table and stays valid for the rest of the run; it is null for
// a number that has no row.
const TFlashForm::Command *findCommand(int number)
{
    for (const TFlashForm::Command &c : TFlashForm::Commands())
        if (c.number == number)
            return &c;
    return nullptr;
}

} // namespace

// Built at the first call and shared afterwards. The numbers must match those of the buttons in
// the picture file, and the opener names those under which the windows are registered.
const QList<TFlashForm::Command> &TFlashForm::Commands()
{
    // The right codes are those the rights table gives the same commands' menu captions.
    static const QList<Command> table = {
        command(11, "020401", "OpenIndentInputForm"),
        command(12, "020101", "OpenInStoreBillForm"),
        command(13, "020501", "OpenStockInvoiceInputForm"),
        command(14, "0206", "OpenTickoffForm"),
        command(21, "080101", "OpenPaymentBillInputForm"),
        command(22, "0802", "OpenPayableDetailAccountForm"),
        command(31, "020201", "OpenOutStoreBillForm"),
        command(32, "020301", "OpenMoveBillForm"),
        command(33, "030101", "OpenProfitLossBillForm"),
        command(34, "030203", "OpenMaterialInventoryForm"),
        command(35, "030206", "OpenCheckInventoryForm"),
        command(36, "030208", "OpenInventoryMoveProLossForm"),
        command(37, "0303", "OpenStoreSearchForm"),
        command(38, "0304", "OpenGoodsDetailAccountForm"),
        command(41, "1101", "OpenTemplateManagement"),
        command(42, "1102", "OpenContractsWindow"),
        command(43, "1103", "OpenContractQuery"),
        command(51, "0401", "OpenJCCStatForm"),
        command(52, "0402", "OpenDepartGetStatForm"),
        command(53, "0404", "OpenBottomStockWarningForm"),
        command(54, "0405", "OpenQualityAssureWarningForm"),
        command(55, "1203", "OpenConvertToVoucherForm"),
        command(61, "050101", "OpenMaterialArchivesForm"),
        command(62, "0503", "OpenDepartmentArchivesForm"),
        command(63, "0504", "OpenStoreRoomArchivesForm"),
        command(64, "0505", "OpenStoreRoomPositionForm"),
        command(65, "0506", "OpenMaterialManArchivesForm"),
        command(71, "0601", "OpenOperatorManagement"),
        command(72, "0603", "OpenSysMsgForm"),
        command(73, "060501", "OpenBillLayoutDesign"),
        command(74, "060601", "OpenDataBackupForm"),
        command(75, "060602", "OpenDataRestoreForm"),
        command(76, "0607", "OpenCarryOverForm"),
        command(81, "", ""),
    };
    return table;
}

TFlashForm::TFlashForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FlashForm"));
    setWindowTitle(QStringLiteral("导航窗口"));
    // Closing destroys the window, which also resets FlashForm.
    setAttribute(Qt::WA_DeleteOnClose);
    SetFillsWorkArea(this);
    Flash = new TNavigationMovie(this);
    // A button is live if its number has a row and the opener is registered. 81 is let through
    // separately, since its opener name is empty.
    Flash->SetCommandAvailable([](int number) {
        const Command *c = findCommand(number);
        return c && (c->number == 81 || HasWindowOpener(c->opener));
    });
    connect(Flash, &TNavigationMovie::FSCommand, this,
            [this](const QString &cmd, const QString &args) { GuardedCall([&] { FlashFSCommand(cmd, args); }, this); });
    // Comes last because it loads and sizes Flash, which must exist by then.
    FormCreate();
}

TFlashForm::~TFlashForm() = default;

QString TFlashForm::MoviePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("QuarnCL.qrn"));
}

void TFlashForm::FormCreate()
{
    setGeometry(0, 0, g_iClientWidth, g_iClientHeight);
    LoadMovie(MoviePath());
    // A hidden widget gets its resize event only when it is shown, so the picture is given its
    // size here directly.
    Flash->setGeometry(0, 0, width(), height());
    if (FrmQuarnTovka) {
        QPalette pal = palette();
        // Takes the main window's background colour, which is what remains visible when no picture
        // could be loaded and Flash is hidden.
        pal.setColor(QPalette::Window, FrmQuarnTovka->palette().color(QPalette::Window));
        setPalette(pal);
        setAutoFillBackground(true);
    }
}

void TFlashForm::LoadMovie(const QString &path)
{
    // A missing file stops at the first test, so Flash keeps what it had loaded but is hidden.
    const bool loaded = QFileInfo::exists(path) && Flash->LoadMovie(path);
    Flash->setVisible(loaded);
}

void TFlashForm::FlashFSCommand(const QString &commandText, const QString &)
{
    bool ok = false;
    const int number = commandText.trimmed().toInt(&ok);
    // Blanks around the number are accepted: " 12 " gives 12, while "12a" or an empty text throws.
    // A valid number without a row is ignored instead.
    if (!ok)
        throw EConvertError(QStringLiteral("“%1”不是有效的整数").arg(commandText));
    const Command *c = findCommand(number);
    if (!c)
        return;
    // Handled before the opener lookup, because this row has neither an opener nor a right code.
    if (c->number == 81) {
        // The same question and the same end as the main window's "退出系统".
        if (FrmQuarnTovka)
            FrmQuarnTovka->ExitActionExecute();
        return;
    }
    // The right code comes from the table, whereas the main window's menu looks it up by caption.
    // An opener that is not registered makes the click do nothing.
    if (const WindowOpener opener = FindWindowOpener(c->opener))
        opener(c->rightCode);
}

void TFlashForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the picture as large as the window, whose size the main window sets to that of the
    // work area.
    Flash->setGeometry(0, 0, width(), height());
}

void TFlashForm::closeEvent(QCloseEvent *event)
{
    // Closes without a question, as this window holds no data to save.
    event->accept();
}
