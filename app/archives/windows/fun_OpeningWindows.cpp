#include "fun_OpeningWindows.h"

#include "AdvGrids.h"
#include "MsgBox.h"
#include "fun_ArchivesShareWindows.h"
#include "fun_ErrorDisplay.h"
#include "fun_FigureEntry.h"
#include "fun_FormPieces.h"
#include "fun_ShortcutKeys.h"
#include "frm_InputCalendar.h"
#include "frm_ResModule.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <memory>

namespace {

const QColor kGreen(0, 128, 0);
const QColor kInfoBk(255, 255, 225);

} // namespace

QFrame *OpeningGreenLine(QWidget *parent, bool vertical)
{
    QFrame *line = GreenRule(parent);
    line->setFixedSize(vertical ? 1 : 10, vertical ? 10 : 1);
    line->setMinimumSize(1, 1);
    line->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return line;
}

QLabel *OpeningLabel(const QString &text, QWidget *parent, int pixelSize, bool bold)
{
    return FormLabel(text, parent, pixelSize, bold);
}

void PickOpeningDate(QWidget *owner, QToolButton *button, QLineEdit *hiddenEdit, QLabel *year, QLabel *month, QLabel *day)
{
    hiddenEdit->setText(year->text() + QLatin1Char('.') + month->text() + QLatin1Char('.') + day->text());
    {
        std::unique_ptr<TfrmInputCalendar> calendar(TfrmInputCalendar::CreateForEdit(owner, hiddenEdit));
        calendar->move(button->mapToGlobal(QPoint(0, 30)));
        mv::execDialog(calendar.get());
    }
    const QString text = hiddenEdit->text();
    const QString date = text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2);
    if (date < GetArchivePeriodStartDate(MainConnection(), g_sCurPeriod)) {
        mv::messageBox(QStringLiteral("所选日期在本期") + g_sCurPeriod + QStringLiteral("启始日期之前，请检查！"), QStringLiteral("提示"),
                       mv::MB_OK, mv::MB_ICONINFORMATION, owner);
        return;
    }
    year->setText(text.mid(0, 4));
    month->setText(text.mid(5, 2));
    day->setText(text.mid(8, 2));
}

