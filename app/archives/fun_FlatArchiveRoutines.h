// Small look-ups of the flat archive windows: a type number on the bill lines, a code
// found by its name, a position in the period totals.
#pragma once

#include <QString>

// Whether a row of the table holds the type number in the int column; shows
// label + code + "已经发生业务，不能删除！" (mode 0) or "…不能修改！" (mode 1) and gives true
// when one does. A code that is no whole number is in use nowhere.
bool TypeNumberInUse(const QString &label, const QString &table, const QString &column, const QString &code, int mode);
// The code of the first row whose name column holds the name (the lowest code when several
// do); empty when none does.
QString CodeByName(const QString &table, const QString &codeColumn, const QString &nameColumn, const QString &name);
// Whether the position of the store room has a row in the period totals, by material or by
// batch.
bool PositionHasBusiness(const QString &period, const QString &storeCode, const QString &position);
