#include "clsPrint.h"

#include "Database.h"
#include "MsgBox.h"
#include "frmPreview.h"
#include "frmPrn.h"
#include "frmPrnWait.h"

#include <QCoreApplication>

namespace lantra {

clsPrint::clsPrint() = default;

clsPrint::~clsPrint() = default;

bool clsPrint::StartPreview()
{
    return start(0);
}

bool clsPrint::StartPrint()
{
    return start(1);
}

bool clsPrint::start(qint16 mode)
{
    m_errNumber = 0;
    m_errDescription.clear();
    try {
        StartOutput(mode);
        return true;
    } catch (const EngineError &e) {
        m_errNumber = e.number();
        m_errDescription = e.description();
    } catch (const mv::DbError &e) {
        m_errNumber = errDatabase;
        m_errDescription = e.message();
    }
    return false;
}

void clsPrint::showSchemeDatabaseError()
{
    mv::messageBox(QStringLiteral("数据库错误！"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING);
}

bool clsPrint::LoadScheme(const qint16 &iPrjID)
{
    bool databaseError = false;
    const bool loaded = clsPrintCore::LoadScheme(iPrjID, &databaseError);
    if (databaseError)
        showSchemeDatabaseError();
    return loaded;
}

void clsPrint::StartOutput(qint16 mode)
{
    try {
        PrepareOutput(mode);
    } catch (...) {
        // The default scheme's failure was said before the start failed.
        if (TakeSchemeDatabaseError())
            showSchemeDatabaseError();
        throw;
    }
    if (TakeSchemeDatabaseError())
        showSchemeDatabaseError();

    const double printable = PrintableWidth();
    if (mode == 0) {
        frmPreview form;
        form.setPrintObject(this);
        CopyColAttrs(form.cltCol, GetColAttrs());
        FitColumnsToWidth(printable);
        form.Form_Load();
        mv::execDialog(&form);
        return;
    }

    frmPrn dialog;
    dialog.setPrintObject(this);
    FitColumnsToWidth(printable);
    dialog.TotalPages = CountTotalPages();
    dialog.Form_Load();
    if (ShowPrintParaDialog())
        mv::execDialog(&dialog);
    else
        dialog.cmdOK_Click();
}

bool clsPrint::announcePage(int page)
{
    const QString text = QStringLiteral("正在打印第%1页...").arg(page);
    if (StartMode() == 1) {
        if (frmPrnWait *wait = frmPrnWait::current())
            wait->setWaitText(text);
    } else {
        if (frmPreview *preview = frmPreview::current())
            preview->setPanelText(1, text);
    }
    // Lets the cancel command of the progress window or of the preview act.
    QCoreApplication::processEvents();
    return !GetCancelPrint();
}

void clsPrint::DrawPages(DrawTarget &target, qint16 fromPage, qint16 toPage, qint16 rowPages, double zoom)
{
    Q_UNUSED(rowPages);
    PageProgress progress;
    if (target.isPrinter())
        progress = [this](int page, int) { return announcePage(page); };
    const DrawOutcome outcome = RenderPages(target, fromPage, toPage, zoom, progress);
    if (!outcome.failed())
        return;
    if (outcome.errNumber == errPrinter)
        mv::messageBox(QStringLiteral("打印机错误！"), QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING);
    else
        mv::messageBox(QString::number(outcome.errNumber) + QStringLiteral("\r\n") + outcome.errDescription,
                       QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR);
}

} // namespace lantra
