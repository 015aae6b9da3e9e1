// The opening windows of goods in transit "在途材料初始化" (purchase invoices received for
// goods not yet come in) and, in frm_ValuationGoodsInit.h, of provisionally valued goods
// "暂估材料初始化" (goods taken in without an invoice yet). Both enter per department lines of
// document number and date, supplier, amount without tax, input tax and remark, and carry
// each line into their program-wide list under its document number.
#pragma once

#include "frm_OpeningBill.h"

#include <QPointer>

// What the two windows share.
class TfrmGoodsOpeningBill : public TfrmOpeningBill {
    Q_OBJECT
public:
    enum GridColumn { colDocument = 0, colDate, colSupplier, colAmount, colTax, colRemark, colSupplierCode };

    // documentCaption and dateCaption title the first two columns; missingText is the notice
    // when no line has a document number.
    TfrmGoodsOpeningBill(TOpeningBillKind kind, const QString &caption, const char *documentCaption, const char *dateCaption,
                         const QString &missingText, const QString &badDateText, QWidget *parent);

    QLabel *labwsje;
    QLabel *labJxsj;

    // The grid's columns under the document's and the date's captions.
    static QList<TColumnDef> Columns(const char *documentCaption, const char *dateCaption);

    // 0 complete; 1 a line lacks date, supplier, amount or tax; 2 no line at all.
    int CheckLinesComplete() const;
    QList<TOpeningBillLine> GridLines() const override;
    bool CheckLines() override;
    void ShowRow(int row, const TOpeningBillRow &line) override;
    void RefreshTotals() override;
    QString TotalsFootLine() const override;
    QString BadDateText() const override { return m_badDateText; }

private:
    QString m_documentCaption;
    QString m_missingText;
    QString m_badDateText;
};

class TfrmInTransitGoodsInit : public TfrmGoodsOpeningBill {
    Q_OBJECT
public:
    explicit TfrmInTransitGoodsInit(QWidget *parent = nullptr);
    // The grid's columns.
    static QList<TColumnDef> Columns();
};

// The window while it is open.
extern QPointer<TfrmInTransitGoodsInit> frmInTransitGoodsInit;
