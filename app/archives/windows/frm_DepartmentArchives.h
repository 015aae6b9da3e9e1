// The department archive window "部门档案管理": the departments of the current period as a
// tree by code level, one department edited at a time, printing of a branch and import from
// a spreadsheet, on the coded-tree window the supplier and item-cost windows share. Its
// second page keeps the bank accounts of the selected department (see
// frm_DepartmentArchives_Bank.cpp).
#pragma once

#include "frm_CodedTreeForm.h"
#include "dmd_DataModule.h"
#include "fun_DepartmentBankService.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <QLineEdit>

class QTabWidget;
class TAdvStringGrid;

class TfrmDepartmentArchives : public TCodedTreeForm {
    Q_OBJECT
public:
    explicit TfrmDepartmentArchives(QWidget *parent = nullptr);
    ~TfrmDepartmentArchives() override;

    // Controls.
    QTreeWidget *trvDepartment;
    QTabWidget *PageControl1;
    QWidget *TabSheet1; // 部门档案
    QWidget *TabSheet2; // 部门银行
    QLineEdit *edtBmbm;
    QLineEdit *edtBmmc;
    QLineEdit *edtFzr;
    TAdvStringGrid *sgdInput;
    QLineEdit *edtcells;

    // The bank page.
    int BankRow = 1;
    int BankCol = 0;
    int BankVisibleRows = 0;
    QString BankCode; // the department whose accounts the grid shows
    TDataSet adoDS;

    void FormShow() override;
    void trvArchiveChange(QTreeWidgetItem *node) override;
    // Enter in the code: the walk to the code over what the tree has loaded, then a new
    // department under the code.
    void CodeEditEnter() override;
    void edtBmbmEnter() { CodeEditEnter(); }
    void btn_drClick() override;

    // The bank page.
    void TabSheet2Show();
    void LoadBankAccounts(const QString &departmentCode);
    void SaveBankAccounts();
    void CommitCellEditor();
    void PlaceCellEditor();
    // The accounts as the bank grid holds them, row 1 first.
    QList<TBankAccount> BankGridAccounts() const;
    bool BankAccountExists(int row);
    void AppendBankRow();
    void DeleteBankRow();
    void ClearBankGrid();
    void edtcellsKeyDown(int key);
    // Typing in the cell editor: nothing while no department is selected or a new one is
    // being entered.
    bool BankTypingAllowed() const;
    void sgdInputMouseDown(int col, int row);
    bool BankPageShowing() const;

protected:
    std::unique_ptr<TTreeDocuments> NewRecord() override;
    QLineEdit *CodeEdit() const override { return edtBmbm; }
    QLineEdit *NameEdit() const override { return edtBmmc; }
    QWidget *AfterCodeEdit() const override { return edtBmmc; }
    void ClearFields() override;
    void ShowCode(const QString &code) override;
    TServiceResult SaveFields(const QString &code) override;
    QString DeleteRefusal(const QString &code) override;
    TServiceResult DeleteCode(const QString &code) override;
    bool RebuildLevels() override;
    void PrintBranch(const QString &code, int mode) override;
    bool FieldKey(QWidget *field, QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBankPage();
    bool bankKey(QKeyEvent *event);
    // The keys of the bank grid's editor: Enter stores the cell and moves on, Delete removes
    // the account, the arrows commit and move (across only from that end of the text).
    bool BankEnterKey();
    bool BankDeleteKey();
    bool BankColumnKey(int step);
    bool BankRowKey(int step);
    void MoveBankCell(int col, int row);
};

// The window while it is open.
extern QPointer<TfrmDepartmentArchives> frmDepartmentArchives;
