// The bill objects of the four kinds: each is a code lookup (TLink) that also holds one bill's
// lines and steps through the stored bills of its kind (first, last, prior, next, by date
// range and store-room filter). The entry and browse windows create one each and free it when
// they close; saving goes through the kind's save routine with the object's lines.
#pragma once

#include "cls_InStore.h"
#include "cls_LinkUnit.h"
#include "cls_indecrease.h"
#include "cls_move.h"
#include "cls_output.h"
#include "dmd_DataModule.h"
#include "fun_BillNavigation.h"

template <class TRecords, TBillKind BillKind>
class TBillObject : public TLink {
public:
    // The bill's lines, owned by the object.
    TRecords Records;

    QString FindPriorBill(const QString &period, const QString &number, const QString &dateFrom, const QString &dateTo,
                          const QString &storeFilter) const
    {
        return ::FindPriorBill(MainConnection(), BillKind, period, number, dateFrom, dateTo, storeFilter);
    }
    QString FindNextBill(const QString &period, const QString &number, const QString &dateFrom, const QString &dateTo,
                         const QString &storeFilter) const
    {
        return ::FindNextBill(MainConnection(), BillKind, period, number, dateFrom, dateTo, storeFilter);
    }
    QString FindLastBill(const QString &period, const QString &dateFrom, const QString &dateTo, const QString &storeFilter) const
    {
        return ::FindLastBill(MainConnection(), BillKind, period, dateFrom, dateTo, storeFilter);
    }
    QString FindFirstBill(const QString &period, const QString &dateFrom, const QString &dateTo, const QString &storeFilter) const
    {
        return ::FindFirstBill(MainConnection(), BillKind, period, dateFrom, dateTo, storeFilter);
    }
};

class TInStoreClass : public TBillObject<TInStoreRecords, bkInStore> {};
class ToutStoreClass : public TBillObject<ToutStoreRecords, bkOutStore> {};
class TmoveStoreClass : public TBillObject<TmoveStoreRecords, bkMove> {};
class TsyStoreClass : public TBillObject<TsyStoreRecords, bkProfitLoss> {};
