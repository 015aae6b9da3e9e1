/*
 * Renders a page range through a PDF writer that poses as a printer target, and commits the result
 * as one whole. The renderer draws into PdfTarget, whose painter writes through QPdfWriter into a
 * QSaveFile. Sheets are started lazily, by the first drawing after a page end. The target must be
 * gone before the file is committed or cancelled, and a failure of any stage comes back in the
 * DrawOutcome.
 */
#include "PdfOutput.h"

#include "DrawTarget.h"
#include "FileFault.h"
#include "mdlMain.h"
#include "mdlPrint.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

namespace lantra {

namespace {

constexpr int kPdfDpi = 600;

// A PDF writer behind the renderer's printer calls: the document opens with the first
// page, and a page the renderer ends stays pending until the next one starts, so the last
// page never leaves an empty sheet behind it.
class PdfTarget : public DrawTarget {
public:
    // The layout is portrait for both orientations: the width and height passed in already carry
    // the orientation. Zero margins put the origin at the paper's corner.
    PdfTarget(QIODevice *file, double widthMm, double heightMm) : m_writer(file)
    {
        m_writer.setResolution(kPdfDpi);
        m_writer.setCreator(QStringLiteral("Lantra"));
        m_writer.setPageLayout(QPageLayout(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                           QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    }
    ~PdfTarget() override { finish(); }

    bool isPrinter() const override { return true; }
    // At 600 dots per inch a pixel is 1440 / 600 = 2.4 twips.
    double twipsPerPixelX() const override { return 1440.0 / kPdfDpi; }
    double twipsPerPixelY() const override { return 1440.0 / kPdfDpi; }
    QPainter &painter() override
    {
        // Asking for the painter also starts a pending page, so drawing cannot land on the sheet
        // already ended.
        printSpace();
        return m_painter;
    }
    QPaintDevice *device() override { return &m_writer; }
    void openDocument() override
    {
        // An open document is left as it is, and a pending page stays pending.
        if (m_painter.isActive())
            return;
        if (!m_painter.begin(&m_writer))
            throw EngineError(errPrinter, QStringLiteral("打印机错误！"));
        m_pending = false;
        m_pages = 1;
    }
    void printSpace() override
    {
        if (!m_painter.isActive()) {
            openDocument();
            return;
        }
        if (m_pending) {
            if (!m_writer.newPage())
                throw EngineError(errPrinter, QStringLiteral("打印机错误！"));
            m_pending = false;
            ++m_pages;
        }
    }
    void newPage() override
    {
        // Only a flag is set, so two calls in a row still lead to one new sheet.
        if (m_painter.isActive())
            m_pending = true;
    }
    // Ends the document; false when nothing was drawn.
    bool finish()
    {
        if (!m_painter.isActive())
            return false;
        m_painter.end();
        return true;
    }
    int pages() const { return m_pages; }

private:
    QPdfWriter m_writer;
    QPainter m_painter;
    bool m_pending = false;
    int m_pages = 0;
};

} // namespace

DrawOutcome RenderToPdf(clsPrintCore &engine, const QString &path, qint16 fromPage, qint16 toPage, const PageProgress &progress)
{
    DrawOutcome outcome;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        outcome.errNumber = 75;
        outcome.errDescription = mv::fileWriteFailureText(path, file);
        return outcome;
    }
    const qint16 orientation = engine.Orientation();
    const double width = PaperWidthByOrientation(engine.PaperWidth(), engine.PaperHeight(), orientation);
    const double height = PaperHeightByOrientation(engine.PaperWidth(), engine.PaperHeight(), orientation);
    bool drawn = false;
    {
        // This block bounds the target's life: its destructor ends the painter even when
        // RenderPages throws, while the file still exists.
        PdfTarget target(&file, width, height);
        engine.SetCancelPrint(false);
        outcome = engine.RenderPages(target, fromPage, toPage, 1.0, progress);
        engine.SetCancelPrint(false);
        // finish() is false if the painter was never begun, so a run that output nothing is not
        // committed.
        drawn = target.finish() && target.pages() > 0;
    }
    if (outcome.failed() || outcome.cancelled || !drawn) {
        // Half a document is no document: nothing takes the file's name.
        file.cancelWriting();
        return outcome;
    }
    // Until this commit the data sits in a temporary file, which QSaveFile discards if the
    // function is left early.
    if (const QString failed = mv::commitSaveFile(file); !failed.isEmpty()) {
        outcome.errNumber = 75;
        outcome.errDescription = failed;
    }
    return outcome;
}

} // namespace lantra
