// The editable grid every entry, opening-balance and ledger window is built on.
//
// TAdvStringGrid shows text cells under one or more title rows ("增加|数量" puts "数量"
// under a title cell "增加" shared with neighbouring columns that begin alike), keeps a
// current cell that the keyboard and the mouse move, and lets the user type into the current
// cell through an in-place editor whose length limit and read-only state come from the
// column items. Forms hook in through the On... handlers below, which keep the names and the
// parameters forms are written against (Key by reference, CanSelect by reference, ...).
//
// Keys follow two steps, as forms expect: OnKeyDown sees the key (Qt key code, Enter always
// as Qt::Key_Return); setting Key to 0 there stops the grid's own key table. The character
// of the key (Enter, letters, Backspace) then goes through OnKeyPress; setting it to 0 there
// drops it. Enter moves one cell to the right and reaches OnKeyDown a second time as
// Qt::Key_Right.
//
// Coordinates are (column, row), 0-based, fixed cells included. Only the rows in view are
// ever painted, so a grid of 100,000 rows paints as fast as one of 10.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QMenu;
class QPainter;
class TAdvCustomGrid;
class TAdvStringGrid;
class TGridColumns;
class TColumn;

// A grid error over the standard exception it is, keeping its message as the program shows it.
template <class Base>
class TGridError : public Base {
public:
    explicit TGridError(const QString &message) : Base(message.toStdString()), FMessage(message) {}
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// Raised for an invalid grid operation ("Grid index out of range", ...).
class EInvalidGridOperation : public TGridError<std::runtime_error> {
public:
    using TGridError::TGridError;
};

// Raised for a column item or view index out of range ("List index out of bounds (5)").
class EListError : public TGridError<std::out_of_range> {
public:
    using TGridError::TGridError;
};

enum TGridOption : unsigned {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

enum TGridDrawStateFlag : unsigned { gdSelected = 1u << 0, gdFocused = 1u << 1, gdFixed = 1u << 2 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

struct TGridCoord {
    int X = 0;
    int Y = 0;
    bool operator==(const TGridCoord &o) const { return X == o.X && Y == o.Y; }
    bool operator!=(const TGridCoord &o) const { return !(*this == o); }
};

struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TGridRect &o) const { return Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom; }
    bool Contains(int col, int row) const { return col >= Left && col <= Right && row >= Top && row <= Bottom; }
};

// Handler types of the grid's events.
using TGetEditEvent = std::function<void(QObject *Sender, int ACol, int ARow, QString &Value)>;
using TSetEditEvent = std::function<void(QObject *Sender, int ACol, int ARow, const QString &Value)>;
using TMovedEvent = std::function<void(QObject *Sender, int FromIndex, int ToIndex)>;
using TSelectCellEvent = std::function<void(QObject *Sender, int ACol, int ARow, bool &CanSelect)>;
using TDrawCellEvent = std::function<void(QObject *Sender, int ACol, int ARow, const QRect &Rect, TGridDrawState State)>;

// ---------------------------------------------------------------------------------------------
// Column items

class TColumnTitle {
public:
    explicit TColumnTitle(TColumn *column);
    void Assign(const TColumnTitle &source);
    QString GetCaption() const;
    QString Caption() const { return GetCaption(); }
    void SetCaption(const QString &value);
    TColumn *Column() const { return FColumn; }

private:
    TColumn *FColumn;
    QString FCaption;
};

// One column item. Width is the most characters the in-place editor takes in the column
// (0: no limit), not the display width, which is the grid's ColWidths.
class TColumn {
public:
    enum TColumnValue : unsigned {
        cvAlignment = 1u << 0,
        cvFont = 1u << 1,
        cvWidth = 1u << 2,
        cvReadOnly = 1u << 3,
        cvVisible = 1u << 4,
        cvMerge = 1u << 5,
        cvTitleCaption = 1u << 6
    };

