#include "fun_StockGoodsInit.h"

#include "RowFlag.h"
#include "Database.h"
#include "fun_BillSave.h"
#include "cls_DataSet.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_OpeningBills.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_StockPosting.h"
#include "fun_TextLimit.h"
#include "fun_UnitOfWork.h"
#include "var_GlobeUnit.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <future>
#include <optional>

const QString g_sOpeningBillKey = QStringLiteral("BILLNUM");
const QString g_sOpeningBillValue = QStringLiteral("STOCKGOODSINIT");

namespace {

// A plain decimal ("12", "-0.25": a sign, digits, a point with digits) read straight by the
// standard library, which gives the same nearest double as QString::toDouble without its
// locale handling: on a bill of thousands of lines that handling cost more than writing the
// rows. Anything else (a plus sign, an exponent, blanks inside) is left to QString.
bool plainDecimal(const QString &text, double *value)
{
    constexpr qsizetype longest = 40;
    const qsizetype n = text.size();
    if (n == 0 || n > longest)
        return false;
    char latin[longest];
    bool whole = false, point = false, fraction = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            (point ? fraction : whole) = true;
        else if (!(c == u'-' && i == 0) && !(c == u'.' && whole && !point))
            return false;
        point = point || c == u'.';
        latin[i] = char(c);
    }
    if (!whole || point != fraction)
        return false;
    const auto read = std::from_chars(latin, latin + n, *value);
    return read.ec == std::errc() && read.ptr == latin + n;
}

int wholeNumber(const QString &text, const char *what)
{
    const double v = OpeningNumber(text, what, true);
    if (v != std::floor(v) || std::fabs(v) > 2147483647.0)
        throw mv::DbError(QStringLiteral("%1“%2”不是整数").arg(QString::fromUtf8(what), text.trimmed()));
    return int(v);
}

} // namespace

double OpeningNumber(const QString &text, const char *what, bool emptyIsZero)
{
    const QString t = text.trimmed();
    if (t.isEmpty() && emptyIsZero)
        return 0;
    double plain = 0;
    if (plainDecimal(t, &plain))
        return plain;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw mv::DbError(QStringLiteral("%1“%2”不是数字").arg(QString::fromUtf8(what), t));
    return v;
}

double OpeningFigure(const QString &text, const char *what, DecimalKind kind, bool emptyIsZero)
{
    return RoundTo(OpeningNumber(text, what, emptyIsZero), kind);
}

bool IsLiveOpeningRow(const QString &deleted)
{
    return deleted == QLatin1String(MV_ROW_LIVE);
}

// ---------------------------------------------------------------------------------------
// Totals

TOpeningTotals::TOpeningTotals(mv::Connection &conn, const QString &period)
    : m_poster(std::make_unique<TStockPoster>(conn, period)), m_pair(QStringLiteral("qc"))
{
}

TOpeningTotals::TOpeningTotals(mv::Connection &conn, const QString &period, const TStockKeyParts &parts)
    : m_poster(std::make_unique<TStockPoster>(conn, period, parts)), m_pair(QStringLiteral("qc"))
{
}

TOpeningTotals::~TOpeningTotals() = default;

void TOpeningTotals::Post(QStringView store, QStringView position, QStringView material, QStringView batch, double quantity, double amount,
                          const QString &inDate, const QString &productionDate, int shelfLife, bool batchMode)
{
    Post(lineKey(store, position, material, batch), quantity, amount, inDate, productionDate, shelfLife, batchMode);
}

void TOpeningTotals::Post(const TStockPoster::LineKey &key, double quantity, double amount, const QString &inDate,
                          const QString &productionDate, int shelfLife, bool batchMode)
{
    // One key for both tables: the batch key holds every part of the material's. The batch
    // totals take opening stock whether batches are accounted or not, as every stock bill
    // posts them and as re-posting rebuilds them; the dates only where the entry shows them.
    if (batchMode) {
        const TBatchDates dates{inDate, productionDate, shelfLife};
        m_poster->Post(ttPeriodBatch, key, m_pair, quantity, amount, &dates);
    } else {
        m_poster->Post(ttPeriodBatch, key, m_pair, quantity, amount);
    }
    m_poster->Post(ttPeriod, key, m_pair, quantity, amount);
}

