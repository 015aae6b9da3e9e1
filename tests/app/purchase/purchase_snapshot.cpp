// Draws a purchasing window with a few stored bills into a PNG, to look at it, or keeps it
// open to try it by hand (--stay):
//   xvfb-run -a purchase_snapshot out.png|--stay [what]
// what: order (browse, the default), order-entry, invoice, invoice-tax, invoice-entry,
// invoice-entry-tax, payment, payment-browse, receipt, receipt-browse.
#include "dmd_DataModule.h"
#include "frm_IndentInput.h"
#include "frm_IndentQuery.h"
#include "frm_MoneyBillInput.h"
#include "frm_MoneyBillQuery.h"
#include "frm_StockInvoiceInput.h"
#include "frm_StockInvoiceQuery.h"
#include "fun_PurchaseBills.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"
#include "fun_EnteredText.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Fills a temporary database with sample masters and bills, opens the one window named on the
// command line, then grabs it as an image or leaves it running. The records made here are stored
// twice by main, as order lines and as invoice lines, so both date fields f_rkrq and f_ddrq are
// set. The price is derived, 4560 / 120 = 38, so the quantity must not be zero. f_sj is 13 percent
// of the amount, in step with f_clsl: 4560 gives 592.8.
TInStoreRecord line(const char *number, const char *material, double quantity, double amount)
{
    TInStoreRecord l;
    l.f_djh = QString::fromLatin1(number);
    l.f_rkrq = l.f_ddrq = QStringLiteral("20230110");
    l.f_dhrq = QStringLiteral("20230117");
    l.f_bmbm = QStringLiteral("01");
    l.f_gysbm = QStringLiteral("S1");
    l.f_ckbm = QStringLiteral("01");
    l.f_ywybm = QStringLiteral("Y1");
    l.f_clbm = QString::fromLatin1(material);
    l.f_jldw = QStringLiteral("根");
    l.f_sl = l.f_bzsl = quantity;
    l.f_je = amount;
    l.f_dj = amount / quantity;
    l.f_clsl = 13;
    l.f_sj = amount * 0.13;
    l.f_zdrbm = QStringLiteral("ADMIN");
    l.f_bz = QStringLiteral("月初备料，分两批到货");
    return l;
}

} // namespace

