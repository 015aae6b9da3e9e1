// The profit-and-loss bill entry window "损溢单录入": surpluses and losses of one store room.
// It is the move window with these differences: one store room and a profit-and-loss type
// in the head; position and direction ("损耗" loss, "溢余" surplus, Space switches) columns;
// quantities and amounts shown as magnitudes and stored signed by the direction, totalled
// signed (the net of the bill, as its browse window and its print show it); no stock test;
// its own line table, save, load and print data.
#pragma once

#include "frm_moveinstore.h"

class QListWidget;

class Tfrmindecreaseinstore : public Tfrmmoveinstore {
public:
    explicit Tfrmindecreaseinstore(QWidget *parent = nullptr);
    ~Tfrmindecreaseinstore() override;

    QLineEdit *edtckmc = nullptr, *edtsylx = nullptr;
    QListWidget *lstsylx = nullptr;
    TCangKuInfo FStoreInfo;
    QString FStoreCode;
    // The type saved into every line: the index of the last pick from the list, or the type of
    // the loaded bill.
    int FProfitLossType = 0;
    std::unique_ptr<TsyStoreClass> FSyBill;

    void FormClose() override;

protected:
    QList<TColumnDef> Columns() const override;
    void BuildHead() override;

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
    void FillHeadFields(const QString &number, const QString &remark) override;
    TServiceResult SaveLines(const TBillEditState &edit) override;
    bool LoadLines(const QString &number, QByteArray *stamp) override;
    QStringList PrintHead() override;
    QList<QStringList> PrintLines() override;
    QWidget *EditAboveGrid() const override;
    void CommitLookups() override;
    void TypePicked(QListWidget *list, int row) override;
    void MaterialPicked(int row) override;
    void SetLinePosition(int row, const QString &position) override;
    void ShowLineExtras(int row) override;
    double TotalSign(int row) const override;
};

extern QPointer<Tfrmindecreaseinstore> frmindecreaseinstore;