void TOpeningTotals::Reverse(QStringView store, QStringView position, QStringView material, QStringView batch, double quantity,
                             double amount)
{
    const TStockPoster::LineKey key = lineKey(store, position, material, batch);
    m_poster->Reverse(ttPeriodBatch, key, m_pair, quantity, amount);
    m_poster->Reverse(ttPeriod, key, m_pair, quantity, amount);
}

namespace {

TTotalsLine stockLine(QStringView store, QStringView position, QStringView material, QStringView batch)
{
    TTotalsLine line;
    line.store = store;
    line.position = position;
    line.material = material;
    line.batch = batch;
    return line;
}

} // namespace

TStockPoster::LineKey TOpeningTotals::lineKey(TStockKeyParts &parts, QStringView store, QStringView position, QStringView material,
                                              QStringView batch)
{
    return parts.Key(stockLine(store, position, material, batch), ttPeriodBatch);
}

TStockPoster::LineKey TOpeningTotals::lineKey(QStringView store, QStringView position, QStringView material, QStringView batch)
{
    return m_poster->Key(stockLine(store, position, material, batch), ttPeriodBatch);
}

void TOpeningTotals::ExpectLines(int lines)
{
    m_poster->ExpectLines(lines);
}

void TOpeningTotals::Flush()
{
    m_poster->Flush();
}

QList<TNativeRead::Statement> TOpeningTotals::FirstReadsFor(mv::Connection &conn, const QString &period,
                                                            const QList<TOpeningStockLine> &lines, bool batchMode)
{
    // A flush reads the rows of each store room its keys touch once, whatever the rest of the
    // key: one line of each store room gives the same reads.
    TOpeningTotals probe(conn, period);
    QSet<QString> stores;
    for (const TOpeningStockLine &line : lines)
        if (!stores.contains(line.store)) {
            stores.insert(line.store);
            probe.Post(line.store, line.position, line.material, line.batch, 0, 0, line.inDate, line.productionDate, 0, batchMode);
        }
    return probe.m_poster->FirstReads();
}

void TOpeningTotals::ReadAhead(std::shared_ptr<TReadAhead> ahead)
{
    m_poster->ReadAhead(std::move(ahead));
}

void TOpeningTotals::ReadStoredRows()
{
    m_poster->ReadFirstRows();
}

bool TOpeningTotals::StoredRowsInHand()
{
    return m_poster->FirstRowsInHand();
}

void TOpeningTotals::PrepareFlush()
{
    m_poster->PrepareFlush();
}

// ---------------------------------------------------------------------------------------
// Bills

