// clsPrintCore: the paging core of the print engine, without a window. It holds a print's
// settings, head and foot lines, merged cells and column attributes, lays a grid out over
// column and row pages, loads and stores print schemes, reads and writes scheme files and
// draws any range of pages onto a drawing surface (a preview picture, a printer, a PDF).
// Progress goes to a callback and failures come back as results; the windows of the
// library (clsPrint in Lantra) show them.
#pragma once

#include "FlexGrid.h"
#include "LantraGlobal.h"
#include "clsValues.h"
#include "mdlMain.h"
#include "mdlPrint.h"
#include "mdlPrintOther.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace mv {
class Connection;
}

namespace lantra {

// The words a table's last row on a page and its first row on the next carry when it runs on
// over the page break.
inline const QString kCarryToNext = QStringLiteral("转_下_页");
inline const QString kCarryFromPrevious = QStringLiteral("承_上_页");

class DrawTarget;
struct TableContext;

// What a step of the scheme file came to, with the message the user reads and how it is
// shown (caption, and a warning rather than an information icon).
struct LANTRACORE_EXPORT SchemeFileResult {
    enum Outcome { Done, NothingToExport, Failed };
    Outcome outcome = Done;
    QString message;
    QString caption;
    bool warning = false;
    QStringList names; // an import: the names the schemes were stored under, in file order
    bool ok() const { return outcome == Done; }
};

// Called before each page a run draws, with that page and the last page of the run; false
// cancels the run before the page (the cancel flag is then set, as the stop commands set it).
using PageProgress = std::function<bool(int page, int pages)>;

// What a run of pages came to: an error of the engine or the printer, or nothing.
struct LANTRACORE_EXPORT DrawOutcome {
    int errNumber = 0;
    QString errDescription;
    bool cancelled = false;
    bool failed() const { return errNumber != 0; }
};

// A head or foot text as it shows on page `page` of `pages`: the first "<当前页号>" becomes
// the page number and the first "<总页号>" the page count; later ones stay as written.
LANTRACORE_EXPORT QString PageMarksFilled(QString text, int page, int pages);

class LANTRACORE_EXPORT clsPrintCore {
public:
    clsPrintCore();
    virtual ~clsPrintCore();
    clsPrintCore(const clsPrintCore &) = delete;
    clsPrintCore &operator=(const clsPrintCore &) = delete;

    // ---- The public interface ------------------------------------------------------------

    void SetTable(const QString &sPrjName, const QString &sHeadName, const QString &sFootName, const QString &sColName);
    void AddHead(const QString &sContent = QString(), bool bVisible = true, bool bPkg = true, const QString &sFont = kDefaultFontSpec,
                 qint16 iAlign = 0, double dLRDist = 0, double dTopDist = 1, bool bRepHeadContent = false);
    void AddFoot(const QString &sContent = QString(), bool bVisible = true, bool bPkg = true, const QString &sFont = kDefaultFontSpec,
                 qint16 iAlign = 0, double dLRDist = 0, double dBottomDist = 1, bool bRepFootContent = false);
    void AddMeger(qint16 iLY, qint16 iLX, qint16 iRY, qint16 iRX);
    void AddPageMeger(qint16 iLY, qint16 iLX, qint16 iRY, qint16 iRX);
    void AddCustomPaper(qint16 iPaperSize, const QString &sPaperName, double dPaperWidth, double dPaperHeight);

