// The base of the archive record classes. A record object reads and writes one row of one
// archive table by its code; windows create one for a single operation and free it right
// after.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <utility>

class TDataSet;
namespace mv {
class Connection;
}

// One level of a tree-coded archive as a window shows it: the rows whose code fits the
// level, in ascending code order, and the first stored code of the level that fits no
// level of the code scheme (empty when all fit), which the window reports once.
struct TTreeLevelRow {
    QString code;
    QString name;
    bool hasChildren = false;
};
struct TTreeLevel {
    QList<TTreeLevelRow> rows;
    QString misfitCode;
};

// The rows of a flat archive, each as the window's cells, in the listing's order.
using TFlatRows = QList<QStringList>;

class TDocuments {
public:
    // query: the caller's variable that holds the query the record works on. The record
    // reads the variable at every use and never creates, frees or replaces the query.
    // period: the table set; every table name is "tb" + period + "_" + the archive's suffix.
    TDocuments(TDataSet **query, const QString &period);
    virtual ~TDocuments();
    // The record works on a query of its own on the connection instead of the caller's
    // variable: a service hands the connection it was handed (MakeRecord).
    void UseConnection(mv::Connection &conn);
    TDocuments(const TDocuments &) = delete;
    TDocuments &operator=(const TDocuments &) = delete;

    // 1 inserted, 2 an existing row of the code updated, 0 failed.
    virtual int SaveRecord() = 0;
    // Reads the row of the code held in the info fields; 1 found, 0 not found or failed.
    virtual int LoadRecord() = 0;
    // Deletes the row of the code; false when the statement failed.
    virtual bool DeleteRecord() = 0;

    // Why the last SaveRecord or DeleteRecord failed (null when it did not): the unit of work
    // the record is written in throws it on (ThrowFailure), so the user is told the failure's
    // kind (a file that cannot be written, a full disk) rather than a step's vague words.
    std::exception_ptr LastFailure() const { return m_failure; }
    // Throws the kept failure on, once; nothing when none is kept.
    void ThrowFailure()
    {
        if (std::exception_ptr failure = std::exchange(m_failure, nullptr))
            std::rethrow_exception(failure);
    }

protected:
    // The query the variable holds right now.
    TDataSet *Query() const { return m_pQuery ? *m_pQuery : nullptr; }
    // The connection of that query: the record's statements and the services it calls run
    // there. Throws mv::DbError when the query has none.
    mv::Connection &Conn() const;
    // "tb" + period + "_" + suffix; throws mv::DbError for a period that is not six digits.
    QString TableName(const QString &suffix) const;

    // Called in the handler of a failed write: keeps the error being handled.
    void KeepFailure() { m_failure = std::current_exception(); }

    TDataSet **m_pQuery;
    QString m_sPeriod;

private:
    std::exception_ptr m_failure;
    std::unique_ptr<TDataSet> m_ownQuery;
    TDataSet *m_ownSlot = nullptr;
};

// A record of the kind on a query of its own on the connection.
template <class Record>
std::unique_ptr<Record> MakeRecord(mv::Connection &conn, const QString &period)
{
    auto record = std::make_unique<Record>(nullptr, period);
    record->UseConnection(conn);
    return record;
}
