// The work window of a flat archive: the whole table in a plain string grid, a cell editor
// laid over the current cell, read-only title boxes above the grid and a tool bar (add,
// delete, preview, print, and for some archives refresh and spreadsheet import).
//
// Every commit that passes its checks saves its row at once, through the archive's service
// (fun_FlatArchiveService), which shows nothing: the window says what it answers. The code
// column is guarded:
// a code that another row already has is refused, a changed code of a record with business
// is refused, and any other change asks before the old code's row goes. KnownCodes holds
// the codes of the listed rows in row order, plus every code proposed since.
//
// The store rooms, the in-store and out-store types, the positions, the material clerks and
// the operators are windows of this class; each gives its columns, messages and record
// class, and overrides the steps where its Part says it differs.
#pragma once

#include "frm_WorkWindow.h"
#include "dmd_DataModule.h"
#include "cls_FlatDocuments.h"
#include "fun_ArchiveImportWindows.h"
#include "fun_FlatArchiveService.h"
#include "fun_ServiceResult.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QKeyEvent;
class QLineEdit;
class QToolBar;
class QToolButton;
class TAdvStringGrid;
class TLantra;
class TTypeDocuments;

class TFlatArchiveForm : public TWorkWindow {
    Q_OBJECT
public:
    struct Column {
        QString title;
        int width = 100;
        int editLimit = 0; // the most characters the editor takes (0: no limit)
    };
    struct Spec {
        QString caption;
        QString gridName;   // "sgdStoreRoom"
        QString editorName; // "edtStoreRoom"
        QList<Column> columns;
        // Tool buttons beyond 增加, 删除 and 退出.
        bool hasPrint = true;
        bool hasRefresh = false;
        bool hasImport = false;
        bool shortcuts = true;      // Ctrl+I, Ctrl+D, Ctrl+Y, Ctrl+P, Ctrl+W and Esc
        bool codeDigitsOnly = true; // the code column takes digits and backspace only
        bool dropApostrophe = true;
        bool padCode = true; // codes are left-filled with "0" to four characters
        // The type windows: Right and Left commit only with the caret at the end or start of
        // the text, and leaving the editor also saves the row.
        bool typeKeys = false;
        bool exitSavesRow = false;
        bool trimOnClose = true; // the editor's text is trimmed when the window closes
        // The close saves the edited row before the window goes, and a new row whose save is
        // refused then (the database busy, its code stored meanwhile elsewhere) is not dropped
        // unasked: the window stays open with it unless the user agrees to leave without it.
        bool closeKeepsRefusedRow = false;
        bool fillsWorkArea = true;
        QString label;            // "仓库编码：", before the code in the in-use messages
        QString deleteQuestion;   // "是否删除选定的仓库？"
        QString duplicateMessage; // "仓库编码：%1已经存在，请检查！"
        QString replaceQuestion;  // "是否覆盖仓库编码：%1?"
        QString printTitle;       // "仓库档案"
        bool printPageLine = false;
        QStringList printCaptions;
    };

    TFlatArchiveForm(const Spec &spec, QWidget *parent = nullptr);
    ~TFlatArchiveForm() override;

    // Controls.
    QToolBar *ToolBar;
    QToolButton *tbAdd;
    QToolButton *tbDelete;
    QToolButton *tbPreview = nullptr;
    QToolButton *tbPrint = nullptr;
    QToolButton *btnRefresh = nullptr;
    QToolButton *btn_dr = nullptr;
    QToolButton *tbExit;
    QWidget *Panel;                // holds the title boxes, the grid and the editor
    QList<QLineEdit *> TitleBoxes; // Edit1, Edit2, ...
    TAdvStringGrid *Grid;
    QLineEdit *Editor;

    // Window state.
    QString Period; // the period of every table name, taken when shown
    // The right code the opener passed: the exit time goes to the entry row it opened. A
    // window made without an opener finds its code by its caption.
    std::optional<QString> RightCode;
    int CurCol = 0;
    int CurRow = 0;
    int EditCol = 0;
    int EditRow = 0;
    QString TypedText;
    QStringList KnownCodes;
    // The codes of the rows the window listed or saved since: a row under any other code is
    // added, and its code must still be free when it is written (TFlatRowSave).
    QStringList StoredCodes;
    QString ReplacedCode;
    QString PreviousCellText;
    int VisibleRows = 0;
    int LastColumnWidth = 0;
    std::unique_ptr<TLantra> PrintBridge;
    TDataSet adoDS;