namespace {

// The columns of a line row, every column of the table: a stored row that holds what a new
// line would write again is that line already.
const QStringList &lineColumns()
{
    static const QStringList columns{
        QStringLiteral("f_djh"),   QStringLiteral("f_dnxh"), QStringLiteral("f_cshrq"), QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"),
        QStringLiteral("f_clbm"),  QStringLiteral("f_jldw"), QStringLiteral("f_pc"),    QStringLiteral("f_bzsl"), QStringLiteral("f_sl"),
        QStringLiteral("f_dj"),    QStringLiteral("f_je"),   QStringLiteral("f_rkrq"),  QStringLiteral("f_scrq"), QStringLiteral("f_bzq"),
        QStringLiteral("f_zdrbm"), QStringLiteral("f_scbz")};
    return columns;
}

// The stored rows of an opening bill as the take-back and the stock check read them: a row's
// store room, position, material and batch, its standard quantity as it was posted and its
// amount. A row marked deleted (only an import writes one) was never posted.
struct TStoredOpeningRows {
    explicit TStoredOpeningRows(const TStoredBill &stored)
        : rows(stored.rows), store(at(stored, "f_ckbm")), position(at(stored, "f_cwbm")), material(at(stored, "f_clbm")),
          batch(at(stored, "f_pc")), quantity(at(stored, "f_bzsl")), amount(at(stored, "f_je")), deleted(at(stored, "f_scbz"))
    {
    }
    static qsizetype at(const TStoredBill &stored, const char *column) { return StoredColumnAt(stored, QString::fromLatin1(column)); }
    // The mark as a save stores it, one character, is looked at as it stands; any other is
    // read as its text.
    bool live(qsizetype r) const
    {
        const mv::NativeValue mark = rows.at(r, int(deleted));
        if (mark.type == QMetaType::QString && mark.bytes.size() == 1)
            return mark.bytes[0] == MV_ROW_LIVE[0];
        return IsLiveOpeningRow(rows.text(r, int(deleted)));
    }
    // A code is mostly plain ASCII: taken as a view of its bytes widened, without a QString
    // made; anything else is read as a text.
    struct Code {
        char16_t buffer[64];
        QString other;
        QStringView view;
    };
    QStringView code(qsizetype r, qsizetype column, Code &c) const
    {
        if (!mv::asciiView(rows.at(r, int(column)), c.buffer, qsizetype(std::size(c.buffer)), c.view)) {
            c.other = rows.text(r, int(column));
            c.view = c.other;
        }
        return c.view;
    }
    const TNativeRows &rows;
    const qsizetype store, position, material, batch, quantity, amount, deleted;
};

// Takes every live stored line of the bill back out of the totals, in line order.
void reverseStored(TOpeningTotals &totals, const TStoredBill &stored)
{
    const TStoredOpeningRows rows(stored);
    TStoredOpeningRows::Code codes[4];
    for (qsizetype r = 0; r < rows.rows.size(); ++r) {
        if (!rows.live(r))
            continue;
        totals.Reverse(rows.code(r, rows.store, codes[0]), rows.code(r, rows.position, codes[1]), rows.code(r, rows.material, codes[2]),
                       rows.code(r, rows.batch, codes[3]), rows.rows.real(r, int(rows.quantity)), rows.rows.real(r, int(rows.amount)));
    }
}

// A new line's figures as the save read them from its texts.
struct TOpeningFigures {
    double quantity = 0;
    double amount = 0;
    int shelfLife = 0;
};

// The rows of the new lines, as the table stores them, their figures and their totals keys;
// throws mv::DbError where a text is no number.
struct TOpeningRows {
    QList<QVariantList> rows;
    std::vector<TOpeningFigures> figures;
    std::shared_ptr<TStockKeyParts> parts;
    std::vector<TStockPoster::LineKey> keys;
};

// keyed: the totals keys taken in as well (TStockKeyParts), where something else keeps the save
// busy meanwhile (a called-up bill's read); else the postings take them in beside the writes.
TOpeningRows openingRows(const QString &billNo, const QList<TOpeningStockLine> &lines, const mv::TextCase &textCase, bool keyed)
{
    TOpeningRows made;
    made.rows.reserve(lines.size());
    made.figures.reserve(size_t(lines.size()));
    int lineNo = 0;
    for (const TOpeningStockLine &line : lines) {
        const double quantity = OpeningFigure(line.quantity, "数量", DecimalKind::Quantity);
        const double price = OpeningFigure(line.price, "单价", DecimalKind::Price);
        const double amount = OpeningFigure(line.amount, "金额", DecimalKind::Amount);
        const TOpeningFigures &f = made.figures.emplace_back(TOpeningFigures{quantity, amount, wholeNumber(line.shelfLife, "保质期")});
        made.rows.append({billNo, ++lineNo, line.openingDate, line.store, line.position, line.material, line.unit, line.batch, f.quantity,
                          f.quantity, price, f.amount, line.inDate, line.productionDate, f.shelfLife, line.maker,
                          QStringLiteral(MV_ROW_LIVE)});
    }
    if (!keyed)
        return made;
    made.parts = std::make_shared<TStockKeyParts>(textCase);
    made.keys.reserve(size_t(lines.size()));
    for (const TOpeningStockLine &line : lines)
        made.keys.push_back(TOpeningTotals::lineKey(*made.parts, line.store, line.position, line.material, line.batch));
    return made;
}

// Queues on the totals the take-back of the stored lines, then the postings of the new ones.
// On a long bill that is about as much work as comparing and writing its rows: it goes on a
// thread of its own (a short bill's is queued where the save asks for it), beside the stored
// rows' stamp and the keep step, which the save's own thread goes on to at once. It touches the
// totals and what it is given only, never the connection, and until it has ended nothing else
// may touch the totals or change what it reads.
std::future<void> queueOpeningTotals(TOpeningTotals &totals, const TStoredBill *stored, const QList<TOpeningStockLine> &lines,
                                     const TOpeningRows &made, bool batchMode)
{
    return std::async(AsideLaunch(lines.size() + (stored ? stored->rows.size() : 0)), [&totals, stored, &lines, &made, batchMode] {
        if (stored)
            reverseStored(totals, *stored);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const TOpeningStockLine &line = lines[i];
            const TOpeningFigures &f = made.figures[size_t(i)];
            if (made.keys.empty())
                totals.Post(line.store, line.position, line.material, line.batch, f.quantity, f.amount, line.inDate, line.productionDate,
                            f.shelfLife, batchMode);
            else
                totals.Post(made.keys[size_t(i)], f.quantity, f.amount, line.inDate, line.productionDate, f.shelfLife, batchMode);
        }
    });
}

