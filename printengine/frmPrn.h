// The print dialog "打印" of StartPrint: page range, copies, scheme and "套打". Its OK sets
// the printer up and hands the page loop to the progress window; when the caller switched
// the dialog off, the engine runs the same OK without showing it.
#pragma once

#include "LantraGlobal.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace lantra {

class clsPrint;
class UpDown;

// The checks of the page range and copies, shared by both print dialogs: the values are
// taken rounded; on a bad entry the message is shown and false returned.
LANTRA_EXPORT bool CheckPrintEntries(QWidget *owner, const QLineEdit *from, const QLineEdit *to,
                                     const QLineEdit *copies, qint16 total, qint16 &fromPage,
                                     qint16 &toPage, qint16 &copyCount);

class LANTRA_EXPORT frmPrn : public QDialog {
    Q_OBJECT
public:
    explicit frmPrn(QWidget *parent = nullptr);

    clsPrint *PrintObject() const { return m_print; }
    void setPrintObject(clsPrint *print) { m_print = print; }
    qint16 TotalPages = 0;
    qint16 FromPage = 1;
    qint16 ToPage = 1;
    qint16 Copies = 1;
    bool Pkg = false;
    bool Ok = false;

    void Form_Load();
    // The OK work; raises EngineError when the engine fails (the caller reports it).
    void cmdOK_Click();
    void cmbProject_Click();
    void RecountPages();

    QLineEdit *txtFromPage = nullptr;
    QLineEdit *txtToPage = nullptr;
    QLineEdit *txtCopies = nullptr;
    UpDown *udFromPage = nullptr;
    UpDown *udToPage = nullptr;
    UpDown *udCopies = nullptr;
    QComboBox *cmbProject = nullptr;
    QCheckBox *chkNoLine = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    double printerPageWidth() const;
    clsPrint *m_print = nullptr;
    bool m_listReady = false;
};

} // namespace lantra
