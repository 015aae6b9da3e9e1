/*
 * Builds and lays out the paper form of a bill (title, date, number, totals, remark) and takes the
 * bill through starting, calling up, printing and starting again. The Add methods create named
 * children of panparent; the Layout methods find the fixed labels by those names, so the parts
 * must exist before they are laid out. A date reaches the labels through the hidden edtdjrq, whose
 * textChanged runs SetBillDate, and a new date lays the panel out again. FModifyMode, set when a
 * stored bill is called up, also decides where BeginNewBill takes the next number from.
 */
#include "frm_PaperBillWindow.h"

#include "AdvGrids.h"
#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "frm_EditBill.h"
#include "fun_BillNumber.h"
#include "fun_BillShare.h"
#include "fun_ErrorDisplay.h"
#include "fun_FigureEntry.h"
#include "fun_SearchPublic.h"
#include "fun_SorrelUnit.h"
#include "var_GlobeUnit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

TPaperBillWindow::TPaperBillWindow(QWidget *parent, const QString &caption, const QString &inputMeansName)
    : TBillEntryWindow(parent, caption, inputMeansName)
{
    SetKeepsWorkAreaSize(false);
}

TPaperBillWindow::~TPaperBillWindow() = default;

// ---------------------------------------------------------------------------------------------
// Set-up

QLabel *TPaperBillWindow::AddLabel(const QString &text, const char *name)
{
    // The object name is the key PlaceAt looks the label up by; a label made with a null name can
    // only be moved through its pointer.
    auto *l = new QLabel(text, panparent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    l->adjustSize();
    return l;
}

QLineEdit *TPaperBillWindow::AddEdit(const char *name, int maxLength)
{
    auto *e = new QLineEdit(panparent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFrame(false);
    // Zero or less leaves QLineEdit's own length limit in place.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

void TPaperBillWindow::AddPaperTitle(const QString &title)
{
    Label1 = AddLabel(title, "Label1");
    QFont font = Label1->font();
    font.setPixelSize(20);
    font.setBold(true);
    Label1->setFont(font);
    // AddLabel sized the label in the default font; without this second adjustSize the 20 pixel
    // bold title would be cut, and LayoutTitle would centre it by the wrong width.
    Label1->adjustSize();
}

void TPaperBillWindow::AddDateAndNumber()
{
    AddLabel(QStringLiteral("日期："), "labDate");
    labnian = AddLabel(QString(), "labnian");
    AddLabel(QStringLiteral("年"), "labYear");
    labyue = AddLabel(QString(), "labyue");
    AddLabel(QStringLiteral("月"), "labMonth");
    labri = AddLabel(QString(), "labri");
    AddLabel(QStringLiteral("日"), "labDay");
    btnDjrq = new QToolButton(panparent);
    btnDjrq->setObjectName(QStringLiteral("btnDjrq"));
    btnDjrq->setText(QStringLiteral("…"));
    // A click on the button takes no focus, so the field being edited keeps it while the calendar
    // is opened.
    btnDjrq->setFocusPolicy(Qt::NoFocus);
    connect(btnDjrq, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnDjrqClick(); }, this); });
    AddLabel(QStringLiteral("№："), "labNo");
    edtdjh = AddEdit("edtdjh", 12);
}

void TPaperBillWindow::AddBillDateEdit()
{
    edtdjrq = AddEdit("edtdjrq");
    edtdjrq->hide();
    // Any change of this text, picked or set by the program, updates the date labels; setting the
    // same text again emits nothing.
    connect(edtdjrq, &QLineEdit::textChanged, this, [this] { GuardedCall([this] { SetBillDate(edtdjrq->text()); }, this); });
}

