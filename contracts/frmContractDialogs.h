// frmAddContract ("增加新合同") and frmModifyContract ("修改合同"): the header of a contract,
// its template's name (not to be changed), party A, party B and the signing date. The new
// contract is made in one step; the header is changed only under this operator's claim,
// which the dialog gives up when it closes, whether it saved or not.
#pragma once

#include "DorvellGlobal.h"

#include <QDialog>
#include <functional>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace mv {
class Connection;
}

namespace dorvell {

class DORVELL_EXPORT frmContractHeader : public QDialog {
    Q_OBJECT
public:
    enum Mode { Add, Modify };
    frmContractHeader(Mode mode, QWidget *parent = nullptr);

    mv::Connection *gcnCM = nullptr;
    QString gsOperator;     // Modify: compared with the claim
    qint64 iTemplateID = 0; // Add
    qint64 iContractID = 0; // Modify
    // Called with the contract's id and its header once it is stored.
    std::function<void(qint64 id, const QString &partyA, const QString &partyB, const QString &date)> onDone;

    QGroupBox *fraContract;
    QLineEdit *txtName;
    QLineEdit *txtJ;
    QLineEdit *txtY;
    QDateEdit *dtpDate;
    QPushButton *cmdAdd;
    QPushButton *cmdCancel;

    // Add: the template's id and name. Modify: the template's name and the contract's id.
    void FormLoad(qint64 id, const QString &templateName);
    void cmdAddClick();
    QString DateText() const; // "yyyymmdd"

    void done(int result) override;

private:
    Mode m_mode;
};

} // namespace dorvell
