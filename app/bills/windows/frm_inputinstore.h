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
#include "frm_BillEntryWindow.h"

#include <QList>
#include <QPointer>

class QListWidget;
class TStringGrid;

class Tfrminputstore : public TBillEntryWindow {
    Q_OBJECT

public:
    explicit Tfrminputstore(QWidget *parent = nullptr);
    ~Tfrminputstore() override;

    // Tool bar.
    QToolButton *btnSelect, *btnNew, *btninsert, *btnSave, *btnDelete, *btnEdit, *btnPreview, *btnPrint, *btnNoTax,
        *btnYesTax, *btnSet;
    // Head and foot of the paper form.
    QLabel *Label1;
    QLineEdit *edtbm, *edtdjh, *edtckmc, *edtywy, *edtgys, *edtrklx, *edtbz, *edtdjrq;
    QLabel *labnian, *labyue, *labri, *labzdr;
    QToolButton *btnDjrq;
    QListWidget *lstrklx;
    QLabel *labslhj, *labjehj, *labsjsum, *labjshjbigsum, *labjshjsmallsum;

    // Window state.
    int FBillNoLength = 0;
    int FTaxInclusive = 0;
    TBuMenInfo FDeptInfo;
    TCangKuInfo FStoreInfo;
    TCailiaoInfo FMaterialInfo;
    TcangWeiInfo FPositionInfo;
    TCaiLiaoYuanInfo FMaterialManInfo;
    TGYSInfo FSupplierInfo;
    int FInTypeCode = 0;
    QList<int> FInTypeCodes;
    bool FAppendLine = true;
    std::unique_ptr<TInStoreClass> FBill;
    QString FDeptCode, FMaterialManCode, FSupplierCode, FStoreCode;
    QString FOperatorStore;
    bool FFromPurchaseOrder = false;
    bool FModifyMode = false;
    QString FLoadedBillNo;
    std::unique_ptr<TDataSet> FKitData;
    double FKitCount = 0;
    bool FPriceDeviates = false;

    // The line arithmetic over the grid and FBill's lines.
    TInStoreLineRules &Rules() { return *m_rules; }

    // --- head (5.110)
    void SetBillDate(const QString &text);
    QString GetInTypeName(int code);
    void LoadInTypes();
    void btnDjrqClick();
    void edtrklxEnter();
    void lstrklxAccept();

    // --- lines
    void btninsertClick();
    void btnDeleteClick();
    void btnNoTaxClick();
    void btnYesTaxClick();
    void RefreshTotals(int parts);
    void FillLineFromMaterial();

    // --- the bill's life
    void btnNewClick();
    void btnSaveClick();
    void btnEditClick();
    void btnPreviewClick();
    void btnPrintClick();
    void btnSelectClick();
    void btnSetClick();
    void ClearBill();
    void StartNewBill(bool readCounter);
    bool SaveBill(bool showSuccess);
    bool CheckBillHead();
    bool CheckBillLine(int index);
    bool LoadBill(const QString &number);
    bool PullPurchaseOrder(const QString &orderNumber);
    void AddKitLines();
    TStringGrid *BuildPrintHead();
    TStringGrid *BuildPrintLines();
    // The bill date as the lines take it, "YYYYMMDD".
    QString BillDate() const;

    void FormShow() override;
    void FormActivate() override;
    void FormClose() override;

    int LineCount() const override;

protected:
    void ApplyCellEdit() override;
    bool CellKeyAllowed(QChar key) const override;
    void MoveToNextCell() override;
    bool CellSpace() override;
    void UpdateCellHint() override;
    int ColumnLeftOf(int col) const override;
    int ColumnRightOf(int col) const override;
    QWidget *EditAboveGrid() const override;
    QWidget *EditBelowGrid() const override;
    bool HeadKeyPress(QLineEdit *edit, QKeyEvent *event) override;
    void CommitLookups() override;
    bool HasUnsavedBill() const override;
    bool HeadListOpen() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildHead();
    void layoutPanel();
    void paintRules();
    void setTaxTitles();
    void setTaxEntry(int taxInclusive);
    void lookupHead(QLineEdit *edit);
    void printBill(bool toPrinter);
    void showLineInRow(int row);
    // The fields a stored bill's row and a purchase order's row give a line alike.
    // The head and the rows from the lines just read; material cells with or without code.
    void showReadLines(bool withCode);
    void pickedMaterial(int row);
    bool usesBatch() const;

    std::unique_ptr<TInStoreLineRules> m_rules;
    bool m_activated = false;
};

// The window while it is open.
extern QPointer<Tfrminputstore> frminputstore;
