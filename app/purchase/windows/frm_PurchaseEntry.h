// What the purchase order and purchase invoice entry windows share on top of the bill entry
// base: the head's date, number, department, material man, supplier and remark with their
// lookups, and the line grid of material, size and model, unit, quantity, price and amount
// (invoices add tax rate and tax) worked out by TPurchaseLineCalc as the cells are typed.
#pragma once

#include "cls_LinkUnit.h"
#include "cls_PurchaseLineCalc.h"
#include "frm_BillEntryWindow.h"
#include "fun_PurchasePrint.h"
#include "fun_PublicUnit.h"
#include "fun_PurchaseBills.h"
#include "fun_PurchaseStore.h"

#include <QLineEdit>
#include <QSet>
#include <functional>

class QLabel;
class QToolButton;

// The columns both grids share (invoices: ivcRate and ivcTax beyond).
enum TPurchaseEntryColumn { pcName = 0, pcSpec, pcUnit, pcQuantity, pcPrice, pcAmount };

class TPurchaseEntryWindow : public TBillEntryWindow {
    Q_OBJECT

public:
    QLabel *Label1 = nullptr, *labnian = nullptr, *labyue = nullptr, *labri = nullptr, *labzdr = nullptr;
    QLineEdit *edtdjrq = nullptr, *edtdjh = nullptr, *edtbm = nullptr, *edtywy = nullptr, *edtbz = nullptr;
    QToolButton *btnDjrq = nullptr;

    TInStoreRecords FLines;
    TBuMenInfo FDeptInfo;
    TCaiLiaoYuanInfo FClerkInfo;
    TGYSInfo FSupplierInfo;
    TCailiaoInfo FMaterialInfo;
    QString FDeptCode, FClerkCode, FSupplierCode;
    bool FEditMode = false; // the bill shown was loaded for change
    QString FEditNumber;
    QByteArray FEditStamp; // its stamp as loaded, or as this window's last save left it
    bool FKeep = false;    // a save for preview or print: the window is cleared after printing
    TPurchaseLineCalc FCalc{0, false};

    // The date labels take the date ("YYYY.MM.DD") unless it lies before the period's start.
    void SetBillDate(const QString &text);
    QString BillDate() const;
    void btnDjrqClick();
    void btninsertClick();
    void btnDeleteClick();
    virtual void RefreshTotals() = 0;

protected:
    TPurchaseEntryWindow(QWidget *parent, const QString &caption, const QString &inputMeansName, const QString &heading);

