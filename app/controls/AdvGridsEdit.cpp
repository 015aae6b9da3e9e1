// The in-place editor that lies over the grid's current cell.
//
// Keys are split as the grid's forms expect: the editor's own key table first (keys it hands
// to the grid never reach the edit), then the character rules (the grid's OnKeyPress, Enter,
// the column limits), then the edit. Paste, cut and clear never change the text: what a
// store keeper types is what the cell holds.
#include "AdvGrids.h"
#include "TextForm.h"
#include "fun_EnteredText.h"
#include "fun_ShortcutKeys.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QStyleHints>

TInplaceEdit::TInplaceEdit(TAdvCustomGrid *grid) : QLineEdit(grid->viewport()), FGrid(grid)
{
    setFrame(false);
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(false);
    setDragEnabled(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    hide();
    CleanEnteredText(this);
    // Every change goes back into the cell at once, so the cell always holds what is typed.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!FLoading)
            FGrid->UpdateText();
    });
}

void TInplaceEdit::Deselect()
{
    deselect();
    setCursorPosition(int(text().size()));
}

void TInplaceEdit::UpdateContents()
{
    const int col = FGrid->FInplaceCol;
    const int row = FGrid->FInplaceRow;
    FLoading = true;
    // A limit left from the last cell must not cut this cell's text.
    setMaxLength(32767);
    clear();
    setInputMask(FGrid->GetEditMask(col, row));
    setText(FGrid->GetEditText(col, row));
    FLoading = false;
    setModified(false);
    // The limits hold from the first character on, whichever way it is typed.
    FGrid->ApplyColumnLimits();
}

void TInplaceEdit::UpdateLoc(const QRect &cellRect)
{
    FShowing = true;
    if (cellRect.isEmpty()) {
        // The cell is out of view: the editor waits, invisible, until it comes back.
        if (isVisible()) {
            FHiding = true;
            if (hasFocus())
                FGrid->setFocus(Qt::OtherFocusReason);
            hide();
            FHiding = false;
        }
        return;
    }
    if (geometry() != cellRect)
        setGeometry(cellRect);
    if (!isVisible())
        show();
    const QWidget *w = FGrid->window();
    if (w && w->focusWidget() == FGrid)
        setFocus(Qt::OtherFocusReason);
}

void TInplaceEdit::HideEditWindow()
{
    FShowing = false;
    if (!isVisible())
        return;
    const QWidget *w = FGrid->window();
    FHiding = true;
    if (hasFocus() || (w && w->focusWidget() == this))
        FGrid->setFocus(Qt::OtherFocusReason);
    const QRect area = geometry();
    hide();
    FHiding = false;
    FGrid->viewport()->update(area.adjusted(-1, -1, 1, 1));
}

bool TInplaceEdit::LeftSide() const
{
    const int len = int(text().size());
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
    return start == 0 && (end == 0 || end == len);
}

bool TInplaceEdit::RightSide() const
{
    const int len = int(text().size());
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
    return (start == end || start == 0) && end == len;
}

void TInplaceEdit::SendToParent(int &key, Qt::KeyboardModifiers shift)
{
    int k = key;
    FGrid->KeyDown(k, shift);
    // Esc left alone by the form still reaches the window (a dialog closes on it).
    if (key == Qt::Key_Escape && k != 0)
        FPassOn = true;
    key = 0;
}

