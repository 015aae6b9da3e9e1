#include "fun_StockGoodsImport.h"

#include "RowFlag.h"
#include "Database.h"
#include "XlsxReader.h"
#include "cls_DataSet.h"
#include "fun_ArchiveSheetImport.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_BillLedger.h"
#include "fun_BillSave.h"
#include "fun_DecimalKind.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_StockGoodsInit.h"
#include "fun_TextLimit.h"
#include "var_GlobeUnit.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

const QStringList g_slOpeningStockImportTitles = {QStringLiteral("单据号"),     QStringLiteral("单内序号"), QStringLiteral("初始化日期"),
                                                  QStringLiteral("仓库编码"),   QStringLiteral("仓位编码"), QStringLiteral("材料编码"),
                                                  QStringLiteral("计量单位"),   QStringLiteral("批次"),     QStringLiteral("数量"),
                                                  QStringLiteral("标准数量"),   QStringLiteral("单价"),     QStringLiteral("金额"),
                                                  QStringLiteral("入库日期"),   QStringLiteral("生产日期"), QStringLiteral("保质期"),
                                                  QStringLiteral("制单人编码"), QStringLiteral("删除标志")};

namespace {

// Sheet columns (from 1).
enum Col {
    cBill = 1,
    cLine,
    cOpening,
    cStore,
    cPosition,
    cMaterial,
    cUnit,
    cBatch,
    cQuantity,
    cStandard,
    cPrice,
    cAmount,
    cInDate,
    cProduction,
    cShelf,
    cMaker,
    cDeleted
};

// The columns of "_clkccsh" the sheet's columns go to, in the sheet's order.
const char *const kColumns[17] = {"f_djh",  "f_dnxh", "f_cshrq", "f_ckbm", "f_cwbm", "f_clbm", "f_jldw",  "f_pc",  "f_sl",
                                  "f_bzsl", "f_dj",   "f_je",    "f_rkrq", "f_scrq", "f_bzq",  "f_zdrbm", "f_scbz"};

const QString kNothingImported = QStringLiteral("导入已取消，没有导入任何数据！");
const QString kProblemsHeading = QStringLiteral("Excel表格中以下数据有问题请检查数据： ");

// The codes of an archive table by the key they compare with (the connection's case).
QSet<QString> storedCodes(mv::Connection &conn, const QString &table, const QString &column)
{
    QSet<QString> codes;
    QSqlQuery q = conn.query(QStringLiteral("select ") + column + QStringLiteral(" from ") + table);
    while (q.next())
        if (!q.value(0).isNull())
            codes.insert(mv::compareKey(q.value(0).toString(), conn.textCase()));
    return codes;
}

struct StoredRow {
    QString billNo;
    int lineNo = 0;
    TOpeningStoredLine line;
    bool live = true; // posted to the totals (IsLiveOpeningRow)
};

QString rowKey(const QString &billNo, int lineNo, const mv::TextCase &textCase)
{
    return CodePartsKey(textCase, {billNo, QString::number(lineNo)});
}

// The numbers that are no numbers and the texts longer than their columns, in one sheet row.
QStringList cellProblems(const mv::XlsxSheet &sheet, int n, const QString &head)
{
    // The widths of the text columns; 0 for the number columns.
    static const std::array<int, 17> widths = [] {
        std::array<int, 17> w{};
        for (std::size_t c = 0; c < w.size(); ++c)
            w[c] = PeriodTextWidth(QStringLiteral("_clkccsh"), QString::fromLatin1(kColumns[c]));
        return w;
    }();
    QStringList lines;
    for (int col = 1; col <= 17; ++col) {
        const QString raw = sheet.text(n, col);
        const QString title = g_slOpeningStockImportTitles[col - 1];
        if (const int width = widths[std::size_t(col - 1)]; width > 0) {
            if (TextTooLong(raw, width))
                lines << head + title + QStringLiteral("超过%1个字符").arg(width);
            continue;
        }
        const QString t = raw.trimmed();
        if (t.isEmpty())
            continue;
        bool ok = false;
        const double v = t.toDouble(&ok);
        const bool whole = col == cLine || col == cShelf;
        if (!ok || !std::isfinite(v))
            lines << head + title + QStringLiteral("“%1”不是数字").arg(t);
        else if (whole && (v != std::floor(v) || std::fabs(v) > 2147483647.0))
            lines << head + title + QStringLiteral("“%1”不是整数").arg(t);
    }
    return lines;
}

// The operator who made the row as it is stored (the cell as it stands); empty for none.
QString rowMaker(const mv::XlsxSheet &sheet, int n)
{
    const QString maker = sheet.text(n, cMaker);
    return maker.trimmed().isEmpty() ? QString() : maker;
}

// The codes the rows of a sheet are checked against; with store positions in use, each store
// room's positions (CodePartsKey of store room and position).
struct SheetCodes {
    QSet<QString> stores;
    QSet<QString> materials;
    QSet<QString> operators;
    QSet<QString> positions;
};

QSet<QString> storedPositions(mv::Connection &conn, const QString &period)
{
    QSet<QString> positions;
    QSqlQuery q = conn.query(QStringLiteral("select f_ckbm,f_cwbm from ") + mv::periodTable(period, QStringLiteral("_cwda")));
    while (q.next())
        positions.insert(CodePartsKey(conn.textCase(), {q.value(0).toString(), q.value(1).toString()}));
    return positions;
}

// The problems of one sheet row: the required cells, the codes of store room, material and
// the operator who made it, then what the statements need beyond them. A maker that is no
// operator would leave a bill that names nobody and that no one can change again.
QStringList rowProblems(const mv::XlsxSheet &sheet, int n, const SheetCodes &codes, const mv::TextCase &textCase)
{
    const QSet<QString> &stores = codes.stores;
    const QSet<QString> &materials = codes.materials;
    const QStringList c = SheetRowCells(sheet, n, 17);
    const QString head = QStringLiteral("第%1行单据号:%2的").arg(n).arg(c[0]);
    QStringList lines;
    if (c[cBill - 1].isEmpty())
        lines << QStringLiteral("第%1行单据号不能为空").arg(n);
    const struct {
        Col col;
        const char *text;
    } required[] = {{cLine, "单内序号"}, {cStore, "仓库编码"}, {cMaterial, "材料编码"}, {cUnit, "计量单位"},
                    {cQuantity, "数量"}, {cPrice, "单价"},     {cAmount, "金额"}};
    for (const auto &r : required)
        if (c[r.col - 1].isEmpty())
            lines << head + QString::fromUtf8(r.text) + QStringLiteral("不能为空");
    if (!stores.contains(mv::compareKey(c[cStore - 1], textCase)))
        lines << head + QStringLiteral("仓库编码不正确");
    if (!materials.contains(mv::compareKey(c[cMaterial - 1], textCase)))
        lines << head + QStringLiteral("材料编码不正确");
    // A position is one its store room has, as the window takes only such a position.
    if (g_bUsePosition && !c[cPosition - 1].isEmpty() && stores.contains(mv::compareKey(c[cStore - 1], textCase))
        && !codes.positions.contains(CodePartsKey(textCase, {c[cStore - 1], c[cPosition - 1]})))
        lines << head + QStringLiteral("仓位编码不正确");
    if (const QString maker = rowMaker(sheet, n); !maker.isEmpty() && !codes.operators.contains(mv::compareKey(maker, textCase)))
        lines << head + QStringLiteral("制单人编码不正确");
    return lines + cellProblems(sheet, n, head);
}

// The check pass over the data rows 2 to last: nothing is written before every row passed.
// Empty when all passed, else the message that lists the problems.
QString checkSheetRows(mv::Connection &conn, const mv::XlsxSheet &sheet, int last, const QString &period)
{
    const SheetCodes codes{storedCodes(conn, mv::periodTable(period, QStringLiteral("_ckda")), QStringLiteral("f_ckbm")),
                           storedCodes(conn, mv::periodTable(period, QStringLiteral("_clda")), QStringLiteral("f_clbm")),
                           storedCodes(conn, mv::periodTable(period, QStringLiteral("_czyda")), QStringLiteral("f_czybm")),
                           g_bUsePosition ? storedPositions(conn, period) : QSet<QString>()};
    QStringList problems;
    for (int n = 2; n <= last; ++n)
        if (!AddImportProblems(problems, rowProblems(sheet, n, codes, conn.textCase()), false))
            break;
    if (problems.isEmpty())
        return QString();
    return ImportProblemMessage(kProblemsHeading, problems);
}

// A checked sheet row as it is stored: codes trimmed as they are posted (so that a later
// change or delete takes the same totals back), figures at their decimals.
struct SheetLine {
    int row = 0; // the sheet row
    QString billNo;
    int lineNo = 0;
    QString store, position, material, batch;
    double quantity = 0, standard = 0, price = 0, amount = 0;
    int shelfLife = 0;
    QString deleted;
    bool live = true;
};

SheetLine sheetLine(const mv::XlsxSheet &sheet, int n)
{
    const auto trimmed = [&](Col col) { return sheet.text(n, col).trimmed(); };
    SheetLine l;
    l.row = n;
    l.billNo = trimmed(cBill);
    l.lineNo = int(OpeningNumber(trimmed(cLine), "单内序号"));
    l.store = trimmed(cStore);
    l.position = trimmed(cPosition);
    l.material = trimmed(cMaterial);
    l.batch = trimmed(cBatch);
    l.quantity = OpeningFigure(trimmed(cQuantity), "数量", DecimalKind::Quantity);
    // An empty standard quantity is the quantity, as a line entered in the window has it.
    l.standard = trimmed(cStandard).isEmpty() ? l.quantity : OpeningFigure(trimmed(cStandard), "标准数量", DecimalKind::Quantity);
    l.price = OpeningFigure(trimmed(cPrice), "单价", DecimalKind::Price);
    l.amount = OpeningFigure(trimmed(cAmount), "金额", DecimalKind::Amount);
    l.shelfLife = int(OpeningNumber(trimmed(cShelf), "保质期", true));
    const QString raw = sheet.text(n, cDeleted);
    l.deleted = raw.isEmpty() ? QStringLiteral(MV_ROW_LIVE) : raw;
    l.live = IsLiveOpeningRow(l.deleted);
    return l;
}

// The row as stored once the sheet's line is in.
StoredRow storedRow(const SheetLine &l)
{
    StoredRow row;
    row.billNo = l.billNo;
    row.lineNo = l.lineNo;
    row.line = {l.billNo, l.store, l.position, l.material, l.batch, l.standard, l.amount};
    row.live = l.live;
    return row;
}

// What the import does to one stock (store room, material and, with batch accounting, batch):
// the standard quantity and the value it takes there (negative: gives), the sheet rows that do
// it, and whether it is judged for value: where a stored line is taken out or replaced, where a
// row is judged (StockLineJudged, as a new bill's line). A stock the rows only give quantity to
// at the goods' own value is the goods', as a new bill's.
struct StockChange {
    QString store, material, batch, position;
    double quantity = 0, amount = 0;
    QList<int> rows;
    bool judged = false;
};

// Writes the checked rows: each row into the period's "_clkccsh", its line posted to the
// totals, a stored row with the same bill and line number taken out first in cover mode.
// Before anything is written, under the bill locks of the sheet's numbers and the stock locks
// of what it changes, every row is judged together by the stock check, as a bill save is.
class SheetRowWriter {
public:
    SheetRowWriter(mv::Connection &conn, const mv::XlsxSheet &sheet, int last, const QString &period, bool batchMode, int mode)
        : m_conn(conn), m_sheet(sheet), m_last(last), m_period(period), m_table(mv::periodTable(period, QStringLiteral("_clkccsh"))),
          m_batchMode(batchMode), m_mode(mode), m_textCase(conn.textCase())
    {
    }

