// The base of the archive record classes. A record object reads and writes one row of one
// archive table by its code; windows create one for a single operation and free it right
// after.
#pragma once

#include <QString>

class TDataSet;

class TDocuments {
public:
    // query: the caller's variable that holds the query the record works on. The record
    // reads the variable at every use and never creates, frees or replaces the query.
    // period: the table set; every table name is "tb" + period + "_" + the archive's suffix.
    TDocuments(TDataSet **query, const QString &period);
    virtual ~TDocuments();
    TDocuments(const TDocuments &) = delete;
    TDocuments &operator=(const TDocuments &) = delete;

    // 1 inserted, 2 an existing row of the code updated, 0 failed.
    virtual int SaveRecord() = 0;
    // Reads the row of the code held in the info fields; 1 found, 0 not found or failed.
    virtual int LoadRecord() = 0;
    // Deletes the row of the code; false when the statement failed.
    virtual bool DeleteRecord() = 0;

protected:
    // The query the variable holds right now.
    TDataSet *Query() const { return m_pQuery ? *m_pQuery : nullptr; }
    // "tb" + period + "_" + suffix; throws mv::DbError for a period that is not six digits.
    QString TableName(const QString &suffix) const;

    TDataSet **m_pQuery;
    QString m_sPeriod;
};
