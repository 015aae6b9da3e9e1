// The print dialog "打印" of StartPrint: page range, copies, scheme and "套打". Its OK sets
// the printer up and hands the page loop to the progress window; when the caller switched
// the dialog off, the engine runs the same OK without showing it.
#pragma once

#include "PrintRangeDialog.h"

class QComboBox;

namespace lantra {

class clsPrint;
class UpDown;

class LANTRA_EXPORT frmPrn : public PrintRangeDialog {
    Q_OBJECT
public:
    explicit frmPrn(QWidget *parent = nullptr);

    clsPrint *PrintObject() const { return m_print; }
    void setPrintObject(clsPrint *print) { m_print = print; }

    void Form_Load();
    // The OK work; raises EngineError when the engine fails (the caller reports it).
    void cmdOK_Click();
    void cmbProject_Click();
    void RecountPages();

    UpDown *udFromPage = nullptr;
    UpDown *udToPage = nullptr;
    UpDown *udCopies = nullptr;
    QComboBox *cmbProject = nullptr;

private:
    double printerPageWidth() const;
    clsPrint *m_print = nullptr;
    bool m_listReady = false;
};

} // namespace lantra
