// The four bill browse windows: what each kind shows in its head and grid, how it totals and
// what it prints (the rest is TfrmBillBrowse).
#pragma once

#include "cls_BillObjects.h"
#include "frm_BillBrowse.h"

#include <QPointer>

// What the four windows do alike with their own bill object: load its lines, count them and
// turn them into print data.
template <class TBill>
class TBillBrowseOf : public TfrmBillBrowse {
public:
    TBill Bill;

protected:
    using TfrmBillBrowse::TfrmBillBrowse;
    bool LoadLines(const QString &period, const QString &number, QByteArray *stamp = nullptr) override
    {
        return LoadStoredBill(MainConnection(), period, number, Bill.Records, stamp);
    }
    int LineCount() const override { return Bill.Records.GetCount(); }
    QStringList PrintHead(const TBillHeadTexts &head) const override { return BrowsePrintHead(head, Bill.Records); }
    TPrintRows PrintLines() const override { return BrowsePrintLines(MainConnection(), Bill.Records); }
};

// "入库单查询": also switches the prices between without and with tax and confirms bills
// that await confirmation ("审核").
class Tfrminstorebillsearch final : public TBillBrowseOf<TInStoreClass> {
    Q_OBJECT
public:
    explicit Tfrminstorebillsearch(QWidget *parent = nullptr);

    int PriceState = 0; // 0 without tax, 1 with tax

    void btnNoTaxClick();
    void btnYesTaxClick();
    void btnConfirmClick();
    // The chosen totals of the grid: quantity, amount, tax and the grand total with words.
    void ShowTotalsOf(bool quantity, bool amount, bool tax, bool grand);

protected:
    QList<TColumnDef> ColumnDefs() const override;
    QList<TBoxDef> BoxDefs() const override;
    int PositionColumn() const override { return 3; }
    int BatchColumn() const override { return 4; }
    QString ShowHead() override;
    QStringList GridRow(int line) const override;
    void ShowTotals() override;
    void AfterLoad() override;
    QList<QPair<int, QToolButton *>> CtrlKeys() const override;

private:
    void switchPrices(int state);
    void setPriceTitles();
};

// "领料单查询".
class Tfrmoutputbillsearch final : public TBillBrowseOf<ToutStoreClass> {
    Q_OBJECT
public:
    explicit Tfrmoutputbillsearch(QWidget *parent = nullptr);

protected:
    QList<TColumnDef> ColumnDefs() const override;
    QList<TBoxDef> BoxDefs() const override;
    int PositionColumn() const override { return 3; }
    int BatchColumn() const override { return 4; }
    QString ShowHead() override;
    QStringList GridRow(int line) const override;
    void ShowTotals() override;
};

// "移库单查询".
class Tfrmmovebillsearch final : public TBillBrowseOf<TmoveStoreClass> {
    Q_OBJECT
public:
    explicit Tfrmmovebillsearch(QWidget *parent = nullptr);

protected:
    QList<TColumnDef> ColumnDefs() const override;
    QList<TBoxDef> BoxDefs() const override;
    int PositionColumn() const override { return -1; }
    int BatchColumn() const override { return 3; }
    QString ShowHead() override;
    QStringList GridRow(int line) const override;
    void ShowTotals() override;
};

// "损溢单查询".
class Tfrmindecreasesearch final : public TBillBrowseOf<TsyStoreClass> {
    Q_OBJECT
public:
    explicit Tfrmindecreasesearch(QWidget *parent = nullptr);

protected:
    QList<TColumnDef> ColumnDefs() const override;
    QList<TBoxDef> BoxDefs() const override;
    int PositionColumn() const override { return 3; }
    int BatchColumn() const override { return 4; }
    QString ShowHead() override;
    QStringList GridRow(int line) const override;
    void ShowTotals() override;
};

// The windows the menu openers created; each empties itself when its window goes.
extern QPointer<Tfrminstorebillsearch> frminstorebillsearch;
extern QPointer<Tfrmoutputbillsearch> frmoutputbillsearch;
extern QPointer<Tfrmmovebillsearch> frmmovebillsearch;
extern QPointer<Tfrmindecreasesearch> frmindecreasesearch;
