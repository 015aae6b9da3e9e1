/*
 * Asks for a scheme name and hands it back in m_sRet, where an empty string means that none was
 * chosen. The constructor fills the list and preselects the scheme on show; saving checks the text
 * and closes the dialog only when the name is usable. Nothing is stored here, the caller has to do
 * that with the name.
 */
#include "frmPrjSave.h"

#include "MsgBox.h"
#include "mdlMain.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lantra {

frmPrjSave::frmPrjSave(const QStringList &names, const QString &shown, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("方案保存"));
    setObjectName(QStringLiteral("frmPrjSave"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    cmbProject = new QComboBox(this);
    cmbProject->setObjectName(QStringLiteral("cmbProject"));
    cmbProject->setEditable(true);
    // Without NoInsert, Enter in the edit field would add the typed text to the list.
    cmbProject->setInsertPolicy(QComboBox::NoInsert);
    cmbProject->setMinimumWidth(220);
    cmdSave = new QPushButton(QStringLiteral("保存"), this);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdSave->setDefault(true);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("方案名称："), this));
    row->addWidget(cmbProject, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (const QString &name : names)
        if (name != kOwnSettingsName)
            cmbProject->addItem(name);
    // Qt makes the first item added to an empty combo box current, so that is undone here;
    // otherwise the first stored scheme would appear as the suggestion.
    cmbProject->setCurrentIndex(-1);
    cmbProject->setEditText(QString());
    if (shown != kOwnSettingsName) {
        const int at = cmbProject->findText(shown, Qt::MatchExactly);
        if (at >= 0)
            cmbProject->setCurrentIndex(at);
    }
    // The title bar's close button and Escape reach reject() without cmdCancel_Click, so the name
    // must be empty from the start.
    m_sRet.clear();

    connect(cmdSave, &QPushButton::clicked, this, &frmPrjSave::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPrjSave::cmdCancel_Click);

    adjustSize();
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect screen = s->geometry();
        move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
    }
}

void frmPrjSave::cmdSave_Click()
{
    // Outer blanks are dropped, so blanks alone count as empty. Either refusal leaves the dialog
    // open for another try.
    const QString name = cmbProject->currentText().trimmed();
    if (name.isEmpty()) {
        mv::messageBox(QStringLiteral("方案名称不能为空！"), QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, this);
        return;
    }
    if (name == kOwnSettingsName) {
        mv::messageBox(QStringLiteral("方案名称不能叫'默认值'"), QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, this);
        return;
    }
    m_sRet = name;
    accept();
}

void frmPrjSave::cmdCancel_Click()
{
    m_sRet.clear();
    reject();
}

} // namespace lantra
