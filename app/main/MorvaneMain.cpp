#include "MorvaneMain.h"

#include "Frm_ChangePassword.h"
#include "MDIArchivesForm.h"
#include "MDIBillsForm.h"
#include "MDIStatForm.h"
#include "MDIStockTakeForm.h"
#include "MDIAccountInterfaceForm.h"
#include "MDIContractForm.h"
#include "MDIInput_new.h"
#include "frm_ConvertWait.h"
#include "MDISearchForm.h"
#include "MDISystemForm.h"
#include "PubUi.h"
#include "dmd_ArchivesDataModule.h"
#include "Frm_UserLoginUnit.h"
#include "dmd_DataModule.h"
#include "frm_MDIMain.h"
#include "frm_POSCom.h"
#include "frm_ResModule.h"
#include "fun_ErrorDisplay.h"
#include "fun_FeedbackLibrary.h"
#include "GuardedApplication.h"
#include "fun_SQLPublic.h"
#include "fun_QuerySeams.h"
#include "fun_WindowOpeners.h"
#include "frm_InventoryBillSearch.h"
#include "frm_stocktakingdownload.h"
#include "fun_CallBillQueryForm.h"
#include "fun_EnteredText.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void InstallProgramWindows()
{
    // The archive code behind backups, exchange packages and a new database's layouts shows
    // its messages and progress in the archive library's windows.
    quarnpub::UseArchiveWindows();
    // Pasted text enters every one-line edit cleaned.
    InstallEnteredTextCleaning();
    RegisterCoreWindows();
    RegisterArchiveWindows();
    RegisterBillWindows();
    RegisterStockTakeWindows();
    RegisterStatWindows();
    RegisterContractWindows();
    RegisterExchangeWindows();
    RegisterAccountInterfaceWindows();
    InstallConvertWait();
    RegisterMaintenanceWindows();
    RegisterSearchWindows();
    RegisterPurchaseWindows();
    // The book-stock query command draws the stock through the stock-taking dialog, which
    // proposes today's date itself.
    SetStocktakingDownloadRunner([](const QString &) { ShowStocktakingDownloadForm(); });
    // A query row opens its bill; the row's date lies in one period (the first of the list
    // the query hands over).
    SetBillQueryOpener([](const QString &caption, const QString &periods, const QString &billNo) {
        CallBillQueryForm(caption, periods.section(QLatin1Char(';'), 0, 0), billNo);
    });
    SetInventoryBillSearchAtBill([](const QString &period, const QString &number) -> QToolBar * {
        TfrmInventoryBillSearch *window = OpenInventoryDrillDown(period, number);
        return window ? window->ToolBar1 : nullptr;
    });
}

TMainObjects CreateMainObjects()
{
    TMainObjects objects;
    objects.dm = new TDM;
    objects.mainForm = new TFrmQuarnTovka(nullptr);
    objects.images = new TResModuleForm(nullptr);
    return objects;
}

void DestroyMainObjects(TMainObjects &objects)
{
    // The dialogs kept for the whole run go with the main window.
    delete FrmLogin.data();
    delete FrmChangePassWord.data();
    delete objects.images;
    objects.images = nullptr;
    delete objects.mainForm;
    objects.mainForm = nullptr;
    // The archive data module outlives the work windows that use it, not the connection.
    FreePOSDM();
    delete objects.dm;
    objects.dm = nullptr;
}

bool InstallQtTranslations()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    // "qt_zh_CN" gathers the catalogues of every Qt module that has one.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

int RunMorvane(int argc, char **argv)
{
    mv::keepFreedMemory();
    // An error no handler caught ends the user's action, never the program with every
    // window's unsaved work.
    mv::GuardedApplication app(argc, argv);
    InstallEscapedErrorWords();
    QApplication::setApplicationName(g_sApplicationTitle);
    InstallQtTranslations();
    QApplication::setWindowIcon(ProgramIcon());
    // The feedback library is bound before anything else runs; a missing one is ignored.
    LoadFeedbackLibrary();
    InstallProgramWindows();
    TMainObjects objects = CreateMainObjects();
    objects.mainForm->showMaximized();
    const int code = app.exec();
    DestroyMainObjects(objects);
    UnloadFeedbackLibrary();
    return code;
}