bool TInplaceEdit::KeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // A key handed to the grid, when the condition (none: always) holds; the grid may use it
    // up (key 0).
    const auto toGrid = [this, &key, shift](const std::function<bool()> &when) -> std::function<bool()> {
        return [this, &key, shift, when] {
            if (!when || when())
                SendToParent(key, shift);
            return true;
        };
    };
    // Left and Home, Right and End reach the grid from the edge of the text (or with Ctrl)
    // when the editor always shows.
    const bool always = FGrid->Options() & goAlwaysShowEditor;
    const bool ctrl = shift & Qt::ControlModifier;
    const auto fromStart = [this, always, ctrl] { return always && (ctrl || LeftSide()); };
    const auto fromEnd = [this, always, ctrl] { return always && (ctrl || RightSide()); };
    const TShortcutTable keys = {{Qt::Key_Up, false, nullptr, toGrid({})},
                                 {Qt::Key_Down, false, nullptr, toGrid({})},
                                 {Qt::Key_PageUp, false, nullptr, toGrid({})},
                                 {Qt::Key_PageDown, false, nullptr, toGrid({})},
                                 {Qt::Key_Escape, false, nullptr, toGrid({})},
                                 {Qt::Key_Insert, false, nullptr, [this, &key, shift] { return InsertKey(key, shift); }},
                                 {Qt::Key_Left, false, nullptr, toGrid(fromStart)},
                                 {Qt::Key_Home, false, nullptr, toGrid(fromStart)},
                                 {Qt::Key_Right, false, nullptr, toGrid(fromEnd)},
                                 {Qt::Key_End, false, nullptr, toGrid(fromEnd)},
                                 {Qt::Key_Tab, false, nullptr, toGrid([shift] { return !(shift & Qt::AltModifier); })},
                                 {Qt::Key_Delete, false, nullptr, [this, &key] { return DropUnlessModifiable(key); }},
                                 {Qt::Key_F2, false, nullptr, [this, &key, shift] { return F2Key(key, shift); }}};
    RunShortcut(keys, key, shift);
    if (key == 0)
        return false;
    if (FGrid->OnKeyDown)
        FGrid->OnKeyDown(FGrid, key, shift);
    return key != 0;
}

bool TInplaceEdit::InsertKey(int &key, Qt::KeyboardModifiers shift)
{
    // Insert alone is the grid's; Shift+Insert pastes, only where the cell may change.
    if (shift == Qt::NoModifier)
        SendToParent(key, shift);
    else if (shift == Qt::ShiftModifier)
        DropUnlessModifiable(key);
    return true;
}

bool TInplaceEdit::DropUnlessModifiable(int &key)
{
    if (!FGrid->CanEditModify())
        key = 0;
    return true;
}

bool TInplaceEdit::F2Key(int &key, Qt::KeyboardModifiers shift)
{
    // The form sees F2 first; left to the editor it drops the selection. It goes no further.
    if (FGrid->OnKeyDown)
        FGrid->OnKeyDown(FGrid, key, shift);
    if (key == Qt::Key_F2)
        Deselect();
    key = 0;
    return true;
}

bool TInplaceEdit::KeyPress(QChar &key)
{
    FGrid->KeyPress(key);
    if (key.isNull())
        return false;
    if (key == QLatin1Char('\r')) {
        // The editor now lies on the next cell: Enter flips between the whole text selected
        // and the caret after the text.
        const int len = int(text().size());
        const int start = hasSelectedText() ? selectionStart() : cursorPosition();
        const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
        if (start > 0)
            selectAll();
        else if (end == len)
            Deselect();
        else
            selectAll();
        return false;
    }
    const bool printable = key >= QLatin1Char(' ') && key != QChar(0x7F);
    if (printable && !FGrid->CanEditAcceptKey(key)) {
        QApplication::beep();
        return false;
    }
    const bool modifying = printable || key == QLatin1Char('\b') || key == QChar(0x16) || key == QChar(0x18);
    if (modifying && !FGrid->CanEditModify())
        return false;
    if (key == QLatin1Char('\t') || key == QChar(0x1B))
        return false;
    return true;
}

void TInplaceEdit::InsertChar(const QKeyEvent *source, QChar ch)
{
    if (ch == QLatin1Char('\b')) {
        QKeyEvent ev(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        QLineEdit::keyPressEvent(&ev);
        return;
    }
    const QString text(ch);
    const int key = (source && source->text() == text) ? source->key() : int(Qt::Key_unknown);
    const Qt::KeyboardModifiers mods = source ? (source->modifiers() & Qt::ShiftModifier) : Qt::KeyboardModifiers();
    QKeyEvent ev(QEvent::KeyPress, key, mods, text);
    QLineEdit::keyPressEvent(&ev);
}

void TInplaceEdit::ProcessChar(const QKeyEvent *source, QChar ch)
{
    QPointer<TInplaceEdit> self(this);
    QChar c = ch;
    if (KeyPress(c) && self && isVisible())
        InsertChar(source, c);
}

static bool isPasteOrCut(const QKeyEvent *event, int key, Qt::KeyboardModifiers shift)
{
    return event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)
           || (key == Qt::Key_Insert && (shift & Qt::ShiftModifier)) || (key == Qt::Key_Delete && (shift & Qt::ShiftModifier));
}

