/*
 * Fixtures and helpers for testing the print engine without a real printer. The fixtures send the
 * printer's output to a PDF and reset the library's global state around each test, and the PDF is
 * read back with the command line tools pdftotext and pdfinfo. RecordingTarget takes the place of
 * a drawing surface and keeps what is drawn as lists, page by page. Other helpers build grids,
 * work out expected table positions, and create and fill the scheme tables. The page loop helpers
 * start a print and run events until its window closes or a time limit passes.
 */
#include "PrintTestSupport.h"

#include "frmPreview.h"
#include "frmPrnWait.h"

#include <QEventLoop>
#include <QTimer>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace printtest {

// The base class goes first, then the printer is pointed at this test's PDF. The library state is
// global, so it is replaced with a fresh one, or settings from an earlier test would carry over.
void PrintTest::SetUp()
{
    mvtest::WorkspaceTest::SetUp();
    lantra::Printer::setPdfOutputFile(pdfPath());
    lantra::Library() = lantra::LibraryState();
}

// Undoes SetUp in reverse, with the base class last.
void PrintTest::TearDown()
{
    lantra::Printer::Reset();
    lantra::Library() = lantra::LibraryState();
    mvtest::WorkspaceTest::TearDown();
}

void PrintDbTest::SetUp()
{
    mvtest::DatabaseTest::SetUp();
    // A return from the base SetUp does not mean it succeeded. After a skip or a fatal failure the
    // connection must not be used, so the tables are not created.
    if (IsSkipped() || HasFatalFailure())
        return;
    lantra::Printer::setPdfOutputFile(pdfPath());
    lantra::Library() = lantra::LibraryState();
    // A fixture that wants a database without the scheme tables can answer false here.
    if (makesSchemeTables())
        createSchemeTables(conn());
}

void PrintDbTest::TearDown()
{
    lantra::Printer::Reset();
    // PRINTTEST_KEEP names a folder that keeps each test's PDF, to look at.
    const QString keep = qEnvironmentVariable("PRINTTEST_KEEP");
    if (!keep.isEmpty() && QFile::exists(pdfPath())) {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        QString name = QString::fromLatin1(info->test_suite_name()) + '.' + QString::fromLatin1(info->name());
        // Names of parameterized tests contain slashes, which would be read as folders in the file
        // name.
        name.replace('/', '_');
        // QFile::copy does not overwrite, so the file of an earlier run has to go first.
        QFile::remove(keep + '/' + name + QStringLiteral(".pdf"));
        QFile::copy(pdfPath(), keep + '/' + name + QStringLiteral(".pdf"));
    }
    lantra::Library() = lantra::LibraryState();
    mvtest::DatabaseTest::TearDown();
}

RecordingTarget::RecordingTarget(bool printer, double twipsPerPixel)
    : m_printer(printer), m_tpp(twipsPerPixel), m_image(8, 8, QImage::Format_RGB32)
{
    // The image only lends its resolution to the font metrics: one pixel per m_tpp twips.
    const int dpm = int(std::lround(1440.0 / m_tpp / 0.0254));
    m_image.setDotsPerMeterX(dpm);
    m_image.setDotsPerMeterY(dpm);
    setFont(lantra::FontAttr(), 9);
}

QPainter &RecordingTarget::painter()
{
    // Begun on first use and then left active, so later calls get the same painter with its state.
    if (!m_painter.isActive())
        m_painter.begin(&m_image);
    return m_painter;
}

void RecordingTarget::line(double x1, double y1, double x2, double y2, const QColor &)
{
    // Draw style 5 leaves no line on the record, so tests can count lines without filtering these
    // out.
    if (drawStyle() == 5)
        return;
    // Callers give twips and the record holds pixels: at 15 twips to a pixel, x = 1500 is kept as
    // 100. The current page number goes with each entry for the queries below; the colour is not
    // kept.
    lines.append({pages, QLineF(x1 / m_tpp, y1 / m_tpp, x2 / m_tpp, y2 / m_tpp), drawWidth()});
}

void RecordingTarget::filledBox(double x1, double y1, double x2, double y2, const QColor &color)
{
    boxes.append({pages, QRectF(QPointF(x1 / m_tpp, y1 / m_tpp), QPointF(x2 / m_tpp, y2 / m_tpp)), color});
}

