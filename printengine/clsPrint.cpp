#include "clsPrint.h"

#include "Database.h"
#include "Printer.h"

#include <limits>

namespace lantra {

clsPrint::clsPrint()
{
    m_prj.iRows = 30;
    m_prj.bSpRow = true;
    m_prj.dFixHeight = 0;
    m_prj.iForms = 1;
    m_prj.dFormDist = 20;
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
    Printer &printer = Printer::instance();
    const qint16 orientation = printer.Orientation();
    if (orientation == 1) {
        m_prj.dPara1 = printer.Width() / kTwipsPerMm;
        m_prj.dPara2 = printer.Height() / kTwipsPerMm;
    } else {
        m_prj.dPara1 = printer.Height() / kTwipsPerMm;
        m_prj.dPara2 = printer.Width() / kTwipsPerMm;
    }
    m_prj.iPara3 = printer.PaperSize();
    m_prj.iPara4 = orientation;

    m_colPageCount = 1;
    m_spaceRowIsNewPage = false;
    m_colOfSpace = 0;
    m_mr = false;
    m_cancel = false;
    m_changeRows = true;
    m_changePreNext = true;
    m_salaryWay = false;
    m_showPrintParaDialog = true;

    // Every new object turns the odd/even filter back to all pages.
    Library().iPageFilter = 0;
}

clsPrint::~clsPrint()
{
    m_rowList.clear();
}

bool clsPrint::StartPreview()
{
    m_errNumber = 0;
    m_errDescription.clear();
    try {
        StartOutput(0);
        return true;
    } catch (const EngineError &e) {
        m_errNumber = e.number();
        m_errDescription = e.description();
    } catch (const mv::DbError &e) {
        m_errNumber = errDatabase;
        m_errDescription = e.message();
    }
    return false;
}

bool clsPrint::StartPrint()
{
    m_errNumber = 0;
    m_errDescription.clear();
    try {
        StartOutput(1);
        return true;
    } catch (const EngineError &e) {
        m_errNumber = e.number();
        m_errDescription = e.description();
    } catch (const mv::DbError &e) {
        m_errNumber = errDatabase;
        m_errDescription = e.message();
    }
    return false;
}

void clsPrint::SetTable(const QString &sPrjName, const QString &sHeadName, const QString &sFootName,
                        const QString &sColName)
{
    LibraryState &lib = Library();
    lib.prjTable = sPrjName;
    lib.headTable = sHeadName;
    lib.footTable = sFootName;
    lib.colTable = sColName;
}

void clsPrint::setAdoDBConnect(mv::Connection *conn)
{
    Library().conn = conn;
}

void clsPrint::setDBPrjName(const QString &name)
{
    Library().prjTable = name;
}

void clsPrint::setDBHeadName(const QString &name)
{
    Library().headTable = name;
}

void clsPrint::setDBFootName(const QString &name)
{
    Library().footTable = name;
}

void clsPrint::setDBColName(const QString &name)
{
    Library().colTable = name;
}

void clsPrint::AddHead(const QString &sContent, bool bVisible, bool bPkg, const QString &sFont,
                       qint16 iAlign, double dLRDist, double dTopDist, bool bRepHeadContent)
{
    clsHeadFoot line;
    line.sContent = sContent;
    line.bVisible = bVisible;
    line.bPkg = bPkg;
    line.sFont = sFont;
    line.iAlign = iAlign;
    line.dLRDist = dLRDist;
    line.dBottomDist = dTopDist;
    line.bReplaceContent = bRepHeadContent;
    m_heads.append(line);
}

void clsPrint::AddFoot(const QString &sContent, bool bVisible, bool bPkg, const QString &sFont,
                       qint16 iAlign, double dLRDist, double dBottomDist, bool bRepFootContent)
{
    clsHeadFoot line;
    line.sContent = sContent;
    line.bVisible = bVisible;
    line.bPkg = bPkg;
    line.sFont = sFont;
    line.iAlign = iAlign;
    line.dLRDist = dLRDist;
    line.dBottomDist = dBottomDist;
    line.bReplaceContent = bRepFootContent;
    m_foots.append(line);
}

void clsPrint::AddMeger(qint16 iLY, qint16 iLX, qint16 iRY, qint16 iRX)
{
    clsMeger m;
    m.LY = iLY;
    m.LX = iLX;
    m.RY = iRY;
    m.RX = iRX;
    m_megers.append(m);
}

void clsPrint::AddPageMeger(qint16 iLY, qint16 iLX, qint16 iRY, qint16 iRX)
{
    clsMeger m;
    m.LY = iLY;
    m.LX = iLX;
    m.RY = iRY;
    m.RX = iRX;
    m_pageMegers.append(m);
}

void clsPrint::AddCustomPaper(qint16 iPaperSize, const QString &sPaperName, double dPaperWidth,
                              double dPaperHeight)
{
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
    if (v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max())
        raiseOverflow();
    return qint16(v);
}

} // namespace

qint16 clsPrint::PaperSize() const
{
    return to16(m_prj.iPara3);
}

qint16 clsPrint::Orientation() const
{
    return to16(m_prj.iPara4);
}

void clsPrint::SetRaskPara(const QString &sZt, qint16 iYear, const QVariant &iMonth,
                           const QString &sDwmc, const QString &sServer, const QString &sLogin,
                           const QString &sPassword, const QString &sDatabase)
{
    m_sZt = sZt;
    m_iYear = iYear;
    m_iMonth = to16(iMonth.toInt());
    m_sDwmc = sDwmc;
    m_sServer = sServer;
    m_sLogin = sLogin;
    m_sPassword = sPassword;
    m_sDatabase = sDatabase;
}

void clsPrint::GetRaskPara(QString &sZt, qint16 &iYear, QVariant &iMonth, QString &sDwmc,
                           QString &sServer, QString &sLogin, QString &sPassword,
                           QString &sDatabase) const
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

void clsPrint::SetOE(const qint16 &iOE)
{
    Library().iPageFilter = iOE;
}

const FlexGrid &clsPrint::grid() const
{
    if (!m_dataSource)
        throw EngineError(91, QStringLiteral("没有设置要打印的表格"));
    return *m_dataSource;
}

qint16 clsPrint::fixedRows() const
{
    return qint16(grid().FixedRows());
}

} // namespace lantra