void TPaperBillWindow::AddTotalsRow()
{
    AddLabel(QStringLiteral("合                           计"), "labHj");
    labslhj = AddLabel(QString(), "labslhj");
    labjehj = AddLabel(QString(), "labjehj");
    for (QLabel *l : {labslhj, labjehj})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TPaperBillWindow::AddRemarkAndMaker()
{
    AddLabel(QStringLiteral("备         注"), "labBz");
    edtbz = AddEdit("edtbz", 200);
    AddLabel(QStringLiteral("制单人："), "labZdrCaption");
    labzdr = AddLabel(QString(), "labzdr");
}

QListWidget *TPaperBillWindow::AddTypeList(QLineEdit *edit, const QStringList &names)
{
    auto *list = new QListWidget(panparent);
    // The first three letters of the edit's name give way to "lst": an edit named "edtlx" gets the
    // list "lstlx".
    list->setObjectName(QStringLiteral("lst") + edit->objectName().mid(3));
    list->addItems(names);
    list->resize(136, 73);
    QPalette tip = list->palette();
    tip.setColor(QPalette::Base, clInfoBk);
    list->setPalette(tip);
    list->hide();
    list->installEventFilter(this);
    connect(list, &QListWidget::itemDoubleClicked, this, [this, list] { GuardedCall([this, list] { takeType(list); }, this); });
    // This pairing is how the key handling, the placing and the settling find the list of an edit,
    // or the edit of a list.
    m_typeLists << qMakePair(list, edit);
    return list;
}

// ---------------------------------------------------------------------------------------------
// Layout

int TPaperBillWindow::PlaceAt(const char *name, int x, int y)
{
    // Returns the right edge of the placed widget, so calls can be chained along a row: a label 40
    // wide placed at 10 gives 60 less 10, that is 50. A name not found returns x as it came, and
    // the row closes up over the gap.
    QWidget *w = panparent->findChild<QWidget *>(QString::fromLatin1(name));
    if (!w)
        return x;
    w->move(x, y);
    return x + w->width();
}

void TPaperBillWindow::LayoutTitle(int left)
{
    // Centred over the grid, not the window: with left 20, a grid 600 wide and a title 200 wide,
    // it starts at 20 + 400 / 2 = 220.
    Label1->move(left + (sgdinput->width() - Label1->width()) / 2, 6);
}

void TPaperBillWindow::LayoutDateRow(int dateX, int row, int right)
{
    const int h = 20;
    int x = PlaceAt("labDate", dateX, row + 3);
    // Each value is resized to its present text and its unit follows 2 pixels behind, so the row
    // must be laid out again whenever the date changes. A value 30 wide after an x of 60 stands at
    // 62, and its unit at 94.
    for (auto [value, unit] : {std::pair<QLabel *, const char *>{labnian, "labYear"}, {labyue, "labMonth"}, {labri, "labDay"}}) {
        value->adjustSize();
        value->move(x + 2, row + 3);
        x = PlaceAt(unit, value->x() + value->width() + 2, row + 3);
    }
    btnDjrq->setGeometry(x + 4, row, 20, h);
    edtdjh->setGeometry(right - 130, row, 130, h);
    PlaceAt("labNo", edtdjh->x() - 30, row + 3);
}

int TPaperBillWindow::LayoutTotalsRow(int left, const QList<QPair<int, QLabel *>> &totals)
{
    // The row hangs 2 pixels below the grid's bottom edge and is returned, so that the caller can
    // place what comes beneath it.
    const int row = sgdinput->y() + sgdinput->height() + 2;
    PlaceAt("labHj", left + 4, row + 3);
    PlaceTotals(left, row, totals);
    return row;
}

void TPaperBillWindow::LayoutRemarkAndFoot(int left, int right, int remarkRow, int hintHeight)
{
    const int x = PlaceAt("labBz", left + 4, remarkRow + 3) + 8;
    // The edit fills the space from its caption to 4 pixels before the right edge: with right 700
    // and x 100 it is 596 wide.
    edtbz->setGeometry(x, remarkRow, right - x - 4, 20);
    const int foot = remarkRow + 28;
    PlaceAt("labZdrCaption", right - 200, foot);
    labzdr->setGeometry(right - 140, foot, 140, 16);
    labHint->setGeometry(left, foot, 420, hintHeight);
    // Moving the parts does not by itself redraw what PaintForm paints on the panel.
    panparent->update();
}

void TPaperBillWindow::resizeEvent(QResizeEvent *event)
{
    TBillEntryWindow::resizeEvent(event);
    layoutPanel();
}

// ---------------------------------------------------------------------------------------------
// Showing

void TPaperBillWindow::FormShow()
{
    layoutPanel();
}

void TPaperBillWindow::FormActivate()
{
    // A window is activated each time the user comes back to it; the proposals and the first focus
    // belong to the first time only, or they would disturb a bill being typed.
    if (m_activated)
        return;
    m_activated = true;
    QString storeName;
    FOperatorStore = GetOperatorStoreRoom(MainConnection(), g_sOperatorCode, &storeName);
    if (!FOperatorStore.isEmpty())
        TakeOperatorStore(FOperatorStore, storeName);
    // The window opens on its first field with what it proposes there selected: typed keys
    // replace it (the window is not active yet, so the focus comes to the field only as the
    // window is activated, which selects nothing of itself).
    QWidget *first = StationNumberNotice(NumberKind()) ? edtdjh : FirstHeadEdit();
    if (!first)
        return;
    first->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(first))
        EnterEditorText(edit);
}

