// Saving and deleting one record of a tree-coded archive (materials, departments,
// suppliers) together with its parent's leaf flag, and the rules that the code levels make:
// the parent code must exist, a code with codes under it cannot be deleted. The rules are
// decided by queries, never by what a window's tree happens to have loaded. Each write runs
// in one unit of work on the main connection: the row and its parent's flag go together or
// not at all.
#pragma once

#include "Database.h"
#include "cls_TreeDocuments.h"
#include "fun_ServiceResult.h"
#include "fun_UnitOfWork.h"
#include "cls_DataSet.h"

#include <QList>
#include <QString>
#include <functional>

// Whether a row of the table has a code that begins with the code and is longer.
bool CodeHasChildRows(const QString &table, const QString &codeColumn, const QString &code, mv::Connection &conn);
// The first ancestor of the code (of the given level under the cumulative lengths) that has
// no row in the table; empty when all are there.
QString MissingAncestorCode(const QString &table, const QString &codeColumn, const QString &code, int level, const QList<int> &levelLengths,
                            mv::Connection &conn);

// Opens the query on the listed columns of every row of the branch under the code (every
// row for an empty code), in code order: what the archive prints.
void OpenBranchRows(TDataSet *query, const QString &table, const QString &columns, const QString &codeColumn, const QString &branchCode);

// On conn (the record's own connection): the record saved (SaveRecord: 1 inserted, 2 updated) and, for a new row under a parent,
// the parent's leaf flag cleared, in one unit of work: done with the count, or failed with
// failedMessage (the words of the database's failure where it has them), and then nothing
// is kept. check, when given, runs first in the same unit (a rule read under the save's own
// transaction); a message from it refuses the save.
template <class Record>
TServiceResult SaveTreeRecord(mv::Connection &conn, Record &record, const QString &parentCode, const QString &failedMessage,
                              const std::function<QString()> &check = {})
{
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &) {
            if (check) {
                const QString refusal = check();
                if (!refusal.isEmpty())
                    return TServiceResult::refused(refusal);
            }
            const int saved = record.SaveRecord();
            if (saved == 0) {
                record.ThrowFailure();
                return TServiceResult::failed(failedMessage);
            }
            if (saved == 1 && !parentCode.isEmpty())
                record.UpdateParentLeafFlag(parentCode, true);
            return TServiceResult::done(saved);
        },
        failedMessage);
}

// The record deleted and, when no code is left under the parent, the parent's leaf flag
// set, in one unit of work: failed with failedMessage (or the database's words) when
// anything failed, and then nothing is changed. check as for SaveTreeRecord.
template <class Record>
TServiceResult DeleteTreeRecord(mv::Connection &conn, Record &record, const QString &table, const QString &codeColumn,
                                const QString &parentCode, const QString &failedMessage, const std::function<QString()> &check = {})
{
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            if (check) {
                const QString refusal = check();
                if (!refusal.isEmpty())
                    return TServiceResult::refused(refusal);
            }
            if (!record.DeleteRecord()) {
                record.ThrowFailure();
                return TServiceResult::failed(failedMessage);
            }
            if (!parentCode.isEmpty() && !CodeHasChildRows(table, codeColumn, parentCode, conn))
                record.UpdateParentLeafFlag(parentCode, false);
            return TServiceResult::done();
        },
        failedMessage);
}

// What one tree-coded archive says when its save or delete is refused or fails.
struct TCodedArchiveTexts {
    QString badLevel;      // the code fits no level of the scheme
    QString missingParent; // a code above it is not stored
    QString saveFailed;
    QString hasChildren; // a delete of a code with codes under it
    QString deleteFailed;
};

// Saves the record whose other fields the caller has filled: the code must fit a level of
// the record's scheme and every code above it must be stored (refused with the texts'
// message otherwise); setLevel puts the code's level into the record, then the row and the
// parent's leaf flag are written in one transaction (saved 1 new, 2 changed).
TServiceResult SaveCodedRecord(mv::Connection &conn, TTreeDocuments &record, const QString &code,
                               const std::function<void(int level)> &setLevel, const TCodedArchiveTexts &texts);
// The refusal of a delete asked before the user confirms it: the texts' hasChildren when a
// code lies under the code; empty otherwise.
QString CodedDeleteRefusal(mv::Connection &conn, const TTreeDocuments &record, const QString &code, const TCodedArchiveTexts &texts);
// Deletes the code (the record's code field set by the caller) unless it has codes under it
// or inUse (may be empty) gives a refusal; the row goes with the parent's leaf flag set when
// it was the parent's last child, in one transaction.
TServiceResult DeleteCodedRecord(mv::Connection &conn, TTreeDocuments &record, const QString &code, const TCodedArchiveTexts &texts,
                                 const std::function<QString()> &inUse);
// Levels and leaf flags of the record's table recomputed from the codes (two passes, so the
// second counts the children by the levels the first corrected), in one transaction; false
// when it failed and nothing changed.
bool RebuildCodedLevels(mv::Connection &conn, const TTreeDocuments &record);