    qint16 Rows() const { return m_prj.iRows; }
    void setRows(qint16 v) { m_prj.iRows = v; }
    bool SpRow() const { return m_prj.bSpRow; }
    void setSpRow(bool v) { m_prj.bSpRow = v; }
    double FixHeight() const { return m_prj.dFixHeight; }
    void setFixHeight(double v) { m_prj.dFixHeight = v; }
    qint16 Forms() const { return m_prj.iForms; }
    void setForms(qint16 v) { m_prj.iForms = v; }
    double FormDist() const { return m_prj.dFormDist; }
    void setFormDist(double v) { m_prj.dFormDist = v; }
    qint16 FixCols() const { return m_prj.iFixCols; }
    void setFixCols(qint16 v) { m_prj.iFixCols = v; }
    bool PageHead() const { return m_prj.bPageHead; }
    void setPageHead(bool v) { m_prj.bPageHead = v; }
    bool PageFoot() const { return m_prj.bPageFoot; }
    void setPageFoot(bool v) { m_prj.bPageFoot = v; }
    bool PreNext() const { return m_prj.bPreNext; }
    void setPreNext(bool v) { m_prj.bPreNext = v; }
    qint16 PreNextCol() const { return m_prj.iPreNextCol; }
    void setPreNextCol(qint16 v) { m_prj.iPreNextCol = v; }
    bool Zero() const { return m_prj.bZero; }
    void setZero(bool v) { m_prj.bZero = v; }
    bool Thousand() const { return m_prj.bThousand; }
    void setThousand(bool v) { m_prj.bThousand = v; }
    double FormTop() const { return m_prj.dFormTop; }
    void setFormTop(double v) { m_prj.dFormTop = v; }
    double FormBottom() const { return m_prj.dFormBottom; }
    void setFormBottom(double v) { m_prj.dFormBottom = v; }
    double FormLeft() const { return m_prj.dFormLeft; }
    void setFormLeft(double v) { m_prj.dFormLeft = v; }
    double FormRight() const { return m_prj.dFormRight; }
    void setFormRight(double v) { m_prj.dFormRight = v; }
    QString ColHeadFont() const { return m_prj.sColHeadFont; }
    void setColHeadFont(const QString &v) { m_prj.sColHeadFont = v; }
    QString DataFont() const { return m_prj.sDataFont; }
    void setDataFont(const QString &v) { m_prj.sDataFont = v; }
    bool Pkg() const { return m_prj.bPkg; }
    void setPkg(bool v) { m_prj.bPkg = v; }
    double SalaryHeight() const { return m_prj.dSalaryHeight; }
    void setSalaryHeight(double v) { m_prj.dSalaryHeight = v; }
    qint16 FormID() const { return m_formID; }
    void setFormID(qint16 v) { m_formID = v; }
    std::shared_ptr<FlexGrid> DataSource() const { return m_dataSource; }
    void setDataSource(std::shared_ptr<FlexGrid> grid) { m_dataSource = std::move(grid); }
    std::shared_ptr<FlexGrid> HeadDataSource() const { return m_headDataSource; }
    void setHeadDataSource(std::shared_ptr<FlexGrid> grid) { m_headDataSource = std::move(grid); }
    bool SpaceRowIsNewPage() const { return m_spaceRowIsNewPage; }
    void setSpaceRowIsNewPage(bool v) { m_spaceRowIsNewPage = v; }
    qint16 ColOfSpace() const { return m_colOfSpace; }
    void setColOfSpace(qint16 v) { m_colOfSpace = v; }
    bool Mr() const { return m_mr; }
    void setMr(bool v) { m_mr = v; }
    bool ChangeRows() const { return m_changeRows; }
    void setChangeRows(bool v) { m_changeRows = v; }
    bool ChangePreNext() const { return m_changePreNext; }
    void setChangePreNext(bool v) { m_changePreNext = v; }
    bool SalaryWay() const { return m_salaryWay; }
    void setSalaryWay(bool v) { m_salaryWay = v; }
    double PaperWidth() const { return m_prj.dPara1; }
    void setPaperWidth(double v) { m_prj.dPara1 = v; }
    double PaperHeight() const { return m_prj.dPara2; }
    void setPaperHeight(double v) { m_prj.dPara2 = v; }
    // 16-bit on the interface: a stored value outside that range raises the overflow error.
    qint16 PaperSize() const;
    void setPaperSize(qint16 v) { m_prj.iPara3 = v; }
    qint16 Orientation() const;
    void setOrientation(qint16 v) { m_prj.iPara4 = v; }
    bool ShowPrintParaDialog() const { return m_showPrintParaDialog; }
    void setShowPrintParaDialog(bool v) { m_showPrintParaDialog = v; }
    // The connection and the table names belong to the whole library.
    void setAdoDBConnect(mv::Connection *conn);
    void setDBPrjName(const QString &name);
    void setDBHeadName(const QString &name);
    void setDBFootName(const QString &name);
    void setDBColName(const QString &name);
    void SetRaskPara(const QString &sZt, qint16 iYear, const QVariant &iMonth, const QString &sDwmc, const QString &sServer,
                     const QString &sLogin, const QString &sPassword, const QString &sDatabase = QStringLiteral("QuarnZW"));
    void SetOE(const qint16 &iOE);