// The texts of the bill too long for where they are written, the rows' own table and the totals
// they are posted to: said before anything is written. The opening date, the store room and
// the maker are the bill's head in the window, said once.
QString tooLongRefusal(const QString &billNo, const QList<TOpeningStockLine> &lines)
{
    const auto width = [](const char *column) {
        const QString c = QString::fromLatin1(column);
        int narrowest = PeriodTextWidth(QStringLiteral("_clkccsh"), c);
        for (const QString &totals : {QStringLiteral("_clyhj"), QStringLiteral("_clypc")})
            if (const int w = PeriodTextWidth(totals, c); w > 0)
                narrowest = std::min(narrowest, w);
        return narrowest;
    };
    const int date = width("f_cshrq"), store = width("f_ckbm"), position = width("f_cwbm"), material = width("f_clbm"),
              unit = width("f_jldw"), batch = width("f_pc"), inDate = width("f_rkrq"), productionDate = width("f_scrq"),
              maker = width("f_zdrbm");
    TTooLongTexts texts;
    texts.check(QStringLiteral("单据号"), 0, billNo, width("f_djh"));
    int n = 0;
    for (const TOpeningStockLine &l : lines) {
        ++n;
        texts.check(QStringLiteral("初始化日期"), 0, l.openingDate, date);
        texts.check(QStringLiteral("仓库编码"), 0, l.store, store);
        texts.check(QStringLiteral("仓位编码"), n, l.position, position);
        texts.check(QStringLiteral("材料编码"), n, l.material, material);
        texts.check(QStringLiteral("计量单位"), n, l.unit, unit);
        texts.check(QStringLiteral("批次"), n, l.batch, batch);
        texts.check(QStringLiteral("入库日期"), n, l.inDate, inDate);
        texts.check(QStringLiteral("生产日期"), n, l.productionDate, productionDate);
        texts.check(QStringLiteral("制单人编码"), 0, l.maker, maker);
    }
    return texts.refusal();
}

// The stock a check reads is the current period's: opening stock of another period is not
// checked.
bool stockChecked(const QString &period)
{
    return period == g_sCurPeriod;
}

// The stored rows the lines in their places write again as they stand, marked: a live row whose
// line only gives (StockLineOnlyGives) the very codes and figures the row gave. A line mended in
// a long bill leaves the others so, and they are left out of the stock check together.
std::vector<bool> writtenAgain(const TStoredBill &stored, const QList<TOpeningStockLine> &lines,
                               const std::vector<TOpeningFigures> &figures)
{
    const TStoredOpeningRows rows(stored);
    std::vector<bool> again(std::size_t(rows.rows.size()), false);
    TStoredOpeningRows::Code code;
    for (qsizetype r = 0; r < std::min(rows.rows.size(), lines.size()); ++r) {
        const TOpeningStockLine &l = lines[r];
        const TOpeningFigures &f = figures[std::size_t(r)];
        again[std::size_t(r)] = rows.rows.real(r, int(rows.quantity)) == f.quantity && rows.rows.real(r, int(rows.amount)) == f.amount
                                && StockLineOnlyGives(-f.quantity, -f.amount) && rows.live(r) && rows.code(r, rows.store, code) == l.store
                                && rows.code(r, rows.position, code) == l.position && rows.code(r, rows.material, code) == l.material
                                && rows.code(r, rows.batch, code) == l.batch;
    }
    return again;
}

