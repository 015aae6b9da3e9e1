// Tessal: prints and previews one RTF document with the margins it is given. A preview
// shows the pages in a print preview window; a print goes to the default printer, or to a
// PDF file where no printer is set up (MORVANE_TESSAL_PDF names the file, otherwise
// printout/<document>.pdf in the working folder).
#include "Rtf.h"
#include "TessalCommand.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QTextDocument>
#include <QTextFrame>

#include <cstdio>

namespace {

constexpr const char *kCaption = "Tessal";

int fail(const QString &text)
{
    std::fprintf(stderr, "Tessal: %s\n", text.toLocal8Bit().constData());
    if (qEnvironmentVariableIsEmpty("MORVANE_TESSAL_QUIET"))
        QMessageBox::warning(nullptr, QString::fromLatin1(kCaption), text);
    return 1;
}

QString pdfFileFor(const QString &document)
{
    const QString env = qEnvironmentVariable("MORVANE_TESSAL_PDF");
    if (!env.isEmpty())
        return env;
    QDir dir(QDir::currentPath());
    dir.mkpath(QStringLiteral("printout"));
    return dir.filePath(QStringLiteral("printout/%1-%2.pdf")
                            .arg(QFileInfo(document).fileName(), QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
}

void setUpPrinter(QPrinter &printer, const mv::TessalMargins &margins, const QString &document, bool toPdf)
{
    if (toPdf) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfFileFor(document));
        printer.setPageSize(QPageSize(QPageSize::A4));
    }
    printer.setDocName(QFileInfo(document).fileName());
    // Margins come in centimetres.
    printer.setPageMargins(QMarginsF(margins.left * 10, margins.top * 10, margins.right * 10, margins.bottom * 10),
                           QPageLayout::Millimeter);
}

// Lays the document out on the printer's pages itself: printed as it stands, the document
// would get two more centimetres of margin on every side and a page number at the foot.
void paginate(QTextDocument &document, QPrinter &printer)
{
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setMargin(0);
    document.rootFrame()->setFrameFormat(frame);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    const QSizeF inches = printer.pageLayout().paintRect(QPageLayout::Inch).size();
    document.setPageSize(QSizeF(inches.width() * dpi, inches.height() * dpi));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kCaption));
    mv::installChineseFontAliases();
    const mv::TessalCommand command = mv::parseTessalArguments(app.arguments().mid(1));
    if (!command.ok)
        return fail(command.error);

    QFile file(command.document);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开文件：") + command.document);
    const QByteArray bytes = file.readAll();
    file.close();

    QTextDocument document;
    if (!bytes.isEmpty()) {
        QString error;
        if (!mv::rtfToDocument(bytes, &document, &error))
            return fail(error + QStringLiteral("：") + command.document);
    }
    const QString title = QFileInfo(command.document).fileName();
    const bool noPrinter = QPrinterInfo::availablePrinters().isEmpty() || !qEnvironmentVariableIsEmpty("MORVANE_TESSAL_PDF");

    if (command.mode == mv::TessalMode::Print) {
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, command.margins, command.document, noPrinter);
        paginate(document, printer);
        document.print(&printer);
        return 0;
    }

    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, command.margins, command.document, noPrinter);
    QPrintPreviewDialog preview(&printer);
    preview.setWindowTitle(title + QStringLiteral(" - ") + QString::fromLatin1(kCaption));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&document](QPrinter *target) {
        paginate(document, *target);
        document.print(target);
    });
    preview.resize(900, 700);
    preview.exec();
    return 0;
}
