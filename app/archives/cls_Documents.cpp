/*
 * Settles which query, connection and table name an archive record works with.
 */
#include "cls_Documents.h"

#include "Database.h"
#include "cls_DataSet.h"

TDocuments::TDocuments(TDataSet **query, const QString &period) : m_pQuery(query), m_sPeriod(period) {}

// Defined here because the unique_ptr member needs the complete TDataSet to delete it.
TDocuments::~TDocuments() = default;

void TDocuments::UseConnection(mv::Connection &conn)
{
    m_ownQuery = std::make_unique<TDataSet>(&conn);
    // The slot gives the owned query an address, so Query() reads it just like a caller's
    // variable.
    m_ownSlot = m_ownQuery.get();
    m_pQuery = &m_ownSlot;
}

QString TDocuments::TableName(const QString &suffix) const
{
    return mv::periodTable(m_sPeriod, suffix);
}

mv::Connection &TDocuments::Conn() const
{
    TDataSet *q = Query();
    if (q && q->connection())
        return *q->connection();
    throw mv::DbError(QStringLiteral("数据库未连接"));
}