void TInplaceEdit::keyPressEvent(QKeyEvent *event)
{
    int key = 0;
    Qt::KeyboardModifiers shift;
    TAdvCustomGrid::GridKey(event, key, shift);
    FPassOn = false;
    FGrid->FPassedOnKey = nullptr;
    const bool pasteOrCut = isPasteOrCut(event, key, shift);
    QPointer<TInplaceEdit> self(this);
    int k = key;
    const bool editHandles = KeyDown(k, shift);
    if (!self)
        return;

    const QString text = TAdvCustomGrid::KeyText(event);
    const bool charKey = !text.isEmpty() && key != Qt::Key_Delete && text.at(0) != QChar(0x7F);
    if (charKey) {
        for (QChar ch : text) {
            QChar c = ch;
            if (!KeyPress(c) || !self)
                continue;
            if (!editHandles || pasteOrCut || !isVisible())
                continue;
            // Backspace, Ctrl+A, Ctrl+C, Ctrl+Z and keys with Alt are the edit's own; only
            // plain characters are typed in.
            const bool plain = c >= QLatin1Char(' ') && !(shift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            if (plain)
                InsertChar(event, c);
            else if (c == ch)
                QLineEdit::keyPressEvent(event);
        }
    } else if (editHandles && !pasteOrCut && isVisible()) {
        QLineEdit::keyPressEvent(event);
    }
    if (!self)
        return;
    if (FPassOn) {
        FGrid->FPassedOnKey = event;
        event->ignore();
    } else {
        event->accept();
    }
}

void TInplaceEdit::keyReleaseEvent(QKeyEvent *event)
{
    int key = event->key() == Qt::Key_Enter ? int(Qt::Key_Return) : event->key();
    FGrid->KeyUp(key, event->modifiers());
    QLineEdit::keyReleaseEvent(event);
}

void TInplaceEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty()) {
        FGrid->ApplyColumnLimits();
        // Text from an input method passes the form's character check like typed text.
        QString kept;
        for (QChar ch : mv::enteredText(event->commitString())) {
            QChar c = ch;
            if (FGrid->OnKeyPress)
                FGrid->OnKeyPress(FGrid, c);
            if (!c.isNull() && c >= QLatin1Char(' ') && FGrid->CanEditAcceptKey(c))
                kept += c;
        }
        if (!FGrid->CanEditModify())
            kept.clear();
        event->setCommitString(kept, event->replacementStart(), event->replacementLength());
    }
    QLineEdit::inputMethodEvent(event);
}

void TInplaceEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept(); // no paste of the selection
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool second = event->button() == Qt::LeftButton && FClickTime
                        && now - FClickTime < QGuiApplication::styleHints()->mouseDoubleClickInterval();
    FClickTime = 0;
    QLineEdit::mousePressEvent(event);
    // The press that opened the editor was on the grid: this one completes a double click.
    if (second)
        FGrid->DblClick();
}

void TInplaceEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TInplaceEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        FGrid->DblClick();
}

void TInplaceEdit::wheelEvent(QWheelEvent *event)
{
    FGrid->wheelEvent(event);
}

QMenu *TInplaceEdit::CreateEditMenu()
{
    QMenu *menu = createStandardContextMenu();
    // The edit's own menu names its entries with its own (translated) texts.
    const QString refused[] = {QCoreApplication::translate("QLineEdit", "&Paste"), QCoreApplication::translate("QLineEdit", "Cu&t"),
                               QCoreApplication::translate("QLineEdit", "Delete")};
    const auto actions = menu->actions();
    for (QAction *a : actions) {
        const QString text = a->text().section(QLatin1Char('\t'), 0, 0);
        for (const QString &r : refused) {
            if (text == r) {
                menu->removeAction(a);
                a->deleteLater();
                break;
            }
        }
    }
    return menu;
}

void TInplaceEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = CreateEditMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TInplaceEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    FGrid->EnterGroup();
}

void TInplaceEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    const QWidget *now = QApplication::focusWidget();
    if (now == FGrid || now == FGrid->viewport() || now == this)
        return;
    FGrid->LeaveGroup();
}

bool TInplaceEdit::focusNextPrevChild(bool next)
{
    const TGridOptions opts = FGrid->Options();
    if ((opts & goTabs) && !(opts & goRowSelect))
        return false;
    return QLineEdit::focusNextPrevChild(next);
}

void TInplaceEdit::dragEnterEvent(QDragEnterEvent *event)
{
    event->ignore();
}

void TInplaceEdit::dropEvent(QDropEvent *event)
{
    event->ignore();
}
