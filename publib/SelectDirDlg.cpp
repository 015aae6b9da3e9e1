/*
 * Offers the floppy drive, another folder or cancelling, and tells the caller which through the
 * dialog's result: Accepted, IDC_OTHER or Rejected. It does not open a folder browser itself; that
 * is left to the caller.
 */
#include "SelectDirDlg.h"

#include "DialogUnits.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace quarnpub {

CSelectDirDlg::CSelectDirDlg(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("选择目录"));
    setFont(dialogFont());
    const DialogUnits du(font());
    setFixedSize(du.size(106, 97));

    auto *frame = new QGroupBox(this);
    frame->setGeometry(du.rect(7, 4, 92, 86));

    const QStyle::StandardPixmap icons[3] = {QStyle::SP_DriveFDIcon, QStyle::SP_DirIcon, QStyle::SP_DialogCancelButton};
    // Both sides use the vertical unit, so the icons stay square.
    const int side = du.y(16);
    // Rows are 26 units apart: the icons start at 8, 34 and 60, one unit above their buttons at 9,
    // 35 and 61.
    for (int i = 0; i < 3; ++i) {
        auto *icon = new QLabel(frame);
        icon->setPixmap(style()->standardIcon(icons[i]).pixmap(side, side));
        icon->setGeometry(du.x(6), du.y(8 + i * 26), side, side);
    }
    m_floppy = new QPushButton(QStringLiteral("软盘(&A)"), frame);
    m_floppy->setGeometry(du.rect(32, 9, 52, 14));
    m_other = new QPushButton(QStringLiteral("其他(&O)"), frame);
    m_other->setGeometry(du.rect(32, 35, 52, 14));
    m_cancel = new QPushButton(QStringLiteral("取消(&C)"), frame);
    m_cancel->setGeometry(du.rect(32, 61, 52, 14));

    // Enter chooses the floppy drive.
    m_floppy->setDefault(true);
    m_floppy->setAutoDefault(true);
    // Push buttons in a dialog are auto-default unless told otherwise, and one with the focus
    // would then take Enter away from the floppy button.
    m_other->setAutoDefault(false);
    m_cancel->setAutoDefault(false);

    connect(m_floppy, &QPushButton::clicked, this, &CSelectDirDlg::OnOK);
    connect(m_other, &QPushButton::clicked, this, &CSelectDirDlg::OnOther);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CSelectDirDlg::OnOK()
{
    m_strPath = QStringLiteral("A:/");
    accept();
}

// IDC_OTHER is 1016, distinct from Accepted (1) and Rejected (0). m_strPath is left as it was.
void CSelectDirDlg::OnOther()
{
    // The folder browser opens once this dialog is gone, owned by the same window.
    done(IDC_OTHER);
}

} // namespace quarnpub
