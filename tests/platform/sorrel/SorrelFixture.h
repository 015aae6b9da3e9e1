// What the bill-print tests stand on: the bill-layout tables created as a new database
// creates them, filled with the printable items of the eight bill kinds and the seed
// layouts; an in-store bill's two grid texts; and reading printed PDF files back.
#pragma once

#include "Database.h"
#include "SorrelLayout.h"
#include "SorrelRender.h"
#include "TestHarness.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

namespace sorreltest {

// The nine bill-layout tables with the columns, types and keys a new database gives them.
void createLayoutTables(mv::Connection &conn);
// tbPrnSourceName, tbPrnInv, tbPrnCellData, tbPrnFormData: the printable items.
void loadCatalogue(mv::Connection &conn);
// The five tables of the seed layouts, from the library's seed files.
void loadSeed(mv::Connection &conn);
// All three.
void prepareDatabase(mv::Connection &conn);

// A fresh database of each kind prepared so; what is printed goes to the PDF file m_pdf in
// the working folder (MORVANE_SORREL_PDF).
class SorrelDbTest : public mvtest::DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;
    QString m_pdf;
};

QString seedDir();
QString catalogueDir();

// The eight bill kinds of the catalogue as rows of a test, and the kind a row names.
struct BillKindRow {
    const char *name;
    const char *invKind;
};
extern const BillKindRow kBillKindRows[8];
std::optional<sorrel::BillKind> catalogueKind(mv::Connection &conn, const BillKindRow &row);

// An in-store bill as the bill windows hand it over: 29 head rows, 19 line columns.
QStringList inStoreHead();
QList<QStringList> inStoreLines(int count);
// The grid text: column count, row count, then every cell, each followed by ",".
QString gridText(int cols, const QList<QStringList> &rows);
QString headText(const QStringList &head);

// One word of a PDF page with its box in millimetres from the page's top-left corner.
struct PdfWord {
    int page = 0; // from 0
    QString text;
    QRectF box;
};
QList<PdfWord> pdfWords(const QString &pdf);
QString pdfText(const QString &pdf); // pdftotext -layout
int pdfPageCount(const QString &pdf);
QSizeF pdfPageSizeMm(const QString &pdf); // of the first page
QImage pdfPageImage(const QString &pdf, int page, int dpi = 100);
// The words whose text is exactly `text`.
QList<PdfWord> findWords(const QList<PdfWord> &words, const QString &text);
// True when the word's box lies inside the rectangle, give or take tolerance mm.
bool inside(const PdfWord &word, const QRectF &rect, double tolerance = 1.0);

// What renderPage draws on a page, one item a line in drawing order, in millimetres from the
// paper's corner: "text x y family size [bold] colour |text|" (the text's baseline start),
// "line x1 y1 x2 y2 width colour", "rect x y w h width colour". Texts are where the fonts
// put them, so two pages match when their texts lie within sameDrawnItem's tolerance.
QString drawnPage(const sorrel::BillJob &job, int page);
// Two lines of drawnPage that show the same item: lines and frames exactly, texts within
// 1 mm and half a point (the installed faces' metrics move them a little).
bool sameDrawnItem(const QString &expected, const QString &actual);

} // namespace sorreltest
