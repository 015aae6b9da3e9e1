// The one way quantities and amounts reach the stock, payable and receivable totals of a
// period: the in-store, out-store, move and profit-and-loss bills, the opening stock, and the
// purchase invoices, payments and receipts all post and take back through TStockPoster.
//
// A posting adds to some columns of the row of one key; a missing row is created with 0 in
// every other column. Taking back subtracts from the rows that are there and never creates
// one. Keys compare as the database compares codes (trailing blanks ignored, each character as
// the database's upper() makes it: mv::compareKey by the connection's case): a posting goes to
// every stored row whose key compares equal, so the stored spelling of a key is kept.
//
// The poster gathers the postings and writes them when flushed, a few statements for many
// keys: each column of a row receives the same additions in the same order as if every
// line were written on its own, and is written at its decimals (fun_TotalsDecimals.h), so the
// figures are the same to the last bit however the rows are written. New rows are
// written by insert-or-add statements, which a second desktop posting the same new key at
// the same moment cannot make fail or lose (on the file database, where the transaction holds
// the write lock throughout, a new row is inserted with all its postings already added, in
// their order). A row that is there is written once with its figures as its postings leave
// them, and not at all where they leave it to the bit as it was; on the server only while it
// still holds the figures it was read with, else its postings are added in the database.
// Everything runs inside the caller's transaction.
#pragma once

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "NativeRead.h"

// The totals tables and their keys (columns in this order):
enum TTotalsTable {
    ttDay = 0,          // "_clrhj": f_rq, f_ckbm, f_cwbm, f_clbm
    ttPeriod,           // "_clyhj": f_ckbm, f_cwbm, f_clbm
    ttDayBatch,         // "_clrpc": f_rq, f_ckbm, f_cwbm, f_clbm, f_pc
    ttPeriodBatch,      // "_clypc": f_ckbm, f_cwbm, f_clbm, f_pc
    ttDayPayable,       // "_yfrhj": f_rq, f_bmbm, f_gysbm
    ttPeriodPayable,    // "_yfyhj": f_bmbm, f_gysbm
    ttDayReceivable,    // "_ysrhj": f_rq, f_bmbm, f_khbm
    ttPeriodReceivable, // "_ysyhj": f_bmbm, f_khbm
    ttTableCount
};

// In-store date, production date and shelf life that a batch total row takes from the
// latest in-store line (or opening line) posted to it.
struct TBatchDates {
    QString inDate;
    QString productionDate;
    int shelfLife = 0;
};

// The parts a line's keys are made of, whichever totals tables it goes to; a table takes
// the parts its key has (see TTotalsTable), the others are not looked at. The parts are views
// of the caller's texts, read only during the call that takes the line.
struct TTotalsLine {
    QStringView date;
    QStringView store;
    QStringView position;
    QStringView material;
    QStringView batch;
    QStringView department;
    QStringView partner; // supplier or client
};

class TStockKeyParts;
class TServerArray;
struct TTableFlush;

class TStockPoster {
public:
    TStockPoster(mv::Connection &conn, const QString &period);
    // A poster that takes the key parts taken in already as its own: the keys parts.Key()
    // gave serve it as its own Key() would. One poster at a time works with them.
    TStockPoster(mv::Connection &conn, const QString &period, const TStockKeyParts &parts);
    ~TStockPoster();
    TStockPoster(const TStockPoster &) = delete;
    TStockPoster &operator=(const TStockPoster &) = delete;

    // Adds the quantity and amount to the pair ("rk" is f_rksl and f_rkje) of the key's row.
    // With dates (period batch totals only) the row takes them as well.
    void Post(TTotalsTable table, const QStringList &key, const QString &pair, double quantity, double amount,
              const TBatchDates *dates = nullptr);
    // Subtracts them from the key's rows that exist.
    void Reverse(TTotalsTable table, const QStringList &key, const QString &pair, double quantity, double amount);
    // The same for named columns (the payable totals have single columns, not pairs).
    void PostColumns(TTotalsTable table, const QStringList &key, const QList<QPair<QString, double>> &values,
                     const TBatchDates *dates = nullptr);
    void ReverseColumns(TTotalsTable table, const QStringList &key, const QList<QPair<QString, double>> &values);