    const Spec &spec() const { return m_spec; }
    int ColumnCount() const { return int(m_spec.columns.size()); }
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);

    // Handlers.
    void FormCreate();
    void FormShow() override;
    // The edited row saved before the window goes (closeKeepsRefusedRow); false keeps the
    // window open with a new row whose save was refused.
    bool FormCloseQuery() override;
    void FormClose() override;
    // Keys of the grid and the editor (Enter, arrows); true when the key was used up.
    virtual bool GridKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // The editor's key filter: false drops the character.
    virtual bool EditorKeyPress(QChar key);
    // A cell chosen by mouse or keys: it becomes the current and the edited cell, and the
    // editor lies over it.
    virtual void GridSelectCell(int col, int row);
    void TitleClick();
    // The editor lost the focus to another control of the window.
    virtual void EditorExit();
    virtual void tbAddClick();
    virtual void tbDeleteClick();
    virtual void PrintArchive(int mode);
    virtual void btnRefreshClick();
    virtual void btn_drClick();
    // The window's short cuts; true when the key was used up.
    bool FormKeyDown(QKeyEvent *event);

    // Steps of the pattern.
    virtual bool FillGrid() = 0;
    virtual QString GetNextCode() = 0;
    virtual void SaveRow(int row) = 0;
    virtual bool CheckCodeCell();
    // The save of a row whose code cell passed its checks, replacing the code ReplacedCode
    // names: the row under its new code and the old row's delete in one unit of work of the
    // archive's service, both or neither. False when the save was refused or failed: the code
    // cell then holds what it held before and the old code is the row's again.
    bool SaveCodeRow(int row);
    // Whether a change of code from old to changedTo is refused before its question: code
    // (the old one, or the new name of a position) has business (CodeInUse, mode 1), or the
    // database cannot tell, which is said as the change not made (ChangeFailedPrefix) before
    // the database's own words.
    bool ChangeRefusedBeforeAsking(const QString &code, const QString &old, const QString &changedTo);
    // The row's save through the archive's service, replacing the code replaced (empty: none);
    // what it answers is shown; false when refused or failed. An archive without changes of
    // code (the operators) saves the row alone.
    virtual bool SaveRowReplacing(int row, const QString &replaced);
    bool CommitCodeCell();
    // Whether the code has business; shows "{label}{code}已经发生业务，不能删除！" (mode 0)
    // or "…不能修改！" (mode 1) and gives true when it has.
    virtual bool CodeInUse(const QString &code, int mode) = 0;
    virtual bool DeleteCode(const QString &code) = 0;
    // The delete of the Delete button, after the question: the code's business checked by
    // CodeInUse, then DeleteCode. An archive whose service refuses the delete itself calls
    // it here and shows what it says.
    virtual bool DeleteAskedCode(const QString &code);
    // Shows the message of a refused or failed service call (none when it has none); true
    // when the call was done.
    bool ShowServiceResult(const TServiceResult &result);
    // Shows a rule's refusal; true when there is one.
    bool ShowRefusal(const QString &refusal);
    // The print statement with its values; empty when the archive does not print.
    // The record class whose print rows the archive prints; none for an archive that is
    // not printed.
    virtual std::unique_ptr<TFlatDocuments> PrintRecord() const { return nullptr; }
    virtual TArchiveImportSpec ImportSpec() const;

    // Moves the current cell, scrolling it into view, and lays the editor over it.
    void MoveTo(int col, int row);
    void ShowEditor();
    // ShowCellEditor over the cell (col, row).
    void LayEditor(int col, int row);
    void SetEditorLimit();
    // KnownCodes and StoredCodes from the first column, empty when the first code cell is
    // empty; no row of the list waits for its first save.
    void RebuildKnownCodes();
    // The row of the last proposal (Add, Enter at the end) still waits for its first save,
    // under whatever code it shows now.
    bool ProposalWaits() const;
    // The list shown anew: no proposed row waits in it.
    void ForgetProposal() { m_proposedRow = -1; }
    // Whether the window listed or saved a row of the code (as the database compares codes).
    bool IsStoredCode(const QString &code) const;
    // How the row's save stands to the stored rows: a replaced code the window stored is
    // replaced; a row whose code the window did not list or save is added.
    TFlatRowSave RowSave(int row, const QString &replaced) const;
    // Shows what the row's save answered; a row saved is stored under its code from now on.
    // True when the save was done.
    bool ShowRowSave(int row, const TFlatRowSave &how, const TServiceResult &result);
    // Whether two codes are the same code (without regard to case, trailing blanks ignored).
    static bool SameCode(const QString &a, const QString &b);
    int LastRow() const;
    int LastCol() const { return ColumnCount() - 1; }

