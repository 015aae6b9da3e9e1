// The supplier archive window "供应商档案管理": the suppliers of the current period as a
// tree by code level (branches loaded when expanded), one supplier's nineteen fields
// edited at a time, printing of a branch and import from a spreadsheet.
#pragma once

#include "frm_CodedTreeForm.h"

class QComboBox;

class TfrmGoodsSupplierArchives : public TCodedTreeForm {
    Q_OBJECT
public:
    explicit TfrmGoodsSupplierArchives(QWidget *parent = nullptr);

    QLineEdit *EdtGysbm;
    QComboBox *CmbGyslx; // 厂商, 中间商, 进口, 其他
    QLineEdit *EdtGysmc;
    QLineEdit *EdtGyslb;
    QLineEdit *EdtZjf;
    QLineEdit *EdtZxcl;
    QLineEdit *EdtKhh;
    QLineEdit *EdtSh;
    QLineEdit *EdtZh;
    QLineEdit *EdtZczj;
    QLineEdit *EdtDz;
    QLineEdit *EdtHttp;
    QLineEdit *EdtEMail;
    QLineEdit *EdtDh;
    QLineEdit *EdtCz;
    QLineEdit *EdtYzbm;
    QComboBox *CmbSnw; // 省内, 省外
    QLineEdit *EdtFr;
    QLineEdit *EdtLxr;

    void btn_drClick() override;

protected:
    std::unique_ptr<TTreeDocuments> NewRecord() override;
    QLineEdit *CodeEdit() const override { return EdtGysbm; }
    QLineEdit *NameEdit() const override { return EdtGysmc; }
    QWidget *AfterCodeEdit() const override;
    void ClearFields() override;
    void ShowCode(const QString &code) override;
    TServiceResult SaveFields(const QString &code) override;
    QString DeleteRefusal(const QString &code) override;
    TServiceResult DeleteCode(const QString &code) override;
    QString AddChildRefusal(const QString &code) override;
    bool RebuildLevels() override;
    void PrintBranch(const QString &code, int mode) override;
    bool FieldKey(QWidget *field, QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildFields();
    // The keys of the field at index of the keyboard order: Enter, the arrows and where each
    // takes the focus (the contact's Enter saves).
    TShortcutTable FieldKeys(QWidget *field, int index);
    // The fields in their keyboard order, code first, contact last.
    QList<QWidget *> m_order;
};

extern QPointer<TfrmGoodsSupplierArchives> frmGoodsSupplierArchives;