// The stock check of opening lines replacing the stored rows (none for a new bill): each line
// gives its quantity and amount to its store room's stock, a line below zero takes. A change is
// judged for value whole; a new bill where a line is judged (OpeningStockCheck). A stored row
// written again as it stands is left out with its line.
TOpeningStockCheck openingStockCheck(const QString &period, const QList<TOpeningStockLine> &lines,
                                     const std::shared_future<TOpeningRows> &made)
{
    if (!stockChecked(period))
        return {};
    return [&lines, made](mv::Connection &conn, const TStoredBill *stored) {
        const std::vector<TOpeningFigures> &figures = made.get().figures;
        const std::vector<bool> again = stored ? writtenAgain(*stored, lines, figures) : std::vector<bool>();
        QList<TStockCheckLine> checked;
        checked.reserve(lines.size() - std::count(again.cbegin(), again.cend(), true));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (std::size_t(i) < again.size() && again[std::size_t(i)])
                continue;
            const TOpeningStockLine &l = lines[i];
            const TOpeningFigures &f = figures[size_t(i)];
            checked.append(OpeningStockCheckLine(l.store, l.position, l.material, l.batch, f.quantity, f.amount));
        }
        return StockRefusalLocked(conn, OpeningStockCheck(std::move(checked), stored != nullptr), QStringLiteral("_clkccsh"), stored,
                                  stored ? &again : nullptr);
    };
}

// The stock check of a delete: what taking the stored rows back leaves, quantity and value.
TOpeningStockCheck openingDeleteCheck(const QString &period)
{
    if (!stockChecked(period))
        return {};
    return [](mv::Connection &conn, const TStoredBill *stored) { return StockRefusalOfDelete(conn, QStringLiteral("_clkccsh"), *stored); };
}

// The operators who made the lines.
QStringList linesMakers(const QList<TOpeningStockLine> &lines)
{
    QStringList makers;
    for (const TOpeningStockLine &line : lines)
        if (!makers.contains(line.maker))
            makers.append(line.maker);
    return makers;
}

// One save of opening stock: what its attempts share and its steps, in the order the frame of
// every opening save runs them (RunOpeningSave). The lines' rows are made once for every attempt;
// each attempt has totals of its own and threads working beside the connection, which Settle()
// ends before the rows they read go. Its threads hold the save itself: it stays where it is made.
class TOpeningStockSave {
public:
    TOpeningStockSave(mv::Connection &conn, const QString &period, const QString &billNo, const QList<TOpeningStockLine> &lines,
                      bool batchMode, const TOpeningLoadedBill *loaded)
        : m_period(period), m_table(mv::periodTable(period, QStringLiteral("_clkccsh"))), m_lines(lines), m_batchMode(batchMode),
          m_loaded(loaded),
          // The lines' numbers are read, their rows made and (for a called-up bill) their totals
          // keys taken in once for every attempt; a long bill's on a thread of their own beside
          // the lock and the stored bill's read, which they do not need. A text that is no number
          // fails the attempt where it asks for them, before anything is queued or written.
          m_made(std::async(AsideLaunch(lines.size()), [&lines, &billNo, textCase = conn.textCase(), keyed = loaded != nullptr] {
                     return openingRows(billNo, lines, textCase, keyed);
                 }).share())
    {
    }
    TOpeningStockSave(const TOpeningStockSave &) = delete;
    TOpeningStockSave &operator=(const TOpeningStockSave &) = delete;

    // On the server a changed bill's first totals reads go with the read of its stored rows:
    // the server reads the totals while the save compares and takes back.
    QList<TNativeRead::Statement> ReadsAfterBill(mv::Connection &conn) const
    {
        return m_loaded && conn.kind() != mv::DbKind::Sqlite ? TOpeningTotals::FirstReadsFor(conn, m_period, m_lines, m_batchMode)
                                                             : QList<TNativeRead::Statement>();
    }

