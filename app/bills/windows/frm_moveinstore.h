// The move bill entry window "移库单录入": material moved from a source store room (and
// position) to a target, one bill at a time, lines costed from the source's stock, checked
// against it on Enter and in the save.
//
// The profit-and-loss window derives from it and changes what its own bill changes (one
// store room and a type in the head, position and direction columns, signed lines, no
// stock test); Setup builds the window through the virtual steps both kinds answer.
#pragma once

#include "cls_BillObjects.h"
#include "frm_StockBillWindow.h"

#include <QPointer>

class Tfrmmoveinstore : public TStockBillWindow {
public:
    explicit Tfrmmoveinstore(QWidget *parent = nullptr);
    ~Tfrmmoveinstore() override;

    // Head: source and target store rooms and positions.
    QLineEdit *edtycck = nullptr, *edtyccw = nullptr, *edtyrck = nullptr, *edtyrcw = nullptr;
    TCangKuInfo FSourceInfo, FTargetInfo;
    TcangWeiInfo FSourcePositionInfo, FTargetPositionInfo;
    QString FSourceCode, FTargetCode, FSourcePosition, FTargetPosition;
    std::unique_ptr<TmoveStoreClass> FBill;

    void FormClose() override;

protected:
    Tfrmmoveinstore(QWidget *parent, const TStockBillKind &kind);
    // Builds the window: tool bar, grid (Columns), head (BuildHead), the rest.
    void Setup();
    virtual QList<TColumnDef> Columns() const;
    virtual void BuildHead();

    TStockLineRef LineRef(int index) override;
    int CountLines() const override;
    void AppendLine() override;
    void InsertLineAt(int index) override;
    void RemoveLineAt(int index) override;
    void ClearLines() override;
    void ClearHead() override;
    QWidget *FirstHeadEdit() const override;
    QString StockStore() const override;
    std::optional<QString> StockPosition() const override;
    QLineEdit *StockStoreEdit() const override;
    void TakeOperatorStore(const QString &code, const QString &name) override;
    bool CheckHead() override;
    void FillHeadFields(const QString &number, const QString &remark) override;
    TServiceResult SaveLines(const TBillEditState &edit) override;
    bool LoadLines(const QString &number, QByteArray *stamp) override;
    QStringList PrintHead() override;
    QList<QStringList> PrintLines() override;
    QWidget *EditAboveGrid() const override;
    QWidget *EditBelowGrid() const override;
    bool HeadKeyPress(QLineEdit *edit, QKeyEvent *event) override;
    void CommitLookups() override;

private:
    void lookupStore(QLineEdit *edit);
    void lookupPosition(QLineEdit *edit);
};

// The window while it is open.
extern QPointer<Tfrmmoveinstore> frmmoveinstore;
