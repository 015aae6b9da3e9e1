// The flush of one totals table: its postings and take-backs by key, each row written once
// where it can be. The keys without a row get it from their first posting (insert or add,
// many keys a statement; take-backs before it find nothing to take from), then every row
// takes the rest of its key's postings: written with its figures as they end, or, where those
// cannot be known here, in chain updates; many rows a statement.
#include "fun_StockPosting.h"

#include "fun_StockPostingTables.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <list>
#include <vector>

void TStockPoster::flushLoaded(Table &t)
{
    TTableFlush flush(*this, t);
    flush.plan(!writesInPlace());
    flush.write();
}

TTableFlush::TTableFlush(TStockPoster &poster, TStockPoster::Table &t) : poster(poster), t(t)
{
    t.placeColumns();
    ops.swap(t.pending);
    keys.swap(t.keys);
    values.swap(t.values);
    dates.swap(t.dates);
    t.keyIndex.clear();
    t.anyCreate = false;
    // The postings of key k are byKey[start[k]] .. byKey[start[k + 1] - 1], in their order.
    start.assign(keys.size() + 1, 0);
    for (const TStockPoster::Op &op : ops)
        ++start[size_t(op.key) + 1];
    for (size_t k = 0; k < keys.size(); ++k)
        start[k + 1] += start[k];
    byKey.resize(ops.size());
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < ops.size(); ++i)
        byKey[size_t(fill[size_t(ops[i].key)]++)] = int(i);
    next.assign(keys.size(), 0);
    found.assign(keys.size(), -1);
    chained.assign(keys.size(), {});
}

// The row key k creates, from its first posting that creates (the k-th key's postings from i
// on), with every later posting of its key already added, in their order, as the database
// would add them (the same double additions), each figure then at its decimals; i is left
// after its postings. False where no posting of the key creates (take-backs alone find nothing
// to take from).
bool TTableFlush::creation(size_t k, int &i, TStockPoster::Creation &c) const
{
    const int end = start[k + 1];
    while (i < end && !op(i).create)
        ++i;
    if (i >= end)
        return false;
    const TStockPoster::Op &first = op(i);
    c = {&keys[k],
         {values.begin() + first.first, values.begin() + first.first + first.count},
         first.dates >= 0 ? &dates[size_t(first.dates)] : nullptr,
         k,
         i};
    for (++i; i < end; ++i) {
        const TStockPoster::Op &later = op(i);
        for (int v = later.first; v < later.first + later.count; ++v) {
            const auto &add = values[size_t(v)];
            auto col = std::find_if(c.values.begin(), c.values.end(), [&](const auto &a) { return a.first == add.first; });
            // A column the row was created without holds 0 until then.
            if (col == c.values.end())
                c.values.emplace_back(add.first, 0.0 + add.second);
            else
                col->second = col->second + add.second;
        }
        if (later.dates >= 0)
            c.dates = &dates[size_t(later.dates)];
    }
    for (auto &[column, figure] : c.values)
        figure = t.written(column, figure);
    return true;
}

// A key without a row read gets it inserted with every posting of its key already added. On
// the file database the transaction has held the write lock since it began, so no other
// desktop creates it meanwhile; on the server one may, and then its row takes this save's
// postings from the first that creates, as chains (write()). The stored rows of every other key
// are settled here (settleKey).
void TTableFlush::plan(bool checkedWrites)
{
    for (size_t k = 0; k < keys.size(); ++k) {
        int i = start[k];
        next[k] = i;
        found[k] = t.firstRow(keys[k].canon);
        if (found[k] >= 0)
            continue;
        TStockPoster::Creation c;
        if (creation(k, i, c))
            creating.push_back(std::move(c));
        next[k] = i;
    }
    for (size_t k = 0; k < keys.size(); ++k)
        settleKey(k, settled);
    if (checkedWrites)
        shapes = poster.settledShapes(t, settled);
}