    // The attempt's totals made afresh, the take-back and postings queued on them and, for a
    // called-up bill, which stored rows stay worked out.
    void Begin(mv::Connection &conn, const TStoredBill *stored)
    {
        makeTotals(conn, stored);
        m_rows = m_made.get().rows;
        m_inPlace.clear();
        m_kept.clear();
        m_preparing = {};
        // The stored lines go back out first, then the new ones in, as line by line; the
        // totals are only gathered meanwhile and written once the rows are.
        m_queueing = queueOpeningTotals(*m_totals, stored, m_lines, m_made.get(), m_batchMode).share();
        readStoredTotalsAside(stored);
        // Which stored rows stay is worked out from the rows alone, beside the stock check.
        if (stored)
            m_keeping = std::async(AsideLaunch(stored->rows.size()), [this, stored, kind = conn.kind()] {
                return PlanKeptBillRows(kind, lineColumns(), m_rows, *stored, true);
            });
    }

    // The called-up bill's rows that the new lines do not write again as they stand go; the
    // totals read ahead are taken in first.
    void TakeBack(mv::Connection &conn, const TStoredBill &stored)
    {
        if (stored.readAhead)
            takeInReadAhead(stored);
        // A stored row the new line writes again stays as it is; one line changed in a long
        // bill rewrites that row alone, on the file database in place. The totals still take
        // every old line back and every new line in, so they come out as line by line.
        m_rows = KeepUnchangedBillRows(conn, m_table, lineColumns(), m_rows, m_loaded->billNo, stored, &m_kept, &m_inPlace,
                                       m_keeping.get());
    }

    TOpeningWritten Write(mv::Connection &conn)
    {
        // Many lines a statement.
        InsertBillRows(conn, m_table, lineColumns(), m_rows);
        return TOpeningWritten{lineColumns(), m_inPlace + m_rows, m_kept};
    }

    void Post(const std::function<void()> &startStamps)
    {
        // Where the totals were not read ahead, they are the save's again from here on; the
        // stamps' threads start once the queueing is done.
        if (m_queueing.valid())
            m_queueing.get();
        if (m_preparing.valid())
            m_preparing.get();
        startStamps();
        m_totals->Flush();
    }

    void Settle()
    {
        // A short bill's queueing, keep plan or totals' writes not asked for are not worked out
        // at all; a long one's end before the stored rows and totals they read go.
        const auto settle = [](const auto &work) {
            if (work.valid() && work.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
                work.wait();
        };
        settle(m_reading);
        settle(m_queueing);
        settle(m_keeping);
        settle(m_preparing);
    }

    // The stock check of the lines (the current period's only).
    TOpeningStockCheck StockCheck() const { return openingStockCheck(m_period, m_lines, m_made); }

private:
    // Each attempt's totals outlive its transaction, so their statements are released after a
    // rollback, not inside an aborted transaction.
    void makeTotals(mv::Connection &conn, const TStoredBill *stored)
    {
        m_totals.reset();
        if (m_made.get().parts)
            m_totals.emplace(conn, m_period, *m_made.get().parts);
        else
            m_totals.emplace(conn, m_period);
        m_totals->ExpectLines(int(std::max(m_lines.size(), stored ? stored->rows.size() : 0)));
        if (stored && stored->readAhead)
            m_totals->ReadAhead(stored->readAhead);
    }

    // The stored totals rows read ahead are taken in once the queueing is done, on a thread of
    // their own while the stock is checked, where they come whole; the totals are that thread's
    // until the take-back has it back.
    void readStoredTotalsAside(const TStoredBill *stored)
    {
        m_reading = {};
        if (!stored || !stored->readAhead)
            return;
        m_reading = std::async(AsideLaunch(m_lines.size() + stored->rows.size()), [this, queued = m_queueing] {
            queued.get();
            if (!m_totals->StoredRowsInHand())
                return false;
            m_totals->ReadStoredRows();
            return true;
        });
    }

    // The totals read ahead are taken in first, each table's as it comes, once the take-back and
    // the postings are queued: the bill's statements would wait for them. The totals are the
    // save's again from there on; what failed in the queueing fails the save there. What the
    // totals write is then worked out on a thread of its own while the bill's rows are written;
    // the totals are that thread's until the post takes them back.
    void takeInReadAhead(const TStoredBill &stored)
    {
        const bool read = m_reading.valid() && m_reading.get();
        m_queueing.get();
        stored.stampAside();
        if (!read)
            m_totals->ReadStoredRows();
        m_preparing = std::async(AsideLaunch(m_lines.size() + stored.rows.size()), [this] { m_totals->PrepareFlush(); });
    }

    const QString m_period;
    const QString m_table;
    const QList<TOpeningStockLine> &m_lines;
    const bool m_batchMode;
    const TOpeningLoadedBill *const m_loaded;
    const std::shared_future<TOpeningRows> m_made;
    std::optional<TOpeningTotals> m_totals;
    QList<QVariantList> m_rows;    // the rows still to insert
    QList<QVariantList> m_inPlace; // the stored rows brought to their new line where they stand
    QList<qsizetype> m_kept;       // the stored rows that stay as they are
    std::shared_future<void> m_queueing;
    std::future<bool> m_reading;
    std::future<TBillKeepPlanPtr> m_keeping;
    std::future<void> m_preparing;
};

} // namespace

