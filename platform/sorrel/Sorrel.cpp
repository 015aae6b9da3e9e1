#include "Sorrel.h"

#include "Database.h"
#include "MsgBox.h"
#include "SorrelDesigner.h"
#include "SorrelDialogs.h"
#include "SorrelRender.h"

#include <QDialog>
#include <QDir>
#include <QPrinter>

using namespace sorrel;

struct TclsSorrel::Private {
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
            kind = findKind(c, job.title);
            if (kind)
                layout = loadCurrentLayout(c, kind->invKind);
        } catch (const mv::DbError &e) {
            const QString text = QStringLiteral("读取“%1”的打印格式时出错：%2").arg(job.title, e.message());
            mv::showError(text);
            throw SorrelError(text);
        }
        if (!kind || !layout) {
            const QString text = QStringLiteral("没有“%1”的打印格式，请先在“打印单据设计”中设计。").arg(job.title);
            mv::showInfo(text, QStringLiteral("提示"));
            throw SorrelError(text);
        }
        job.kind = *kind;
        job.layout = *layout;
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
    SorrelPrintDialog dialog(job.title, job.pageCount(),
                             SorrelPrintDialog::defaultPdfPath(job.title, job.head.cell(0, 0)));
    if (mv::execDialog(&dialog) != QDialog::Accepted)
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (dialog.toPdf()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dialog.pdfPath());
    } else {
        printer.setPrinterName(dialog.printerName());
    }
    QString error;
    if (!printJob(job, printer, dialog.copies(), &error)) {
        mv::showError(QStringLiteral("打印失败：%1").arg(error));
        throw SorrelError(error);
    }
    // A file the user did not name beforehand (MORVANE_SORREL_PDF) is told where it went.
    if (dialog.toPdf() && qEnvironmentVariableIsEmpty("MORVANE_SORREL_PDF"))
        mv::messageBox(QStringLiteral("票据已打印到文件：\n") + QDir::toNativeSeparators(dialog.pdfPath()),
                       QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION);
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
    SorrelDesigner designer(d->connection());
    mv::execDialog(&designer);
}
