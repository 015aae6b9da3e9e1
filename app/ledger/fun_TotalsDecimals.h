// The decimals every total is written at: a quantity ("f_rksl", any column ending in "sl") at
// the quantity's decimals, every other figure (the amounts) at the amount's (DecimalKind, from
// the system parameters). The lines are stored at their decimals; what they add up to in
// doubles is not (0.1 + 0.2 is 0.30000000000000004), whether the program adds them or the
// database does. So every figure the ledger writes into a totals row is rounded by the one
// rule of fun_DecimalKind: the poster's in the program, and the database's own sums in the
// statement that writes them. Rows copied whole (the carry-over's, totals received from another
// store) keep what they copy: another ledger wrote them, beside the lines that came with them.
#pragma once

#include "fun_DecimalKind.h"

#include <QString>
#include <QStringView>

namespace mv {
class Connection;
}

// The kind of a figure column of a totals table.
DecimalKind TotalsColumnKind(QStringView column);

// The expression (a sum, a balance) rounded in the statement as RoundTo rounds it. On the
// server its numeric round does: it reads a double by its fifteen significant digits and
// rounds them half away from zero. On the file database a function of the program's own,
// defined on the connection here, calls RoundTo itself.
QString RoundedTotal(mv::Connection &conn, const QString &expression, DecimalKind kind);
