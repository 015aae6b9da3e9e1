/*
 * Gives the bill-print tests a filled database, sample bills as grid texts, and ways to look at
 * what was printed. SorrelDbTest creates the tables from kTables, loads them from TSV files and
 * names the PDF file in an environment variable before a test body runs. Printed files are read
 * back by running pdftotext, pdfinfo and pdftoppm and turning their output into words, sizes and
 * images. drawnPage needs no PDF: it renders onto a paint device whose engine writes drawing calls
 * down as text lines, which sameDrawnItem then compares. A seed file that cannot be loaded or a
 * tool that fails raises std::runtime_error.
 */
#include "SorrelFixture.h"

#include "SorrelSeed.h"
#include "TableFile.h"

#include <QDir>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace sorreltest {

namespace {

// One table to create. createLayoutTables splits columns at ", " and each piece at its space, so a
// type may contain neither.
struct TableDef {
    const char *name;
    const char *columns; // "name type, ..." with type varchar(n), int or float
    // Goes as it stands into primary key (...), so a key of several columns is a comma-separated
    // list such as "InvKind, PrjNo".
    const char *key;
    const char *constraint;
};

// The bill-layout tables as the database's creation writes them.
const TableDef kTables[] = {
    {"tbPrnSourceName", "SourceName varchar(60)", "SourceName", "pkPrnSourceName"},
    {"tbPrnInv", "InvKind varchar(3), InvName varchar(60), SourceName varchar(60)", "InvKind", "pkPrnInv"},
    {"tbPrnProject",
     "InvKind varchar(3), PrjNo int, CurPrj int, PrjName varchar(60), InvWidth float, InvHeight float, "
     "InvPaperSize int, InvOrientation int, InvTop float, InvLeft float, InvPkg int",
     "InvKind, PrjNo", "pkPrnProject"},
    {"tbPrnCellData", "SourceName varchar(60), DataNo int, DataName varchar(60)", "SourceName, DataNo", "pkPrnCellData"},
    {"tbPrnFormData", "SourceName varchar(60), DataNo int, DataName varchar(60)", "SourceName, DataNo", "pkPrnFormData"},
    {"tbPrnCell",
     "InvKind varchar(3), PrjNo int, CellNo int, DataNo int, CellLTX float, CellLTY float, CellRBX float, "
     "CellRBY float, CellAlign int, CellPkg int, CellFont varchar(255)",
     "InvKind, PrjNo, CellNo", "pkPrnCell"},
    {"tbPrnFormCol",
     "InvKind varchar(3), PrjNo int, ColNo int, DataNo int, FormLTX float, FormLTY float, FormRBX float, "
     "FormRBY float, FormRows int, ColLeft float, ColAlign int, ColPkg int, ColFont varchar(255)",
     "InvKind, PrjNo, ColNo", "pkPrnFormCol"},
    {"tbPrnLine",
     "InvKind varchar(3), PrjNo int, PrnLineNo int, BeginX float, BeginY float, EndX float, EndY float, "
     "LineWidth int, LineColor int, LinePkg int",
     "InvKind, PrjNo, PrnLineNo", "pkPrnLine"},
    {"tbPrnLabel",
     "InvKind varchar(3), PrjNo int, LabelNo int, LabelText varchar(255), LabelLTX float, LabelLTY float, "
     "LabelRBX float, LabelRBY float, LabelAlign int, LabelPkg int, LabelFont varchar(255)",
     "InvKind, PrjNo, LabelNo", "pkPrnLabel"},
};

// Fills an existing table from the file in dir that bears its name. Both steps report failure by
// their return value, which becomes an exception here so that no test goes on with a half-filled
// database.
void loadTsv(mv::Connection &conn, const QString &dir, const QString &table)
{
    mv::TableData data;
    QString error;
    if (!sorrel::ReadSeedTsv(QDir(dir).filePath(table + QStringLiteral(".tsv")), data, &error))
        throw std::runtime_error(error.toStdString());
    if (!mv::insertTableRows(conn, table, data, &error))
        throw std::runtime_error(error.toStdString());
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished is false both when the program could not be started and when 60 seconds have
    // passed, so the exit code counts only for a program that has ended.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error((program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError())).toStdString());
    // The output is decoded as UTF-8 whatever the locale, since the tests search it for Chinese
    // words.
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

QString seedDir()
{
    return QStringLiteral(SORREL_SEED);
}

QString catalogueDir()
{
    return QStringLiteral(SORREL_TEST_DATA);
}

// Expects a database without these tables, as a plain "create table" fails on one that exists. A
// definition "InvKind varchar(3), PrjNo int" becomes "InvKind varchar(3) NOT NULL, PrjNo integer
// NOT NULL", followed by the named primary key.
void createLayoutTables(mv::Connection &conn)
{
    const bool server = conn.kind() == mv::DbKind::Postgres;
    for (const TableDef &t : kTables) {
        QStringList cols;
        for (const QString &col : QString::fromUtf8(t.columns).split(QStringLiteral(", "))) {
            QStringList parts = col.split(QLatin1Char(' '));
            QString type = parts[1];
            // Only int and float are translated; varchar(n) passes through unchanged. Postgres has
            // no type called plain "double", hence the two spellings below.
            if (type == QStringLiteral("int"))
                type = QStringLiteral("integer");
            else if (type == QStringLiteral("float"))
                type = server ? QStringLiteral("double precision") : QStringLiteral("double");
            cols.append(parts[0] + QLatin1Char(' ') + type + QStringLiteral(" NOT NULL"));
        }
        conn.run(QStringLiteral("create table %1 (%2, constraint %3 primary key (%4))")
                     .arg(QLatin1String(t.name), cols.join(QStringLiteral(", ")), QLatin1String(t.constraint), QLatin1String(t.key)));
    }
}

// The tables carry primary keys but no foreign keys, so the order of loading does not matter.
void loadCatalogue(mv::Connection &conn)
{
    for (const char *t : {"tbPrnSourceName", "tbPrnInv", "tbPrnCellData", "tbPrnFormData"})
        loadTsv(conn, catalogueDir(), QLatin1String(t));
}

void loadSeed(mv::Connection &conn)
{
    for (const QString &t : sorrel::seedTableNames())
        loadTsv(conn, seedDir(), t);
}

void prepareDatabase(mv::Connection &conn)
{
    // The tables come first because both loaders insert into them.
    createLayoutTables(conn);
    loadCatalogue(conn);
    loadSeed(conn);
}

void SorrelDbTest::SetUp()
{
    // The base class must run first: it provides the connection and the working folder used below.
    DatabaseTest::SetUp();
    // A skip or a fatal failure inside the base's SetUp only returns from that function, so it has
    // to be asked for here before conn() is touched.
    if (IsSkipped() || HasFatalFailure())
        return;
    prepareDatabase(conn());
    m_pdf = path(QStringLiteral("bill.pdf"));
    // The variable belongs to the whole process. With it set, Print() writes to this file and
    // shows no closing message about where the PDF went.
    qputenv("MORVANE_SORREL_PDF", m_pdf.toLocal8Bit());
}

void SorrelDbTest::TearDown()
{
    // Unset so that the path does not reach a later test in the same process. TearDown also runs
    // after a skipped SetUp, where there is nothing to unset.
    qunsetenv("MORVANE_SORREL_PDF");
    DatabaseTest::TearDown();
}

// The codes are compared as text, so their leading zeros count.
const BillKindRow kBillKindRows[8] = {
    {"in_store", "001"},       {"requisition", "002"},      {"move", "003"},    {"profit_and_loss", "004"}, {"count_sheet", "005"},
    {"purchase_order", "006"}, {"purchase_invoice", "007"}, {"payment", "008"},
};

// Reads the kinds from the database on every call and returns the first with the row's code, or
// nullopt when there is none; callers check before using it.
std::optional<sorrel::BillKind> catalogueKind(mv::Connection &conn, const BillKindRow &row)
{
    for (const sorrel::BillKind &k : sorrel::loadKinds(conn))
        if (k.invKind == QLatin1String(row.invKind))
            return k;
    return std::nullopt;
}

// A value's position is the item number that layout cells refer to as dataNo: 0 is the bill
// number, 10 the store, 21 the supplier. Moving a value here breaks the tests that look items up
// by number. The last two, 27 and 28, stay empty because the print fills in the page number and
// page count.
QStringList inStoreHead()
{
    return {QStringLiteral("RK20240315"),
            QStringLiteral("2024"),
            QStringLiteral("03"),
            QStringLiteral("15"),
            QStringLiteral("张业务"),
            QStringLiteral("李制单"),
            QStringLiteral("生产部"),
            QStringLiteral("01"),
            QStringLiteral("购进"),
            QStringLiteral("001"),
            QStringLiteral("原料一库"),
            QString(),
            QString(),
            QString(),
            QString(),
            QString(),
            QString(),
            QStringLiteral("价税总计：1170.00"),
            QStringLiteral("去税总计：1000.00"),
            QStringLiteral("税金总计：170.00"),
            QStringLiteral("G001"),
            QStringLiteral("华北钢材有限公司"),
            QStringLiteral("一般纳税人"),
            QStringLiteral("工行北京分行6222000011112222"),
            QStringLiteral("911100001234567"),
            QStringLiteral("北京市海淀区010-88886666"),
            QStringLiteral("急用材料"),
            QString(),
            QString()};
}

QList<QStringList> inStoreLines(int count)
{
    QList<QStringList> rows;
    for (int i = 0; i < count; ++i) {
        // The running number makes the texts of each row distinct, so a word found in a PDF tells
        // which line it came from. Row 0 gets "001", hence "0101001", "HH001" and "PC001".
        const QString n = QString::number(i + 1).rightJustified(3, QLatin1Char('0'));
        // Positions are the line item numbers the tests use: 0 is the code, 5 the name, 12 an
        // amount that runs 1000.50, 1001.50 and so on, 17 the "PC" text.
        rows.append({QStringLiteral("0101") + n, QStringLiteral("HH") + n, QStringLiteral("69") + n, QStringLiteral("Φ20x") + n,
                     QStringLiteral("天津"), QStringLiteral("圆钢") + n, QStringLiteral("吨"), QStringLiteral("%1.00").arg(i + 2),
                     QStringLiteral("%1.00").arg(i + 2), QStringLiteral("585.00"), QStringLiteral("1170.00"), QStringLiteral("500.0000"),
                     QStringLiteral("%1.50").arg(1000 + i), QStringLiteral("17"), QStringLiteral("170.00"), QStringLiteral("20240301"),
                     QStringLiteral("365"), QStringLiteral("PC") + n, QStringLiteral("A-") + n});
    }
    return rows;
}

// A row shorter than cols is filled up with empty cells and a longer one is cut. Two columns with
// the rows {a, b} and {c} give "2,2,a,b,c,,". Commas inside a cell are not escaped.
QString gridText(int cols, const QList<QStringList> &rows)
{
    QString text = QStringLiteral("%1,%2,").arg(cols).arg(rows.size());
    for (const QStringList &row : rows)
        for (int c = 0; c < cols; ++c)
            text += (c < row.size() ? row[c] : QString()) + QLatin1Char(',');
    return text;
}

// Head values stand below one another, one column wide, so 29 values start with "1,29,".
QString headText(const QStringList &head)
{
    QList<QStringList> rows;
    for (const QString &v : head)
        rows.append({v});
    return gridText(1, rows);
}

QList<PdfWord> pdfWords(const QString &pdf)
{
    // pdftotext -bbox writes an XHTML page per page and a <word> per word, in points.
    const QString xml = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    QList<PdfWord> words;
    QXmlStreamReader r(xml);
    // Starts before the first page, so the first <page> element makes it 0.
    int page = -1;
    // A point is 1/72 inch and an inch 25.4 mm, so an xMin of 72 becomes 25.4 mm.
    constexpr double mmPerPt = 25.4 / 72.0;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("page")) {
            ++page;
        } else if (r.name() == QLatin1String("word")) {
            const auto a = r.attributes();
            PdfWord w;
            w.page = page;
            const double x0 = a.value(QLatin1String("xMin")).toDouble(), y0 = a.value(QLatin1String("yMin")).toDouble();
            const double x1 = a.value(QLatin1String("xMax")).toDouble(), y1 = a.value(QLatin1String("yMax")).toDouble();
            w.box = QRectF(QPointF(x0 * mmPerPt, y0 * mmPerPt), QPointF(x1 * mmPerPt, y1 * mmPerPt));
            // Reading the text moves the reader on to the end tag, so the attributes of the start
            // tag have to be fetched before this.
            w.text = r.readElementText();
            words.append(w);
        }
    }
    return words;
}

