/*
 * Sorts totals columns by suffix and builds the SQL text that rounds a figure inside the
 * statement, in the form the connected database understands.
 */
#include "fun_TotalsDecimals.h"

#include "Database.h"

DecimalKind TotalsColumnKind(QStringView column)
{
    return column.endsWith(QLatin1String("sl"), Qt::CaseInsensitive) ? DecimalKind::Quantity : DecimalKind::Amount;
}

QString RoundedTotal(mv::Connection &conn, const QString &expression, DecimalKind kind)
{
    // A negative count becomes 0; passed on, -1 would round to tens on the server.
    const QString places = QString::number(DecimalsOf(kind) < 0 ? 0 : DecimalsOf(kind));
    if (conn.kind() == mv::DbKind::Sqlite) {
        conn.defineNumberFunction("mv_round", &RoundToPlaces);
        return QStringLiteral("mv_round(") + expression + QLatin1Char(',') + places + QLatin1Char(')');
    }
    // PostgreSQL's two-argument round takes only numeric, hence the inner cast.
    return QStringLiteral("cast(round(cast(") + expression + QStringLiteral(" as numeric),") + places
           + QStringLiteral(") as double precision)");
}