// Exits with 2 when no argument is given, 1 when the database, a sample bill or the image cannot
// be stored, and 0 once the image is saved. With --stay the result is that of the event loop.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The edits clean and select as the program\'s own start makes them.
    InstallEnteredTextCleaning();
    if (argc < 2) {
        std::fprintf(stderr, "usage: purchase_snapshot out.png|--stay [what]\n");
        return 2;
    }
    const QString what = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("order");
    // Declared before dm, so on return dm is destroyed first and the directory with the database
    // file is removed after it.
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    qputenv("MORVANE_REGISTRY", (dir.path() + QStringLiteral("/registry.reg")).toLocal8Bit());
    QDir().mkpath(QStringLiteral("database"));
    TDM dm;
    if (!DM->g_conn.openFile(dir.path() + QStringLiteral("/database/QuarnCL.db")))
        return 1;
    // The statements below spell out tb202301_ in their table names, so this period and those
    // names have to change together.
    g_sCurPeriod = QStringLiteral("202301");
    g_sCompanyName = QStringLiteral("样例单位");
    g_sStartDate = QStringLiteral("20230101");
    CreateDatabaseObjects(DM->g_conn);
    LoadSysParams(MainConnection());
    g_sOperatorCode = QStringLiteral("ADMIN");
    mv::Connection &c = DM->g_conn;
    // An update, not an insert: it relies on the ADMIN row being there already and would change
    // nothing without it.
    c.run(QStringLiteral("update tb202301_czyda set f_czymc='管理员' where f_czybm='ADMIN'"));
    c.run(QStringLiteral("insert into tb202301_ckda(f_ckbm,f_ckmc) values('01','原料库')"));
    c.run(QStringLiteral("insert into tb202301_bmda(f_bmbm,f_bmmc,f_jb,f_mj) values('01','供应部',1,1)"));
    c.run(QStringLiteral("insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('Y1','王采购','01'),('Y2','李采购','01')"));
    c.run(QStringLiteral(
        "insert into tb202301_gysda(f_gysbm,f_gysmc,f_jb,f_mj,f_khh,f_zh,f_dz,f_dh,f_sh,f_gyslb) "
        "values('S1','华北钢铁有限公司',1,1,'工商银行北京分行','0200001234','北京市丰台区','010-66668888','110106123456789','钢材'),"
        "('S2','华东五金公司',1,1,'','','','','','五金')"));
    c.run(QStringLiteral("insert into tb202301_clda(f_clbm,f_clmc,f_ggxh,f_cltm,f_jldw1,f_jb,f_mj,f_clsl) values"
                         "('001','圆钢','Φ12','','根',1,1,13),('002','角钢','50×5','','根',1,1,13),('003','钢板','δ8','','张',1,1,13)"));
    // A second unit for trying the space key, and a kit.
    c.run(QStringLiteral("update tb202301_clda set f_jldw2='吨',f_dwbl2=0.5 where f_clbm='001'"));
    c.run(QStringLiteral("insert into tb202301_tcda(f_tcbm,f_tcmc) values('T1','焊接套件')"));
    c.run(QStringLiteral("insert into tb202301_tcnr(f_tcbm,f_spbm,f_bzsl) values('T1','002',2),('T1','003',1.5)"));
    c.run(QStringLiteral("insert into tbsysmsg(f_csmc,f_csz) values('KHH','建设银行城西支行'),('ZH','4367000012')"));
    TInStoreRecords bill;
    *bill.Add() = line("00000001", "001", 120, 4560);
    *bill.Add() = line("00000001", "002", 80, 3120.5);
    *bill.Add() = line("00000001", "003", 12, 5400);
    // The same three lines serve both services. The empty last argument stores them as new bills,
    // and the invoice is tried only when the order was saved.
    if (!SaveIndentBill(MainConnection(), bill, {}).ok() || !SaveStockInvoice(MainConnection(), bill, {}).ok())
        return 1;
    c.run(QStringLiteral("insert into tb202301_khda(f_bm,f_mc,f_jb,f_mj) values('K1','长江建设集团',1,1)"));
    TMoneyBill receipt;
    receipt.f_djh = QStringLiteral("00000001");
    receipt.f_djrq = QStringLiteral("20230112");
    receipt.department = QStringLiteral("01");
    receipt.clerk = QStringLiteral("Y1");
    receipt.ownBank = QStringLiteral("工商银行城东支行");
    receipt.ownAccount = QStringLiteral("622200110");
    receipt.partner = QStringLiteral("K1");
    receipt.partnerBank = QStringLiteral("建设银行");
    receipt.partnerAccount = QStringLiteral("4367001");
    receipt.maker = QStringLiteral("ADMIN");
    receipt.method = 1;
    receipt.amount = 8800;
    receipt.remark = QStringLiteral("一月工程款");
    if (!SaveMoneyBill(MainConnection(), pkGathering, receipt, {}).ok())
        return 1;
    // The copy keeps the number, date, department, clerk, own bank, method and the amount of 8800;
    // only the partner's side and the remark differ. Sharing the number 00000001 is fine because
    // each kind is saved under its own kind code.
    TMoneyBill payment = receipt;
    payment.partner = QStringLiteral("S1");
    payment.partnerBank = QStringLiteral("工商银行北京分行");
    payment.partnerAccount = QStringLiteral("0200001234");
    payment.remark = QStringLiteral("一月货款");
    if (!SaveMoneyBill(MainConnection(), pkPayment, payment, {}).ok())
        return 1;
    // Set after the bills are stored and before the window is constructed, so a window that reads
    // the price type while it is built finds it. It applies to invoice-entry-tax and invoice-tax
    // alike.
    if (what.endsWith(QLatin1String("-tax")))
        g_sPriceType = QStringLiteral("1");
    // The entry test goes by prefix so that invoice-entry-tax opens the same window as
    // invoice-entry. A word that matches no branch ends in the invoice browse, where invoice-tax
    // also presses the tax button.
    QWidget *form = nullptr;
    if (what == QLatin1String("order-entry")) {
        form = new TfrmIndentInput;
    } else if (what.startsWith(QLatin1String("invoice-entry"))) {
        form = new TfrmStockInvoiceInput;
    } else if (what == QLatin1String("payment")) {
        form = new TfrmPaymentbillinput;
    } else if (what == QLatin1String("payment-browse")) {
        form = new TfrmPaymentbillquery;
    } else if (what == QLatin1String("receipt")) {
        form = new Tfrmgatheringbillinput;
    } else if (what == QLatin1String("receipt-browse")) {
        form = new TfrmGatheringbillquery;
    } else if (what == QLatin1String("order")) {
        form = new TfrmIndentQuery;
    } else {
        auto *w = new TfrmStockInvoicequery;
        if (what == QLatin1String("invoice-tax"))
            w->btnTaxClick();
        form = w;
    }
    // The prefixes cover the browse variants too, so payment and receipt windows keep the size
    // they give themselves.
    if (!what.startsWith(QLatin1String("receipt")) && !what.startsWith(QLatin1String("payment")))
        form->resize(760, 560);
    form->show();
    if (QString::fromLocal8Bit(argv[1]) == QLatin1String("--stay"))
        return app.exec();
    // Handles the events that show() queued, such as layout and painting, before the window is
    // grabbed.
    app.processEvents();
    const bool ok = form->grab().save(QString::fromLocal8Bit(argv[1]));
    // The window has no parent to delete it, and it has to go while app and dm, both locals of
    // main, still exist.
    delete form;
    return ok ? 0 : 1;
}
