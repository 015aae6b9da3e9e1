// Shows the contract query on a few contracts and saves what it shows: the condition
// dialog, the result window and the preview of the list, as PNG files in the folder given.
#include "ContractSnapshot.h"
#include "Database.h"
#include "MsgBox.h"
#include "clsContract.h"
#include "frmContractQuery.h"
#include "frmPreview.h"
#include "frmQuerySet.h"
#include "fun_SQLPublic.h"
#include "mdlContract.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

// Drives one whole query without a user. It fills a temporary database, installs an answerer that
// plays the user's part, and calls ShowQuery; the pictures are saved inside the answerer as each
// window comes up. A database that cannot be opened ends the run with 1.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    // Declared before the connection, so it is destroyed after it and the folder is removed only
    // once the database is closed.
    QTemporaryDir work;
    mv::Connection conn(QStringLiteral("snapshot"));
    if (!conn.openFile(work.filePath(QStringLiteral("QuarnCL.db"))))
        return 1;
    CreateContractTables(conn);
    CreatePrintTables(conn);
    const char *types[] = {"购销合同", "运输合同"};
    const char *templates[] = {"钢材购销合同", "木材购销合同", "公路运输合同"};
    const char *parties[][2] = {{"北京材料有限公司", "上海钢铁供应站"},
                                {"天津机械厂", "河北木材公司"},
                                {"北京材料有限公司", "华北运输公司"},
                                {"广州五金商行", "深圳物流公司"}};
    for (const char *t : types)
        conn.run(QStringLiteral("insert into tb_ContractType (ct_ContractTypeName) values (?)"), {QString::fromUtf8(t)});
    // The type numbers 1 and 2 are those a fresh table gives to the two inserts above, so the
    // order of types[] matters here.
    for (int i = 0; i < 3; ++i)
        conn.run(QStringLiteral("insert into tb_Template (t_ContractTypeID, t_TemplateName) values (?, ?)"),
                 {i < 2 ? 1 : 2, QString::fromUtf8(templates[i])});
    // Templates repeat every 3 rows and parties every 4, so the 12 rows hold each pairing once.
    // The dates run from 20230103 (i = 0) to 20231214 (i = 11).
    for (int i = 0; i < 12; ++i)
        conn.run(QStringLiteral("insert into tb_Contract (c_TemplateID, c_J, c_Y, c_Date, c_Locked, c_BeingEdit) "
                                "values (?, ?, ?, ?, '0', '0')"),
                 {i % 3 + 1, QString::fromUtf8(parties[i % 4][0]), QString::fromUtf8(parties[i % 4][1]),
                  QStringLiteral("2023%1%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i + 3, 2, 10, QLatin1Char('0'))});

    mv::setDialogAnswerer([&](const mv::DialogRequest &request) {
        mv::DialogReply reply;
        reply.code = QDialog::Accepted;
        if (auto *set = qobject_cast<dorvell::frmQuerySet *>(request.dialog)) {
            set->chkJ->setChecked(true);
            set->txtJ->setText(QStringLiteral("北京"));
            set->chkDate->setChecked(true);
            set->txtDate1->setText(QStringLiteral("2023年01月01日"));
            save(set, folder + QStringLiteral("/contract-query-condition.png"));
            // The party is ticked for the picture only. Unticked before OK, it does not narrow the
            // list to 北京, and the starting date lies before every contract inserted above.
            set->chkJ->setChecked(false);
            set->cmdOKClick();
        } else if (auto *result = qobject_cast<dorvell::frmContractQuery *>(request.dialog)) {
            save(result, folder + QStringLiteral("/contract-query-result.png"));
            // The preview opened here comes back to this same answerer while the result window's
            // call is still running, and takes the branch below. Rejected then closes the result
            // window.
            result->PrintQueryList(0);
            reply.code = QDialog::Rejected;
        } else if (auto *preview = qobject_cast<lantra::frmPreview *>(request.dialog)) {
            preview->resize(1000, 760);
            save(preview, folder + QStringLiteral("/contract-query-preview.png"));
        } else {
            std::printf("dialog: %s %s\n", request.caption.toLocal8Bit().constData(), request.text.toLocal8Bit().constData());
        }
        return reply;
    });
    dorvell::CreateContractObject()->ShowQuery(conn, QStringLiteral("北京材料有限公司"), QStringLiteral("张三"), 40, 40, 900, 560,
                                               QStringLiteral("tbStdPrnPrj"), QStringLiteral("tbStdPrnHead"),
                                               QStringLiteral("tbStdPrnFoot"), QStringLiteral("tbStdPrnCol"), -7906);
    return 0;
}