TOpeningHead BuildOpeningHead(QWidget *panel, const QString &title, const QString &nameCaption, const char *nameCaptionObject,
                              const char *nameFieldObject)
{
    TOpeningHead h;
    h.title = OpeningLabel(title, panel, 20, true);
    h.title->setObjectName(QStringLiteral("labTitle"));
    h.titleRule = OpeningGreenLine(panel, false);
    auto fixed = [&](const char *text, const char *name) {
        QLabel *label = OpeningLabel(QString::fromUtf8(text), panel);
        label->setObjectName(QString::fromLatin1(name));
        h.fixedTexts.append(label);
    };
    auto dateLabel = [&](const char *name) {
        QLabel *label = OpeningLabel(QString(), panel);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    fixed("日期：", "labDate");
    h.year = dateLabel("labnian");
    fixed("年", "labYear");
    h.month = dateLabel("labyue");
    fixed("月", "labMonth");
    h.day = dateLabel("labri");
    fixed("日", "labDay");
    h.dateButton = new QToolButton(panel);
    h.dateButton->setObjectName(QStringLiteral("btnGjrq"));
    h.dateButton->setText(QStringLiteral("…"));
    h.dateButton->setFocusPolicy(Qt::NoFocus);
    h.hiddenDate = new QLineEdit(panel);
    h.hiddenDate->setObjectName(QStringLiteral("edtdate"));
    h.hiddenDate->hide();
    h.numberCaption = OpeningLabel(QStringLiteral("NO："), panel, 17, true);
    h.numberCaption->setObjectName(QStringLiteral("labNo"));
    h.number = new QLineEdit(panel);
    h.number->setObjectName(QStringLiteral("edtDjh"));
    h.number->setMaxLength(12);
    h.nameCaption = OpeningLabel(nameCaption, panel);
    h.nameCaption->setObjectName(QString::fromLatin1(nameCaptionObject));
    h.nameField = new QLineEdit(panel);
    h.nameField->setObjectName(QString::fromLatin1(nameFieldObject));
    h.nameRule = OpeningGreenLine(panel, false);
    return h;
}

int LayOutOpeningHead(const TOpeningHead &h, int left, int lineWidth)
{
    const int right = left + lineWidth;
    h.title->adjustSize();
    h.title->move(left + (lineWidth - h.title->width()) / 2, 8);
    h.titleRule->setGeometry(h.title->x(), h.title->y() + h.title->height() + 2, h.title->width(), 2);

    const int row1 = 50;
    int x = left;
    // "日期：" 2023 "年" 01 "月" 05 "日", each after the one before.
    const QList<QLabel *> run = {h.fixedTexts[0], h.year, h.fixedTexts[1], h.month, h.fixedTexts[2], h.day, h.fixedTexts[3]};
    for (QLabel *label : run) {
        label->adjustSize();
        label->move(x, row1 + 3);
        x = label->x() + label->width() + 2;
    }
    h.dateButton->setGeometry(x + 4, row1, 22, 20);
    h.number->setGeometry(right - 150, row1, 150, 22);
    h.numberCaption->move(h.number->x() - 48, row1);

    const int row2 = 78;
    h.nameCaption->move(left, row2 + 3);
    const int nameLeft = h.nameCaption->x() + h.nameCaption->width() + 8;
    h.nameField->setGeometry(nameLeft, row2, right - 1 - nameLeft, 22);
    h.nameRule->setGeometry(left, row2 + 26, lineWidth, 1);
    return row2 + 34;
}

TOpeningFrame BuildOpeningFrame(QWidget *panel)
{
    TOpeningFrame f;
    f.top = OpeningGreenLine(panel, false);
    f.aboveTotals = OpeningGreenLine(panel, false);
    f.bottom = OpeningGreenLine(panel, false);
    f.left = OpeningGreenLine(panel, true);
    f.right = OpeningGreenLine(panel, true);
    f.sumCaption = OpeningLabel(QStringLiteral("合                    计"), panel);
    f.makerCaption = OpeningLabel(QStringLiteral("制单人："), panel);
    f.makerCaption->setObjectName(QStringLiteral("labMaker"));
    f.maker = OpeningLabel(QString(), panel);
    f.maker->setObjectName(QStringLiteral("labZdr"));
    return f;
}

int LayOutOpeningFrame(const TOpeningFrame &f, QWidget *grid, int left, int lineWidth, int top, int panelHeight)
{
    const int right = left + lineWidth;
    const int totalsHeight = 22;
    const int gridBottom = qMax(top + 120, panelHeight - 40 - totalsHeight);
    f.top->setGeometry(left, top, lineWidth, 1);
    grid->setGeometry(left + 1, top + 1, lineWidth - 2, gridBottom - top - 1);
    f.aboveTotals->setGeometry(left, gridBottom, lineWidth, 1);
    f.bottom->setGeometry(left, gridBottom + totalsHeight, lineWidth, 1);
    f.left->setGeometry(left, top, 1, gridBottom + totalsHeight - top + 1);
    f.right->setGeometry(right, top, 1, gridBottom + totalsHeight - top + 1);
    f.sumCaption->move(left + 8, gridBottom + 5);
    f.makerCaption->move(left, gridBottom + totalsHeight + 8);
    f.maker->adjustSize();
    f.maker->move(f.makerCaption->x() + f.makerCaption->width() + 4, gridBottom + totalsHeight + 8);
    return gridBottom;
}

bool RunOpeningShortcut(const QKeyEvent *event, bool listOpen, QToolButton *close, QToolButton *deleteRow, QToolButton *insertRow,
                        QToolButton *print, QToolButton *save, QToolButton *update, QToolButton *preview)
{
    if (listOpen)
        return false;
    const TShortcutTable keys = {{Qt::Key_Escape, false, close}, {Qt::Key_D, true, deleteRow}, {Qt::Key_I, true, insertRow},
                                 {Qt::Key_P, true, print},       {Qt::Key_S, true, save},      {Qt::Key_U, true, update},
                                 {Qt::Key_V, true, preview},     {Qt::Key_X, true, close}};
    return RunShortcut(keys, event);
}

QToolButton *AddOpeningToolButton(QToolBar *bar, const QString &caption, const char *name, const QString &hint)
{
    return AddArchiveToolButton(bar, caption, hint, name, ToolPicture(caption));
}

void StyleOpeningGrid(TAdvStringGrid *grid)
{
    grid->setObjectName(QStringLiteral("sgdinput"));
    grid->SetRowCount(13);
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetDefaultRowHeight(20);
    grid->SetBorderStyle(TAdvCustomGrid::bsNone);
    grid->SetTitle3D(false);
    grid->SetTitleColor(Qt::white);
    grid->SetFixedColor(Qt::white);
    grid->SetLineColor(kGreen);
    QFont title(QStringLiteral("宋体"));
    title.setPointSize(9);
    grid->SetTitleFont(title);
    // The grid sizes its title row to its title font when it paints; the same height from
    // the start keeps the cell editor on its cell before the first paint.
    grid->SetRowHeights(0, QFontMetrics(title).height() + 6);
    QFont cells(QStringLiteral("宋体"));
    cells.setPixelSize(12);
    grid->setFont(cells);
    grid->SetScrollBars(TAdvCustomGrid::ssVertical);
    grid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    grid->Columns()->Clear();
}

namespace {

// The focus coming to or leaving the route's edits and grid; false for any other widget.
bool routeOpeningFocus(const TOpeningEventRoute &r, QObject *watched, QFocusEvent *event, bool *eaten)
{
    const bool focusIn = event->type() == QEvent::FocusIn;
    if (watched == r.nameField || watched == r.number) {
        auto *edit = static_cast<QLineEdit *>(watched);
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, focusIn ? kInfoBk : QColor(Qt::white));
        edit->setPalette(p);
        // Whether the value is selected as the field is entered is the application's one rule
        // for its edits (fun_FigureEntry).
        return true;
    }
    if (watched == r.grid) {
        // Tabbing into the grid starts typing in its current cell, as a click does.
        const Qt::FocusReason reason = event->reason();
        if (focusIn && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && !r.listOpen())
            r.placeEditor();
        return focusIn;
    }
    if (watched != r.editor)
        return false;
    // A message box or a menu takes the focus only for a while: the editor stays where
    // it is, so typing goes on in the cell once the box is answered.
    const Qt::FocusReason reason = event->reason();
    const bool away = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    bool keep = focusIn || away || r.listOpen();
    // A cell that refused what the editor holds keeps it, and the focus went back to it: the
    // editor never saw the focus go, so it keeps the text selected to be typed over.
    if (!keep && r.editorLeaving && !r.editorLeaving()) {
        keep = true;
        *eaten = true;
    }
    QPalette p = r.editor->palette();
    p.setColor(QPalette::Base, keep ? kInfoBk : QColor(Qt::white));
    r.editor->setPalette(p);
    // Parked out of sight, so it never floats over the head with the last cell's text.
    if (!keep) {
        r.editor->setGeometry(4, 4, r.editor->width(), r.editor->height());
        r.editor->hide();
    }
    return true;
}

bool wholeValueSelected(const QLineEdit *editor)
{
    return !editor->text().isEmpty() && editor->selectionStart() == 0 && editor->selectedText().size() == editor->text().size();
}

// A key in the grid or its editor: the walk of the cells, or the editor's filter of what is
// typed.
bool routeOpeningGridKey(const TOpeningEventRoute &r, QObject *watched, QKeyEvent *key, bool *eaten)
{
    const int k = key->key();
    bool used = false;
    const auto walk = [&] {
        GuardedCall([&] { used = r.gridKeyDown(k); }, r.owner);
        *eaten = used || watched == r.grid;
        return true;
    };
    // A value selected whole, as the editor came to it: Left and Right edit it in place (a
    // cell that takes no typing has nothing to edit: they walk on).
    const auto inPlace = [&](bool atEnd) {
        return [&, atEnd] {
            if (watched != r.editor || !wholeValueSelected(r.editor) || !ArrowEditsInPlace(r.editor, atEnd ? Qt::Key_Right : Qt::Key_Left))
                return walk();
            *eaten = true;
            return true;
        };
    };
    // Tab and Backtab leave the cell as any way of leaving does; the focus then goes on as
    // out of any edit. Back from the editor is the field before the grid: the grid itself,
    // tabbed into, would only lay the editor on the same cell again.
    const auto take = [&] {
        if (watched != r.editor || !r.takeCell)
            return true;
        bool taken = true;
        GuardedCall([&] { taken = r.takeCell(); }, r.owner);
        *eaten = !taken || k == Qt::Key_Backtab;
        if (taken && k == Qt::Key_Backtab)
            r.nameField->setFocus(Qt::BacktabFocusReason);
        return true;
    };
    const TShortcutTable keys = EnterKeys(walk)
                                + TShortcutTable{{Qt::Key_Tab, false, nullptr, take},
                                                 {Qt::Key_Backtab, false, nullptr, take},
                                                 {Qt::Key_Left, false, nullptr, inPlace(false)},
                                                 {Qt::Key_Right, false, nullptr, inPlace(true)},
                                                 {Qt::Key_Up, false, nullptr, walk},
                                                 {Qt::Key_Down, false, nullptr, walk}};
    if (RunShortcut(keys, k) || watched != r.editor || key->text().isEmpty())
        return true;
    const QChar ch = k == Qt::Key_Backspace ? QChar(8) : key->text().at(0);
    bool pass = true;
    GuardedCall([&] { pass = r.editorKeyPress(ch); }, r.owner);
    *eaten = !pass;
    return true;
}

// A key in the number or the name: Enter goes on; the number takes digits only.
bool routeOpeningHeadKey(const TOpeningEventRoute &r, QObject *watched, QKeyEvent *key, bool *eaten)
{
    const int k = key->key();
    const auto used = [eaten](const std::function<void()> &routine) -> std::function<bool()> {
        return [eaten, routine] {
            routine();
            *eaten = true;
            return true;
        };
    };
    if (watched == r.nameField)
        return RunShortcut(EnterKeys(used([&r, k] { GuardedCall([&r, k] { r.nameFieldEnter(k); }, r.owner); })), k);
    if (watched != r.number)
        return false;
    if (RunShortcut(EnterKeys(used([&r] { r.nameField->setFocus(); })), k))
        return true;
    const QString typed = key->text();
    if (!typed.isEmpty() && typed[0].isPrint())
        for (QChar c : typed)
            if (!(c.isDigit() && c.unicode() < 128)) {
                *eaten = true;
                return true;
            }
    return false;
}

} // namespace

