// The item-cost archive window "项目管理档案": the projects requisitions are charged to, as a
// tree by code level (a branch loaded when its node is selected), one item cost's code,
// name and remark edited at a time, and printing of a branch.
#pragma once

#include "frm_CodedTreeForm.h"

class TfrmItemCostArchives : public TCodedTreeForm {
    Q_OBJECT
public:
    explicit TfrmItemCostArchives(QWidget *parent = nullptr);

    QLineEdit *edtXmbm;
    QLineEdit *edtXmmc;
    QLineEdit *edtBz;

protected:
    std::unique_ptr<TTreeDocuments> NewRecord() override;
    QLineEdit *CodeEdit() const override { return edtXmbm; }
    QLineEdit *NameEdit() const override { return edtXmmc; }
    QWidget *AfterCodeEdit() const override;
    void ClearFields() override;
    void ShowCode(const QString &code) override;
    TServiceResult SaveFields(const QString &code) override;
    QString DeleteRefusal(const QString &code) override;
    TServiceResult DeleteCode(const QString &code) override;
    bool RebuildLevels() override;
    void PrintBranch(const QString &code, int mode) override;
    bool FieldKey(QWidget *field, QKeyEvent *event) override;
};

extern QPointer<TfrmItemCostArchives> frmItemCostArchives;
