/*
 * Wraps one shared QPrinter, either the system's default printer or a PDF writer, and keeps its
 * page setup between documents. A document opens with the first ensurePage, openDocument or
 * painter call and lasts until EndDoc. A page end only sets a flag, and the next ensurePage turns
 * that flag into a real new page. PrinterTarget passes the renderer's calls on to the shared
 * object, and the paging core reads its paper through a callback registered during static
 * initialization.
 */
#include "Printer.h"

#include "MsgBox.h"
#include "mdlMain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

namespace lantra {

namespace {

// A static inside a function is built on first use, so it does not depend on the order in which
// global objects are initialized.
std::unique_ptr<Printer> &holder()
{
    static std::unique_ptr<Printer> printer;
    return printer;
}

QString &pdfOverride()
{
    static QString path;
    return path;
}

bool postRoutineAdded = false;

void dropPrinter()
{
    holder().reset();
}

// The paging core starts every print from the paper of this printer.
[[maybe_unused]] const bool paperSourceSet = [] {
    // Only the callback is stored here; the printer itself is not created until the core first
    // asks for its paper.
    SetPrinterPaperSource([] {
        Printer &printer = Printer::instance();
        return PrinterPaper{printer.Width(), printer.Height(), printer.PaperSize(), printer.Orientation()};
    });
    return true;
}();

// The PDF printer offers every standard paper with a code, and any size up to the largest
// the 16-bit tenths of a millimetre can name.
constexpr int kPdfMinTenths = 100;
// 32767 tenths are 3276.7 mm.
constexpr int kPdfMaxTenths = 32767;

// Negative codes and 256 use the given size rounded to tenths of a millimetre, so 210.04 becomes
// 210.0, and ExactMatch keeps it from turning into a standard paper of nearly that size. For other
// codes known is true only if the paper found maps back to the same code.
QPageSize pageSizeForCode(qint16 code, double widthMm, double heightMm, bool *known)
{
    *known = true;
    if (code < 0 || code == 256) {
        QSizeF size(std::nearbyint(widthMm * 10) / 10.0, std::nearbyint(heightMm * 10) / 10.0);
        if (size.width() <= 0 || size.height() <= 0) {
            *known = false;
            return QPageSize();
        }
        return QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    }
    QPageSize::PageSizeId id = QPageSize::id(int(code));
    if (id == QPageSize::Custom || QPageSize(id).windowsId() != code) {
        *known = false;
        return QPageSize();
    }
    return QPageSize(id);
}

} // namespace

Printer &Printer::instance()
{
    auto &p = holder();
    if (!p) {
        p.reset(new Printer());
        // The flag keeps a printer remade after Reset() from registering the routine twice.
        // Without an application object nothing is registered, and the next creation tries again.
        if (!postRoutineAdded && QCoreApplication::instance()) {
            // The printer goes before the application does.
            qAddPostRoutine(dropPrinter);
            postRoutineAdded = true;
        }
    }
    return *p;
}

void Printer::Reset()
{
    // References obtained from instance() dangle after this, so fetch the printer anew.
    holder().reset();
}

void Printer::setPdfOutputFile(const QString &path)
{
    pdfOverride() = path;
    // The choice between PDF and real printer is made in the constructor, so a new path needs a
    // new object.
    Reset();
}

Printer::Printer()
{
    // A path set by the program or by the environment forces PDF output even where a default
    // printer exists. m_tellPdf is set only if PDF was the fallback.
    const bool forced = !pdfOverride().isEmpty() || !qEnvironmentVariableIsEmpty("MORVANE_PRINT_PDF");
    QPrinterInfo info = forced ? QPrinterInfo() : QPrinterInfo::defaultPrinter();
    m_pdf = info.isNull();
    m_tellPdf = m_pdf && !forced;
    if (m_pdf) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setResolution(600);
        m_printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    } else {
        m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    // Coordinates start at the paper's corner instead of the printable area's, in line with
    // Width() and Height(), which measure the full sheet.
    m_printer->setFullPage(true);
    m_printer->setCreator(QStringLiteral("Lantra"));
}

// Reset() ends up here too, so a document it closes also gets no message.
Printer::~Printer()
{
    // The program is ending: no word about a document cut short.
    m_tellPdf = false;
    EndDoc();
}

QString Printer::DeviceName() const
{
    return m_pdf ? QStringLiteral("PDF") : m_printer->printerName();
}

int Printer::resolution() const
{
    return m_printer->resolution();
}

double Printer::TwipsPerPixelX() const
{
    return 1440.0 / resolution();
}

double Printer::TwipsPerPixelY() const
{
    return 1440.0 / resolution();
}

// A4 at 600 dots per inch: 210 / 25.4 * 600 = 4960.6, rounded to 4961 pixels, times 2.4 gives
// 11906.4 twips. The layout's full rectangle already has its sides swapped for landscape.
double Printer::Width() const
{
    // The paper as the device sees it: whole pixels, expressed in twips.
    const QRectF r = m_printer->pageLayout().fullRect(QPageLayout::Millimeter);
    return std::nearbyint(r.width() / 25.4 * resolution()) * TwipsPerPixelX();
}

double Printer::Height() const
{
    const QRectF r = m_printer->pageLayout().fullRect(QPageLayout::Millimeter);
    return std::nearbyint(r.height() / 25.4 * resolution()) * TwipsPerPixelY();
}

qint16 Printer::PaperSize() const
{
    const QPageSize size = m_printer->pageLayout().pageSize();
    // Standard papers without a platform code are reported as 256 as well.
    if (size.id() == QPageSize::Custom)
        return 256;
    int code = size.windowsId();
    return code > 0 ? qint16(code) : qint16(256);
}

qint16 Printer::Orientation() const
{
    return m_printer->pageLayout().orientation() == QPageLayout::Portrait ? 1 : 2;
}

QList<qint16> Printer::paperCodes() const
{
    QList<qint16> codes;
    if (m_pdf) {
        for (int id = 0; id < int(QPageSize::LastPageSize); ++id) {
            int code = QPageSize(QPageSize::PageSizeId(id)).windowsId();
            // Different page sizes can share one code, so each code is taken once.
            if (code > 0 && code != 256 && !codes.contains(qint16(code)))
                codes.append(qint16(code));
        }
        return codes;
    }
    const QList<QPageSize> sizes = QPrinterInfo::printerInfo(m_printer->printerName()).supportedPageSizes();
    for (const QPageSize &s : sizes) {
        int code = s.windowsId();
        if (code > 0 && code != 256 && !codes.contains(qint16(code)))
            codes.append(qint16(code));
    }
    return codes;
}

void Printer::extents(int *minWidth, int *minLength, int *maxWidth, int *maxLength) const
{
    *minWidth = *minLength = kPdfMinTenths;
    *maxWidth = *maxLength = kPdfMaxTenths;
    if (m_pdf)
        return;
    QPrinterInfo info = QPrinterInfo::printerInfo(m_printer->printerName());
    const QSizeF lo = info.minimumPhysicalPageSize().size(QPageSize::Millimeter);
    const QSizeF hi = info.maximumPhysicalPageSize().size(QPageSize::Millimeter);
    // The driver's range counts only if both limits are valid. Otherwise the minimum of 1 exceeds
    // the maximum of 0, a range no size fits.
    if (lo.isValid() && hi.isValid() && !hi.isEmpty()) {
        *minWidth = int(std::nearbyint(lo.width() * 10));
        *minLength = int(std::nearbyint(lo.height() * 10));
        *maxWidth = qMin(kPdfMaxTenths, int(std::nearbyint(hi.width() * 10)));
        *maxLength = qMin(kPdfMaxTenths, int(std::nearbyint(hi.height() * 10)));
    } else {
        // A driver that names no range takes only its own papers.
        *minWidth = *minLength = 1;
        *maxWidth = *maxLength = 0;
    }
}

bool Printer::setPage(qint16 code, double widthMm, double heightMm, qint16 orientation)
{
    if (!m_printer->isValid())
        return false;
    bool known = false;
    QPageSize size = pageSizeForCode(code, widthMm, heightMm, &known);
    QPageLayout layout = m_printer->pageLayout();
    // An unknown code keeps the present paper, while the orientation is still applied.
    if (known)
        layout.setPageSize(size, QMarginsF(0, 0, 0, 0));
    // Any value other than 1 means landscape.
    layout.setOrientation(orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape);
    layout.setMargins(QMarginsF(0, 0, 0, 0));
    // The driver validates what it is given; what it refuses keeps its old value.
    m_printer->setPageLayout(layout);
    return true;
}

// The program's path wins over the environment's, and both name the same file for each document,
// so a later one replaces an earlier one. The fallback name carries the time to the millisecond,
// which keeps successive documents apart.
QString Printer::nextPdfFile() const
{
    if (!pdfOverride().isEmpty())
        return pdfOverride();
    const QString env = qEnvironmentVariable("MORVANE_PRINT_PDF");
    if (!env.isEmpty())
        return env;
    QDir dir(QDir::currentPath());
    dir.mkpath(QStringLiteral("printout"));
    return dir.filePath(
        QStringLiteral("printout/Lantra-%1.pdf").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"))));
}

void Printer::ensurePage()
{
    if (!m_painter)
        m_painter = std::make_unique<QPainter>();
    if (!m_painter->isActive()) {
        if (m_pdf) {
            // The file name must be set before begin(), which opens the output.
            m_lastFile = nextPdfFile();
            m_printer->setOutputFileName(m_lastFile);
        }
        if (!m_painter->begin(m_printer.get()))
            throw EngineError(errPrinter, QStringLiteral("打印机错误！"));
        // begin() already supplies the first page, so the count starts at 1 and newPage() is not
        // called. Page end, ensurePage, page end, ensurePage then makes 3.
        m_pagePending = false;
        m_pagesOutput = 1;
        return;
    }
    if (m_pagePending) {
        if (!m_printer->newPage())
            throw EngineError(errPrinter, QStringLiteral("打印机错误！"));
        m_pagePending = false;
        ++m_pagesOutput;
    }
}

void Printer::openDocument()
{
    // Without this test ensurePage() would start a pending page of a document already open.
    if (!documentOpen())
        ensurePage();
}

void Printer::newPage()
{
    // With no document open there is no page to end, and the call does nothing.
    if (m_painter && m_painter->isActive())
        m_pagePending = true;
}

void Printer::EndDoc()
{
    // Taken before end(), after which the painter is no longer active. The message comes last,
    // when the file is complete.
    const bool finished = m_painter && m_painter->isActive();
    if (finished)
        m_painter->end();
    m_pagePending = false;
    if (finished && m_tellPdf)
        mv::messageBox(QStringLiteral("没有可用的打印机，已打印到文件：\n") + QDir::toNativeSeparators(m_lastFile), QStringLiteral("提示"),
                       mv::MB_OK, mv::MB_ICONINFORMATION);
}

bool Printer::documentOpen() const
{
    return m_painter && m_painter->isActive();
}

QPainter &Printer::painter()
{
    // In an open document a pending page is not started here; after newPage(), call ensurePage()
    // before drawing, or the output lands on the ended page.
    if (!documentOpen())
        ensurePage();
    return *m_painter;
}

double PrinterTarget::twipsPerPixelX() const
{
    // The target holds no printer of its own and asks instance() each time, so it remains usable
    // after Reset().
    return Printer::instance().TwipsPerPixelX();
}

double PrinterTarget::twipsPerPixelY() const
{
    return Printer::instance().TwipsPerPixelY();
}

QPainter &PrinterTarget::painter()
{
    return Printer::instance().painter();
}

QPaintDevice *PrinterTarget::device()
{
    return &Printer::instance().qprinter();
}

void PrinterTarget::openDocument()
{
    Printer::instance().openDocument();
}

void PrinterTarget::printSpace()
{
    Printer::instance().ensurePage();
}

void PrinterTarget::newPage()
{
    Printer::instance().newPage();
}

} // namespace lantra