    // ---- Members for the library's own windows and the core's users --------------------

    void SetColPageCount(qint16 count) { m_colPageCount = count; }
    void GetColPageCount(qint16 &count) const { count = m_colPageCount; }
    qint16 GetColPageCount() const { return m_colPageCount; }
    void SetColAttrs(const ColAttrList &list) { m_colAttrs = list; }
    ColAttrList &GetColAttrs() { return m_colAttrs; }
    void SetHeads(const HeadFootList &list) { m_heads = list; }
    HeadFootList &GetHeads() { return m_heads; }
    void SetFoots(const HeadFootList &list) { m_foots = list; }
    HeadFootList &GetFoots() { return m_foots; }
    void SetMegers(const MegerList &list) { m_megers = list; }
    MegerList &GetMegers() { return m_megers; }
    MegerList &GetPageMegers() { return m_pageMegers; }
    void SetCustomPapers(const PaperList &list) { m_customPapers = list; }
    PaperList &GetCustomPapers() { return m_customPapers; }
    double GetHeadRowHeight() const { return m_headRowHeight; }
    double GetDataRowHeight() const { return m_dataRowHeight; }
    void SetDefPrj(bool v) { m_prj.bDefPrj = v; }
    void GetDefPrj(bool &v) const { v = m_prj.bDefPrj; }
    bool GetDefPrj() const { return m_prj.bDefPrj; }
    void SetCancelPrint(bool v) { m_cancel = v; }
    void GetCancelPrint(bool &v) const { v = m_cancel; }
    bool GetCancelPrint() const { return m_cancel; }
    void GetRaskPara(QString &sZt, qint16 &iYear, QVariant &iMonth, QString &sDwmc, QString &sServer, QString &sLogin, QString &sPassword,
                     QString &sDatabase) const;
    qint16 StartMode() const { return m_startMode; }
    const clsPrj &CurrentSettings() const { return m_prj; }
    clsPrj &CurrentSettings() { return m_prj; }
    const QStringList &RowList() const { return m_rowList; }

    // Scheme loading: a stored scheme number, -1 the report's default scheme, -2 the
    // caller's own settings. False when nothing was loaded; *databaseError is set when the
    // reason was a failing database (the windows then say "数据库错误！").
    bool LoadScheme(const qint16 &iPrjID, bool *databaseError);

    // The start sequence without its windows (mode 0 preview, 1 print): the grid's
    // columns spread over column pages, the scheme (the report's default one, else the
    // caller's settings), the column pages and the row list. Raises EngineError or
    // mv::DbError; a scheme lookup that failed on the database is remembered for
    // TakeSchemeDatabaseError(). The columns are left unfitted to the paper.
    void PrepareOutput(qint16 mode);
    // True once when the last PrepareOutput met a database error loading the default scheme.
    bool TakeSchemeDatabaseError();
    // The printable width of the paper in millimetres: paper width less the side margins.
    double PrintableWidth() const;
    // Column pages times row pages; raises the overflow error beyond 32767.
    qint16 CountTotalPages() const;
    // PrepareOutput for a print, the columns fitted to the paper; the pages of the print.
    int LayOut();

    // The paper of the printer (CurrentPrinterPaper) as the engine's paper, in portrait
    // sense, with its code and orientation.
    void TakePrinterPaper();

