/*
 * Holds the state that the print library shares within a thread and guards its use:
 * SchemeConnection and checkedTableName throw rather than hand on a closed connection or an unfit
 * name.
 */
#include "mdlMain.h"

#include "Database.h"

#include <QRegularExpression>

#include <cmath>

namespace lantra {

LibraryState &Library()
{
    thread_local LibraryState state;
    return state;
}

namespace {

PrinterPaperSource &paperSource()
{
    static PrinterPaperSource source;
    return source;
}

// A4 as the PDF printer measures it: whole pixels at 600 dots per inch, in twips.
double pdfTwips(double mm)
{
    // For 210 mm: 210 / 25.4 * 600 is 4960.6, rounded to 4961 pixels; times 2.4 twips that gives
    // 11906.4.
    return std::nearbyint(mm / 25.4 * 600) * (1440.0 / 600);
}

} // namespace

void SetPrinterPaperSource(PrinterPaperSource source)
{
    paperSource() = std::move(source);
}

PrinterPaper CurrentPrinterPaper()
{
    // An empty function tests false, so the A4 fallback holds until a source is set.
    if (paperSource())
        return paperSource()();
    return PrinterPaper{pdfTwips(210), pdfTwips(297), 9, 1};
}

mv::Connection &SchemeConnection()
{
    mv::Connection *conn = Library().conn;
    if (!conn || !conn->isOpen())
        throw mv::DbError(QStringLiteral("打印方案的数据库连接没有设置"));
    return *conn;
}

QString checkedTableName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw EngineError(errDatabase, QStringLiteral("表名“%1”无效").arg(name));
    return name;
}

} // namespace lantra