    // A line's key parts taken in once, for the postings of that line to many tables; with a
    // table, only the parts of that table's key (the key serves that table alone).
    struct LineKey {
        int part[7];
    };
    LineKey Key(const TTotalsLine &line);
    LineKey Key(const TTotalsLine &line, TTotalsTable table);
    // The keys of a bill's lines (lineAt(i) gives line i of count), taken in at the first call
    // for those lines and given again to the next ones while the poster lives: a bill posts its
    // lines table by table. The lines must stay as they are meanwhile.
    const std::vector<LineKey> &LineKeys(const void *lines, int count, const std::function<TTotalsLine(int)> &lineAt);
    void Post(TTotalsTable table, const LineKey &key, const QString &pair, double quantity, double amount,
              const TBatchDates *dates = nullptr);
    void Reverse(TTotalsTable table, const LineKey &key, const QString &pair, double quantity, double amount);
    void PostColumn(TTotalsTable table, const LineKey &key, const QString &column, double value);
    void ReverseColumn(TTotalsTable table, const LineKey &key, const QString &column, double value);

    // Room for the postings and take-backs of that many lines in every table, made at once
    // rather than grown a line at a time.
    void ExpectLines(int lines);

    // Writes what was gathered, table by table in the order they were first posted to.
    // Throws mv::DbError; the caller's transaction then takes everything back.
    void Flush();
    // Reads now the stored rows the next Flush() reads first, the keys all queued: a caller
    // whose own statements would wait for rows read ahead takes them meanwhile, each table's
    // as it comes. That Flush() writes them without reading again, unless more was queued since.
    void ReadFirstRows();
    // Whether the stored rows ReadFirstRows() reads are all read ahead, in hand and without a
    // failure, waiting until the reads ahead have ended: ReadFirstRows() then reads them without
    // the connection, and may run on a thread of its own while the connection does other work
    // (nothing else touching the poster meanwhile).
    bool FirstRowsInHand();
    // The reads of the stored rows the next Flush() makes first, as the keys stand now.
    QList<TNativeRead::Statement> FirstReads();
    // Works out now what the next Flush() writes of the tables whose stored rows ReadFirstRows()
    // read, each row's figures and the values of the statements, without the connection: a save
    // has it worked out on a thread of its own while it writes its bill's rows. Until it has
    // ended nothing else may touch the poster. That Flush() writes what was worked out, then
    // whatever was queued since as a flush of its own; on the file database nothing is worked
    // out ahead.
    void PrepareFlush();
    // Rows read ahead (TReadAhead) that the next Flush() takes where its first reads are those
    // statements, instead of reading them again; else it lets them go.
    void ReadAhead(std::shared_ptr<TReadAhead> ahead) { m_readAhead = std::move(ahead); }
    // While on, Flush() leaves a table that has only take-backs queued for a later flush: a
    // changed bill's take-back then goes with the postings of its new lines, each totals row
    // written once. Turned off, the next Flush() writes every table.
    void DeferTakeBacks(bool on) { m_deferTakeBacks = on; }

private:
    // The steps of a table's flush (fun_StockPostingTables.h).
    friend struct TTableFlush;
    friend class TStockKeyParts;
    struct Table;
    struct Op;
    struct Creation;
    struct Chain;
    struct Names;
    Table &table(TTotalsTable t);
    // The parts of the line the table's key has, taken in; the others -1.
    static LineKey tableKey(Names &names, const TTotalsLine &line, TTotalsTable t);
    // values: (column, addition), the columns as columnId() names them.
    void queue(TTotalsTable t, const int *spelled, const std::pair<int, double> *values, int count, bool create, const TBatchDates *dates);
    LineKey listKey(TTotalsTable t, const QStringList &key);
    void queueLine(TTotalsTable t, const LineKey &key, const std::pair<int, double> *values, int count, bool create,
                   const TBatchDates *dates);
    int columnId(const QString &name);
    std::pair<int, int> pairIds(const QString &pair);
    // The flush of a table whose stored rows are read (loadStoredRows).
    void flushLoaded(Table &t);
    // The runs of tables the next flush writes, each run's stored rows read before any of them
    // is written; with takeDeferred, the tables left for a later flush are taken out of the
    // order meanwhile and left there again.
    std::vector<std::vector<Table *>> flushRuns(bool takeDeferred);
    // The reads of the stored rows of the tables (of each statement, its table's place).
    QList<TNativeRead::Statement> storedReads(const std::vector<Table *> &tables, std::vector<size_t> *tableOf);
    // The stored keys of every scope value (store room, supplier) the waiting keys of each
    // table touch, every table's read before any is written.
    void loadStoredRows(const std::vector<Table *> &tables);
    // Inserts (or adds to) the rows of keys that have none, many keys a statement.
    QSet<size_t> writeRound(Table &t, const std::vector<Creation> &round);
    // Updates adding runs of postings to stored rows, many rows a statement.
    void writeChains(Table &t, const QList<const Chain *> &chains);
    // Writes stored rows with their figures as the postings leave them, many rows a statement:
    // on the server the rows in the order they are written, by shape, with the values of each
    // shape's statement (settledShapes, worked out without the connection), then written.
    struct Settled;
    struct SettledShapes;
    SettledShapes settledShapes(const Table &t, std::vector<Settled> &rows) const;
    QSet<int> writeShapes(Table &t, const SettledShapes &shapes);
    // The checked writes of rows of one shape on the server, one statement for them all, and
    // the values it is given.
    static std::vector<TServerArray> checkedValues(const Table &t, const QList<const Settled *> &rows);
    QSet<int> writeSettledChecked(Table &t, const QList<const Settled *> &rows, const std::vector<TServerArray> &values);
    // Where the transaction writes alone on the file database: the rows are written by their
    // row number, read with their figures.
    bool writesInPlace() const;
    void writeSettledInPlace(Table &t, const std::vector<Settled> &rows);
    mv::Connection &m_conn;
    std::shared_ptr<Names> m_names;
    QString m_period;
    std::unique_ptr<Table> m_tables[ttTableCount];
    QList<TTotalsTable> m_order;
    bool m_deferTakeBacks = false;
    std::shared_ptr<TReadAhead> m_readAhead;
    // The tables ReadFirstRows() read the stored rows of, with the postings each had then.
    std::vector<std::pair<Table *, size_t>> m_readFirst;
    // Whether those are the run's tables, nothing queued to them since.
    bool readFirstAsQueued(const std::vector<Table *> &run) const;
    // What PrepareFlush() worked out, table by table in the order they are written.
    std::vector<std::unique_ptr<TTableFlush>> m_prepared;
    const void *m_keyedLines = nullptr;
    std::vector<LineKey> m_lineKeys;
};

