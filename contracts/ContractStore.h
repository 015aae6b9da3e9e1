// The rules of the contract tables (tb_ContractType, tb_Template, tb_Contract), without any
// window: each service runs its statements on the connection it was given, with bound
// values, and returns its result with the message a window shows when it failed.
#pragma once

#include "ContractCondition.h"
#include "DorvellGlobal.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace mv {
class Connection;
}

namespace dorvell {

// Every service result: done, or failed with the message to show.
struct StoreResult {
    bool ok = true;
    QString message;
};

// One line of the query list.
struct ContractListRow {
    qint64 id = 0;              // c_pkid: how the chosen line finds its contract again
    QString typeName;           // ct_ContractTypeName
    QString templateName;       // t_TemplateName
    QString partyA;             // c_J
    QString partyB;             // c_Y
    QString date;               // c_Date, "yyyymmdd"
};

struct ContractListResult : StoreResult {
    QList<ContractListRow> rows;
};

// Margins of a page in centimetres.
struct PageMargins {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// What a preview of a contract needs: its template's name, its margins (centimetres to
// four decimals, a NULL margin 0) and its body (RTF bytes; empty when none was saved).
struct ContractPrintCopy : StoreResult {
    bool found = false;
    QString templateName;
    PageMargins margins;
    QByteArray body;
};

class DORVELL_EXPORT ContractStore {
public:
    explicit ContractStore(mv::Connection &conn) : m_conn(conn) {}

    // The contracts the condition selects, with their type and template, ordered by type,
    // template, party A, party B and signing date.
    ContractListResult ListContracts(const ContractCondition &condition) const;
    // One contract for the print program; found is false when the row is gone.
    ContractPrintCopy LoadContractCopy(qint64 contractId) const;

    mv::Connection &connection() const { return m_conn; }

private:
    mv::Connection &m_conn;
};

// A number of centimetres as the four-decimal money value it is read as.
DORVELL_EXPORT double RoundToFourDecimals(double value);

} // namespace dorvell