    // Adds itself as the last item of the collection.
    explicit TColumn(TGridColumns *collection);
    // Removes itself from its collection; the grid follows with its column count.
    ~TColumn();
    TColumn(const TColumn &) = delete;
    TColumn &operator=(const TColumn &) = delete;

    // Copies Alignment, Font and Width where the source has them assigned.
    void Assign(const TColumn &source);

    int Index() const;
    TGridColumns *Collection() const { return FCollection; }
    TAdvCustomGrid *Grid() const;
    unsigned AssignedValues() const { return FAssignedValues; }

    Qt::Alignment Alignment() const; // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter
    void SetAlignment(Qt::Alignment value);
    QFont Font() const; // the grid's font until a font of its own is set
    void SetFont(const QFont &value);
    int Width() const;
    void SetWidth(int value);
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    bool GetVisible() const;
    bool Visible() const { return GetVisible(); }
    void SetVisible(bool value);
    bool Merge() const;
    void SetMerge(bool value);
    TColumnTitle *Title() const { return FTitle.get(); }

    bool ReadOnlyBeforeHide() const { return FReadOnlyBeforeHide; }
    bool ReadOnlyBeforeMerge() const { return FReadOnlyBeforeMerge; }
    // Display widths remembered while hidden: the column index as decimal text, the width.
    const QList<QPair<QString, int>> &HiddenWidths() const { return FHiddenWidths; }

private:
    friend class TColumnTitle;
    friend class TGridColumns;
    void Changed();
    void MarkAssigned(unsigned value) { FAssignedValues |= value; }

    TGridColumns *FCollection;
    unsigned FAssignedValues = 0;
    Qt::Alignment FAlignment = Qt::AlignLeft;
    mutable QFont FFont;
    int FWidth = 0;
    bool FReadOnly = false;
    bool FVisible = true;
    bool FMerge = false;
    bool FReadOnlyBeforeHide = false;
    bool FReadOnlyBeforeMerge = false;
    QList<QPair<QString, int>> FHiddenWidths;
    std::unique_ptr<TColumnTitle> FTitle;
};

// The column items of one grid. While it holds items, the grid's column count is the number
// of items.
class TGridColumns {
public:
    explicit TGridColumns(TAdvCustomGrid *grid);
    ~TGridColumns();
    TGridColumns(const TGridColumns &) = delete;
    TGridColumns &operator=(const TGridColumns &) = delete;

    TColumn *Add();
    TColumn *GetColumn(int index) const; // EListError when out of range
    TColumn *operator[](int index) const { return GetColumn(index); }
    int GetColumnCount() const { return FItems.size(); }
    int Count() const { return FItems.size(); }
    void Delete(int index); // frees the item
    void Clear();
    void Assign(const TGridColumns &source);
    TAdvCustomGrid *Grid() const { return FGrid; }
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

private:
    friend class TColumn;
    void ItemChanged();
    TAdvCustomGrid *FGrid;
    QList<TColumn *> FItems;
    int FUpdateCount = 0;
    bool FChangedWhileUpdating = false;
};

// ---------------------------------------------------------------------------------------------
// Title tree: built from the "|"-separated captions on every paint of a string grid.

class THeadTreeNode {
public:
    explicit THeadTreeNode(const QString &caption = QStringLiteral("Root"), int width = 0, int height = 0);
    // The root frees the whole tree; any other node frees only itself.
    ~THeadTreeNode();
    THeadTreeNode(const THeadTreeNode &) = delete;
    THeadTreeNode &operator=(const THeadTreeNode &) = delete;

    // A new last child of parent, which must be this node or lie below it
    // ("Node not in Tree" otherwise).
    THeadTreeNode *AddChild(THeadTreeNode *parent, const QString &caption, int width, int height);
    void FreeChildren();
    // Rebuilds the children of this (root) node from the grid's column items; returns the
    // number of title levels (at least 1).
    int BuildFromColumns(TAdvCustomGrid *grid);
    bool Contains(const THeadTreeNode *node) const;
    // The children in order (the sibling ring read once round).
    QList<THeadTreeNode *> Children() const;