// ---------------------------------------------------------------------------------------------
// Messages and keys

void TPaperBillWindow::ShowError(const QString &text)
{
    mv::messageBox(text, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
}

bool TPaperBillWindow::Ask(const QString &text)
{
    // No is the default button, and anything other than an explicit Yes counts as no.
    return mv::messageBox(text, QStringLiteral("询问"), mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONQUESTION, this) == mv::IDYES;
}

bool TPaperBillWindow::HeadKeyPress(QLineEdit *e, QKeyEvent *event)
{
    // True marks the key as used, so a refused key never reaches the number edit.
    if (e == edtdjh)
        return NumberKeyRefused(event);
    if (e == edtbz && event->key() == Qt::Key_Up) {
        EditLastGridRow();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Type lists

bool TPaperBillWindow::HeadListOpen() const
{
    for (const auto &[list, edit] : m_typeLists)
        if (list->isVisible())
            return true;
    return false;
}

bool TPaperBillWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The form is painted ahead of the panel's own handling; false lets the paint event go on to
    // the panel.
    if (watched == panparent && event->type() == QEvent::Paint) {
        PaintForm();
        return false;
    }
    for (const auto &[list, edit] : m_typeLists) {
        if (watched != list)
            continue;
        if (event->type() == QEvent::FocusOut) {
            // Leaving the list by a click elsewhere closes it without a pick.
            list->hide();
        } else if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                // A structured binding cannot be captured by a lambda before C++20, hence the
                // plain pointer.
                QListWidget *l = list;
                GuardedCall([this, l] { takeType(l); }, this);
                return true;
            }
            if (k == Qt::Key_Escape) {
                // Esc leaves the list, not the window.
                list->hide();
                edit->setFocus();
                return true;
            }
            // A character typed on before the list was seen is the user's typing, not a
            // search in the list: it goes into the type cell and the list closes, as over
            // the other lookup lists. Enter there settles the cell again.
            if (TypedOverList(static_cast<QKeyEvent *>(event))) {
                list->hide();
                edit->setFocus(Qt::OtherFocusReason);
                // After what the cell held, which focus may have selected.
                edit->end(false);
                edit->insert(static_cast<QKeyEvent *>(event)->text());
                return true;
            }
        }
        // Other keys, such as the arrows, stay with the list and move its current row.
        return false;
    }
    return TBillEntryWindow::eventFilter(watched, event);
}

void TPaperBillWindow::ShowTypeList(QLineEdit *edit)
{
    // A type already filled in is passed by, straight to the grid; only an empty edit opens the
    // list.
    if (!edit->text().trimmed().isEmpty()) {
        EnterGrid();
        return;
    }
    DropTypeList(edit);
}

void TPaperBillWindow::SettleTypeEdit(QLineEdit *edit, const QList<int> &codes)
{
    const QString text = edit->text().trimmed();
    for (const auto &[list, e] : m_typeLists) {
        if (e != edit)
            continue;
        bool isNumber = false;
        const int code = text.toInt(&isNumber);
        // A typed number is looked up among the codes, whose order must match the list's rows:
        // with codes 1, 3, 7 the text "7" gives row 2, and so does "07". A number that is no code
        // gives -1 and is then tried as a name, like any other text, ignoring case.
        int row = isNumber ? int(codes.indexOf(code)) : -1;
        for (int i = 0; row < 0 && !text.isEmpty() && i < list->count(); ++i)
            if (list->item(i)->text().trimmed().compare(text, Qt::CaseInsensitive) == 0)
                row = i;
        if (row < 0 || row >= list->count()) {
            // Nothing typed, or no type of that code or name: the list to choose from.
            DropTypeList(edit);
            return;
        }
        // The pick is taken without the list ever opening, so there is nothing to hide here,
        // unlike in takeType.
        TypePicked(list, row);
        EnterGrid();
        return;
    }
}

void TPaperBillWindow::DropTypeList(QLineEdit *edit)
{
    for (const auto &[list, e] : m_typeLists) {
        if (e != edit)
            continue;
        // Shown before it takes the focus: a hidden widget cannot receive it, and HeadListOpen
        // already answers true when the edit loses its focus, which keeps the edit's highlight.
        list->show();
        list->raise();
        list->setFocus();
        if (list->count() > 0)
            list->setCurrentRow(0);
    }
}

void TPaperBillWindow::LayoutTypeLists()
{
    // List and edit share panparent as parent, so the edit's coordinates serve for the list
    // unchanged.
    for (const auto &[list, edit] : m_typeLists)
        list->move(edit->x(), edit->y() + edit->height());
}

