// The contract query's condition: what the condition dialog gathered, as clauses with bound
// values. Names and parties are prefix matches in which "%" and "_" stand for themselves;
// dates bound the signing date from either side. No clause selects every contract.
#pragma once

#include "DorvellGlobal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

namespace dorvell {

// What the dialog's boxes hold.
struct ConditionInput {
    bool byName = false;
    QString name;
    bool byPartyA = false;
    QString partyA;
    bool byPartyB = false;
    QString partyB;
    bool byDate = false;
    QString dateFrom;
    QString dateTo;
};

class DORVELL_EXPORT ContractCondition {
public:
    enum class Kind { TemplatePrefix, PartyAPrefix, PartyBPrefix, DateFrom, DateTo };
    struct Clause {
        Kind kind;
        QString value; // the typed text (trimmed), or the date as "yyyyMMdd"
    };

    void add(Kind kind, const QString &value) { m_clauses.append({kind, value}); }
    const QList<Clause> &clauses() const { return m_clauses; }
    bool isEmpty() const { return m_clauses.isEmpty(); }

    // The clauses as SQL, each beginning " and ", over tb_Template and tb_Contract; and the
    // values to bind to them, in order.
    QString sql() const;
    QVariantList values() const;

private:
    QList<Clause> m_clauses;
};

// The outcome of the dialog's "确定": a condition, or the message for the date box that
// does not read as a date (field 1 the first, 2 the second).
struct ConditionCheck {
    std::optional<ContractCondition> condition;
    int badField = 0;
    QString message;
};

DORVELL_EXPORT ConditionCheck MakeCondition(const ConditionInput &input);

// A typed date: "2023年1月5日", "2023-01-05", "2023/1/5", "2023.1.5" or "20230105".
DORVELL_EXPORT std::optional<QDate> ReadConditionDate(const QString &text);

} // namespace dorvell