TServiceResult SaveOpeningStock(mv::Connection &conn, const QString &period, const QString &billNo, const QList<TOpeningStockLine> &lines,
                                bool batchMode, const TOpeningLoadedBill *loaded)
{
    if (const QString tooLong = tooLongRefusal(billNo, lines); !tooLong.isEmpty())
        return TServiceResult::refused(tooLong);
    TOpeningStockSave save(conn, period, billNo, lines, batchMode, loaded);
    return RunOpeningSave(
        conn, period, QStringLiteral("_clkccsh"), billNo, loaded, linesMakers(lines),
        [&save](mv::Connection &conn, const TStoredBill *stored) { save.Begin(conn, stored); },
        [&save](mv::Connection &conn, const TStoredBill &stored) { save.TakeBack(conn, stored); },
        [&save](mv::Connection &conn) { return save.Write(conn); },
        [&save](mv::Connection &, const std::function<void()> &startStamps) { save.Post(startStamps); }, [&save] { save.Settle(); },
        save.ReadsAfterBill(conn), save.StockCheck());
}

TServiceResult DeleteOpeningBill(mv::Connection &conn, const QString &period, const TOpeningLoadedBill &loaded, bool /*batchMode*/)
{
    const QString table = mv::periodTable(period, QStringLiteral("_clkccsh"));
    std::optional<TOpeningTotals> totals;
    return RunOpeningDelete(
        conn, period, QStringLiteral("_clkccsh"), loaded,
        [&](mv::Connection &conn) {
            totals.reset();
            totals.emplace(conn, period);
        },
        [&](mv::Connection &conn, const TStoredBill &stored) {
            if (stored.rows.isEmpty())
                return;
            // The take-back is gathered while the rows go.
            std::future<void> queueing = std::async(AsideLaunch(stored.rows.size()), [&] { reverseStored(*totals, stored); });
            DeleteStoredBillRows(conn, table, stored);
            queueing.get();
            totals->Flush();
        },
        openingDeleteCheck(period));
}

QByteArray OpeningStockStamp(mv::Connection &conn, const QString &period, const QString &billNo)
{
    return OpeningRowsStamp(conn, mv::periodTable(period, QStringLiteral("_clkccsh")), billNo);
}

// ---------------------------------------------------------------------------------------
// Bill numbers

TStockCheck OpeningStockCheck(QList<TStockCheckLine> lines, bool value, const QString &action)
{
    return {
        .lines = std::move(lines), .word = QStringLiteral("减少"), .value = value, .valueEnding = {}, .byPosition = true, .action = action};
}

TStockCheckLine OpeningStockCheckLine(const QString &store, const QString &position, const QString &material, const QString &batch,
                                      double quantity, double amount)
{
    return {
        .store = store, .material = material, .batch = batch, .name = {}, .quantity = -quantity, .amount = -amount, .position = position};
}

QString CodePartsKey(const mv::TextCase &textCase, const QStringList &parts)
{
    // Each part's length in two units (the high half first) before it: ("1", "23") and
    // ("12", "3") stay two keys whatever characters a code holds.
    QString key;
    for (const QString &part : parts) {
        const QString compared = mv::compareKey(part, textCase);
        key += QChar(char16_t(quint32(compared.size()) >> 16));
        key += QChar(char16_t(quint32(compared.size()) & 0xffff));
        key += compared;
    }
    return key;
}

QString OpeningLineKey(const QString &material, const QString &position, const QString &batch, const mv::TextCase &textCase)
{
    return CodePartsKey(textCase, {material, position, batch});
}