void TPaperBillWindow::TypePicked(QListWidget *, int) {}

void TPaperBillWindow::takeType(QListWidget *list)
{
    // currentRow is -1 when the list has no current item, so an override of TypePicked has to
    // allow for that.
    TypePicked(list, list->currentRow());
    list->hide();
    EnterGrid();
}

// ---------------------------------------------------------------------------------------------
// Date

void TPaperBillWindow::SetBillDate(const QString &text)
{
    // A refused date leaves the labels as they were, and then nothing needs moving.
    if (ShowBillDate(text, labnian, labyue, labri))
        layoutPanel();
}

QString TPaperBillWindow::BillDate() const
{
    // Joined without separators: labels showing 2024, 05 and 17 give "20240517".
    return labnian->text() + labyue->text() + labri->text();
}

void TPaperBillWindow::btnDjrqClick()
{
    // The pick goes into edtdjrq and reaches the labels from there, by the same path as a date set
    // by the program.
    PickBillDate(btnDjrq, edtdjrq);
}

// ---------------------------------------------------------------------------------------------
// New bill, change, print

QString TPaperBillWindow::BeginNewBill(bool readCounter)
{
    ForgetTypedHead();
    FAppendLine = true;
    SetGridRows(kBillGridRows);
    sgdinput->SetTopRow(1);
    // A counter the settings file does not keep still numbers the bill; the window says so.
    QString notKept;
    // After a called-up bill the number edit holds that old bill's number, so the counter is read
    // instead of counting on from it. FModifyMode must therefore still stand as it was when this
    // is called.
    if (FModifyMode || readCounter) {
        const QString number = ReadNextBillNumber(NumberKind(), notKept);
        TellNotKept(notKept);
        return number;
    }
    // Counts on from the number in the edit, which must still be there, and stores the result as
    // the counter: "A0041" gives "A0042". The number is only returned; the caller shows it.
    const QString number = IncrementBillNumber(edtdjh->text().trimmed());
    TellNotKept(WriteNextBillNumber(NumberKind(), number));
    return number;
}

void TPaperBillWindow::btnNewClick()
{
    // A bill called up and left as it came is given up unasked.
    if (LineCount() == 0 || (BillChanged() && !Ask(QStringLiteral("是否放弃当前录入的单据，生成新单?"))))
        return;
    ClearBill();
    StartNewBill(true);
}

void TPaperBillWindow::EditStoredBill(const QString &suffix, const QString &caption, const QString &suggested, int firstColumn)
{
    if ((BillChanged() || HoldsTypedData()) && !Ask(QStringLiteral("当前数据未保存,是否放弃?")))
        return;
    TfrmEditBill dialog(this);
    // Set before the dialog runs, as it is a program-wide variable and not an argument of the
    // dialog.
    g_sPickBillTable = suffix;
    if (!suggested.isEmpty())
        dialog.edtdjh->setText(suggested);
    dialog.setWindowTitle(caption);
    // The dialog runs its own event loop, in which this window may have been closed; nothing of it
    // is touched after that.
    if (mv::execDialog(&dialog) != QDialog::Accepted || IsClosed())
        return;
    const QString number = dialog.edtdjh->text().trimmed();
    // The operator's right to the bill is checked before loading, so a refusal leaves the bill on
    // screen untouched.
    if (!IsBillMaker(MainConnection(), g_sOperatorCode, number, suffix)) {
        ShowError(QStringLiteral("此单据不存在或您没权限修改!"));
        return;
    }
    if (!LoadBill(number)) {
        ShowError(QStringLiteral("此单据不存在!"));
        return;
    }
    FCurRow = 1;
    FCurCol = firstColumn;
    FModifyMode = true;
    // A called-up bill keeps its number, so the edit is locked.
    edtdjh->setReadOnly(true);
    PlaceCellEditor();
    // Comes last, so that what is recorded as stored is the loaded bill with the cell editor
    // already placed; recorded before the load, the load itself would count as a change.
    MarkBillLoaded();
}

void TPaperBillWindow::printBill(bool toPrinter)
{
    // The bill is saved before preview as well as print; if it has no lines or the save fails, it
    // stays on screen.
    if (RefuseEmptyPrint(toPrinter) || !SaveBill(false))
        return;
    // Both grids are filled from the bill before ClearBill empties it.
    TStringGrid *head = BuildPrintHead();
    TStringGrid *lines = BuildPrintLines();
    PrintBill(toPrinter, head, lines, PrintTitle());
    // The window may have been closed while the preview or print ran; a closed one starts no new
    // bill.
    if (IsClosed())
        return;
    ClearBill();
    StartNewBill(false);
}