QString pdfText(const QString &pdf)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// Returns -1 when pdfinfo prints no page count, which matches no count a test expects.
int pdfPageCount(const QString &pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A line "Page size: 683.15 x 396.85 pts" gives about 241 x 140 mm. Without such a line the size
// is invalid.
QSizeF pdfPageSizeMm(const QString &pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
    if (!m.hasMatch())
        return QSizeF();
    return QSizeF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
}

// Pages count from 0 here but from 1 in pdftoppm, hence page + 1 for both the first and the last
// page. With -singlefile the output is named just prefix.png, without a page number.
QImage pdfPageImage(const QString &pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page + 1),
         QStringLiteral("-l"), QString::number(page + 1), QStringLiteral("-singlefile"), pdf, prefix});
    // The image is loaded into memory here, before the temporary folder is removed on return.
    return QImage(prefix + QStringLiteral(".png"));
}

// pdftotext splits at spaces, so a text that contains one matches nothing.
QList<PdfWord> findWords(const QList<PdfWord> &words, const QString &text)
{
    QList<PdfWord> out;
    for (const PdfWord &w : words)
        if (w.text == text)
            out.append(w);
    return out;
}

bool inside(const PdfWord &word, const QRectF &rect, double tolerance)
{
    // The rectangle grows by the tolerance on all four sides: with 1 mm, a span of 10 to 20
    // accepts a box from 9.2 to 20.8.
    return rect.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(word.box);
}