    // The date, the hidden date edit and its button, number, department, material man,
    // remark and maker under the heading; the derived window adds its own fields.
    void BuildCommonHead();
    // A head edit on the paper form.
    QLineEdit *HeadEdit(const char *name, int width, int maxLength = 0, bool readOnly = false);
    // The fixed captions of the paper form, made on the first call and kept in their order.
    QList<QLabel *> Captions(const QList<const char *> &texts);
    // Today, or the period's start when today lies before it.
    void ResetDate();
    // The cells of a row and the line's values shown again.
    TLineCells CellsOf(int row) const;
    void SetCells(int row, const TLineCells &cells);
    // The lookup of a head field: department, material man of the department, or supplier; next
    // is where the focus goes after a pick.
    void LookupDepartment(QWidget *next);
    void LookupClerk(QWidget *next);
    void LookupSupplier(QWidget *next, const std::function<void()> &picked = {});
    // The checks of the lines before a save: false after the message, with the editor on the cell.
    bool CheckLines();
    // Asks before a shown bill that differs from what was loaded or proposed is given up; true
    // to go on.
    bool MayAbandon();
    // 修改: once the shown bill may be given up, the number of a stored bill of the kind
    // (caption names it: "采购订单", "进货发票"), which must stand in the period and have been
    // made by this operator; false after the message or when the user gave up.
    bool AskBillToChange(TPurchaseBillKind kind, const QString &caption, const QString &label, const QString &tableSuffix, QString *number);
    // "当前查询业务期内没有符合条件的记录！", when a stored bill to change could not be read.
    void ShowNothingLoaded();
    // The supplier of a loaded bill's first line becomes the window's pick.
    void TakeSupplierOf(const TInStoreRecord &first);
    // A stored bill loaded for change: its number held fast, its maker, its lines shown with
    // rowTexts, and the editor on the first cell.
    void ShowLoadedBill(const QString &number, const QByteArray &stamp, const QString &maker,
                        const std::function<QStringList(const TInStoreRecord &)> &rowTexts);
    // The lines shown again in their rows from fromRow on (the rows above keep what their cells
    // show), then the totals.
    void ShowLines(const std::function<QStringList(const TInStoreRecord &)> &rowTexts, int fromRow = 1);
    // A head field that fails its check: the message ("错误" or "提示"), then the focus on it.
    bool RefuseHead(QLineEdit *edit, const char *text, bool error);
    // The paper form's first row from x: year, month and day each before its caption
    // (captions[0..2]), the date button, and the number at the right edge after captions[3].
    void PlaceDateAndNumber(const QList<QLabel *> &captions, int x, int top, int right);
    // The steps of a save before the window's own: "数据是否正确，保存否?", some lines, the
    // head (checkHead), the editor's text taken over, the lines' checks; then the head values
    // every line takes (date, number, department, material man, supplier, maker, remark).
    bool ReadyToSave(const std::function<bool()> &checkHead);
    // What a save hands the service about the stored bill the window changes.
    TPurchaseEditState EditState() const;
    // Shows a refused or failed save (a refusing step's own message first), the window keeping
    // its data; true when saved, the window then holding the stamp of what it saved.
    bool ShowSaveResult(const TServiceResult &result);
    // 预览 and 打印: saved first (not cleared), then printed from print(), then cleared.
    void PrintAfterSave(bool toPrinter, const std::function<bool()> &save, const std::function<void()> &print,
                        const std::function<void()> &clear);
    // Empties the picks, the head edits given and the lines; the date becomes today's and the
    // edit mode ends.
    void ClearCommon(const QList<QLineEdit *> &edits);
    // The window's size: the grid's width and the paper form's height down to the maker.
    void FitToForm(int minimumWidth);
    // The material of the lookup into the line of the row (a new line beyond the last).
    virtual void FillLineFromMaterial(int row);
    void ClearLines();
    QString RemarkToStore() const { return CleanRemark(edtbz->text(), TRemarkQuote::Typographic); }

    int LineCount() const override { return FLines.GetCount(); }
    // Quantity, price and amount (price and amount with or without tax as the invoice's price
    // mode shows them), and on invoices the tax rate, a percent kept as typed, and the tax.
    QList<TFigureEntry> FigureEntries() const override;
    // A figure the cell took works the line out; placing the editor on a cell, or a text
    // that is no figure, changes nothing.
    void ApplyCellEdit() override;
    bool ColumnKeyAllowed(int col, QChar key) const override;
    void MoveToNextCell() override;
    bool CellSpace() override;
    int ColumnLeftOf(int col) const override;
    int ColumnRightOf(int col) const override;
    QWidget *EditBelowGrid() const override { return edtbz; }
    bool HeadKeyPress(QLineEdit *edit, QKeyEvent *event) override;
    void CommitLookups() override;
    void ShowInputMeans() override;
    bool m_activated = false;
    QLineEdit *m_supplierEdit = nullptr; // the window's supplier name edit

private:
    // Lines whose amount the user gave and whose price was worked out from it; the others
    // hold the price the user gave (or none). A new quantity keeps what was given.
    QSet<const TInStoreRecord *> m_amountGiven;
    bool advanceRow();
    void pickedMaterial(int row);
    bool hasTax() const;
};

// A pick of the supplier lookup as the print head shows it.
TPrintSupplier PrintSupplierOf(const TGYSInfo &supplier);
