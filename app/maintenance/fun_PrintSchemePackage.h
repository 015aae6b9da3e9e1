// Print-scheme packages: the bill print tables (kind 0, names holding "TBPRN") or the
// report print-scheme tables (kind 1, names holding "TBSTD") of one database saved as table
// files with a list file "<package>.txt" and packed into "<package>.QRC", where the package
// is "单据打印方案" or "报表打印方案" followed by the date; and such a package loaded into
// another database in one transaction. The four print-source tables the program writes
// itself travel in a bill package but are never imported.
#pragma once

#include "Database.h"
#include "cls_DataSet.h"

#include <QDate>
#include <QString>

// "单据打印方案2024-03-05" (kind 0) or "报表打印方案2024-03-05" (kind 1).
QString PrintSchemePackageName(int kind, const QDate &date);

struct TSchemePackageResult {
    bool ok = false;
    QString message; // why it failed
};

// Writes folder/<package>.QRC; an old archive of that name is replaced only once the new
// one is packed. The list of tables is not examined.
TSchemePackageResult ExportPrintSchemePackage(int kind, const QString &folder, const QDate &date, mv::Connection &conn);
// Unpacks the package into a private folder and replaces the rows of every table it lists
// (the four print-source tables excepted); all tables or none.
TSchemePackageResult ImportPrintSchemePackage(const QString &packageFile, mv::Connection &conn);