// A stored row's figures as the postings from..end of its key leave them (after, the columns
// they touch) and the dates of the last that brings any: the same double additions, in their
// order, as the database would make, each figure then at its decimals. False where the row's
// figures are not read here, or a posting touches a figure that is no plain number.
bool TTableFlush::finalFigures(int row, int from, int end, std::vector<std::pair<int, double>> &after, const TBatchDates *&dated) const
{
    after.clear();
    dated = nullptr;
    const int slot = t.stored[size_t(row)].slot;
    if (slot < 0)
        return false;
    const size_t base = size_t(slot) * size_t(t.figureColumns);
    for (int j = from; j < end; ++j) {
        const TStockPoster::Op &o = op(j);
        for (int v = o.first; v < o.first + o.count; ++v) {
            const auto &add = values[size_t(v)];
            if (add.first >= t.figureColumns)
                return false;
            auto it = std::find_if(after.begin(), after.end(), [&](const auto &a) { return a.first == add.first; });
            if (it == after.end()) {
                if (!t.plain[base + size_t(add.first)])
                    return false;
                it = after.emplace(after.end(), add.first, t.figures[base + size_t(add.first)]);
            }
            it->second = it->second + add.second;
        }
        if (o.dates >= 0)
            dated = &dates[size_t(o.dates)];
    }
    for (auto &[column, figure] : after)
        figure = t.written(column, figure);
    return true;
}

// Whether the row holds the dates as the postings leave them, as values of their kind.
bool TTableFlush::datesAsIs(int row, const TBatchDates *dated) const
{
    if (!dated)
        return true;
    const StoredDates &now = t.storedDates[size_t(t.stored[size_t(row)].slot)];
    return now.inText && now.inDate == dated->inDate && now.productionText && now.productionDate == dated->productionDate && now.shelfWhole
           && now.shelfLife == dated->shelfLife;
}

// Whether the figures (and dates) the postings leave are, to the bit, those the row holds.
bool TTableFlush::leftAsIs(int row, const std::vector<std::pair<int, double>> &after, const TBatchDates *dated) const
{
    const size_t base = size_t(t.stored[size_t(row)].slot) * size_t(t.figureColumns);
    for (const auto &[column, figure] : after) {
        const double before = t.figures[base + size_t(column)];
        if (std::memcmp(&before, &figure, sizeof figure) != 0)
            return false;
    }
    return datesAsIs(row, dated);
}

// A stored row takes the rest of its key's postings from the figures it holds, worked out here
// and written once with its figures as they end. A row the postings leave to the bit as it is
// (figures and dates) is not written at all: a bill saved again unchanged takes back and posts
// the same lines. Where another desktop may write meanwhile (the server), a row left as it was
// read is as if this save had come just before the other's; a row to write is written only
// while it still holds the figures it was read with, and otherwise (as a row created here by
// its first posting, or one whose figures are not plain numbers) takes the rest of its
// postings in chains, in the database.
void TTableFlush::settleKey(size_t k, std::vector<TStockPoster::Settled> &out)
{
    if (next[k] >= start[k + 1])
        return;
    std::vector<std::pair<int, double>> &after = scratch;
    const TBatchDates *dated = nullptr;
    for (int row = found[k]; row >= 0; row = t.stored[size_t(row)].next) {
        if (!finalFigures(row, next[k], start[k + 1], after, dated)) {
            chained[k].push_back(row);
            continue;
        }
        if (leftAsIs(row, after, dated))
            continue;
        const size_t base = size_t(t.stored[size_t(row)].slot) * size_t(t.figureColumns);
        // Dates the row holds already are not written again: a changed opening bill
        // brings the same dates with other figures.
        TStockPoster::Settled r{row, after, {}, datesAsIs(row, dated) ? nullptr : dated, k};
        for (const auto &f : after)
            r.before.push_back(t.figures[base + size_t(f.first)]);
        out.push_back(std::move(r));
    }
}