void RecordingTarget::drawTextPixels(const QRect &rect, int horizontalFlag, const QString &text)
{
    // The rectangle comes in pixels already and is stored without conversion, unlike lines and
    // boxes. Font size, boldness and colour are copied now, because they may change before the
    // next text.
    texts.append({pages, rect, horizontalFlag, text, fontSize(), fontAttr().bold, foreColor()});
}

void RecordingTarget::clearSurface()
{
    ++clears;
}

void RecordingTarget::newPage()
{
    // Counted before the callback, so onNewPage already sees the new number. After a reset, what
    // is drawn before the first newPage belongs to page 0.
    ++pages;
    if (onNewPage)
        onNewPage();
}

void RecordingTarget::reset()
{
    // Clears the record and the counters; the font, the resolution and the onNewPage callback stay
    // as they are.
    texts.clear();
    lines.clear();
    boxes.clear();
    clears = opens = spaces = pages = 0;
}

// Here and in the queries below, a negative page means all pages.
QList<RecordingTarget::Text> RecordingTarget::textsOn(int page) const
{
    QList<Text> out;
    for (const Text &t : texts)
        if (page < 0 || t.page == page)
            out.append(t);
    return out;
}

QStringList RecordingTarget::textStrings(int page) const
{
    QStringList out;
    for (const Text &t : textsOn(page))
        out << t.text;
    return out;
}

// The text has to match exactly, and the first match in drawing order is returned, or null. The
// pointer leads into texts, so it must not be kept across further drawing or a reset.
const RecordingTarget::Text *RecordingTarget::find(const QString &text, int page) const
{
    for (const Text &t : texts)
        if (t.text == text && (page < 0 || t.page == page))
            return &t;
    return nullptr;
}

int RecordingTarget::count(const QString &text, int page) const
{
    int n = 0;
    for (const Text &t : texts)
        if (t.text == text && (page < 0 || t.page == page))
            ++n;
    return n;
}

QList<RecordingTarget::Line> RecordingTarget::horizontalLines(int page) const
{
    QList<Line> out;
    // Comparing doubles for equality works here because equal inputs are divided by the same m_tpp
    // and stay equal.
    for (const Line &l : lines)
        if ((page < 0 || l.page == page) && l.line.y1() == l.line.y2())
            out.append(l);
    return out;
}

QList<RecordingTarget::Line> RecordingTarget::verticalLines(int page) const
{
    QList<Line> out;
    // A line without length has equal x and equal y. The last condition keeps it out of this list,
    // so it counts as horizontal only.
    for (const Line &l : lines)
        if ((page < 0 || l.page == page) && l.line.x1() == l.line.x2() && l.line.y1() != l.line.y2())
            out.append(l);
    return out;
}

std::shared_ptr<lantra::FlexGrid> makeGrid(const QList<QStringList> &rows, int fixedRows, const QList<int> &widths)
{
    auto grid = std::make_shared<lantra::FlexGrid>();
    // The widest row sets the number of columns. Shorter rows leave their last cells unset, and
    // columns without a given width get 1000 twips.
    int cols = 0;
    for (const QStringList &r : rows)
        cols = qMax(cols, int(r.size()));
    grid->setCols(cols);
    grid->setRows(int(rows.size()));
    grid->setFixedRows(fixedRows);
    grid->setFixedCols(0);
    for (int c = 0; c < cols; ++c)
        grid->setColWidth(c, c < widths.size() ? widths[c] : 1000);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid->setTextMatrix(r, c, rows[r][c]);
    return grid;
}

std::shared_ptr<lantra::FlexGrid> numberedGrid(int dataRows, int cols)
{
    // Each cell's text tells its place: with two columns, data row 2 reads 2 and 2-1. The one
    // title row has columns numbered from 0, and the data rows start at 1 below it.
    auto grid = std::make_shared<lantra::FlexGrid>();
    grid->setCols(cols);
    grid->setRows(dataRows + 1);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    for (int c = 0; c < cols; ++c) {
        grid->setColWidth(c, 1000);
        grid->setTextMatrix(0, c, QStringLiteral("列%1").arg(c));
    }
    for (int r = 1; r <= dataRows; ++r) {
        grid->setTextMatrix(r, 0, QString::number(r));
        for (int c = 1; c < cols; ++c)
            grid->setTextMatrix(r, c, QStringLiteral("%1-%2").arg(r).arg(c));
    }
    return grid;
}

