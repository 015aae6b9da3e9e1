// The opening stock window "材料库存初始化": the opening stock of the current period is
// entered here for one store room at a time, as lines of material, position, batch, dates,
// shelf life, quantity, price and amount, and saved under a bill number as one opening
// bill. A saved bill can be loaded again (修改), changed and saved, or deleted (删单); lines
// can also be imported from a spreadsheet. A save or delete that fails or is refused leaves
// the window as it was, the called-up bill still called up. The bills and their postings are
// fun_StockGoodsInit; the line grid with its cell editor and keys is
// frm_StockGoodsInit_Grid.cpp.
#pragma once

#include "frm_OpeningEntryWindow.h"
#include "fun_StockGoodsInit.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QFrame;

class TfrmStockGoodsInit : public TOpeningEntryWindow {
    Q_OBJECT
public:
    // Columns of the line grid.
    enum GridColumn {
        colName = 0,
        colSpec,
        colUnit,
        colPosition,
        colBatch,
        colInDate,
        colProductionDate,
        colShelfLife,
        colQuantity,
        colPrice,
        colAmount,
        colCode,
        colCount
    };

    explicit TfrmStockGoodsInit(QWidget *parent = nullptr);
    ~TfrmStockGoodsInit() override;

    // The figure cells of the grid: the shelf life (in days) where its column is shown, then
    // the quantity, the price and the amount.
    static QList<TFigureEntry> FigureColumns(bool shelfLifeShown);
    QList<TFigureEntry> FigureEntries() const override;

    // Controls besides the opening window's.
    QToolButton *btnStyle;
    QToolButton *btn_dr;
    QWidget *pnlInStoreInput;
    QFrame *lineTitle;
    QLineEdit *edtCkmc;
    QLabel *labslsum;
    QLabel *labjesum;

    // Window state.
    QString BatchFlag;      // PCHS: "1" batch mode
    quint8 LookupMode = 1;  // 0 code, 1 name, 2 article number, 3 barcode
    QString InputMeansText; // "bm", "mc", "hh", "tm"
    QString EntryStoreCode;
    QString EntryStoreName;
    QString BoundStoreCode;
    QString BoundStoreName;
    TCailiaoInfo MaterialResult;
    TCangKuInfo StoreResult;
    TcangWeiInfo PositionResult;
    std::unique_ptr<TDataSet> BillSet;
    // The called-up bill (while Editing): its number and the stamp of its rows as loaded.
    TOpeningLoadedBill Loaded;
    TDataSet adoDS;

    bool BatchMode() const { return BatchFlag == QLatin1String("1"); }
    bool UsePositions() const;
    void SetCell(int col, int row, const QString &text);
    // Rows 1 and below whose column 0 holds text.
    bool IsLine(int row) const override;

    // Handlers.
    void FormCreate();
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    // Keys of the grid and its cell editor; true when the key was used up.
    bool sgdinputKeyDown(int key) override;
    void sgdinputMouseDown(int col, int row, Qt::MouseButton button = Qt::LeftButton) override;
    bool edtCELLSKeyPress(QChar key) override;
    void edtCELLSChange() override;
    void edtCkmcKeyDown(int key);
    void btnStyleClick();
    void btninsertClick() override;
    void btndeleteClick() override;
    void btnsaveClick() override;
    void btnUpdateClick() override;
    void btnDeleteBillClick() override;
    void btn_drClick();
    void btnpreviwClick() override { PrintOpeningStock(false); }
    void btnprintClick() override { PrintOpeningStock(true); }

    // Operations.
    void PlaceCellEditor() override;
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
    static QString DottedDateToCompact(const QString &text) { return DateToCompact(text); }
    // "YYYYMMDD" as the window shows a date, "YYYY.MM.DD"; empty stays empty.
    static QString CompactDateToDotted(const QString &text) { return CompactToDotted(text); }

    bool ProposeBillNumber() override;
    void StoreLastBillNumber();
    bool HasMaterialLines() const { return HasLines(); }
    bool HasDuplicateLines();
    bool HasIncompleteLines() const;
    // 0 saved, 2 database error, 3 bill number exists, 4 the called-up bill changed meanwhile;
    // each but 0 has shown its message.
    bool SaveOpeningStock();
    bool LoadOpeningBill(const QString &number);
    void ShowOpeningBill();
    QString GetMaterialSpec(const QString &code);
    // The lines of the grid as the save writes them.
    QList<TOpeningStockLine> GridLines() const;

protected:
    void NameFieldKeyDown(int key) override { edtCkmcKeyDown(key); }

private:
    // What CommitCell does in each column: the lookups of material and position, the dates,
    // and the quantity, price and amount that keep each other in step. False where the
    // editor goes to the quantity first.
    void CommitMaterial(int row, const QString &typed);
    void CommitPosition(int row, const QString &typed);
    void CommitDate(int column, int row, const QString &typed);
    void CommitQuantity(int row, const QString &typed);
    bool CommitPrice(int row, const QString &typed);
    bool CommitAmount(int row, const QString &typed);
    // The keys of the grid's editor, each with its commit and move; MovedBy then lays the
    // editor on the cell reached (unless a lookup list has the keyboard) and uses the key.
    bool MovedBy(const std::function<void()> &move);
    void EnterKey();
    void LeftKey();
    void RightKey();
    void RowKey(int step);
    // Where Enter goes on from the material's columns (name, spec, unit) or the position: the
    // next of position, batch and quantity the window shows.
    int NextInputColumn(int from) const;
    // Narrows or widens a column by the pixels.
    void ChangeColWidth(int col, int delta);
    void SetLookupMode(quint8 mode);
    // A date or a figure the editor holds (the other columns are taken as they are typed or picked).
    bool CommitTypedCell() override;

    // The grid's columns, in GridColumn order.
    static const TGridColumn kColumns[colCount];
    // The quantity, price and amount of the row the editor was last laid in, as they were
    // then.
    QStringList m_laidFigures;
};

// The window while it is open.
extern QPointer<TfrmStockGoodsInit> frmStockGoodsInit;
