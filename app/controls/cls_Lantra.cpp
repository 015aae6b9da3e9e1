/*
 * Fills one reusable carrier grid with titles and rows from a ledger grid, a query or a table
 * view, then has a print engine preview or print it. Head and foot lines go straight to the
 * engine, which is made on first use, so they must be added before the print call. Run connects
 * engine and carrier, starts the job and drops the engine; Refuse drops it when there is nothing
 * to print. The next job then begins without old lines, while the carrier stays and is filled
 * anew.
 */
#include "cls_Lantra.h"

#include "AdvGrids.h"
#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "fun_UnitOfWork.h"

#include <QAbstractItemModel>
#include <QTableView>

namespace {

// Source alignments as carrier alignment codes: left, right and centre at the bottom.
int flexAlignment(Qt::Alignment alignment)
{
    // The vertical part is ignored: right with vertical centre gives the right-bottom code.
    // Whatever is neither right nor centred goes left.
    if (alignment & Qt::AlignRight)
        return lantra::flexAlignRightBottom;
    if (alignment & Qt::AlignHCenter)
        return lantra::flexAlignCenterBottom;
    return lantra::flexAlignLeftBottom;
}

const QString kNothingToPrint = QStringLiteral("没有可以打印的信息");

} // namespace

TLantra::TLantra() : m_carrier(std::make_shared<lantra::FlexGrid>()) {}

TLantra::~TLantra() = default;

// The reference is good until ReleaseEngine, which Run and Refuse call; fetch it afresh for the
// next job.
lantra::clsPrint &TLantra::Engine()
{
    if (!m_engine)
        m_engine = std::make_unique<lantra::clsPrint>();
    return *m_engine;
}

void TLantra::ReleaseEngine()
{
    m_engine.reset();
}

// The caller may already have added head and foot lines. Dropping the engine keeps them out of the
// next job.
void TLantra::Refuse()
{
    mv::messageBox(kNothingToPrint, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION);
    ReleaseEngine();
}

void TLantra::AddHeadLine(const QString &text, int kind, quint8 alignment)
{
    const QString titleFont = QStringLiteral("1, 0, 宋体, 14, 0, 0, 255");
    const QString font = kind == 1 ? titleFont : QStringLiteral("0, 0, 宋体, 9, 0, 0, 255");
    // A second line in the title's type (the maker line of the stock warnings) would stand
    // level with the title and read as part of it: it goes on the line below the title
    // (where a kind-2 line stands), above the page-number line.
    int place = kind;
    if (kind == 1)
        for (const lantra::clsHeadFoot &head : Engine().GetHeads())
            if (head.sFont == titleFont)
                place = 2;
    // The first title line stands at 20 - 6 = 14, a second one moves to place 2 at 20 - 12 = 8,
    // and kind 3 stands at 2.
    Engine().AddHead(text, true, false, font, qint16(alignment), 0, 20 - 6 * place, false);
}

void TLantra::AddFootLine(const QString &text, int kind, quint8 alignment)
{
    Q_UNUSED(kind);
    Engine().AddFoot(text, true, false, QStringLiteral("1, 0, 宋体, 10, 0, 0, 255"), qint16(alignment), 0, 6, true);
}