    TImportRowSteps steps()
    {
        TImportRowSteps steps;
        steps.prepare = [this] { prepare(); };
        steps.stored = [this](int n) { return stored(n); };
        steps.removeStored = [this](int) { removeStored(); };
        steps.write = [this](int n) { write(n); };
        // The totals of every row written at once.
        steps.finish = [this] { m_totals->Flush(); };
        return steps;
    }

    // The stock problems that stopped the run, listed with their sheet rows; empty where none did.
    const QString &stockProblems() const { return m_stockProblems; }

private:
    void prepare()
    {
        m_lines.clear();
        m_stockProblems.clear();
        QStringList numbers;
        for (int n = 2; n <= m_last; ++n) {
            m_lines.append(sheetLine(m_sheet, n));
            numbers << m_lines.last().billNo;
        }
        // The bills the rows go to are held first, as a window's save holds its bill: their
        // stored rows, read next, stay as read until the import ends.
        numbers.removeDuplicates();
        LockBills(m_conn, m_period, QStringLiteral("_clkccsh"), numbers);
        // The operators who made the rows, checked before, stay stored until the rows are in
        // (an operator another desktop removed meanwhile fails the row that names it).
        QStringList makers;
        for (int n = 2; n <= m_last; ++n)
            makers << rowMaker(m_sheet, n);
        m_goneMakers.clear();
        for (const QString &gone : LockOperators(m_conn, m_period, makers))
            m_goneMakers.insert(mv::compareKey(gone, m_textCase));
        m_totals.emplace(m_conn, m_period);
        m_stored.clear();
        QSqlQuery q = m_conn.query(QStringLiteral("select f_djh,f_dnxh,f_ckbm,f_cwbm,f_clbm,f_pc,f_bzsl,f_je,f_scbz from ") + m_table);
        while (q.next()) {
            StoredRow row;
            row.billNo = q.value(0).toString();
            row.lineNo = q.value(1).toInt();
            row.line = {row.billNo,
                        q.value(2).toString(),
                        q.value(3).toString(),
                        q.value(4).toString(),
                        q.value(5).toString(),
                        q.value(6).toDouble(),
                        q.value(7).toDouble()};
            row.live = IsLiveOpeningRow(q.value(8).toString());
            m_stored[rowKey(row.billNo, row.lineNo, m_textCase)].append(row);
        }
        if (m_period == g_sCurPeriod)
            if (const QStringList problems = stockRefusals(); !problems.isEmpty()) {
                m_stockProblems = ImportProblemMessage(kProblemsHeading, problems);
                // Ends the run, rolled back: nothing is written.
                throw m_stockProblems;
            }
        m_insert = m_conn.prepared(
            QStringLiteral("insert into ") + m_table
            + QStringLiteral("(f_djh,f_dnxh,f_cshrq,f_ckbm,f_cwbm,f_clbm,f_jldw,f_pc,f_sl,f_bzsl,f_dj,f_je,f_rkrq,f_scrq,f_bzq,"
                             "f_zdrbm,f_scbz) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        m_remove = m_conn.prepared(QStringLiteral(" delete from ") + m_table + QStringLiteral(" where f_djh=? and f_dnxh=?"));
    }

    // What the rows do to each stock, as the write pass will do it: a row whose bill and line
    // number are stored (or came in earlier in the sheet) is skipped, or in cover mode takes
    // the stored lines out before it goes in; only live lines are stock.
    QList<StockChange> stockChanges() const
    {
        QHash<QString, QList<StoredRow>> stored = m_stored;
        QList<StockChange> changes;
        QHash<QString, qsizetype> at;
        // With positions in use each position's change stands apart, so that no row takes
        // more than its position holds; a stock is judged whole, every position of it.
        QSet<QString> judgedStocks;
        const auto change = [&](int row, const QString &store, const QString &position, const QString &material, const QString &batch,
                                double quantity, double amount, bool judged) {
            const QString stock = StockCreditKey(m_textCase, store, material, batch, g_bBatch);
            const QString key = g_bUsePosition ? StockPositionKey(m_textCase, store, position, material, batch, g_bBatch) : stock;
            auto it = at.constFind(key);
            if (it == at.cend())
                it = at.insert(key, changes.size()),
                changes.append({store, material, batch, g_bUsePosition ? position : QString(), 0, 0, {}, false});
            StockChange &c = changes[*it];
            c.quantity += quantity;
            c.amount += amount;
            if (!c.rows.contains(row))
                c.rows.append(row);
            if (judged)
                judgedStocks.insert(stock);
        };
        for (const SheetLine &l : m_lines) {
            const QString key = rowKey(l.billNo, l.lineNo, m_textCase);
            if (const auto old = stored.constFind(key); old != stored.cend()) {
                if (m_mode != imCover)
                    continue;
                for (const StoredRow &s : *old)
                    if (s.live)
                        change(l.row, s.line.store, s.line.position, s.line.material, s.line.batch, s.line.quantity, s.line.amount, true);
                stored.remove(key);
            }
            stored[key].append(storedRow(l));
            if (l.live) {
                const TStockCheckLine line = OpeningStockCheckLine(l.store, l.position, l.material, l.batch, l.standard, l.amount);
                change(l.row, l.store, l.position, l.material, l.batch, line.quantity, line.amount, StockLineJudged(line));
            }
        }
        for (StockChange &c : changes)
            c.judged = judgedStocks.contains(StockCreditKey(m_textCase, c.store, c.material, c.batch, g_bBatch));
        return changes;
    }

    // The stock check of every row together, under the stock locks: one check of all the
    // stocks the rows change; where it refuses, each stock on its own, to list every stock
    // refused with the rows that change it. Empty where the rows pass.
    QStringList stockRefusals()
    {
        QList<TStockCheckLine> lines;
        QList<QList<int>> rows;
        for (const StockChange &c : stockChanges()) {
            if (!c.judged)
                continue;
            lines.append({.store = c.store,
                          .material = c.material,
                          .batch = c.batch,
                          .name = {},
                          .quantity = c.quantity,
                          .amount = c.amount,
                          .position = c.position});
            rows.append(c.rows);
        }
        const std::optional<QString> whole = lines.isEmpty() ? std::nullopt : refusal(lines);
        if (!whole)
            return {};
        // Each position's change alone first (what a position holds), then the positions of
        // each stock not refused so together (its value is the store room's, whatever the
        // position): rows that fail only together are named together.
        QStringList problems;
        QHash<QString, QList<qsizetype>> byStock;
        QStringList stockOrder;
        QSet<QString> refusedStocks;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const TStockCheckLine &l = lines[i];
            const QString stock = StockCreditKey(m_textCase, l.store, l.material, l.batch, g_bBatch);
            if (!byStock.contains(stock))
                stockOrder << stock;
            byStock[stock] << i;
            if (const std::optional<QString> refused = refusal({l})) {
                refusedStocks.insert(stock);
                if (!addStockProblem(problems, rows[i], *refused))
                    return problems;
            }
        }
        for (const QString &stock : stockOrder) {
            const QList<qsizetype> &at = byStock[stock];
            if (at.size() < 2 || refusedStocks.contains(stock))
                continue;
            QList<TStockCheckLine> together;
            QList<int> named;
            for (qsizetype i : at) {
                together << lines[i];
                named << rows[i];
            }
            if (const std::optional<QString> refused = refusal(together))
                if (!addStockProblem(problems, named, *refused))
                    return problems;
        }
        // The stocks stand apart in the whole check as well; should none be refused alone, the
        // whole check's refusal stands all the same, with every row it judged.
        if (problems.isEmpty()) {
            QList<int> every;
            for (const QList<int> &r : rows)
                every << r;
            addStockProblem(problems, every, *whole);
        }
        return problems;
    }

    std::optional<QString> refusal(const QList<TStockCheckLine> &lines)
    {
        return StockRefusalLocked(m_conn, OpeningStockCheck(lines, true, QStringLiteral("导入")), QStringLiteral("_clkccsh"), nullptr);
    }

    // Adds a stock's refusal after the sheet rows that change it ("第2、3行："), each once in
    // the order of the sheet; false once the list is full.
    static bool addStockProblem(QStringList &problems, QList<int> rows, const QString &refused)
    {
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        QStringList numbers;
        for (int row : rows)
            numbers << QString::number(row);
        return AddImportProblems(problems, {QStringLiteral("第%1行：").arg(numbers.join(QStringLiteral("、"))) + refused});
    }

    const SheetLine &line(int n) const { return m_lines[n - 2]; }

    bool stored(int n)
    {
        m_key = rowKey(line(n).billNo, line(n).lineNo, m_textCase);
        return m_stored.contains(m_key);
    }

    void removeStored()
    {
        for (const StoredRow &old : m_stored.value(m_key)) {
            if (old.live)
                m_totals->Reverse(old.line.store, old.line.position, old.line.material, old.line.batch, old.line.quantity, old.line.amount);
            m_conn.execPrepared(m_remove, {old.billNo, old.lineNo});
        }
        m_stored.remove(m_key);
    }

    void write(int n)
    {
        if (const QString maker = rowMaker(m_sheet, n); !maker.isEmpty() && m_goneMakers.contains(mv::compareKey(maker, m_textCase)))
            throw QStringLiteral("制单人编码“%1”的操作员已被删除").arg(maker.trimmed());
        auto raw = [this, n](Col col) { return m_sheet.text(n, col); };
        const SheetLine &l = line(n);
        m_conn.execPrepared(m_insert, {l.billNo, l.lineNo, raw(cOpening), l.store, l.position, l.material, raw(cUnit), l.batch, l.quantity,
                                       l.standard, l.price, l.amount, raw(cInDate), raw(cProduction), l.shelfLife, raw(cMaker), l.deleted});
        const StoredRow &added = m_stored[m_key].emplace_back(storedRow(l));
        // A row marked deleted is no opening stock: re-posting leaves it out, and so do the
        // totals here. The totals take the standard quantity, as re-posting sums it. A batch
        // total takes the opening date as its in-store date.
        if (added.live)
            m_totals->Post(l.store, l.position, l.material, l.batch, l.standard, l.amount, raw(cOpening).trimmed(),
                           raw(cProduction).trimmed(), l.shelfLife, m_batchMode);
    }

    mv::Connection &m_conn;
    const mv::XlsxSheet &m_sheet;
    const int m_last;
    const QString m_period;
    const QString m_table;
    const bool m_batchMode;
    const int m_mode;
    const mv::TextCase m_textCase;
    std::optional<TOpeningTotals> m_totals;
    // The sheet's rows from row 2, as stored.
    QList<SheetLine> m_lines;
    QString m_stockProblems;
    // The makers of the sheet no longer stored, by the key they compare with.
    QSet<QString> m_goneMakers;
    // The stored lines by bill and line number.
    QHash<QString, QList<StoredRow>> m_stored;
    QSqlQuery m_insert;
    QSqlQuery m_remove;
    // The key of the row at hand's bill and line number.
    QString m_key;
};

// A failed run leaves nothing behind, and the result says no more than the row and why.
TOpeningImportResult failedImport(const TOpeningImportResult &run, const QString &reason)
{
    TOpeningImportResult result;
    result.status = TOpeningImportResult::Failed;
    result.dataRows = run.dataRows;
    result.badRow = run.badRow;
    result.message = ImportFailureMessage(run.badRow, reason, kNothingImported);
    return result;
}

} // namespace

bool RecordExistsByCode(mv::Connection &conn, const QString &table, const QString &suffix, const QString &value)
{
    TDataSet ads(&conn);
    const QString column = QStringLiteral("f_") + suffix;
    ads.open(QStringLiteral("select ") + column + QStringLiteral(" from ") + table + QStringLiteral(" where ") + mv::textEquals(column),
             {value});
    const bool found = !ads.isEmpty();
    ads.close();
    return found;
}

TOpeningImportResult ImportOpeningStockFile(mv::Connection &conn, const QString &path, const QString &period, bool batchMode, int mode)
{
    TOpeningImportResult result;
    mv::XlsxBook book;
    if (!OpenImportWorkbook(path, book, &result.message)) {
        result.status = TOpeningImportResult::NotOpened;
        return result;
    }
    return ImportOpeningStockSheet(conn, book.activeSheet(), period, batchMode, mode);
}

namespace {

TOpeningImportResult importSheet(mv::Connection &conn, const mv::XlsxSheet &sheet, const QString &period, bool batchMode, int mode)
{
    TOpeningImportResult result;
    if (!SheetTitlesMatch(sheet, g_slOpeningStockImportTitles)) {
        result.status = TOpeningImportResult::FormatError;
        result.message = QStringLiteral("Excel数据格式错误！");
        return result;
    }
    const int last = SheetLastRow(sheet);
    if (last == 0 || sheet.text(1, 1).trimmed().isEmpty()) {
        result.status = TOpeningImportResult::Empty;
        return result;
    }
    result.dataRows = last - 1;
    const QString problems = checkSheetRows(conn, sheet, last, period);
    if (!problems.isEmpty()) {
        result.status = TOpeningImportResult::Problems;
        result.message = problems;
        return result;
    }
    SheetRowWriter writer(conn, sheet, last, period, batchMode, mode);
    QString reason;
    if (RunImportRows(conn, last, mode, writer.steps(), result, &reason) != TImportFailure::None) {
        if (!writer.stockProblems().isEmpty()) {
            result = TOpeningImportResult{};
            result.status = TOpeningImportResult::Problems;
            result.dataRows = last - 1;
            result.message = writer.stockProblems();
            return result;
        }
        result = failedImport(result, reason);
    }
    return result;
}

} // namespace

TOpeningImportResult ImportOpeningStockSheet(mv::Connection &conn, const mv::XlsxSheet &given, const QString &period, bool batchMode,
                                             int mode)
{
    try {
        return importSheet(conn, EnteredSheet(given), period, batchMode, mode);
    } catch (const mv::DbError &e) {
        // The codes the checks read before the rows go in could not be read.
        return FailedImportBeforeRows(e, kNothingImported);
    }
}
