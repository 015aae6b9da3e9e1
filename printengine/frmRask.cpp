/*
 * Lets the user pick a report task and, where the task has a password, asks for it first. The
 * caller runs Form_Load, shows the window only if that returned true, and then reads bRet and
 * m_sZt. The list widget and m_tasks are filled in the same order, so a row number serves for
 * both. The password window is a nested modal dialog that gives its answer through its own bRet.
 */
#include "frmRask.h"

#include "Database.h"
#include "MsgBox.h"
#include "mdlMain.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace lantra {

namespace {

void fixedDialog(QDialog *dialog, const QString &caption)
{
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setModal(true);
}

// A field as text; a missing value reads as an empty text.
QString fieldText(const QSqlQuery &query, const char *name)
{
    const int index = query.record().indexOf(QLatin1String(name));
    // A column that tbRask lacks raises DbError, which Form_Load turns into its connection
    // message; value() with index -1 would just give an empty text.
    if (index < 0)
        throw mv::DbError(QStringLiteral("tbRask 中没有字段 %1").arg(QLatin1String(name)));
    return query.value(index).toString();
}

// The "确定" and "取消" buttons at the foot of a window.
void addButtons(QDialog *dialog, QVBoxLayout *layout, QPushButton *&ok, QPushButton *&cancel)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    ok = new QPushButton(QStringLiteral("确定"), dialog);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("取消"), dialog);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

} // namespace

frmRask::frmRask(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRask"));
    fixedDialog(this, QStringLiteral("请选择转入的任务"));
    auto *layout = new QVBoxLayout(this);
    lstRask = new QListWidget(this);
    lstRask->setObjectName(QStringLiteral("lstRask"));
    layout->addWidget(lstRask);
    addButtons(this, layout, cmdOK, cmdCancel);
    resize(300, 260);
    connect(cmdOK, &QPushButton::clicked, this, &frmRask::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmRask::cmdCancel_Click);
    connect(lstRask, &QListWidget::itemDoubleClicked, this, &frmRask::cmdOK_Click);
}

bool frmRask::Form_Load()
{
    // A reused window must not keep the result of an earlier choice.
    bRet = false;
    m_tasks.clear();
    lstRask->clear();
    try {
        mv::Connection *conn = Library().conn;
        if (!conn || !conn->isOpen())
            throw mv::DbError(QStringLiteral("没有数据库连接"));
        QSqlQuery query = conn->query(QStringLiteral("Select * from tbRask order by RaskNo"));
        // The rows gather in a local list, so a read that fails halfway leaves m_tasks empty
        // rather than partly filled.
        QList<clsRask> tasks;
        while (query.next())
            tasks.append({fieldText(query, "RaskNo"), fieldText(query, "RaskName"), fieldText(query, "RaskPassword")});
        if (tasks.isEmpty()) {
            mv::messageBox(QStringLiteral("系统中没有任何报表任务！"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, parentWidget());
            return false;
        }
        m_tasks = tasks;
        for (const clsRask &t : m_tasks)
            lstRask->addItem(t.sRaskName);
        // With the first row selected, OK works at once without a click in the list.
        lstRask->setCurrentRow(0);
        return true;
    } catch (const mv::DbError &) {
        m_tasks.clear();
        lstRask->clear();
        mv::messageBox(QStringLiteral("连接报表系统错误！"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, parentWidget());
        return false;
    }
}

void frmRask::cmdOK_Click()
{
    const int row = lstRask->currentRow();
    // Without a selection the window just stays open. The upper bound also covers a call after
    // m_tasks was cleared by an earlier OK or cancel.
    if (row < 0 || row >= m_tasks.size())
        return;
    // A copy, because m_tasks can be cleared while the values are still in use, and the password
    // window runs an event loop in between.
    const clsRask task = m_tasks.at(row);
    // A password made only of blanks counts as none, so such a task is taken without asking.
    if (!task.sRaskPassword.trimmed().isEmpty()) {
        frmRaskPassowrd password(this);
        password.lblRaskName->setText(lstRask->item(row)->text());
        password.m_sPassword = task.sRaskPassword;
        mv::execDialog(&password);
        if (!password.bRet) {
            // A cancelled password ends the choice as "取消" does.
            cmdCancel_Click();
            return;
        }
    }
    // m_sZt and bRet are set before accept(), so they are ready when the dialog's loop returns.
    m_sZt = task.sRaskID;
    bRet = true;
    m_tasks.clear();
    accept();
}

void frmRask::cmdCancel_Click()
{
    m_tasks.clear();
    reject();
}

frmRaskPassowrd::frmRaskPassowrd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRaskPassowrd"));
    fixedDialog(this, QStringLiteral("口令校验"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("任务名称："), this), 0, 0);
    lblRaskName = new QLabel(this);
    lblRaskName->setObjectName(QStringLiteral("lblRaskName"));
    lblRaskName->setFrameShape(QFrame::Box);
    grid->addWidget(lblRaskName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("任务口令："), this), 1, 0);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(txtPassword, 1, 1);
    layout->addLayout(grid);
    addButtons(this, layout, cmdOK, cmdCancel);
    resize(300, 120);
    connect(cmdOK, &QPushButton::clicked, this, &frmRaskPassowrd::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmRaskPassowrd::cmdCancel_Click);
}

void frmRaskPassowrd::cmdOK_Click()
{
    // Both sides are trimmed, in line with the blank test in frmRask::cmdOK_Click: a stored "ab "
    // accepts "ab". Upper and lower case differ.
    if (txtPassword->text().trimmed() != m_sPassword.trimmed()) {
        mv::messageBox(QStringLiteral("口令错误！"), QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, this);
        // bRet stays false and the window stays open for another try.
        return;
    }
    bRet = true;
    accept();
}

void frmRaskPassowrd::cmdCancel_Click()
{
    reject();
}

} // namespace lantra
