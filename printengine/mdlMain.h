// What the print engine keeps for the whole library: the connection of the scheme tables,
// the names of the four scheme tables and the odd/even page filter. Every clsPrint of the
// library shares them, so a caller sets the connection and the table names on its own
// object before each start.
#pragma once

#include "LantraGlobal.h"

#include <QString>
#include <QtGlobal>
#include <functional>

namespace mv {
class Connection;
}

namespace lantra {

// Twips per millimetre: 1984/35, the factor used for every conversion of the engine.
constexpr double kTwipsPerMm = 56.68571428571428;
// The engine's default font spec: regular 9-point 宋体 in black.
inline const QString kDefaultFontSpec = QStringLiteral("0,0,宋体,9,0,0,0,");
// The entry of the scheme lists that stands for the caller's own settings.
inline const QString kOwnSettingsName = QStringLiteral("默认值");

struct LibraryState {
    mv::Connection *conn = nullptr;
    QString prjTable;
    QString headTable;
    QString footTable;
    QString colTable;
    qint16 iPageFilter = 0; // 0 all pages, 1 odd pages only, 2 even pages only
};

// The paper of the printer the library prints to, in twips in the printer's orientation,
// with its paper code (9 A4, 256 user-defined) and orientation (1 portrait, 2 landscape).
// The engine starts from it and falls back on it where a scheme names no paper.
struct PrinterPaper {
    double width = 0;
    double height = 0;
    qint16 paperSize = 9;
    qint16 orientation = 1;
};
using PrinterPaperSource = std::function<PrinterPaper()>;
// The windows library names its printer here; without one the core takes A4 portrait at
// 600 dots per inch, the paper of the PDF printer that stands in for a missing printer.
LANTRACORE_EXPORT void SetPrinterPaperSource(PrinterPaperSource source);
LANTRACORE_EXPORT PrinterPaper CurrentPrinterPaper();

// The state of the calling thread (the library's objects live on the thread that made them).
LANTRACORE_EXPORT LibraryState &Library();

// The library's connection of the scheme tables; raises mv::DbError when none is open.
LANTRACORE_EXPORT mv::Connection &SchemeConnection();

// A table name handed in by a caller, checked to be a plain name before it is put into a
// statement; raises EngineError otherwise.
LANTRACORE_EXPORT QString checkedTableName(const QString &name);

} // namespace lantra
