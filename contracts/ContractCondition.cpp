/*
 * Turns the raw contents of the condition dialog into a list of clauses, and that list into SQL
 * text with separately bound values. MakeCondition trims and checks the input, reading dates
 * through ReadConditionDate, and yields either a condition or an error for one date box. The SQL
 * and the values are built by two separate walks over the same clause list, so their order must
 * stay in step.
 */
#include "ContractCondition.h"

#include "Database.h"

#include <QRegularExpression>

namespace dorvell {

QString ContractCondition::sql() const
{
    QString text;
    for (const Clause &clause : m_clauses) {
        switch (clause.kind) {
        case Kind::TemplatePrefix: text += QStringLiteral(" and ") + mv::textLike(QStringLiteral("t_TemplateName")); break;
        case Kind::PartyAPrefix: text += QStringLiteral(" and ") + mv::textLike(QStringLiteral("c_J")); break;
        case Kind::PartyBPrefix: text += QStringLiteral(" and ") + mv::textLike(QStringLiteral("c_Y")); break;
        case Kind::DateFrom: text += QStringLiteral(" and c_Date >= ?"); break;
        case Kind::DateTo: text += QStringLiteral(" and c_Date <= ?"); break;
        }
    }
    return text;
}

// Gives one value per clause. Dates are bound as stored, while names and parties become prefix
// patterns, so a new Kind needs a decision here as well as in sql().
QVariantList ContractCondition::values() const
{
    QVariantList list;
    for (const Clause &clause : m_clauses) {
        if (clause.kind == Kind::DateFrom || clause.kind == Kind::DateTo)
            list.append(clause.value);
        else
            list.append(mv::likePattern(clause.value, mv::LikeMode::Prefix));
    }
    return list;
}

std::optional<QDate> ReadConditionDate(const QString &text)
{
    const QString t = text.trimmed();
    // Separators may be mixed and the final 日 left out, so "2023年1-5" also reads as 5 January
    // 2023.
    static const QRegularExpression separated(QStringLiteral("^(\\d{4})\\s*[年\\-/.]\\s*(\\d{1,2})\\s*[月\\-/.]\\s*(\\d{1,2})\\s*日?$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    QRegularExpressionMatch m = separated.match(t);
    if (!m.hasMatch())
        m = compact.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    // The patterns check only digit counts; QDate rejects impossible dates such as 2023-02-30.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

ConditionCheck MakeCondition(const ConditionInput &input)
{
    ConditionCheck check;
    ContractCondition condition;
    // A ticked box with blank text adds no clause, so it does not narrow the query.
    const auto prefix = [&condition](bool on, const QString &typed, ContractCondition::Kind kind) {
        const QString t = typed.trimmed();
        if (on && !t.isEmpty())
            condition.add(kind, t);
    };
    prefix(input.byName, input.name, ContractCondition::Kind::TemplatePrefix);
    prefix(input.byPartyA, input.partyA, ContractCondition::Kind::PartyAPrefix);
    prefix(input.byPartyB, input.partyB, ContractCondition::Kind::PartyBPrefix);
    if (input.byDate) {
        const QString bounds[2] = {input.dateFrom.trimmed(), input.dateTo.trimmed()};
        // A blank bound leaves that side open. The first unreadable one ends the check with
        // condition unset, so a bad second box is reported only once the first reads.
        for (int i = 0; i < 2; ++i) {
            if (bounds[i].isEmpty())
                continue;
            const std::optional<QDate> date = ReadConditionDate(bounds[i]);
            if (!date) {
                check.badField = i + 1;
                check.message = QStringLiteral("时间输入格式不正确。");
                return check;
            }
            // Zero-padded, so text order equals date order: "2023/1/5" becomes "20230105".
            condition.add(i == 0 ? ContractCondition::Kind::DateFrom : ContractCondition::Kind::DateTo,
                          date->toString(QStringLiteral("yyyyMMdd")));
        }
    }
    check.condition = condition;
    return check;
}

} // namespace dorvell
