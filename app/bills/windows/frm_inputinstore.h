// The in-store bill entry window "入库单录入": one material in-store bill at a time, a head
// (date, number, department, store room, material man, supplier, in-store type, remark)
// over lines of material, unit, position, batch, quantity, price, amount, tax rate and tax,
// with the running totals and the grand total in Chinese capitals.
//
// The head, its lookups and keys are frm_inputinstore.cpp; the line grid's cells and keys
// frm_inputinstore_Lines.cpp (the arithmetic itself is TInStoreLineRules); the bill's life
// (numbers, change, save, preview and print, purchase orders, kits) frm_inputinstore_Bill.cpp.
#pragma once

#include "cls_BillObjects.h"
#include "frm_PaperBillWindow.h"

#include <QList>
#include <QPointer>

class QListWidget;
class TStringGrid;

class Tfrminputstore : public TPaperBillWindow {
    Q_OBJECT

public:
    explicit Tfrminputstore(QWidget *parent = nullptr);
    ~Tfrminputstore() override;

    // Tool bar.
    QToolButton *btnSelect, *btninsert, *btnNoTax, *btnYesTax, *btnSet;
    // The head and foot of the paper form besides the common parts.
    QLineEdit *edtbm, *edtckmc, *edtywy, *edtgys, *edtrklx;
    QListWidget *lstrklx;
    QLabel *labsjsum, *labjshjbigsum, *labjshjsmallsum;

    // Window state.
    int FTaxInclusive = 0;
    TBuMenInfo FDeptInfo;
    TCangKuInfo FStoreInfo;
    TCaiLiaoYuanInfo FMaterialManInfo;
    TGYSInfo FSupplierInfo;
    int FInTypeCode = 0;
    QList<int> FInTypeCodes;
    std::unique_ptr<TInStoreClass> FBill;
    QString FDeptCode, FMaterialManCode, FSupplierCode, FStoreCode;
    bool FFromPurchaseOrder = false;
    std::unique_ptr<TDataSet> FKitData;
    double FKitCount = 0;
    bool FPriceDeviates = false;

    // The line arithmetic over the grid and FBill's lines.
    TInStoreLineRules &Rules() { return *m_rules; }

    // --- head (5.110)
    void LoadInTypes();
    void edtrklxEnter();

    // --- lines
    void btninsertClick();
    void btnDeleteClick();
    void btnNoTaxClick();
    void btnYesTaxClick();
    void RefreshTotals(int parts);
    void FillLineFromMaterial();

    // --- the bill's life
    void btnSaveClick();
    void btnEditClick();
    void btnSelectClick();
    void btnSetClick();
    void ClearBill() override;
    void StartNewBill(bool readCounter) override;
    bool SaveBill(bool showSuccess) override;
    bool CheckBillHead();
    bool CheckBillLine(int index);
    bool LoadBill(const QString &number) override;
    bool PullPurchaseOrder(const QString &orderNumber);
    void AddKitLines();
    TStringGrid *BuildPrintHead() override;
    TStringGrid *BuildPrintLines() override;

    void FormClose() override;

    int LineCount() const override;

protected:
    void ApplyCellEdit() override;
    bool ColumnKeyAllowed(int col, QChar key) const override;
    // Quantity, price and amount (without or with tax, as the prices are entered), tax rate
    // (a plain number, kept as typed) and tax.
    QList<TFigureEntry> FigureEntries() const override;
    void MoveToNextCell() override;
    bool CellSpace() override;
    void UpdateCellHint() override;
    int ColumnLeftOf(int col) const override;
    int ColumnRightOf(int col) const override;
    QWidget *EditAboveGrid() const override;
    QWidget *EditBelowGrid() const override;
    bool HeadKeyPress(QLineEdit *edit, QKeyEvent *event) override;
    void CommitLookups() override;
    void TypePicked(QListWidget *list, int row) override;
    void layoutPanel() override;
    void PaintForm() override;
    int NumberKind() const override;
    QWidget *FirstHeadEdit() const override;
    void TakeOperatorStore(const QString &code, const QString &name) override;
    QString PrintTitle() const override { return QStringLiteral("入库单"); }

private:
    void buildHead();
    void setTaxTitles();
    void setTaxEntry(int taxInclusive);
    void lookupHead(QLineEdit *edit);
    void showLineInRow(int row);
    // The standard quantity of the hint: of the figure being typed into the quantity, else the line's.
    double typedStandardQuantity(const TInStoreRecord &line) const;
    // The head and the rows from the lines just read; material cells with or without code.
    void showReadLines(bool withCode);
    void pickedMaterial(int row);
    bool usesBatch() const;
    // Where Enter from the unit leads: position, batch or quantity, as the columns are in use.
    int columnAfterUnit() const;

    std::unique_ptr<TInStoreLineRules> m_rules;
};

// The window while it is open.
extern QPointer<Tfrminputstore> frminputstore;