namespace {

// Notes every drawing call as a line of text instead of drawing it.
class RecordingEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating missing ones, so calls arrive as they
    // were made. In return the coordinates arrive untransformed, and the methods below map them
    // themselves.
    explicit RecordingEngine(double dpmm) : QPaintEngine(QPaintEngine::AllFeatures), m_dpmm(dpmm) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // No state is kept here; pen and transform are asked of the painter at each drawing call.
    void updateState(const QPaintEngineState &) override {}
    Type type() const override { return QPaintEngine::User; }

    using QPaintEngine::drawLines;
    using QPaintEngine::drawRects;
    // The base class's integer overload converts its lines and ends up here too.
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF l = painter()->transform().map(lines[i]);
            m_items << QStringLiteral("line %1 %2 %3 %4 %5").arg(mm(l.x1()), mm(l.y1()), mm(l.x2()), mm(l.y2()), pen());
        }
    }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            // mapRect returns an upright bounding box, so a rotated rectangle would be noted by
            // its bounds.
            const QRectF r = painter()->transform().mapRect(rects[i]);
            m_items << QStringLiteral("rect %1 %2 %3 %4 %5").arg(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height()), pen());
        }
    }
    // The mode is not noted, so an open polyline and a closed polygon with the same points give
    // the same line.
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override
    {
        QStringList at;
        for (int i = 0; i < count; ++i) {
            const QPointF p = painter()->transform().map(points[i]);
            at << mm(p.x()) + QLatin1Char(' ') + mm(p.y());
        }
        m_items << QStringLiteral("polygon ") + at.join(QLatin1Char(' ')) + QLatin1Char(' ') + pen();
    }
    void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) override
    {
        m_items << QStringLiteral("pixmap %1 %2 %3 %4").arg(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height()));
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QPointF at = painter()->transform().map(p);
        const QFont f = item.font();
        // The bars mark where the drawn text begins, as it may contain spaces itself. " bold"
        // brings its own space, which is why %4 and %5 touch. All values go in by one arg call, so
        // a "%1" in the text is not replaced.
        m_items << QStringLiteral("text %1 %2 %3 %4%5 %6 |%7|")
                       .arg(QString::number(at.x() / m_dpmm, 'f', 1), QString::number(at.y() / m_dpmm, 'f', 1), f.family(),
                            QString::number(f.pointSizeF(), 'f', 1), f.bold() ? QStringLiteral(" bold") : QString(),
                            painter()->pen().color().name(), item.text());
    }

    QStringList m_items;