// Takes a print through the layout steps without StartPrint. The data source must be set, since it
// is used without a check.
void layOut(lantra::clsPrint &print)
{
    const lantra::FlexGrid &g = *print.DataSource();
    // Turns grid widths from twips into millimetres, so 1000 twips become about 17.6. The fixed
    // columns get page -1 and the others start on page 1.
    for (int c = 0; c < g.Cols(); ++c)
        print.AddColAttr(g.ColWidth(c) / lantra::kTwipsPerMm, qint16(g.ColAlignment(c)), 4, c < print.FixCols() ? qint16(-1) : qint16(1));
    // Needs the column attributes added above. The widths are fitted last, to the paper width as
    // turned by the orientation less the left and right margins.
    print.SetColPageCount(print.CountColPages(print.GetColAttrs()));
    print.BuildRowList();
    print.FitColumnsToWidth(lantra::PaperWidthByOrientation(print.PaperWidth(), print.PaperHeight(), print.Orientation())
                            - (print.FormLeft() + print.FormRight()));
}

// The expected height of one table in twips, worked out apart from the engine. For 297 mm of
// height, margins of 30 and 20, and two forms 20 apart, it is (247 - 20) / 2 = 113.5 mm. Forms
// must not be 0.
double tableHeight(const lantra::clsPrint &print)
{
    const double k = lantra::kTwipsPerMm;
    const double h = lantra::PaperHeightByOrientation(print.PaperWidth(), print.PaperHeight(), print.Orientation());
    const double usable = h * k - print.FormTop() * k - print.FormBottom() * k;
    return (usable - print.FormDist() * k * (print.Forms() - 1)) / print.Forms();
}

// Tables count from 1: the first starts at the top margin, and each further one lies a table
// height and a gap lower. In the example of tableHeight the second starts at 113.5 + 30 + 20 =
// 163.5 mm.
double tableTop(const lantra::clsPrint &print, int t)
{
    const double k = lantra::kTwipsPerMm;
    return (t - 1) * tableHeight(print) + print.FormTop() * k + (t - 1) * print.FormDist() * k;
}

void createSchemeTables(mv::Connection &conn)
{
    const bool pg = conn.kind() == mv::DbKind::Postgres;
    // The two kinds of database name this type differently; the rest of the statements is shared.
    const QString dbl = pg ? QStringLiteral("double precision") : QStringLiteral("double");
    // Three short helpers that each write one column definition: integer, floating point and text.
    // All columns are not null, so an insert has to give a value wherever no default is set.
    auto i = [](const char *n) { return QString::fromLatin1(n) + QStringLiteral(" integer not null"); };
    auto f = [&](const char *n, const char *def = nullptr) {
        return QString::fromLatin1(n) + ' ' + dbl + QStringLiteral(" not null")
               + (def ? QStringLiteral(" default ") + QLatin1String(def) : QString());
    };
    auto v = [](const char *n, int len, const char *def = nullptr) {
        return QString::fromLatin1(n) + QStringLiteral(" varchar(%1) not null").arg(len)
               + (def ? QStringLiteral(" default ") + QLatin1String(def) : QString());
    };
    QStringList prj = {i("F_FormID"),
                       i("F_PrjID"),
                       v("F_PrjName", 100),
                       i("F_DefPrj"),
                       i("F_Rows"),
                       i("F_SpRow"),
                       f("F_FixHeight"),
                       i("F_Forms"),
                       f("F_FormDist"),
                       i("F_FixCols"),
                       i("F_PageHead"),
                       i("F_PageFoot"),
                       i("F_PreNext"),
                       i("F_PreNextCol"),
                       i("F_Zero"),
                       i("F_Thousand"),
                       f("F_FormTop"),
                       f("F_FormBottom"),
                       f("F_FormLeft"),
                       f("F_FormRight"),
                       v("F_ColHeadFont", 255),
                       v("F_DataFont", 255),
                       i("F_Pkg"),
                       f("F_SalaryHeight", "2"),
                       f("F_dPara1", "0"),
                       f("F_dPara2", "0"),
                       i("F_iPara3") + QStringLiteral(" default 0"),
                       i("F_iPara4") + QStringLiteral(" default 0"),
                       v("F_sPara5", 50, "''"),
                       v("F_sPara6", 50, "''")};
    conn.run(QStringLiteral("create table tbStdPrnPrj (") + prj.join(',')
             + QStringLiteral(", constraint pkPrnPrj primary key (F_FormID, F_PrjID))"));
    // The head and foot tables differ in name, in the name of their key and in one column,
    // F_TopDist against F_BottomDist; insertHead makes the same distinction.
    for (const char *table : {"tbStdPrnHead", "tbStdPrnFoot"}) {
        const bool head = QLatin1String(table) == QLatin1String("tbStdPrnHead");
        QStringList cols = {i("F_FormID"),      i("F_PrjID"),  i("F_Index"),
                            i("F_Visible"),     i("F_Pkg"),    v("F_Font", 255),
                            i("F_Align"),       f("F_LRDist"), f(head ? "F_TopDist" : "F_BottomDist"),
                            v("F_Content", 255)};
        conn.run(QStringLiteral("create table ") + QLatin1String(table) + " (" + cols.join(',') + QStringLiteral(", constraint ")
                 + (head ? QStringLiteral("pkPrnHead") : QStringLiteral("pkPrnFoot"))
                 + QStringLiteral(" primary key (F_FormID, F_PrjID, F_Index))"));
    }
    QStringList col = {i("F_FormID"), i("F_PrjID"), i("F_Col"), f("F_ColWidth"), i("F_ColAlign"), i("F_HeadColAlign"), i("F_InPage")};
    conn.run(QStringLiteral("create table tbStdPrnCol (") + col.join(',')
             + QStringLiteral(", constraint pkPrnCol primary key (F_FormID, F_PrjID, F_Col))"));
}