protected:
    // After the cells of a row were listed or refreshed: cell 0, 0 with the editor on it.
    void ResetToFirstCell();
    // A row added at the end (the single empty row of an empty grid is used instead); its
    // number.
    int AppendGridRow();
    // The keys of the grid's editor after GridKeyDown took the edited cell: Enter commits and
    // moves on, Up and Down (step -1, +1) keep the row and move, Right and Left keep the cell
    // and move from the ends of its text; false when the key stays the editor's.
    bool EnterKey();
    bool RowKey(int step);
    bool RightKey();
    bool LeftKey();
    // The Enter steps after the commit: the next column, the next row or a new code.
    virtual void MoveAfterEnter();
    // A new row at the end with the next code proposed in its code cell and the editor, the
    // code selected so that a code typed replaces it.
    void ProposeRow();
    // Whether a key's step goes on after the commit of its cell: the commit passed, or its
    // question was answered No while the user typed on. The cell shows its old code again
    // then, and the step still takes the characters typed meanwhile to the field they were
    // typed for (the name after the code's Enter), so that none of them is lost.
    bool GoesOn(bool committed);
    // The commit that Enter runs; false when the checks refused it.
    virtual bool EnterCommit();
    // The editor was laid over the cell the keys moved to (CurCol, CurRow).
    virtual void CellEntered() {}
    void RestoreEditedCell();
    void ShowInfo(const QString &text);
    bool AskYesNo(const QString &text);

    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The editor lost the focus for good: its cell is left.
    void EditorLeft(Qt::FocusReason reason);
    // A key in the window: the shortcuts, then the grid's keys and the editor's filter; true
    // when used up.
    bool KeyPressed(QObject *watched, QKeyEvent *key);
    // A typed character the editor does not take.
    bool EditorRefuses(const QKeyEvent *key);
    // Lays out the title boxes and the grid on the panel; the position window puts its
    // store-room list above them.
    virtual void LayoutPanel();
    int m_panelTop = 0;  // where the title boxes start on the panel
    bool m_busy = false; // a commit runs: focus changes do not commit again

private:
    // The edited cell committed and the current row saved as the window closes; false when
    // the row's save was refused and no row is stored under its code, so that the close would
    // lose it.
    bool CommitOnClose();
    QToolButton *addButton(const QString &caption, const QString &hint, int image, const char *name);

    Spec m_spec;
    // The row of the last proposal; -1 when none waits in the grid as listed now.
    int m_proposedRow = -1;
    // The code cell's question was answered No while characters typed on waited (GoesOn).
    bool m_typedOnPastNo = false;
};

// The in-store and out-store type windows: number, name and remark of every type of the
// current period, kept row by row and printed. They differ only in their texts, their type
// table and the stock lines that use a type.
class TTypeArchiveForm : public TFlatArchiveForm {
    Q_OBJECT
public:
    // The window's texts for the type word ("入库"): caption, titles, messages and print;
    // the object names are built from namePart ("InStoreRoomStyle").
    static Spec TypeSpec(const QString &word, const QString &namePart, const QList<int> &widths);

    TTypeArchiveForm(const Spec &spec, TypeArchiveService::TTypeKind kind, QWidget *parent = nullptr);

    bool FillGrid() override;
    QString GetNextCode() override;
    // The row through the type service (TypeArchiveService::Save); its refusal or failure is
    // shown.
    void SaveRow(int row) override;
    // A changed number: the new row and the old row's delete in the service's one unit of work.
    bool SaveRowReplacing(int row, const QString &replaced) override;
    // The number on the period's stock lines of this direction.
    bool CodeInUse(const QString &code, int mode) override;
    bool DeleteCode(const QString &code) override;
    bool DeleteAskedCode(const QString &code) override;
    std::unique_ptr<TFlatDocuments> PrintRecord() const override;

protected:
    // A record of the window's type table holding the values.
    virtual std::unique_ptr<TTypeDocuments> NewRecord(const QString &number = QString(), const QString &name = QString(),
                                                      const QString &remark = QString()) const = 0;

private:
    TypeArchiveService::TTypeKind m_kind;
};
