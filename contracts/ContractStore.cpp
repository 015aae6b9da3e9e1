/*
 * Two read-only queries behind the contract list and the print preview, plus the rounding that the
 * preview's margins share. Each query copies its columns by position into a plain result struct. A
 * DbError ends here as ok = false with a sentence to show, so callers test ok before using the
 * data.
 */
#include "ContractStore.h"

#include "Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace dorvell {

namespace {

QString failure(const QString &sentence, const mv::DbError &error)
{
    return sentence + error.message();
}

} // namespace

double RoundToFourDecimals(double value)
{
    // Ties follow the current rounding mode, to even by default. 1.23456 becomes 12345.6, then
    // 12346, then 1.2346.
    return std::nearbyint(value * 10000.0) / 10000.0;
}

ContractListResult ContractStore::ListContracts(const ContractCondition &condition) const
{
    ContractListResult result;
    try {
        // The condition's text lands after an existing where clause, so it must continue that
        // clause, and its placeholders must match condition.values() in order.
        QSqlQuery q = m_conn.query(QStringLiteral("select c_pkid, ct_ContractTypeName, t_TemplateName, c_J, c_Y, c_Date "
                                                  "from tb_Contract, tb_Template, tb_ContractType "
                                                  "where ct_pkid = t_ContractTypeID and t_pkid = c_TemplateID")
                                       + condition.sql()
                                       + QStringLiteral(" order by ct_ContractTypeName, t_TemplateName, c_J, c_Y, c_Date"),
                                   condition.values());
        while (q.next()) {
            ContractListRow row;
            row.id = q.value(0).toLongLong();
            row.typeName = q.value(1).toString();
            row.templateName = q.value(2).toString();
            row.partyA = q.value(3).toString();
            row.partyB = q.value(4).toString();
            row.date = q.value(5).toString();
            result.rows.append(row);
        }
    } catch (const mv::DbError &error) {
        result.ok = false;
        result.message = failure(QStringLiteral("查询合同时出错："), error);
        // A failure halfway through the loop must not pass for a short list.
        result.rows.clear();
    }
    return result;
}

ContractPrintCopy ContractStore::LoadContractCopy(qint64 contractId) const
{
    ContractPrintCopy copy;
    try {
        QSqlQuery q = m_conn.query(
            QStringLiteral("select t_TemplateName, c_LeftMargin, c_TopMargin, c_RightMargin, c_BottomMargin, c_Detail "
                           "from tb_Contract, tb_Template where t_pkid = c_TemplateID and c_pkid = ?"),
            {contractId});
        // A vanished contract is not an error: ok stays true and only found tells.
        if (!q.next())
            return copy;
        copy.found = true;
        copy.templateName = q.value(0).toString();
        const auto margin = [&q](int i) { return q.value(i).isNull() ? 0.0 : RoundToFourDecimals(q.value(i).toDouble()); };
        // Select order and PageMargins field order agree here: left, top, right, bottom.
        copy.margins = {margin(1), margin(2), margin(3), margin(4)};
        copy.body = q.value(5).toByteArray();
    } catch (const mv::DbError &error) {
        copy.ok = false;
        copy.message = failure(QStringLiteral("读取合同时出错："), error);
    }
    return copy;
}

} // namespace dorvell