    // Layout.
    void AddColAttr(double width, qint16 align, qint16 headAlign, qint16 page);
    void FitColumnsToWidth(double width);
    qint16 CountColPages(const ColAttrList &list) const;
    void BuildRowList();
    qint16 CountRowPages() const;
    void BackupSettings();

    // Pagination of the row list (indexes from 1).
    qint16 GetPageFirstRow(qint16 p, qint16 t, qint16 &gFirst) const;
    qint16 CountPageTables(qint16 p) const;
    qint16 GetTableLastRow(qint16 firstRow, qint16 gFirst, qint16 &gLast) const;
    void GetGroupPageNumbers(qint16 firstRow, qint16 &curTable, qint16 &totalTables) const;

    // The renderer: pages fromPage to toPage onto a drawing surface (a picture, the printer,
    // a PDF). The progress callback runs before each page; an error ends the run and comes
    // back in the outcome.
    DrawOutcome RenderPages(DrawTarget &target, qint16 fromPage, qint16 toPage, double zoom, const PageProgress &progress = {});
    QString FormatCellNumber(const QString &text) const;
    bool IsInGridMerge(int row, int col) const;
    bool IsInPageMerge(int rel, int p, int c) const;

    // Scheme text file (the block layout in clsPrint_SchemeFile.cpp). The texts build the
    // blocks of the current settings under a name and of the stored schemes the condition
    // selects; the file routines write and read a whole file, all or nothing.
    QString CurrentSchemeText(const QString &name) const;
    SchemeFileResult StoredSchemesText(const QString &condition, QString &text) const;
    SchemeFileResult WriteSchemeFile(const QString &path, const QString &text) const;
    SchemeFileResult ImportSchemeFile(const QString &path);
    QString MakeUniquePrjName(int report, const QString &quotedName);

private:
    friend struct TableContext;
    void drawTable(TableContext &ctx);
    void drawHeadsFoots(TableContext &ctx, bool heads);
    void drawHorizontalLines(TableContext &ctx);
    void drawVerticalLines(TableContext &ctx);
    void drawColumnHeads(TableContext &ctx);
    void drawDataCells(TableContext &ctx);
    void drawStripCells(TableContext &ctx);
    void drawMerges(TableContext &ctx);
    void drawMergePiece(TableContext &ctx, const RectL &rect, const QString &font, const QString &text, qint32 align);
    void InsetMergeFill(TableContext &ctx, RectL &rect) const;
    void applyFont(DrawTarget &target, const QString &spec, double zoom) const;
    const FlexGrid &grid() const;
    bool isBlank(int index) const;
    const QString &entry(int index) const;
    qint16 fixedRows() const;

    clsPrj m_prj;
    std::unique_ptr<clsPrj> m_backupPrj;
    HeadFootList m_heads, m_foots, m_backupHeads, m_backupFoots;
    MegerList m_megers, m_pageMegers;
    ColAttrList m_colAttrs, m_backupColAttrs;
    PaperList m_customPapers;
    QStringList m_rowList;
    qint16 m_colPageCount = 1;
    qint16 m_startMode = 0;
    bool m_cancel = false;
    double m_headRowHeight = 0;
    double m_dataRowHeight = 0;
    qint16 m_formID = 0;
    std::shared_ptr<FlexGrid> m_dataSource;
    std::shared_ptr<FlexGrid> m_headDataSource;
    bool m_spaceRowIsNewPage = false;
    bool m_mr = false;
    bool m_changeRows = true;
    bool m_changePreNext = true;
    bool m_salaryWay = false;
    bool m_showPrintParaDialog = true;
    qint16 m_colOfSpace = 0;
    bool m_started = false;
    bool m_schemeDbError = false;
    // Report-system transfer parameters.
    QString m_sZt, m_sDwmc, m_sServer, m_sLogin, m_sPassword, m_sDatabase;
    qint16 m_iYear = 0;
    qint16 m_iMonth = 0;
};

} // namespace lantra
