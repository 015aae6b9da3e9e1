// The preview window's print dialog "打印": page range, copies, odd or even pages only,
// and "套打".
#pragma once

#include "LantraGlobal.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lantra {

class LANTRA_EXPORT frmPrint : public QDialog {
    Q_OBJECT
public:
    explicit frmPrint(QWidget *parent = nullptr);

    qint16 TotalPages = 0;
    qint16 FromPage = 1;
    qint16 ToPage = 1;
    qint16 Copies = 1;
    bool Pkg = false;
    bool Ok = false;

    void Form_Load();
    void cmdOK_Click();
    void ChkJO_Click();

    QLineEdit *txtFromPage = nullptr;
    QLineEdit *txtToPage = nullptr;
    QLineEdit *txtCopies = nullptr;
    QCheckBox *ChkJO = nullptr;
    QCheckBox *chkNoLine = nullptr;
    QGroupBox *fraJO = nullptr;
    QRadioButton *OptionJO[2] = {nullptr, nullptr};
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};

} // namespace lantra
