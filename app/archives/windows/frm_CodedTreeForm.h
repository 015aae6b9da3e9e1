// The work window of a tree-coded archive kept one record at a time: the supplier and the
// item-cost archives. On the left the archive's codes as a tree by level under a root, on
// the right the fields of the selected code (given by the derived window); the tool bar,
// the pop-up menu, the keys, proposing the next code on a level, saving, deleting,
// rebuilding the levels and printing a branch are the same for both. The rules are the
// services' (app/archives); this window gathers the fields, calls one service and shows
// what it says.
#pragma once

#include "frm_WorkWindow.h"
#include "fun_ArchiveViews.h"
#include "fun_ServiceResult.h"
#include "fun_ShortcutKeys.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TLantra;
class TTreeDocuments;

class TCodedTreeForm : public TWorkWindow {
    Q_OBJECT
public:
    // What the window says; the rest of its behaviour is the same for every archive.
    struct Texts {
        QString rootCaption;    // "所有供应商"
        QString schemeParam;    // "Gysjb"
        QString schemeMissing;  // "商品供应商级别长度未定义！"
        QString typedBadLevel;  // Enter on a code that fits no level
        QString lastLevel;      // "增加" below the last level
        QString childUsedUp;    // "增加": no free code one level down
        QString siblingUsedUp;  // "增加同级别…": no free code on the level
        QString deleteQuestion; // "将删除选定的…！"
        QString selectFirst;    // a print with nothing selected
        QString siblingMenu;    // the pop-up menu's three items
        QString childMenu;
        QString deleteMenu;
    };

    // When a branch not loaded yet is loaded: when its node is expanded (suppliers), when it
    // is selected (item costs), or both (departments).
    enum LoadOn { OnExpand = 1, OnSelect = 2, OnBoth = 3 };
    // withImport: the tool bar has "导入".
    TCodedTreeForm(const QString &caption, const Texts &texts, LoadOn loadOn, bool withImport, QWidget *parent = nullptr);
    ~TCodedTreeForm() override;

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
    QToolButton *btn_dr = nullptr;
    QToolButton *TbnExit;
    QTreeWidget *trvArchive;
    QMenu *pmnuTree;
    QAction *N1;     // a code on the same level
    QAction *N2;     // a code one level down (tag 4)
    QAction *N3;     // delete (tag 5)
    QWidget *Panel1; // the fields, laid out by the derived window

    // Window state.
    QString Period;
    std::optional<QString> RightCode; // the opener's right code, for the exit time
    QList<int> LevelLengths;          // cumulative code lengths by level
    QList<bool> LevelFound;           // per level: the last walk found that ancestor
    int CodeLevel = 0;                // level of the code last tested
    int SaveResult = 0;               // 0 failed, 1 inserted, 2 updated, 3 code refused
    bool Adding = false;              // a proposed code is being entered under the selection
    std::unique_ptr<TLantra> PrintBridge;

    // Handlers.
    void FormShow() override;
    void FormClose() override;
    // A code or field typed and not saved is asked about before the window closes.
    bool HoldsTypedData() const override { return Typed(); }
    void TbnExpandClick(QObject *sender);
    void trvArchiveExpanded(QTreeWidgetItem *node);
    virtual void trvArchiveChange(QTreeWidgetItem *node);
    void N1Click();
    bool FormKeyDown(QKeyEvent *event);
    virtual void CodeEditEnter();

    // Operations.
    void AddChild();
    // True when a code was proposed.
    bool AddSibling();
    void SaveArchive();
    void DeleteArchive();
    void RefreshTree();
    void PrintArchive(int mode);
    bool CheckCodeLevel(const QString &code);
    bool LocateCode(const QString &code, int level);
    // The scheme read again; false (and no lengths) when it is missing.
    bool ReadScheme();

    QTreeWidgetItem *RootNode() const { return m_root; }
    // The code of the selected node; empty for the root or no selection.
    QString SelectedCode() const;
    static QString NodeCode(const QTreeWidgetItem *node) { return TreeNodeCode(node); }
    static int TreeLevel(const QTreeWidgetItem *node) { return TreeNodeLevel(node); }
    void SelectNode(QTreeWidgetItem *node) { SelectTreeNode(trvArchive, node); }

protected:
    // The archive's part.
    virtual std::unique_ptr<TTreeDocuments> NewRecord() = 0;
    virtual QLineEdit *CodeEdit() const = 0;
    virtual QLineEdit *NameEdit() const = 0;
    // Where the focus goes after Enter in the code edit.
    virtual QWidget *AfterCodeEdit() const = 0;
    virtual void ClearFields() = 0;
    // Loads the code's row and shows it; nothing when it is not stored.
    virtual void ShowCode(const QString &code) = 0;
    // The fields saved under the trimmed code.
    virtual TServiceResult SaveFields(const QString &code) = 0;
    virtual QString DeleteRefusal(const QString &code) = 0;
    virtual TServiceResult DeleteCode(const QString &code) = 0;
    // A sub-code refused under the code (before the last-level check); empty when allowed.
    virtual QString AddChildRefusal(const QString &) { return QString(); }
    virtual bool RebuildLevels() = 0;
    virtual void PrintBranch(const QString &code, int mode) = 0;
    virtual void btn_drClick() {}
    // Keys of the derived window's fields; true when used.
    virtual bool FieldKey(QWidget *, QKeyEvent *) { return false; }
    // Typed text a code may take: digits and ".".
    static bool IsCodeText(const QString &typed);

    void Info(const QString &text);
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The code column of the archive's table without "f_", for the overwrite question.
    QString CodeColumnSuffix();
    QString ArchiveTable();
    void LoadBelow(QTreeWidgetItem *node);
    // Shows the node's code and what the tree holds below it, as selecting it does.
    void ShowNode(QTreeWidgetItem *node);

private:
    void buildControls(bool withImport);
    bool ProposeCodeUnder(QTreeWidgetItem *node, const QString &usedUp);
    void PlaceSavedCode(const QString &code, const QString &name, int level);

    Texts m_texts;
    LoadOn m_loadOn;
    QTreeWidgetItem *m_root = nullptr;
    bool m_filling = false;
};
