// The line collection of a bill: it owns its lines, hands out stable pointers to them and
// keeps them in order. Every bill kind has one (TInStoreRecords, ToutStoreRecords, ...).
#pragma once

#include <memory>
#include <vector>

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