// Key parts taken in before the poster that posts them is made: a save takes in its new
// lines' parts on a thread of its own while it locks and reads the stored bill, and the
// poster of each attempt made with them (TStockPoster(conn, period, parts)) finds them known.
// A line's parts are mostly new texts to a poster, and taking a text in is most of the cost
// of queueing its line.
class TStockKeyParts {
public:
    // Parts compared as a database of that case compares them (mv::Connection::textCase()); a
    // poster of a connection of another case compares them again by its own.
    explicit TStockKeyParts(const mv::TextCase &textCase);
    ~TStockKeyParts();
    // As TStockPoster::Key(line, table) of a poster made with these parts.
    TStockPoster::LineKey Key(const TTotalsLine &line, TTotalsTable table);

private:
    friend class TStockPoster;
    std::shared_ptr<TStockPoster::Names> m_names;
};

// The key of a stock totals table (day, period, day batch, period batch) for a line of that
// date, store room, position, material and batch.
QStringList StockKey(TTotalsTable table, const QString &date, const QString &store, const QString &position, const QString &material,
                     const QString &batch);

// The key of a payable or receivable totals table (day or period) for a bill of that date,
// department and supplier or client; the period tables have no date.
QStringList PartnerKey(TTotalsTable table, const QString &date, const QString &department, const QString &partner);

// The name of a summary table of the period, and its suffix ("_clrhj").
QString TotalsTableName(const QString &period, TTotalsTable table);
QString TotalsTableSuffix(TTotalsTable table);
