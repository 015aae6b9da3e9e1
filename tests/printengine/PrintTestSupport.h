// What the print engine's tests share: a drawing surface that records what the renderer
// draws (in twips when its pixels are twips), grids, the scheme tables and the answers to
// the engine's windows.
#pragma once

#include "Lantra.h"
#include "TestHarness.h"

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QRect>
#include <functional>
#include <memory>

namespace lantra {
class frmPrnWait;
class frmPreview;
} // namespace lantra

namespace printtest {

// Records texts, lines and boxes. With twipsPerPixel 1 its pixel coordinates are twips of
// the page, so the renderer's numbers can be read back exactly.
class RecordingTarget : public lantra::DrawTarget {
public:
    explicit RecordingTarget(bool printer = false, double twipsPerPixel = 1.0);

    struct Text {
        int page;
        QRect rect;
        int flag;
        QString text;
        double pointSize;
        bool bold;
        QColor color;
    };
    struct Line {
        int page;
        QLineF line;
        double width;
    };
    struct Box {
        int page;
        QRectF rect;
        QColor color;
    };

    QList<Text> texts;
    QList<Line> lines;
    QList<Box> boxes;
    int clears = 0;
    int opens = 0; // calls that opened (or found open) the document
    int spaces = 0;
    int pages = 0;                   // pages the printer started (newPage calls)
    std::function<void()> onNewPage; // runs at the end of every printed page

    QList<Text> textsOn(int page) const;
    QStringList textStrings(int page = -1) const;
    const Text *find(const QString &text, int page = -1) const;
    int count(const QString &text, int page = -1) const;
    QList<Line> horizontalLines(int page = -1) const;
    QList<Line> verticalLines(int page = -1) const;
    void reset();

    bool isPrinter() const override { return m_printer; }
    double twipsPerPixelX() const override { return m_tpp; }
    double twipsPerPixelY() const override { return m_tpp; }
    QPainter &painter() override;
    QPaintDevice *device() override { return &m_image; }
    void line(double x1, double y1, double x2, double y2, const QColor &color) override;
    void filledBox(double x1, double y1, double x2, double y2, const QColor &color) override;
    void drawTextPixels(const QRect &rect, int horizontalFlag, const QString &text) override;
    void clearSurface() override;
    void openDocument() override { ++opens; }
    void printSpace() override { ++spaces; }
    void newPage() override;

private:
    bool m_printer;
    double m_tpp;
    QImage m_image;
    QPainter m_painter;
};

// Each test prints into its own PDF file in its working folder.
class PrintTest : public mvtest::WorkspaceTest {
protected:
    void SetUp() override;
    void TearDown() override;
    QString pdfPath() const { return path(QStringLiteral("out.pdf")); }
};

// The same with a fresh database holding the four scheme tables, bound to the library.
class PrintDbTest : public mvtest::DatabaseTest {
protected:
    // False where the application's own schema makes the tables.
    virtual bool makesSchemeTables() const { return true; }
    void SetUp() override;
    void TearDown() override;
    QString pdfPath() const { return path(QStringLiteral("out.pdf")); }
};

// A grid with the given fixed rows; column c is 1000 twips wide unless widths are given.
std::shared_ptr<lantra::FlexGrid> makeGrid(const QList<QStringList> &rows, int fixedRows = 1, const QList<int> &widths = {});
// A grid of n data rows under one title row: cell (r, c) holds "r-c", column 0 the row number.
std::shared_ptr<lantra::FlexGrid> numberedGrid(int dataRows, int cols);

// What the start sequence prepares for the renderer, without its windows: the grid's
// columns, column pages, the row list and the columns fitted to the paper.
void layOut(lantra::clsPrint &print);
// The paper's numbers in twips: table top and table height of table t (1-based).
double tableHeight(const lantra::clsPrint &print);
double tableTop(const lantra::clsPrint &print, int t);

// The four scheme tables with the columns and types of the application's schema.
void createSchemeTables(mv::Connection &conn);
// Inserts a scheme row with the engine's defaults, changed by the given columns.
void insertScheme(mv::Connection &conn, int form, int prjID, const QString &name, bool isDefault, const QVariantMap &changes = {});
void insertHead(mv::Connection &conn, bool head, int form, int prjID, int index, const QString &content,
                const QString &font = QStringLiteral("1,0,宋体,12,0,0,0,"), int align = 1, double dist = 5);
void insertColumn(mv::Connection &conn, int form, int prjID, int col, double width, int page = 1);
int rowCount(mv::Connection &conn, const QString &table);

// Sets the library's connection and the standard table names on an engine.
void bindEngine(lantra::clsPrint &print, mv::Connection *conn);

// Dialog answers: the progress window runs its page loop.
mv::DialogReply runPrintWait(const mv::DialogRequest &request);

// The progress window's pages, from an event loop run here in place of the window's own,
// until the window closes (false when it did not within a minute).
bool runPageLoop(lantra::frmPrnWait *wait);
// The same for a print started from the preview: true once it has ended.
bool waitForPrint(lantra::frmPreview &preview);

// Text of a PDF (pdftotext -layout) and its page count (pdfinfo).
QString pdfText(const QString &path, int firstPage = 0, int lastPage = 0);
int pdfPages(const QString &path);

} // namespace printtest
