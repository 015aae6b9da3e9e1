// The rules of the contract tables (tb_ContractType, tb_Template, tb_Contract), without any
// window: each service runs its statements on the connection it was given, with bound
// values, and returns its result with the message a window shows when it failed.
#pragma once

#include "ContractCondition.h"
#include "DorvellGlobal.h"
#include "PageSettings.h"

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
    qint64 id = 0;        // c_pkid: how the chosen line finds its contract again
    QString typeName;     // ct_ContractTypeName
    QString templateName; // t_TemplateName
    QString partyA;       // c_J
    QString partyB;       // c_Y
    QString date;         // c_Date, "yyyymmdd"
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

struct IdResult : StoreResult {
    qint64 id = 0;
    int field = 0;            // the box a refusal points at (1 name, 2 party A, 3 party B)
    bool closeDialog = false; // the refusal ends the dialog (its subject is gone)
};

// The tree of the template and contracts windows.
struct TreeContract {
    qint64 id = 0;
    QString partyA;
    QString partyB;
    QString date; // "yyyymmdd"
};
struct TreeTemplate {
    qint64 id = 0;
    QString name;
    QList<TreeContract> contracts;
};
struct TreeType {
    qint64 id = 0;
    QString name;
    QList<TreeTemplate> templates;
};
struct ContractTreeResult : StoreResult {
    QList<TreeType> types;
};

// A template row as the windows read it.
struct TemplateRecord : StoreResult {
    bool found = false;
    qint64 id = 0;
    qint64 typeId = 0;
    QString name;
    QString lockedPerson; // trimmed; empty when free
    PageSettings page;
    bool pageComplete = true; // false when a page column is NULL
    QByteArray body;          // empty when none was saved
};

// A contract row with its template's name.
struct ContractRecord : StoreResult {
    bool found = false;
    qint64 id = 0;
    qint64 templateId = 0;
    QString templateName;
    QString partyA;
    QString partyB;
    QString date;
    bool locked = false;
    bool beingEdited = false;
    QString editPerson;
    PageSettings page;
    QByteArray body;
};

// The edit claim: taken, refused, or held by someone and waiting for the forced-unlock
// answer (question holds the text to ask).
struct ClaimResult : StoreResult {
    bool taken = false;
    QString question;
    QString holder; // whom the question names: a forced take-over replaces only this holder
};

// A header change or a contract save refused on the claim: the dialog's "确定" goes.
struct HeaderResult : StoreResult {
    int field = 0;
    bool disableOk = false;
};

// The lock command: the button's state after it.
struct LockResult : StoreResult {
    bool pressed = false;
    bool enabled = true;
};

class DORVELL_EXPORT ContractStore {
public:
    explicit ContractStore(mv::Connection &conn) : m_conn(conn) {}

    // ---- types and templates ----
    ContractTreeResult LoadTree(bool withContracts) const;
    IdResult AddType(const QString &name) const;
    StoreResult RenameType(qint64 id, const QString &name) const;
    // Refused while the type has templates.
    StoreResult DeleteType(qint64 id, const QString &name) const;
    IdResult AddTemplate(qint64 typeId, const QString &typeName, const QString &name) const;
    // Refused while the template has contracts; the refusal's last word is the window's.
    StoreResult DeleteTemplate(qint64 id, const QString &name, bool fromContractsWindow = false) const;
    TemplateRecord LoadTemplate(qint64 id) const;
    // The templates of a type, in the database's order.
    QStringList TemplateNames(qint64 typeId, QString *typeName, bool *typeFound, QString *error) const;
    TemplateRecord LoadTemplateByName(qint64 typeId, const QString &name) const;
    // Writes the operator into the lock (taking it over from whoever held it).
    StoreResult TakeTemplateLock(qint64 id, const QString &sOperator) const;
    // Frees the lock where it still names the operator.
    StoreResult ReleaseTemplateLock(qint64 id, const QString &sOperator) const;
    // Saves page and body while the row is there and the lock names the operator.
    StoreResult SaveTemplate(qint64 id, const QString &sOperator, const PageSettings &page, const QByteArray &body) const;

    // ---- contracts ----
    ContractRecord LoadContract(qint64 id) const;
    IdResult NewContract(qint64 templateId, const QString &templateName, const QString &partyA, const QString &partyB,
                         const QString &date) const;
    HeaderResult ChangeHeader(qint64 id, const QString &sOperator, const QString &templateName, const QString &partyA,
                              const QString &partyB, const QString &date) const;
    // Claims the contract for the operator. force: the user agreed to take it over from
    // forceFrom (the holder the question named).
    ClaimResult TakeEditClaim(qint64 id, const QString &sOperator, const QString &nodeText, bool force = false,
                              const QString &forceFrom = QString()) const;
    // Gives the claim up where it still names the operator; errors are ignored.
    void ReleaseEditClaim(qint64 id, const QString &sOperator) const;
    LockResult SetContractLock(qint64 id, bool locked) const;
    StoreResult DeleteContract(qint64 id) const;
    // Saves page and body while the row is there, unlocked and claimed by the operator.
    HeaderResult SaveContract(qint64 id, const QString &sOperator, const PageSettings &page, const QByteArray &body) const;
    // The template of a contract, for the update from it.
    TemplateRecord TemplateOfContract(qint64 contractId) const;

    // The contracts the condition selects, with their type and template, ordered by type,
    // template, party A, party B and signing date.
    ContractListResult ListContracts(const ContractCondition &condition) const;
    // One contract for the print program; found is false when the row is gone.
    ContractPrintCopy LoadContractCopy(qint64 contractId) const;

    mv::Connection &connection() const { return m_conn; }

private:
    mv::Connection &m_conn;
};

// A contract's node text: party A--party B--yyyy年mm月dd日.
DORVELL_EXPORT QString ContractNodeText(const QString &partyA, const QString &partyB, const QString &date);
// "yyyy年mm月dd日" from "yyyymmdd".
DORVELL_EXPORT QString ContractDateText(const QString &date);

// A number of centimetres as the four-decimal money value it is read as.
DORVELL_EXPORT double RoundToFourDecimals(double value);

} // namespace dorvell
