/*
 * Sets the defaults of a print and takes in what the caller adds to it: head and foot lines,
 * merged cells, custom papers and transfer parameters. These stay in the object for the layout and
 * drawing code. The table names, the connection and the page filter go into the shared state
 * returned by Library() instead, so setting them through one object changes them for the others.
 * Call the setters before the start, because PrepareOutput lays out from the values it finds and
 * backs up the settings.
 */
#include "clsPrintCore.h"

#include "Database.h"

#include <limits>

namespace lantra {

clsPrintCore::clsPrintCore()
{
    // With 30 rows a table and one table a page, 65 data rows without carried lines make 3 pages
    // in CountRowPages; zero for either value raises an error there.
    m_prj.iRows = 30;
    m_prj.bSpRow = true;
    m_prj.dFixHeight = 0;
    m_prj.iForms = 1;
    m_prj.dFormDist = 20;
    // Zero lets PrepareOutput choose the repeated leading columns itself when the columns do not
    // fit one page.
    m_prj.iFixCols = 0;
    m_prj.bPageHead = true;
    m_prj.bPageFoot = true;
    m_prj.bPreNext = false;
    m_prj.iPreNextCol = 0;
    m_prj.bZero = true;
    m_prj.bThousand = false;
    m_prj.dFormTop = 30;
    m_prj.dFormBottom = 20;
    m_prj.dFormLeft = 20;
    m_prj.dFormRight = 20;
    m_prj.sColHeadFont = kDefaultFontSpec;
    m_prj.sDataFont = kDefaultFontSpec;
    m_prj.bPkg = false;
    m_prj.bDefPrj = true;
    m_prj.dSalaryHeight = 2;

    // The paper of the default printer, held in portrait sense whatever its orientation.
    TakePrinterPaper();

    m_colPageCount = 1;
    m_spaceRowIsNewPage = false;
    m_colOfSpace = 0;
    // False makes PrepareOutput try the report's default scheme first; true keeps the caller's
    // settings without a lookup.
    m_mr = false;
    m_cancel = false;
    m_changeRows = true;
    m_changePreNext = true;
    m_salaryWay = false;
    m_showPrintParaDialog = true;

    // Every new object turns the odd/even filter back to all pages.
    Library().iPageFilter = 0;
}

void clsPrintCore::TakePrinterPaper()
{
    const PrinterPaper printer = CurrentPrinterPaper();
    // Any orientation but 1 swaps the sides: a printer reporting 297 by 210 mm is kept as 210 by
    // 297, and iPara4 tells PrintableWidth which side to use.
    if (printer.orientation == 1) {
        m_prj.dPara1 = printer.width / kTwipsPerMm;
        m_prj.dPara2 = printer.height / kTwipsPerMm;
    } else {
        m_prj.dPara1 = printer.height / kTwipsPerMm;
        m_prj.dPara2 = printer.width / kTwipsPerMm;
    }
    m_prj.iPara3 = printer.paperSize;
    m_prj.iPara4 = printer.orientation;
}

clsPrintCore::~clsPrintCore()
{
    m_rowList.clear();
}

void clsPrintCore::SetTable(const QString &sPrjName, const QString &sHeadName, const QString &sFootName, const QString &sColName)
{
    LibraryState &lib = Library();
    lib.prjTable = sPrjName;
    lib.headTable = sHeadName;
    lib.footTable = sFootName;
    lib.colTable = sColName;
}

void clsPrintCore::setAdoDBConnect(mv::Connection *conn)
{
    // Only the pointer is handed on, so the connection must live as long as scheme loading can use
    // it.
    Library().conn = conn;
}

void clsPrintCore::setDBPrjName(const QString &name)
{
    Library().prjTable = name;
}

void clsPrintCore::setDBHeadName(const QString &name)
{
    Library().headTable = name;
}

void clsPrintCore::setDBFootName(const QString &name)
{
    Library().footTable = name;
}

void clsPrintCore::setDBColName(const QString &name)
{
    Library().colTable = name;
}

namespace {

// A head line and a foot line carry the same fields; the distance is from the top of the
// page for a head and from the bottom for a foot, kept in one field either way.
clsHeadFoot headFootLine(const QString &sContent, bool bVisible, bool bPkg, const QString &sFont, qint16 iAlign, double dLRDist,
                         double dEdgeDist, bool bReplaceContent)
{
    clsHeadFoot line;
    line.sContent = sContent;
    line.bVisible = bVisible;
    line.bPkg = bPkg;
    line.sFont = sFont;
    line.iAlign = iAlign;
    line.dLRDist = dLRDist;
    line.dBottomDist = dEdgeDist;
    line.bReplaceContent = bReplaceContent;
    return line;
}

// The cells from (iLY, iLX) to (iRY, iRX); a body merge and a page-head merge alike.
clsMeger meger(qint16 iLY, qint16 iLX, qint16 iRY, qint16 iRX)
{
    clsMeger m;
    m.LY = iLY;
    m.LX = iLX;
    m.RY = iRY;
    m.RX = iRX;
    return m;
}

} // namespace

void clsPrintCore::AddHead(const QString &sContent, bool bVisible, bool bPkg, const QString &sFont, qint16 iAlign, double dLRDist,
                           double dTopDist, bool bRepHeadContent)
{
    m_heads.append(headFootLine(sContent, bVisible, bPkg, sFont, iAlign, dLRDist, dTopDist, bRepHeadContent));
}

void clsPrintCore::AddFoot(const QString &sContent, bool bVisible, bool bPkg, const QString &sFont, qint16 iAlign, double dLRDist,
                           double dBottomDist, bool bRepFootContent)
{
    m_foots.append(headFootLine(sContent, bVisible, bPkg, sFont, iAlign, dLRDist, dBottomDist, bRepFootContent));
}

void clsPrintCore::AddMeger(qint16 iLY, qint16 iLX, qint16 iRY, qint16 iRX)
{
    m_megers.append(meger(iLY, iLX, iRY, iRX));
}

void clsPrintCore::AddPageMeger(qint16 iLY, qint16 iLX, qint16 iRY, qint16 iRX)
{
    m_pageMegers.append(meger(iLY, iLX, iRY, iRX));
}

void clsPrintCore::AddCustomPaper(qint16 iPaperSize, const QString &sPaperName, double dPaperWidth, double dPaperHeight)
{
    // Only negative codes are taken: -3 is added, 9 is ignored without an error.
    if (iPaperSize >= 0)
        return;
    clsPaperAttr paper;
    paper.iPaperSize = iPaperSize;
    paper.sPaperName = sPaperName;
    paper.dPaperWidth = dPaperWidth;
    paper.dPaperHeight = dPaperHeight;
    m_customPapers.append(paper);
}

namespace {

qint16 to16(qint32 v)
{
    // A plain cast would wrap, turning 40000 into -25536, so an out-of-range value raises the
    // overflow error instead.
    if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        raiseOverflow();
    return qint16(v);
}

} // namespace

qint16 clsPrintCore::PaperSize() const
{
    return to16(m_prj.iPara3);
}

qint16 clsPrintCore::Orientation() const
{
    return to16(m_prj.iPara4);
}

void clsPrintCore::SetRaskPara(const QString &sZt, qint16 iYear, const QVariant &iMonth, const QString &sDwmc, const QString &sServer,
                               const QString &sLogin, const QString &sPassword, const QString &sDatabase)
{
    m_sZt = sZt;
    m_iYear = iYear;
    // A month that is no number becomes 0 through toInt().
    m_iMonth = to16(iMonth.toInt());
    m_sDwmc = sDwmc;
    m_sServer = sServer;
    m_sLogin = sLogin;
    m_sPassword = sPassword;
    m_sDatabase = sDatabase;
}

void clsPrintCore::GetRaskPara(QString &sZt, qint16 &iYear, QVariant &iMonth, QString &sDwmc, QString &sServer, QString &sLogin,
                               QString &sPassword, QString &sDatabase) const
{
    sZt = m_sZt;
    iYear = m_iYear;
    iMonth = QVariant::fromValue<qint16>(m_iMonth);
    sDwmc = m_sDwmc;
    sServer = m_sServer;
    sLogin = m_sLogin;
    sPassword = m_sPassword;
    sDatabase = m_sDatabase;
}

void clsPrintCore::SetOE(const qint16 &iOE)
{
    // The constructor resets this shared filter, so set it after the last print object has been
    // created.
    Library().iPageFilter = iOE;
}

const FlexGrid &clsPrintCore::grid() const
{
    // Set the grid before starting: PrepareOutput marks the object as started before it asks for
    // the grid, so a start that fails here cannot be repeated on the same object.
    if (!m_dataSource)
        throw EngineError(91, QStringLiteral("没有设置要打印的表格"));
    return *m_dataSource;
}

qint16 clsPrintCore::fixedRows() const
{
    // PrepareOutput refuses grids of more than 32767 rows, which keeps the cast in range.
    return qint16(grid().FixedRows());
}

} // namespace lantra
