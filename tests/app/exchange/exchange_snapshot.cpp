// Draws the exchange settings windows into PNG files, to look at them:
//   xvfb-run -a exchange_snapshot <folder>
// writes setup_office.png, setup_branch.png, zbsetup.png, cssetup.png and handsetup.png.
#include "ExchangeTestSupport.h"
#include "cls_Com.h"
#include "dmd_DataModule.h"
#include "frm_CsSetup.h"
#include "frm_HandSetup.h"
#include "frm_Setup.h"
#include "frm_ZbSetup.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>

namespace {

// Shows the window first and runs the pending events, so layout and painting queued by show() are
// done before grab() renders it. Hiding it afterwards keeps it off the display for the next
// picture.
void shoot(QWidget *w, const QString &file)
{
    w->show();
    QApplication::processEvents();
    w->grab().save(file);
    w->hide();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Read before setCurrent() below moves the process into the temporary folder; otherwise the
    // default would be that folder, which is deleted with its contents when work is destroyed.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    qputenv("MORVANE_REGISTRY", (work.path() + QStringLiteral("/snap.reg")).toLocal8Bit());
    SetExchangeProgramFolder(work.path());
    TDM dm;
    // The database is reached through DM here, so dm has to be constructed first.
    if (!DM->g_conn.openFile(work.path() + QStringLiteral("/snap.db")))
        return 1;
    extest::createExchangeTables(DM->g_conn);
    g_sCurPeriod = extest::kJan;
    g_sCompanyCode = QStringLiteral("01");
    // Each row fills f_ckbm, f_ckmc, f_ip and f_dh in that order; the literals are decoded as
    // UTF-8 because the names are Chinese.
    for (const auto &s : {std::array<const char *, 4>{"02", "二号店", "10.0.0.2", "0571-8802"},
                          std::array<const char *, 4>{"03", "三号店", "10.0.0.3", "0571-8803"},
                          std::array<const char *, 4>{"04", "四号店", "10.0.0.4", "0571-8804"}})
        extest::insertRow(DM->g_conn, extest::kJan, QStringLiteral("ckda"),
                          {{QStringLiteral("f_ckbm"), QString::fromUtf8(s[0])},
                           {QStringLiteral("f_ckmc"), QString::fromUtf8(s[1])},
                           {QStringLiteral("f_ip"), QString::fromUtf8(s[2])},
                           {QStringLiteral("f_dh"), QString::fromUtf8(s[3])}});

    TExchangeState office;
    // Runs after the ckda rows and g_sCompanyCode are in place. The same office.Stores is handed
    // to TfrmCsSetup further down.
    LoadStoreList(g_sCompanyCode, office.Stores, MainConnection());
    ExchangeStartDate = QStringLiteral("20050101");
    ExchangeEndDate = QStringLiteral("20050131");
    {
        // The braces destroy each window before the next one is built.
        TfrmSetup w(office);
        shoot(&w, out + QStringLiteral("/setup_office.png"));
    }
    TExchangeState branch;
    branch.Role = QStringLiteral("1");
    branch.Transport = QStringLiteral("1");
    // Written before the branch window is constructed, so the setting already exists when that
    // window starts.
    WriteCommSetting(QStringLiteral("IP"), QStringLiteral("192.168.1.10"));
    {
        TfrmSetup w(branch);
        shoot(&w, out + QStringLiteral("/setup_branch.png"));
    }
    {
        TfrmZbSetup w;
        w.setWindowTitle(QStringLiteral("通讯数据项设置"));
        w.show();
        // Indexes 0 and 8 need at least nine boxes.
        w.boxes[0]->setChecked(true);
        w.boxes[8]->setChecked(true);
        shoot(&w, out + QStringLiteral("/zbsetup.png"));
    }
    {
        TfrmCsSetup w(office.Stores);
        w.setWindowTitle(QStringLiteral("连锁店选择"));
        w.show();
        // Row 1 is the second entry, so the list needs two or more; it is selected before the
        // button handler runs.
        w.lboxNo->item(1)->setSelected(true);
        w.SpeedButton1Click();
        shoot(&w, out + QStringLiteral("/cssetup.png"));
    }
    {
        TfrmHandSetup w;
        shoot(&w, out + QStringLiteral("/handsetup.png"));
    }
    return 0;
}