bool RouteOpeningEvent(const TOpeningEventRoute &r, QObject *watched, QEvent *event, bool *eaten)
{
    *eaten = false;
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        return routeOpeningFocus(r, watched, static_cast<QFocusEvent *>(event), eaten);
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    bool used = false;
    GuardedCall([&] { used = r.formKeyDown(key); }, r.owner);
    if (used) {
        *eaten = true;
        return true;
    }
    if (watched == r.editor || watched == r.grid)
        return routeOpeningGridKey(r, watched, key, eaten);
    return routeOpeningHeadKey(r, watched, key, eaten);
}

QWidget *NewOpeningPanel(QWidget *window, const char *name)
{
    auto *panel = new QWidget(window);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    return panel;
}

void MoveOpeningEditor(TAdvStringGrid *grid, QLineEdit *editor, QWidget *panel, int col, int row)
{
    const QRect cell = grid->CellRect(col, row);
    if (!cell.isEmpty()) {
        const QPoint origin = grid->viewport()->mapTo(panel, QPoint(0, 0));
        // Inside the cell's grid lines, which stay visible around the editor.
        editor->setGeometry(cell.translated(origin).adjusted(1, 1, -1, -1));
    }
}

void LayOpeningEditor(TAdvStringGrid *grid, QLineEdit *editor, QWidget *panel, int col, int row)
{
    grid->SetCol(col);
    grid->SetRow(row);
    editor->setText(grid->Cells(col, row));
    MoveOpeningEditor(grid, editor, panel, col, row);
    editor->setAlignment(grid->Columns()->GetColumn(col)->Alignment() | Qt::AlignVCenter);
    editor->show();
    editor->raise();
    editor->setFocus();
    // The one editor keeps the focus from cell to cell: the value it comes to is selected here.
    EnterEditorText(editor);
}
