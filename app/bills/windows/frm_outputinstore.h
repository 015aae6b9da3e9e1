// The out-store bill entry window "领料单录入": a material requisition of a department from
// one store room, with project, material man and out-store type; lines costed from what the
// bill's other lines leave of their stock, checked against it on Enter, before the save and in
// it; a price or amount typed that would leave the stock a value against its quantity refused
// in its cell; the batch list with its expiry notice; kits.
#pragma once

#include "cls_BillObjects.h"
#include "frm_InputSetPiece.h"
#include "frm_StockBillWindow.h"

#include <QPointer>

// The kit dialog "选择套件" of the requisition window: the same dialog, field for field and key
// for key, as the in-store window's, working on the window's kit data and kit count.
using TfrmSelectSetPiece = TfrmInputSetPiece;

class Tfrmoutputinstore : public TStockBillWindow {
public:
    explicit Tfrmoutputinstore(QWidget *parent = nullptr);
    ~Tfrmoutputinstore() override;

    QLineEdit *edtlybm = nullptr, *edtssxm = nullptr, *edtckmc = nullptr, *edtcly = nullptr, *edtcklx = nullptr;
    QListWidget *lstcklx = nullptr;
    QListWidget *lbxBatch = nullptr;
    QToolButton *btnSet = nullptr;
    TBuMenInfo FDeptInfo;
    TXMInfo FProjectInfo;
    TCangKuInfo FStoreInfo;
    TCaiLiaoYuanInfo FMaterialManInfo;
    QString FDeptCode, FProjectCode, FStoreCode, FMaterialManCode;
    int FOutTypeCode = 0;
    QList<int> FOutTypeCodes;
    double FKitCount = 1;
    std::unique_ptr<TDataSet> FKitData;
    std::unique_ptr<ToutStoreClass> FBill;

    void btnSetClick();
    void AddKitLines();
    void LoadOutTypes();
    // The batch list under the quantity cell; false when the store room holds no batch of the
    // line's material.
    bool ShowBatchList();
    void FormClose() override;

protected:
    TStockLineRef LineRef(int index) override;
    int CountLines() const override;
    void AppendLine() override;
    void InsertLineAt(int index) override;
    void RemoveLineAt(int index) override;
    void ClearLines() override;
    void ClearHead() override;
    QWidget *FirstHeadEdit() const override;
    QString StockStore() const override;
    QLineEdit *StockStoreEdit() const override;
    void TakeOperatorStore(const QString &code, const QString &name) override;
    bool CheckHead() override;
    bool CheckBeforeFill() override;
    void FillHeadFields(const QString &number, const QString &remark) override;
    bool CheckAfterFill() override;
    TServiceResult SaveLines(const TBillEditState &edit) override;
    bool LoadLines(const QString &number, QByteArray *stamp) override;
    QStringList PrintHead() override;
    QList<QStringList> PrintLines() override;
    QWidget *EditAboveGrid() const override;
    QWidget *EditBelowGrid() const override;
    bool HeadKeyPress(QLineEdit *edit, QKeyEvent *event) override;
    void CommitLookups() override;
    void TypePicked(QListWidget *list, int row) override;
    void BatchEnter() override;
    void SetLinePosition(int row, const QString &position) override;
    void ShowLineExtras(int row) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The stock's value rule for a price or amount typed (price editing on): one that would
    // leave the stock unsound is refused as the cell would take it, the editor kept on the
    // cell with the figure selected and the line as it was.
    bool TypedFigureStands() override;

private:
    void lookupHead(QLineEdit *edit);
    void takeBatch();
};

extern QPointer<Tfrmoutputinstore> frmoutputinstore;
