// Small look-ups of the flat archive windows: a type number on the bill lines, a code
// found by its name, a position in the period totals; each on the connection it is handed.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace mv {
class Connection;
}

// Whether a row of the table holds the type number in the int column. A code that is no
// whole number is in use nowhere.
bool TypeNumberStored(mv::Connection &conn, const QString &table, const QString &column, const QString &code);
// The code of the first row whose name column holds the name (the lowest code when several
// do); empty when none does.
QString CodeByName(mv::Connection &conn, const QString &table, const QString &codeColumn, const QString &nameColumn, const QString &name);
// The names of the period's store rooms or departments, in code order, as the flat
// archives' pick lists show them.
QStringList StoreRoomNames(mv::Connection &conn, const QString &period);
QStringList DepartmentNames(mv::Connection &conn, const QString &period);
// The period's store rooms as code and name, in code order: a pick list that shows the names
// and keeps each one's code, as names need not be unique.
QList<std::pair<QString, QString>> StoreRoomChoices(mv::Connection &conn, const QString &period);
// Whether the position of the store room has a row in the period totals, by material or by
// batch.
bool PositionHasBusiness(mv::Connection &conn, const QString &period, const QString &storeCode, const QString &position);
// Whether the store room has the position in its archive (names compare as codes do).
bool PositionStored(mv::Connection &conn, const QString &period, const QString &storeCode, const QString &position);
