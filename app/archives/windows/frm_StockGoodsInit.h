// The opening stock window "材料库存初始化": the opening stock of the current period is
// entered here for one store room at a time, as lines of material, position, batch, dates,
// shelf life, quantity, price and amount, and saved under a bill number as one opening
// bill. A saved bill can be loaded again (修改), changed and saved, or deleted (删单); lines
// can also be imported from a spreadsheet. The bills and their postings are
// fun_StockGoodsInit; the line grid with its cell editor and keys is
// frm_StockGoodsInit_Grid.cpp.
#pragma once

#include "frm_WorkWindow.h"
#include "cls_LinkUnit.h"
#include "dmd_DataModule.h"
#include "fun_OpeningWindows.h"
#include "fun_StockGoodsInit.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class TAdvStringGrid;
class TLantra;

class TfrmStockGoodsInit : public TWorkWindow {
    Q_OBJECT
public:
    // Columns of the line grid.
    enum GridColumn {
        colName = 0, colSpec, colUnit, colPosition, colBatch, colInDate, colProductionDate, colShelfLife,
        colQuantity, colPrice, colAmount, colCode, colCount
    };

    explicit TfrmStockGoodsInit(QWidget *parent = nullptr);
    ~TfrmStockGoodsInit() override;

    // Controls.
    QToolBar *ToolBar;
    QToolButton *btninsert;
    QToolButton *btnsave;
    QToolButton *btndelete;
    QToolButton *btnStyle;
    QToolButton *btnpreviw;
    QToolButton *btnprint;
    QToolButton *btnUpdate;
    QToolButton *btnDeleteBill;
    QToolButton *btn_dr;
    QToolButton *btnclose;
    QWidget *pnlInStoreInput;
    QLabel *labTitle;
    QFrame *lineTitle;
    QLabel *labnian;
    QLabel *labyue;
    QLabel *labri;
    QToolButton *btnGjrq;
    QLineEdit *edtDjh;
    QLineEdit *edtCkmc;
    TAdvStringGrid *sgdinput;
    QLabel *labslsum;
    QLabel *labjesum;
    QLabel *labZdr;
    QLineEdit *edtCELLS;
    QLineEdit *edtdate;

    // Window state.
    QString BatchFlag;                  // PCHS: "1" batch mode
    quint8 LookupMode = 1;              // 0 code, 1 name, 2 article number, 3 barcode
    QString InputMeansText;             // "bm", "mc", "hh", "tm"
    QString EntryStoreCode;
    QString EntryStoreName;
    QString BoundStoreCode;
    QString BoundStoreName;
    QString BillNo;
    bool Editing = false;
    int CurCol = 0;
    int CurRow = 1;
    TCailiaoInfo MaterialResult;
    TCangKuInfo StoreResult;
    TcangWeiInfo PositionResult;
    std::unique_ptr<TLink> Link;
    std::unique_ptr<TLantra> Printer;
    std::unique_ptr<TDataSet> ScratchSet;
    std::unique_ptr<TDataSet> BillSet;
    TDataSet adoDS;
    std::optional<QString> RightCode;   // the opener's right code, for the exit time

    bool BatchMode() const { return BatchFlag == QLatin1String("1"); }
    bool UsePositions() const;
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);
    // Rows 1 and below whose column 0 holds text.
    bool IsLine(int row) const;

    // Handlers.
    void FormCreate();
    void FormShow() override;
    void FormActivate() override;
    bool FormKeyDown(QKeyEvent *event);
    bool FormCloseQuery() override;
    void FormClose() override;
    // Keys of the grid and its cell editor; true when the key was used up.
    bool sgdinputKeyDown(int key);
    void sgdinputMouseDown(int col, int row);
    bool edtCELLSKeyPress(QChar key);
    void edtCELLSChange();
    void edtCkmcKeyDown(int key);
    void edtDjhChange();
    void btnGjrqClick();
    void btnStyleClick();
    void btninsertClick();
    void btndeleteClick();
    void btnsaveClick();
    void btnUpdateClick();
    void btnDeleteBillClick();
    void btn_drClick();
    void btnpreviwClick() { PrintOpeningStock(false); }
    void btnprintClick() { PrintOpeningStock(true); }

    // Operations.
    void PlaceCellEditor();
    void SetCellEditRules();
    bool CommitCell(int column);
    void MoveToNextRow();
    void ClearEntry();
    double SumQuantity() const;
    double SumAmount() const;
    void RefreshTotals();
    void ApplyBatchColumns();
    void LoadOperatorStoreRoom();
    void PrintOpeningStock(bool toPrinter);
    static bool IsDottedDate(const QString &text);
    static QString DottedDateToCompact(const QString &text);
    // "YYYYMMDD" as the window shows a date, "YYYY.MM.DD"; empty stays empty.
    static QString CompactDateToDotted(const QString &text);

    bool ProposeBillNumber();
    void StoreLastBillNumber();
    bool HasMaterialLines() const;
    bool HasDuplicateLines();
    bool HasIncompleteLines() const;
    // 0 saved, 2 database error, 3 bill number exists.
    int SaveOpeningStock();
    bool LoadOpeningBill(const QString &number);
    void ShowOpeningBill();
    QString GetMaterialSpec(const QString &code);
    // The lines of the grid as the save writes them.
    QList<TOpeningStockLine> GridLines() const;
    // The rows of the loaded bill, as a change or delete takes them back out.
    QList<TOpeningStoredLine> LoadedLines() const;
    QString OpeningDate() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildGrid();
    void LayoutPanel();
    // Applies a lookup's pick now when it settled at once, or when its list closes, and
    // then moves on from the column as Enter does.
    void FinishLookup(int column, int row, const std::function<void()> &apply);
    // Narrows or widens a column by the pixels.
    void ChangeColWidth(int col, int delta);
    void SetLookupMode(quint8 mode);
    // A date the editor holds, taken into its cell before a save or a print; false when it is
    // badly formed (its message shown).
    bool CommitTypedDate();

    TOpeningHead m_head;
    TOpeningFrame m_frame;
    bool m_activated = false;
    bool m_committing = false;
    bool m_lookupPending = false;     // a lookup list of the grid is open
};

// The window while it is open.
extern QPointer<TfrmStockGoodsInit> frmStockGoodsInit;
