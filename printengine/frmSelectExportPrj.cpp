/*
 * Offers the schemes listed in the current preview window with a check box each, and turns the
 * ticked ones into an SQL condition in sRet. The constructor fills the list, cmdOk_Click looks up
 * the number of each ticked name for the form of m_print, and the caller appends sRet to a query
 * of its own.
 */
#include "frmSelectExportPrj.h"

#include "Database.h"
#include "MsgBox.h"
#include "clsPrint.h"
#include "frmPreview.h"
#include "mdlMain.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

namespace lantra {

frmSelectExportPrj::frmSelectExportPrj(clsPrint *print, QWidget *parent) : QDialog(parent), m_print(print)
{
    setObjectName(QStringLiteral("frmSelectExportPrj"));
    setWindowTitle(QStringLiteral("导出方案选择"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(320, 145);
    lstPrj = new QListWidget(this);
    lstPrj->setGeometry(5, 8, 218, 130);
    cmdOk = new QPushButton(QStringLiteral("确定"), this);
    cmdOk->setGeometry(244, 9, 67, 26);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setGeometry(244, 41, 67, 26);
    connect(cmdOk, &QPushButton::clicked, this, &frmSelectExportPrj::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSelectExportPrj::cmdCancel_Click);
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect screen = s->geometry();
        // width() and height() are already those of setFixedSize above; on a 1920 by 1080 screen
        // the window goes to 800, 467.
        move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
    }

    // Every saved scheme of the preview's list, ticked.
    sRet.clear();
    if (frmPreview *preview = frmPreview::current()) {
        QComboBox *list = preview->cmbProject;
        // The last entry of cmbProject is left out: four entries offer the first three. An empty
        // box gives the bound -1 and adds nothing.
        for (int i = 0; i < list->count() - 1; ++i) {
            auto *item = new QListWidgetItem(list->itemText(i), lstPrj);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    }
}

void frmSelectExportPrj::cmdOk_Click()
{
    try {
        mv::Connection *conn = Library().conn;
        if (!conn || !conn->isOpen())
            throw mv::DbError(QStringLiteral("打印方案的数据库连接没有设置"));
        // A table name cannot be a bound value, so it passes through checkedTableName before it is
        // joined into the statement.
        const QString table = checkedTableName(Library().prjTable);
        // The condition holds scheme numbers only; the names are looked up with bound values.
        QString condition = QStringLiteral(" and (0=1");
        // The condition starts from 0=1, so each match can be added with "or". Numbers 3 and 7
        // give " and (0=1 or F_PrjID=3 or F_PrjID=7)"; with nothing ticked it selects no row, yet
        // sRet is not empty as it is after a cancel.
        for (int i = 0; i < lstPrj->count(); ++i) {
            QListWidgetItem *item = lstPrj->item(i);
            if (item->checkState() != Qt::Checked)
                continue;
            const QVariant id = conn->scalar(QStringLiteral("Select F_PrjID from ") + table + QStringLiteral(" where F_FormID=? and ")
                                                 + mv::textEquals(QStringLiteral("F_PrjName")),
                                             {int(m_print->FormID()), item->text()});
            // A name for which the lookup gives no valid value is passed over without a message.
            if (id.isValid())
                condition += QStringLiteral(" or F_PrjID=") + QString::number(id.toInt());
        }
        sRet = condition + ')';
    } catch (const std::exception &e) {
        const auto *ee = dynamic_cast<const EngineError *>(&e);
        const QString what = ee ? ee->description() : mv::plainFailureText(e);
        mv::messageBox(QStringLiteral("导出过程错误!\r\n") + what, QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, this);
        sRet.clear();
    }
    // The window ends as accepted after an error too, so callers must test sRet, not the dialog
    // result.
    accept();
}

void frmSelectExportPrj::cmdCancel_Click()
{
    sRet.clear();
    reject();
}

} // namespace lantra
