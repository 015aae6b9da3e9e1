// Draws the carry-over and clearing windows into PNG files, to look at them:
//   xvfb-run -a maintenance_snapshot <folder>
// A new file database in a temporary folder: period 2024-01 open, 2022-01 and 2022-02 closed.
#include "SnapshotDatabase.h"
#include "dmd_DataModule.h"
#include "Frm_ReConnected.h"
#include "Frm_Update.h"
#include "frm_CarryOver.h"
#include "frm_SetLevel.h"
#include "frm_SysMsgUnit.h"
#include "frm_ClearOldData.h"
#include "MsgBox.h"
#include "fun_CarryOver.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    TSnapshotFolder folder(QStringLiteral("202401"), QStringLiteral("样例单位"), QStringLiteral("20240101"));
    if (!folder.ok())
        return 1;
    g_sDBName = QStringLiteral("QuarnCL");
    DM->g_conn.run(QStringLiteral("update tbxtjzq set f_qsrq='20240101'"));
    for (const char *p : {"202201", "202202"}) {
        CreatePeriodTables(QString::fromLatin1(p), DM->g_conn);
        DM->g_conn.run(QStringLiteral("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq,f_bz) values(?,?,?,'')"),
                       {QString::fromLatin1(p), QString::fromLatin1(p) + "01", QString::fromLatin1(p) + "28"});
    }

    QPointer<TFrmCarry> carry = new TFrmCarry;
    carry->show();
    SettleWindows();
    carry->grab().save(out + QStringLiteral("/carry_ready.png"));
    carry->edtCarryDate->setText(QStringLiteral("2024.01.31"));
    // A run says what it did and closes the window; the message is drawn as the user reads it.
    QString told;
    mv::setDialogAnswerer([&told](const mv::DialogRequest &r) {
        told = r.text;
        return mv::DialogReply{mv::IDYES, QString()};
    });
    carry->BitBtn1Click();
    mv::setDialogAnswerer(nullptr);
    SettleWindows();
    delete carry.data();
    QMessageBox done(QMessageBox::Information, QStringLiteral("提示"), told, QMessageBox::Ok);
    done.show();
    SettleWindows();
    done.grab().save(out + QStringLiteral("/carry_done.png"));

    auto *clear = new TfrmClearOldData;
    clear->show();
    clear->activateWindow();
    SettleWindows();
    clear->FormActivate();
    clear->lv->topLevelItem(1)->setCheckState(0, Qt::Checked);
    SettleWindows();
    clear->grab().save(out + QStringLiteral("/clear_ticked.png"));
    delete clear;

    // How a question with its carriage returns reads.
    QMessageBox box(QMessageBox::Information, QStringLiteral("信息"), CarryBackQuestion(QStringLiteral("202401")),
                    QMessageBox::Yes | QMessageBox::No);
    box.show();
    SettleWindows();
    box.grab().save(out + QStringLiteral("/carry_back_question.png"));

    // The upgrade window before and after a run from 8.1.19.
    SetSysParam(QStringLiteral("SJKBBH"), QStringLiteral("8.1.19"), MainConnection());
    DM->g_conn.run(QStringLiteral("drop table tbzgmxmx"));
    auto *update = new TfrmUpdate;
    update->FormShow();
    update->show();
    SettleWindows();
    update->grab().save(out + QStringLiteral("/update_ready.png"));
    update->BitBtn1Click();
    SettleWindows();
    update->grab().save(out + QStringLiteral("/update_done.png"));

    // The parameters editor page by page, and its code-level dialog.
    auto *params = new TFrmSysMsg;
    params->show();
    for (int page = 0; page < 3; ++page) {
        params->PageControl1->setCurrentIndex(page);
        SettleWindows();
        params->grab().save(out + QStringLiteral("/sysmsg_page%1.png").arg(page + 1));
    }
    auto *levels = new TFrmSetLevel(params->edtCLJB, QStringLiteral("材料"), QStringLiteral("_clda"), 20, params);
    levels->spe[3]->setValue(9);
    levels->spe[4]->setValue(2);
    levels->show();
    SettleWindows();
    levels->grab().save(out + QStringLiteral("/setlevel.png"));

    // The reconnect dialog and the about box.
    g_sServerName = QStringLiteral("127.0.0.1:5432");
    g_sDBUser = QStringLiteral("sa");
    auto *reconnect = new TfrmReConnected;
    reconnect->FormShow();
    reconnect->show();
    SettleWindows();
    reconnect->grab().save(out + QStringLiteral("/reconnect.png"));
    auto *about = new TAboutBox;
    about->show();
    SettleWindows();
    about->grab().save(out + QStringLiteral("/about.png"));
    return 0;
}
