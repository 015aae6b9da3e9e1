// The small dialogs that add and rename a contract type and add a template. They run the
// contract store on the caller's connection; what they made is handed to the caller through
// onDone, which brings the caller's tree up to date.
#pragma once

#include "DorvellGlobal.h"

#include <QDialog>
#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace mv {
class Connection;
}

namespace dorvell {

// frmAddType ("合同类别    增加") and frmTypeModify ("合同类别    修改") share their layout.
class DORVELL_EXPORT frmTypeDialog : public QDialog {
    Q_OBJECT
public:
    enum Mode { Add, Modify };
    frmTypeDialog(Mode mode, QWidget *parent = nullptr);

    mv::Connection *gcnCM = nullptr;
    int iAddTo = 1;    // 1 the template window, anything else the contracts window
    qint64 typeId = 0; // Modify: the type renamed
    // Called with the type's id and name once it is stored.
    std::function<void(qint64 id, const QString &name)> onDone;

    QGroupBox *fraType;
    QLineEdit *txtName;
    QPushButton *cmdAdd;
    QPushButton *cmdClose;

    // Modify: the name of the selected node and the type's id.
    void FormLoad(qint64 id, const QString &name);
    void cmdAddClick();

private:
    Mode m_mode;
};

// frmAddTemplate ("增加新模板").
class DORVELL_EXPORT frmAddTemplate : public QDialog {
    Q_OBJECT
public:
    explicit frmAddTemplate(QWidget *parent = nullptr);

    mv::Connection *gcnCM = nullptr;
    qint64 iContractTypeID = 0;
    std::function<void(qint64 id, const QString &name)> onDone;

    QGroupBox *fraTemplate; // its title is the type's name
    QLineEdit *txtName;
    QPushButton *cmdAdd;
    QPushButton *cmdCancel;

    void cmdAddClick();
};

} // namespace dorvell
