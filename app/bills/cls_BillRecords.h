// The line collection of a bill: it owns its lines, hands out stable pointers to them and
// keeps them in order. Every bill kind has one (TInStoreRecords, ToutStoreRecords, ...).
#pragma once

#include "RowFlag.h"

#include <QString>
#include <memory>
#include <vector>

// What every bill line holds: its bill's number and maker, the material with its units, the
// quantities in the line's unit and in the standard unit, price, tax and remark. Each kind's
// line adds its dates, store rooms and amounts.
struct TBillLine {
    QString f_djh;   // bill number
    QString f_clbm;  // material
    QString f_clmc;  // its name (named in messages)
    QString f_clhh;  // article number
    QString f_cltm;  // bar code
    QString f_clcd;  // place of origin
    QString f_ggxh;  // size and model
    QString f_jldw1; // standard unit
    QString f_jldw2;
    QString f_jldw3;
    double f_dwbl2 = 0; // standard units in one unit 2
    double f_dwbl3 = 0;
    double f_clsl = 0; // tax rate in percent
    double f_zhjj = 0; // last price / price per standard unit
    QString f_jldw;    // the line's unit
    QString f_pc;      // batch
    double f_bzsl = 0; // standard quantity
    double f_sl = 0;   // quantity in f_jldw
    double f_dj = 0;   // unit price
    double f_hsdj = 0; // unit price with tax
    double f_hsje = 0; // amount with tax
    double f_sj = 0;   // tax
    QString f_bz;      // remark
    QString f_zdrbm;   // maker
    QString f_czymc;   // maker's name
    QString f_scbz = QStringLiteral(MV_ROW_LIVE);
    int f_dwxh = 1; // the unit of f_sl: 1, 2 or 3
};

template <class TRecord>
class TBillRecords {
public:
    TBillRecords() = default;
    TBillRecords(const TBillRecords &other) { *this = other; }
    TBillRecords &operator=(const TBillRecords &other)
    {
        if (this != &other) {
            m_items.clear();
            for (const auto &item : other.m_items)
                m_items.push_back(std::make_unique<TRecord>(*item));
        }
        return *this;
    }

    // A new line with empty texts and zero numbers at the end.
    TRecord *Add()
    {
        m_items.push_back(std::make_unique<TRecord>());
        return m_items.back().get();
    }
    // A new line at the index (clamped to the collection); the lines from there move down.
    TRecord *Insert(int index)
    {
        if (index < 0)
            index = 0;
        if (index > GetCount())
            index = GetCount();
        return m_items.insert(m_items.begin() + index, std::make_unique<TRecord>())->get();
    }
    int GetCount() const { return int(m_items.size()); }
    TRecord *GetItem(int index) const { return m_items.at(size_t(index)).get(); }
    void Delete(int index) { m_items.erase(m_items.begin() + index); }
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TRecord>> m_items;
};