    THeadTreeNode *Parent = nullptr;
    THeadTreeNode *FirstChild = nullptr;
    THeadTreeNode *NextSibling = this;
    QString LevelCaption;
    int NodeHeight = 0;
    int SpanWidth = 0;
    int LeftX = 0;
    int Level = 0;
    int LevelCount = 0;
    int LastColumn = -1;
    TColumn *Column = nullptr;

private:
    void ComputeLevels(int &maxLevels);
};

// ---------------------------------------------------------------------------------------------
// In-place editor

class TInplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TInplaceEdit(TAdvCustomGrid *grid);
    TAdvCustomGrid *Grid() const { return FGrid; }

    void Deselect(); // caret after the text
    // Loads the text of the grid's current cell (edit mask, text, whole text selected).
    void UpdateContents();
    // Lies over the given cell rectangle (viewport coordinates) and shows itself; an empty
    // rectangle hides it (its cell is out of view).
    void UpdateLoc(const QRect &cellRect);
    void HideEditWindow(); // hides, handing the focus back to the grid
    bool IsShowing() const { return FShowing; }
    // A character typed on the grid that opened the editor.
    void ProcessChar(const QKeyEvent *source, QChar ch);
    // The edit's context menu without paste, cut and delete (the caller owns it).
    QMenu *CreateEditMenu();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    friend class TAdvCustomGrid;
    // The key table of the editor: true when the edit itself should still handle the key.
    bool KeyDown(int &key, Qt::KeyboardModifiers shift);
    // The keys of KeyDown's table with more to decide than handing the key on.
    bool InsertKey(int &key, Qt::KeyboardModifiers shift);
    bool DropUnlessModifiable(int &key);
    bool F2Key(int &key, Qt::KeyboardModifiers shift);
    // The character rules; true when the (possibly changed) character goes to the edit.
    bool KeyPress(QChar &key);
    void SendToParent(int &key, Qt::KeyboardModifiers shift);
    bool LeftSide() const;
    bool RightSide() const;
    void InsertChar(const QKeyEvent *source, QChar ch);

    TAdvCustomGrid *FGrid;
    qint64 FClickTime = 0; // the grid's last button press (ms since epoch)
    bool FShowing = false; // placed over its cell (it may be out of view)
    bool FLoading = false; // loading a cell's text: no write-back
    bool FPassOn = false;  // the key goes on to the window after the grid saw it
    bool FHiding = false;  // handing the focus back while hiding
};

// ---------------------------------------------------------------------------------------------
// The grid

struct TGridAxisDrawInfo {
    int EffectiveLineWidth = 0;
    int FixedBoundary = 0;
    int GridBoundary = 0;
    int GridExtent = 0;
    int LastFullVisibleCell = 0;
    int FullVisBoundary = 0;
    int FixedCellCount = 0;
    int FirstGridCell = 0;
    int GridCellCount = 0;
    int StartOffset = 0; // pixel shift of the scrolling cells (one-column grids)
};

struct TGridDrawInfo {
    TGridAxisDrawInfo Horz;
    TGridAxisDrawInfo Vert;
};

class TAdvCustomGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
    enum TBorderStyle { bsNone, bsSingle };

    using TNotifyEvent = std::function<void(QObject *Sender)>;
    using TKeyEvent = std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)>;
    using TKeyPressEvent = std::function<void(QObject *Sender, QChar &Key)>;
    using TMouseEvent = std::function<void(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
    using TMouseMoveEvent = std::function<void(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
    using TMouseWheelUpDownEvent = std::function<void(QObject *Sender, Qt::KeyboardModifiers Shift, const QPoint &MousePos, bool &Handled)>;
    using TContextPopupEvent = std::function<void(QObject *Sender, const QPoint &MousePos, bool &Handled)>;

    explicit TAdvCustomGrid(QWidget *parent = nullptr);
    ~TAdvCustomGrid() override;

    // --- size and layout
    int ColCount() const { return FColCount; }
    void SetColCount(int value);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int value);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int value);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int value);
    int GetColWidths(int index) const;
    int ColWidths(int index) const { return GetColWidths(index); }
    void SetColWidths(int index, int value);
    int GetRowHeights(int index) const;
    int RowHeights(int index) const { return GetRowHeights(index); }
    void SetRowHeights(int index, int value);
    bool GetTabStops(int index) const;
    void SetTabStops(int index, bool value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int value);
    int GridWidth() const; // pixel end of the last column in view
    int GridHeight() const;

    // --- look
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    QColor Color() const { return FColor; }
    void SetColor(const QColor &value);
    QColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(const QColor &value);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value)
    {
        FDefaultDrawing = value;
        InvalidateGrid();
    }
    QFont TitleFont() const { return FTitleFont; }
    void SetTitleFont(const QFont &value);
    QColor TitleColor() const { return FTitleColor; }
    void SetTitleColor(const QColor &value);
    bool Title3D() const { return FTitle3D; }
    void SetTitle3D(bool value);
    QColor LineColor() const { return FLineColor; }
    void SetLineColor(const QColor &value);
    int TitleLevels() const { return FTitleLevels; }

    // --- column items and the edited flag
    TGridColumns *Columns() const { return FColumns.get(); }
    void SetColumns(const TGridColumns &value);
    bool Modifed() const { return FModifed; }
    void SetModifed(bool value) { FModifed = value; }

    // --- current cell, selection, scrolling
    int Col() const { return FCurrent.X; }
    void SetCol(int value);
    int Row() const { return FCurrent.Y; }
    void SetRow(int value);
    TGridRect GetSelection() const;
    TGridRect Selection() const { return GetSelection(); }
    int TopRow() const { return FTopLeft.Y; }
    int LeftCol() const { return FTopLeft.X; }
    TGridState GridState() const { return FGridState; }
    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool value);
    TInplaceEdit *InplaceEditor() const { return FInplaceEdit; }

    // Client rectangle (viewport) of a visible cell; an empty rectangle for one out of view.
    QRect BoxRect(int ACol, int ARow) const;
    // The cell under a viewport point; -1 for a coordinate outside the cells.
    TGridCoord MouseCoord(int X, int Y) const;
    void CalcDrawInfo(TGridDrawInfo &info) const;

    void MoveColumn(int FromIndex, int ToIndex);
    void MoveRow(int FromIndex, int ToIndex);
    virtual void DeleteColumn(int ACol);
    virtual void DeleteRow(int ARow);

    // The painter while a paint runs (for OnDrawCell); nullptr otherwise.
    QPainter *Canvas() const { return FCanvas; }

    // Repaint the whole grid, one cell, one row or one column.
    void InvalidateGrid();
    void InvalidateCell(int ACol, int ARow);
    void InvalidateRow(int ARow);
    void InvalidateCol(int ACol);

    // --- events
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnTopLeftChanged;
    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;
    TContextPopupEvent OnContextPopup;
    TDrawCellEvent OnDrawCell;
    TGetEditEvent OnGetEditMask;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TSelectCellEvent OnSelectCell;

    // The characters a key event types (Ctrl+letter gives its control character).
    static QString KeyText(const QKeyEvent *event);
    // The key and the modifiers the grid and its editor go by: Backtab is Shift+Tab, the
    // keypad's Enter is Return, and keypad or other state bits are dropped.
    static void GridKey(const QKeyEvent *event, int &key, Qt::KeyboardModifiers &shift);

    // Text from an input method goes to the cell's editor.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The key steps of the grid, callable by forms that pass keys on to it.
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void KeyPress(QChar &Key);
    void KeyUp(int &Key, Qt::KeyboardModifiers Shift);

