// Printing one bill through the bill-print library.
//
// The bill windows fill two string grids, one with the bill's head items (one column, row i
// is head item i of the bill kind) and one with its lines (a row per line, column j is line
// item j), and hand them to PrintBill with the bill kind's name as the title. The library
// lays the bill out by the current layout of that kind and prints or previews it, reading
// the layouts through the main connection.
#pragma once

#include "fun_BillPrintGrid.h"

#include <QString>

// Prints (toPrinter true) or previews the bill and returns when the library's window is
// closed. Takes both grids over and frees them, whatever happens. False, without a message
// of its own, when the library or the connection failed.
bool PrintBill(bool toPrinter, TStringGrid *HeadGrid, TStringGrid *LineGrid, const QString &Title);