bool IsAdvGridEmpty(TAdvStringGrid *grid)
{
    // A grid without rows or columns counts as empty; a cell holding a single space does not.
    for (int r = 0; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            if (!grid->Cells(c, r).isEmpty())
                return false;
    return true;
}

void TLantra::PrintAdvGrid(TAdvStringGrid *grid, int toPrinter, int layout)
{
    if (IsAdvGridEmpty(grid)) {
        Refuse();
        return;
    }
    // The ledgers' layouts print their titles on two lines: the part before "|" above, the
    // part after it below (or the caption again where the layout spans both lines). Their
    // data rows follow the title lines, so every grid row prints once.
    const bool twoLines = layout == 0 || layout == 1;
    const int titleRows = twoLines ? 2 : 1;
    const int cols = grid->ColCount();
    lantra::FlexGrid &carrier = *m_carrier;
    carrier.setCols(cols);
    // Grid row 0 gives way to the title rows: 10 grid rows with 2 title lines make 10 - 1 + 2 =
    // 11, and grid row 1 lands in carrier row 2.
    carrier.setRows(grid->RowCount() - 1 + titleRows);
    carrier.setFixedRows(titleRows);
    TGridColumns *columns = grid->Columns();
    for (int c = 0; c < cols; ++c) {
        TColumn *column = columns && c < columns->Count() ? columns->GetColumn(c) : nullptr;
        const bool visible = !column || column->Visible();
        // A hidden column stays in the carrier at width 0, so the column numbers used by the
        // merges below do not shift.
        carrier.setColWidth(c, visible ? grid->ColWidths(c) : 0);
        if (visible)
            carrier.setColAlignment(c, flexAlignment(column ? column->Alignment() : Qt::AlignLeft));
        const QString caption = column ? column->Title()->Caption() : QString();
        const int bar = caption.indexOf('|');
        carrier.setTextMatrix(0, c, bar >= 0 ? caption.left(bar) : caption);
        if (twoLines) {
            // "A|B|C" puts A above and B below and leaves out C. A plain "A" stands on both lines,
            // ready to be merged into one cell.
            QString lower = bar >= 0 ? caption.mid(bar + 1) : caption;
            const int next = lower.indexOf('|');
            if (next >= 0)
                lower = lower.left(next);
            carrier.setTextMatrix(1, c, lower);
        }
        for (int r = 1; r < grid->RowCount(); ++r)
            carrier.setTextMatrix(r - 1 + titleRows, c, grid->Cells(c, r));
    }
    lantra::clsPrint &engine = Engine();
    if (layout == 0) {
        // Spans are given as first row, first column, last row, last column: 0, 4, 0, 6 joins
        // columns 4 to 6 of the upper line, and 0, 2, 1, 2 joins both lines of column 2. The
        // numbers are fixed, so a change in the ledger's column order must be matched here.
        engine.AddMeger(0, 0, 0, 1);
        engine.AddMeger(0, 2, 1, 2);
        engine.AddMeger(0, 3, 1, 3);
        engine.AddMeger(0, 4, 0, 6);
        engine.AddMeger(0, 7, 0, 9);
        engine.AddMeger(0, 10, 0, 12);
    } else if (layout == 1) {
        engine.AddMeger(0, 0, 0, 1);
        for (int c = 2; c <= 8; ++c)
            engine.AddMeger(0, c, 1, c);
    }
    Run(toPrinter);
}

void TLantra::PrintQuery(TDataSet &query, const QStringList &captions, int toPrinter)
{
    if (query.isEmpty()) {
        Refuse();
        return;
    }
    lantra::FlexGrid &carrier = *m_carrier;
    const int fields = query.fieldCount();
    carrier.setCols(fields);
    carrier.setRows(query.recordCount() + 1);
    carrier.setFixedRows(1);
    for (int i = 0; i < fields; ++i)
        carrier.setTextMatrix(0, i, captions.value(i));
    int r = 1;
    // This moves the caller's own query and leaves it past the last record.
    for (query.first(); !query.eof(); query.next(), ++r)
        for (int i = 0; i < fields; ++i)
            carrier.setTextMatrix(r, i, query.text(i));
    Run(toPrinter);
}

void TLantra::PrintDBGridEh(QTableView *grid, int toPrinter, const QStringList *footerTexts)
{
    QAbstractItemModel *model = grid ? grid->model() : nullptr;
    if (!model || model->rowCount() == 0) {
        Refuse();
        return;
    }
    try {
        lantra::FlexGrid &carrier = *m_carrier;
        const int cols = model->columnCount();
        const int records = model->rowCount();
        carrier.setCols(cols);
        // Title row, records and optional footer: 5 records with a footer make 7 rows, the footer
        // being row 6.
        carrier.setRows(records + (footerTexts ? 2 : 1));
        carrier.setFixedRows(1);
        for (int c = 0; c < cols; ++c) {
            carrier.setTextMatrix(0, c, model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            const bool visible = !grid->isColumnHidden(c);
            carrier.setColWidth(c, visible ? grid->columnWidth(c) : 0);
            if (visible) {
                // The first record's alignment stands for the whole column; that record exists
                // because an empty model was refused above.
                const QVariant align = model->index(0, c).data(Qt::TextAlignmentRole);
                carrier.setColAlignment(c, flexAlignment(align.isValid() ? Qt::Alignment(align.toInt()) : Qt::Alignment(Qt::AlignLeft)));
            }
        }
        for (int r = 0; r < records; ++r)
            for (int c = 0; c < cols; ++c)
                carrier.setTextMatrix(r + 1, c, model->index(r, c).data(Qt::EditRole).toString());
        if (footerTexts)
            for (int c = 0; c < cols; ++c)
                carrier.setTextMatrix(records + 1, c, footerTexts->value(c));
    } catch (const std::exception &) {
        mv::messageBox(QStringLiteral("打印出错"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONWARNING);
        return;
    }
    Run(toPrinter);
}

// Run calls this for each job, since the engine is dropped after the last one and its settings
// with it. The one carrier supplies both the titles and the rows.
void TLantra::PreparePrintEngine()
{
    lantra::clsPrint &engine = Engine();
    engine.setAdoDBConnect(&MainConnection());
    engine.SetTable(QStringLiteral("tbStdPrnPrj"), QStringLiteral("tbStdPrnHead"), QStringLiteral("tbStdPrnFoot"),
                    QStringLiteral("tbStdPrnCol"));
    engine.setDataSource(m_carrier);
    engine.setHeadDataSource(m_carrier);
    engine.setSpRow(false);
    engine.setMr(false);
    engine.setRows(30);
}

void TLantra::Run(int toPrinter)
{
    try {
        PreparePrintEngine();
        lantra::clsPrint &engine = Engine();
        const bool started = toPrinter ? engine.StartPrint() : engine.StartPreview();
        // A print that could not start says why rather than doing nothing.
        if (!started)
            mv::messageBox(engine.ErrorDescription(), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR);
    } catch (const mv::DbError &e) {
        mv::messageBox(DatabaseFailureReason(e), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR);
    }
    // Placed after the catch so that a database failure drops the engine too, and after the
    // message that still reads the engine's error text.
    ReleaseEngine();
}
