#include "cls_Documents.h"

#include "Database.h"

TDocuments::TDocuments(TDataSet **query, const QString &period) : m_pQuery(query), m_sPeriod(period) {}

TDocuments::~TDocuments() = default;

QString TDocuments::TableName(const QString &suffix) const
{
    return mv::periodTable(m_sPeriod, suffix);
}
