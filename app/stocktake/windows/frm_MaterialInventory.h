// The count-sheet entry window "盘点表录入" (heading "材料盘点表"): a count date, one store
// room and lines of material, position, batch, counted quantity, price and amount. It
// proposes the next sheet number of this desktop and each line's price from the book, saves
// the sheet, reopens an open sheet for change ("修改") and previews or prints it (saving it
// first). The grid, the cell editor, head keys, input means and the close question are the
// bill entry-window base's; the sheet is kept and saved by the count-sheet store.
#pragma once

#include "cls_Inventory.h"
#include "cls_LinkUnit.h"
#include "frm_BillEntryWindow.h"

#include <QDialog>
#include <QPointer>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

class TfrmMaterialInventory : public TBillEntryWindow {
    Q_OBJECT
public:
    explicit TfrmMaterialInventory(QWidget *parent = nullptr);
    ~TfrmMaterialInventory() override;

    enum TColumn { icMaterial, icSpec, icUnit, icPosition, icBatch, icProduction, icShelfLife, icQuantity, icPrice, icAmount };

    QToolButton *btninsert = nullptr, *btndelete = nullptr, *btnsave = nullptr, *btnSelBill = nullptr, *btnpreview = nullptr,
                *btnprint = nullptr, *btnGjrq = nullptr;
    QLabel *labnian = nullptr, *labyue = nullptr, *labri = nullptr, *labzdrmc = nullptr, *labslsum = nullptr, *labjesum = nullptr;
    QLineEdit *edtlsdmc = nullptr; // store room name
    QLineEdit *edtdjh = nullptr;   // sheet number
    QLineEdit *edtbz = nullptr;    // remark
    QLineEdit *edtdate = nullptr;  // hidden: the date for the calendar

    TInventoryRecords Lines;
    QString StoreCode; // lablsdbm
    QString MakerCode; // labzdrbm (a loaded sheet's maker)
    QString OperatorStore;
    bool ModifyMode = false;
    QString LoadedNumber;
    QByteArray LoadedStamp; // the loaded sheet's stamp, as loaded or as last saved here
    QString SelectedNumber; // set by the number dialog

    int LineCount() const override { return Lines.GetCount(); }

    // The count date "YYYYMMDD" shown.
    QString CountDate() const;
    void SetCountDate(const QString &date);
    void btnGjrqClick();
    void btninsertClick();
    void btndeleteClick();
    void btnsaveClick();
    void btnSelBillClick();
    void btnpreviewClick();
    void btnprintClick();
    // Complete for a save (store room and required cells), after the message.
    bool CheckSheet();
    void StampSheetHeader();
    // -1 error, 0 not found, 1 loaded.
    int LoadSheet(const QString &period, const QString &number);
    void ClearSheet();
    void ShowTotals();
    // The price proposed for the line of the row from the book, else the last purchase price.
    void ProposePrice(int row);

protected:
    void FormActivate() override;
    void ApplyCellEdit() override;
    void CommitEditedCell() override;
    bool ColumnKeyAllowed(int col, QChar key) const override;
    void MoveToNextCell() override;
    bool CellSpace() override;
    // The count and its price; the amount is worked out, never typed.
    QList<TFigureEntry> FigureEntries() const override;
    void UpdateCellHint() override;
    QWidget *EditAboveGrid() const override;
    QWidget *EditBelowGrid() const override;
    void CommitLookups() override;
    void resizeEvent(QResizeEvent *event) override;
    // The sheet widened with its grid: what stands by its right edge follows, and the sheet
    // stands in the middle again.
    void LayoutAroundGrid() override;

private:
    // The sheet in the middle of the panel.
    void centreSheet();
    QLabel *m_title = nullptr, *m_numberCaption = nullptr;
    TInventoryRecord *lineOfRow(int row) const;
    void pickedMaterial(int row);
    // Where Enter from the unit leads: position, batch or quantity, as the columns are in use.
    int columnAfterUnit() const;
    bool commitBatch(int row);
    bool commitQuantity(int row);
    bool commitPrice(int row);
    // False when the amount cell holds a text that is no figure (after the message).
    bool commitAmount(int row);
    // The figure in the cell; nothing (after the message, the editor kept on the cell) for a
    // text that is no figure.
    std::optional<double> figureOf(int col, int row);
    // Enter past the last typed cell: the line is taken and the editor goes to the next
    // line's material; false (the editor stays) while the line is not complete.
    bool endLine(int row);
    void showLine(int row);
    // Checks, stamps and saves the sheet; false (after the message) when it was not saved.
    bool storeSheet();
    void saveAndPrint(bool toPrinter);
    int visibleNumber(int col) const;

    TCailiaoInfo FMaterialInfo;
    TcangWeiInfo FPositionInfo;
    TCangKuInfo FStoreInfo;
    bool m_activated = false;
    // The paper sheet's width and how far it stands right of the panel's left edge.
    int m_sheetWidth = 0;
    int m_sheetOffset = 0;
};

extern QPointer<TfrmMaterialInventory> frmMaterialInventory;

// The number dialog "选择盘点单据号": a sheet number typed or picked from the live numbers.
class TfrmInventoryUpdateSel : public QDialog {
public:
    explicit TfrmInventoryUpdateSel(const QString &number, QWidget *parent = nullptr);
    QLineEdit *edtdjh = nullptr;
    QToolButton *btn1 = nullptr;
    void btn1Click();
};