void TTableFlush::write()
{
    // The rows of keys another desktop created meanwhile take this save's postings from the
    // first that creates on.
    std::vector<TStockPoster::Settled> late;
    if (!creating.empty())
        for (size_t k : poster.writeRound(t, creating))
            for (const TStockPoster::Creation &c : creating)
                if (c.index == k) {
                    next[k] = c.firstOp;
                    found[k] = t.firstRow(keys[k].canon);
                    settleKey(k, late);
                }
    QSet<int> missed;
    if (poster.writesInPlace()) {
        poster.writeSettledInPlace(t, settled);
        poster.writeSettledInPlace(t, late);
    } else {
        missed = poster.writeShapes(t, shapes);
        if (!late.empty())
            missed.unite(poster.writeShapes(t, poster.settledShapes(t, late)));
    }
    for (const std::vector<TStockPoster::Settled> *rows : {&settled, &late})
        for (const TStockPoster::Settled &r : *rows)
            if (missed.contains(r.row))
                chained[r.key].push_back(r.row);
    for (size_t k = 0; k < keys.size(); ++k)
        if (chained[k].empty())
            next[k] = start[k + 1];
    while (chainPass()) {
    }
}

// Pass p adds the p-th piece of at most kChain postings of every key still waiting, so a row
// takes its pieces in order; false when none waits.
bool TTableFlush::chainPass()
{
    std::list<std::vector<std::pair<int, std::vector<double>>>> additionsOf;
    std::list<QString> shapes;
    std::list<TStockPoster::Chain> chains;
    for (size_t k = 0; k < keys.size(); ++k) {
        const int i = next[k];
        if (i >= start[k + 1])
            continue;
        const int n = std::min(kChain, start[k + 1] - i);
        next[k] = i + n;
        auto &additions = additionsOf.emplace_back();
        const TBatchDates *dated = nullptr;
        for (int j = i; j < i + n; ++j) {
            const TStockPoster::Op &o = op(j);
            for (int v = o.first; v < o.first + o.count; ++v) {
                const auto &add = values[size_t(v)];
                auto it = std::find_if(additions.begin(), additions.end(), [&](const auto &a) { return a.first == add.first; });
                if (it == additions.end())
                    additions.emplace_back(add.first, std::vector<double>{add.second});
                else
                    it->second.push_back(add.second);
            }
            if (o.dates >= 0)
                dated = &dates[size_t(o.dates)];
        }
        QString &shape = shapes.emplace_back(QStringLiteral("chains:"));
        for (const auto &a : additions)
            shape += t.columns[a.first] + QLatin1Char('*') + QString::number(a.second.size()) + QLatin1Char(',');
        if (dated)
            shape += QStringLiteral("+d");
        for (int row : chained[k])
            chains.push_back({t.stored[size_t(row)].spelled, &additions, dated, &shape});
    }
    if (chains.empty())
        return false;
    writeChains(chains);
    return true;
}

// One order of keys for every desktop, so two saves wait for each other rather than lock each
// other out; rows of one shape share their statements.
void TTableFlush::writeChains(const std::list<TStockPoster::Chain> &chains)
{
    const TableInfo &ti = info(t.id);
    QList<const TStockPoster::Chain *> sorted;
    for (const TStockPoster::Chain &c : chains)
        sorted.append(&c);
    std::sort(sorted.begin(), sorted.end(), [&](const TStockPoster::Chain *a, const TStockPoster::Chain *b) {
        return poster.m_names->joinedLess(a->stored, b->stored, ti);
    });
    QStringList shapeOrder;
    QHash<QString, QList<const TStockPoster::Chain *>> byShape;
    for (const TStockPoster::Chain *c : sorted) {
        if (!byShape.contains(*c->shape))
            shapeOrder.append(*c->shape);
        byShape[*c->shape].append(c);
    }
    for (const QString &s : shapeOrder)
        poster.writeChains(t, byShape[s]);
}
