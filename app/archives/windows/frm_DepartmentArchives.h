// The department archive window "部门档案管理": the departments of the current period as a
// tree by code level, one department edited at a time, printing of a branch and import from
// a spreadsheet. Its second page keeps the bank accounts of the selected department (see
// frm_DepartmentArchives_Bank.cpp).
#pragma once

#include "frm_WorkWindow.h"
#include "dmd_DataModule.h"
#include "fun_DepartmentBankService.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAdvStringGrid;
class TDepartment;
class TLantra;

class TfrmDepartmentArchives : public TWorkWindow {
    Q_OBJECT
public:
    explicit TfrmDepartmentArchives(QWidget *parent = nullptr);
    ~TfrmDepartmentArchives() override;

    // Controls.
    QToolBar *ToolBar;
    QToolButton *TbnExpand;
    QToolButton *TbnCollapse;
    QToolButton *Tbnup;
    QToolButton *Tbndown;
    QToolButton *TbnAdd;
    QToolButton *TbnDelete;
    QToolButton *TbnSave;
    QToolButton *TbnRefresh;
    QToolButton *Tbnpreview;
    QToolButton *Tbnprint;
    QToolButton *btn_dr;
    QToolButton *TbnExit;
    QTreeWidget *trvDepartment;
    QMenu *pmnuDepartment;
    QAction *N1;    // 增加同级别部门
    QAction *N2;    // 增加次级部门 (tag 4)
    QAction *N3;    // 删除部门 (tag 5)
    QTabWidget *PageControl1;
    QWidget *TabSheet1;    // 部门档案
    QWidget *TabSheet2;    // 部门银行
    QLineEdit *edtBmbm;
    QLineEdit *edtBmmc;
    QLineEdit *edtFzr;
    TAdvStringGrid *sgdInput;
    QLineEdit *edtcells;

    // Window state.
    QString Period;
    std::optional<QString> RightCode;     // the opener's right code, for the exit time
    QList<int> LevelLengths;              // cumulative code lengths by level
    QList<bool> LevelFound;               // per level: that ancestor was found
    int CodeLevel = 0;                    // level of the code being saved
    int SaveResult = 0;                   // 0 failed, 1 inserted, 2 updated, 3 invalid level
    bool Adding = false;
    QString SelectedCode;                 // the selected department; empty for the root
    std::unique_ptr<TLantra> PrintBridge;
    TDataSet adoDS;
    // The bank page.
    int BankRow = 1;
    int BankCol = 0;
    int BankVisibleRows = 0;

    // Handlers.
    void FormCreate();
    void FormShow() override;
    void FormClose() override;
    void TbnExpandClick(QObject *sender);   // the tagged tool buttons and menu items
    void trvDepartmentClick(QTreeWidgetItem *node);
    void trvDepartmentExpanded(QTreeWidgetItem *node);
    void N1Click();
    void btn_drClick();
    bool FormKeyDown(QKeyEvent *event);
    void edtBmbmEnter();

    // Operations.
    void ClearEdits();
    void AddChildDepartment();
    // True when a code was proposed.
    bool AddSiblingDepartment();
    void SaveDepartment();
    void DeleteDepartment();
    bool LocateCodeAncestors(const QString &code, int level);
    void RefreshTree();
    void PrintDepartments(int mode);
    // The level scheme Bmjb read again; false (and no lengths) when it is missing.
    bool ReadScheme();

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

    QTreeWidgetItem *RootNode() const { return m_root; }
    static QString NodeCode(const QTreeWidgetItem *node);
    static int TreeLevel(const QTreeWidgetItem *node);
    void SelectNode(QTreeWidgetItem *node);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildBankPage();
    QToolButton *addToolButton(const QString &caption, const QString &hint, int tag, int image, const char *name);
    std::unique_ptr<TDepartment> NewRecord();
    QString DepartmentTable() const;
    void ShowDepartmentOf(QTreeWidgetItem *node);
    void LoadBelow(QTreeWidgetItem *node);
    void ReloadTree();
    bool bankKey(QKeyEvent *event);

    QTreeWidgetItem *m_root = nullptr;
    bool m_filling = false;
};

// The window while it is open.
extern QPointer<TfrmDepartmentArchives> frmDepartmentArchives;
