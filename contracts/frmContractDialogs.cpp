/*
 * Shows and stores a contract's header, for a new contract or an existing one, as the mode given
 * to the constructor decides. The caller sets the connection and operator, then calls FormLoad to
 * fill the boxes. The OK button trims them, sends them to the store and shows the store's message
 * on a refusal, staying open unless the store asks to close. On success onDone gets the stored
 * values before the dialog accepts. Closing runs through done, where Modify gives up the edit
 * claim.
 */
#include "frmContractDialogs.h"

#include "ContractStore.h"
#include "MsgBox.h"

#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dorvell {

frmContractHeader::frmContractHeader(Mode mode, QWidget *parent) : QDialog(parent), m_mode(mode)
{
    setObjectName(mode == Add ? QStringLiteral("frmAddContract") : QStringLiteral("frmModifyContract"));
    setWindowTitle(mode == Add ? QStringLiteral("增加新合同") : QStringLiteral("修改合同"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    fraContract = new QGroupBox(this);
    fraContract->setObjectName(QStringLiteral("fraContract"));
    txtName = new QLineEdit(fraContract);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setEnabled(false);
    txtName->setReadOnly(true);
    txtJ = new QLineEdit(fraContract);
    txtJ->setObjectName(QStringLiteral("txtJ"));
    txtJ->setMaxLength(255);
    txtY = new QLineEdit(fraContract);
    txtY->setObjectName(QStringLiteral("txtY"));
    txtY->setMaxLength(255);
    dtpDate = new QDateEdit(QDate::currentDate(), fraContract);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(QStringLiteral("yyyy年MM月dd日"));
    auto *inner = new QVBoxLayout(fraContract);
    inner->addWidget(new QLabel(QStringLiteral("合同名称："), fraContract));
    inner->addWidget(txtName);
    inner->addWidget(new QLabel(QStringLiteral("甲方名称："), fraContract));
    inner->addWidget(txtJ);
    inner->addWidget(new QLabel(QStringLiteral("乙方名称："), fraContract));
    inner->addWidget(txtY);
    inner->addWidget(new QLabel(QStringLiteral("订立时间："), fraContract));
    inner->addWidget(dtpDate);
    cmdAdd = new QPushButton(QStringLiteral("确定"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraContract);
    layout->addLayout(buttons);
    setFixedSize(360, 300);
    connect(cmdAdd, &QPushButton::clicked, this, &frmContractHeader::cmdAddClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Month and day are padded to two digits, so the fifth of March ends in 0305. FormLoad parses the
// same form back.
QString frmContractHeader::DateText() const
{
    return dtpDate->date().toString(QStringLiteral("yyyyMMdd"));
}

// The id is a template's in Add and a contract's in Modify. Add stops after the name, so the
// parties stay empty and the date stays at today, as the constructor set it.
void frmContractHeader::FormLoad(qint64 id, const QString &templateName)
{
    txtName->setText(templateName);
    if (m_mode == Add) {
        iTemplateID = id;
        return;
    }
    iContractID = id;
    if (!gcnCM)
        return;
    const ContractRecord c = ContractStore(*gcnCM).LoadContract(id);
    if (!c.found)
        return;
    txtJ->setText(c.partyA);
    txtY->setText(c.partyB);
    // A stored text that does not parse gives an invalid date, which QDateEdit ignores, so today's
    // date stays in the box.
    dtpDate->setDate(QDate::fromString(c.date, QStringLiteral("yyyyMMdd")));
}

void frmContractHeader::cmdAddClick()
{
    if (!gcnCM)
        return;
    // The boxes show what is stored: trimmed.
    for (QLineEdit *box : {txtName, txtJ, txtY})
        box->setText(box->text().trimmed());
    const ContractStore store(*gcnCM);
    // Modify reports the id it was opened with; Add replaces it with the id the store gave the new
    // contract.
    qint64 id = iContractID;
    QString message;
    int field = 0;
    bool close = false;
    bool disable = false;
    if (m_mode == Add) {
        const IdResult r = store.NewContract(iTemplateID, txtName->text(), txtJ->text(), txtY->text(), DateText());
        message = r.message;
        field = r.field;
        close = r.closeDialog;
        id = r.id;
    } else {
        const HeaderResult r = store.ChangeHeader(iContractID, gsOperator, txtName->text(), txtJ->text(), txtY->text(), DateText());
        message = r.message;
        field = r.field;
        disable = r.disableOk;
    }
    // In both modes an empty message means the store accepted the header.
    if (!message.isEmpty()) {
        mv::messageBox(message, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONWARNING, this);
        if (close) {
            reject();
            return;
        }
        // Set by Modify alone: the dialog stays open to be read, but OK cannot be pressed again.
        if (disable)
            cmdAdd->setEnabled(false);
        // The store's field number picks the box to correct: 2 is party A, 3 is party B, and other
        // values leave the focus alone.
        if (field == 2)
            txtJ->setFocus();
        else if (field == 3)
            txtY->setFocus();
        return;
    }
    // Called before accept, so the caller has the trimmed values before the dialog closes.
    if (onDone)
        onDone(id, txtJ->text(), txtY->text(), DateText());
    accept();
}

void frmContractHeader::done(int result)
{
    // However the header dialog closes, the claim the contracts window took is given up.
    if (m_mode == Modify && gcnCM)
        ContractStore(*gcnCM).ReleaseEditClaim(iContractID, gsOperator);
    QDialog::done(result);
}

} // namespace dorvell
