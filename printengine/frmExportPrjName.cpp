/*
 * Lets the user type a name and refuses to confirm a blank one. The answer travels back through
 * the text box itself: ExportSchemes runs the dialog and then reads the box, where an empty text
 * ends the export.
 */
#include "frmExportPrjName.h"

#include "MsgBox.h"

#include <QLineEdit>
#include <QPushButton>

namespace lantra {

frmExportPrjName::frmExportPrjName(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExportPrjName"));
    setWindowTitle(QStringLiteral("请设置导出方案名称"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Places and sizes of the form, twips / 15.
    setFixedSize(360, 100);
    txtExportPrjName = new QLineEdit(this);
    txtExportPrjName->setGeometry(37, 27, 289, 22);
    cmdOk = new QPushButton(QStringLiteral("确定"), this);
    cmdOk->setGeometry(190, 69, 71, 26);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setGeometry(271, 69, 71, 26);
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &frmExportPrjName::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmExportPrjName::cmdCancel_Click);
}

void frmExportPrjName::cmdOk_Click()
{
    // Trimming serves the test only: a name typed with blanks around it is accepted and stays in
    // the box with them.
    if (txtExportPrjName->text().trimmed().isEmpty()) {
        mv::messageBox(QStringLiteral("方案名称不能为空！"), QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, this);
        return;
    }
    accept();
}

void frmExportPrjName::cmdCancel_Click()
{
    // The box must be emptied here because ExportSchemes looks at its text and not at the dialog's
    // result.
    txtExportPrjName->clear();
    reject();
}

} // namespace lantra
