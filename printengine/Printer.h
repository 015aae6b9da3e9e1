// The printer the engine prints to: the system's default printer, or a PDF file where no
// printer is set up (or where MORVANE_PRINT_PDF names the file to write). One object for
// the whole library, like the platform's printer object: its paper and orientation stay
// set between prints, and a print document stays open from its first output until EndDoc.
#pragma once

#include "DrawTarget.h"
#include "LantraGlobal.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>

class QPrinter;
class QPainter;

namespace lantra {

class LANTRA_EXPORT Printer {
public:
    static Printer &instance();
    // Drops the printer object; the next use sets the default printer up afresh (A4
    // portrait for the PDF printer). Any open document is ended first.
    static void Reset();

    // Writes every following document to this PDF file (empty: back to the default).
    static void setPdfOutputFile(const QString &path);

    ~Printer();

    bool isPdf() const { return m_pdf; }
    QString DeviceName() const;
    // The paper in the printer's current orientation, in twips.
    double Width() const;
    double Height() const;
    // Paper size code (the platform's numbering: 9 A4, 8 A3, 11 A5, 1 Letter, ...; 256 a
    // user-defined size) and orientation (1 portrait, 2 landscape).
    qint16 PaperSize() const;
    qint16 Orientation() const;
    int resolution() const;
    double TwipsPerPixelX() const;
    double TwipsPerPixelY() const;

    // Paper capabilities: the codes of the papers the printer offers (256 excluded) and the
    // smallest and largest paper in tenths of a millimetre (width, length).
    QList<qint16> paperCodes() const;
    void extents(int *minWidth, int *minLength, int *maxWidth, int *maxLength) const;

    // Sets paper and orientation; a code of 256 (or negative) takes the width and height in
    // millimetres (portrait sense) as a user-defined size. False when the printer refuses.
    bool setPage(qint16 code, double widthMm, double heightMm, qint16 orientation);

    // Output. ensurePage() is the "print one space" of the renderer: it opens the document
    // when none is open and starts the page a previous page left pending. newPage() leaves
    // a page pending; a page left pending at EndDoc() is never output.
    void ensurePage();
    // Opens the document when none is open; a pending page stays pending, so a print that
    // is cancelled before its next page leaves no empty sheet.
    void openDocument();
    void newPage();
    void EndDoc();
    bool documentOpen() const;
    int pagesOutput() const { return m_pagesOutput; }
    // The file the current (or last) document went to, for the PDF printer.
    QString outputFileName() const { return m_lastFile; }
    QPainter &painter();
    QPrinter &qprinter() { return *m_printer; }

private:
    Printer();
    QString nextPdfFile() const;

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    bool m_pdf = true;
    bool m_pagePending = false;
    // The PDF stands in for a missing printer (no file was named): the user is told where
    // each finished document went.
    bool m_tellPdf = false;
    int m_pagesOutput = 0;
    QString m_lastFile;
};

// The library's printer (Printer::instance()).
class LANTRA_EXPORT PrinterTarget : public DrawTarget {
public:
    bool isPrinter() const override { return true; }
    double twipsPerPixelX() const override;
    double twipsPerPixelY() const override;
    QPainter &painter() override;
    QPaintDevice *device() override;
    void openDocument() override;
    void printSpace() override;
    void newPage() override;
};

} // namespace lantra