protected:
    friend class TInplaceEdit;
    friend class TGridColumns;
    friend class TColumn;
    friend class THeadTreeNode;

    // Overridable steps.
    virtual TGridState CalcSizingState(int X, int Y, int &Index, int &SizingPos, int &SizingOfs, const TGridDrawInfo &info) const;
    virtual TInplaceEdit *CreateEditor();
    virtual bool CanEditShow() const;
    virtual void DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState) = 0;
    virtual bool SelectCell(int ACol, int ARow);
    virtual bool CanEditAcceptKey(QChar Key) const;
    virtual bool CanGridAcceptKey(int Key, Qt::KeyboardModifiers Shift) const;
    virtual bool CanEditModify() const;
    virtual QString GetEditText(int ACol, int ARow);
    virtual void SetEditText(int ACol, int ARow, const QString &Value);
    virtual QString GetEditMask(int ACol, int ARow);
    virtual int GetEditLimit();
    virtual void ColumnMoved(int FromIndex, int ToIndex);
    virtual void RowMoved(int FromIndex, int ToIndex);
    virtual void SizeChanged(int OldColCount, int OldRowCount);
    virtual void TopLeftChanged();
    virtual void TimedScroll(int directionX, int directionY);
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual TGridColumns *CreateColumns();
    // Work that changes the layout is done before the painter starts (column items,
    // the height of the title row).
    virtual void BeforePaint();
    // One paint of the grid into the painter, limited to the clip rectangle.
    virtual void Paint(QPainter &painter, const QRect &clip);

    // Moves the current cell; see the key, mouse and row-setter callers.
    // False when the form refused the cell (OnSelectCell).
    bool MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show);
    void MoveAnchor(const TGridCoord &NewAnchor);
    void FocusCell(int ACol, int ARow, bool MoveAnchor);
    void MoveTopLeft(int ALeft, int ATop);
    void ClampInView(const TGridCoord &coord);
    void Click();
    void DblClick();
    // Editor handling.
    void ShowEditor();
    void HideEditor();
    void ShowEditorChar(const QKeyEvent *source, QChar ch);
    void UpdateEdit();
    void HideEdit();
    void UpdateText();
    void InvalidateEditor();
    bool GroupHasFocus() const; // the grid or its editor holds the focus
    void ApplyColumnLimits();   // the editor takes the current column's limits

    // Geometry helpers.
    const TGridDrawInfo &DrawInfo() const;
    void InvalidateGeometry();
    int CalcMaxCellFrom(bool horz, int lastCell) const;
    TGridCoord CalcMaxTopLeft() const;
    int CellStart(bool horz, int index) const; // pixel start of a cell in view, else INT_MIN
    // Pixel start of a cell where it would lie, in view or not.
    int VirtualCellStart(bool horz, int index) const;
    void UpdateScrollRange();
    void UpdateScrollPos();

    // Qt events.
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;
    bool event(QEvent *event) override;

    // State, shared with the derived grids.
    int FColCount = 5;
    int FRowCount = 5;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    std::vector<int> FColWidths; // empty until a width is first set
    std::vector<int> FRowHeights;
    std::vector<char> FTabStops;
    int FGridLineWidth = 1;
    TGridOptions FOptions;
    TScrollStyle FScrollBars = ssBoth;
    TBorderStyle FBorderStyle = bsSingle;
    QColor FColor;
    QColor FFixedColor;
    bool FDefaultDrawing = true;
    TGridCoord FCurrent;
    TGridCoord FAnchor;
    TGridCoord FTopLeft;
    TInplaceEdit *FInplaceEdit = nullptr;
    int FInplaceCol = -1;
    int FInplaceRow = -1;
    bool FEditorMode = false;
    bool FCanEditModify = true;
    int FEditUpdate = 0; // raised while the editor writes its text back
    TGridState FGridState = gsNormal;
    int FSizingIndex = 0;
    int FSizingPos = 0;
    int FSizingOfs = 0;
    int FMoveIndex = 0;
    int FMovePos = 0;
    int FColOffset = 0; // horizontal pixel offset of a one-column grid
    QFont FTitleFont;
    QColor FTitleColor;
    bool FTitle3D = true;
    QColor FLineColor;
    std::unique_ptr<TGridColumns> FColumns;
    bool FModifed = false;
    int FTitleLevels = 1;
    QPainter *FCanvas = nullptr;