QString HighestOpeningBillNumber(mv::Connection &conn, const QString &period)
{
    return HighestOpeningNumberOf(conn, mv::periodTable(period, QStringLiteral("_clkccsh")));
}

QString NextBillNumberAfter(const QString &number)
{
    const QString n = number.trimmed();
    bool ok = false;
    const qulonglong value = n.toULongLong(&ok);
    if (!ok || n.isEmpty())
        return QString();
    return PadWithZeros(int(n.size()), QString::number(value + 1));
}

QString NextFreeOpeningBillNumber(mv::Connection &conn, const QString &period, const QString &after)
{
    return NextFreeOpeningNumber(conn, mv::periodTable(period, QStringLiteral("_clkccsh")), after);
}

QString ProposeOpeningBillNumber(mv::Connection &conn, const QString &period, mv::DbKind kind, const QString &fieldText, QString &notKept)
{
    return ProposeOpeningNumber(conn, g_sOpeningBillValue, mv::periodTable(period, QStringLiteral("_clkccsh")), kind, fieldText, notKept);
}

QString StoreLastOpeningBillNumber(const QString &billNo)
{
    return StoreOpeningNumber(g_sOpeningBillValue, billNo);
}

TStoreRoomRef OperatorStoreRoom(mv::Connection &conn, const QString &period, const QString &operatorCode)
{
    TDataSet q(&conn);
    q.open(QStringLiteral("select a.f_ckmc,a.f_ckbm from ") + mv::periodTable(period, QStringLiteral("_ckda")) + QStringLiteral(" a,")
               + mv::periodTable(period, QStringLiteral("_czyda")) + QStringLiteral(" b where ")
               + mv::textEquals(QStringLiteral("a.f_ckbm"), QStringLiteral("b.f_ckbm")) + QStringLiteral(" and ")
               + mv::textEquals(QStringLiteral("b.f_czybm")) + QStringLiteral(" order by a.f_ckbm"),
           {operatorCode});
    if (q.isEmpty())
        return {};
    return {q.text(QStringLiteral("f_ckbm")), q.text(QStringLiteral("f_ckmc"))};
}

QString MaterialSizeModel(mv::Connection &conn, const QString &period, const QString &code)
{
    return conn
        .scalar(QStringLiteral("select f_ggxh from ") + mv::periodTable(period, QStringLiteral("_clda")) + QStringLiteral(" where ")
                    + mv::textEquals(QStringLiteral("f_clbm")),
                {code})
        .toString();
}

QByteArray OpenOpeningBillRows(mv::Connection &conn, TDataSet *set, const QString &p, const QString &billNo)
{
    set->close();
    const QByteArray stamp = OpeningStockStamp(conn, p, billNo);
    const QString table = mv::periodTable(p, QStringLiteral("_clkccsh"));
    const TOpeningNumberRows number = OpeningNumberRows(conn, table, billNo, QStringLiteral("a"));
    set->open(QStringLiteral("select b.f_ckmc,c.f_clmc,d.f_czymc,a.f_djh,a.f_dnxh,a.f_cshrq,a.f_ckbm,a.f_cwbm,a.f_clbm,a.f_jldw,"
                             "a.f_pc,a.f_sl,a.f_dj,a.f_je,a.f_rkrq,a.f_scrq,a.f_bzq,a.f_zdrbm from ((")
                  + table + QStringLiteral(" a left join ") + mv::periodTable(p, QStringLiteral("_ckda")) + QStringLiteral(" b on ")
                  + mv::textEquals(QStringLiteral("b.f_ckbm"), QStringLiteral("a.f_ckbm")) + QStringLiteral(") left join ")
                  + mv::periodTable(p, QStringLiteral("_clda")) + QStringLiteral(" c on ")
                  + mv::textEquals(QStringLiteral("c.f_clbm"), QStringLiteral("a.f_clbm")) + QStringLiteral(") left join ")
                  + mv::periodTable(p, QStringLiteral("_czyda")) + QStringLiteral(" d on ")
                  + mv::textEquals(QStringLiteral("d.f_czybm"), QStringLiteral("a.f_zdrbm")) + QStringLiteral(" where ") + number.where
                  + QStringLiteral(" order by a.f_dnxh"),
              number.values);
    return stamp;
}