void insertScheme(mv::Connection &conn, int form, int prjID, const QString &name, bool isDefault, const QVariantMap &changes)
{
    // A complete row that a test alters through changes, naming just the fields it cares about.
    QVariantMap row = {{"F_FormID", form},
                       {"F_PrjID", prjID},
                       {"F_PrjName", name},
                       {"F_DefPrj", isDefault ? 1 : 0},
                       {"F_Rows", 30},
                       {"F_SpRow", 1},
                       {"F_FixHeight", 0.0},
                       {"F_Forms", 1},
                       {"F_FormDist", 20.0},
                       {"F_FixCols", 0},
                       {"F_PageHead", 1},
                       {"F_PageFoot", 1},
                       {"F_PreNext", 0},
                       {"F_PreNextCol", 0},
                       {"F_Zero", 1},
                       {"F_Thousand", 0},
                       {"F_FormTop", 30.0},
                       {"F_FormBottom", 20.0},
                       {"F_FormLeft", 20.0},
                       {"F_FormRight", 20.0},
                       {"F_ColHeadFont", QStringLiteral("0,0,宋体,9,0,0,0,")},
                       {"F_DataFont", QStringLiteral("0,0,宋体,9,0,0,0,")},
                       {"F_Pkg", 0},
                       {"F_SalaryHeight", 2.0},
                       {"F_dPara1", 210.0},
                       {"F_dPara2", 297.0},
                       {"F_iPara3", 9},
                       {"F_iPara4", 1},
                       {"F_sPara5", QStringLiteral(" ")},
                       {"F_sPara6", QStringLiteral(" ")}};
    // Assigning by key replaces a value. A key that is no column of the table would be added to
    // the insert and make the statement fail.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        row[it.key()] = it.value();
    QStringList names, marks;
    QVariantList values;
    // Names, marks and values are filled in the same pass, so the nth mark belongs to the nth
    // name. The values are bound and not written into the statement.
    for (auto it = row.begin(); it != row.end(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    conn.run(QStringLiteral("insert into tbStdPrnPrj (") + names.join(',') + QStringLiteral(") values (") + marks.join(',') + ')', values);
}

void insertHead(mv::Connection &conn, bool head, int form, int prjID, int index, const QString &content, const QString &font, int align,
                double dist)
{
    // The line is stored as visible, with F_Pkg 1 and no side distance. The bound values follow
    // the column list, so font, align and dist come before content, unlike the order of the
    // parameters.
    conn.run(QStringLiteral("insert into ") + (head ? QStringLiteral("tbStdPrnHead") : QStringLiteral("tbStdPrnFoot"))
                 + QStringLiteral(" (F_FormID,F_PrjID,F_Index,F_Visible,F_Pkg,F_Font,F_Align,F_LRDist,")
                 + (head ? QStringLiteral("F_TopDist") : QStringLiteral("F_BottomDist"))
                 + QStringLiteral(",F_Content) values (?,?,?,1,1,?,?,0,?,?)"),
             {form, prjID, index, font, align, dist, content});
}

void insertColumn(mv::Connection &conn, int form, int prjID, int col, double width, int page)
{
    // Both alignments are fixed, at 9 for the data and 4 for the title; a test chooses just width
    // and page. The tests here number the columns from 1.
    conn.run(QStringLiteral("insert into tbStdPrnCol (F_FormID,F_PrjID,F_Col,F_ColWidth,F_ColAlign,"
                            "F_HeadColAlign,F_InPage) values (?,?,?,?,9,4,?)"),
             {form, prjID, col, width, page});
}

int rowCount(mv::Connection &conn, const QString &table)
{
    // The table name becomes part of the statement, as a name cannot be bound, so it has to come
    // from the test itself.
    return conn.scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

void bindEngine(lantra::clsPrint &print, mv::Connection *conn)
{
    print.setAdoDBConnect(conn);
    // The same four names that createSchemeTables uses, in the order scheme, heads, feet, columns.
    print.SetTable(QStringLiteral("tbStdPrnPrj"), QStringLiteral("tbStdPrnHead"), QStringLiteral("tbStdPrnFoot"),
                   QStringLiteral("tbStdPrnCol"));
}

// The usual script answer for the progress window: prints to the end and replies Accepted. A wrong
// window is recorded as a failure, but a reply is still given, so the print under test can return.
mv::DialogReply runPrintWait(const mv::DialogRequest &request)
{
    auto *wait = qobject_cast<lantra::frmPrnWait *>(request.dialog);
    EXPECT_NE(wait, nullptr) << "expected the print progress window, got " << request.caption.toStdString();
    if (wait) {
        EXPECT_TRUE(runPageLoop(wait)) << "the print ended";
    }
    mv::DialogReply reply;
    reply.code = QDialog::Accepted;
    return reply;
}

namespace {

// Runs an event loop until `ended` says so after one of `signal`'s emissions.
template <class Object, class Signal>
bool loopUntil(Object *object, Signal signal, const std::function<bool()> &ended)
{
    // Asked before waiting: if the end has come already, no further signal may follow and the loop
    // would sit out the full time limit.
    if (ended())
        return true;
    QEventLoop loop;
    // The loop is the context object, so the connection goes when it is destroyed and the captured
    // references are not used afterwards.
    QObject::connect(object, signal, &loop, [&] {
        if (ended())
            loop.quit();
    });
    // Keeps a print that never ends from hanging the test run: after 60 seconds the loop stops,
    // and the last check then returns false.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return ended();
}

} // namespace

bool runPageLoop(lantra::frmPrnWait *wait)
{
    bool closed = false;
    // Connected before PageLoop, because the window may finish inside that call; loopUntil then
    // returns at once.
    QObject::connect(wait, &QDialog::finished, wait, [&closed] { closed = true; });
    wait->PageLoop();
    return loopUntil(wait, &QDialog::finished, [&closed] { return closed; });
}

bool waitForPrint(lantra::frmPreview &preview)
{
    // The signal only wakes the loop; what decides is isPrinting(), so a print that is already
    // over returns true without waiting.
    return loopUntil(&preview, &lantra::frmPreview::printFinished, [&preview] { return !preview.isPrinting(); });
}

// A page number of 0 or less leaves that end of the range open. The text goes to standard output
// with its layout kept, and comes back empty if the tool cannot be run.
QString pdfText(const QString &path, int firstPage, int lastPage)
{
    QStringList args = {QStringLiteral("-layout")};
    if (firstPage > 0)
        args << QStringLiteral("-f") << QString::number(firstPage);
    if (lastPage > 0)
        args << QStringLiteral("-l") << QString::number(lastPage);
    args << path << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(60000);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    // Without a page count in the output, as when the PDF is missing or unreadable, the result is
    // -1, which no expected count can equal.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace printtest
