// The preview window's print dialog "打印": page range, copies, odd or even pages only,
// and "套打".
#pragma once

#include "PrintRangeDialog.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace lantra {

class LANTRA_EXPORT frmPrint : public PrintRangeDialog {
    Q_OBJECT
public:
    explicit frmPrint(QWidget *parent = nullptr);

    void Form_Load();
    void cmdOK_Click();
    void ChkJO_Click();

    QCheckBox *ChkJO = nullptr;
    QGroupBox *fraJO = nullptr;
    QRadioButton *OptionJO[2] = {nullptr, nullptr};
};

} // namespace lantra
