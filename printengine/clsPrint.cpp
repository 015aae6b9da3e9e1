/*
 * Puts windows around the paging core and turns its exceptions into an error number and text that
 * a caller can read after a failed start. A start prepares the layout, fits the columns to the
 * paper and runs the preview or the print dialog. Printing goes through PageRun, which calls
 * DrawPages for one page per event-loop turn until the copies are done. The core's cancel flag
 * links the two: each step tests it, and so does the progress callback before a printer page.
 */
#include "clsPrint.h"

#include "Database.h"
#include "MsgBox.h"
#include "Printer.h"
#include "frmPreview.h"
#include "frmPrn.h"
#include "frmPrnWait.h"

#include <QTimer>

namespace lantra {

namespace {

// One print of pages on the printer, a page per turn of its owner's event loop.
class PageRun : public QObject {
public:
    PageRun(clsPrint *print, QObject *owner, qint16 fromPage, qint16 toPage, int copies, std::function<void()> finished)
        : QObject(owner), m_print(print), m_from(fromPage), m_to(toPage), m_copies(copies), m_page(fromPage),
          m_finished(std::move(finished))
    {
    }

    ~PageRun() override
    {
        // The owner went first: the document it began is still ended.
        if (!m_done) {
            // The flag belongs to the print object, not to the run, so a stop left set would end
            // the next run before its first page.
            m_print->SetCancelPrint(false);
            Printer::instance().EndDoc();
        }
    }

    void next()
    {
        // With this as the context object, a step still waiting is dropped when the run is
        // destroyed with its owner.
        QTimer::singleShot(0, this, [this] { step(); });
    }

private:
    void step()
    {
        if (m_print->GetCancelPrint() || m_copy > m_copies) {
            // Set before the callback, so that if the callback destroys the owner and this run
            // with it, the destructor leaves the document alone.
            m_done = true;
            deleteLater();
            if (m_finished)
                m_finished();
            return;
        }
        // A range that holds no page is drawn as one range, as it always was (it opens the
        // document and prints nothing).
        const qint16 last = m_from > m_to ? m_to : m_page;
        const bool drawn = m_print->DrawPages(m_target, m_page, last, 0, 1.0);
        // Pages 2 to 3 in two copies draw 2, 3, 2, 3, and a fifth step finds m_copy at 3 and
        // finishes. The test comes before the increment, so m_page cannot run past 32767.
        if (!drawn || m_page >= m_to) {
            ++m_copy;
            m_page = m_from;
        } else {
            ++m_page;
        }
        next();
    }

    clsPrint *m_print;
    const qint16 m_from;
    const qint16 m_to;
    const int m_copies;
    int m_copy = 1;
    qint16 m_page;
    PrinterTarget m_target;
    std::function<void()> m_finished;
    bool m_done = false;
};

} // namespace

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

    // Read after PrepareOutput, since a loaded scheme can change paper and margins; 210 mm of
    // paper with margins of 20 and 20 leaves 170.
    const double printable = PrintableWidth();
    if (mode == 0) {
        frmPreview form;
        form.setPrintObject(this);
        // Copied before the fit, so the preview's list has the widths as PrepareOutput left them.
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
    // The stop commands act between pages, from the window's own loop (PrintPages).
    return !GetCancelPrint();
}

void clsPrint::PrintPages(QObject *owner, qint16 fromPage, qint16 toPage, int copies, std::function<void()> finished)
{
    // The run is a child of owner and deletes itself when done; no page is drawn before this call
    // returns.
    auto *run = new PageRun(this, owner, fromPage, toPage, copies, std::move(finished));
    run->next();
}

bool clsPrint::DrawPages(DrawTarget &target, qint16 fromPage, qint16 toPage, qint16 rowPages, double zoom)
{
    Q_UNUSED(rowPages);
    PageProgress progress;
    if (target.isPrinter())
        progress = [this](int page, int) { return announcePage(page); };
    // A cancelled run is no failure and returns true; PageRun sees the flag on its next step.
    const DrawOutcome outcome = RenderPages(target, fromPage, toPage, zoom, progress);
    if (!outcome.failed())
        return true;
    if (outcome.errNumber == errPrinter)
        mv::messageBox(QStringLiteral("打印机错误！"), QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING);
    else
        mv::messageBox(QString::number(outcome.errNumber) + QStringLiteral("\r\n") + outcome.errDescription, QStringLiteral("错误"),
                       mv::MB_OK, mv::MB_ICONERROR);
    return false;
}

} // namespace lantra
