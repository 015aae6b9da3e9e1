// What the in-store entry window and the stock bill entry windows (TStockBillWindow) share
// on top of the entry-window base: the paper form's title, bill date and number, totals
// row, remark and maker, laid out alike; the operator's store room taken on the first
// activation; the keys of the number and remark fields; the number of a new bill; calling
// up a stored bill of the maker for change; preview and print of the bill being entered.
// Each window adds its head, its lines and its save.
#pragma once

#include "frm_BillEntryWindow.h"
#include "cls_LinkUnit.h"

#include <QList>
#include <QPair>

class QListWidget;
class TStringGrid;

class TPaperBillWindow : public TBillEntryWindow {
public:
    ~TPaperBillWindow() override;

    // The paper form's common parts.
    QLabel *Label1 = nullptr; // the paper's title
    QLineEdit *edtdjh = nullptr, *edtbz = nullptr, *edtdjrq = nullptr;
    QLabel *labnian = nullptr, *labyue = nullptr, *labri = nullptr, *labzdr = nullptr;
    QLabel *labslhj = nullptr, *labjehj = nullptr;
    QToolButton *btnDjrq = nullptr;
    QToolButton *btnNew = nullptr, *btnSave = nullptr, *btnDelete = nullptr, *btnEdit = nullptr, *btnPreview = nullptr, *btnPrint = nullptr;

    // Window state.
    int FBillNoLength = 0;
    bool FAppendLine = true;
    bool FModifyMode = false;
    QString FLoadedBillNo;
    // The stamp of the stored bill as loaded (or last saved), handed back by its change.
    QByteArray FLoadedStamp;
    QString FOperatorStore;
    TCailiaoInfo FMaterialInfo;
    TcangWeiInfo FPositionInfo;

    // --- the bill's life
    void btnNewClick();
    void btnPreviewClick() { printBill(false); }
    void btnPrintClick() { printBill(true); }
    void btnDjrqClick();
    void SetBillDate(const QString &text);
    // "YYYYMMDD" from the date labels.
    QString BillDate() const;
    // The save with its questions and tests; the flag is the window's own (a message after
    // the save, or a new bill after it).
    virtual bool SaveBill(bool) = 0;
    virtual void ClearBill() = 0;
    // readCounter: the number from this desktop's counter, else the successor of the saved one.
    virtual void StartNewBill(bool readCounter) = 0;
    // Loads the stored bill of the current period into the window; false when it has no live row.
    virtual bool LoadBill(const QString &number) = 0;
    // The two grids of a printed bill: head items by row, line items by column.
    virtual TStringGrid *BuildPrintHead() = 0;
    virtual TStringGrid *BuildPrintLines() = 0;

    void FormShow() override;
    void FormActivate() override;

protected:
    TPaperBillWindow(QWidget *parent, const QString &caption, const QString &inputMeansName);

    // --- set-up: the parts are made in the order the window calls these
    QLabel *AddLabel(const QString &text, const char *name = nullptr);
    QLineEdit *AddEdit(const char *name, int maxLength = 0);
    // The title Label1, 20 pixels bold.
    void AddPaperTitle(const QString &title);
    // "日期：" with year, month and day, the date button, "№：" and the number edtdjh.
    void AddDateAndNumber();
    // The hidden date edit the date button fills; the date labels follow it.
    void AddBillDateEdit();
    // "合计" with the quantity and amount totals.
    void AddTotalsRow();
    // "备注" with edtbz, "制单人：" with labzdr.
    void AddRemarkAndMaker();
    // A list of names dropped under the edit (in-store, out-store and profit-and-loss types).
    QListWidget *AddTypeList(QLineEdit *edit, const QStringList &names);
    // Enter in such an edit: with a text to the grid, else the list drops.
    void ShowTypeList(QLineEdit *edit);
    // Enter in a type edit whose list holds the types of these codes (in the list's order): a
    // typed code or name takes that type and the grid follows; nothing typed, or a text of no
    // type, drops the list.
    void SettleTypeEdit(QLineEdit *edit, const QList<int> &codes);
    // The list drops, first name chosen.
    void DropTypeList(QLineEdit *edit);
    // Enter or a double click on a name of the list (row -1: none chosen); the list closes and
    // the grid follows.
    virtual void TypePicked(QListWidget *list, int row);

    // --- layout: the window lays out its head, the parts are laid out alike
    virtual void layoutPanel() = 0;
    // Moves the named part of the panel; its right edge (x when there is no such part).
    int PlaceAt(const char *name, int x, int y);
    // The title centred over the grid.
    void LayoutTitle(int left);
    // The date from dateX and the number at the right end, on the row.
    void LayoutDateRow(int dateX, int row, int right);
    // The totals row under the grid, each total over its column; its y.
    int LayoutTotalsRow(int left, const QList<QPair<int, QLabel *>> &totals);
    void LayoutAroundGrid() override { layoutPanel(); }
    // The remark row at remarkRow, the maker and the hint under it.
    void LayoutRemarkAndFoot(int left, int right, int remarkRow, int hintHeight);
    // Each type list under its edit.
    void LayoutTypeLists();
    // The paper's rules, drawn on the panel.
    virtual void PaintForm() = 0;
    void resizeEvent(QResizeEvent *event) override;

    // --- what each window decides
    // The bill-number counter of the kind (fun_BillNumber).
    virtual int NumberKind() const = 0;
    // Where the focus goes for a new bill.
    virtual QWidget *FirstHeadEdit() const = 0;
    // Taking the operator's store room as the bill's.
    virtual void TakeOperatorStore(const QString &code, const QString &name) = 0;
    virtual QString PrintTitle() const = 0;

    // A new bill begins: the grid back to its first rows, and its number: this desktop's
    // counter after a change or when asked to, else the successor of the number shown, which
    // the counter then keeps.
    QString BeginNewBill(bool readCounter);
    // 修改: asks to give up a bill changed (BillChanged) or a head typed, asks for the number (suggested: put into the dialog
    // unless empty; caption the dialog's), and loads the operator's own bill of the table
    // for change, the cell editor at (firstColumn, 1).
    void EditStoredBill(const QString &suffix, const QString &caption, const QString &suggested, int firstColumn);

    // The number takes no bad key; Up in the remark goes to the last line.
    bool HeadKeyPress(QLineEdit *edit, QKeyEvent *event) override;
    bool HeadListOpen() const override;
    // The paper's rules and the keys of the type lists.
    bool eventFilter(QObject *watched, QEvent *event) override;

    void ShowError(const QString &text);
    // Yes or No, No the default.
    bool Ask(const QString &text);

private:
    void printBill(bool toPrinter);
    void takeType(QListWidget *list);
    bool m_activated = false;
    QList<QPair<QListWidget *, QLineEdit *>> m_typeLists;
};
