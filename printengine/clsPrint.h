// clsPrint: the print engine's public class. A caller creates one for each print or
// preview, hands it the connection and the names of the four scheme tables, the grid to
// print and any settings, adds head and foot lines and merged cells, and calls StartPreview
// or StartPrint; both return when the preview window, or the print dialog and the printing,
// are finished.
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
#include <memory>

namespace mv {
class Connection;
}

namespace lantra {

class DrawTarget;
struct TableContext;

class LANTRA_EXPORT clsPrint {
public:
    clsPrint();
    ~clsPrint();
    clsPrint(const clsPrint &) = delete;
    clsPrint &operator=(const clsPrint &) = delete;

    // ---- The public interface ------------------------------------------------------------

    // Run the start sequence and show the preview window, or the print dialog and print.
    // False when the start failed; ErrorDescription() then says why (nothing was shown).
    bool StartPreview();
    bool StartPrint();
    int ErrorNumber() const { return m_errNumber; }
    QString ErrorDescription() const { return m_errDescription; }

    void SetTable(const QString &sPrjName, const QString &sHeadName, const QString &sFootName,
                  const QString &sColName);
    void AddHead(const QString &sContent = QString(), bool bVisible = true, bool bPkg = true,
                 const QString &sFont = kDefaultFontSpec, qint16 iAlign = 0, double dLRDist = 0,
                 double dTopDist = 1, bool bRepHeadContent = false);
    void AddFoot(const QString &sContent = QString(), bool bVisible = true, bool bPkg = true,
                 const QString &sFont = kDefaultFontSpec, qint16 iAlign = 0, double dLRDist = 0,
                 double dBottomDist = 1, bool bRepFootContent = false);
    void AddMeger(qint16 iLY, qint16 iLX, qint16 iRY, qint16 iRX);
    void AddPageMeger(qint16 iLY, qint16 iLX, qint16 iRY, qint16 iRX);
    void AddCustomPaper(qint16 iPaperSize, const QString &sPaperName, double dPaperWidth,
                        double dPaperHeight);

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
    void SetRaskPara(const QString &sZt, qint16 iYear, const QVariant &iMonth, const QString &sDwmc,
                     const QString &sServer, const QString &sLogin, const QString &sPassword,
                     const QString &sDatabase = QStringLiteral("QuarnZW"));
    void SetOE(const qint16 &iOE);

    // ---- Members for the library's own windows -------------------------------------------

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
    void GetRaskPara(QString &sZt, qint16 &iYear, QVariant &iMonth, QString &sDwmc, QString &sServer,
                     QString &sLogin, QString &sPassword, QString &sDatabase) const;
    qint16 StartMode() const { return m_startMode; }
    const clsPrj &CurrentSettings() const { return m_prj; }
    clsPrj &CurrentSettings() { return m_prj; }
    const QStringList &RowList() const { return m_rowList; }

    // Scheme loading: a stored scheme number, -1 the report's default scheme, -2 the
    // caller's own settings.
    bool LoadScheme(const qint16 &iPrjID);

    // Start sequence and layout.
    void StartOutput(qint16 mode);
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

    // The renderer: pages fromPage to toPage onto the printer or a picture.
    void DrawPages(DrawTarget &target, qint16 fromPage, qint16 toPage, qint16 rowPages, double zoom);
    QString FormatCellNumber(const QString &text) const;
    bool IsInGridMerge(int row, int col) const;
    bool IsInPageMerge(int rel, int p, int c) const;

    // Scheme text file.
    void ExportSchemes();
    void ImportSchemes();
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
    void drawMergePiece(TableContext &ctx, const RectL &rect, const QString &font,
                        const QString &text, qint32 align);
    void InsetMergeFill(TableContext &ctx, RectL &rect) const;
    void applyFont(DrawTarget &target, const QString &spec, double zoom) const;
    void showProgress(qint16 page);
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
    int m_errNumber = 0;
    QString m_errDescription;
    // Report-system transfer parameters.
    QString m_sZt, m_sDwmc, m_sServer, m_sLogin, m_sPassword, m_sDatabase;
    qint16 m_iYear = 0;
    qint16 m_iMonth = 0;
};

} // namespace lantra