private:
    QString mm(double px) const { return QString::number(px / m_dpmm, 'f', 2); }
    QString pen() const
    {
        // The width is the pen's own, without the painter's scale: 2 pixels at 10 to the
        // millimetre give "0.20".
        const QPen p = painter()->pen();
        return QString::number(p.widthF() / m_dpmm, 'f', 2) + QLatin1Char(' ') + p.color().name();
    }
    double m_dpmm;
};

// A sheet of the paper's size at 10 pixels to the millimetre that only records.
class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(QSizeF paperMm, double dpmm) : m_engine(dpmm), m_paper(paperMm), m_dpmm(dpmm) {}
    // QPaintDevice declares this const yet returns an engine that can be changed, and drawing does
    // change it by adding items.
    QPaintEngine *paintEngine() const override { return const_cast<RecordingEngine *>(&m_engine); }
    QStringList items() const { return m_engine.m_items; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        // Sizes are rounded up so that no part of the sheet is lost; 241 mm at 10 pixels each is
        // 2410.
        case PdmWidth: return int(std::ceil(m_paper.width() * m_dpmm));
        case PdmHeight: return int(std::ceil(m_paper.height() * m_dpmm));
        case PdmWidthMM: return int(std::ceil(m_paper.width()));
        case PdmHeightMM: return int(std::ceil(m_paper.height()));
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        // Logical and physical resolution agree, so point sizes come out true to the paper: 10
        // pixels to the millimetre is 254 dpi, and a 9 point font is 31.75 pixels high.
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return int(std::lround(m_dpmm * 25.4));
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return QPaintDevice::metric(m);
        }
    }

