/*
 * Prints or previews one bill and opens the layout designer. The setters only store what they get;
 * Preview and Print then call prepare, which checks the connection, finds the bill kind by title,
 * loads its current layout and parses both grids into one BillJob, so all of these must be set
 * before. Print also asks the run in progress, if there is one, for the proposed and the final
 * file name. That run is found through a file-wide pointer, set by its constructor and cleared by
 * its destructor.
 */
#include "Sorrel.h"

#include "Database.h"
#include "MsgBox.h"
#include "SorrelDesigner.h"
#include "SorrelDialogs.h"
#include "SorrelRender.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>

using namespace sorrel;

struct TclsSorrel::Private {
    // Borrowed and not deleted here; null until SetConnection is called.
    mv::Connection *conn = nullptr;
    QString head;
    QString lines;
    QString title;

    mv::Connection &connection() const
    {
        if (!conn || !conn->isOpen())
            throw SorrelError(QStringLiteral("没有连接到数据库"));
        return *conn;
    }

    // The bill laid out by the current project of its kind. A kind without a layout is
    // told to the user, since the program shows no message of its own for a failed print.
    BillJob prepare() const
    {
        mv::Connection &c = connection();
        BillJob job;
        job.title = title.trimmed();
        std::optional<BillKind> kind;
        std::optional<BillLayout> layout;
        try {
            // An unknown kind skips the layout query; both gaps end in the same message below.
            kind = findKind(c, job.title);
            if (kind)
                layout = loadCurrentLayout(c, kind->invKind);
        } catch (const mv::DbError &e) {
            const QString text = QStringLiteral("读取“%1”的打印格式时出错：%2").arg(job.title, e.message());
            mv::showError(text);
            // The caller gets the text the user has just seen, as SorrelError in place of the
            // database's own exception.
            throw SorrelError(text);
        }
        if (!kind || !layout) {
            const QString text = QStringLiteral("没有“%1”的打印格式，请先在“打印单据设计”中设计。").arg(job.title);
            mv::showInfo(text, QStringLiteral("提示"));
            throw SorrelError(text);
        }
        job.kind = *kind;
        job.layout = *layout;
        // Malformed text does not stop the job: parse marks the grid damaged, and cells it lacks
        // read empty.
        job.head = BillGrid::parse(head);
        job.lines = BillGrid::parse(lines);
        return job;
    }
};

TclsSorrel::TclsSorrel() : d(std::make_unique<Private>())
{
    ensureFontSubstitutes();
}

TclsSorrel::~TclsSorrel() = default;

void TclsSorrel::SetHeadText(const QString &text)
{
    d->head = text;
}

void TclsSorrel::SetLineText(QString &text)
{
    d->lines = text;
}

void TclsSorrel::Preview()
{
    const BillJob job = d->prepare();
    SorrelPreviewDialog dialog(job);
    mv::execDialog(&dialog);
}

void TclsSorrel::Print()
{
    const BillJob job = d->prepare();
    // The first head item serves as the bill number; it is empty if the head text has no cells.
    const QString billNo = job.head.cell(0, 0);
    TSorrelPrintRun *run = TSorrelPrintRun::Current();
    QString proposed = SorrelPrintDialog::defaultPdfPath(job.title, billNo);
    if (run)
        proposed = run->Propose(proposed);
    SorrelPrintDialog dialog(job.title, job.pageCount(), proposed);
    // Cancelling leaves before Claim and Written, so the run does not record this bill.
    if (mv::execDialog(&dialog) != QDialog::Accepted)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QString pdfPath;
    if (dialog.toPdf()) {
        // Claim may change the chosen name, so the printer, the run and the message below all use
        // pdfPath.
        pdfPath = run ? run->Claim(dialog.pdfPath(), billNo) : dialog.pdfPath();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
    } else {
        printer.setPrinterName(dialog.printerName());
    }
    QString error;
    if (!printJob(job, printer, dialog.copies(), &error)) {
        mv::showError(QStringLiteral("打印失败：%1").arg(error));
        throw SorrelError(error);
    }
    if (!dialog.toPdf())
        return;
    // In a run the caller tells once where all of them went.
    if (run) {
        // Recorded only after printJob succeeded, so a failed file does not show up in Files().
        run->Written(pdfPath);
        return;
    }
    // A file the user did not name beforehand (MORVANE_SORREL_PDF) is told where it went.
    if (qEnvironmentVariableIsEmpty("MORVANE_SORREL_PDF"))
        mv::messageBox(QStringLiteral("票据已打印到文件：\n") + QDir::toNativeSeparators(pdfPath), QStringLiteral("提示"), mv::MB_OK,
                       mv::MB_ICONINFORMATION);
}

// ---------------------------------------------------------------------------------------
// A run of prints

namespace {
TSorrelPrintRun *s_run = nullptr;
}

TSorrelPrintRun::TSorrelPrintRun()
{
    s_run = this;
}

TSorrelPrintRun::~TSorrelPrintRun()
{
    // Keeps an older run from clearing the pointer of one constructed after it.
    if (s_run == this)
        s_run = nullptr;
}

TSorrelPrintRun *TSorrelPrintRun::Current()
{
    return s_run;
}

QString TSorrelPrintRun::Propose(const QString &proposed) const
{
    // The name stays and the folder changes: once /b/1.pdf is written, /a/2.pdf is proposed as
    // /b/2.pdf.
    if (m_files.isEmpty())
        return proposed;
    return QFileInfo(m_files.first()).absolutePath() + QLatin1Char('/') + QFileInfo(proposed).fileName();
}

QString TSorrelPrintRun::Claim(const QString &path, const QString &billNo) const
{
    // Compares with the paths of this run alone, not with files already on disk. With /b/x.pdf
    // written and bill number 7, the next x.pdf becomes /b/x_7.pdf, and one more with that number
    // /b/x_7_2.pdf.
    if (!m_files.contains(path))
        return path;
    const QFileInfo fi(path);
    const QString suffix = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    const QString stem = fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName();
    const QString number = SorrelPrintDialog::safeFileName(billNo.trimmed());
    QString candidate = stem + QLatin1Char('_') + number + suffix;
    for (int n = 2; m_files.contains(candidate); ++n)
        candidate = stem + QLatin1Char('_') + number + QLatin1Char('_') + QString::number(n) + suffix;
    return candidate;
}

void TclsSorrel::SetConnection(mv::Connection *connection)
{
    d->conn = connection;
}

void TclsSorrel::SetTitle(const QString &title)
{
    d->title = title;
}

void TclsSorrel::Design()
{
    // Throws before a window opens if the connection is null or closed.
    SorrelDesigner designer(d->connection());
    mv::execDialog(&designer);
}