private:
    void ChangeSize(int NewColCount, int NewRowCount);
    void UpdateScrollRangeOnce();
    void EnsureSizeArray(std::vector<int> &sizes, int count, int defaultSize);
    void DrawLinesAndCells(QPainter &painter, const QRect &clip, const TGridDrawInfo &info);
    void ScrollBarAction(bool horz, int action);
    void ScrollBarReleased(bool horz);
    void ScrollData(int dx, int dy);
    void TopLeftMoved(const TGridCoord &OldTopLeft);
    void SelectionMoved(const TGridRect &OldSel);
    void InvalidateRect(const TGridRect &rect);
    void CancelMode();
    // After a change of sizes: the geometry, scroll range, picture and editor follow.
    void SizesChanged();
    void StepVisible(bool horz, int &index, int step, int lowest) const;
    // The steps of KeyDown: where a navigation key takes the current cell and the view (false
    // for a key that moves nothing), the next tab stop from the current cell, and the move.
    struct TKeyTarget {
        TGridCoord current;
        TGridCoord topLeft;
    };
    bool CtrlKeyTarget(int Key, TKeyTarget &target) const;
    bool PlainKeyTarget(int Key, Qt::KeyboardModifiers Shift, TKeyTarget &target) const;
    TGridCoord NextTabStop(bool back) const;
    void MoveToKeyTarget(int Key, Qt::KeyboardModifiers Shift, TKeyTarget target);
    bool DefaultButtonTakesEnter() const;
    void SetColOffset(int value);
    void FinishMoving(int X, int Y);
    void UpdateMovePos(int X, int Y);
    void EnterGroup();
    void LeaveGroup();

    mutable TGridDrawInfo FDrawInfoCache;
    mutable bool FDrawInfoValid = false;
    QBasicTimer FScrollTimer;
    QPoint FLastMousePos;
    QKeyEvent *FPassedOnKey = nullptr; // a key the editor left for the grid's parent
    bool FHasGroupFocus = false;
    bool FInScrollRange = false;
    bool FScrollRangeAgain = false;
};

// A grid whose cells are drawn by OnDrawCell.
class TAdvDrawGrid : public TAdvCustomGrid {
    Q_OBJECT
public:
    explicit TAdvDrawGrid(QWidget *parent = nullptr);

    QRect CellRect(int ACol, int ARow) const { return BoxRect(ACol, ARow); }
    void SetTopRow(int value);
    void SetLeftCol(int value);
    int GetVisibleColCount() const;
    int GetVisibleRowCount() const;
    int VisibleColCount() const { return GetVisibleColCount(); }
    int VisibleRowCount() const { return GetVisibleRowCount(); }

protected:
    void DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
};

// ---------------------------------------------------------------------------------------------
// Cell storage: a row or cell that was never written holds nothing and reads as empty.

class TStringSparseList {
public:
    explicit TStringSparseList(int block = 16) : FBlock(block) {}
    QString Get(int index) const;
    void Put(int index, const QString &value);
    void *GetObject(int index) const;
    void PutObject(int index, void *value);
    void Clear();
    // Moves entry from to place to; the entries between shift by one.
    void Move(int from, int to);
    int Capacity() const { return int(FItems.size()); }

private:
    struct Entry {
        QString Text;
        void *Object = nullptr;
    };
    void Grow(int index);
    std::vector<Entry> FItems;
    int FBlock;
};

class TSparseList {
public:
    explicit TSparseList(int block = 16) : FBlock(block) {}
    TStringSparseList *Get(int index) const; // nullptr when never written
    TStringSparseList *GetOrCreate(int index);
    void Clear(int index); // drops the row
    void Move(int from, int to);
    int Capacity() const { return int(FItems.size()); }
    void SetCellBlock(int block) { FCellBlock = block; }

private:
    void Grow(int index);
    std::vector<std::unique_ptr<TStringSparseList>> FItems;
    int FBlock;
    int FCellBlock = 16;
};