private:
    RecordingEngine m_engine;
    QSizeF m_paper;
    double m_dpmm;
};

// The numbers and the rest of a drawn text's line.
bool splitTextItem(const QString &line, QList<double> *numbers, QString *rest)
{
    // text x y family size [bold] colour |text|
    const qsizetype bar = line.indexOf(QLatin1Char('|'));
    // False for lines and frames, which leaves sameDrawnItem with exact equality for them.
    if (!line.startsWith(QLatin1String("text ")) || bar < 0)
        return false;
    // Only the part before the first bar is split, so spaces in the drawn text do not shift the
    // positions.
    QStringList words = line.left(bar).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 5)
        return false;
    bool ok1 = false, ok2 = false, ok3 = false;
    *numbers = {words[1].toDouble(&ok1), words[2].toDouble(&ok2), words[4].toDouble(&ok3)};
    // With the numbers blanked, the rest holds family, weight, colour and text, which have to
    // match exactly.
    words[1] = words[2] = words[4] = QString();
    *rest = words.join(QLatin1Char(' ')) + line.mid(bar);
    return ok1 && ok2 && ok3;
}

} // namespace

QString drawnPage(const sorrel::BillJob &job, int page)
{
    // The device and renderPage must be given the same scale, or the noted millimetres would be
    // wrong.
    const double dpmm = 10;
    sorrel::ensureFontSubstitutes();
    RecordingDevice device(sorrel::paperSize(job.layout), dpmm);
    {
        // The painter lives in its own block so that painting has ended before the items are read.
        QPainter painter(&device);
        sorrel::renderPage(painter, dpmm, job, page);
    }
    return device.items().join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool sameDrawnItem(const QString &expected, const QString &actual)
{
    if (expected == actual)
        return true;
    QList<double> a, b;
    QString restA, restB;
    if (!splitTextItem(expected, &a, &restA) || !splitTextItem(actual, &b, &restB) || restA != restB)
        return false;
    // Position may differ by 1 mm each way and size by half a point: x values 12.3 and 13.2 match,
    // 12.3 and 13.4 do not.
    return std::abs(a[0] - b[0]) <= 1.0 && std::abs(a[1] - b[1]) <= 1.0 && std::abs(a[2] - b[2]) <= 0.5;
}

} // namespace sorreltest
