// The tick-off of goods in transit (invoices, tbztmx) against provisionally valued goods
// (in-store bills, tbzgmx), without windows: the two lists of one supplier and department
// prefix, the check of the ticked sums and the delete of both sides in one transaction.
#pragma once

#include "fun_ServiceResult.h"
#include "fun_StatSearch.h"

#include <QByteArray>

namespace stats {

// One document of either list, as the list shows it, and the stamp of its row as listed
// (mv::rowsStamp of "select *" of the number), which the tick-off hands back.
struct TTickoffDocument {
    QString date, number, amount, maker, remark; // amount with the amount decimals
    QByteArray stamp;
};

// The documents of tbztmx (invoices) or tbzgmx (in-store bills) whose supplier and
// department begin with the prefixes, by date. Bound. Throws mv::DbError.
QList<TTickoffDocument> LoadTickoffDocuments(mv::Connection &conn, bool invoices, const QString &departmentPrefix,
                                             const QString &supplierPrefix);

// The lists' choices as "code name": every department in code order, the leaf suppliers.
QStringList TickoffDepartments(mv::Connection &conn, const QString &currentPeriod);
QStringList TickoffSuppliers(mv::Connection &conn, const QString &currentPeriod);

enum class TTickoffCheck { NothingTicked, SumsAgree, SumsDiffer };
struct TTickoffVerdict {
    TTickoffCheck check = TTickoffCheck::NothingTicked;
    QString message; // the question or the warning to show
};
// The ticked amounts as the lists show them. The sums compare in whole minor units of the
// amount decimals, so sums that agree as shown are accepted, and a difference is shown
// rounded to those decimals.
TTickoffVerdict CheckTickedSums(const QStringList &invoiceAmounts, const QStringList &billAmounts, int amountDecimals);

// Deletes the ticked invoices and bills (as the lists loaded them) in one unit of work, both
// or none. Under the locks the saves of invoices and in-store bills of the period take, each
// document must still be stored as it was listed: one that another desktop changed or deleted
// since refuses the tick-off with StaleRecordMessage() and nothing is deleted. Failed with the
// database layer's words for a failure it recognises, else "勾兑出错". Bound.
TServiceResult DeleteTickedDocuments(mv::Connection &conn, const QString &period, const QList<TTickoffDocument> &invoices,
                                     const QList<TTickoffDocument> &bills);

} // namespace stats