// A view of one row or one column of a string grid as a list of texts.
class TAdvStringGridStrings {
public:
    TAdvStringGridStrings(TAdvStringGrid *grid, bool isRow, int index);
    int Count() const;
    QString Get(int index) const;
    void Put(int index, const QString &value);
    QString operator[](int index) const { return Get(index); }
    void *GetObject(int index) const;
    void PutObject(int index, void *value);
    void Clear();
    int Add(const QString &value);                // first empty cell, or -1
    void Insert(int index, const QString &value); // "Cannot insert or delete rows from grid"
    void Delete(int index);
    void Assign(const TAdvStringGridStrings &source);
    void Assign(const QStringList &source);
    void BeginUpdate();
    void EndUpdate();
    QStringList ToStringList() const;
    bool IsRow() const { return FIsRow; }
    int Index() const { return FIndex; }

private:
    void CheckIndex(int index) const;
    TAdvStringGrid *FGrid;
    bool FIsRow;
    int FIndex;
};

// The grid of text cells with row colours, column fonts and alignments, merged runs and
// multi-level titles.
class TAdvStringGrid : public TAdvDrawGrid {
    Q_OBJECT
public:
    explicit TAdvStringGrid(QWidget *parent = nullptr);
    ~TAdvStringGrid() override;

    QString GetCells(int ACol, int ARow) const;
    QString Cells(int ACol, int ARow) const { return GetCells(ACol, ARow); }
    void SetCells(int ACol, int ARow, const QString &Value);
    void *GetObjects(int ACol, int ARow) const;
    void *Objects(int ACol, int ARow) const { return GetObjects(ACol, ARow); }
    void SetObjects(int ACol, int ARow, void *Value);
    TAdvStringGridStrings *Rows(int index);
    TAdvStringGridStrings *Cols(int index);

    void InsertRow(int ARow);
    void AppendRow();
    virtual void RemoveRow(int ARow);
    void SetRowColor(int ARow, const QColor &AColor);
    // The colour kept for a row number (invalid when none).
    QColor RowColor(int ARow) const { return RowColors.value(ARow); }

    // Row colours by row number: they stay with the number, not with the row's content.
    QHash<int, QColor> RowColors;

    // No figure is ever cut: a cell written with a figure (an amount, a price, a quantity, a
    // rate) wider than its shown column widens the column to hold it with the cell's margins,
    // and the column never narrows for it. Totals a window shows beside the grid widen their
    // column the same way (AdvGridsFit.h). A window whose layout follows the grid's width
    // hears of every such widening here, with the pixels the column grew by.
    using TColumnWidenedEvent = std::function<void(QObject *Sender, int ACol, int Growth)>;
    TColumnWidenedEvent OnFigureWidened;
    // Widens the shown column to the width when it is narrower, and tells OnFigureWidened;
    // true when it widened.
    bool WidenColumn(int ACol, int AWidth);

protected:
    friend class TAdvStringGridStrings;
    void BeforePaint() override;
    void Paint(QPainter &painter, const QRect &clip) override;
    void DrawCell(int ACol, int ARow, const QRect &ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    QString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString &Value) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;

private:
    void DrawMergedRuns(QPainter &painter, const TGridDrawInfo &info);
    void DrawTitles(QPainter &painter, THeadTreeNode &root);
    void BeginViewUpdate();
    void EndViewUpdate();
    void CellChanged(int ACol, int ARow);
    void DetachEditor();

    // The font the figure measure was last taken in, and the widest character a figure may
    // hold in it: a text of n characters narrower than n of those needs no exact measure.
    friend bool WidenColumnToCellFigure(TAdvStringGrid *grid, int col, const QString &text);
    QFont FFigureFont;
    int FFigureCharWidth = -1;
    TSparseList FData;
    std::vector<std::unique_ptr<TAdvStringGridStrings>> FRowViews;
    std::vector<std::unique_ptr<TAdvStringGridStrings>> FColViews;
    int FUpdating = 0;
    bool FNeedsRepaint = false;
};
